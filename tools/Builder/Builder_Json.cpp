/*
 * Turns a JSON game description into a GameDef. Builder_ReadJson loads the file and passes its
 * text and folder to Builder_ReadJsonText, which parses it and runs one Reader over the tree. The
 * Reader first numbers the names of sprites, backgrounds, objects and rooms, so that references
 * can be resolved in whatever order the sections come. It then fills the game section by section,
 * loading the images, sounds and other files that the sections name and noting their paths in the
 * inputs list. The first failure ends the read with one message, and the game then holds whatever
 * was read up to there.
 */
#include "Builder/Builder_Json.h"
#include "Builder/Builder_Skeleton.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>

#include "Builder/Builder_Font.h"
#include "Run/Run_GameLink.h"

namespace vxbuilder {

namespace {

// The characters of UTF-8 text below U+10000 (line ends left out).
bool Utf8Codes(const std::vector<uint8_t>& text, std::vector<uint16_t>* out) {
  // Each pass takes one whole character, so i stands on a lead byte at the top of the loop.
  for (size_t i = 0; i < text.size();) {
    uint32_t c = text[i];
    // The lead byte tells how many bytes follow. Lead bytes of four-byte characters, and
    // continuation bytes out of place, give -1, so text with a character from U+10000 up is
    // refused rather than cut to 16 bits.
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    // Also refuses a character cut off by the end of the text, so the reads at i + k below stay
    // inside the vector.
    if (more < 0 || i + size_t(more) >= text.size()) return false;
    // Keeps the payload bits of the lead byte. For C3 A9, C3 gives 3, and the loop makes (3 << 6)
    // | 0x29 = 0xE9.
    if (more > 0) c &= more == 1 ? 0x1F : 0x0F;
    for (int k = 1; k <= more; k++) {
      if ((text[i + size_t(k)] & 0xC0) != 0x80) return false;
      c = (c << 6) | (text[i + size_t(k)] & 0x3F);
    }
    i += size_t(more) + 1;
    if (c != '\n' && c != '\r') out->push_back(uint16_t(c));
  }
  return true;
}

// Reads one parsed description into a GameDef. The list readers add one entry per list position,
// null entries included where empty slots are allowed, so an index into the JSON list is also the
// index in the game. The JSON values are borrowed from the tree, which must outlive the call to
// Read.
class Reader {
 public:
  Reader(const std::string& folder, const std::string& assets, GameDef* g, std::vector<std::string>* inputs,
         std::string* error)
      : m_folder(folder), m_assets(assets), m_game(g), m_inputs(inputs), m_error(error) {}
  bool Read(json_object* root);

 private:
  // Keeps the first message: a later, more general one does not replace it. The error string must
  // therefore be empty when reading starts. It returns false so that a caller can fail in a single
  // return statement.
  bool Fail(const std::string& what) {
    if (m_error && m_error->empty()) *m_error = what;
    return false;
  }
  // json-c holds a JSON null as a null pointer, so a key set to null counts as absent and takes
  // its default. A null object is accepted too, which lets whole sections be left out.
  json_object* Get(json_object* o, const char* key) {
    json_object* v = nullptr;
    return o && json_object_object_get_ex(o, key, &v) ? v : nullptr;
  }
  // A value that is not a string comes back as its JSON text, so 5 reads as "5".
  std::string Str(json_object* o, const char* key, const std::string& def = "") {
    json_object* v = Get(o, key);
    return v ? json_object_get_string(v) : def;
  }
  // Unlike Str, keeps an absent key apart from an empty string.
  Text OptStr(json_object* o, const char* key) {
    json_object* v = Get(o, key);
    return v ? Text(json_object_get_string(v)) : std::nullopt;
  }
  // json-c converts other types where it can, and holds whole numbers outside the 32-bit signed
  // range at the nearest limit.
  int32_t Int(json_object* o, const char* key, int32_t def = 0) {
    json_object* v = Get(o, key);
    return v ? json_object_get_int(v) : def;
  }
  double Num(json_object* o, const char* key, double def = 0) {
    json_object* v = Get(o, key);
    return v ? json_object_get_double(v) : def;
  }
  // json-c takes a non-zero number or a non-empty string as true, so the string "false" reads as
  // true.
  bool Bool(json_object* o, const char* key, bool def = false) {
    json_object* v = Get(o, key);
    return v ? json_object_get_boolean(v) : def;
  }
  // Gives 0 for a missing value or one that is not an array, so the loops over lists pass over it
  // without an error and At is not reached.
  size_t Len(json_object* a) { return a && json_object_is_type(a, json_type_array) ? json_object_array_length(a) : 0; }
  json_object* At(json_object* a, size_t i) { return json_object_array_get_idx(a, i); }
  // A two-number array [a, b] into *a and *b; anything else leaves both.
  void IntPair(json_object* pair, int32_t* a, int32_t* b) {
    if (Len(pair) != 2) return;
    *a = json_object_get_int(At(pair, 0));
    *b = json_object_get_int(At(pair, 1));
  }
  // Names are relative to the description's folder; a file that is not
  // there is looked up in the folder of generated content.
  std::string PathOf(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    struct stat st;
    // The check is made only when there is a folder of generated content. A file found in neither
    // place gets the path in that folder, and this is the path the later error names.
    if (!m_assets.empty() && stat((m_folder + name).c_str(), &st) != 0) return m_assets + name;
    return m_folder + name;
  }
  bool LoadImage(const std::string& name, Image* out) {
    std::string path = PathOf(name), why;
    // Noted before the load, so the list also holds a file whose loading failed. The resolved path
    // goes in, not the name from the description.
    m_inputs->push_back(path);
    return Image_LoadPng(path, out, &why) || Fail(why);
  }
  bool LoadBytes(const std::string& name, std::vector<uint8_t>* out) {
    std::string path = PathOf(name);
    m_inputs->push_back(path);
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail("cannot read " + path);
    // Replaces whatever the vector held; an empty file is not an error.
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
  }
  // Takes the bytes as they are, with line ends and encoding unchanged.
  bool LoadText(const std::string& name, Text* out) {
    std::vector<uint8_t> bytes;
    if (!LoadBytes(name, &bytes)) return false;
    *out = std::string(bytes.begin(), bytes.end());
    return true;
  }
  // A resource reference: a name of the given kind, or a number; -1 when absent.
  bool Ref(json_object* o, const char* key, const std::map<std::string, int32_t>& names, int32_t* out,
           const std::string& where) {
    // The caller passes the map of the right kind. The maps cover whole lists before any reference
    // is read, so an object may name a parent that comes later in the list.
    json_object* v = Get(o, key);
    *out = -1;
    if (!v) return true;
    // A number is taken as the index itself, without a look at the names.
    if (json_object_is_type(v, json_type_int)) {
      *out = json_object_get_int(v);
      return true;
    }
    auto it = names.find(json_object_get_string(v));
    if (it == names.end()) return Fail(where + ": \"" + key + "\" names nothing called " + json_object_get_string(v));
    *out = it->second;
    return true;
  }
  // A resource's "index": the position it must have in its list.
  bool Pin(json_object* o, const char* kind, const std::string& name, size_t at) {
    // Guards resources whose number matters: inserting or removing an entry before a pinned one
    // makes the build fail instead of shifting it unnoticed. Positions count from 0 and include
    // empty slots, so the third sprite passes with "index": 2 and fails with 3.
    json_object* v = Get(o, "index");
    if (!v) return true;
    if (!json_object_is_type(v, json_type_int)) return Fail(std::string(kind) + " " + name + ": \"index\" is not a number");
    int32_t want = json_object_get_int(v);
    // Compared as 64-bit signed numbers, so that a negative index cannot match by wrapping round
    // to a large unsigned one.
    if (int64_t(want) != int64_t(at))
      return Fail(std::string(kind) + " " + name + " must be " + kind + " " + std::to_string(want) + " but is " +
                  kind + " " + std::to_string(at) + " of the description");
    // Pins that hold are also recorded in the game, under kind and name.
    m_game->pins.push_back({kind, name, want});
    return true;
  }
  // The names of a resource list, for references.
  std::map<std::string, int32_t> Names(json_object* list) {
    std::map<std::string, int32_t> m;
    // Null slots get no name but still use up a number: [a, null, b] gives a = 0 and b = 2. When a
    // name occurs twice, emplace keeps the first position.
    for (size_t i = 0; i < Len(list); i++)
      if (At(list, i)) m.emplace(Str(At(list, i), "name"), int32_t(i));
    return m;
  }
  // A code unit: "source" gives its text, else it is compiled ahead of time.
  int32_t CodeFor(json_object* o, const std::string& name) {
    // An empty "source" is still source text; leaving the key out is what makes the unit one
    // without text, known by its name alone.
    json_object* src = Get(o, "source");
    return m_game->AddCode(name, src ? Text(json_object_get_string(src)) : std::nullopt);
  }

  bool Header(json_object* h);
  bool Options(json_object* o);
  bool Sprites(json_object* list);
  bool Objects(json_object* list);
  bool Rooms(json_object* list);
  bool Extensions(json_object* list);
  // "string" 1, "real" 2, or a number.
  bool ExtKind(json_object* v, int32_t* out, const std::string& where);

  // Each is empty or ends in a slash, as Builder_ReadJsonText prepares them; PathOf joins names to
  // them without adding one.
  std::string m_folder, m_assets;
  // Belongs to the caller, as do the inputs list and the error string below. The error may be
  // null, but the other two are used unchecked.
  GameDef* m_game;
  // Room instances without an id of their own are numbered across all
  // rooms: an instance made at run time never takes a later room's id.
  int32_t m_nextInstanceId = 100000;
  std::vector<std::string>* m_inputs;
  std::string* m_error;
  std::map<std::string, int32_t> m_sprites, m_backgrounds, m_objects, m_rooms, m_paths, m_timelines;
};

// Works without a "header" section as well, since the getters accept a null object and give their
// defaults.
bool Reader::Header(json_object* h) {
  HeaderDef& d = m_game->header;
  d.name = OptStr(h, "name");
  d.displayName = OptStr(h, "displayName");
  d.projectName = OptStr(h, "projectName");
  // Set only when given, so that the default from HeaderDef survives; the names above become empty
  // optionals when their keys are missing.
  if (Get(h, "config")) d.config = OptStr(h, "config");
  d.debug = Bool(h, "debug");
  d.steamAppId = Int(h, "steamAppId");
  d.gameId = uint32_t(Int(h, "gameId"));
  json_object* win = Get(h, "window");
  IntPair(win, &d.windowWidth, &d.windowHeight);
  json_object* ver = Get(h, "version");
  // Takes at most four numbers. A shorter list leaves the remaining parts at their defaults.
  for (size_t i = 0; i < Len(ver) && i < 4; i++) d.version[i] = uint32_t(json_object_get_int(At(ver, i)));
  json_object* flags = Get(h, "flags");
  for (size_t i = 0; i < Len(flags); i++) {
    std::string f = json_object_get_string(At(flags, i));
    // Flags are added to those HeaderDef starts with. An unknown word is an error, so a misspelt
    // flag does not quietly do nothing.
    if (f == "xinput") d.optionFlags |= datafile::OPTION_XINPUT;
    else if (f == "noExternals") d.optionFlags |= datafile::OPTION_NO_EXTERNALS;
    else if (f == "roamingSaves") d.optionFlags |= datafile::OPTION_ROAMING_SAVES;
    else return Fail("header: unknown flag " + f);
  }
  return true;
}

bool Reader::Options(json_object* o) {
  OptionsDef& d = m_game->options;
  if (json_object* flags = Get(o, "flags")) {
    // Here a given list replaces the default flags, unlike in the header: an empty list clears
    // them all, while a missing key keeps them.
    d.flags = 0;
    for (size_t i = 0; i < Len(flags); i++) {
      std::string f = json_object_get_string(At(flags, i));
      if (f == "newAudio") d.flags |= datafile::OPTN_FLAG_NEW_AUDIO;
      else if (f == "variableRead") d.flags |= datafile::OPTN_FLAG_VARIABLE_READ;
      else return Fail("options: unknown flag " + f);
    }
  }
  // Both are JSON objects of name and value and end up as lists of pairs. json-c walks an object
  // in the order its keys were added, so the order of the description is kept.
  for (auto [key, list] : {std::pair{"values", &d.options}, std::pair{"constants", &d.constants}}) {
    json_object* m = Get(o, key);
    if (!m) continue;
    json_object_object_foreach(m, name, value) list->emplace_back(name, json_object_get_string(value));
  }
  return true;
}

bool Reader::Sprites(json_object* list) {
  for (size_t i = 0; i < Len(list); i++) {
    json_object* s = At(list, i);
    // The slot still has to be pushed, or the sprites after it would no longer match the numbers
    // that Names gave them.
    if (!s) {  // null: an empty slot
      m_game->sprites.push_back(std::nullopt);
      continue;
    }
    SpriteDef d;
    d.name = Str(s, "name");
    if (!Pin(s, "sprite", d.name, i)) return false;
    // "frames": a list of files, or one name with "%d" and "frameCount".
    json_object* frames = Get(s, "frames");
    std::vector<std::string> files;
    for (size_t f = 0; f < Len(frames); f++) files.push_back(json_object_get_string(At(frames, f)));
    // A string has length 0 for Len, so the loop above added nothing and the two forms do not mix.
    if (frames && json_object_is_type(frames, json_type_string)) {
      std::string pattern = json_object_get_string(frames);
      size_t at = pattern.find("%d");
      int count = Int(s, "frameCount", 1);
      if (at == std::string::npos || count < 1 || count > 10000)
        return Fail("sprite " + d.name + ": a frame pattern needs %d and a frameCount from 1 to 10000");
      // Frame numbers start at 0 and only the first "%d" is replaced: "walk_%d.png" with a
      // frameCount of 3 gives walk_0.png, walk_1.png and walk_2.png.
      for (int f = 0; f < count; f++) files.push_back(pattern.substr(0, at) + std::to_string(f) + pattern.substr(at + 2));
    }
    for (const std::string& file : files) {
      Image im;
      if (!LoadImage(file, &im)) return false;
      d.frames.push_back(std::move(im));
    }
    // "skeleton": {"json", "atlas", "image"}: a skeleton sprite from those files.
    if (json_object* skeleton = Get(s, "skeleton")) {
      std::vector<uint8_t> json, atlas, png;
      std::string why;
      if (!LoadBytes(Str(skeleton, "json"), &json) || !LoadBytes(Str(skeleton, "atlas"), &atlas) ||
          !LoadBytes(Str(skeleton, "image"), &png))
        return false;
      // A sprite gets its picture either from frames or from the skeleton files; a description
      // with both is refused rather than one of them being dropped.
      if (!files.empty()) return Fail("sprite " + d.name + ": a skeleton sprite has no frames");
      if (!Skeleton_TypedData(json, atlas, png, &d.typedData, &why)) return Fail("sprite " + d.name + ": " + why);
      // Set only after the typed data has been built, so this type word and the data go together.
      d.typeWord = 2;
    }
    json_object* origin = Get(s, "origin");
    IntPair(origin, &d.originX, &d.originY);
    d.precise = Bool(s, "precise");
    d.transparent = Bool(s, "transparent", true);
    d.smooth = Bool(s, "smooth");
    d.preload = Bool(s, "preload", true);
    d.ownPage = Bool(s, "ownPage");
    d.pageGroup = Str(s, "pageGroup");
    std::string masks = Str(s, "masks", "separate");
    // Any word other than "union" and "none" falls back to separate masks without an error.
    d.masks = masks == "union" ? MaskMode::Union : masks == "none" ? MaskMode::None : MaskMode::Separate;
    json_object* bbox = Get(s, "bbox");
    // Four numbers are left, top, right and bottom, and set mode 2; the word "full" sets mode 1.
    // Anything else, such as a list of three, keeps the default of SpriteDef.
    if (Len(bbox) == 4) {
      d.bboxMode = 2;
      d.bboxLeft = json_object_get_int(At(bbox, 0)), d.bboxTop = json_object_get_int(At(bbox, 1));
      d.bboxRight = json_object_get_int(At(bbox, 2)), d.bboxBottom = json_object_get_int(At(bbox, 3));
    } else if (bbox && std::string(json_object_get_string(bbox)) == "full") {
      d.bboxMode = 1;
    }
    m_game->sprites.push_back(std::move(d));
  }
  return true;
}

bool Reader::Objects(json_object* list) {
  for (size_t i = 0; i < Len(list); i++) {
    json_object* o = At(list, i);
    if (!o) {  // null: an empty slot
      m_game->objects.push_back(std::nullopt);
      continue;
    }
    ObjectDef d;
    d.name = Str(o, "name");
    if (!Pin(o, "object", d.name, i)) return false;
    std::string where = "object " + d.name;
    if (!Ref(o, "sprite", m_sprites, &d.sprite, where) || !Ref(o, "mask", m_sprites, &d.mask, where) ||
        !Ref(o, "parent", m_objects, &d.parent, where))
      return false;
    // An object is visible unless the description says otherwise; the other two flags have to be
    // asked for.
    d.flags = (Bool(o, "solid") ? datafile::OBJECT_FLAG_SOLID : 0) |
              (Bool(o, "visible", true) ? datafile::OBJECT_FLAG_VISIBLE : 0) |
              (Bool(o, "persistent") ? datafile::OBJECT_FLAG_PERSISTENT : 0);
    d.depth = Int(o, "depth");
    // The presence of the key turns physics on, so an empty object is enough and gives a body with
    // the defaults below.
    if (json_object* p = Get(o, "physics")) {
      d.physics = true;
      d.shape = Int(p, "shape", 1);
      d.density = float(Num(p, "density", 0.5));
      d.restitution = float(Num(p, "restitution", 0.1));
      d.group = Int(p, "group");
      d.linearDamping = float(Num(p, "linearDamping", 0.1));
      d.angularDamping = float(Num(p, "angularDamping", 0.1));
      d.friction = float(Num(p, "friction", 0.2));
      d.sensor = Bool(p, "sensor");
      d.awake = Bool(p, "awake", true);
      d.kinematic = Bool(p, "kinematic");
      json_object* pts = Get(p, "points");
      for (size_t k = 0; k < Len(pts); k++) {
        json_object* pt = At(pts, k);
        d.points.emplace_back(float(json_object_get_double(At(pt, 0))), float(json_object_get_double(At(pt, 1))));
      }
    }
    json_object* events = Get(o, "events");
    for (size_t k = 0; k < Len(events); k++) {
      json_object* e = At(events, k);
      std::string word = Str(e, "type");
      int type = -1;
      // The event's type number is the place of its word in Link_EventWord, so the words accepted
      // here follow that table and need no second list.
      for (int t = 0; t < LINK_EVENT_TYPES; t++)
        if (word == Link_EventWord(t)) type = t;
      if (type < 0) return Fail(where + ": unknown event type " + word);
      int32_t number = Int(e, "number");
      // Builds the unit's name from object, event word and number, so an event 2 of type w on
      // "door" becomes Object_door_w_2. For an event without source this name is all that
      // identifies the code, so changing the pattern changes which code it stands for.
      std::string name = "Object_" + d.name + "_" + word + "_" + std::to_string(number);
      d.events.push_back(EventDef{type, number, CodeFor(e, name)});
    }
    m_game->objects.push_back(std::move(d));
  }
  return true;
}

bool Reader::Rooms(json_object* list) {
  for (size_t i = 0; i < Len(list); i++) {
    json_object* r = At(list, i);
    if (!r) {  // null: an empty slot
      m_game->rooms.push_back(std::nullopt);
      continue;
    }
    RoomDef d;
    d.name = Str(r, "name");
    if (!Pin(r, "room", d.name, i)) return false;
    std::string where = "room " + d.name;
    d.caption = OptStr(r, "caption");
    json_object* size = Get(r, "size");
    IntPair(size, &d.width, &d.height);
    d.speed = Int(r, "speed", 30);
    d.persistent = Bool(r, "persistent");
    d.colour = uint32_t(Int(r, "colour"));
    d.showColour = Bool(r, "showColour", true);
    d.viewsEnabled = Bool(r, "viewsEnabled");
    // A string is the source text. Any other value that is not null, such as true, adds a unit
    // with a name and no text, to be compiled ahead of time.
    if (json_object* cc = Get(r, "creationCode"))
      d.code = m_game->AddCode("Room_" + d.name + "_Create",
                               json_object_is_type(cc, json_type_string) ? Text(json_object_get_string(cc)) : std::nullopt);
    json_object* insts = Get(r, "instances");
    for (size_t k = 0; k < Len(insts); k++) {
      json_object* in = At(insts, k);
      RoomInstanceDef id;
      id.x = Int(in, "x");
      id.y = Int(in, "y");
      id.id = Int(in, "id");
      // An id of 0 counts as not given.
      if (!id.id) id.id = m_nextInstanceId;
      // Keeps the counter above the ids met so far. With the ids none, 100050, none, the instances
      // get 100000, 100050 and 100051; a small given id such as 5 leaves the counter alone.
      m_nextInstanceId = std::max(m_nextInstanceId, id.id + 1);
      if (!Ref(in, "object", m_objects, &id.object, where)) return false;
      // Ref accepts a missing key and gives -1, which suits a sprite or a parent, but an instance
      // must have an object. The message counts instances from 0.
      if (id.object < 0) return Fail(where + ": instance " + std::to_string(k) + " has no object");
      if (json_object* cc = Get(in, "creationCode"))
        id.code = m_game->AddCode("RoomCC_" + d.name + "_" + std::to_string(k) + "_Create",
                                  json_object_is_type(cc, json_type_string) ? Text(json_object_get_string(cc))
                                                                            : std::nullopt);
      d.instances.push_back(id);
    }
    json_object* views = Get(r, "views");
    // A room takes at most eight views; further entries are ignored without an error. The same
    // limit holds for the backgrounds below.
    for (size_t k = 0; k < Len(views) && k < 8; k++) {
      json_object* v = At(views, k);
      RoomViewDef vd;
      vd.visible = Bool(v, "visible", true);
      vd.xview = float(Num(v, "x")), vd.yview = float(Num(v, "y"));
      vd.wview = float(Num(v, "width", 640)), vd.hview = float(Num(v, "height", 480));
      vd.xport = Int(v, "portX"), vd.yport = Int(v, "portY");
      // The port defaults to the size of the view, so the view's size has to be read first. A
      // width of 320 without a portWidth gives a port 320 wide, and a fraction is cut off.
      vd.wport = Int(v, "portWidth", int32_t(vd.wview)), vd.hport = Int(v, "portHeight", int32_t(vd.hview));
      // Without "follow" the object is -1.
      if (!Ref(v, "follow", m_objects, &vd.object, where)) return false;
      d.views.push_back(vd);
    }
    json_object* bgs = Get(r, "backgrounds");
    for (size_t k = 0; k < Len(bgs) && k < 8; k++) {
      json_object* b = At(bgs, k);
      RoomBackgroundDef bd;
      bd.visible = Bool(b, "visible", true);
      bd.foreground = Bool(b, "foreground");
      if (!Ref(b, "background", m_backgrounds, &bd.index, where)) return false;
      bd.x = Int(b, "x"), bd.y = Int(b, "y");
      bd.htiled = Bool(b, "htiled", true), bd.vtiled = Bool(b, "vtiled", true);
      bd.hspeed = Int(b, "hspeed"), bd.vspeed = Int(b, "vspeed");
      d.backgrounds.push_back(bd);
    }
    json_object* tiles = Get(r, "tiles");
    for (size_t k = 0; k < Len(tiles); k++) {
      json_object* t = At(tiles, k);
      RoomTileDef td;
      if (!Ref(t, "background", m_backgrounds, &td.background, where)) return false;
      td.x = Int(t, "x"), td.y = Int(t, "y"), td.left = Int(t, "left"), td.top = Int(t, "top");
      td.width = Int(t, "width"), td.height = Int(t, "height"), td.depth = Int(t, "depth"), td.id = Int(t, "id");
      d.tiles.push_back(td);
    }
    // As with objects, the key alone turns physics on, and the values left out take the defaults
    // given here.
    if (json_object* p = Get(r, "physics")) {
      d.physics = true;
      d.gravityX = float(Num(p, "gravityX", 0));
      d.gravityY = float(Num(p, "gravityY", 10));
      d.metresPerPixel = float(Num(p, "metresPerPixel", 0.1));
    }
    m_game->rooms.push_back(std::move(d));
  }
  return true;
}

bool Reader::ExtKind(json_object* v, int32_t* out, const std::string& where) {
  // A missing kind leaves *out as the caller set it, so the caller's value is the default.
  if (!v) return true;
  if (json_object_is_type(v, json_type_int)) {
    *out = json_object_get_int(v);
    return true;
  }
  std::string k = json_object_get_string(v);
  if (k == "string") *out = 1;
  else if (k == "real") *out = 2;
  else return Fail(where + ": unknown kind " + k);
  return true;
}

// Packages of files of functions; a function's id is the one given or one
// past the previous function's, counting from 1.
bool Reader::Extensions(json_object* list) {
  // The counter runs on through all files and packages and is not restarted for each.
  int32_t nextId = 1;
  for (size_t i = 0; i < Len(list); i++) {
    json_object* p = At(list, i);
    ExtPackageDef d;
    d.name = Str(p, "name");
    d.folder = Str(p, "folder");
    d.className = Str(p, "className");
    json_object* files = Get(p, "files");
    for (size_t k = 0; k < Len(files); k++) {
      json_object* f = At(files, k);
      ExtFileDef fd;
      fd.fileName = Str(f, "file");
      fd.init = Str(f, "init");
      fd.final = Str(f, "final");
      std::string where = "extension " + d.name + ", file " + fd.fileName;
      json_object* kind = Get(f, "kind");
      // A number is taken as the file kind unchecked, a word must be one of the three below, and
      // without the key the default of ExtFileDef stays.
      if (kind && json_object_is_type(kind, json_type_int)) {
        fd.kind = json_object_get_int(kind);
      } else if (kind) {
        std::string text = json_object_get_string(kind);
        if (text == "library") fd.kind = 1;
        else if (text == "script") fd.kind = 2;
        else if (text == "other") fd.kind = 4;
        else return Fail(where + ": unknown file kind " + text);
      }
      json_object* fns = Get(f, "functions");
      for (size_t n = 0; n < Len(fns); n++) {
        json_object* fn = At(fns, n);
        ExtFunctionDef fdef;
        fdef.name = Str(fn, "name");
        // The name inside the library is the function's own name unless another is given.
        fdef.externalName = Str(fn, "external", fdef.name);
        fdef.id = Int(fn, "id", nextId);
        // Numbering goes on from a given id: none, 10, none gives 1, 10 and 11.
        nextId = fdef.id + 1;
        fdef.kind = Int(fn, "kind", 12);
        if (!ExtKind(Get(fn, "result"), &fdef.resultKind, where + ", " + fdef.name)) return false;
        json_object* args = Get(fn, "args");
        for (size_t a = 0; a < Len(args); a++) {
          // An argument is a real (2) unless its entry says otherwise; ExtKind leaves this value
          // alone for a null entry.
          int32_t arg = 2;
          if (!ExtKind(At(args, a), &arg, where + ", " + fdef.name)) return false;
          fdef.args.push_back(arg);
        }
        fd.functions.push_back(std::move(fdef));
      }
      // The chunk has no place for them: refused rather than lost.
      if (Get(f, "constants")) return Fail(where + ": an extension file carries no constants (give them as game constants)");
      d.files.push_back(std::move(fd));
    }
    m_game->extensions.push_back(std::move(d));
  }
  return true;
}

bool Reader::Read(json_object* root) {
  if (!root || !json_object_is_type(root, json_type_object)) return Fail("the description is not a JSON object");
  // These maps come from the whole tree before any section is read. Objects, rooms and roomOrder
  // rely on them, and a map built later would make valid names fail.
  m_sprites = Names(Get(root, "sprites"));
  m_backgrounds = Names(Get(root, "backgrounds"));
  m_objects = Names(Get(root, "objects"));
  m_rooms = Names(Get(root, "rooms"));
  if (!Header(Get(root, "header")) || !Options(Get(root, "options")) || !Extensions(Get(root, "extensions")) ||
      !Sprites(Get(root, "sprites")))
    return false;
  json_object* list = Get(root, "backgrounds");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* b = At(list, i);
    if (!b) {  // null: an empty slot
      m_game->backgrounds.push_back(std::nullopt);
      continue;
    }
    BackgroundDef d;
    d.name = Str(b, "name");
    if (!Pin(b, "background", d.name, i)) return false;
    d.transparent = Bool(b, "transparent"), d.smooth = Bool(b, "smooth"), d.preload = Bool(b, "preload", true);
    d.pageGroup = Str(b, "pageGroup");
    // Without "image" the optional stays empty. The emplace comes first because LoadImage writes
    // into an existing Image.
    if (Get(b, "image")) {
      d.image.emplace();
      if (!LoadImage(Str(b, "image"), &*d.image)) return false;
    }
    m_game->backgrounds.push_back(std::move(d));
  }
  list = Get(root, "fonts");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* f = At(list, i);
    if (!f) {  // null: an empty slot
      m_game->fonts.push_back(std::nullopt);
      continue;
    }
    FontDef d;
    d.name = Str(f, "name");
    if (!Pin(f, "font", d.name, i)) return false;
    d.face = OptStr(f, "face");
    d.size = Int(f, "size", 12), d.bold = Bool(f, "bold"), d.italic = Bool(f, "italic");
    d.first = uint16_t(Int(f, "first", 32)), d.last = Int(f, "last", 127);
    d.pageGroup = Str(f, "pageGroup");
    if (Get(f, "image")) {
      d.image.emplace();
      if (!LoadImage(Str(f, "image"), &*d.image)) return false;
    }
    json_object* glyphs = Get(f, "glyphs");  // [character, x, y, width, height, shift, offset]
    if (Get(f, "characters")) {
      // A text file whose characters are baked besides first..last.
      std::vector<uint8_t> text;
      // Has to come before the rendering below, which is given the extra characters through d
      // together with the face, size and range.
      if (!LoadBytes(Str(f, "characters"), &text)) return false;
      if (!Utf8Codes(text, &d.extraCharacters)) return Fail("font " + d.name + ": the character file is not UTF-8");
    }
    // Giving either an image or a glyph list is enough to keep the font from being rendered.
    if (!d.image && !glyphs) {
      // No ready-made glyph image: render one from a font file.
      std::string file;
      // Both calls get the error string itself, so a precise reason they write there is kept, and
      // the message from Fail is used only if they left it empty.
      if (!Builder_FindFontFile(Str(f, "file"), d.face ? *d.face : std::string(), d.bold, d.italic, m_folder, &file,
                                m_error) ||
          !Builder_RenderFont(file, Int(f, "antialias", 1), &d, m_error))
        return Fail("font " + d.name + ": cannot be rendered");
      // The font file is not read through LoadBytes, so its path has to be added to the inputs
      // here.
      m_inputs->push_back(file);
    }
    for (size_t k = 0; k < Len(glyphs); k++) {
      json_object* g = At(glyphs, k);
      if (Len(g) != 7) return Fail("font " + d.name + ": a glyph needs 7 numbers");
      int v[7];
      for (int n = 0; n < 7; n++) v[n] = json_object_get_int(At(g, size_t(n)));
      d.glyphs.push_back(GlyphDef{uint16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[4]),
                                  int16_t(v[5]), int16_t(v[6])});
    }
    m_game->fonts.push_back(std::move(d));
  }
  list = Get(root, "sounds");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* s = At(list, i);
    if (!s) {  // null: an empty slot
      m_game->sounds.push_back(std::nullopt);
      continue;
    }
    SoundDef d;
    d.name = Str(s, "name");
    if (!Pin(s, "sound", d.name, i)) return false;
    d.kind = Int(s, "kind", 101);
    d.volume = float(Num(s, "volume", 1)), d.pan = float(Num(s, "pan", 0));
    d.effects = uint32_t(Int(s, "effects"));
    // The older sound system reads the group word as the preload flag.
    d.group = Get(s, "preload") ? (Bool(s, "preload") ? 1 : 0) : Int(s, "group");
    std::string file = Str(s, "file");
    // Drops the folders: "snd/hit.ogg" gives "hit.ogg", and the line below takes ".ogg". Without a
    // slash, npos + 1 wraps to 0 and the whole name is kept.
    d.file = file.substr(file.find_last_of('/') + 1);
    d.extension = file.find('.') != std::string::npos ? Text(file.substr(file.find_last_of('.'))) : std::nullopt;
    // A sound of kind 100 keeps its file name, but the file is not loaded and the sound gets no
    // entry in the audio list.
    if (d.kind != 100 && !file.empty()) {
      std::vector<uint8_t> bytes;
      if (!LoadBytes(file, &bytes)) return false;
      // Taken before the push, so the size is the index that the new entry is about to get.
      d.audio = int32_t(m_game->audio.size());
      m_game->audio.push_back(std::move(bytes));
    }
    m_game->sounds.push_back(std::move(d));
  }
  list = Get(root, "audioGroups");
  for (size_t i = 0; i < Len(list); i++) m_game->audioGroups.push_back(json_object_get_string(At(list, i)));
  list = Get(root, "paths");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* p = At(list, i);
    if (!p) {  // null: an empty slot
      m_game->paths.push_back(std::nullopt);
      continue;
    }
    PathDef d;
    d.name = Str(p, "name");
    if (!Pin(p, "path", d.name, i)) return false;
    d.kind = uint32_t(Int(p, "kind")), d.closed = Bool(p, "closed"), d.precision = uint32_t(Int(p, "precision", 4));
    json_object* pts = Get(p, "points");
    for (size_t k = 0; k < Len(pts); k++) {
      json_object* pt = At(pts, k);
      // The third number of a point may be left out and is then 100.
      d.points.push_back(PathPointDef{float(json_object_get_double(At(pt, 0))), float(json_object_get_double(At(pt, 1))),
                                      Len(pt) > 2 ? float(json_object_get_double(At(pt, 2))) : 100.0f});
    }
    m_game->paths.push_back(std::move(d));
  }
  list = Get(root, "scripts");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* s = At(list, i);
    std::string name = Str(s, "name");
    if (!Pin(s, "script", name, i)) return false;
    // AddCode is called for the scripts first, then for timelines, objects and rooms, so moving a
    // section changes the order in which code units are added.
    m_game->scripts.push_back(ScriptDef{name, CodeFor(s, "Script_" + name)});
  }
  list = Get(root, "shaders");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* s = At(list, i);
    if (!s) {  // null: an empty slot
      m_game->shaders.push_back(std::nullopt);
      continue;
    }
    ShaderDef d;
    d.name = Str(s, "name");
    if (!Pin(s, "shader", d.name, i)) return false;
    // Each of the two sources may be left out. The key is tested first, as an empty name would
    // make LoadText try to open the folder itself.
    if ((Get(s, "vertex") && !LoadText(Str(s, "vertex"), &d.vertex)) ||
        (Get(s, "fragment") && !LoadText(Str(s, "fragment"), &d.fragment)))
      return false;
    json_object* attrs = Get(s, "attributes");
    for (size_t k = 0; k < Len(attrs); k++) d.attributes.push_back(json_object_get_string(At(attrs, k)));
    m_game->shaders.push_back(std::move(d));
  }
  list = Get(root, "timelines");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* t = At(list, i);
    if (!t) {  // null: an empty slot
      m_game->timelines.push_back(std::nullopt);
      continue;
    }
    TimeLineDef d;
    d.name = Str(t, "name");
    if (!Pin(t, "timeline", d.name, i)) return false;
    json_object* moments = Get(t, "moments");
    for (size_t k = 0; k < Len(moments); k++) {
      json_object* m = At(moments, k);
      int32_t step = Int(m, "step");
      // The step is part of the unit's name: step 10 of "intro" becomes TimeLine_intro_10. Moments
      // stay in the order of the description and are not sorted by step.
      d.moments.emplace_back(step, CodeFor(m, "TimeLine_" + d.name + "_" + std::to_string(step)));
    }
    m_game->timelines.push_back(std::move(d));
  }
  if (!Objects(Get(root, "objects")) || !Rooms(Get(root, "rooms"))) return false;
  list = Get(root, "roomOrder");
  for (size_t i = 0; i < Len(list); i++) {
    // Rooms are given by name here, not by number. The stored index counts empty slots, so it fits
    // the rooms list of the game.
    auto it = m_rooms.find(json_object_get_string(At(list, i)));
    if (it == m_rooms.end()) return Fail(std::string("roomOrder: no room called ") + json_object_get_string(At(list, i)));
    m_game->header.roomOrder.push_back(it->second);
  }
  // The runner reads no file out of the data file: a game's files are read
  // beside it, so a description's included files would be carried for
  // nothing.
  list = Get(root, "includedFiles");
  // An empty list is let through; a single entry is enough to refuse the description, and the
  // message names the first one.
  if (Len(list))
    return Fail("includedFiles: the runner reads no files from the data file; put " + Str(At(list, 0), "name") +
                " beside the data file, where a game reads the files it comes with");
  list = Get(root, "globals");
  // The order of the list is the order of the slots, and the same goes for the instance variables
  // below.
  for (size_t i = 0; i < Len(list); i++) m_game->globalSlots.push_back(json_object_get_string(At(list, i)));
  list = Get(root, "instanceVariables");
  for (size_t i = 0; i < Len(list); i++) m_game->instanceSlots.push_back(json_object_get_string(At(list, i)));
  return true;
}

}  // namespace

// Both folders may be given with or without a closing slash. The inputs list must not be null, and
// the error string should start empty, as Fail does not overwrite a message.
bool Builder_ReadJsonText(const std::string& text, const std::string& folder, GameDef* game,
                          std::vector<std::string>* inputs, std::string* error, const std::string& assets) {
  json_tokener* tok = json_tokener_new();
  // The length includes the closing NUL, which tells json-c that the text ends here. Text that
  // stops in the middle of a value is then an error instead of a request for more input.
  json_object* root = json_tokener_parse_ex(tok, text.c_str(), int(text.size()) + 1);
  // Has to be fetched before the tokener is freed, as the error is kept inside it.
  json_tokener_error err = json_tokener_get_error(tok);
  json_tokener_free(tok);
  if (!root || err != json_tokener_success) {
    if (error) *error = std::string("the description is not valid JSON: ") + json_tokener_error_desc(err);
    json_object_put(root);
    return false;
  }
  // An empty folder stays empty, so names are then relative to the working directory; a slash
  // added to it would point at the root instead.
  std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::string assetDir = assets.empty() || assets.back() == '/' ? assets : assets + "/";
  bool ok = Reader(dir, assetDir, game, inputs, error).Read(root);
  // The tree is released whether or not the read succeeded, and not before Read has returned,
  // since the Reader works on borrowed pointers into it.
  json_object_put(root);
  return ok;
}

bool Builder_ReadJson(const std::string& path, GameDef* game, std::vector<std::string>* inputs, std::string* error,
                      const std::string& assets) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  // The description itself comes first among the paths added by this call, before the files it
  // names.
  inputs->push_back(path);
  size_t slash = path.find_last_of('/');
  // Keeps the slash: "games/a/game.json" gives "games/a/", and a bare file name gives an empty
  // folder.
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (!Builder_ReadJsonText(ss.str(), folder, game, inputs, error, assets)) {
    // Puts the description's path in front of the reason, since the messages from the Reader name
    // the resource but not the description.
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace vxbuilder

// Lays a GameDef out as a data file: every chunk body is built with its
// references symbolic, then the chunks are placed and the references
// resolved to offsets from the start of the file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Builder/Builder_Blob.h"
#include "Builder/Builder_Game.h"
#include "Code/VM_Format.h"

using namespace datafile;

namespace vxbuilder {

GameDef::GameDef() {
  // Codes below 128 map to themselves and the rest to a question mark, so a description that sets
  // no table still has one for the font chunk.
  for (int i = 0; i < 256; i++) charTable[i] = uint16_t(i < 128 ? i : '?');
}

// The returned index is how scripts, events, rooms and moments name their code, so units must not
// be reordered or removed once it has been handed out.
int32_t GameDef::AddCode(const std::string& name, Text source, uint32_t kind) {
  CodeDef c;
  c.name = name;
  c.source = std::move(source);
  c.kind = kind;
  code.push_back(std::move(c));
  return int32_t(code.size() - 1);
}

namespace {

// Builds the chunk bodies and gathers what they share: the texts they name and the images they
// refer to. Images must run first, because Sprites, Backgrounds, Fonts and Pages index the lists
// it fills. Strings must run after every method that names a text.
struct Writer {
  Writer(const GameDef& g, std::string* e) : game(g), error(e) {}
  const GameDef& game;
  std::string* error;
  // Each text's id, given by TextId. A map never moves its keys when it grows, which is what lets
  // texts hold pointers to them.
  std::map<std::string, uint32_t> textIds;
  std::vector<const std::string*> texts;
  // Texture-page entries: one per image placed on a page.
  std::vector<const Image*> images;
  // Filled for sprite frames alone; they come first in images, so the indices still agree.
  std::vector<bool> ownPage;  // per image: on a page of its own
  std::vector<int> pageGroup;  // per image: its page group, 0 the default
  std::map<std::string, int> groupNumbers;
  // The empty name is group 0. The count is read before the insert, so the first new name gets 1
  // and the second 2; for a known name emplace changes nothing and its old number comes back.
  int GroupNumber(const std::string& name) {
    if (name.empty()) return 0;
    return groupNumbers.emplace(name, int(groupNumbers.size()) + 1).first->second;
  }
  // Indexed like the description's own lists, absent entries included. Each holds a position in
  // images; for a background or font without an image it is -1.
  std::vector<int32_t> spriteFirstPage, backgroundPage, fontPage;

  // Ids run from 0 in the order of first use and are positions in texts. Equal texts share one id,
  // so each is stored once in the file.
  uint32_t TextId(const std::string& s) {
    auto it = textIds.find(s);
    if (it != textIds.end()) return it->second;
    uint32_t id = uint32_t(texts.size());
    auto ins = textIds.emplace(s, id).first;
    texts.push_back(&ins->first);
    return id;
  }
  void Str(Blob& b, const std::string& s) { b.TextRef(TextId(s)); }
  // An absent text becomes a plain zero word, while a present but empty one gets a real reference,
  // so the two stay distinct in the file.
  void Str(Blob& b, const Text& s) {
    if (s)
      b.TextRef(TextId(*s));
    else
      b.U32(0);
  }
  // Returns false so that a caller can report and leave in one statement; error may be null.
  bool Fail(const std::string& what) {
    if (error) *error = what;
    return false;
  }

  // A resource chunk: count, offsets, then each present entry written by fn.
  template <class T, class Fn>
  Blob Table(const std::vector<T>& items, Fn fn) {
    // All slots are reserved before the first entry is written, which keeps the offset table in
    // one piece. An absent entry is skipped and its slot gets no reference, but it still counts,
    // so the indices of later entries do not shift.
    Blob b;
    b.U32(uint32_t(items.size()));
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < items.size(); i++) slots.push_back(b.Reserve());
    for (size_t i = 0; i < items.size(); i++) {
      if (!Present(items[i])) continue;
      b.Align();
      b.SetLocalRef(slots[i], b.Size());
      fn(b, Get(items[i]), int(i));
    }
    b.Align();
    return b;
  }
  // Table takes lists of optional and of plain items alike: overload resolution prefers the
  // optional versions of Present and Get, and the plain ones treat every item as present.
  template <class T>
  static bool Present(const std::optional<T>& v) {
    return v.has_value();
  }
  template <class T>
  static bool Present(const T&) {
    return true;
  }
  template <class T>
  static const T& Get(const std::optional<T>& v) {
    return *v;
  }
  template <class T>
  static const T& Get(const T& v) {
    return v;
  }

  bool Images();
  Blob Header();
  Blob Options();
  Blob Extensions();
  Blob Sounds();
  Blob AudioGroups();
  bool Sprites(Blob* out);
  Blob Backgrounds();
  Blob Paths();
  Blob Scripts();
  Blob Shaders();
  Blob Fonts();
  Blob TimeLines();
  Blob Objects();
  Blob Rooms();
  Blob DataFiles();
  Blob Code();
  std::vector<uint8_t> StringsAsTexts(const CodeDef& c);
  Blob Variables();
  Blob Audio();
  Blob Pages(const std::vector<PackedRect>& places);
  bool Textures(const std::vector<Image>& pages, Blob* out);
  Blob Strings(std::vector<uint32_t>* textAt);
};

// An image's position in the list becomes its page entry number. With sprites of 3 and 2 frames
// and then one background, the sprites start at 0 and 3 and the background is 5.
bool Writer::Images() {
  for (size_t i = 0; i < game.sprites.size(); i++) {
    // Pushed before the test for an absent sprite, so that this list stays in step with
    // game.sprites.
    spriteFirstPage.push_back(int32_t(images.size()));
    if (!game.sprites[i]) continue;
    const SpriteDef& s = *game.sprites[i];
    for (const Image& f : s.frames) {
      // Pages stores sizes as signed 16-bit numbers, hence the limit of 32767.
      if (f.width <= 0 || f.height <= 0 || f.width > 32767 || f.height > 32767)
        return Fail("sprite " + s.name + ": a frame has no pixels or is too large");
      if (f.width != s.frames[0].width || f.height != s.frames[0].height)
        return Fail("sprite " + s.name + ": frames differ in size");
      // Points into the description, which must therefore stay unchanged until the pages are
      // packed and written.
      images.push_back(&f);
      ownPage.push_back(s.ownPage);
      pageGroup.push_back(GroupNumber(s.pageGroup));
    }
  }
  for (const auto& b : game.backgrounds) {
    backgroundPage.push_back(b && b->image ? int32_t(images.size()) : -1);
    if (b && b->image) {
      if (b->image->width <= 0 || b->image->height <= 0) return Fail("background " + b->name + ": the image has no pixels");
      images.push_back(&*b->image);
      pageGroup.push_back(GroupNumber(b->pageGroup));
    }
  }
  for (const auto& f : game.fonts) {
    fontPage.push_back(f && f->image ? int32_t(images.size()) : -1);
    if (f && f->image) {
      if (f->image->width <= 0 || f->image->height <= 0) return Fail("font " + f->name + ": the image has no pixels");
      images.push_back(&*f->image);
      pageGroup.push_back(GroupNumber(f->pageGroup));
    }
  }
  return true;
}

// The ids of the rooms' placed instances: an instance's own id, or else the
// next of one count from 100000 across every room in order, so that no two
// rooms share an id (a persistent instance keeps its id into the next room,
// where another instance with the same id would not be created).
static std::vector<std::vector<int32_t>> PlacedIds(const GameDef& game) {
  std::vector<std::vector<int32_t>> out(game.rooms.size());
  // Header and Rooms each call this and get the same ids, since the result depends on the
  // description alone. For example, ids 0, 100005, 0 become 100006, 100005, 100007.
  int32_t next = 100000;
  // This pass covers all rooms before any id is handed out; otherwise an early room could be given
  // an id that a later room states itself.
  for (const auto& r : game.rooms)
    if (r)
      for (const RoomInstanceDef& in : r->instances) next = std::max(next, in.id + 1);
  for (size_t i = 0; i < game.rooms.size(); ++i) {
    if (!game.rooms[i]) continue;
    for (const RoomInstanceDef& in : game.rooms[i]->instances) out[i].push_back(in.id ? in.id : next++);
  }
  return out;
}

Blob Writer::Header() {
  const HeaderDef& h = game.header;
  Blob b;
  b.U8(h.debug ? 1 : 0);
  b.U8(uint8_t(h.format));
  b.U16(0);
  Str(b, h.name);
  Str(b, h.config);
  Str(b, h.displayName);
  Str(b, h.projectName);
  for (uint32_t v : h.version) b.U32(v);
  b.S32(h.windowWidth);
  b.S32(h.windowHeight);
  // The 64-bit flags go out as two words, the low half first.
  b.U32(uint32_t(h.optionFlags));
  b.U32(uint32_t(h.optionFlags >> 32));
  int32_t nextId = h.nextInstanceId, nextTile = h.nextTileId;
  // A zero means the description gives no value, and one past the highest id in use is taken.
  // Three instances numbered 100000 to 100002 give 100003; with no instances it is 100000.
  if (!nextId || !nextTile) {
    int32_t maxId = 100000, maxTile = 10000000;
    for (const auto& ids : PlacedIds(game))
      for (int32_t id : ids) maxId = std::max(maxId, id + 1);
    for (const auto& r : game.rooms) {
      if (!r) continue;
      for (const auto& t : r->tiles) maxTile = std::max(maxTile, t.id + 1);
    }
    if (!nextId) nextId = maxId;
    if (!nextTile) nextTile = maxTile;
  }
  b.S32(nextId);
  b.S32(nextTile);
  b.U32(h.gameId);
  while (b.Size() < GEN8_STEAM_APP_ID) b.U32(0);
  // The zero words before this fill the body up to GEN8_STEAM_APP_ID, so the id lands at its fixed
  // offset. New fields ahead of it must fit in that gap.
  b.S32(h.steamAppId);
  // Without a stated order, the rooms that are present run in index order: with room 1 absent out
  // of three, the order is 0, 2.
  std::vector<int32_t> order = h.roomOrder;
  if (order.empty())
    for (size_t i = 0; i < game.rooms.size(); i++)
      if (game.rooms[i]) order.push_back(int32_t(i));
  b.U32(uint32_t(order.size()));
  for (int32_t r : order) b.S32(r);
  return b;
}

Blob Writer::Options() {
  Blob b;
  b.U32(OPTN_NEW_MARKER);
  b.U32(2);
  b.U32(uint32_t(game.options.flags));
  b.U32(uint32_t(game.options.flags >> 32));
  // Both lists have the same form, a count and then pairs of name and value, with the options
  // before the constants.
  for (const auto* list : {&game.options.options, &game.options.constants}) {
    b.U32(uint32_t(list->size()));
    for (const auto& [name, value] : *list) {
      Str(b, name);
      Str(b, value);
    }
  }
  return b;
}

Blob Writer::Extensions() {
  Blob chunk = Table(game.extensions, [&](Blob& b, const ExtPackageDef& p, int) {
    Str(b, p.folder);
    Str(b, p.name);
    Str(b, p.className);
    b.U32(uint32_t(p.files.size()));
    // The same scheme as Table, nested twice: a file's slots are all reserved before any file is
    // written, and so are the function slots within each file.
    std::vector<uint32_t> fileSlots;
    for (size_t i = 0; i < p.files.size(); i++) fileSlots.push_back(b.Reserve());
    for (size_t i = 0; i < p.files.size(); i++) {
      const ExtFileDef& f = p.files[i];
      b.SetLocalRef(fileSlots[i], b.Size());
      Str(b, f.fileName);
      Str(b, f.final);
      Str(b, f.init);
      b.S32(f.kind);
      b.U32(uint32_t(f.functions.size()));
      std::vector<uint32_t> fnSlots;
      for (size_t k = 0; k < f.functions.size(); k++) fnSlots.push_back(b.Reserve());
      for (size_t k = 0; k < f.functions.size(); k++) {
        const ExtFunctionDef& fn = f.functions[k];
        b.SetLocalRef(fnSlots[k], b.Size());
        Str(b, fn.name);
        b.S32(fn.id);
        b.S32(fn.kind);
        b.S32(fn.resultKind);
        Str(b, fn.externalName);
        b.U32(uint32_t(fn.args.size()));
        for (int32_t a : fn.args) b.S32(a);
      }
    }
  });
  // 16 bytes after the last entry, as in the game data; never read.
  for (int i = 0; i < 4; i++) chunk.U32(0);
  return chunk;
}

Blob Writer::Sounds() {
  return Table(game.sounds, [&](Blob& b, const SoundDef& s, int) {
    Str(b, s.name);
    b.S32(s.kind);
    Str(b, s.extension);
    Str(b, s.file);
    b.U32(s.effects);
    b.F32(s.volume);
    b.F32(s.pan);
    b.S32(s.group);
    b.S32(s.audio);
  });
}

Blob Writer::AudioGroups() {
  return Table(game.audioGroups, [&](Blob& b, const std::string& name, int) { Str(b, name); });
}

Blob Writer::Audio() {
  return Table(game.audio, [&](Blob& b, const std::vector<uint8_t>& bytes, int) {
    b.U32(uint32_t(bytes.size()));
    b.Raw(bytes.data(), bytes.size());
  });
}

bool Writer::Sprites(Blob* out) {
  // The entry writer cannot return from Sprites, so it leaves its message here and the table runs
  // to its end. With several bad sprites, the last one is reported.
  std::string failure;
  *out = Table(game.sprites, [&](Blob& b, const SpriteDef& s, int index) {
    int32_t w = s.width, h = s.height;
    // A width or height of 0 is taken from the first frame, whose size all the others share after
    // Images. A stated size has to match the frames.
    if (!s.frames.empty() && !w) w = s.frames[0].width;
    if (!s.frames.empty() && !h) h = s.frames[0].height;
    if (!s.frames.empty() && (w != s.frames[0].width || h != s.frames[0].height))
      failure = "sprite " + s.name + ": the size differs from the frames' size";
    // The box is inclusive, so a 32 by 16 sprite gets right 31 and bottom 15. This whole-frame box
    // stands unless one of the cases below replaces it.
    int32_t left = 0, top = 0, right = std::max(w - 1, 0), bottom = std::max(h - 1, 0);
    if (s.bboxMode == 2) {
      left = s.bboxLeft, top = s.bboxTop, right = s.bboxRight, bottom = s.bboxBottom;
    } else if (s.bboxMode == 0 && s.transparent && !s.frames.empty()) {
      // The automatic box of a sprite without transparency is the whole
      // frame, as the runner computes it.
      int32_t l = w, t = h, r = -1, bo = -1;
      // The box covers the pixels with any alpha in all frames together. If every frame is fully
      // transparent, r stays -1 and the whole-frame box is kept.
      for (const Image& f : s.frames)
        for (int y = 0; y < h; y++)
          for (int x = 0; x < w; x++)
            if (f.Alpha(x, y)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bo = std::max(bo, y);
      if (r >= 0) left = l, top = t, right = r, bottom = bo;
    }
    Str(b, s.name);
    b.S32(w);
    b.S32(h);
    // The file's order is left, right, bottom, top, unlike the order in which the values are
    // worked out.
    b.S32(left);
    b.S32(right);
    b.S32(bottom);
    b.S32(top);
    b.U32(s.transparent);
    b.U32(s.smooth);
    b.U32(s.preload);
    b.S32(s.bboxMode);
    b.U32(s.precise);
    b.S32(s.originX);
    b.S32(s.originY);
    // A typed sprite has -1 where others have their frame count, then its type and its data as
    // given. It ends here, with no page references and no masks.
    if (s.typeWord) {
      b.S32(-1);
      b.U32(0);
      b.S32(s.typeWord);
      b.U32(0);
      b.Raw(s.typedData.data(), s.typedData.size());
      return;
    }
    b.S32(int32_t(s.frames.size()));
    // Images added a sprite's frames one after another, so frame f is entry first + f.
    for (size_t f = 0; f < s.frames.size(); f++) b.PageRef(spriteFirstPage[index] + int32_t(f));
    // Only a precise sprite gets masks: one per frame when separate, a single one when joined.
    // Otherwise the count is 0 and no mask bytes follow.
    std::vector<const Image*> maskOf;
    if (s.precise && s.masks == MaskMode::Separate)
      for (const Image& f : s.frames) maskOf.push_back(&f);
    bool uni = s.precise && s.masks == MaskMode::Union && !s.frames.empty();
    b.U32(uint32_t(uni ? 1 : maskOf.size()));
    // Each row is rounded up to whole bytes, so a width of 10 takes 2 bytes.
    uint32_t rowBytes = (uint32_t(w) + 7) / 8;
    auto writeMask = [&](auto solid) {
      for (int y = 0; y < h; y++) {
        std::vector<uint8_t> row(rowBytes, 0);
        // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; x++)
          if (solid(x, y)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        b.Raw(row.data(), row.size());
      }
    };
    for (const Image* f : maskOf) writeMask([&](int x, int y) { return f->Alpha(x, y) != 0; });
    // The joined mask is solid wherever at least one frame has alpha. It is the one mask counted
    // above.
    if (uni)
      writeMask([&](int x, int y) {
        for (const Image& f : s.frames)
          if (f.Alpha(x, y)) return true;
        return false;
      });
  });
  if (!failure.empty()) return Fail(failure);
  return true;
}

Blob Writer::Backgrounds() {
  return Table(game.backgrounds, [&](Blob& b, const BackgroundDef& bg, int index) {
    Str(b, bg.name);
    b.U32(bg.transparent);
    b.U32(bg.smooth);
    b.U32(bg.preload);
    b.PageRef(backgroundPage[index]);
  });
}

Blob Writer::Paths() {
  return Table(game.paths, [&](Blob& b, const PathDef& p, int) {
    Str(b, p.name);
    b.U32(p.kind);
    b.U32(p.closed);
    b.U32(p.precision);
    b.U32(uint32_t(p.points.size()));
    for (const PathPointDef& pt : p.points) {
      b.F32(pt.x);
      b.F32(pt.y);
      b.F32(pt.speed);
    }
  });
}

Blob Writer::Scripts() {
  return Table(game.scripts, [&](Blob& b, const ScriptDef& s, int) {
    Str(b, s.name);
    b.S32(s.code);
  });
}

Blob Writer::Shaders() {
  return Table(game.shaders, [&](Blob& b, const ShaderDef& s, int) {
    Str(b, s.name);
    b.U32(s.kind);
    Str(b, s.vertex);
    Str(b, s.fragment);
    b.U32(uint32_t(s.attributes.size()));
    for (const std::string& a : s.attributes) Str(b, a);
  });
}

Blob Writer::Fonts() {
  Blob b = Table(game.fonts, [&](Blob& b, const FontDef& f, int index) {
    Str(b, f.name);
    Str(b, f.face);
    b.S32(f.size);
    b.U32(f.bold);
    b.U32(f.italic);
    b.U16(f.first);
    b.U8(f.charset);
    b.U8(f.antialias);
    b.S32(f.last);
    b.PageRef(fontPage[index]);
    b.F32(f.xscale);
    b.F32(f.yscale);
    // A copy is sorted because the description is const. The stable sort leaves glyphs for the
    // same character in their given order.
    std::vector<GlyphDef> glyphs = f.glyphs;
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const GlyphDef& a, const GlyphDef& c) { return a.character < c.character; });
    b.U32(uint32_t(glyphs.size()));
    // The records follow directly after the references, which take 4 bytes each: if the references
    // start at offset 100 and there are 3 glyphs, the first record is at 112. The offsets are
    // computed ahead, so FONT_GLYPH_SIZE must match the eight 16-bit values written per glyph.
    uint32_t first = b.Size() + 4 * uint32_t(glyphs.size());
    for (size_t g = 0; g < glyphs.size(); g++) b.LocalRef(first + uint32_t(g) * FONT_GLYPH_SIZE);
    for (const GlyphDef& g : glyphs) {
      b.U16(g.character);
      b.S16(g.x);
      b.S16(g.y);
      b.S16(g.width);
      b.S16(g.height);
      b.S16(g.shift);
      b.S16(g.offset);
      b.U16(0);
    }
  });
  // The character table belongs to the whole chunk, not to one font, and so follows the last
  // entry.
  for (uint16_t c : game.charTable) b.U16(c);
  return b;
}

Blob Writer::TimeLines() {
  return Table(game.timelines, [&](Blob& b, const TimeLineDef& t, int) {
    Str(b, t.name);
    b.U32(uint32_t(t.moments.size()));
    for (const auto& [step, code] : t.moments) {
      b.S32(step);
      b.S32(code);
    }
  });
}

Blob Writer::Objects() {
  return Table(game.objects, [&](Blob& b, const ObjectDef& o, int) {
    Str(b, o.name);
    b.S32(o.sprite);
    b.U32(o.flags);
    b.S32(o.depth);
    b.S32(o.parent);
    b.S32(o.mask);
    b.U32(o.physics);
    b.S32(o.shape);
    b.F32(o.density);
    b.F32(o.restitution);
    b.S32(o.group);
    b.F32(o.linearDamping);
    b.F32(o.angularDamping);
    b.F32(o.friction);
    b.U32(o.sensor);
    b.U32(o.awake);
    b.U32(o.kinematic);
    uint32_t lists[OBJT_EVENT_TYPES];
    // Every event type has a slot here, whether or not the object has such events. A type without
    // events gets no list, and its slot gets no reference.
    for (int t = 0; t < OBJT_EVENT_TYPES; t++) lists[t] = b.Reserve();
    b.U32(uint32_t(o.points.size()));
    for (const auto& [x, y] : o.points) {
      b.F32(x);
      b.F32(y);
    }
    for (int t = 0; t < OBJT_EVENT_TYPES; t++) {
      std::vector<const EventDef*> evs;
      for (const EventDef& e : o.events)
        if (e.type == t) evs.push_back(&e);
      if (evs.empty()) continue;
      // Within a type the events go out in ascending number. Sorting pointers leaves the
      // description untouched, and events with equal numbers keep their order.
      std::stable_sort(evs.begin(), evs.end(), [](const EventDef* a, const EventDef* c) { return a->number < c->number; });
      b.SetLocalRef(lists[t], b.Size());
      b.U32(uint32_t(evs.size()));
      for (const EventDef* e : evs) {
        b.S32(e->number);
        b.S32(e->code);
      }
    }
  });
}

Blob Writer::Rooms() {
  // Worked out once for all rooms, because the numbering runs on from one room to the next.
  const std::vector<std::vector<int32_t>> placedIds = PlacedIds(game);
  return Table(game.rooms, [&](Blob& b, const RoomDef& r, int index) {
    Str(b, r.name);
    Str(b, r.caption);
    b.S32(r.width);
    b.S32(r.height);
    b.S32(r.speed);
    b.U32(r.persistent);
    b.U32(r.colour);
    b.U32(r.showColour);
    b.S32(r.code);
    b.U32(r.viewsEnabled ? ROOM_FLAG_VIEWS : 0);
    // Four slots for the lists that follow the fixed fields. Backgrounds and views are written for
    // every room; instances and tiles only when there are some, and otherwise their slots get no
    // reference.
    uint32_t bgAt = b.Reserve(), viewAt = b.Reserve(), instAt = b.Reserve(), tileAt = b.Reserve();
    b.U32(r.physics);
    b.S32(r.worldTop);
    b.S32(r.worldLeft);
    b.S32(r.worldRight);
    b.S32(r.worldBottom);
    b.F32(r.gravityX);
    b.F32(r.gravityY);
    b.F32(r.metresPerPixel);
    b.SetLocalRef(bgAt, b.Size());
    b.U32(ROOM_MAX_BACKGROUNDS);
    for (uint32_t i = 0; i < ROOM_MAX_BACKGROUNDS; i++) {
      // The list has a fixed length: missing backgrounds are filled with the defaults of
      // RoomBackgroundDef, and entries past the maximum are not written. Views below work the same
      // way.
      RoomBackgroundDef d = i < r.backgrounds.size() ? r.backgrounds[i] : RoomBackgroundDef{};
      b.U32(d.visible);
      b.U32(d.foreground);
      b.S32(d.index);
      b.S32(d.x);
      b.S32(d.y);
      b.U32(d.htiled);
      b.U32(d.vtiled);
      b.S32(d.hspeed);
      b.S32(d.vspeed);
      b.F32(d.xscale);
      b.F32(d.yscale);
      b.F32(d.alpha);
    }
    b.SetLocalRef(viewAt, b.Size());
    b.U32(ROOM_MAX_VIEWS);
    for (uint32_t i = 0; i < ROOM_MAX_VIEWS; i++) {
      RoomViewDef v = i < r.views.size() ? r.views[i] : RoomViewDef{};
      b.U32(v.visible);
      b.F32(v.xview);
      b.F32(v.yview);
      b.F32(v.wview);
      b.F32(v.hview);
      for (int32_t x : {v.xport, v.yport, v.wport, v.hport, v.hborder, v.vborder, v.hspeed, v.vspeed, v.object})
        b.S32(x);
    }
    if (!r.instances.empty()) {
      b.SetLocalRef(instAt, b.Size());
      b.U32(uint32_t(r.instances.size()));
      // The ids were built from the same instance list in the same order, so k fits both.
      const std::vector<int32_t>& ids = placedIds[size_t(index)];
      for (size_t k = 0; k < r.instances.size(); ++k) {
        const RoomInstanceDef& in = r.instances[k];
        b.S32(in.x);
        b.S32(in.y);
        b.S32(in.object);
        b.S32(ids[k]);
        b.S32(in.code);
      }
    }
    if (!r.tiles.empty()) {
      b.SetLocalRef(tileAt, b.Size());
      b.U32(uint32_t(r.tiles.size()));
      // Tiles are counted afresh in each room, unlike instances. An id of 0 takes the running
      // count, and a stated id moves the count past itself: 0, 10000005, 0 become 10000000,
      // 10000005, 10000006.
      int32_t nextTile = 10000000;
      for (const RoomTileDef& t : r.tiles) {
        int32_t id = t.id ? t.id : nextTile;
        nextTile = std::max(nextTile, id + 1);
        for (int32_t x : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, id}) b.S32(x);
        b.F32(t.xscale);
        b.F32(t.yscale);
        b.U32(t.blend);
        b.F32(t.alpha);
      }
    }
  });
}

Blob Writer::DataFiles() {
  return Table(game.dataFiles, [&](Blob& b, const DataFileDef& f, int) {
    Str(b, f.name);
    b.U32(uint32_t(f.bytes.size()));
    // Points just past this reference, which takes 4 bytes itself, to where the contents begin.
    b.LocalRef(b.Size() + 4);
    b.Raw(f.bytes.data(), f.bytes.size());
  });
}

Blob Writer::Code() {
  // Older formats end each entry after the source text, so the bytecode fields must not be written
  // for them.
  const bool withBytecode = game.header.format >= GEN8_BYTECODE_FROM_FORMAT;
  return Table(game.code, [&](Blob& b, const CodeDef& c, int) {
    Str(b, c.name);
    b.U32(c.kind);
    Str(b, c.source);
    if (!withBytecode) return;
    // A unit without bytecode still gets the four words of code length, code reference, debug
    // count and debug reference, all zero, so that entries keep one shape.
    if (c.bytecode.empty()) {
      for (int k = 0; k < 4; k++) b.U32(0);
      return;
    }
    b.U32(uint32_t(c.bytecode.size()));
    const uint32_t codeSlot = b.Reserve();
    // Debug info is counted in pairs of 8 bytes: 6 elements give a count of 3 and 24 bytes. An odd
    // last element is left out of both the count and the bytes.
    b.U32(uint32_t(c.debugInfo.size() / 2));
    const uint32_t debugSlot = b.Reserve();
    b.SetLocalRef(codeSlot, b.Size());
    // This can add texts, which is one reason why Code has to run before Strings.
    std::vector<uint8_t> code = StringsAsTexts(c);
    b.Raw(code.data(), code.size());
    if (!c.debugInfo.empty()) {
      b.SetLocalRef(debugSlot, b.Size());
      b.Raw(c.debugInfo.data(), c.debugInfo.size() / 2 * 8);
    }
  });
}

// The unit's bytecode with each push.s of one of its own string constants
// naming that text among the data file's texts instead.
std::vector<uint8_t> Writer::StringsAsTexts(const CodeDef& c) {
  // Works on a copy and replaces operands with others of the same 4 bytes, so the code's length
  // and the distances within it do not change. What it stores is a text id, not a file offset, and
  // it is not patched later.
  std::vector<uint8_t> code = c.bytecode;
  for (size_t at = 0; at + 4 <= code.size();) {
    uint32_t word;
    std::memcpy(&word, &code[at], 4);
    const uint32_t op = VM_Op(word), t1 = VM_T1(word);
    // The operand's size is needed to step over it; otherwise its bytes would be read as the next
    // instruction.
    const size_t operand = (op & VM_OPBIT_OPERAND) ? VM_OperandSize[t1] : 0;
    if (op == OP_PUSH && t1 == VT_S && at + 8 <= code.size()) {
      int32_t index;
      std::memcpy(&index, &code[at + 4], 4);
      // A unit's own constants are numbered from stringBase: with a base of 10 and 3 strings,
      // index 11 is its string 1. An index outside that range is left as it is. The 64-bit
      // subtraction cannot overflow.
      const int64_t own = int64_t(index) - c.stringBase;
      if (own >= 0 && own < int64_t(c.strings.size())) {
        const uint32_t text = TextId(c.strings[size_t(own)]);
        std::memcpy(&code[at + 4], &text, 4);
      }
    }
    at += 4 + operand;
  }
  return code;
}

Blob Writer::Variables() {
  Blob b;
  b.U32(uint32_t(game.globalSlots.size()));
  b.U32(uint32_t(game.instanceSlots.size()));
  for (const std::string& s : game.globalSlots) Str(b, s);
  for (const std::string& s : game.instanceSlots) Str(b, s);
  if (game.header.format >= GEN8_BYTECODE_FROM_FORMAT) {
    b.U32(uint32_t(game.userVariables.size()));
    for (size_t k = 0; k < game.userVariables.size(); k++) {
      Str(b, game.userVariables[k]);
      // The flags may be fewer than the variables; a variable without one counts as not declared
      // global.
      const bool declared = k < game.userDeclaredGlobal.size() && game.userDeclaredGlobal[k];
      b.U32(declared ? VARI_USER_DECLARED_GLOBAL : 0);
    }
  }
  return b;
}

Blob Writer::Pages(const std::vector<PackedRect>& places) {
  Blob b;
  b.U32(uint32_t(images.size()));
  // The references take 4 bytes each and every entry 24: eleven 16-bit values and one of padding.
  // Builder_Write repeats this sum when it resolves page references, so a change of layout must be
  // made in both places.
  uint32_t first = b.Size() + 4 * uint32_t(images.size());
  for (size_t i = 0; i < images.size(); i++) b.LocalRef(first + 24 * uint32_t(i));
  for (size_t i = 0; i < images.size(); i++) {
    const Image& im = *images[i];
    int16_t w = int16_t(im.width), h = int16_t(im.height);
    for (int16_t v : {int16_t(places[i].x), int16_t(places[i].y), w, h, int16_t(0), int16_t(0), w, h, w, h,
                      int16_t(places[i].page)})
      b.S16(v);
    b.U16(0);  // keeps the next entry aligned
  }
  return b;
}

bool Writer::Textures(const std::vector<Image>& pages, Blob* out) {
  // All pages are encoded before anything is written, so a failure leaves out untouched.
  std::vector<std::vector<uint8_t>> pngs(pages.size());
  for (size_t i = 0; i < pages.size(); i++) {
    std::string why;
    if (!Image_EncodePng(pages[i], &pngs[i], &why)) return Fail("texture page " + std::to_string(i) + ": " + why);
  }
  Blob& b = *out;
  b.U32(uint32_t(pages.size()));
  std::vector<uint32_t> slots;
  for (size_t i = 0; i < pages.size(); i++) slots.push_back(b.Reserve());
  // The short page records come first, side by side, and the PNG data follows in a second pass,
  // each piece aligned. The slots kept here join the two.
  std::vector<uint32_t> dataSlots;
  for (size_t i = 0; i < pages.size(); i++) {
    b.SetLocalRef(slots[i], b.Size());
    b.U32(0);
    b.U32(uint32_t(pngs[i].size()));
    dataSlots.push_back(b.Reserve());
  }
  for (size_t i = 0; i < pages.size(); i++) {
    b.Align();
    b.SetLocalRef(dataSlots[i], b.Size());
    b.Raw(pngs[i].data(), pngs[i].size());
  }
  return true;
}

Blob Writer::Strings(std::vector<uint32_t>* textAt) {
  Blob b;
  // The count is final at this point: a text named later would have neither a slot nor an offset
  // in textAt.
  b.U32(uint32_t(texts.size()));
  std::vector<uint32_t> slots;
  for (size_t i = 0; i < texts.size(); i++) slots.push_back(b.Reserve());
  for (size_t i = 0; i < texts.size(); i++) {
    b.Align();
    b.U32(uint32_t(texts[i]->size()));
    // Taken after the length word, so references lead straight to the characters. The length
    // stands just before them and a zero byte follows.
    textAt->push_back(b.Size());
    b.SetLocalRef(slots[i], b.Size());
    b.Raw(texts[i]->data(), texts[i]->size());
    b.U8(0);
  }
  return b;
}

}  // namespace

bool Builder_Write(const GameDef& description, std::vector<uint8_t>* out, std::string* error) {
  GameDef compiled;
  // Compiling changes the description, so it is done on a copy; without bytecode the caller's own
  // object is used and nothing is copied.
  if (description.bytecode) {
    compiled = description;
    if (!Builder_CompileCode(&compiled, error)) return false;
    compiled.bytecode = false;
  }
  const GameDef& game = description.bytecode ? compiled : description;
  Writer w{game, error};
  if (!w.Images()) return false;
  std::vector<PackedRect> places;
  // The places come back in the order of w.images, which Pages relies on when it pairs the two by
  // index.
  std::vector<Image> pages = Image_Pack(w.images, game.pageSize, game.padding, &places, &w.ownPage, &w.pageGroup);

  struct Chunk {
    uint32_t tag;
    Blob body;
  };
  // The order here is the order in the file, and also the order in which texts get their ids.
  std::vector<Chunk> chunks;
  chunks.push_back({TAG_GEN8, w.Header()});
  chunks.push_back({TAG_OPTN, w.Options()});
  chunks.push_back({TAG_EXTN, w.Extensions()});
  chunks.push_back({TAG_SOND, w.Sounds()});
  chunks.push_back({TAG_AGRP, w.AudioGroups()});
  Blob sprites;
  if (!w.Sprites(&sprites)) return false;
  chunks.push_back({TAG_SPRT, std::move(sprites)});
  chunks.push_back({TAG_BGND, w.Backgrounds()});
  chunks.push_back({TAG_PATH, w.Paths()});
  chunks.push_back({TAG_SCPT, w.Scripts()});
  chunks.push_back({TAG_SHDR, w.Shaders()});
  chunks.push_back({TAG_FONT, w.Fonts()});
  chunks.push_back({TAG_TMLN, w.TimeLines()});
  chunks.push_back({TAG_OBJT, w.Objects()});
  chunks.push_back({TAG_ROOM, w.Rooms()});
  chunks.push_back({TAG_DAFL, w.DataFiles()});
  chunks.push_back({TAG_TPAG, w.Pages(places)});
  chunks.push_back({TAG_CODE, w.Code()});
  chunks.push_back({TAG_VARI, w.Variables()});
  // Remembered for resolving text references. The chunks added after the strings name no texts, so
  // they may follow.
  size_t strgIndex = chunks.size();
  std::vector<uint32_t> textAt;
  chunks.push_back({TAG_STRG, w.Strings(&textAt)});
  Blob textures;
  if (!w.Textures(pages, &textures)) return false;
  chunks.push_back({TAG_TXTR, std::move(textures)});
  chunks.push_back({TAG_AUDO, w.Audio()});
  for (const auto& [tag, bytes] : game.extraChunks) {
    // Exactly four bytes are copied into the tag word, so a shorter tag would be read past its end
    // and a longer one cut.
    if (tag.size() != 4) return w.Fail("an extra chunk's tag must have 4 characters: " + tag);
    Chunk c{0, {}};
    std::memcpy(&c.tag, tag.data(), 4);
    c.body.Raw(bytes.data(), bytes.size());
    chunks.push_back(std::move(c));
  }

  // Place the chunks, then resolve every reference.
  std::vector<uint64_t> bodyAt;
  // The first 8 bytes are the FORM tag and its size, and each chunk has 8 bytes of its own before
  // its body. A first body of 100 bytes starts at 16, and the next body at 124.
  uint64_t at = 8;
  for (Chunk& c : chunks) {
    // Padding is added before the size is taken, so it counts in the chunk's length and in every
    // later offset.
    c.body.Align();
    bodyAt.push_back(at + 8);
    at += 8 + c.body.Size();
  }
  // The sum is kept in 64 bits so that it cannot wrap before this test; the offsets in the file
  // have only 32.
  if (at > DATA_FILE_MAX_SIZE) return w.Fail("the data file would be larger than 4 GB");
  size_t tpagIndex = 0;
  for (size_t i = 0; i < chunks.size(); i++)
    if (chunks[i].tag == TAG_TPAG) tpagIndex = i;
  for (size_t i = 0; i < chunks.size(); i++) {
    Blob& b = chunks[i].body;
    for (const Reloc& r : b.relocs) {
      // A local reference counts from its own chunk's body, while texts and pages count from the
      // string and page chunks. This waits until all bodies are placed, since many references
      // point forward. With 3 images, page entry 2 is 4 + 12 + 48 = 64 bytes into its chunk.
      uint64_t v = 0;
      switch (r.kind) {
        case RelocKind::Local: v = bodyAt[i] + r.value; break;
        case RelocKind::Text: v = bodyAt[strgIndex] + textAt[r.value]; break;
        case RelocKind::Page: v = bodyAt[tpagIndex] + 4 + 4ull * w.images.size() + 24ull * r.value; break;
      }
      b.Patch(r.at, uint32_t(v));
    }
  }
  // The caller's buffer is first touched here, so every failure above leaves it as it was.
  out->clear();
  out->reserve(at);
  Blob form;
  form.Raw("FORM", 4);
  // The size leaves out the tag and the size word themselves, hence the 8 bytes less.
  form.U32(uint32_t(at - 8));
  for (Chunk& c : chunks) {
    form.U32(c.tag);
    form.U32(c.body.Size());
    form.Raw(c.body.bytes.data(), c.body.bytes.size());
  }
  *out = std::move(form.bytes);
  return true;
}

}  // namespace vxbuilder

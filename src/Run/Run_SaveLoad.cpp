/*
 * Turns the running game into a checksummed block of bytes and rebuilds a game from such a block.
 * Saving collects the room, globals, instances and list memberships into a payload and puts a
 * header before it. Loading parses and checks the whole block into a SavedGame before Apply
 * replaces the running game. The writing and reading routines mirror each other field by field,
 * without tags between the fields, so a change in one needs the same change in the other and a new
 * format version. A script's load request is only noted, and carried out later by
 * Game_LoadPending.
 */
#include "Run/Run_SaveLoad.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <set>

#include "Base/Base_Random.h"
#include "Buffer/Buffer_Class.h"
#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "IO/IO_InputState.h"
#include "IO/LoadSave.h"
#include "Object/Object_Index.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Header.h"
#include "Run/Run_SaveLoad_Stream.h"
#include "Session/Session_State.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"

namespace {

// The carriage return and line feed at the end make a file fail the comparison if a transfer has
// converted its line ends.
const char kSignature[8] = {'V', 'X', 'S', 'A', 'V', 'E', '\r', '\n'};
// The signature's 8 bytes, then the version, the payload's length and its checksum at 4 bytes
// each: 8 + 3 * 4 = 20.
constexpr size_t HEADER_SIZE = 20;

// ---- What a saved game holds ------------------------------------------------------

struct SavedVariable {
  // Variables are saved by name, because ApplyVariables looks up or adds the numeric id afresh
  // when the game is loaded.
  std::string name;
  // Undefined until read, so the destructor can release it even when parsing stops half-way.
  ScriptValue value = Value_MakeUndefined();
  bool declared = false;  // a declared global (globalvar)
};

// A plain copy of one instance without pointers: objects, sprites and paths are held as indices,
// which mean something only in the game that wrote them.
struct SavedInstance {
  int32_t id = 0, object = 0;
  float x = 0, y = 0, xprevious = 0, yprevious = 0, xstart = 0, ystart = 0;
  float speed = 0, direction = 0, hspeed = 0, vspeed = 0, friction = 0, gravity = 0, gravityDirection = 0;
  float imageIndex = 0, imageSpeed = 0, imageXscale = 0, imageYscale = 0, imageAngle = 0, imageAlpha = 0;
  float depth = 0;
  int32_t spriteIndex = -1, maskIndex = -1;
  uint32_t imageBlend = 0;
  int32_t alarms[INSTANCE_ALARM_COUNT] = {};
  int32_t pathIndex = -1, pathEndAction = 0;
  float pathPosition = 0, pathPositionPrevious = 0, pathSpeed = 0, pathScale = 0, pathOrientation = 0;
  float pathXstart = 0, pathYstart = 0;
  int32_t timelineIndex = -1;
  float timelinePosition = 0, timelineSpeed = 0;
  bool timelineRunning = false, timelineLoop = false;
  bool visible = false, solid = false, persistent = false, deactivated = false, mouseOver = false;
  // Matched to the instance's slots by position, which works because the identity check compares
  // the slot counts.
  std::vector<ScriptValue> slots;
  // The variables outside the slots, matched by name.
  std::vector<SavedVariable> own;
};

// WriteLists fills it with a braced list, so the order of the members matters.
struct SavedList {
  int32_t object;
  std::vector<int32_t> own, all;  // ids of the object's own list and of its list with descendants
};

// Owns the script values it holds. The destructor releases them after a refused file as well as
// after an applied one, and copying is forbidden because two copies would release the same values
// twice.
struct SavedGame {
  int32_t roomIndex = -1;
  int32_t width = 0, height = 0, speed = 0;
  bool roomPersistent = false, showColour = false, viewsEnabled = false;
  uint32_t colour = 0;
  std::string caption;
  // Keeps a missing caption apart from an empty one: Apply passes null to the room for the first
  // and an empty string for the second.
  bool captionNone = true;
  RoomBackground backgrounds[ROOM_BACKGROUND_COUNT] = {};
  RoomView views[ROOM_VIEW_COUNT] = {};
  std::vector<TileRecord> tiles;
  int32_t lastInstanceId = 0, lastTileId = 0;
  RandomState random = {};
  double score = 0;
  std::vector<SavedVariable> globals;
  std::vector<SavedInstance> instances;  // the active list in its order, then the deactivated list's
  uint32_t activeCount = 0;              // how many of them are in the active list
  std::vector<SavedList> lists;
  // The room's pending work, as ids in queue order: depth changes,
  // (de)activations, changes of object.
  std::vector<int32_t> depthQueue, activationQueue, changed;
  std::vector<uint8_t> virtualButtons;

  SavedGame() = default;
  SavedGame(const SavedGame&) = delete;
  SavedGame& operator=(const SavedGame&) = delete;
  ~SavedGame() {
    for (SavedVariable& g : globals) ReleaseValue(&g.value);
    for (SavedInstance& i : instances) {
      for (ScriptValue& v : i.slots) ReleaseValue(&v);
      for (SavedVariable& o : i.own) ReleaseValue(&o.value);
    }
  }
};

// ---- The game's identity ---------------------------------------------------------------

// What ties a saved game to the game that wrote it: its names, its object
// and room counts and the names of its instance slots.
void WriteIdentity(SaveWriter& w) {
  // Either name may be null; the reader learns of it through the none flag of its Text call.
  w.Text(Run_ProjectName);
  w.Text(Run_GameName);
  w.S32(Object_Count());
  w.S32(Room_Count());
  w.S32(Variable_Instance_SlotCount);
}

// A null name matches only a null name. The first difference ends the reading part-way, which does
// no harm as Parse then gives up on the whole file.
bool SameIdentity(SaveReader& r) {
  bool none = false;
  const std::string project = r.Text(&none);
  if (none != (Run_ProjectName == nullptr) || (!none && project != Run_ProjectName)) return false;
  const std::string game = r.Text(&none);
  if (none != (Run_GameName == nullptr) || (!none && game != Run_GameName)) return false;
  // The operands run from left to right, so the counts are read in the order they were written. Ok
  // comes last, so that a payload that ends too early cannot pass on numbers that happen to match.
  return r.S32() == Object_Count() && r.S32() == Room_Count() && r.S32() == Variable_Instance_SlotCount && r.Ok();
}

// ---- Writing ----------------------------------------------------------------------------

void WriteRoom(SaveWriter& w, const CGameRoom* room) {
  w.S32(Run_RoomIndex);
  w.S32(room->m_width);
  w.S32(room->m_height);
  w.S32(room->m_speed);
  w.Bool(room->m_persistent);
  w.U32(room->m_colour);
  w.Bool(room->m_showColour);
  w.Bool(room->m_viewsEnabled);
  w.Text(room->m_caption);
  // Backgrounds and views have a fixed number per room, so no count goes before them; the tiles
  // vary and get one.
  for (const RoomBackground& b : room->m_backgrounds) {
    w.Bool(b.visible);
    w.Bool(b.foreground);
    w.S32(b.index);
    w.S32(b.x);
    w.S32(b.y);
    w.Bool(b.htiled);
    w.Bool(b.vtiled);
    w.F32(b.hspeed);
    w.F32(b.vspeed);
    w.F32(b.xscale);
    w.F32(b.yscale);
    w.F32(b.alpha);
  }
  for (const RoomView& v : room->m_views) {
    w.Bool(v.visible);
    w.F32(v.xview);
    w.F32(v.yview);
    w.F32(v.wview);
    w.F32(v.hview);
    for (int32_t f : {v.xport, v.yport, v.wport, v.hport, v.hborder, v.vborder, v.hspeed, v.vspeed, v.object})
      w.S32(f);
  }
  w.U32(uint32_t(room->m_tileCount));
  for (int32_t i = 0; i < room->m_tileCount; ++i) {
    const TileRecord& t = room->m_tiles[i];
    w.F32(t.x);
    w.F32(t.y);
    for (int32_t f : {t.background, t.left, t.top, t.width, t.height}) w.S32(f);
    w.F32(t.depth);
    w.S32(t.id);
    w.F32(t.xscale);
    w.F32(t.yscale);
    w.U32(t.blend);
    w.F32(t.alpha);
    w.U8(t.visible);
  }
}

// Writes the declared flag for instance variables too, where it is always false, so that
// ReadVariables needs one layout for both kinds.
void WriteVariables(SaveWriter& w, const std::vector<std::pair<int32_t, const ScriptValue*>>& vars, bool globals) {
  w.U32(uint32_t(vars.size()));
  for (const auto& [id, value] : vars) {
    w.Text(Code_Variable_GetName(id));
    w.Bool(globals && Variable_Global_IsDefined(id));
    w.Value(value);
  }
}

// The order of the fields must stay that of ReadInstance, as nothing in the bytes says which field
// comes next.
void WriteInstance(SaveWriter& w, CObjInstance* i) {
  w.S32(i->id);
  w.S32(i->objectIndex);
  for (float f : {i->x, i->y, i->xprevious, i->yprevious, i->xstart, i->ystart, i->speed, i->direction, i->hspeed,
                  i->vspeed, i->friction, i->gravity, i->gravityDirection, i->imageIndex, i->imageSpeed,
                  i->imageXscale, i->imageYscale, i->imageAngle, i->imageAlpha, i->depth})
    w.F32(f);
  w.S32(i->spriteIndex);
  w.S32(i->maskIndex);
  w.U32(i->imageBlend);
  for (int32_t a : i->alarms) w.S32(a);
  w.S32(i->pathIndex);
  w.S32(i->pathEndAction);
  for (float f : {i->pathPosition, i->pathPositionPrevious, i->pathSpeed, i->pathScale, i->pathOrientation,
                  i->pathXstart, i->pathYstart})
    w.F32(f);
  w.S32(i->timelineIndex);
  w.F32(i->timelinePosition);
  w.F32(i->timelineSpeed);
  for (bool b : {i->timelineRunning, i->timelineLoop, i->visible, i->solid, i->persistent, i->deactivated,
                 i->mouseOver})
    w.Bool(b);
  // The slots go out without a count: both sides take it from Variable_Instance_SlotCount, which
  // is part of the identity.
  InstanceHead* head = Instance_Head(i);
  for (int32_t s = 0; s < Variable_Instance_SlotCount; ++s) w.Value(&head->slots[s]);
  std::vector<std::pair<int32_t, const ScriptValue*>> own;
  // An instance that has no list of variables writes a count of 0.
  if (head->variables) head->variables->ForEach([&](int32_t id, const ScriptValue* v) { own.push_back({id, v}); });
  WriteVariables(w, own, false);
}

// The instances a saved game holds: the room's active list, then its
// deactivated list; removed ones are left out.
std::vector<CObjInstance*> SavedInstances(const CGameRoom* room) {
  std::vector<CObjInstance*> all;
  // The active ones must come first, because Apply takes the first activeCount entries as the
  // active list and the rest as deactivated.
  for (CObjInstance* i = room->FirstActive(); i; i = i->next)
    if (!i->removed) all.push_back(i);
  for (int32_t k = 0; k < room->m_deactivated.Count(); ++k)
    if (!room->m_deactivated.At(k)->removed) all.push_back(room->m_deactivated.At(k));
  return all;
}

void WriteIds(SaveWriter& w, const std::vector<int32_t>& ids) {
  w.U32(uint32_t(ids.size()));
  for (int32_t id : ids) w.S32(id);
}

// Takes the set of saved instances to leave out the others: ReadIds refuses a whole file over an
// id that has no saved instance.
void WriteLists(SaveWriter& w, const CGameRoom* room, const std::set<const CObjInstance*>& saved) {
  auto ids = [&](const InstanceList& l) {
    std::vector<int32_t> out;
    for (int32_t k = 0; k < l.Count(); ++k)
      if (saved.count(l.At(k))) out.push_back(l.At(k)->id);
    return out;
  };
  std::vector<SavedList> lists;
  for (int32_t o = 0; o < Object_Count(); ++o) {
    CGameObject* obj = Object_Get(o);
    if (!obj) continue;
    SavedList l{o, ids(obj->m_instances), ids(obj->m_instancesRecursive)};
    // Objects with two empty lists are left out. Apply clears the lists of all objects first, so
    // these come back empty without an entry.
    if (!l.own.empty() || !l.all.empty()) lists.push_back(std::move(l));
  }
  w.U32(uint32_t(lists.size()));
  for (const SavedList& l : lists) {
    w.S32(l.object);
    WriteIds(w, l.own);
    WriteIds(w, l.all);
  }
  // The pending work of the pass the save was made in.
  WriteIds(w, ids(room->m_depthQueue));
  WriteIds(w, ids(room->m_activationQueue));
  WriteIds(w, ids(room->m_changed));
}

// Needs a running room, which Game_SaveToMemory checks. The sections follow one another in the
// order in which Parse reads them.
std::vector<uint8_t> Payload() {
  SaveWriter w;
  WriteIdentity(w);
  CGameRoom* room = Run_Room;
  WriteRoom(w, room);
  w.S32(Instance_LastId);
  w.S32(Room_LastTileId);
  const RandomState rs = Random_GetState();
  for (uint32_t word : rs.words) w.U32(word);
  w.U32(rs.index);
  w.F64(Run_Score);

  std::vector<std::pair<int32_t, const ScriptValue*>> globals;
  // Globals live in two places, the numbered slots and a list. Both go out as one run of names,
  // and loading sets them through the same call.
  for (int32_t u = 0; u < Code_Variable_UserCount(); ++u) {
    const int32_t id = VARIABLE_USER_BASE + u;
    const int32_t slot = Variable_Global_SlotOf(id);
    // The range check keeps the access inside Global_Slots, and a variable without a usable slot
    // is passed over.
    if (slot >= 0 && slot < Global_SlotCount) globals.push_back({id, &Global_Slots[slot]});
  }
  Variable_Global_List()->ForEach([&](int32_t id, const ScriptValue* v) { globals.push_back({id, v}); });
  WriteVariables(w, globals, true);

  const std::vector<CObjInstance*> all = SavedInstances(room);
  uint32_t active = 0;
  for (CObjInstance* i : all) active += i->inActiveList ? 1 : 0;
  w.U32(uint32_t(all.size()));
  w.U32(active);
  for (CObjInstance* i : all) WriteInstance(w, i);
  WriteLists(w, room, std::set<const CObjInstance*>(all.begin(), all.end()));

  // The virtual buttons last, through the buffer of the input area.
  IBuffer* buttons = new Buffer_Standard(64, BUFFER_GROW, 1);
  IO_SaveVirtualButtons(buttons);
  const int32_t used = buttons->UsedSize();
  // The length goes first because the block's layout belongs to the input area: Parse copies the
  // bytes without looking into them.
  w.U32(uint32_t(used));
  w.Bytes().insert(w.Bytes().end(), buttons->Data(), buttons->Data() + used);
  delete buttons;
  return std::move(w.Bytes());
}

// ---- Reading (nothing of the running game changes) -----------------------------------

void ReadVariables(SaveReader& r, std::vector<SavedVariable>* out) {
  const uint32_t n = r.Count(6);  // a name's length, a flag and a value's kind at least
  out->resize(n);
  for (SavedVariable& v : *out) {
    bool none = false;
    v.name = r.Text(&none);
    // A variable without a name could not be looked up again, so it makes the whole file fail. The
    // loop goes on after Fail; the callers ask Ok later.
    if (none || v.name.empty()) r.Fail();
    v.declared = r.Bool();
    r.Value(&v.value);
  }
}

// Fills g alone and leaves the running room as it is.
bool ReadRoom(SaveReader& r, SavedGame* g) {
  g->roomIndex = r.S32();
  g->width = r.S32();
  g->height = r.S32();
  g->speed = r.S32();
  g->roomPersistent = r.Bool();
  g->colour = r.U32();
  g->showColour = r.Bool();
  g->viewsEnabled = r.Bool();
  g->caption = r.Text(&g->captionNone);
  for (RoomBackground& b : g->backgrounds) {
    b.visible = r.Bool();
    b.foreground = r.Bool();
    b.index = r.S32();
    b.x = r.S32();
    b.y = r.S32();
    b.htiled = r.Bool();
    b.vtiled = r.Bool();
    b.hspeed = r.F32();
    b.vspeed = r.F32();
    b.xscale = r.F32();
    b.yscale = r.F32();
    b.alpha = r.F32();
  }
  for (RoomView& v : g->views) {
    v.visible = r.Bool();
    v.xview = r.F32();
    v.yview = r.F32();
    v.wview = r.F32();
    v.hview = r.F32();
    for (int32_t* f : {&v.xport, &v.yport, &v.wport, &v.hport, &v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object})
      *f = r.S32();
  }
  // The least size of one tile as WriteRoom writes it: 13 fields of 4 bytes and one flag byte, 13
  // * 4 + 1 = 53.
  const uint32_t tiles = r.Count(53);
  g->tiles.resize(tiles);
  for (TileRecord& t : g->tiles) {
    t.x = r.F32();
    t.y = r.F32();
    for (int32_t* f : {&t.background, &t.left, &t.top, &t.width, &t.height}) *f = r.S32();
    t.depth = r.F32();
    t.id = r.S32();
    t.xscale = r.F32();
    t.yscale = r.F32();
    t.blend = r.U32();
    t.alpha = r.F32();
    t.visible = r.U8();
  }
  // The index must name an existing room because Apply dereferences what Room_Get returns for it.
  return r.Ok() && Room_Exists(g->roomIndex);
}

void ReadInstance(SaveReader& r, SavedInstance* i) {
  i->id = r.S32();
  i->object = r.S32();
  for (float* f : {&i->x, &i->y, &i->xprevious, &i->yprevious, &i->xstart, &i->ystart, &i->speed, &i->direction,
                   &i->hspeed, &i->vspeed, &i->friction, &i->gravity, &i->gravityDirection, &i->imageIndex,
                   &i->imageSpeed, &i->imageXscale, &i->imageYscale, &i->imageAngle, &i->imageAlpha, &i->depth})
    *f = r.F32();
  i->spriteIndex = r.S32();
  i->maskIndex = r.S32();
  i->imageBlend = r.U32();
  for (int32_t& a : i->alarms) a = r.S32();
  i->pathIndex = r.S32();
  i->pathEndAction = r.S32();
  for (float* f : {&i->pathPosition, &i->pathPositionPrevious, &i->pathSpeed, &i->pathScale, &i->pathOrientation,
                   &i->pathXstart, &i->pathYstart})
    *f = r.F32();
  i->timelineIndex = r.S32();
  i->timelinePosition = r.F32();
  i->timelineSpeed = r.F32();
  for (bool* b : {&i->timelineRunning, &i->timelineLoop, &i->visible, &i->solid, &i->persistent, &i->deactivated,
                  &i->mouseOver})
    *b = r.Bool();
  if (i->timelineRunning) TimeLine_NoteStarted();
  // A value takes at least one byte for its kind, so more slots than bytes left means that the
  // data is broken.
  if (Variable_Instance_SlotCount > 0 && size_t(Variable_Instance_SlotCount) > r.Left()) r.Fail();
  // After a failure no slots are made, so a broken file does not cost an allocation per instance;
  // a negative slot count is treated as 0.
  i->slots.assign(r.Ok() ? size_t(std::max(Variable_Instance_SlotCount, 0)) : 0, Value_MakeUndefined());
  for (ScriptValue& v : i->slots) r.Value(&v);
  ReadVariables(r, &i->own);
}

// A list of distinct ids of saved instances.
void ReadIds(SaveReader& r, const std::set<int32_t>& ids, std::vector<int32_t>* out) {
  out->resize(r.Count(4));
  std::set<int32_t> seen;
  for (int32_t& id : *out) {
    id = r.S32();
    // The second part of insert's result is false for an id already seen, so an id given twice
    // fails at its second place. An id without a saved instance fails too, as Apply uses what
    // Instance_Find returns unchecked.
    if (!ids.count(id) || !seen.insert(id).second) r.Fail();
  }
}

bool ReadLists(SaveReader& r, SavedGame* g, const std::set<int32_t>& ids) {
  // The least size of an entry: the object's index and the counts of two empty lists, 3 * 4 = 12
  // bytes.
  const uint32_t n = r.Count(12);
  g->lists.resize(n);
  // The first set catches an object with two entries, the second an instance that stands in two
  // objects' own lists.
  std::set<int32_t> objects, listed;
  for (SavedList& l : g->lists) {
    l.object = r.S32();
    if (!Object_Exists(l.object) || !objects.insert(l.object).second) r.Fail();
    ReadIds(r, ids, &l.own);
    // Not checked across objects: an instance rightly stands in the lists with descendants of its
    // object and of that object's ancestors.
    ReadIds(r, ids, &l.all);
    for (int32_t id : l.own)
      if (!listed.insert(id).second) r.Fail();  // an instance is listed by one object only
  }
  ReadIds(r, ids, &g->depthQueue);
  ReadIds(r, ids, &g->activationQueue);
  ReadIds(r, ids, &g->changed);
  return r.Ok();
}

// Parses and checks a whole saved game; why says what is wrong with it.
bool Parse(const uint8_t* data, size_t size, SavedGame* g, std::string* why) {
  // The size is tested first, so the comparison and the header's reader stay inside the data.
  if (size < HEADER_SIZE || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    *why = "it is not a saved game";
    return false;
  }
  SaveReader head(data + 8, HEADER_SIZE - 8);
  const uint32_t version = head.U32(), length = head.U32(), crc = head.U32();
  if (version != SAVE_FORMAT_VERSION) {
    *why = "it was saved in another format (version " + std::to_string(version) + ")";
    return false;
  }
  // The subtraction cannot wrap, as size is at least HEADER_SIZE here. A file of 1020 bytes has to
  // state a length of 1000.
  if (length != size - HEADER_SIZE) {
    *why = "it is truncated or has bytes added";
    return false;
  }
  // Covers the payload and not the header, whose fields are compared one by one.
  if (uint32_t(crc32_z(0L, data + HEADER_SIZE, length)) != crc) {
    *why = "it is corrupt (checksum)";
    return false;
  }
  SaveReader r(data + HEADER_SIZE, length);
  if (!SameIdentity(r)) {
    *why = "it was saved by another game";
    return false;
  }
  if (!ReadRoom(r, g)) {
    *why = "its room is damaged or unknown";
    return false;
  }
  g->lastInstanceId = r.S32();
  g->lastTileId = r.S32();
  for (uint32_t& word : g->random.words) word = r.U32();
  g->random.index = r.U32();
  g->score = r.F64();
  ReadVariables(r, &g->globals);
  // A floor, not the exact size: two indices, 20 floats and the three sprite fields already make 8
  // + 80 + 12 = 100 bytes, before the alarms.
  const uint32_t count = r.Count(100);
  g->activeCount = r.U32();
  g->instances.resize(count);
  std::set<int32_t> ids;
  // More active instances than instances cannot be right, since activeCount splits the one list
  // into two parts.
  bool broken = g->activeCount > count;
  for (SavedInstance& i : g->instances) {
    ReadInstance(r, &i);
    // Stops at the first instance that cannot be read; the entries after it keep their defaults
    // and are released like the others.
    if (!r.Ok()) break;
    // Ids are unique instance ids; their objects exist.
    if (i.id < INSTANCE_ID_FIRST || !ids.insert(i.id).second || !Object_Exists(i.object)) broken = true;
  }
  // A last id one below the first instance id is still accepted; anything lower is refused.
  if (!r.Ok() || broken || g->random.index > 15 || !(g->lastInstanceId >= INSTANCE_ID_FIRST - 1)) {
    *why = "its instances are damaged";
    return false;
  }
  if (!ReadLists(r, g, ids)) {
    *why = "its instance lists are damaged";
    return false;
  }
  const uint32_t buttons = r.Count(1);
  // Copies nothing after a failure, when the count and the place in the data mean nothing.
  g->virtualButtons.assign(r.Here(), r.Here() + (r.Ok() ? buttons : 0));
  r.Skip(buttons);
  // Bytes left over mean that the sections were not read as they were written, even though the
  // checksum matched.
  if (!r.Ok() || r.Left() != 0) {
    *why = "it is damaged";
    return false;
  }
  return true;
}

// ---- Applying a checked saved game ------------------------------------------------------

void ApplyVariables(std::vector<SavedVariable>& vars, CObjInstance* inst) {
  // A null inst selects the globals.
  for (SavedVariable& v : vars) {
    // Adds a name this run has not met yet, so a variable first created while the saved game ran
    // is not lost.
    const int32_t id = Code_Variable_FindOrAdd(v.name.c_str());
    if (inst) {
      Variable_SetValue(inst, id, ARRAY_INDEX_NONE, &v.value);
    } else {
      // Declares the global before it gets its value, so that it comes back as a declared one and
      // not as a plain global.
      if (v.declared) Variable_Global_Define(id);
      Variable_SetGlobal(id, ARRAY_INDEX_NONE, &v.value);
    }
  }
}

// Sets the fields directly, so that speed, direction, hspeed and vspeed come back exactly as
// saved, with none worked out from the others. The deactivated flag is left to Apply, which sets
// it while it places the instance in a list.
void ApplyInstance(SavedInstance& s, CObjInstance* i) {
  i->x = s.x;
  i->y = s.y;
  i->xprevious = s.xprevious;
  i->yprevious = s.yprevious;
  i->xstart = s.xstart;
  i->ystart = s.ystart;
  i->speed = s.speed;
  i->direction = s.direction;
  i->hspeed = s.hspeed;
  i->vspeed = s.vspeed;
  i->friction = s.friction;
  i->gravity = s.gravity;
  i->gravityDirection = s.gravityDirection;
  i->imageIndex = s.imageIndex;
  i->imageSpeed = s.imageSpeed;
  i->imageXscale = s.imageXscale;
  i->imageYscale = s.imageYscale;
  i->imageAngle = s.imageAngle;
  i->imageAlpha = s.imageAlpha;
  i->depth = s.depth;
  i->spriteIndex = s.spriteIndex;
  i->maskIndex = s.maskIndex;
  i->imageBlend = s.imageBlend;
  std::copy(std::begin(s.alarms), std::end(s.alarms), i->alarms);
  i->pathIndex = s.pathIndex;
  i->pathEndAction = s.pathEndAction;
  i->pathPosition = s.pathPosition;
  i->pathPositionPrevious = s.pathPositionPrevious;
  i->pathSpeed = s.pathSpeed;
  i->pathScale = s.pathScale;
  i->pathOrientation = s.pathOrientation;
  i->pathXstart = s.pathXstart;
  i->pathYstart = s.pathYstart;
  i->timelineIndex = s.timelineIndex;
  i->timelinePosition = s.timelinePosition;
  i->timelineSpeed = s.timelineSpeed;
  i->timelineRunning = s.timelineRunning;
  if (i->timelineRunning) TimeLine_NoteStarted();
  i->timelineLoop = s.timelineLoop;
  i->visible = s.visible;
  i->solid = s.solid;
  i->persistent = s.persistent;
  i->mouseOver = s.mouseOver;
  // The bounding box is not saved; the flag has it worked out again from the restored position,
  // sprite and scale.
  i->bboxDirty = true;
  i->serial = 0;
  InstanceHead* head = Instance_Head(i);
  for (size_t k = 0; k < s.slots.size(); ++k) Value_Copy(&head->slots[k], &s.slots[k]);
  ApplyVariables(s.own, i);
}

// Has no way to fail or to go back, as its first steps free the running game. Whatever it relies
// on, such as existing objects and ids that can be found, must therefore be checked in Parse.
void Apply(SavedGame& g) {
  // Everything of the running game goes, without events.
  Room_FreeLive();
  // The old instances go before the new ones are made, since the saved ids may be the very same
  // numbers.
  Instance_FreeAll();

  // Starts from a copy of the room with that index and lays the saved fields over it, so what a
  // saved game does not hold keeps the copied value.
  auto* room = new CGameRoom;
  room->CopyFrom(*Room_Get(g.roomIndex));
  room->m_width = g.width;
  room->m_height = g.height;
  room->m_speed = g.speed;
  room->m_persistent = g.roomPersistent;
  room->m_colour = g.colour;
  room->m_showColour = g.showColour;
  room->m_viewsEnabled = g.viewsEnabled;
  room->SetCaption(g.captionNone ? nullptr : g.caption.c_str());
  std::copy(std::begin(g.backgrounds), std::end(g.backgrounds), room->m_backgrounds);
  std::copy(std::begin(g.views), std::end(g.views), room->m_views);
  for (const TileRecord& t : g.tiles) room->AddTile(t);
  // AddTile numbers the tiles anew: they keep their saved ids.
  for (int32_t k = 0; k < room->m_tileCount; ++k) room->m_tiles[k].id = g.tiles[size_t(k)].id;
  // The new room takes over before the instances are made, because the next loop unlinks each of
  // them from this room's active list.
  Room_RestoreRunning(room, g.roomIndex, g.lastTileId);

  // Instances, then their places in the lists as they were.
  std::vector<CObjInstance*> made;
  for (SavedInstance& s : g.instances) {
    CObjInstance* i = Instance_CreateWithId(s.x, s.y, s.object, s.id);
    ApplyInstance(s, i);
    // Taken out again at once: the list is rebuilt further down, when all instances exist and
    // their saved order can be followed.
    room->UnlinkActive(i);
    made.push_back(i);
  }
  // Forgets the listing that creation made; the saved lists set it again.
  for (CObjInstance* i : made) i->listedObject = nullptr;
  for (int32_t o = 0; o < Object_Count(); ++o)
    if (CGameObject* obj = Object_Get(o)) {
      obj->m_instances.Clear();
      obj->m_instancesRecursive.Clear();
    }
  // The active list in its saved order, whatever the depths (a pending
  // depth change may have left it unsorted): linked by their places, then
  // given their depths.
  for (size_t k = 0; k < made.size(); ++k) {
    CObjInstance* i = made[k];
    i->deactivated = g.instances[k].deactivated;
    if (k < g.activeCount) {
      // Saved depths 0, 100 and 50 become 0, 1 and 2 here, so linking by depth keeps the three in
      // saved order. A float holds whole numbers exactly up to 16777216, so the places stay
      // distinct.
      i->depth = float(k);
      room->LinkActive(i);
    } else {
      room->AppendDeactivated(i);
    }
  }
  for (size_t k = 0; k < made.size(); ++k) made[k]->depth = g.instances[k].depth;
  // For this queue and the two after it, the instance's flag and its entry in the queue are
  // restored together, so that neither stands without the other.
  for (int32_t id : g.depthQueue) {
    CObjInstance* i = Instance_Find(id);
    i->depthQueued = true;
    room->m_depthQueue.Append(i);
  }
  for (int32_t id : g.activationQueue) {
    CObjInstance* i = Instance_Find(id);
    i->activationQueued = true;
    room->m_activationQueue.Append(i);
  }
  for (int32_t id : g.changed) {
    CObjInstance* i = Instance_Find(id);
    i->changeQueued = true;
    room->m_changed.Append(i);
  }
  for (const SavedList& l : g.lists) {
    CGameObject* obj = Object_Get(l.object);
    for (int32_t id : l.own) {
      CObjInstance* i = Instance_Find(id);
      obj->m_instances.Append(i);
      i->listedObject = obj;  // its own list is where it is listed (an object change may be pending)
    }
    for (int32_t id : l.all) obj->m_instancesRecursive.Append(Instance_Find(id));
  }
  // Comes after the loops above have filled the lists directly, when they are complete.
  Index_ListsRestored();

  // The globals: every one back to 0, then the saved ones.
  Variable_Global_ClearValues();
  ApplyVariables(g.globals, nullptr);

  // The last id and the random state are set after the instances are made, so that nothing done
  // while rebuilding shifts them from their saved values.
  Instance_RestoreLastId(g.lastInstanceId);
  Random_SetState(g.random);
  Run_SetScore(g.score);
  IBuffer* buttons = new Buffer_Standard(0, BUFFER_GROW, 1);
  // An empty vector may give a null pointer, so nothing is copied then and the restore gets an
  // empty buffer.
  if (!g.virtualButtons.empty())
    buttons->CopyFromMemory(g.virtualButtons.data(), int64_t(g.virtualButtons.size()), 0,
                            int64_t(g.virtualButtons.size()), 0);
  // Only reported, as the rest of the game has already been replaced and cannot be brought back.
  if (!IO_RestoreVirtualButtons(buttons)) dbg_csol.Output("Load game: the virtual buttons were not restored\n");
  delete buttons;
  // Drops the request that may have led here, such as ROOM_LOAD_GAME, which would otherwise act on
  // the restored game.
  Run_ClearRoomRequest();
}

struct State {
  char* pendingLoad = nullptr;  // managed; the saved game game_load asked for
};
// Holds one request at most: a later one replaces it.
State s;

}  // namespace

// Gives an empty vector when no room is running. The payload is built first because the header
// states its length and checksum: a payload of 1000 bytes gives a block of 1020.
std::vector<uint8_t> Game_SaveToMemory() {
  if (!Run_Room) return {};
  std::vector<uint8_t> payload = Payload();
  SaveWriter w;
  w.Bytes().assign(kSignature, kSignature + sizeof kSignature);
  w.U32(SAVE_FORMAT_VERSION);
  w.U32(uint32_t(payload.size()));
  w.U32(uint32_t(crc32_z(0L, payload.data(), payload.size())));
  w.Bytes().insert(w.Bytes().end(), payload.begin(), payload.end());
  return std::move(w.Bytes());
}

bool Game_LoadFromMemory(const uint8_t* data, size_t size, std::string* why) {
  static const uint8_t kNothing = 0;
  // Null is turned into an empty block with a real address, so Parse refuses it by its size like
  // any other block that is too short.
  if (!data) {
    data = &kNothing;
    size = 0;
  }
  SavedGame g;
  if (!Parse(data, size, &g, why)) return false;
  Apply(g);
  return true;
}

// Each refusal prints its reason on the console and returns false before the target is touched.
bool Game_Save(const char* name) {
  if (!Run_Room) {
    rel_csol.Output("Cannot save the game to \"%s\": no room is running\n", name ? name : "");
    return false;
  }
  char path[LOADSAVE_PATH_SIZE];
  if (!name || !LoadSave_SavePath(path, sizeof path, name)) {
    rel_csol.Output("Cannot save the game to \"%s\": the name is not allowed\n", name ? name : "");
    return false;
  }
  // The target must be a file inside the save area: a folder (the save
  // area itself, for one) is refused before anything is written.
  struct stat st;
  // A path that ends in a separator has an empty filename. A path that does not exist yet passes,
  // because stat fails for it.
  if (std::filesystem::path(path).filename().empty() || (::stat(path, &st) == 0 && !S_ISREG(st.st_mode))) {
    rel_csol.Output("Cannot save the game to \"%s\": it is not a file\n", name);
    return false;
  }
  const std::vector<uint8_t> bytes = Game_SaveToMemory();
  // Written beside the target, then renamed over it: the old save stays
  // whole until the new one is complete. The temporary name is recognised
  // (and removed at the next start) if the process dies meanwhile.
  FileRoadError err;
  if (!FileRoad_Write(path, LoadSave_AreaOf(path), bytes.data(), bytes.size(), FileWriter::kMakeFolders, &err)) {
    rel_csol.Output("Cannot save the game to \"%s\": %s\n", path, err.Reason().c_str());
    return false;
  }
  return true;
}

bool Game_Load(const char* name) {
  size_t size = 0;
  uint8_t* data = name ? LoadSave_ReadSaveFile(name, &size) : nullptr;
  std::string why;
  const bool ok = data ? Game_LoadFromMemory(data, size, &why) : false;
  // Set here because a file that could not be read never reaches Game_LoadFromMemory, which fills
  // in the other reasons.
  if (!data) why = "there is no such saved game";
  MemoryManager_Free(data);
  if (!ok) rel_csol.Output("Cannot load the saved game \"%s\": %s\n", name ? name : "", why.c_str());
  return ok;
}

// Does not load at once: the calling script may belong to an instance that Apply would free under
// it. The name is copied, as the caller's string need not live until the load.
void Game_RequestLoad(const char* name) {
  MemoryManager_Free(s.pendingLoad);
  // One byte more than the length, for the closing zero: "save.dat" takes 9.
  s.pendingLoad = name ? static_cast<char*>(MEM_ALLOC(std::strlen(name) + 1)) : nullptr;
  if (s.pendingLoad) std::memcpy(s.pendingLoad, name, std::strlen(name) + 1);
  Run_RequestRoom(ROOM_LOAD_GAME);
}

void Game_ResetSaveLoad() {
  MemoryManager_Free(s.pendingLoad);
  s = {};
}

// True means that a request was waiting, not that the load succeeded.
bool Game_LoadPending() {
  if (!s.pendingLoad) return false;
  char* name = s.pendingLoad;
  // Taken out of the state before loading, so that the request is used once even if the file is
  // refused.
  s.pendingLoad = nullptr;
  Game_Load(name);  // a refused file is reported; the game goes on as it was
  MemoryManager_Free(name);
  return true;
}

// ---- The built-ins ------------------------------------------------------------------------

namespace {

// The result is dropped, so a script learns nothing of a failed save; the reason goes to the
// console.
BUILTIN(F_GameSave) {
  if (const char* name = Arg_GetString(args, 0)) Game_Save(name);
}

BUILTIN(F_GameLoad) {
  if (const char* name = Arg_GetString(args, 0)) Game_RequestLoad(name);
}

}  // namespace

void Function_SaveLoad_Register() {
  static const BuiltinEntry entries[] = {
      {"game_save", F_GameSave, 1},
      {"game_load", F_GameLoad, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

int Game_RemoveStaleSaveTemporaries(const char* saveFolder) {
  // A null or empty folder removes nothing and gives 0, so the sweep never starts from an unnamed
  // place.
  if (!saveFolder || !*saveFolder) return 0;
  return FileRoad_SweepStale(saveFolder, 4,
                             [](const std::string& path) { dbg_csol.Output("Removed an unfinished save: %s\n", path.c_str()); });
}

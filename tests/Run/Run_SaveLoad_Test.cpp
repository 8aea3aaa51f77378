// Saved games: a save and its load give the same events on the next steps
// as the run that was not interrupted; damaged, truncated and foreign files
// are refused and the running game is left as it was; the file goes into
// the save area by a rename, and game_load loads at the end of the frame.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "Base/Base_Random.h"
#include "Session/Session_State.h"
#include "Value/Value_Array.h"
#include "IO/IO_Sandbox.h"
#include "Motion/Motion_TestSupport.h"
#include "Run/Run_SaveLoad.h"
#include "Variable/Variable_Global.h"

namespace {

LinkTable s_sl;
enum : int32_t { OBJ_MOVER, OBJ_BLOCK, OBJ_SLEEPER };
enum : int32_t { SPR_BOX };

int32_t Global(const char* name) { return Code_Variable_FindOrAdd(name); }
double ReadGlobal(const char* name) {
  ScriptValue v = Value_MakeUndefined();
  Variable_GetGlobal(Global(name), ARRAY_INDEX_NONE, &v);
  const double d = v.Kind() == VALUE_REAL ? v.real : -1;
  ReleaseValue(&v);
  return d;
}

// What the running game is: the room, ids, positions, depths and variables
// in the active list's order, the deactivated list, the pending queues, the
// objects' lists, the globals and the random generator.
std::string GameState() {
  std::string f = "room " + std::to_string(Run_RoomIndex) + " last " + std::to_string(Instance_LastId);
  auto ids = [](const InstanceList& l) {
    std::string out;
    for (int32_t k = 0; k < l.Count(); ++k) out += " " + std::to_string(l.At(k)->id);
    return out;
  };
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
    f += " [" + std::to_string(i->id) + " " + std::to_string(i->x) + "," + std::to_string(i->y) + " d" +
         std::to_string(i->depth) + " hp " + std::to_string(Instance_Slot(i, 0)->real) + "]";
  f += " off" + ids(Run_Room->m_deactivated) + " depthq" + ids(Run_Room->m_depthQueue) + " actq" +
       ids(Run_Room->m_activationQueue);
  for (int32_t o = 0; o < Object_Count(); ++o)
    f += " obj" + std::to_string(o) + ":" + ids(Object_Get(o)->m_instances) + " /" +
         ids(Object_Get(o)->m_instancesRecursive);
  f += " counter " + std::to_string(ReadGlobal("counter"));
  const RandomState r = Random_GetState();
  for (uint32_t w : r.words) f += " " + std::to_string(w);
  return f + " @" + std::to_string(r.index);
}

// A save made inside a step event (with its pass's pending work).
bool s_saveInStep = false;
std::vector<uint8_t> s_stepSave;
std::string s_stepState;

CVX_EVENT_IN(s_sl, objMover, Create, 0) {
  CObjInstance* i = *self;
  Value_SetReal(Instance_Slot(i, 0), 2);  // hp
  Motion_SetDirection(i, 90.0 * Random_Int(4));
  Motion_SetSpeed(i, 1 + Random_Int(3));
  i->SetAlarm(0, 2 + Random_Int(2));
}
CVX_EVENT_IN(s_sl, objMover, Step, 0) {
  CObjInstance* i = *self;
  const double counter = ReadGlobal("counter") + 1;
  ScriptValue c = Value_MakeReal(counter);
  Variable_SetGlobal(Global("counter"), ARRAY_INDEX_NONE, &c);
  ScriptValue note = Value_MakeUndefined();
  Value_SetString(&note, ("n" + std::to_string(int(counter))).c_str());
  Variable_SetValue(i, Global("note"), ARRAY_INDEX_NONE, &note);
  ReleaseValue(&note);
  ScriptValue first = Value_MakeUndefined(), table = Value_MakeUndefined();
  Variable_GetGlobal(Global("table"), ARRAY_INDEX_NONE, &table);
  Value_GetArrayElement(&first, &table, 1);
  LogEvent(Tag("step", i) + " x=" + std::to_string(i->x) + " y=" + std::to_string(i->y) +
           " r=" + std::to_string(Random_Int(100)) + " c=" + std::to_string(int(counter)) +
           " t=" + std::to_string(first.Kind() == VALUE_REAL ? first.real : -1));
  ReleaseValue(&table);
  // Nearer the top, further in front: a depth change every step.
  Instance_SetDepth(i, -i->y);
  if (s_saveInStep) {
    s_saveInStep = false;
    s_stepSave = Game_SaveToMemory();
    s_stepState = GameState();
  }
  // Wrap around the room so the run goes on.
  if (i->x > 300) Motion_SetX(i, 0);
  if (i->y > 300) Motion_SetY(i, 0);
  if (i->x < 0) Motion_SetX(i, 300);
  if (i->y < 0) Motion_SetY(i, 300);
}
CVX_EVENT_IN(s_sl, objMover, Alarm, 0) {
  CObjInstance* i = *self;
  ScriptValue* hp = Instance_Slot(i, 0);
  Value_SetReal(hp, hp->real - 1);
  ScriptValue note = Value_MakeUndefined();
  Variable_GetValue(i, Global("note"), ARRAY_INDEX_NONE, &note);
  LogEvent(Tag("alarm", i) + " hp=" + std::to_string(hp->real) + " note=" + (note.str ? note.str : ""));
  ReleaseValue(&note);
  if (hp->real <= 0) {
    Instance_Destroy(i);
    Instance_Create(float(Random_Int(300)), float(Random_Int(300)), OBJ_MOVER);
  } else {
    i->SetAlarm(0, 3);
  }
}
CVX_EVENT_IN(s_sl, objMover, Collision, 1) { LogEvent(Tag("hit", *self) + " by " + std::to_string((*other)->id)); }

class SaveLoadTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    g.header.name = "SaveLoadGame";
    g.header.projectName = "saveload";
    AddSprite(g, "sprBox", 16, 16);
    AddObject(g, "objMover", -1, {{0, 0}, {3, 0}, {2, 0}, {4, 1}});
    AddObject(g, "objBlock", -1, {}, 2 | 1);
    AddObject(g, "objSleeper", -1, {}, 2, 7);
    for (int o : {OBJ_MOVER, OBJ_BLOCK, OBJ_SLEEPER}) g.objects[o]->sprite = SPR_BOX;
    AddRoom(g, "rmFirst", {});
    AddRoom(g, "rmPlay", {{10, 10, OBJ_MOVER, 100001, ""},
                          {50, 60, OBJ_MOVER, 100002, ""},
                          {120, 80, OBJ_MOVER, 100003, ""},
                          {100, 100, OBJ_BLOCK, 100004, ""},
                          {5, 5, OBJ_SLEEPER, 100005, ""}});
    StartAll(g, s_sl, {"hp"});
    double cells[3] = {4, 5, 6};
    ScriptValue table = Value_MakeUndefined();
    ScriptArray_FromReals(&table, 3, cells);
    Variable_SetGlobal(Global("table"), ARRAY_INDEX_NONE, &table);
    ReleaseValue(&table);
    Run_RequestRoom(1);
    Run_RoomSwitch();
    Instance_Deactivate(Instance_Find(100005));
    UpdateActiveLists();
  }
  void Steps(int n) {
    for (int k = 0; k < n; ++k) {
      DoAStep();
      Run_RoomSwitch();
    }
  }
  std::vector<std::string> LogOf(int n) {
    EventLog().clear();
    Steps(n);
    return EventLog();
  }
  std::string Fingerprint() { return GameState(); }
  // The saved bytes with the payload changed by edit and the checksum made
  // right again.
  static std::vector<uint8_t> Resealed(std::vector<uint8_t> bytes, void (*edit)(std::vector<uint8_t>&)) {
    edit(bytes);
    const uint32_t length = uint32_t(bytes.size() - 20);
    std::memcpy(&bytes[12], &length, 4);
    const uint32_t crc = uint32_t(crc32_z(0L, bytes.data() + 20, length));
    std::memcpy(&bytes[16], &crc, 4);
    return bytes;
  }
};

TEST_F(SaveLoadTest, ALoadedGameGoesOnAsTheUninterruptedRun) {
  Steps(5);
  const std::vector<uint8_t> saved = Game_SaveToMemory();
  ASSERT_FALSE(saved.empty());
  const std::string before = Fingerprint();
  const std::vector<std::string> uninterrupted = LogOf(12);
  ASSERT_GT(uninterrupted.size(), 20u);
  std::string why;
  ASSERT_TRUE(Game_LoadFromMemory(saved.data(), saved.size(), &why)) << why;
  EXPECT_EQ(Fingerprint(), before);
  EXPECT_EQ(LogOf(12), uninterrupted);
  // The deactivated instance came back deactivated and out of its object's
  // list; the others are where they were in the lists.
  CObjInstance* sleeper = Instance_Find(100005);
  ASSERT_NE(sleeper, nullptr);
  EXPECT_TRUE(sleeper->deactivated);
  EXPECT_EQ(Object_Get(OBJ_SLEEPER)->m_instances.Count(), 0);
  // A second load of the same bytes gives the same again.
  ASSERT_TRUE(Game_LoadFromMemory(saved.data(), saved.size(), &why)) << why;
  EXPECT_EQ(LogOf(12), uninterrupted);
}

TEST_F(SaveLoadTest, ASaveMadeInsideAPassKeepsItsPendingWork) {
  Steps(3);
  s_saveInStep = true;
  Steps(1);
  ASSERT_FALSE(s_stepSave.empty());
  EXPECT_NE(s_stepState.find("depthq 1"), std::string::npos) << "a depth change was pending: " << s_stepState;
  std::string why;
  ASSERT_TRUE(Game_LoadFromMemory(s_stepSave.data(), s_stepSave.size(), &why)) << why;
  EXPECT_EQ(GameState(), s_stepState);
  // The pending work is done by the next pending-work pass, as it would
  // have been.
  UpdateActiveLists();
  EXPECT_NE(GameState().find("depthq actq"), std::string::npos);
  for (CObjInstance* i = Run_Room->FirstActive(); i && i->next; i = i->next) EXPECT_LE(i->depth, i->next->depth);
}

struct Damage {
  const char* name;
  std::vector<uint8_t> (*make)(const std::vector<uint8_t>& good);
  const char* reason;
};

TEST_F(SaveLoadTest, DamagedAndForeignSavesAreRefusedAndChangeNothing) {
  Steps(3);
  const std::vector<uint8_t> good = Game_SaveToMemory();
  const Damage cases[] = {
      {"empty", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(); }, "not a saved game"},
      {"text", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}; },
       "not a saved game"},
      {"truncated", [](const std::vector<uint8_t>& g) { return std::vector<uint8_t>(g.begin(), g.end() - 1); },
       "truncated"},
      {"header only", [](const std::vector<uint8_t>& g) { return std::vector<uint8_t>(g.begin(), g.begin() + 20); },
       "truncated"},
      {"one byte changed",
       [](const std::vector<uint8_t>& g) {
         std::vector<uint8_t> b = g;
         b[b.size() / 2] ^= 0x10;
         return b;
       },
       "checksum"},
      {"another version",
       [](const std::vector<uint8_t>& g) {
         std::vector<uint8_t> b = g;
         b[8] = 99;
         return b;
       },
       "another format"},
      {"another game",
       [](const std::vector<uint8_t>& g) {
         return Resealed(g, [](std::vector<uint8_t>& b) { b[24] ^= 1; });  // the project name's first byte
       },
       "another game"},
      {"cut and resealed",
       [](const std::vector<uint8_t>& g) {
         return Resealed(g, [](std::vector<uint8_t>& b) { b.resize(b.size() - 9); });
       },
       "damaged"},
      {"bytes added and resealed",
       [](const std::vector<uint8_t>& g) {
         return Resealed(g, [](std::vector<uint8_t>& b) { b.insert(b.end(), {1, 2, 3}); });
       },
       "damaged"},
  };
  const std::string before = Fingerprint();
  for (const Damage& d : cases) {
    const std::vector<uint8_t> bytes = d.make(good);
    std::string why;
    EXPECT_FALSE(Game_LoadFromMemory(bytes.data(), bytes.size(), &why)) << d.name;
    EXPECT_NE(why.find(d.reason), std::string::npos) << d.name << ": " << why;
    EXPECT_EQ(Fingerprint(), before) << d.name;
  }
  // Every cut of the file is refused, never read past its end.
  for (size_t n = 0; n < good.size(); n += 7) {
    std::string why;
    EXPECT_FALSE(Game_LoadFromMemory(good.data(), n, &why)) << n;
  }
  EXPECT_EQ(Fingerprint(), before);
}

TEST_F(SaveLoadTest, SavesGoIntoTheSaveAreaAndLoadAtTheEndOfTheFrame) {
  Sandbox box;
  Steps(2);
  ASSERT_TRUE(Game_Save("slots/one.sav"));
  const std::string file = box.save + "/slots/one.sav";
  ASSERT_TRUE(Sandbox::Exists(file));
  for (const auto& entry : std::filesystem::directory_iterator(box.save + "/slots"))
    EXPECT_EQ(entry.path().filename(), "one.sav") << "no temporary file is left";
  const std::string before = Fingerprint();
  Steps(4);
  ASSERT_NE(Fingerprint(), before);

  // game_load asks; the frame's end loads.
  int index = -1;
  ASSERT_TRUE(Code_Function_Find("game_load", &index));
  ScriptValue name = Value_MakeUndefined(), result = Value_MakeUndefined();
  Value_SetString(&name, "slots/one.sav");
  Code_Function_Get(index)->routine(&result, nullptr, nullptr, 1, &name);
  EXPECT_EQ(New_Room, ROOM_LOAD_GAME);
  EXPECT_NE(Fingerprint(), before);
  Run_RoomSwitch();
  EXPECT_EQ(Fingerprint(), before);
  ReleaseValue(&name);

  // A second save replaces the first whole.
  Steps(1);
  ASSERT_TRUE(Game_Save("slots/one.sav"));
  const std::string after = Fingerprint();
  EXPECT_TRUE(Game_Load("slots/one.sav"));
  EXPECT_EQ(Fingerprint(), after);

  // A save that cannot be written leaves the one before whole: the player
  // made the file read-only.
  const std::string kept = Sandbox::Read(file);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  Steps(1);
  errors.clear();
  EXPECT_FALSE(Game_Save("slots/one.sav"));
  EXPECT_NE(errors.find("Cannot save the game"), std::string::npos) << errors;
  EXPECT_NE(errors.find("the file is read-only"), std::string::npos) << errors;
  EXPECT_EQ(Sandbox::Read(file), kept);
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_TRUE(Game_Load("slots/one.sav"));
  EXPECT_EQ(Fingerprint(), after);

  // A broken file on disk is refused with a message.
  Sandbox::Write(file, Sandbox::Read(file).substr(0, 40));
  errors.clear();
  EXPECT_FALSE(Game_Load("slots/one.sav"));
  EXPECT_NE(errors.find("Cannot load the saved game \"slots/one.sav\""), std::string::npos) << errors;
  EXPECT_EQ(Fingerprint(), after);
  EXPECT_FALSE(Game_Load("nothing.sav"));
  EXPECT_NE(errors.find("there is no such saved game"), std::string::npos) << errors;
}

// A saved game whose writer died is recognised by its name and removed at
// the next start; one of a live process and the player's own files stay.
// A folder as the target (the save area itself) is refused before anything
// is written.
TEST_F(SaveLoadTest, UnfinishedSavesAreRemovedAndFoldersRefused) {
  Sandbox box;
  Steps(1);
  const std::string dead = box.save + "/slots/one.sav" + GAME_SAVE_TEMP_MARK + "999999999";
  const std::string live = box.save + "/two.sav" + GAME_SAVE_TEMP_MARK + std::to_string(getppid());
  const std::string mine = box.save + "/notes.sav.tmp123";
  for (const std::string& f : {dead, live, mine}) Sandbox::Write(f, "partial");
  EXPECT_EQ(Game_RemoveStaleSaveTemporaries(box.save.c_str()), 1);
  EXPECT_FALSE(Sandbox::Exists(dead));
  EXPECT_TRUE(Sandbox::Exists(live));
  EXPECT_TRUE(Sandbox::Exists(mine));

  const auto around = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(box.root + "/xdg")) names.push_back(e.path().string());
    return names;
  };
  const auto before = around();
  errors.clear();
  EXPECT_FALSE(Game_Save("."));
  EXPECT_FALSE(Game_Save("slots"));
  EXPECT_EQ(around(), before) << "nothing is written beside the save area";
  EXPECT_NE(errors.find("it is not a file"), std::string::npos) << errors;
}

}  // namespace

namespace {

// Links in the save area that lead out of it: a save is refused and the
// outside is left as it was; a load does not read through them.
TEST_F(SaveLoadTest, LinksOutOfTheSaveAreaAreRefused) {
  Sandbox box;
  Steps(1);
  // A real saved game outside, which a load through the link would take.
  ASSERT_TRUE(Game_Save("real.sav"));
  std::filesystem::create_directories(box.root + "/outside");
  std::filesystem::copy_file(box.save + "/real.sav", box.root + "/outside/old.sav");
  const std::string outside = Sandbox::Read(box.root + "/outside/old.sav");
  std::filesystem::create_directory_symlink(box.root + "/outside", box.save + "/lnk");
  std::filesystem::create_symlink(box.root + "/outside/old.sav", box.save + "/flink.sav");
  errors.clear();
  EXPECT_FALSE(Game_Save("lnk/new.sav"));
  EXPECT_FALSE(Game_Save("flink.sav"));
  EXPECT_NE(errors.find("leads out of " + box.save), std::string::npos) << errors;
  EXPECT_FALSE(Sandbox::Exists(box.root + "/outside/new.sav"));
  EXPECT_EQ(Sandbox::Read(box.root + "/outside/old.sav"), outside);
  EXPECT_TRUE(std::filesystem::is_symlink(box.save + "/flink.sav"));
  EXPECT_FALSE(Game_Load("flink.sav"));
}

}  // namespace

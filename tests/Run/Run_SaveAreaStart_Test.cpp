// Whole runs of a builder-made game through the main routine against one
// save area, started again: what a game writes or unpacks into its save
// area (records of unfinished saves planted by buffer_save, by a text file,
// by an unpacked level pack; the records' folder made a link) makes no later
// start delete, move or write anything beside the save area; and a text
// file the game opened for writing and never closed keeps its old bytes,
// whether the game ends, restarts or ends on a fatal error.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Main.h"
#include "Run/Run_SaveLoad.h"
#include "Session/Session_State.h"
#include "Test_Environment.h"
#include "Value/Value_Error.h"
#include "Value/Value_Main.h"

namespace {

namespace fs = std::filesystem;

LinkTable s_m;
int s_turn = 0;                  // runs of the game in this process (restarts count)
std::function<void()> s_create;  // the first turn's creation code
std::function<void()> s_end;     // what the first turn's first step does to end

CVX_EVENT_IN(s_m, objMain, Create, 0) {
  if (++s_turn == 1 && s_create) s_create();
}
CVX_EVENT_IN(s_m, objMain, Step, 0) {
  if (s_turn == 1 && s_end) s_end();
  else Game_RequestEnd();
}

// A built-in called by name, as the game's compiled code calls it.
struct Arg {
  Arg(const char* t) : text(t) {}               // NOLINT
  Arg(const std::string& t) : text(t.c_str()) {}  // NOLINT
  Arg(double d) : number(d) {}                  // NOLINT
  Arg(int i) : number(i) {}                     // NOLINT
  const char* text = nullptr;
  double number = 0;
};
double Call(const char* name, std::initializer_list<Arg> args) {
  std::vector<ScriptValue> values;
  for (const Arg& a : args) {
    ScriptValue v = Value_MakeReal(a.number);
    if (a.text) Value_SetString(&v, a.text);
    values.push_back(v);
  }
  std::vector<ScriptValue*> ptrs;
  for (ScriptValue& v : values) ptrs.push_back(&v);
  int index = -1;
  EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
  ScriptValue result = Value_MakeUndefined();
  if (index >= 0) VM_CallBuiltin(nullptr, nullptr, &result, int(ptrs.size()), index, ptrs.data());
  for (ScriptValue& v : values) ReleaseValue(&v);
  const double r = result.Kind() == VALUE_REAL ? result.real : 0;
  ReleaseValue(&result);
  return r;
}

// A record of the older form the start once trusted: every path and the
// area it was to stay inside taken from the text ("" for none).
std::string Field(const std::string& s) { return " " + std::to_string(s.size()) + ":" + s; }
std::string OldRecord(bool moving, const std::string& scratch,
                      const std::vector<std::vector<std::string>>& entries = {}) {
  std::string t = std::string("vxset 1\nstate ") + (moving ? "moving" : "writing") + "\nscratch" + Field(scratch) +
                  Field("") + "\n";
  for (const auto& e : entries) t += "entry" + Field(e[0]) + Field(e[1]) + Field("") + Field(e[2]) + "\n";
  return t + "end\n";
}

class SaveAreaStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_turn = 0;
    s_create = nullptr;
    s_end = [] { Game_RequestEnd(); };
    vxbuilder::GameDef g;
    g.header.displayName = "Records test";
    g.header.projectName = "Records project";
    vxbuilder::ObjectDef o;
    o.name = "objMain";
    o.events = {{0, 0, g.AddCode("Object_objMain_Create_0")}, {3, 0, g.AddCode("Object_objMain_Step_0")}};
    g.objects.push_back(o);
    vxbuilder::RoomDef r;
    r.name = "rmMain";
    r.speed = 1000;
    r.instances.push_back({0, 0, 0, 0, -1});
    g.rooms.push_back(r);
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &m_data, &error)) << error;
    char dir[] = "/tmp/vx_records_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    home = m_dir + "/xdg";
    save = home + "/Records project";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    fs::create_directories(save);
    // Beside the save area: a folder of the player's, a document and a
    // shell start-up file.
    Put(home + "/Documents/letter.txt", "dear");
    Put(home + "/Documents/photos/one.png", "png");
    Put(home + "/notes.txt", "notes");
    Put(home + "/profile.sh", "export PATH");
  }
  void TearDown() override {
    s_create = s_end = nullptr;
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  static void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Every file and folder below home but the save area, with its bytes.
  std::map<std::string, std::string> Beside() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      const std::string p = e.path().string();
      if (p == save || p.rfind(save + "/", 0) == 0) continue;
      out[p] = e.is_symlink() ? "<link>" : e.is_directory() ? "<folder>" : Get(p);
    }
    return out;
  }
  int Run() {
    GameLink link{m_data.data(), m_data.size(), 0, 0, nullptr, nullptr, &s_m};
    const std::string log = m_dir + "/debug.txt";
    std::remove(log.c_str());
    const char* argv[] = {"vx_tests", "-debugoutput", log.c_str(), "-noerrors"};
    const int code = Run_Main(4, const_cast<char**>(argv), &link);
    m_debug = Get(log);
    return code;
  }
  size_t Count(const std::string& text) const {
    size_t n = 0;
    for (size_t at = m_debug.find(text); at != std::string::npos; at = m_debug.find(text, at + 1)) ++n;
    return n;
  }

  SavedEnvironment m_env{"XDG_DATA_HOME"};
  std::vector<uint8_t> m_data;
  std::string m_dir, m_debug, home, save;
};

// The game plants a record of each shape the start once acted on (by
// buffer_save, and by a text file): one still being written whose scratch
// folder is the player's folder beside the save area, one moving whose file
// moves onto the shell start-up file, one whose kept old file is the
// player's document, and one in a level pack it unpacks.
// None is written; the next start touches nothing beside the save area.
TEST_F(SaveAreaStartTest, RecordsAGamePlantsReachNothingBesideTheSaveArea) {
  const std::string pack = save + "/levels.zip";
  int error = 0;
  zip_t* z = zip_open(pack.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  const std::string packed = OldRecord(false, home + "/Documents");
  zip_file_add(z, "level1.txt", zip_source_buffer(z, "level", 5, 0), 0);
  zip_file_add(z, ".vxsets/999999999.4.vxset", zip_source_buffer(z, packed.data(), packed.size(), 0), 0);
  ASSERT_EQ(zip_close(z), 0);
  auto bufferSave = [](const std::string& name, const std::string& bytes) {
    const double b = Call("buffer_create", {double(bytes.size()), 0, 1});
    for (char c : bytes) Call("buffer_write", {b, 1, double(uint8_t(c))});  // buffer_u8
    Call("buffer_save", {b, name});
    Call("buffer_delete", {b});
  };
  s_create = [&] {
    const double f = Call("file_text_open_write", {"slot.txt"});
    Call("file_text_write_string", {f, "the game's bytes"});
    Call("file_text_close", {f});
    bufferSave(".vxsets/999999999.1.vxset", OldRecord(false, home + "/Documents"));
    bufferSave(".vxsets/999999999.2.vxset", OldRecord(true, "", {{save + "/slot.txt", home + "/profile.sh", ""}}));
    bufferSave(".vxsets/999999999.3.vxset", OldRecord(true, "", {{save + "/none", home + "/none", home + "/notes.txt"}}));
    const double r = Call("file_text_open_write", {".vxsets/999999999.5.vxset"});
    Call("file_text_write_string", {r, OldRecord(false, home + "/Documents")});
    Call("file_text_close", {r});
    Call("zip_unzip", {"levels.zip", save});
  };
  const auto before = Beside();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Get(save + "/slot.txt"), "the game's bytes");
  EXPECT_EQ(Get(save + "/level1.txt"), "level");
  EXPECT_FALSE(fs::exists(save + "/.vxsets"));
  EXPECT_EQ(Count("Error! not allowing save with filename '" + save + "/.vxsets/999999999."), 4u) << m_debug;
  EXPECT_EQ(Count("UNZIP: skipping entry with a name of the runner's own: .vxsets/999999999.4.vxset\n"), 1u) << m_debug;
  // The second start on the same save area.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Beside(), before);
  EXPECT_EQ(Get(home + "/profile.sh"), "export PATH");
  EXPECT_EQ(Get(save + "/slot.txt"), "the game's bytes");
}

// The records' folder made a link to a folder beside the save area that
// holds records: the start does not read it.
TEST_F(SaveAreaStartTest, ARecordsFolderThatIsALinkIsNotRead) {
  Put(home + "/elsewhere/999999999.1.vxset", OldRecord(false, home + "/Documents"));
  Put(home + "/elsewhere/999999999.2.vxset", OldRecord(true, "", {{home + "/notes.txt", home + "/profile.sh", ""}}));
  fs::create_directory_symlink(home + "/elsewhere", save + "/.vxsets");
  const auto before = Beside();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Beside(), before);
  EXPECT_EQ(Count("The folder of unfinished saves is not a plain folder of " + save + " and is not read: " + save +
                  "/.vxsets\n"),
            1u)
      << m_debug;
}

// A record planted in the save area's own records folder (as an older
// version of a game could have): refused whole with one line, nothing it
// names is touched, the next start says it again.
TEST_F(SaveAreaStartTest, APlantedRecordIsRefusedWithItsLine) {
  const std::string record = save + "/.vxsets/999999999.1.vxset";
  Put(record, OldRecord(false, home + "/Documents"));
  const auto before = Beside();
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Beside(), before);
    EXPECT_EQ(Count("A record of an unfinished save is refused and nothing it names is touched: " + record + ": "), 1u)
        << m_debug;
  }
}

// A save the game opened again for writing, wrote to and never closed: the
// game ends, restarts or ends on a fatal error; the save keeps its old
// bytes and no temporary is left beside it. A binary file left open is
// written at the end, as it always was.
TEST_F(SaveAreaStartTest, ATextFileNeverClosedKeepsItsOldBytes) {
  struct Case {
    const char* what;
    std::function<void()> end;
    int code;
  } cases[] = {
      {"game end", [] { Game_RequestEnd(); }, 0},
      {"restart", [] { Game_RequestRestart(); }, 0},
      {"fatal error", [] { Code_Error_Report("the game broke", true); }, CODE_FATAL_EXIT_CODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(save + "/slot.txt", "old save");
    Put(save + "/log.txt", "old log");
    Put(save + "/data.bin", "old");
    s_turn = 0;
    s_end = c.end;
    s_create = [] {
      const double f = Call("file_text_open_write", {"slot.txt"});
      Call("file_text_write_string", {f, "half a new save"});
      const double a = Call("file_text_open_append", {"log.txt"});
      Call("file_text_write_string", {a, " and more"});
      const double b = Call("file_bin_open", {"data.bin", 1});
      for (char ch : std::string("new")) Call("file_bin_write_byte", {b, double(uint8_t(ch))});
    };
    EXPECT_EQ(Run(), c.code);
    EXPECT_EQ(s_turn, std::string(c.what) == "restart" ? 2 : 1);
    EXPECT_EQ(Get(save + "/slot.txt"), "old save");
    EXPECT_EQ(Get(save + "/log.txt"), "old log");
    EXPECT_EQ(Get(save + "/data.bin"), "new");
    for (const auto& e : fs::directory_iterator(save))
      EXPECT_EQ(e.path().filename().string().find(".vxsave-"), std::string::npos) << e.path();
  }
}

}  // namespace

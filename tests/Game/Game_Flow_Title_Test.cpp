// The start-up object and the title screen of the game itself: the globals'
// first values, the folders outside develop mode, the fade, the key that
// starts the game (not the developer keys) and the move to the stage set-up
// room.
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"
#include "Run/Run_Load.h"
#include "Run/Run_Loop.h"
#include "Base/Base_String.h"
#include "Test_Environment.h"

#include <filesystem>

namespace {

class GameTitleTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    setenv("LOCALAPPDATA", "/home/player/.local/share", 1);
  }
  void TearDown() override {
    unsetenv("LOCALAPPDATA");
    GameRunTest::TearDown();
  }
};

TEST_F(GameTitleTest, StartUpGivesTheGlobalsTheirFirstValues) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  EXPECT_EQ(GlobalReal("DollId", 0), -4);
  EXPECT_EQ(GlobalReal("DollIdSize"), 0);
  EXPECT_EQ(GlobalReal("TimeSpeed"), 1);
  EXPECT_EQ(GlobalReal("PlayerDoll"), -4);
  EXPECT_EQ(GlobalReal("background_scrollx", 7), 1);
  EXPECT_EQ(GlobalReal("background_offsety", 0), 0);
  EXPECT_EQ(GlobalText("LoadMapData"), "");
  EXPECT_EQ(GlobalReal("EditFlag"), 0);
  EXPECT_EQ(GlobalReal("DevelopMode"), 0);
  // The three service instances, persistent, in creation order.
  ASSERT_NE(First(game::object::objDollCache), nullptr);
  EXPECT_EQ(GlobalReal("DollCacheObject"), Real(First(game::object::objDollCache), "id"));
  EXPECT_EQ(GlobalReal("DollCache"), GlobalReal("DollCacheObject"));
  EXPECT_EQ(GlobalReal("MapCacheObject"), GlobalReal("DollCacheObject") + 1);
  EXPECT_EQ(GlobalReal("MouseObject"), GlobalReal("DollCacheObject") + 2);
  // Outside develop mode: the program's folder; the temporary folder below
  // the working folder; the project folder from LOCALAPPDATA.
  const std::string root = GlobalText("rootDir");
  EXPECT_FALSE(root.empty());
  EXPECT_NE(root.back(), '/');
  // (the working folder's "data" when this user can write it, else a
  // private folder of the user's).
  const std::string temp = GlobalText("tempDir");
  const std::string data = std::filesystem::current_path().string() + "/data";
  if (std::filesystem::is_directory(data)) EXPECT_EQ(temp, data);
  else EXPECT_NE(temp.find("/varnu-"), std::string::npos) << temp;
  EXPECT_TRUE(std::filesystem::is_directory(temp)) << temp;
  // The trace lines (show_debug_message: the user console).
  const std::string log = debug + errors;
  EXPECT_NE(log.find("objInit:setRootDir()\n"), std::string::npos) << log;
  EXPECT_NE(log.find("objInit:プロジェクトディレクトリ ： /home/player/.local/share\\Varnu\n"), std::string::npos) << log;
  EXPECT_NE(log.find("objInit:ルートディレクトリ ： " + root + "\n"), std::string::npos) << log;
}

TEST_F(GameTitleTest, TheTitleFadesInAndAKeyStartsTheStageSetUp) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  // The set-up room loads the stage from the game's root folder, its
  // pictures unscrambled through the test's folder.
  cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  cvx::Global(game::global::tempDir) = folder.c_str();
  AnswerDialogs({"yes"});  // the play set-up's choice of character
  CObjInstance* title = First(game::object::objVarnuTitle);
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(Step(10));
  EXPECT_NEAR(Real(title, "Fade"), 0.75, 1e-9);
  ASSERT_TRUE(Step(31));
  EXPECT_EQ(Real(title, "Fade"), 0);
  // The developer keys never start the game.
  for (int key : {34, 36}) {
    KeyDown(key);
    ASSERT_TRUE(Step(1));
    KeyUp(key);
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(Real(title, "Loading"), 0) << key;
  }
  // Any other key: loading now, the stage set-up room a step later.
  KeyDown(32);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(Real(title, "Loading"), 1);
  EXPECT_EQ(GlobalText("LoadMapData"), "");
  KeyUp(32);
  ASSERT_TRUE(Step(1));
  EXPECT_EQ(GlobalText("LoadMapData"), "TestStage/Area01.dat");
  ASSERT_TRUE(Step(1));
  // The set-up room took the stage's size and went on to the play room.
  EXPECT_EQ(Run_RoomIndex, game::room::rmStageMain);
  EXPECT_NE(errors.find("objMapData:TileNum: 0"), std::string::npos) << errors;
  // The service instances went with the game.
  EXPECT_NE(First(game::object::objDollCache), nullptr);
  EXPECT_EQ(First(game::object::objInit), nullptr);
}

// A stage that is not there, or a folder in its place: the player is told,
// the game goes back to its title (set up once: no second set of service
// instances), a key tries the stage again, and Escape ends the game.
TEST_F(GameTitleTest, AStageThatCannotBeLoadedLeadsBackToTheTitle) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(game::global::rootDir) = folder.c_str();  // no stage below it
  auto start = [&] {
    KeyDown(32);
    const bool ok = Step(1);
    KeyUp(32);
    return ok && Step(3);
  };
  // The three lists and the stage are missing: four messages.
  AnswerDialogs({"ok", "ok", "ok", "ok"});
  ASSERT_TRUE(start()) << errors;
  EXPECT_EQ(Run_RoomIndex, game::room::rmInit);
  ASSERT_NE(First(game::object::objVarnuTitle), nullptr);
  EXPECT_EQ(Real(First(game::object::objVarnuTitle), "Loading"), 0);
  EXPECT_NE((debug + errors).find("マップデータがみつかりません。"), std::string::npos) << debug << errors;
  EXPECT_EQ(Instances(game::object::objMapCache).size(), 1u);
  EXPECT_EQ(Instances(game::object::objMouse).size(), 1u);
  // A folder where the stage file should be: the same road back, as a
  // damaged stage (the name is there, but is no file).
  std::filesystem::create_directories(folder + "/data/Map/TestStage/Area01.dat");
  debug.clear();
  errors.clear();
  AnswerDialogs({"ok", "ok", "ok", "ok"});
  ASSERT_TRUE(start()) << errors;
  EXPECT_EQ(Run_RoomIndex, game::room::rmInit);
  EXPECT_NE((debug + errors).find("マップデータが壊れています。\n" + folder + "/data/Map/TestStage/Area01.dat: not a regular file"),
            std::string::npos)
      << debug << errors;
  EXPECT_EQ(Instances(game::object::objDollCache).size(), 1u);
  // Escape ends the game.
  KeyDown(27);
  EXPECT_FALSE(Step(2));
  EXPECT_EQ(Run_EndReason, RUN_END_GAME);
}

// Damaged copies of the game's own stage: each is refused as a missing one
// is, with one message naming the file and what is wrong, and the game goes
// back to its title (never a stage built in part); a key tries again.
TEST_F(GameTitleTest, ADamagedStageLeadsBackToTheTitleNamingTheFile) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  const std::string root = folder + "/root", stage = root + "/data/Map/TestStage";
  cvx::Global(game::global::rootDir) = root.c_str();
  cvx::Global(game::global::tempDir) = folder.c_str();
  const struct {
    const char* what;
    const char* shell;  // run in the copy of the stage's folder
    const char* why;
    std::vector<std::string> answers;
    const char* file = "Area01.dat";  // the damaged file, in the stage's folder
  } cases[] = {
      // Damaged pictures under names of their own (a picture read whole
      // stays in the run's cache under its name).
      {"a cut collision picture", "head -c 30 mask.spr > cut.spr && sed -i 's/mask.spr/cut.spr/' Area01_mask.sprlist",
       "the picture cannot be read", {"ok"}, "cut.spr"},
      {"an emptied background picture", ": > empty.spr && sed -i 's/sky.spr/empty.spr/' Area01_back.sprlist",
       "the picture cannot be read", {"ok"}, "empty.spr"},
      {"an unknown version", "printf '\\177\\377\\377\\377' | dd of=Area01.dat conv=notrunc 2>/dev/null",
       "version 32767 is not one this game reads", {"ok"}},
      {"cut in half", "head -c $(( $(stat -c%s Area01.dat) / 2 )) Area01.dat > cut && mv cut Area01.dat",
       "it ends before its end code", {"ok"}},
      {"an emptied collision mask list", ": > Area01_mask.sprlist",
       "a block names picture 0 of its sprite list, which holds 0", {"yes", "ok"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/data/Map' && cp -r '" VX_GAME_ROOT_DIR
                           "/data/Map/TestStage' '" + stage + "' && cd '" + stage + "' && " + c.shell)
                              .c_str()),
              0);
    debug.clear();
    errors.clear();
    for (const std::string& a : c.answers) AnswerDialogs({a});
    KeyDown(32);
    ASSERT_TRUE(Step(1)) << errors;
    KeyUp(32);
    ASSERT_TRUE(Step(6)) << errors;
    EXPECT_EQ(Run_RoomIndex, game::room::rmInit);
    const std::string log = debug + errors;
    const std::string message = "マップデータが壊れています。\n" + stage + "/" + c.file + ": " + c.why;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    EXPECT_EQ(log.find("_temp_"), std::string::npos) << "a message names the unscrambled copy\n" << log;
    EXPECT_TRUE(Instances(game::object::objTile).empty());
    EXPECT_TRUE(Instances(game::object::objBlock).empty());
  }
}

// The title once the fade is over: background strip, title, press start
// and its glow, the version line (tests/Game/data/title.png).
TEST_F(GameTitleTest, TheTitleMatchesItsGoldenImage) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  ASSERT_TRUE(Step(41));
  const int x0 = 0, y0 = 0, width = 1280, height = 720;
  const std::vector<uint8_t> rgba = ScreenRgba(x0, y0, width, height);
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/title.png";
  const int off = GoldenChannelsOff(golden, rgba, width, height);
  ASSERT_GE(off, 0);
  EXPECT_LE(off, 200) << "pixels differ from " << golden;
}

// In develop mode the title carries its label; a key shows "Loading..."
// over the darkened title for the frame before the stage loads
// (tests/Game/data/title_loading.png).
TEST_F(GameTitleTest, LoadingAndTheDevelopModeLabel) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(game::global::DevelopMode) = 1;
  ASSERT_TRUE(Step(41));
  KeyDown(32);
  ASSERT_TRUE(Step(1));
  KeyUp(32);
  const std::vector<uint8_t> rgba = ScreenRgba(0, 0, 1280, 720);
  const std::string golden = VX_TEST_SOURCE_DIR "/Game/data/title_loading.png";
  const int off = GoldenChannelsOff(golden, rgba, 1280, 720);
  ASSERT_GE(off, 0);
  EXPECT_LE(off, 200) << "pixels differ from " << golden;
}

// The folders and develop mode for each combination of the user's
// application-data variables, the working folder and the develop marker.
TEST_F(GameTitleTest, RootFolderAndDevelopModeForEachSetting) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  CObjInstance* init = First(game::object::objInit);
  ASSERT_NE(init, nullptr);
  const std::string program = GlobalText("rootDir");  // program_directory, as started
  const std::string local = folder + "/local", roaming = folder + "/roaming", xdg = folder + "/xdg";
  const std::string devWork = folder + "/AppData/Local/Temp/Varnu";
  for (const std::string& d : {local + "/Varnu", roaming + "/Varnu", xdg + "/Varnu", devWork})
    std::filesystem::create_directories(d);
  const SavedEnvironment saved({"XDG_DATA_HOME", "APPDATA"});
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  const bool hadWork = WorkingDirectory != nullptr;
  const std::string startWork = hadWork ? WorkingDirectory : "";
  struct Row {
    const char* localAppData;  // null: unset
    const char* appData;
    bool developWork;  // the working folder lies below "AppData"
    bool marker;       // the project folder holds "_develop"
    const char* project;
    bool develop;
  };
  const Row rows[] = {
      {"L", nullptr, false, false, "L", false},  {"L", nullptr, false, true, "L", false},
      {"L", nullptr, true, false, "L", false},   {"L", nullptr, true, true, "L", true},
      {nullptr, "R", true, true, "X", true},  // unset: the user data folder, never APPDATA     {"L", "R", true, false, "L", false},
      {nullptr, nullptr, false, false, "X", false},
  };
  auto path = [&](const char* which) { return which[0] == 'L' ? local : which[0] == 'R' ? roaming : xdg; };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.localAppData ? r.localAppData : "-") + (r.appData ? r.appData : "-") +
                 (r.developWork ? " work" : "") + (r.marker ? " marker" : ""));
    r.localAppData ? setenv("LOCALAPPDATA", local.c_str(), 1) : unsetenv("LOCALAPPDATA");
    r.appData ? setenv("APPDATA", roaming.c_str(), 1) : unsetenv("APPDATA");
    const std::string project = path(r.project) + "\\Varnu";
    const std::string marker = path(r.project) + "/Varnu/_develop";
    if (r.marker) std::fclose(std::fopen(marker.c_str(), "w"));
    // Working folders with a "data" folder of their own (the temporary
    // folder outside develop mode).
    const std::string work = r.developWork ? devWork : folder + "/work";
    std::filesystem::create_directories(work + "/data");
    Data_SetWorkingDirectory(work.c_str());
    debug.clear();
    errors.clear();
    CObjInstance* s = init;
    CObjInstance* o = init;
    cvx::Call(cvx_Script_setRootDir, &s, &o);
    Data_SetWorkingDirectory(hadWork ? startWork.c_str() : nullptr);
    std::remove(marker.c_str());

    EXPECT_EQ(GlobalReal("DevelopMode"), r.develop ? 1 : 0);
    EXPECT_EQ(GlobalText("rootDir"), r.develop ? project : program);
    EXPECT_EQ(GlobalText("tempDir"), r.develop ? work : work + "/data");
    EXPECT_TRUE(cvx::Eq(Value(init, "ProjectName"), "Varnu"));
    const std::string log = debug + errors;
    const std::string expected = "objInit:setRootDir()\n"
                                 "objInit:プロジェクトディレクトリ ： " + project + "\n" +
                                 (r.develop ? "objInit:[Develop Mode]\n" : "") +
                                 "objInit:一時ディレクトリ ： " + GlobalText("tempDir") + "\n" +
                                 "objInit:ルートディレクトリ ： " + GlobalText("rootDir") + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
  }
}

// In develop mode Page Down opens the rig editor, and Home asks for a stage
// file, the game's stage first: its "\\" become "/", the stage folder's
// prefix goes, and the stage opens in the stage editor. Outside develop
// mode the keys do nothing.
TEST_F(GameTitleTest, DeveloperKeysOpenTheEditors) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  cvx::Global(game::global::tempDir) = folder.c_str();
  auto press = [&](int key) {
    KeyDown(key);
    const bool ok = Step(1);
    KeyUp(key);
    return ok && Step(1);
  };
  ASSERT_TRUE(press(34));
  EXPECT_EQ(Run_RoomIndex, game::room::rmInit);
  // Home with a cancelled file dialog changes nothing. The dialog starts
  // in the game's stage folder with the game's stage chosen (it named a
  // "stage.dat" in the working folder, a file that is nowhere).
  cvx::Global(game::global::DevelopMode) = 1;
  AnswerDialogs({"<cancel>"});
  ASSERT_TRUE(press(36));
  EXPECT_EQ(Run_RoomIndex, game::room::rmInit);
  EXPECT_EQ(GlobalReal("EditFlag"), 0);
  EXPECT_NE(debug.find("Dialog answer for open dialog \"ステージファイルを開く\" (default \"" + std::string(VX_GAME_ROOT_DIR) +
                       "/data/Map/TestStage/Area01.dat\")"),
            std::string::npos)
      << debug.substr(debug.size() > 2000 ? debug.size() - 2000 : 0);
  // A Windows-style path below the stage folder.
  std::string chosen = std::string(VX_GAME_ROOT_DIR) + "/data/Map/TestStage/Area01.dat";
  for (char& c : chosen)
    if (c == '/') c = '\\';
  AnswerDialogs({chosen});
  KeyDown(36);
  ASSERT_TRUE(Step(1));
  KeyUp(36);
  EXPECT_EQ(GlobalText("LoadMapData"), "TestStage/Area01.dat");
  EXPECT_EQ(GlobalReal("EditFlag"), 1);
  ASSERT_TRUE(Step(3));
  EXPECT_EQ(Run_RoomIndex, game::room::rmStageEditor);
}

// Page Down in develop mode: the rig editor's room.
TEST_F(GameTitleTest, PageDownOpensTheRigEditorInDevelopMode) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
  cvx::Global(game::global::tempDir) = folder.c_str();
  cvx::Global(game::global::DevelopMode) = 1;
  AnswerDialogs({"Dov", ""});  // the editor's rig names
  KeyDown(34);
  ASSERT_TRUE(Step(2)) << errors << debug.substr(debug.size() > 2000 ? debug.size() - 2000 : 0);
  EXPECT_EQ(Run_RoomIndex, game::room::rmDollEditor);
  EXPECT_NE(First(game::object::objDollEditor), nullptr);
}

}  // namespace

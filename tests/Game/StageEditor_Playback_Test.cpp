// The stage editor end to end on a copy of the game's own stage: entered
// with Home in develop mode and driven by a recorded input script. Opening
// and saving without an edit writes the same bytes; a scripted edit gives
// exactly the expected records; the saved stage loads and plays; and the
// editor on the stage matches its golden image.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "Game/Game_Golden.h"
#include "Game/Game_StageFixture.h"
#include "Game/Game_TileChain.h"
#include "InputScript/InputScript.h"
#include "Sprite/Sprite_ImageFiles.h"

using namespace game;

namespace {

// A stage file cut into its records (each record's bytes whole).
struct Record {
  int code;
  std::vector<uint8_t> bytes;
  bool operator==(const Record& o) const { return bytes == o.bytes; }
};
std::vector<Record> Records(const std::vector<uint8_t>& f) {
  std::vector<Record> out;
  size_t at = 2;
  while (at < f.size()) {
    const int code = f[at];
    size_t n = 1;
    if (code == 0 || code == 1) n = 22 + 2 * size_t(f[at + 21]);
    else if (code == 2) n = 27;
    else if (code == 100 || code == 101) n = 5;
    else if (code == 102) n = 9;
    else if (code == 103) n = 6;
    if (at + n > f.size()) n = f.size() - at;
    out.push_back({code, std::vector<uint8_t>(f.begin() + long(at), f.begin() + long(at + n))});
    at += n;
    if (code == 255) break;
  }
  return out;
}
double U16(const Record& r, size_t at) { return r.bytes[at] << 8 | r.bytes[at + 1]; }
double B16(const Record& r, size_t at) { return U16(r, at) - 2047; }
// Record fields: x at 3, y at 5, layer at 7, angle at 9; tile property i at
// 22 + 2i (the parent's list position is property 30).
constexpr int kParentProperty = 30;

constexpr const char* kEnterSteps = R"(
step 2
  key down home
step 3
  key up home
)";

class StageEditorPlaybackTest : public GameStageTest {
 protected:
  void SetUp() override {
    setenv("LOCALAPPDATA", "/home/player/.local/share", 1);
    GameRunTest::SetUp();
    std::system(("mkdir -p '" + folder + "/data/Map' '" + folder + "/out' && cp -r '" VX_GAME_ROOT_DIR
                 "/data/Map/TestStage' '" + folder + "/data/Map/' && cp -r '" VX_GAME_ROOT_DIR "/data/Doll' '" + folder + "/data/'")
                    .c_str());
  }
  void TearDown() override {
    unsetenv("LOCALAPPDATA");
    if (CObjInstance* e = First(object::objMapEditor)) cvx::Slot(e, instance::SaveFlag) = 0;
    GameRunTest::TearDown();
  }
  // The game started with the script's recording playing; develop mode on
  // over the test's data root.
  void Play(const std::string& script) {
    const std::string rec = folder + "/input.rec";
    std::string error;
    Code_Constant_Init();
    ASSERT_TRUE(vxinput::InputScript_Write(script, rec, &error)) << error;
    Code_Constant_Free();
    ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable(), {"-playback", rec}));
    cvx::Global(global::rootDir) = folder.c_str();
    cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
    std::system(("mkdir -p '" + folder + "/tmp'").c_str());
    cvx::Global(global::DevelopMode) = 1;
  }
  // Steps until the editor's first frame has run (Home is at step 2).
  CObjInstance* Editor() {
    for (int i = 0; i < 40 && !First(object::objMapEditor); ++i) {
      EXPECT_TRUE(Step()) << Log();
      ++steps;
    }
    return First(object::objMapEditor);
  }
  void Run(int n) {
    for (int i = 0; i < n; ++i, ++steps) ASSERT_TRUE(Step()) << Log();
  }
  // Runs up to (not including) step n of the recording.
  void RunTo(int n) { Run(n - steps); }
  // The image list in a mode with its first image chosen (the panel's own
  // controls are not there yet).
  void Mode(double mode) {
    CObjInstance* panel = Instance_Find(cvx::ToInt(cvx::Slot(First(object::objMapEditor), instance::MapSpriteList)));
    cvx::Slot(panel, instance::MASK_SPRITE) = 0;
    cvx::Slot(panel, instance::TILE_SPRITE) = 1;
    cvx::Slot(panel, instance::BACK_SPRITE) = 2;
    cvx::Slot(panel, instance::Mode) = mode;
    cvx::Slot(panel, instance::SelectedIndex) = 0;
  }
  // For a picture: the editor entered by the recording, which clicks a tile
  // in tile mode at step 32 and then moves the mouse to (x, y); the wind's
  // gusts the same in every run, the frame-time meter (this machine's
  // timing) hidden. Returns at step 30, or null.
  CObjInstance* EnterWithATileSelected(int x, int y, int lastStep) {
    Play(std::string(kEnterSteps) + "step 30\n mouse move 300 220\nstep 32\n mouse click left\nstep 34\n mouse move " +
         std::to_string(x) + " " + std::to_string(y) + "\nstep " + std::to_string(lastStep) + "\n");
    AnswerDialogs({Original(".dat")});
    CObjInstance* any = First(object::objMapCache);
    if (!any) return nullptr;
    cvx::Builtin(&any, &any, vxf_random_set_seed, 1);
    CObjInstance* editor = Editor();
    if (!editor) return nullptr;
    for (CObjInstance* m : Instances(object::objProcessMeter)) cvx::Var(m, vxv_visible) = 0;
    RunTo(29);
    Mode(1);
    RunTo(30);
    return editor;
  }
  // A stage played: through the set-up room into the play room, the play
  // set-up's choice of character answered; false when it is not reached.
  bool PlayStage(const char* name) {
    cvx::Global(global::LoadMapData) = name;
    cvx::Global(global::EditFlag) = 0;
    AnswerDialogs({"yes"});
    CObjInstance* any = First(object::objMapCache);
    cvx::Builtin(&any, &any, vxf_room_goto, room::rmStageSetup);
    for (int i = 0; i < 8 && Real(First(object::objMapCache), "room") != room::rmStageMain; ++i) Run(1);
    return Real(First(object::objMapCache), "room") == room::rmStageMain;
  }
  int steps = 0;
  std::vector<double> Selection() {
    CObjInstance* e = First(object::objMapEditor);
    std::vector<double> ids;
    const cvx::Local list = cvx::Slot(e, instance::SelectedObject);
    for (double i = 0; i < ListSize(list); ++i) ids.push_back(ListAt(list, i));
    return ids;
  }
  std::string Original(const char* ending) { return folder + "/data/Map/TestStage/Area01" + ending; }
  std::string Saved(const char* ending) { return folder + "/out/Edited" + ending; }
};



TEST_F(StageEditorPlaybackTest, OpeningAndSavingWithoutAnEditWritesTheSameBytes) {
  Play(std::string(kEnterSteps) + R"(
step 30
  key down lcontrol
  key tap s
step 31
  key up lcontrol
step 35
)");
  AnswerDialogs({Original(".dat"), Saved(".dat")});
  CObjInstance* editor = Editor();
  ASSERT_NE(editor, nullptr) << Log();
  EXPECT_EQ(Real(First(object::objMapCache), "room"), room::rmStageEditor);
  RunTo(35);
  EXPECT_EQ(Real(editor, "SaveFlag"), 0) << Log();
  for (const char* ending : {".dat", "_mask.sprlist", "_tile.sprlist", "_back.sprlist"}) {
    const std::vector<uint8_t> saved = ReadBytes(Saved(ending));
    EXPECT_FALSE(saved.empty()) << ending;
    EXPECT_TRUE(saved == ReadBytes(Original(ending))) << ending;
  }
  EXPECT_EQ(Failures(), "");
}

// In block mode a click on the sky places a block; in tile mode a click
// selects a tile, a drag moves it by (40, 20) and Control+E over another
// tile links it there; Control+S saves beside the stage. The saved file
// differs from the original only by these records; then it loads and plays.
TEST_F(StageEditorPlaybackTest, AScriptedEditGivesTheExpectedFileAndThePlayableStage) {
  Play(std::string(kEnterSteps) + R"(
step 30
  mouse move 700 150
step 32
  mouse down left
step 33
  mouse up left
step 36
  mouse move 300 220
step 38
  mouse down left
step 40
  mouse move 320 230
step 42
  mouse move 340 240
step 44
  mouse up left
step 46
  mouse move 700 710
step 48
  key down lcontrol
  key down e
step 49
  key up e
  key up lcontrol
step 52
  key down lcontrol
  key down s
step 53
  key up s
  key up lcontrol
step 56
)");
  const std::string edited = folder + "/data/Map/TestStage/Edited.dat";
  AnswerDialogs({Original(".dat"), edited});
  CObjInstance* editor = Editor();
  ASSERT_NE(editor, nullptr) << Log();
  RunTo(29);
  Mode(0);
  RunTo(35);
  Mode(1);
  RunTo(56);
  ASSERT_EQ(Real(editor, "SaveFlag"), 0) << Log();
  EXPECT_EQ(Failures(), "");

  const std::vector<Record> before = Records(ReadBytes(Original(".dat")));
  const std::vector<Record> after = Records(ReadBytes(edited));
  std::vector<Record> blocksBefore, blocksAfter, tilesBefore, tilesAfter, restBefore, restAfter;
  for (const Record& r : before) (r.code == 0 ? blocksBefore : r.code == 1 ? tilesBefore : restBefore).push_back(r);
  for (const Record& r : after) (r.code == 0 ? blocksAfter : r.code == 1 ? tilesAfter : restAfter).push_back(r);
  EXPECT_TRUE(restBefore == restAfter);
  // One block more, at the click, on layer 1, with the first mask image.
  ASSERT_EQ(blocksAfter.size(), blocksBefore.size() + 1);
  EXPECT_TRUE(std::equal(blocksBefore.begin(), blocksBefore.end(), blocksAfter.begin()));
  const Record& added = blocksAfter.back();
  EXPECT_EQ(U16(added, 1), 0);
  EXPECT_EQ(U16(added, 3), 700);
  EXPECT_EQ(U16(added, 5), 150);
  EXPECT_EQ(B16(added, 7), 1);
  // One tile changed: moved by (40, 20) and linked to another tile.
  ASSERT_EQ(tilesAfter.size(), tilesBefore.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < tilesBefore.size(); ++i)
    if (!(tilesBefore[i] == tilesAfter[i])) changed.push_back(i);
  ASSERT_EQ(changed.size(), 1u);
  const Record& was = tilesBefore[changed[0]];
  const Record& now = tilesAfter[changed[0]];
  EXPECT_EQ(U16(now, 3), U16(was, 3) + 40);
  EXPECT_EQ(U16(now, 5), U16(was, 5) + 20);
  const double parent = B16(now, 22 + 2 * kParentProperty);
  ASSERT_GE(parent, 0);
  ASSERT_LT(parent, double(tilesAfter.size()));
  EXPECT_NE(size_t(parent), changed[0]);
  const Record& p = tilesAfter[size_t(parent)];
  // Distance and direction from the parent, as whole numbers.
  const double dx = U16(now, 3) - U16(p, 3), dy = U16(now, 5) - U16(p, 5);
  EXPECT_NEAR(B16(now, 22 + 2 * (kParentProperty + 2)), std::hypot(dx, dy), 1.01);
  for (size_t i = 0; i < now.bytes.size(); ++i) {
    const bool placement = i >= 3 && i < 7, angle = i >= 9 && i < 13;
    const bool link = i >= 22 + 2 * kParentProperty && i < 22 + 2 * (kParentProperty + 3);
    if (!placement && !angle && !link) { EXPECT_EQ(now.bytes[i], was.bytes[i]) << "byte " << i; }
  }
  for (const char* ending : {"_mask.sprlist", "_tile.sprlist", "_back.sprlist"})
    EXPECT_TRUE(ReadBytes(folder + "/data/Map/TestStage/Edited" + ending) == ReadBytes(Original(ending))) << ending;

  // The saved stage plays.
  cvx::Slot(editor, instance::SaveFlag) = 0;
  ASSERT_TRUE(PlayStage("TestStage/Edited.dat")) << Log();
  Run(30);
  EXPECT_EQ(Instances(object::objBlock).size(), blocksAfter.size());
  EXPECT_EQ(Instances(object::objTile).size(), tilesAfter.size());
  int linked = 0;
  for (CObjInstance* t : Instances(object::objTile)) linked += cvx::Num(cvx::Slot(t, instance::ParentBlock)) > 0.5;
  EXPECT_GE(linked, 1);
  EXPECT_NE(First(object::objVarnuMainPrepare), nullptr);
  EXPECT_EQ(Failures(), "");
}

// The editor on the game's stage with a tile selected: the stage, the
// selection's outline and handles, the zoom label, the Launcher.
TEST_F(StageEditorPlaybackTest, TheEditorOnTheGamesStageMatchesItsGoldenImage) {
  ASSERT_NE(EnterWithATileSelected(1000, 650, 40), nullptr);
  RunTo(40);
  ASSERT_EQ(Selection().size(), 1u);
  const int off = GoldenChannelsOff(VX_TEST_SOURCE_DIR "/Game/golden/stage_editor.png", ScreenRgba(0, 0, 1280, 720),
                                    1280, 720);
  EXPECT_GE(off, 0);
  EXPECT_LE(off, 400) << "channels differ from the golden image";
}

// With the panels: the image list's add button brings a new tile picture,
// a click on its row chooses it, a click on the sky places a tile of it,
// the detail panel's boxes put it on layer 2 at 45 degrees, Control+S
// saves; the saved stage opens again in the editor with that tile.
TEST_F(StageEditorPlaybackTest, AnAddedImagePlacedAndEditedIsSavedAndOpensAgain) {
  Play(std::string(kEnterSteps) + R"(
step 30
  mouse move 102 44
step 31
  mouse click left
step 40
  mouse move 150 78
step 41
  mouse click left
step 44
  mouse move 66 75
step 45
  mouse click left
step 48
  mouse move 70 210
step 49
  mouse click left
step 52
  mouse move 700 150
step 53
  mouse click left
step 56
  mouse move 66 44
step 57
  mouse click left
step 66
  mouse move 345 152
step 67
  mouse click left
step 72
  mouse move 345 172
step 73
  mouse click left
step 80
  key down lcontrol
  key down s
step 81
  key up s
  key up lcontrol
step 85
)");
  // A 24 x 12 picture beside the stage.
  std::string png = ImageFile_Png(24, 12, [](int, int) { return 0xFF20C040u; });
  std::ofstream(folder + "/data/Map/TestStage/new.png", std::ios::binary) << png;
  const std::string saved = folder + "/data/Map/TestStage/Edited2.dat";
  AnswerDialogs({Original(".dat"), folder + "/data/Map/TestStage/new.png", saved});
  CObjInstance* editor = Editor();
  ASSERT_NE(editor, nullptr) << Log();
  const size_t tiles = Instances(object::objTile).size();
  RunTo(68);
  // The recording clicks the boxes; their text is put in as typed (the
  // recording's digit keys do not reach the boxes' typing).
  auto typeInto = [&](int32_t slot, const char* text) {
    const double box = cvx::Num(cvx::Slot(First(object::objMapDetailWindow), slot));
    cvx::SlotOf(box, instance::Value) = text;
    cvx::SlotOf(box, instance::Edited) = 1;
  };
  RunTo(70);
  typeInto(instance::DrawOrderBox, "2");
  RunTo(76);
  typeInto(instance::RotateBox, "45");
  RunTo(85);
  ASSERT_EQ(Real(editor, "SaveFlag"), 0) << Log();
  EXPECT_TRUE(std::ifstream(folder + "/data/Map/TestStage/new.spr").good());
  ASSERT_EQ(Instances(object::objTile).size(), tiles + 1);
  CObjInstance* placed = Instances(object::objTile).back();
  EXPECT_EQ(Real(placed, "PosX"), 700);
  EXPECT_EQ(Real(placed, "Layer"), 2);
  EXPECT_NEAR(Real(placed, "Angle"), 45, 1e-9);
  EXPECT_EQ(Failures(), "");

  // Opened again: the tile is there with its picture, layer and angle.
  cvx::Global(global::LoadMapData) = "TestStage/Edited2.dat";
  cvx::Global(global::EditFlag) = 1;
  cvx::Slot(editor, instance::SaveFlag) = 0;
  CObjInstance* any = First(object::objMapCache);
  cvx::Builtin(&any, &any, vxf_room_goto, room::rmStageSetup);
  for (int i = 0; i < 8 && Real(First(object::objMapCache), "room") != room::rmStageEditor; ++i) Run(1);
  Run(2);
  ASSERT_EQ(Real(First(object::objMapCache), "room"), room::rmStageEditor) << Log();
  ASSERT_EQ(Instances(object::objTile).size(), tiles + 1);
  int found = 0;
  for (CObjInstance* t : Instances(object::objTile)) {
    if (Real(t, "PosX") != 700 || Real(t, "PosY") != 150) continue;
    ++found;
    EXPECT_EQ(Real(t, "Layer"), 2);
    EXPECT_NEAR(Real(t, "Angle"), 45, 1e-9);
    CObjInstance* s = t;
    EXPECT_EQ(cvx::Num(cvx::Builtin(&s, &s, vxf_sprite_get_width, cvx::Var(t, vxv_sprite_index))), 24);
  }
  EXPECT_EQ(found, 1);
  EXPECT_NE(ReadBytes(folder + "/data/Map/TestStage/Edited2_tile.sprlist").size(), 0u);
  const std::vector<uint8_t> list = ReadBytes(folder + "/data/Map/TestStage/Edited2_tile.sprlist");
  EXPECT_NE(std::string(list.begin(), list.end()).find("TestStage/new.spr"), std::string::npos);
  EXPECT_EQ(Failures(), "");
}

// The three tool windows open beside each other on the game's stage, a
// tile selected: the image list, the detail panel and the room information.
TEST_F(StageEditorPlaybackTest, ThePanelsMatchTheirGoldenImage) {
  CObjInstance* editor = EnterWithATileSelected(1270, 710, 50);
  ASSERT_NE(editor, nullptr);
  RunTo(36);
  struct Place { int32_t window; double x, y; };
  for (const Place& p : {Place{instance::MapSpriteListWindow, 990, 20}, Place{instance::MapPartsInfoWindow, 600, 380},
                         Place{instance::RoomInfoWindow, 8, 240}}) {
    const double w = cvx::Num(cvx::Slot(editor, p.window));
    cvx::SlotOf(w, instance::Available) = 1;
    cvx::SlotOf(w, instance::PosX) = p.x;
    cvx::SlotOf(w, instance::PosY) = p.y;
  }
  RunTo(50);
  ASSERT_EQ(Selection().size(), 1u);
  const int off = GoldenChannelsOff(VX_TEST_SOURCE_DIR "/Game/golden/stage_editor_panels.png",
                                    ScreenRgba(0, 0, 1280, 720), 1280, 720);
  EXPECT_GE(off, 0);
  EXPECT_LE(off, 400) << "channels differ from the golden image";
}

// End to end, as a level designer works: the game's stage opened in the
// editor with Home, the speed 0.37 typed into layer 0's speed box of the
// room information, a chain of 40 tiles built with clicks and Control+E,
// each tile linked to the one placed after it (children before their
// parents in the tile list), Control+S; then the saved stage played. The
// speed is 0.37, and the chain hangs and turns with its root as the tile
// rule places it.
TEST_F(StageEditorPlaybackTest, ASpeedAndAChildFirstChainSurviveTheEditorAndPlay) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  cvx::Global(global::rootDir) = folder.c_str();
  cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
  std::system(("mkdir -p '" + folder + "/tmp'").c_str());
  cvx::Global(global::DevelopMode) = 1;
  const std::string saved = folder + "/data/Map/TestStage/Chain.dat";
  AnswerDialogs({Original(".dat")});
  auto tap = [&](int32_t key) {
    KeyDown(key);
    Run(1);
    KeyUp(key);
    Run(1);
  };
  tap(36);  // Home: the stage in the editor
  CObjInstance* editor = Editor();
  ASSERT_NE(editor, nullptr) << Log();
  Run(6);
  CObjInstance* s = editor;
  auto view = [&](int axis) { return cvx::Num(cvx::Var(s, axis ? vxv_view_yview : vxv_view_xview, 0)); };
  auto click = [&](double wx, double wy) {
    const int x = int(std::lround(wx)), y = int(std::lround(wy));
    MouseMove(x, y);
    Run(1);
    MouseDown(1, x, y);
    Run(1);
    MouseUp(1, x, y);
    Run(1);
  };
  // A widget's middle, in window pixels.
  auto at = [&](double widget, bool vertical) {
    CObjInstance* w = Instance_Find(int32_t(widget));
    return cvx::Num(cvx::Var(w, vertical ? vxv_y : vxv_x)) - view(vertical) +
           cvx::Num(cvx::Slot(w, vertical ? instance::Height : instance::Width)) / 2;
  };

  // The room information: layer 0's horizontal speed box, 0.37 typed, Enter.
  const double roomsButton = cvx::Num(cvx::Slot(editor, instance::MapRoomInfoButton));
  click(at(roomsButton, false), at(roomsButton, true));
  Run(6);
  CObjInstance* rooms = First(object::objMapRoomInfo);
  ASSERT_NE(rooms, nullptr);
  const double speedBox = cvx::Num(cvx::Read(cvx::Slot(rooms, instance::SpdXBox), 0));
  click(at(speedBox, false), at(speedBox, true));
  for (const char c : std::string("0.37")) {
    KeyDown(c == '.' ? 190 : c);
    Type(std::string(1, c).c_str());
    Run(1);
    KeyUp(c == '.' ? 190 : c);
    Run(1);
  }
  tap(13);
  click(at(roomsButton, false), at(roomsButton, true));  // the window closes
  Run(6);
  EXPECT_EQ(ValueText(cvx::SlotOf(speedBox, instance::Value)), "0.37");
  EXPECT_NEAR(cvx::Num(cvx::Var(s, vxv_background_hspeed, 0)), 0.37, 1e-6);

  // The chain, in tile mode with the 64 x 48 step picture, in the sky far
  // right of the stage: tile k placed, then tile k - 1 selected and linked
  // to it with Control+E over it.
  Mode(1);
  CObjInstance* panel = Instance_Find(cvx::ToInt(cvx::Slot(editor, instance::MapSpriteList)));
  cvx::Slot(panel, instance::SelectedIndex) = 2;
  for (int pan = 0; pan < 5; ++pan) {  // Space and left drags: 5,500 pixels to the right
    MouseMove(1200, 400);
    Run(1);
    KeyDown(32);
    MouseDown(1, 1200, 400);
    Run(1);
    MouseMove(100, 400);
    Run(1);
    MouseUp(1, 100, 400);
    KeyUp(32);
    Run(1);
  }
  Run(2);
  ASSERT_NEAR(view(0), 5500, 1) << view(1);
  const size_t before = Instances(object::objTile).size();
  const int n = 40;
  auto place = [&](int k) { return std::pair<double, double>{260 + 90 * (k % 10), 200 + 90 * (k / 10)}; };
  auto linkKey = [&] {
    KeyDown(17);
    KeyDown(69);
    Run(1);
    KeyUp(69);
    KeyUp(17);
    Run(1);
  };
  for (int k = 0; k < n; ++k) {
    const auto [x, y] = place(k);
    if (!Selection().empty()) click(1200, 690);  // empty ground: the selection goes
    click(x, y);                                   // and a tile is placed there
    ASSERT_EQ(Instances(object::objTile).size(), before + size_t(k) + 1)
        << k << " view " << view(0) << "," << view(1) << " sel " << Selection().size() << " over "
        << Real(First(object::objMouse), "x") << "," << Real(First(object::objMouse), "y");
    if (k == 0) continue;
    const auto [cx, cy] = place(k - 1);
    click(cx + 20, cy + 20);  // the child
    MouseMove(int(x) + 20, int(y) + 20);
    Run(1);
    linkKey();  // over its parent
  }
  ASSERT_TRUE(Running()) << Log();
  const std::vector<CObjInstance*> tiles = Instances(object::objTile);
  const std::vector<CObjInstance*> made(tiles.begin() + long(before), tiles.end());
  ASSERT_EQ(made.size(), size_t(n));
  for (int k = 0; k + 1 < n; ++k)
    ASSERT_EQ(cvx::Num(cvx::Slot(made[size_t(k)], instance::ParentBlock)), made[size_t(k) + 1]->id) << k;
  AnswerDialogs({saved});
  KeyDown(17);
  KeyDown(83);
  Run(1);
  KeyUp(83);
  KeyUp(17);
  Run(2);
  ASSERT_EQ(Real(editor, "SaveFlag"), 0) << Log();

  // Played.
  ASSERT_TRUE(PlayStage("TestStage/Chain.dat")) << Log();
  Run(2);
  CObjInstance* any = First(object::objMapCache);
  EXPECT_NEAR(cvx::Num(cvx::Var(any, vxv_background_hspeed, 0)), 0.37, 1e-6);
  const std::vector<CObjInstance*> all = Instances(object::objTile);
  ASSERT_GE(all.size(), size_t(n));
  std::vector<CObjInstance*> chain(all.end() - n, all.end());
  // Root first; the root turned by 30 degrees, and the chain with it.
  std::vector<CObjInstance*> rootFirst(chain.rbegin(), chain.rend());
  EXPECT_EQ(TileChain::LinkMismatch(rootFirst), "");
  cvx::Slot(rootFirst[0], instance::Angle) = cvx::Num(cvx::Slot(rootFirst[0], instance::Angle)) + 30;
  Run(1);
  EXPECT_EQ(TileChain::LinkMismatch(rootFirst), "");
  EXPECT_NEAR(Real(rootFirst[n - 1], "image_angle"), 30, 1e-6);
  EXPECT_EQ(Failures(), "");
}

}  // namespace

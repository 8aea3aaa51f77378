// The road of a game from the title to the stage and back after a game
// over: the character question with both answers, the play screen as it
// opens, the game-over screen and the restart with R.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "InputScript/InputScript.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

namespace {

class GameRoadTest : public GameRunTest {
 protected:
  // From the title into the stage with the given answer to the character
  // question ("yes" the first character); runs until the camera has
  // cleared.
  void Play(const std::string& answer) {
    // The title's key comes from a recording once the title has faded in;
    // the character question from the scripted answers.
    const std::string recording = folder + "/road.rec";
    std::string error;
    ASSERT_TRUE(vxinput::InputScript_Write("step 41\n  key tap 32\nstep 60\n", recording, &error)) << error;
    ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable(), {"-playback", recording}));
    cvx::Global(game::global::rootDir) = VX_GAME_ROOT_DIR;
    cvx::Global(game::global::tempDir) = folder.c_str();
    AnswerDialogs({answer});
    ASSERT_TRUE(Step(42));
    EXPECT_EQ(Real(First(game::object::objVarnuTitle), "Loading"), 1);
    for (int i = 0; i < 10 && Run_RoomIndex != game::room::rmStageMain; ++i) ASSERT_TRUE(Step(1));
    ASSERT_EQ(Run_RoomIndex, game::room::rmStageMain) << errors;
    ASSERT_TRUE(Step(30)) << errors;
    player = Tgt(GlobalReal("PlayerDoll"));
    ASSERT_NE(player, nullptr);
  }
  CObjInstance* Tgt(double id) {
    for (CObjInstance* d : Instances(game::object::objDoll))
      if (Real(d, "id") == id) return d;
    return nullptr;
  }
  // The frame-time meter shows measured times: hidden for the goldens.
  void Golden(const char* name) {
    for (CObjInstance* m : Instances(game::object::objProcessMeter)) m->visible = false;
    ASSERT_TRUE(Step(1));
    const std::vector<uint8_t> rgba = ScreenRgba(0, 0, 1280, 720);
    const std::string golden = std::string(VX_TEST_SOURCE_DIR "/Game/data/") + name;
    const int off = GoldenChannelsOff(golden, rgba, 1280, 720);
    ASSERT_GE(off, 0);
    EXPECT_LE(off, 2000) << "pixels differ from " << golden;
  }
  // Instances of an object, switched off or not.
  int All(int32_t object) {
    int n = 0;
    Instance_ForEach([&](CObjInstance* i) { n += i->objectIndex == object && !i->removed; });
    return n;
  }
  CObjInstance* player = nullptr;
};

struct Answer {
  const char* answer;
  const char* rig;
  int32_t controller;
};

// Either answer gives its rig, operated by its controller, on team 1, the
// cameras following it.
TEST_F(GameRoadTest, EachAnswerGivesItsCharacter) {
  for (const Answer& a : {Answer{"yes", "Dov", game::object::objNemController},
                          Answer{"no", "Diruvad", game::object::objDiruvadController}}) {
    SCOPED_TRACE(a.answer);
    Play(a.answer);
    EXPECT_NE(debug.find("Dialog answer for question \"Yes...[Dov]  No...[Vevazave]\""), std::string::npos);
    CObjInstance* data = nullptr;
    for (CObjInstance* d : Instances(game::object::objDollData))
      if (Real(d, "id") == Real(player, "Data")) data = d;
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(cvx::Eq(Value(data, "DollName"), a.rig));
    EXPECT_EQ(Real(player, "Team"), 1);
    const std::vector<CObjInstance*> controllers = Instances(a.controller);
    ASSERT_FALSE(controllers.empty());
    bool operated = false;
    for (CObjInstance* c : controllers)
      operated |= Real(c, "CtrlTarget") == Real(player, "id") && Real(c, "IsOperation") == 1;
    EXPECT_TRUE(operated);
    for (CObjInstance* cam : Instances(game::object::objCamera)) EXPECT_EQ(Real(cam, "TARGET"), Real(player, "id"));
    End();
  }
}

// A newcomer who only holds Right from the start, with either character:
// the ledges take him down to the lower ground short of the trap's
// plateau, among the enemies there, and its steps stop him below it with
// the trap in the view; the trap never seizes him (whatever the enemies do
// to him meanwhile).
TEST_F(GameRoadTest, HoldingRightFromTheStartStopsBelowTheTrapInView) {
  for (const char* answer : {"yes", "no"}) {
    SCOPED_TRACE(answer);
    Play(answer);
    CObjInstance* trapCtrl = First(game::object::objSokusiWana);
    ASSERT_NE(trapCtrl, nullptr);
    CObjInstance* trap = Instance_Find(int32_t(Real(trapCtrl, "CtrlTarget")));  // switched off or not
    ASSERT_NE(trap, nullptr);
    const double trapX = Real(trap, "x");
    Room_SetDrawFlag(false);  // the game's state does not depend on its drawing
    KeyDown(39);
    double lastX = -1, nearestEnemy = 1e9;
    int still = 0, seized = -1, step = 0;
    for (; step < 1800 && still < 90 && seized < 0; ++step) {
      ASSERT_TRUE(Step(1)) << errors;
      if (Real(trap, "BindChild") == Real(player, "id") || GlobalReal("ForceGameOver") > 0.5) seized = step;
      for (CObjInstance* e : Instances(game::object::objTestEnemy))
        if (CObjInstance* r = Instance_Find(int32_t(Real(e, "MyDoll"))))
          if (std::fabs(Real(r, "y") - Real(player, "y")) < 100)
            nearestEnemy = std::min(nearestEnemy, std::fabs(Real(r, "x") - Real(player, "x")));
      const double x = Real(player, "x");
      still = std::fabs(x - lastX) < 1 && Real(player, "isAir") < 0.5 ? still + 1 : 0;
      lastX = x;
    }
    KeyUp(39);
    Room_SetDrawFlag(true);
    EXPECT_EQ(seized, -1) << "the trap seized the player at step " << seized;
    EXPECT_GE(still, 90) << "still walking after " << step << " steps, at " << lastX;
    // Stopped on the lower ground below the plateau, out of the trap's
    // reach (128 either side), having met the enemies there.
    EXPECT_GT(Real(player, "y"), 2900);
    EXPECT_LT(lastX, trapX - 128 - 200);
    EXPECT_LT(nearestEnemy, 100);
    // The trap is in the view while he stands there.
    CObjInstance* cam = First(game::object::objCamera);
    ASSERT_NE(cam, nullptr);
    const double vx = Real(cam, "view_xview", 0), vw = Real(cam, "view_wview", 0);
    EXPECT_GT(trapX, vx);
    EXPECT_LT(trapX, vx + vw);
    End();
  }
}

// (The stage as it opens, with the HP meter, is the stage loader's golden.)
// HP 0 gives one game-over
// screen, faded in over 20 steps; R fades the camera out and, ten steps
// later, the player stands again at the start with full HP.
TEST_F(GameRoadTest, PlayGameOverAndRestart) {
  Play("yes");
  // The player starts where the stage file says (the room's own marker
  // moved there too).
  const std::vector<CObjInstance*> records = Instances(game::object::objMapData);
  ASSERT_EQ(records.size(), 2u);
  const double startX = Real(records[1], "StartPositionX"), startY = Real(records[1], "StartPositionY");
  EXPECT_EQ(Real(player, "x"), startX);
  EXPECT_NEAR(Real(player, "y"), startY, 40);
  const double hpMax = Real(player, "HP");
  cvx::Slot(player, game::instance::HP) = 0;
  for (int i = 0; i < 60 && Instances(game::object::objGameOver).empty(); ++i) ASSERT_TRUE(Step(1)) << errors;
  ASSERT_EQ(Instances(game::object::objGameOver).size(), 1u);
  ASSERT_TRUE(Step(25));
  EXPECT_EQ(Instances(game::object::objGameOver).size(), 1u);
  EXPECT_EQ(Real(First(game::object::objGameOver), "image_alpha"), 1);
  Golden("game_over.png");
  KeyDown(82);
  ASSERT_TRUE(Step(1));
  KeyUp(82);
  ASSERT_TRUE(Step(11));
  EXPECT_TRUE(Instances(game::object::objGameOver).empty());
  ASSERT_EQ(Tgt(GlobalReal("PlayerDoll")), player);
  EXPECT_EQ(Real(player, "HP"), hpMax);
  // Back at the stage's start.
  EXPECT_EQ(Real(player, "x"), startX);
  EXPECT_NEAR(Real(player, "y"), startY, 40);
  EXPECT_EQ(Run_RoomIndex, game::room::rmStageMain);
  // The stage is as it was at the start: the player, the six first enemies
  // and the trap (most of them far outside the view), each driven once.
  const int rigs = All(game::object::objDoll);
  EXPECT_EQ(rigs, 8);
  EXPECT_EQ(All(game::object::objTestEnemy), 6);
  EXPECT_EQ(All(game::object::objSokusiWana), 1);
  // A second game over and restart leaves the same.
  cvx::Slot(player, game::instance::HP) = 0;
  for (int i = 0; i < 60 && Instances(game::object::objGameOver).empty(); ++i) ASSERT_TRUE(Step(1));
  KeyDown(82);
  ASSERT_TRUE(Step(1));
  KeyUp(82);
  ASSERT_TRUE(Step(12));
  EXPECT_EQ(All(game::object::objDoll), rigs);
  EXPECT_EQ(All(game::object::objTestEnemy), 6);
  EXPECT_EQ(All(game::object::objSokusiWana), 1);
}

}  // namespace

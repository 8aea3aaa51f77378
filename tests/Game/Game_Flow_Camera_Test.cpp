// The camera of the game: the shake of Quake step by step, the fade of the
// first frames (the follow: Game_CodeExample_Test).
#include <string>
#include <vector>

#include "Game/Game_Golden.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

namespace {

using namespace cvx;
using namespace game;

class GameCameraTest : public GameRunTest {
 protected:
  CObjInstance* StartWithCamera() {
    if (!StartFile(VX_GAME_DESCRIPTION, Game_LinkTable())) return nullptr;
    return Instance_Find(Instance_Create(0, 0, object::objCamera));
  }
  // The factor after each of the next n steps.
  std::vector<double> Factors(CObjInstance* camera, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
      Step(1);
      out.push_back(Num(Slot(camera, instance::factor)));
    }
    return out;
  }
  void Quake(CObjInstance* camera, double strength, double duration) {
    CObjInstance* self = camera;
    CObjInstance* other = camera;
    Call(cvx_Script_Quake, &self, &other, strength, duration);
  }
};

TEST_F(GameCameraTest, QuakeRisesHoldsAndDiesAway) {
  CObjInstance* camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(Step(1));
  Quake(camera, 3, 2);
  EXPECT_EQ(Factors(camera, 11), (std::vector<double>{3.5, 4, 3.5, 3, 2.5, 2, 1.5, 1, 0.5, 0, 0}));
  Quake(camera, 15, 3);
  EXPECT_EQ(Factors(camera, 1), std::vector<double>{10});
  Step(30);
  Quake(camera, 0.3, 1);
  const std::vector<double> small = Factors(camera, 4), expected = {0.8, 0.3, -0.2, 0};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(small[i], expected[i], 1e-9) << i;
}

TEST_F(GameCameraTest, TheFirstFrameIsAlmostBlackAndTheCoverGoesIn20Steps) {
  CObjInstance* camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(Step(1));
  EXPECT_DOUBLE_EQ(Num(Slot(camera, instance::Fade)), 0.95);
  ASSERT_TRUE(Step(19));
  EXPECT_NEAR(Num(Slot(camera, instance::Fade)), 0, 1e-9);
}

// Delete held: the debug overlay prints its columns (no player rig: the
// last counter is 0) without disturbing the frame.
TEST_F(GameCameraTest, TheDebugOverlayDrawsWhileDeleteIsHeld) {
  CObjInstance* camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  Instance_Destroy(First(object::objVarnuTitle));  // any key would start the game
  // White text on the black room: the overlay's lines show as bands of
  // light pixels, nine counters in the first column and the two cache
  // titles (their caches empty) in the third, from 8 pixels below the
  // hit-point panel's height and 8 from the left edge.
  CObjInstance* self = camera;
  const int top = cvx::ToInt(Builtin(&self, &self, vxf_sprite_get_height, sprite::sprMeter)) + 8;
  ASSERT_GT(top, 90);
  auto bands = [&](int x0, int w) {
    const int h = 200;
    const std::vector<uint8_t> rgba = ScreenRgba(x0, top, w, h);
    int n = 0;
    bool lit = false;
    for (int y = 0; y < h && rgba.size() == size_t(w * h * 4); ++y) {
      bool on = false;
      for (int x = 0; x < w && !on; ++x) on = rgba[size_t((y * w + x) * 4)] > 128;
      n += on && !lit;
      lit = on;
    }
    return n;
  };
  KeyDown(46);
  EXPECT_TRUE(Step(3)) << errors;
  EXPECT_EQ(bands(8, 40), 9);
  EXPECT_EQ(bands(136, 100), 2);
  KeyUp(46);
  EXPECT_TRUE(Step(1));
  EXPECT_EQ(bands(8, 40), 0);
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

}  // namespace

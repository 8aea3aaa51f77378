// Skeleton sprites drawn on a real device: two poses against their golden
// images, time and frame drawing agreeing, attachments made from sprite
// frames, and the bounding polygons drawn as lines.
#include <gtest/gtest.h>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Platform/Console.h"
#include "Skeleton/Skeleton_TestSupport.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Sprite_TestSupport.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

class SkeletonDraw : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    vxbuilder::GameDef g = SpriteTest_Game();
    g.sprites.push_back(SkeletonTest_SpriteDef("sprStickman"));
    vxbuilder::SpriteDef dot;
    dot.name = "sprDot";
    dot.frames = {SpriteTest_Image(4, 4, 0xFFFF0000u)};  // blue
    g.sprites.push_back(dot);
    game = new LoadedGame(g);
    ASSERT_TRUE(game->ok) << game->error;
    skeleton = Sprite_Data(0)->m_skeleton;
    ASSERT_NE(skeleton, nullptr);
    Graphics_SetVisibleRect(0, 0, kWidth - 1, kHeight - 1);
    rel_csol.SetCapture(&output);
    BeginBlackFrame();
  }
  void TearDown() override {
    rel_csol.SetCapture(nullptr);
    delete game;
    GraphicsDeviceTest::TearDown();
  }
  std::vector<uint32_t> Finish() {
    GraphicsFlush();
    std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    return s;
  }
  LoadedGame* game = nullptr;
  const CSkeletonSprite* skeleton = nullptr;
  std::string output;
};

}  // namespace

TEST_F(SkeletonDraw, WavingAtTheStartMatchesItsGolden) {
  skeleton->Draw("wave", nullptr, 0, 32, 60, 1, 1, 0, 0xFFFFFF, 1);
  const std::vector<uint32_t> s = Finish();
  EXPECT_EQ(Pixel(s, 32, 40), 0xFFDC2828u);  // the body
  EXPECT_EQ(Pixel(s, 32, 29), 0xFFFFFFFFu);  // its collar on top
  EXPECT_EQ(Pixel(s, 30, 20), 0xFF28C83Cu);  // the head of the default skin
  EXPECT_EQ(Pixel(s, 32, 61), kBlack);
  SpriteTest_ExpectGolden("Sprite", "skeleton_wave", s, kWidth, kHeight);
}

TEST_F(SkeletonDraw, WalkingMirroredTurnedInTheBlueSkinMatchesItsGolden) {
  // No room: 30 frames a second, so frame 30 is one second into the walk.
  skeleton->Draw("walk", "blue", 30, 32, 60, -1, 1, 15, 0xFFFFFF, 1);
  const std::vector<uint32_t> s = Finish();
  SpriteTest_ExpectGolden("Sprite", "skeleton_walk_blue", s, kWidth, kHeight);
}

TEST_F(SkeletonDraw, TimeAtTheDurationDrawsFrameZeroOfTheNextLoop) {
  EXPECT_EQ(skeleton->FrameAtTime("walk", 2), 60);
  skeleton->DrawTime("walk", nullptr, 2, 32, 60, 1, 1, 0, 0xFFFFFF, 1);
  const std::vector<uint32_t> byTime = Finish();
  BeginBlackFrame();
  skeleton->Draw("walk", nullptr, 0, 32, 60, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Finish(), byTime);
  BeginBlackFrame();
  skeleton->DrawTime("walk", nullptr, 1, 32, 60, 1, 1, 0, 0xFFFFFF, 1);
  const std::vector<uint32_t> second = Finish();
  BeginBlackFrame();
  skeleton->Draw("walk", nullptr, 30, 32, 60, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Finish(), second);
  EXPECT_NE(second, byTime);
}

TEST_F(SkeletonDraw, AttachmentsMadeFromSpriteFrames) {
  CSkeletonInstance pose(skeleton);
  ASSERT_TRUE(pose.Ok());
  pose.CreateAttachment("dot", Sprite_Data(1), 0, 0, 6, 2, 2, 0);
  pose.CreateAttachment("bad", Sprite_Data(0), 0, 0, 0, 1, 1, 0);  // a skeleton has no frames
  EXPECT_NE(output.find("ERROR: Sprite 'sprStickman' is not valid for use as an attachment\n"), std::string::npos)
      << output;
  ASSERT_EQ(pose.attachments.size(), 1u);
  pose.SetAttachment("head", "dot");
  EXPECT_EQ(pose.GetAttachment("head"), "dot");
  pose.Pose(0, 32, 60, 1, 1, 0, nullptr);
  pose.SendAttachments(0xFFFFFF, 1);
  const std::vector<uint32_t> s = Finish();
  // An 8 x 8 blue square centred 6 above the head bone (32, 28).
  EXPECT_EQ(Pixel(s, 32, 22), 0xFF0000FFu);
  EXPECT_EQ(Pixel(s, 29, 19), 0xFF0000FFu);
  EXPECT_EQ(Pixel(s, 32, 17), kBlack);
  EXPECT_EQ(Pixel(s, 32, 40), 0xFFDC2828u);  // the rest as before
}

TEST_F(SkeletonDraw, TheBoundingPolygonIsDrawnAsLines) {
  Draw_SetColour(0x00FF00);
  skeleton->DrawCollision(nullptr, 0, 32, 60, 1, 1, 0);
  const std::vector<uint32_t> s = Finish();
  // The hit box spans x 24..40 and y 28..52: lines round it, none inside.
  int lit = 0;
  for (uint32_t p : s) lit += p != kBlack;
  EXPECT_GT(lit, 60);
  EXPECT_EQ(Pixel(s, 32, 40), kBlack);
  bool left = false;
  for (int x = 23; x <= 25; ++x) left = left || Pixel(s, x, 40) == 0xFF00FF00u;
  EXPECT_TRUE(left);
}

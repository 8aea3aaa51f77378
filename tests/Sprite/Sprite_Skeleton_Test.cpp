// Skeleton sprites in a running game (no window): loading from the data file
// and from files, frames mapped to animation time at the room speed, the
// pose event, copies, and collisions against the bounding polygons.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "Object/Object_GameFixture.h"
#include "Object/Object_Sprite.h"
#include "Graphics/Graphics_Draw.h"
#include "Skeleton/Skeleton_TestSupport.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Motion/Motion_Collision.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

LinkTable s_t;
// Appends one tagged line to EventLog for each call, so a test can count raises and see which
// instance they came from. The event number must match the 58 listed for objPuppet in
// SkeletonGame.
CVX_EVENT_IN(s_t, objPuppet, Other, 58) { LogEvent(Tag("Pose58", *self)); }

// Indices follow the push order in SkeletonGame, so a sprite inserted there shifts them. sprRail
// comes last and is reached as plain 3.
enum : int32_t { SPR_STICKMAN, SPR_BROKEN, SPR_DOT };

vxbuilder::GameDef SkeletonGame() {
  vxbuilder::GameDef g;
  g.sprites.push_back(SkeletonTest_SpriteDef("sprStickman"));
  // The array is left open, so parsing the text fails before any bone is read.
  g.sprites.push_back(SkeletonTest_SpriteDef("sprBroken", "{ \"bones\": ["));
  vxbuilder::SpriteDef dot;
  dot.name = "sprDot";
  dot.frames = {vxbuilder::Image::Blank(4, 4, 0xFFFFFFFFu)};
  g.sprites.push_back(dot);
  // A skeleton with a path constraint, which its format never had: refused,
  // naming the feature and the sprite.
  std::string rail = SkeletonTest_File("stickman.json");
  // The extra array goes in just before the "skins" key, which keeps the text valid JSON. The
  // refusal then comes from the feature, not from a syntax error.
  rail.insert(rail.find("\"skins\""), "\"path\": [ { \"name\": \"rail\", \"bones\": [ \"arm\" ] } ],\n");
  g.sprites.push_back(SkeletonTest_SpriteDef("sprRail", rail));
  AddObject(g, "objPuppet", -1, {{7, 58}});
  // The 60 is the room speed that the frame tests count on: two seconds of animation make 120
  // frames.
  AddRoom(g, "rmTest", {}, nullptr, 60);
  return g;
}

class SkeletonSprite : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Start(SkeletonGame(), s_t);
    puppet = Make(0, 50, 100);
    ASSERT_NE(puppet, nullptr);
    puppet->spriteIndex = SPR_STICKMAN;
    // Anything logged while the game started is dropped, so the tests count from zero.
    EventLog().clear();
  }
  void TearDown() override {
    // A test may leave the puppet set as the drawn instance. It is cleared before the base fixture
    // takes the game down, so no pointer to the puppet stays behind.
    Draw_SetDrawnInstance(nullptr);
    GameFixture::TearDown();
  }
  // Looks the pose up on each call instead of keeping a pointer, because a change, replacement or
  // deletion of the sprite drops the old pose. Null means the current sprite has no usable
  // skeleton.
  CSkeletonInstance* Pose() { return Skeleton_PoseOf(puppet); }
  CObjInstance* puppet = nullptr;
};

}  // namespace

TEST_F(SkeletonSprite, TheDataFileGivesSkeletonSpritesAndRefusesBrokenOnes) {
  const CSprite* s = Sprite_Data(SPR_STICKMAN);
  EXPECT_EQ(s->m_type, SPRITE_TYPE_SKELETON);
  EXPECT_EQ(s->m_frameCount, INT32_MAX);
  ASSERT_NE(s->m_skeleton, nullptr);
  EXPECT_TRUE(s->m_skeleton->Complete());
  EXPECT_EQ(s->m_skeleton->data->animations.size(), 2u);
  const CSprite* broken = Sprite_Data(SPR_BROKEN);
  EXPECT_EQ(broken->m_type, SPRITE_TYPE_SKELETON);
  EXPECT_EQ(broken->m_skeleton, nullptr);
  EXPECT_NE(debug.find("Error: skeleton \"sprBroken\": the skeleton text is not JSON"), std::string::npos) << debug;
  EXPECT_EQ(Sprite_Data(3)->m_skeleton, nullptr);
  const std::string rail =
      "Error: skeleton \"sprRail\": path constraints are not part of the skeleton format this runner reads\n";
  EXPECT_NE(debug.find(rail), std::string::npos) << debug;
  // The first and the last match are at the same place, so the message was written exactly once.
  EXPECT_EQ(debug.find(rail), debug.rfind(rail));
  // An instance showing the broken skeleton has no pose and draws nothing.
  puppet->spriteIndex = SPR_BROKEN;
  EXPECT_EQ(Pose(), nullptr);
  // Nothing is checked after this call; the test passes here if drawing a sprite with a null
  // skeleton simply returns.
  SpriteDraw(broken, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
}

TEST_F(SkeletonSprite, FramesMapToAnimationTimeAtTheRoomSpeed) {
  EXPECT_EQ(Skeleton_FramesPerLoop(2), 120);
  CSkeletonInstance* pose = Pose();
  ASSERT_NE(pose, nullptr);
  pose->SetAnimation("walk");
  struct Step {
    int frame;
    double time;
  } steps[] = {{0, 0}, {30, 0.5}, {119, 119.0 / 60}, {1, 121.0 / 60}};  // 119 to 1 is two frames on
  for (const Step& s : steps) {
    // Each call moves the track on by the frames passed since the previous call, so the steps
    // depend on their order. From 119 to 1 in a loop of 120 is 1 - 119 + 120 = 2 frames, and the
    // time reaches 121 / 60 rather than falling back to 1 / 60.
    pose->Pose(s.frame, 50, 100, 1, 1, 0, nullptr);
    EXPECT_NEAR(pose->state->tracks[0].time, s.time, 1e-4) << s.frame;
  }
  const CSkeletonSprite* skeleton = Sprite_Data(SPR_STICKMAN)->m_skeleton;
  EXPECT_EQ(skeleton->FrameAtTime("walk", 2), 120);  // frame 0 of the next loop
  EXPECT_EQ(skeleton->FrameAtTime("walk", 0.5f), 30);
  EXPECT_EQ(skeleton->FrameAtTime(nullptr, 0.5f), 30);  // the first animation lasts 1 s
  // The room is kept and put back at the end, since the fixture's teardown still runs on this
  // game.
  CGameRoom* room = Run_Room;
  Run_SetRoom(nullptr);  // no room: 30 frames a second
  EXPECT_EQ(Skeleton_FramesPerLoop(2), 60);
  // 1.01 s at 30 frames a second is 30.3, which gives 30 whole frames.
  EXPECT_EQ(Skeleton_FramesPerLoop(1.01f), 30);
  Run_SetRoom(room);
}

TEST_F(SkeletonSprite, EachDrawOfTheDrawnInstanceRaisesItsPoseEvent) {
  const CSprite* s = Sprite_Data(SPR_STICKMAN);
  // While an instance is set as drawn, SpriteDraw poses that instance's own skeleton, and that is
  // what raises the event.
  Draw_SetDrawnInstance(puppet);
  SpriteDraw(s, 0, 50, 100, 1, 1, 0, 0xFFFFFF, 1);
  SpriteDraw(s, 0, 50, 100, 1, 1, 0, 0xFFFFFF, 1);  // nothing changed: raised again
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("Pose58", puppet), Tag("Pose58", puppet)}));
  // Outside an instance's draw a temporary pose is drawn: no event.
  Draw_SetDrawnInstance(nullptr);
  SpriteDraw(s, 0, 50, 100, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(EventLog().size(), 2u);
}

TEST_F(SkeletonSprite, ANegativeScaleFlipsAndTheRootScaleStaysPositive) {
  CSkeletonInstance* pose = Pose();
  ASSERT_NE(pose, nullptr);
  // The sign and the size of the scale are kept apart: -2 becomes flipX with a root scale of 2.
  pose->Pose(0, 50, 100, -2, 1, 0, nullptr);
  EXPECT_TRUE(pose->skeleton->flipX);
  EXPECT_FALSE(pose->skeleton->flipY);
  EXPECT_FLOAT_EQ(pose->skeleton->bones[0].scaleX, 2);
  // The arm reaches left of the root once mirrored.
  EXPECT_FLOAT_EQ(pose->skeleton->bones[pose->data->FindBone("arm")].worldX, 50 - 12);
  pose->Pose(0, 50, 100, 1, -1, 30, nullptr);
  EXPECT_FALSE(pose->skeleton->flipX);
  EXPECT_TRUE(pose->skeleton->flipY);
  EXPECT_FLOAT_EQ(pose->skeleton->bones[0].scaleY, 1);
  EXPECT_FLOAT_EQ(pose->skeleton->bones[0].rotation, 30);
  // y grows downwards, so an upright hip lies above the root at a y below 100, and the flip
  // carries it past 100.
  EXPECT_GT(pose->skeleton->bones[pose->data->FindBone("hip")].worldY, 100);  // upside down
}

TEST_F(SkeletonSprite, CopiesKeepAnimationSkinAttachmentsAndPlace) {
  CSkeletonInstance* pose = Pose();
  ASSERT_NE(pose, nullptr);
  pose->SetAnimation("walk");
  pose->SetSkin("blue");
  // A null name empties the slot, which then reads back as an empty string on the copy.
  pose->SetAttachment("head", nullptr);
  pose->SetMix("walk", "wave", 0.3f);
  pose->drawBounds = true;
  // The pose is placed at x 70 while the puppet itself stands at 50, so the copy's 70 can only
  // come from the pose.
  pose->Pose(12, 70, 80, 1, 1, 0, nullptr);
  CObjInstance* copy = Instance_Find(Instance_Copy(puppet, false));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->skeleton, nullptr);
  const CSkeletonInstance& c = *copy->skeleton;
  EXPECT_EQ(c.GetAnimationName(0), "walk");
  EXPECT_EQ(c.GetSkinName(), "blue");
  EXPECT_EQ(c.GetAttachment("head"), "");
  EXPECT_EQ(c.GetAttachment("arm"), "arm");  // keyed by walk
  EXPECT_TRUE(c.drawBounds);
  EXPECT_EQ(c.frame, 12);
  EXPECT_FLOAT_EQ(c.skeleton->x, 70);
  EXPECT_FLOAT_EQ(c.stateData->mixes.at({"walk", "wave"}), 0.3f);
}

TEST_F(SkeletonSprite, AnotherSpriteDropsThePose) {
  ASSERT_NE(Pose(), nullptr);
  puppet->spriteIndex = SPR_DOT;
  EXPECT_EQ(Pose(), nullptr);
  // Asking for the pose with a plain sprite showing also clears the instance's own pointer, not
  // just the returned value.
  EXPECT_EQ(puppet->skeleton, nullptr);
}

TEST_F(SkeletonSprite, CollisionsAgainstTheBoundingPolygons) {
  CSkeletonInstance* pose = Pose();
  ASSERT_NE(pose, nullptr);
  // Posed at (50, 100) the hit box covers x 42..58 and y 68..92.
  SpriteRect box{};
  ASSERT_TRUE(pose->GetBoundingBox(&box, 0, 50, 100, 1, 1, 0));
  EXPECT_EQ(box.left, 42);
  EXPECT_EQ(box.top, 68);
  EXPECT_EQ(box.right, 58);
  EXPECT_EQ(box.bottom, 92);
  // Supplies the placement shared by the checks below: frame 0 at (50, 100), unscaled and
  // unturned. Each inner lambda adds only the shape it tests.
  auto at = [&](auto test) { return test(0, 50.0f, 100.0f, 1.0f, 1.0f, 0.0f); };
  EXPECT_TRUE(at([&](int f, float x, float y, float a, float b, float c) { return pose->PointCollision(f, x, y, a, b, c, 50, 80); }));
  EXPECT_FALSE(at([&](int f, float x, float y, float a, float b, float c) { return pose->PointCollision(f, x, y, a, b, c, 50, 95); }));
  EXPECT_TRUE(at([&](int f, float x, float y, float a, float b, float c) { return pose->LineCollision(f, x, y, a, b, c, 30, 80, 70, 80); }));
  // This rectangle's diagonal runs from (40, 60) to (60, 100) and passes through (50, 80), inside
  // the hit box.
  EXPECT_TRUE(at([&](int f, float x, float y, float a, float b, float c) { return pose->RectangleCollision(f, x, y, a, b, c, 40, 60, 60, 100); }));
  // The polygon lies wholly inside this rectangle, away from its diagonal.
  EXPECT_FALSE(at([&](int f, float x, float y, float a, float b, float c) { return pose->RectangleCollision(f, x, y, a, b, c, 40, 0, 140, 100); }));
  EXPECT_TRUE(at([&](int f, float x, float y, float a, float b, float c) { return pose->EllipseCollision(f, x, y, a, b, c, 40, 70, 60, 90); }));
  EXPECT_FALSE(at([&](int f, float x, float y, float a, float b, float c) { return pose->EllipseCollision(f, x, y, a, b, c, 100, 100, 120, 120); }));
  EXPECT_TRUE(pose->EllipseCollision(0, 50, 100, 1.5f, 1.5f, 20, 40, 70, 60, 90));  // scaled and turned
  CObjInstance* other = Make(0, 0, 0);
  other->spriteIndex = SPR_STICKMAN;
  CSkeletonInstance* second = Skeleton_PoseOf(other);
  ASSERT_NE(second, nullptr);
  // At x 60 the second hit box covers 52..68 and overlaps 42..58. At x 200 it covers 192..208 and
  // is clear. The places come from the arguments, not from where the instances stand.
  EXPECT_TRUE(pose->SkeletonCollision(0, 50, 100, 1, 1, 0, second, 0, 60, 100, 1, 1, 0));
  EXPECT_FALSE(pose->SkeletonCollision(0, 50, 100, 1, 1, 0, second, 0, 200, 100, 1, 1, 0));
  const CSprite* dot = Sprite_Data(SPR_DOT);
  EXPECT_TRUE(pose->SpriteCollision(0, 50, 100, 1, 1, 0, dot, 0, SpriteRect{48, 78, 51, 81}, 48, 78, 1, 1, 0));
  EXPECT_FALSE(pose->SpriteCollision(0, 50, 100, 1, 1, 0, dot, 0, SpriteRect{100, 100, 103, 103}, 100, 100, 1, 1, 0));
  // The same place that hit with the dot misses with a null sprite, so the null alone decides the
  // result.
  EXPECT_FALSE(pose->SpriteCollision(0, 50, 100, 1, 1, 0, nullptr, 0, SpriteRect{48, 78, 51, 81}, 48, 78, 1, 1, 0));
}

TEST_F(SkeletonSprite, AJsonFileLoadsWithTheAtlasBesideIt) {
  SpriteLoadOptions o;
  const std::string path = std::string(VX_TEST_SOURCE_DIR) + "/Sprite/data/stickman.json";
  const int32_t index = Sprite_Add(path.c_str(), o);
  ASSERT_GE(index, 0);
  const CSprite* s = Sprite_Data(index);
  EXPECT_EQ(s->m_type, SPRITE_TYPE_SKELETON);
  EXPECT_EQ(s->m_frameCount, INT32_MAX);
  ASSERT_NE(s->m_skeleton, nullptr);
  EXPECT_TRUE(s->m_skeleton->Complete());
  for (const char* line : {"First region name: body, x: 0, y: 0\n", "First page name: stickman.png, size: 64, 32\n",
                           "Default skin name: default\n"})
    EXPECT_NE(debug.find(line), std::string::npos) << line << debug;
  // A ".json" that is no skeleton is tried as an image, and fails as one.
  EXPECT_EQ(Sprite_Add((std::string(VX_TEST_SOURCE_DIR) + "/Sprite/data/missing.json").c_str(), o), -1);
}

TEST_F(SkeletonSprite, AFileOfWhatTheFormatNeverHadIsRefusedNamingTheFile) {
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/vx_skeleton_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base = std::string(dir) + "/clipped";
  std::string json = SkeletonTest_File("stickman.json");
  const std::string box = "\"type\": \"boundingbox\"";
  json.replace(json.find(box), box.size(), "\"type\": \"clipping\"");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Sprite_Add reads it.
  std::ofstream(base + ".json", std::ios::binary) << json;
  // The matching atlas is written too, so a missing atlas cannot be the reason for the refusal.
  std::ofstream(base + ".atlas", std::ios::binary) << SkeletonTest_File("stickman.atlas");
  SpriteLoadOptions o;
  EXPECT_EQ(Sprite_Add((base + ".json").c_str(), o), -1);
  const std::string line =
      "Error: skeleton \"" + base + ".json\": clipping attachments are not part of the skeleton format this runner reads\n";
  EXPECT_NE(debug.find(line), std::string::npos) << debug;
  std::filesystem::remove_all(dir);
}

TEST_F(SkeletonSprite, InstancesCollideThroughTheBoundingPolygons) {
  // At (50, 100) the hit box covers x 42..58 and y 68..92, and so does the
  // instance's box.
  const SpriteRect box = Collision_Box(puppet);
  EXPECT_EQ(box.left, 42);
  EXPECT_EQ(box.bottom, 92);
  EXPECT_TRUE(Collision_Point(puppet, 50, 80, true));
  EXPECT_FALSE(Collision_Point(puppet, 50, 95, true));
  EXPECT_TRUE(Collision_Line(puppet, 0, 80, 100, 80, true));
  // Unlike RectangleCollision on the pose, this instance test also counts a polygon lying wholly
  // inside the rectangle.
  EXPECT_TRUE(Collision_Rectangle(puppet, 0, 0, 200, 200, true));  // wholly inside
  EXPECT_TRUE(Collision_Circle(puppet, 50, 80, 3, true));
  CObjInstance* other = Make(0, 60, 100);
  other->spriteIndex = SPR_STICKMAN;
  EXPECT_TRUE(Collision_Instances(puppet, other));
  other->x = 75;
  // Fields are assigned directly here, so the cached box has to be marked stale by hand. At x 75
  // the hit box covers 67..83, clear of the puppet's right edge at 58.
  other->bboxDirty = true;
  EXPECT_FALSE(Collision_Instances(puppet, other));
  // Turned, the polygon leaves the corners of its box empty.
  puppet->imageAngle = 45;
  puppet->bboxDirty = true;
  const SpriteRect turned = Collision_Box(puppet);
  CObjInstance* dot = Make(0, float(turned.left), float(turned.top));
  dot->spriteIndex = SPR_DOT;
  // Checked in both orders, since either the skeleton or the plain sprite may be the first
  // argument.
  EXPECT_FALSE(Collision_Instances(puppet, dot));
  EXPECT_FALSE(Collision_Instances(dot, puppet));
  // The body reaches from 8 to 32 pixels out from the origin, and the turn of 45 degrees points it
  // up and left. An offset of (-20, -20) is about 28.3 pixels along that line, so it lies on the
  // body.
  dot->x = 50 - 20, dot->y = 100 - 20;  // on the turned body
  dot->bboxDirty = true;
  EXPECT_TRUE(Collision_Instances(dot, puppet));
  // Frames move the box with the animation: the walk turns the hip.
  puppet->imageAngle = 0;
  Skeleton_PoseOf(puppet)->SetAnimation("walk");
  puppet->imageIndex = 60;  // one second in: 20 degrees
  EXPECT_NE(Collision_Box(puppet).left, box.left);
}

TEST_F(SkeletonSprite, APoseNeverOutlivesItsSkeleton) {
  ASSERT_NE(Pose(), nullptr);
  // A skin other than the default marks this pose, so a pose rebuilt after the replacement can be
  // told from it.
  Pose()->SetSkin("blue");
  SpriteLoadOptions o;
  const std::string path = std::string(VX_TEST_SOURCE_DIR) + "/Sprite/data/stickman.json";
  ASSERT_TRUE(Sprite_Replace(SPR_STICKMAN, path.c_str(), o));
  ASSERT_NE(Pose(), nullptr);
  EXPECT_EQ(Pose()->GetSkinName(), "default");  // made anew on the new skeleton
  ASSERT_TRUE(Sprite_Delete(SPR_STICKMAN));
  CObjInstance* copy = Instance_Find(Instance_Copy(puppet, false));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->skeleton, nullptr);
  EXPECT_EQ(puppet->skeleton, nullptr);
  // This point hits while the skeleton exists; with the sprite deleted there is nothing left to
  // hit.
  EXPECT_FALSE(Collision_Point(puppet, 50, 80, true));
}

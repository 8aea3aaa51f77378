// Posing the test skeleton: world transforms, curves, timelines, mixing,
// skins, attachment vertices, the bounding polygons and events reaching the
// state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Skeleton/Skeleton_Pose.h"
#include "Skeleton/Skeleton_State.h"
#include "Skeleton/Skeleton_TestSupport.h"

using namespace skel;

namespace {

class SkeletonPose : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(s.data, nullptr) << s.error; }
  SkeletonTest_Stickman s;
  const Bone& B(const Skeleton& k, const char* name) { return k.bones[s.data->FindBone(name)]; }
  const Slot& S(const Skeleton& k, const char* name) { return k.slots[s.data->FindSlot(name)]; }
};

}  // namespace

TEST_F(SkeletonPose, WorldTransformsFollowTheHierarchyFlipsAndYDown) {
  Skeleton k(s.data.get());
  k.x = 100, k.y = 200;
  k.UpdateWorldTransform(false);
  EXPECT_FLOAT_EQ(B(k, "hip").worldY, 216);
  EXPECT_FLOAT_EQ(B(k, "arm").worldX, 106);
  EXPECT_FLOAT_EQ(B(k, "arm").worldY, 228);
  // The hand lies 14 along the arm, turned 30 degrees clockwise.
  EXPECT_NEAR(B(k, "hand").worldX, 106 + 14 * std::cos(M_PI / 6), 1e-4);
  EXPECT_NEAR(B(k, "hand").worldY, 228 - 7, 1e-4);
  EXPECT_NEAR(B(k, "hand").WorldRotation(), -30, 1e-4);
  // Screen space: up is smaller y, and the turn is seen the same way round.
  k.UpdateWorldTransform(true);
  EXPECT_FLOAT_EQ(B(k, "hip").worldY, 184);
  EXPECT_NEAR(B(k, "hand").worldY, 172 + 7, 1e-4);
  k.flipX = true;
  k.UpdateWorldTransform(true);
  EXPECT_NEAR(B(k, "hand").worldX, 94 - 14 * std::cos(M_PI / 6), 1e-4);
  k.flipY = true;  // upside down on screen is y up again
  k.UpdateWorldTransform(true);
  EXPECT_FLOAT_EQ(B(k, "hip").worldY, 216);
}

TEST(SkeletonCurve, LinearSteppedAndBezier) {
  Curve linear, stepped, ease;
  stepped.kind = CURVE_STEPPED;
  ease.kind = CURVE_BEZIER;
  ease.cx1 = 0.25f, ease.cy1 = 0, ease.cx2 = 0.75f, ease.cy2 = 1;
  EXPECT_FLOAT_EQ(linear.Apply(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(stepped.Apply(0.9f), 0);
  EXPECT_NEAR(ease.Apply(0.5f), 0.5f, 1e-4);  // symmetric
  EXPECT_LT(ease.Apply(0.2f), 0.2f);          // slow in
  EXPECT_GT(ease.Apply(0.8f), 0.8f);          // slow out
  EXPECT_FLOAT_EQ(ease.Apply(0), 0);
  EXPECT_FLOAT_EQ(ease.Apply(1), 1);
}

TEST_F(SkeletonPose, TimelinesPoseBonesSlotsAndAttachments) {
  Skeleton k(s.data.get());
  const Animation& wave = *s.data->FindAnimation("wave");
  const Animation& walk = *s.data->FindAnimation("walk");
  struct Case {
    const Animation* a;
    float t;
    const char* bone;
    float rotation, y, scale;
  } cases[] = {
      {&wave, 0.25f, "arm", 0, 12, 1},      // eased halfway to +60 from -30
      {&wave, 0.5f, "arm", 30, 12, 1},
      {&wave, 0.25f, "hip", 0, 18, 1},      // linear halfway to +4
      {&wave, 0.75f, "hip", 0, 20, 1},      // stepped: holds +4
      {&wave, 1.25f, "hip", 0, 18, 1},      // looping
      {&walk, 1.0f, "hip", 20, 16, 1},
      {&walk, 1.0f, "head", 0, 16, 1.5f},
      {&walk, 1.5f, "head", 0, 16, 1.25f},
  };
  for (const Case& c : cases) {
    k.SetBonesToSetupPose();
    Animation_Apply(*c.a, &k, c.t, true, 1);
    const Bone& b = B(k, c.bone);
    EXPECT_NEAR(b.rotation, c.rotation, 1e-3) << c.a->name << " " << c.t << " " << c.bone;
    EXPECT_NEAR(b.y, c.y, 1e-4) << c.a->name << " " << c.t << " " << c.bone;
    EXPECT_NEAR(b.scaleX, c.scale, 1e-4) << c.a->name << " " << c.t << " " << c.bone;
  }
  Animation_Apply(wave, &k, 0.5f, false, 1);
  EXPECT_FLOAT_EQ(S(k, "head").colour.r, 1);
  EXPECT_NEAR(S(k, "head").colour.g, 0.5f + 0.5f * 128 / 255, 1e-4);
  Animation_Apply(walk, &k, 1.6f, false, 1);
  EXPECT_EQ(S(k, "arm").attachment, nullptr);
  Animation_Apply(walk, &k, 0.2f, false, 1);
  ASSERT_NE(S(k, "arm").attachment, nullptr);
  EXPECT_EQ(S(k, "arm").attachment->name, "arm");
}

TEST_F(SkeletonPose, TheStateCrossFadesOverTheMixDuration) {
  Skeleton k(s.data.get());
  AnimationStateData mixes(s.data.get());
  EXPECT_FALSE(mixes.SetMix("wave", "run", 1));
  ASSERT_TRUE(mixes.SetMix("wave", "walk", 0.5f));
  AnimationState state(&mixes);
  state.SetAnimation(0, s.data->FindAnimation("wave"), true);
  state.Update(0.5f);
  state.SetAnimation(0, s.data->FindAnimation("walk"), true);
  state.Update(0.25f);
  state.Apply(&k);
  // Half way: wave (at 0.75 s) holds the hip up by 4, which walk leaves;
  // walk turns the hip 5 degrees at 0.25 s, half of which shows.
  EXPECT_FLOAT_EQ(B(k, "hip").y, 20);
  EXPECT_NEAR(B(k, "hip").rotation, 2.5f, 1e-4);
  state.Update(0.5f);
  state.Apply(&k);
  EXPECT_FLOAT_EQ(B(k, "hip").y, 16);
  EXPECT_NEAR(B(k, "hip").rotation, 15, 1e-4);
  EXPECT_EQ(state.tracks[0].previous, nullptr);
  // No mix set: the change is at once; an empty track applies nothing.
  state.SetAnimation(0, s.data->FindAnimation("wave"), true);
  EXPECT_EQ(state.tracks[0].previous, nullptr);
  state.SetAnimation(2, s.data->FindAnimation("walk"), false);
  EXPECT_EQ(state.tracks.size(), 3u);
  EXPECT_EQ(state.Current(1), nullptr);
  state.ClearTrack(2);
  EXPECT_EQ(state.Current(2), nullptr);
}

TEST_F(SkeletonPose, SkinsSwitchByNameAndFallBackToTheDefault) {
  Skeleton k(s.data.get());
  k.SetSkin(s.data->defaultSkin);
  const Attachment* green = S(k, "head").attachment;
  ASSERT_NE(green, nullptr);
  k.SetSkin(s.data->FindSkin("blue"));
  ASSERT_NE(S(k, "head").attachment, nullptr);
  EXPECT_NE(S(k, "head").attachment, green);
  EXPECT_FLOAT_EQ(S(k, "head").attachment->uvs[0], 28.0f / 64);
  // What the blue skin lacks comes from the default skin.
  ASSERT_NE(S(k, "body").attachment, nullptr);
  EXPECT_EQ(S(k, "body").attachment->name, "body");
  k.SetSlotsToSetupPose();
  EXPECT_EQ(S(k, "head").attachment, k.GetAttachment(s.data->FindSlot("head"), "head"));
  EXPECT_NE(S(k, "head").attachment, green);
  k.SetSkin(s.data->defaultSkin);
  EXPECT_EQ(S(k, "head").attachment, green);
}

TEST_F(SkeletonPose, RegionAndWeightedMeshVerticesInWorldSpace) {
  Skeleton k(s.data.get());
  k.UpdateWorldTransform(false);
  std::vector<float> v;
  Attachment_WorldVertices(*S(k, "body").attachment, k, S(k, "body"), &v);
  const std::vector<float> body = {-8, 8, -8, 32, 8, 32, 8, 8};  // bottom-left, top-left, top-right, bottom-right
  ASSERT_EQ(v.size(), body.size());
  for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], body[i], 1e-4) << i;
  Attachment_WorldVertices(*S(k, "arm").attachment, k, S(k, "arm"), &v);
  ASSERT_EQ(v.size(), 8u);
  const float c = std::cos(M_PI / 6), h = 0.5f;
  EXPECT_NEAR(v[0], 6 + 4 * h, 1e-4);  // (0, 4) on the arm
  EXPECT_NEAR(v[1], 28 + 4 * c, 1e-4);
  // (16, 4) on the arm: half from the arm, half as (2, 4) on the hand.
  EXPECT_NEAR(v[2], 6 + 16 * c + 4 * h, 1e-4);
  EXPECT_NEAR(v[3], 28 - 16 * h + 4 * c, 1e-4);
}

TEST_F(SkeletonPose, BoundsHoldPointsAndCrossSegments) {
  Skeleton k(s.data.get());
  k.UpdateWorldTransform(false);
  Bounds b;
  b.Update(k);
  ASSERT_EQ(b.polygons.size(), 1u);
  EXPECT_FLOAT_EQ(b.minX, -8);
  EXPECT_FLOAT_EQ(b.maxX, 8);
  EXPECT_FLOAT_EQ(b.minY, 8);
  EXPECT_FLOAT_EQ(b.maxY, 32);
  EXPECT_TRUE(b.ContainsPoint(0, 20));
  EXPECT_FALSE(b.ContainsPoint(0, 40));
  EXPECT_FALSE(b.ContainsPoint(9, 20));
  EXPECT_TRUE(b.IntersectsSegment(-20, 20, 20, 20));
  EXPECT_FALSE(b.IntersectsSegment(-20, 40, 20, 40));
  EXPECT_FALSE(b.IntersectsSegment(-1, 20, 1, 20));  // inside, crossing no edge
  // Without bounding boxes shown there are no polygons and no box.
  k.slots[s.data->FindSlot("hitbox")].attachment = nullptr;
  b.Update(k);
  EXPECT_TRUE(b.polygons.empty());
  EXPECT_FALSE(b.ContainsPoint(0, 0));
}

TEST(SkeletonEvents, KeysReachTheStatesListenerOncePerPass) {
  const char text[] = R"({
    "bones": [ { "name": "root" } ],
    "events": { "step": { "int": 1, "float": 0.5, "string": "left" } },
    "animations": { "walk": { "events": [
      { "time": 0, "name": "step" }, { "time": 0.5, "name": "step", "int": 2, "string": "right" },
      { "time": 1, "name": "step", "int": 3 } ] } }
  })";
  Atlas atlas;
  std::string error;
  auto d = Json_ReadSkeleton(text, sizeof text - 1, atlas, &error);
  ASSERT_NE(d, nullptr) << error;
  Skeleton k(d.get());
  AnimationStateData mixes(d.get());
  AnimationState state(&mixes);
  std::vector<std::string> heard;
  state.owner = &heard;
  state.listener = [](const Event& e, void* owner) {
    static_cast<std::vector<std::string>*>(owner)->push_back(e.data->name + " " + std::to_string(e.intValue) + " " +
                                                            e.stringValue + " " + std::to_string(e.track));
  };
  state.SetAnimation(1, &d->animations[0], true);
  state.Update(0.25f);  // the key at the start
  state.Update(0.25f);  // up to 0.5: not yet
  EXPECT_EQ(heard, (std::vector<std::string>{"step 1 left 1"}));
  state.Update(0.6f);  // 0.5, then the end and the start of the next loop
  EXPECT_EQ(heard, (std::vector<std::string>{"step 1 left 1", "step 2 right 1", "step 3 left 1", "step 1 left 1"}));
  // Played once, the keys fire once, the one at the end too.
  state.ClearTrack(1);
  heard.clear();
  state.SetAnimation(2, &d->animations[0], false);
  state.Update(1);  // just to the end
  state.Update(0.5f);
  EXPECT_EQ(heard, (std::vector<std::string>{"step 1 left 2", "step 2 right 2", "step 3 left 2"}));
  // Events change nothing in the pose.
  k.x = 3;
  state.Apply(&k);
  k.UpdateWorldTransform(false);
  EXPECT_FLOAT_EQ(k.bones[0].worldX, 3);
  EXPECT_FLOAT_EQ(k.bones[0].rotation, 0);
}

// Skeletons written here, posed and drawn as a game poses them (the
// instance drawn by draw_self onto a surface) and read back through the
// built-ins: IK chains, deform keys, skinned meshes, draw-order keys, curves,
// additive slots, inherit flags and flips, events and vertex-list bounding
// boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Function/Function_Graphics.h"
#include "Function/Function_Skeleton.h"
#include "Function/Function_SkeletonCalls.h"
#include "Function/Function_Surface.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Motion/Motion_Collision.h"
#include "Object/Object_Sprite.h"
#include "Platform/Platform_Window.h"
#include "Skeleton/Skeleton_TestSupport.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Support/Support_Data_Structures_List.h"

namespace {

LinkTable s_t;

// The atlas is the test skeleton's: "body" (16 x 24, red below a white
// band of 4 rows), "head" (12 x 12, green with black eyes in its top
// right), "arm".
constexpr double kRed = 0x2828DC, kGreen = 0x3CC828, kBlack = 0;

// Two-bone chain reaching for a target, and a bone aiming at another.
const char kIk[] = R"({
  "skeleton": { "spine": "2.1.27" },
  "bones": [
    { "name": "root" },
    { "name": "upper", "parent": "root", "length": 30 },
    { "name": "lower", "parent": "upper", "x": 30, "length": 30 },
    { "name": "target", "parent": "root", "x": 40, "y": 20 },
    { "name": "pointer", "parent": "root", "x": -10, "length": 10 },
    { "name": "aim", "parent": "root", "x": 20, "y": -25 }
  ],
  "ik": [
    { "name": "reach", "bones": [ "upper", "lower" ], "target": "target", "mix": 0 },
    { "name": "point", "bones": [ "pointer" ], "target": "aim" }
  ],
  "animations": {
    "still": { "bones": { "root": { "rotate": [ { "time": 0 }, { "time": 1 } ] } } },
    "positive": { "ik": { "reach": [ { "time": 0, "mix": 1 }, { "time": 1, "mix": 1 } ] } },
    "negative": { "ik": { "reach": [ { "time": 0, "mix": 1, "bendPositive": false }, { "time": 1, "mix": 1, "bendPositive": false } ] } },
    "half": { "ik": { "reach": [ { "time": 0, "mix": 0.5 }, { "time": 1, "mix": 0.5 } ] } }
  }
})";

// A mesh over the body's red part whose right edge deform keys move, and a
// skinned quad whose right side hangs half on a bone that rises.
const char kMeshes[] = R"({
  "bones": [ { "name": "root" }, { "name": "left", "parent": "root", "x": -8 }, { "name": "right", "parent": "root", "x": 8 } ],
  "slots": [ { "name": "sheet", "bone": "root", "attachment": "sheet" }, { "name": "skin", "bone": "root" } ],
  "skins": { "default": {
    "sheet": { "sheet": { "type": "mesh", "path": "body", "hull": 4,
      "uvs": [ 0, 0.25, 1, 0.25, 1, 1, 0, 1 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
      "vertices": [ -8, 8, 8, 8, 8, -8, -8, -8 ] } },
    "skin": { "skin": { "type": "skinnedmesh", "path": "body", "hull": 4,
      "uvs": [ 0, 0.25, 1, 0.25, 1, 1, 0, 1 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
      "vertices": [ 1, 1, 0, 6, 1,  2, 1, 16, 6, 0.5, 2, 0, 6, 0.5,  2, 1, 16, -6, 0.5, 2, 0, -6, 0.5,  1, 1, 0, -6, 1 ] } }
  } },
  "animations": {
    "deform": { "ffd": { "default": { "sheet": { "sheet": [
      { "time": 0, "offset": 2, "vertices": [ 4, 0, 4, 0 ] },
      { "time": 1, "offset": 2, "vertices": [ 12, 0, 12, 0 ] } ] } } } },
    "lift": {
      "slots": { "sheet": { "attachment": [ { "time": 0, "name": null } ] }, "skin": { "attachment": [ { "time": 0, "name": "skin" } ] } },
      "bones": { "right": { "translate": [ { "time": 0 }, { "time": 2, "x": 0, "y": 40 } ] } }
    }
  }
})";

// The head over the body, a key putting the body on top, an additive head,
// and curves: a bone eased by s^3 and one by 1 - (1 - s)^3 (control x
// values a third apart make the curve's x its parameter), one stepped.
const char kOrder[] = R"({
  "bones": [ { "name": "root" }, { "name": "cubic", "parent": "root" }, { "name": "eased", "parent": "root" },
             { "name": "step", "parent": "root" } ],
  "slots": [ { "name": "back", "bone": "root", "attachment": "body" }, { "name": "front", "bone": "root", "attachment": "head" },
             { "name": "glow", "bone": "root", "additive": true } ],
  "skins": { "default": {
    "back": { "body": { "width": 16, "height": 24 } },
    "front": { "head": { "width": 12, "height": 12 } },
    "glow": { "head": { "width": 12, "height": 12 } }
  } },
  "animations": {
    "swap": {
      "drawOrder": [ { "time": 0.5, "offsets": [ { "slot": "back", "offset": 1 } ] } ],
      "bones": {
        "cubic": { "rotate": [ { "time": 0, "angle": 0, "curve": [ 0.3333333, 0, 0.6666667, 0 ] }, { "time": 1, "angle": 80 } ] },
        "eased": { "rotate": [ { "time": 0, "angle": 0, "curve": [ 0.3333333, 1, 0.6666667, 1 ] }, { "time": 1, "angle": 80 } ] },
        "step": { "translate": [ { "time": 0, "x": 0, "y": 0, "curve": "stepped" }, { "time": 1, "x": 20, "y": 0 } ] }
      }
    },
    "glow": { "slots": {
      "front": { "attachment": [ { "time": 0, "name": null } ] },
      "glow": { "attachment": [ { "time": 0, "name": "head" }, { "time": 1, "name": "head" } ] } } }
  }
})";

// Inherit flags and a flipped bone under a turned, doubled arm; the same
// animation with and without events; a box given as a vertex list.
const char kBones[] = R"({
  "bones": [
    { "name": "root" },
    { "name": "arm", "parent": "root", "rotation": 90, "scaleX": 2, "scaleY": 2, "length": 10 },
    { "name": "follows", "parent": "arm", "x": 10 },
    { "name": "own", "parent": "arm", "x": 10, "inheritRotation": false },
    { "name": "plain", "parent": "arm", "x": 10, "inheritScale": false },
    { "name": "mirror", "parent": "root", "x": -20, "flipX": true },
    { "name": "mirrored", "parent": "mirror", "x": 10 }
  ],
  "slots": [ { "name": "hit", "bone": "root", "attachment": "box" } ],
  "events": { "step": { "int": 4 } },
  "skins": { "default": { "hit": { "box": { "type": "boundingbox", "vertices": [ -5, -5, 5, -5, 5, 5, -5, 5 ] } } } },
  "animations": {
    "plain": { "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 40 } ] } } },
    "noisy": {
      "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 40 } ] } },
      "events": [ { "time": 0.2, "name": "step" }, { "time": 0.3, "name": "step", "int": 9 } ]
    }
  }
})";

enum : int32_t { SPR_IK, SPR_MESHES, SPR_ORDER, SPR_BONES };

vxbuilder::GameDef Game() {
  vxbuilder::GameDef g;
  g.sprites.push_back(SkeletonTest_SpriteDef("sprIk", kIk));
  g.sprites.push_back(SkeletonTest_SpriteDef("sprMeshes", kMeshes));
  g.sprites.push_back(SkeletonTest_SpriteDef("sprOrder", kOrder));
  g.sprites.push_back(SkeletonTest_SpriteDef("sprBones", kBones));
  AddObject(g, "objPuppet", -1, {});
  AddRoom(g, "rmTest", {}, nullptr, 30);
  return g;
}

struct BoneState {
  double x, y, angle, worldX, worldY, worldAngle, worldScaleX;
};

constexpr double kDegRad = M_PI / 180;

class SkeletonPoses : public SkeletonCalls {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window_Create(64, 64, "skeleton poses", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    SkeletonCalls::SetUp();
    Start(Game(), s_t);
    Function_Skeleton_Register();
    Function_Graphics_Register();
    Function_Surface_Register();
    puppet = Make(0, 32, 32);
    ASSERT_NE(puppet, nullptr);
  }
  void TearDown() override {
    Draw_SetDrawnInstance(nullptr);
    SkeletonCalls::TearDown();
    Surface_FreeAll();
    AppSurface_Reset();
    GraphicsDevice_Shutdown();
    Window_Destroy();
  }
  // The puppet shows the sprite with a new pose, the animation set, at the
  // frame (30 a second).
  void Show(int32_t sprite, const char* animation, float frame) {
    puppet->spriteIndex = sprite;
    ASSERT_NE(Skeleton_PoseOf(puppet), nullptr) << debug;
    ASSERT_EQ(Real(puppet, "skeleton_animation_set", {S(animation)}), 1);
    puppet->imageIndex = frame;
    Draw();
  }
  // At another frame of the same animation.
  void At(float frame) {
    puppet->imageIndex = frame;
    Draw();
  }
  // The puppet drawn as the room draws it, onto a black surface.
  void Draw() {
    if (surface < 0) surface = Real(puppet, "surface_create", {R(64), R(64)});
    Call(puppet, "surface_set_target", {R(surface)});
    Call(puppet, "draw_clear", {R(0)});
    Draw_SetDrawnInstance(puppet);
    Call(puppet, "draw_self", {});
    Draw_SetDrawnInstance(nullptr);
    Call(puppet, "surface_reset_target", {});
  }
  double Pixel(int x, int y) { return Real(puppet, "surface_getpixel", {R(surface), R(x), R(y)}); }
  BoneState Bone(const char* name) {
    const int32_t map = DsMap_Create();
    EXPECT_EQ(Real(puppet, "skeleton_bone_state_get", {S(name), R(map)}), 1) << name;
    return {MapReal(map, "x"),      MapReal(map, "y"),          MapReal(map, "angle"),      MapReal(map, "worldX"),
            MapReal(map, "worldY"), MapReal(map, "worldAngle"), MapReal(map, "worldScaleX")};
  }
  // The tip of a bone of that length, on screen (angles counter-clockwise
  // as seen, y down).
  static void Tip(const BoneState& b, double length, double* x, double* y) {
    *x = b.worldX + length * std::cos(b.worldAngle * kDegRad);
    *y = b.worldY - length * std::sin(b.worldAngle * kDegRad);
  }
  static double Turn(double degrees) { return degrees - 360 * std::floor((degrees + 180) / 360); }
  CObjInstance* puppet = nullptr;
  double surface = -1;
};

}  // namespace

TEST_F(SkeletonPoses, TwoBoneIkReachesTheTargetBendingAsItsFlagSaysAndHalfwayAtHalfMix) {
  Show(SPR_IK, "still", 1);  // mix 0: the chain lies as set up
  EXPECT_NEAR(Bone("upper").worldAngle, 0, 1e-4);
  EXPECT_NEAR(Bone("lower").worldX, 62, 1e-4);
  const BoneState target = Bone("target");
  EXPECT_NEAR(target.worldX, 72, 1e-4);
  EXPECT_NEAR(target.worldY, 12, 1e-4);
  struct Pose {
    double upper, bend;
  };
  auto reach = [&](const char* animation) {
    Show(SPR_IK, animation, 1);
    const BoneState upper = Bone("upper"), lower = Bone("lower");
    double x = 0, y = 0;
    Tip(upper, 30, &x, &y);  // the lower bone starts at the upper's tip
    EXPECT_NEAR(lower.worldX, x, 1e-3) << animation;
    EXPECT_NEAR(lower.worldY, y, 1e-3) << animation;
    return Pose{upper.worldAngle, Turn(lower.worldAngle - upper.worldAngle)};
  };
  const Pose positive = reach("positive");
  double x = 0, y = 0;
  Tip(Bone("lower"), 30, &x, &y);
  EXPECT_NEAR(x, target.worldX, 0.01);
  EXPECT_NEAR(y, target.worldY, 0.01);
  EXPECT_GT(positive.bend, 10);  // the joint turns counter-clockwise
  const Pose negative = reach("negative");
  Tip(Bone("lower"), 30, &x, &y);
  EXPECT_NEAR(x, target.worldX, 0.01);
  EXPECT_NEAR(y, target.worldY, 0.01);
  EXPECT_NEAR(negative.bend, -positive.bend, 1e-3);  // mirrored about the line to the target
  const Pose half = reach("half");
  EXPECT_NEAR(half.upper, positive.upper / 2, 1e-3);
  EXPECT_NEAR(half.bend, positive.bend / 2, 1e-3);
}

TEST_F(SkeletonPoses, MixesAndTracksCarryIkKeys) {
  Show(SPR_IK, "half", 1);
  const double half = Bone("upper").worldAngle;
  // Half way through a mix of a second from the chain at rest to the full
  // reach, the reach goes half way.
  Show(SPR_IK, "still", 1);
  ASSERT_EQ(Real(puppet, "skeleton_animation_mix", {S("still"), S("positive"), R(1)}), 1);
  ASSERT_EQ(Real(puppet, "skeleton_animation_set", {S("positive")}), 1);
  At(15);
  EXPECT_NEAR(Bone("upper").worldAngle, half, 1e-3);
  At(40);  // the mix is over
  EXPECT_NEAR(Bone("upper").worldAngle, 2 * half, 1e-3);
  // A second track reaches over the first; cleared, the chain is at rest
  // again.
  Show(SPR_IK, "still", 1);
  ASSERT_EQ(Real(puppet, "skeleton_animation_set_ext", {S("positive"), R(1)}), 1);
  At(2);
  EXPECT_NEAR(Bone("upper").worldAngle, 2 * half, 1e-3);
  ASSERT_EQ(Real(puppet, "skeleton_animation_clear", {R(1)}), 0);
  At(3);
  EXPECT_NEAR(Bone("upper").worldAngle, 0, 1e-4);
}

TEST_F(SkeletonPoses, OneBoneIkPointsItsBoneAtTheTarget) {
  for (const char* animation : {"still", "positive"}) {
    Show(SPR_IK, animation, 1);
    const BoneState pointer = Bone("pointer"), aim = Bone("aim");
    const double toward = std::atan2(-(aim.worldY - pointer.worldY), aim.worldX - pointer.worldX) / kDegRad;
    EXPECT_NEAR(Turn(pointer.worldAngle - toward), 0, 1e-3) << animation;
    EXPECT_NEAR(pointer.angle, 0, 1e-6);  // the bone's own rotation stays as keyed
  }
}

TEST_F(SkeletonPoses, DeformKeysMoveMeshVerticesAndHalfwayByHalf) {
  // The sheet spans x 24..40 on screen; its right edge moves by 4, then by
  // 8 halfway to the key of 12.
  Show(SPR_MESHES, "deform", 0);
  EXPECT_EQ(Pixel(26, 32), kRed);
  EXPECT_EQ(Pixel(22, 32), kBlack);
  EXPECT_EQ(Pixel(42, 32), kRed);
  EXPECT_EQ(Pixel(46, 32), kBlack);
  At(15);
  EXPECT_EQ(Pixel(22, 32), kBlack);
  EXPECT_EQ(Pixel(46, 32), kRed);
  EXPECT_EQ(Pixel(50, 32), kBlack);
}

TEST_F(SkeletonPoses, ASkinnedMeshFollowsItsWeightedBones) {
  // The quad spans x 24..40, y 26..38; its right corners hang half on the
  // right bone, which rises 20 in a second: they rise 10.
  Show(SPR_MESHES, "lift", 0);
  EXPECT_EQ(Pixel(38, 20), kBlack);
  EXPECT_EQ(Pixel(38, 34), kRed);
  EXPECT_EQ(Pixel(26, 34), kRed);
  At(30);
  EXPECT_NEAR(Bone("right").worldY, 12, 1e-4);
  EXPECT_EQ(Pixel(38, 20), kRed);
  EXPECT_EQ(Pixel(38, 34), kBlack);
  EXPECT_EQ(Pixel(26, 34), kRed);  // the left side stays with its bone
}

TEST_F(SkeletonPoses, ADrawOrderKeySwapsWhichSlotIsOnTop) {
  Show(SPR_ORDER, "swap", 0);
  EXPECT_EQ(Pixel(30, 35), kGreen);  // the head in front
  At(20);                            // past the key at half a second
  EXPECT_EQ(Pixel(30, 35), kRed);
  EXPECT_EQ(Pixel(32, 42), kRed);
}

TEST_F(SkeletonPoses, ASteppedCurveHoldsAndABezierFollowsItsControlPoints) {
  Show(SPR_ORDER, "swap", 15);  // half a second
  EXPECT_NEAR(Bone("cubic").angle, 80 * 0.125, 0.05);
  EXPECT_NEAR(Bone("eased").angle, 80 * 0.875, 0.05);
  EXPECT_NEAR(Bone("step").x, 0, 1e-6);
  At(27);  // 0.9 s
  EXPECT_NEAR(Bone("cubic").angle, 80 * 0.729, 0.05);
  EXPECT_NEAR(Bone("step").x, 0, 1e-6);
}

TEST_F(SkeletonPoses, AnAdditiveSlotBrightensWhatIsUnderIt) {
  const uint32_t src = Graphics_States.GetState(RS_SRCBLEND), dest = Graphics_States.GetState(RS_DESTBLEND);
  Show(SPR_ORDER, "glow", 0);
  // The green head added to the red body: red saturates, green and blue
  // are the sums.
  const uint32_t c = static_cast<uint32_t>(Pixel(30, 35));
  EXPECT_EQ(c & 0xFF, 0xFFu);
  EXPECT_NEAR(double(c >> 8 & 0xFF), 40 + 200, 2);
  EXPECT_NEAR(double(c >> 16 & 0xFF), 40 + 60, 2);
  EXPECT_EQ(Pixel(32, 42), kRed);  // the body alone
  EXPECT_EQ(Graphics_States.GetState(RS_SRCBLEND), src);  // the blend in use is back
  EXPECT_EQ(Graphics_States.GetState(RS_DESTBLEND), dest);
}

TEST_F(SkeletonPoses, InheritFlagsAndFlipsPlaceBones) {
  Show(SPR_BONES, "plain", 0);
  // The arm points up at twice the size: its children start 20 above.
  const BoneState follows = Bone("follows"), own = Bone("own"), plain = Bone("plain");
  EXPECT_NEAR(follows.worldX, 32, 1e-4);
  EXPECT_NEAR(follows.worldY, 12, 1e-4);
  EXPECT_NEAR(follows.worldAngle, 90, 1e-4);
  EXPECT_NEAR(follows.worldScaleX, 2, 1e-4);
  EXPECT_NEAR(own.worldY, 12, 1e-4);
  EXPECT_NEAR(own.worldAngle, 0, 1e-4);
  EXPECT_NEAR(own.worldScaleX, 2, 1e-4);
  EXPECT_NEAR(plain.worldAngle, 90, 1e-4);
  EXPECT_NEAR(plain.worldScaleX, 1, 1e-4);
  EXPECT_NEAR(Bone("mirrored").worldX, 32 - 30, 1e-4);  // the flipped bone's x axis points left
}

TEST_F(SkeletonPoses, AnEventTimelineChangesNothingInThePose) {
  const char* bones[] = {"arm", "follows", "own", "plain", "mirrored"};
  std::vector<double> plain, noisy;
  for (const char* animation : {"plain", "noisy"}) {
    Show(SPR_BONES, animation, 12);
    std::vector<double>& out = std::string(animation) == "plain" ? plain : noisy;
    for (const char* b : bones) {
      const BoneState s = Bone(b);
      out.insert(out.end(), {s.angle, s.worldX, s.worldY, s.worldAngle, s.worldScaleX});
    }
  }
  EXPECT_EQ(plain, noisy);
  EXPECT_NEAR(plain[0], 90 + 16, 1e-4);  // 0.4 s into the turn
}

TEST_F(SkeletonPoses, ABoundingBoxGivenAsAVertexListCollides) {
  Show(SPR_BONES, "plain", 0);
  const int32_t slots = DsList_Create();
  Call(puppet, "skeleton_slot_data", {R(SPR_BONES), R(slots)});
  ASSERT_EQ(DsList_Get(slots)->Size(), 1);
  const int32_t hit = static_cast<int32_t>(DsList_Get(slots)->Get(0)->real);
  EXPECT_EQ(MapText(hit, "name"), "hit");
  EXPECT_EQ(MapText(hit, "attachment"), "box");
  EXPECT_TRUE(Collision_Point(puppet, 32, 32, true));
  EXPECT_TRUE(Collision_Point(puppet, 36, 28, true));
  EXPECT_FALSE(Collision_Point(puppet, 39, 32, true));
}

// The skeleton built-ins called as an instance calls them: their counts and
// kinds, the pose they act on, bone maps, and the name lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Skeleton.h"
#include "Function/Function_SkeletonCalls.h"
#include "Object/Object_GameFixture.h"
#include "Object/Object_Sprite.h"
#include "Skeleton/Skeleton_TestSupport.h"
#include "Sprite/Sprite_Skeleton.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Handed to Start by each test's SetUp, so it stays at file scope and outlives the single
// fixtures.
LinkTable s_t;

// These are sprite indices, so their order must match the order in which Game() pushes the
// sprites: the stickman is 0 and the dot 1.
enum : int32_t { SPR_STICKMAN, SPR_DOT };

vxbuilder::GameDef Game() {
  vxbuilder::GameDef g;
  g.sprites.push_back(SkeletonTest_SpriteDef("sprStickman"));
  vxbuilder::SpriteDef dot;
  // An ordinary one-frame image sprite, for the cases where a built-in meets a sprite that has no
  // skeleton.
  dot.name = "sprDot";
  dot.frames = {vxbuilder::Image::Blank(4, 4, 0xFFFFFFFFu)};
  g.sprites.push_back(dot);
  AddObject(g, "objPuppet", -1, {});
  AddRoom(g, "rmTest", {});
  return g;
}

// Gives each test a fresh game with two instances of the same object, one showing the skeleton
// sprite and one the plain sprite, so a call's outcome depends on the calling instance's sprite
// alone.
class SkeletonBuiltins : public SkeletonCalls {
 protected:
  void SetUp() override {
    SkeletonCalls::SetUp();
    Start(Game(), s_t);
    // The built-ins have to be registered before a test runs, because Call looks them up by name
    // and fails the test when the name is not found.
    Function_Skeleton_Register();
    Value_Error_SetShowErrors(false);  // no error form: every report is kept as the last error
    // The position matters later: the bone test poses the skeleton at the same 50, 100 and works
    // out its world coordinates from there.
    puppet = Make(0, 50, 100);
    plain = Make(0, 0, 0);
    ASSERT_NE(puppet, nullptr);
    puppet->spriteIndex = SPR_STICKMAN;
    plain->spriteIndex = SPR_DOT;
  }
  CObjInstance* puppet = nullptr;
  CObjInstance* plain = nullptr;
};

}  // namespace

// Pins the exact report for each refused call. Several built-ins report under another one's name,
// for instance skeleton_animation_set_ext under skeleton_animation_set and skeleton_slot_data
// under skeleton_slot_map, so the expected text can't be derived from the name called.
TEST_F(SkeletonBuiltins, CountsAndKindsAreCheckedWithTheirOwnMessages) {
  struct Case {
    const char* name;
    int given;
    const char* message;
  } counts[] = {
      {"skeleton_animation_set", 0, "skeleton_animation_set: Illegal argument count"},
      {"skeleton_animation_set_ext", 1, "skeleton_animation_set: Illegal argument count"},
      {"skeleton_animation_mix", 2, "skeleton_animation_mix: Illegal argument count"},
      {"skeleton_skin_set", 2, "skeleton_skin_set: Illegal argument count"},
      {"skeleton_attachment_set", 1, "skeleton_attachment_set: Illegal argument count"},
      {"skeleton_attachment_create", 7, "skeleton_attachment_create: Illegal argument count"},
      {"skeleton_collision_draw_set", 0, "skeleton_collision_draw_set: Illegal argument count"},
      {"skeleton_bone_data_get", 1, "skeleton_bone_data_get: Illegal argument count"},
      {"skeleton_bone_data_set", 3, "skeleton_bone_data_set: Illegal argument count"},
      {"skeleton_bone_state_get", 1, "skeleton_bone_data_get: Illegal argument count"},
      {"skeleton_bone_state_set", 1, "skeleton_bone_data_set: Illegal argument count"},
      {"draw_skeleton", 10, "draw_skeleton: Illegal argument count"},
      {"draw_skeleton_time", 10, "draw_skeleton: Illegal argument count"},
      {"draw_skeleton_collision", 8, "draw_skeleton_collision: Illegal argument count"},
      {"skeleton_animation_list", 1, "skeleton_animation_list: Illegal argument count"},
      {"skeleton_skin_list", 3, "skeleton_skin_list: Illegal argument count"},
      {"skeleton_slot_data", 1, "skeleton_slot_map: Illegal argument count"},
  };
  for (const Case& c : counts) {
    std::vector<ScriptValue> args;
    // The arguments are all the number 0, even where a string is wanted.
    // skeleton_animation_set_ext given a single 0 must still report the count, which shows that
    // the count is checked before the kinds.
    for (int i = 0; i < c.given; ++i) args.push_back(R(0));
    EXPECT_EQ(Real(puppet, c.name, args), -1) << c.name;
    // Said also clears the last error and the debug text, so a row can't pass on a message left by
    // the row before it.
    EXPECT_TRUE(Said(c.message)) << c.name;
  }
  // Here the count is right and one argument has the wrong kind. The string "0" as a track is
  // refused too: text that looks like a number is not converted.
  struct Kind {
    const char* name;
    std::vector<ScriptValue> args;
    const char* message;
  } kinds[] = {
      {"skeleton_animation_set", {R(1)}, "skeleton_animation_set: Illegal argument type"},
      {"skeleton_animation_set_ext", {S("walk"), S("0")}, "skeleton_animation_set_ext: Illegal argument type"},
      {"skeleton_skin_set", {R(0)}, "skeleton_skin_set: Illegal argument type"},
      {"skeleton_attachment_set", {R(0), S("arm")}, "skeleton_attachment_set: Illegal argument type"},
      {"skeleton_collision_draw_set", {S("yes")}, "skeleton_collision_draw_set: Illegal argument type"},
  };
  for (Kind& k : kinds) {
    EXPECT_EQ(Real(puppet, k.name, k.args), -1) << k.name;
    EXPECT_TRUE(Said(k.message)) << k.name;
  }
  // "wave" is the animation the skeleton starts with, so none of the refused calls reached track
  // 0.
  EXPECT_EQ(Skeleton_PoseOf(puppet)->GetAnimationName(0), "wave");  // nothing changed
}

TEST_F(SkeletonBuiltins, AnInstanceWithoutASkeletonGetsMinusOneAndEmptyNames) {
  EXPECT_EQ(Real(plain, "skeleton_animation_set", {S("walk")}), -1);
  EXPECT_EQ(Text(plain, "skeleton_animation_get", {}), "");
  EXPECT_EQ(Text(plain, "skeleton_skin_get", {R(0), R(0)}), "");
  EXPECT_EQ(Real(plain, "skeleton_animation_get_duration", {S("walk")}), 0);
  EXPECT_EQ(Real(plain, "skeleton_bone_data_get", {S("arm"), R(DsMap_Create())}), -1);
  // Asking must not create a skeleton on the instance as a side effect.
  EXPECT_EQ(plain->skeleton, nullptr);
}

TEST_F(SkeletonBuiltins, TracksSkinsAndAttachments) {
  // Starts away from 0 so that the rewind done by setting an animation can be seen.
  puppet->imageIndex = 7;
  EXPECT_EQ(Real(puppet, "skeleton_animation_set", {S("walk")}), 1);
  EXPECT_EQ(puppet->imageIndex, 0);
  EXPECT_EQ(Text(puppet, "skeleton_animation_get", {}), "walk");
  // A fractional track number is accepted: 1.4 lands on track 1, and track 0 keeps "walk".
  EXPECT_EQ(Real(puppet, "skeleton_animation_set_ext", {S("wave"), R(1.4)}), 1);
  EXPECT_EQ(Text(puppet, "skeleton_animation_get_ext", {R(1)}), "wave");
  EXPECT_EQ(Text(puppet, "skeleton_animation_get", {}), "walk");
  // Clearing answers 0 where setting answers 1, so 0 is no sign of failure here.
  EXPECT_EQ(Real(puppet, "skeleton_animation_clear", {R(1)}), 0);
  EXPECT_EQ(Text(puppet, "skeleton_animation_get_ext", {R(1)}), "");
  EXPECT_EQ(Real(puppet, "skeleton_animation_set", {S("run")}), 1);  // unknown: nothing changes
  EXPECT_EQ(Text(puppet, "skeleton_animation_get", {}), "walk");
  EXPECT_EQ(Real(puppet, "skeleton_animation_get_duration", {S("walk")}), 2);
  EXPECT_EQ(Real(puppet, "skeleton_animation_get_duration", {S("run")}), 0);
  EXPECT_TRUE(Said("WARNING: Could not find animation \"run\"\n"));
  EXPECT_EQ(Real(puppet, "skeleton_animation_mix", {S("walk"), S("wave"), R(0.25)}), 1);
  // The mix is stored under the ordered pair from, to; at() throws if that pair was not recorded.
  EXPECT_FLOAT_EQ(Skeleton_PoseOf(puppet)->stateData->mixes.at({"walk", "wave"}), 0.25f);

  EXPECT_EQ(Text(puppet, "skeleton_skin_get", {R(0), R(0)}), "default");
  EXPECT_EQ(Real(puppet, "skeleton_skin_set", {S("blue")}), 1);
  EXPECT_EQ(Text(puppet, "skeleton_skin_get", {R(0), R(0)}), "blue");
  // An unknown skin also answers 1 and leaves the current one, so the result does not tell whether
  // the name was found.
  EXPECT_EQ(Real(puppet, "skeleton_skin_set", {S("purple")}), 1);
  EXPECT_EQ(Text(puppet, "skeleton_skin_get", {R(0), R(0)}), "blue");

  EXPECT_EQ(Text(puppet, "skeleton_attachment_get", {S("head"), R(0)}), "head");
  // A number names a sprite: here one no skin has, so nothing changes; a
  // sprite that does not exist clears the slot.
  EXPECT_EQ(Real(puppet, "skeleton_attachment_set", {S("head"), R(SPR_DOT)}), 1);
  EXPECT_EQ(Text(puppet, "skeleton_attachment_get", {S("head"), R(0)}), "head");
  // The game has only sprites 0 and 1, so 99 names none.
  EXPECT_EQ(Real(puppet, "skeleton_attachment_set", {S("head"), R(99)}), 1);
  EXPECT_EQ(Text(puppet, "skeleton_attachment_get", {S("head"), R(0)}), "");
  EXPECT_EQ(Real(puppet, "skeleton_attachment_set", {S("head"), S("head")}), 1);
  EXPECT_EQ(Text(puppet, "skeleton_attachment_get", {S("head"), R(0)}), "head");
  // An unknown slot reads the same as an empty one.
  EXPECT_EQ(Text(puppet, "skeleton_attachment_get", {S("tail"), R(0)}), "");
  // 0.7 cut to an integer would be 0, yet the flag must come on.
  EXPECT_EQ(Real(puppet, "skeleton_collision_draw_set", {R(0.7)}), 1);
  EXPECT_TRUE(Skeleton_PoseOf(puppet)->drawBounds);
}

TEST_F(SkeletonBuiltins, BonesThroughMaps) {
  const int32_t map = DsMap_Create();
  EXPECT_EQ(Real(puppet, "skeleton_bone_data_get", {S("arm"), R(map)}), 1);
  EXPECT_EQ(MapReal(map, "x"), 6);
  EXPECT_EQ(MapReal(map, "y"), 12);
  EXPECT_EQ(MapReal(map, "angle"), -30);
  EXPECT_EQ(MapReal(map, "length"), 14);
  EXPECT_EQ(MapReal(map, "xscale"), 1);
  EXPECT_EQ(MapText(map, "parent"), "hip");
  // The same map is filled again, so the empty parent has to overwrite the "hip" left by the arm.
  EXPECT_EQ(Real(puppet, "skeleton_bone_data_get", {S("root"), R(map)}), 1);
  EXPECT_EQ(MapText(map, "parent"), "");
  // Only one map exists yet, so the next index is not a map. A missing map or bone answers 0,
  // unlike the -1 for an instance without a skeleton.
  EXPECT_EQ(Real(puppet, "skeleton_bone_data_get", {S("arm"), R(map + 1)}), 0);
  EXPECT_EQ(Real(puppet, "skeleton_bone_data_get", {S("tail"), R(map)}), 0);

  const int32_t change = DsMap_Create();
  DsMap_AddReal(change, "length", 20);
  EXPECT_EQ(Real(puppet, "skeleton_bone_data_set", {S("hand"), R(change)}), 1);
  EXPECT_FLOAT_EQ(Skeleton_PoseOf(puppet)->data->bones[4].length, 20);  // shared by every pose
  EXPECT_FLOAT_EQ(Skeleton_PoseOf(puppet)->data->bones[4].x, 14);       // absent keys stay

  // World values come from posing, so the pose is made first. The hip then reads 100 - 16 = 84: it
  // sits 16 above the instance, with y growing downwards on screen.
  Skeleton_PoseOf(puppet)->Pose(0, 50, 100, 1, 1, 0, nullptr);
  EXPECT_EQ(Real(puppet, "skeleton_bone_state_get", {S("hip"), R(map)}), 1);
  EXPECT_EQ(MapReal(map, "worldX"), 50);
  EXPECT_EQ(MapReal(map, "worldY"), 84);
  EXPECT_EQ(MapReal(map, "worldAngle"), 0);
  EXPECT_EQ(MapReal(map, "worldScaleX"), 1);
  EXPECT_EQ(MapText(map, "parent"), "root");
  const int32_t turn = DsMap_Create();
  DsMap_AddReal(turn, "angle", 45);
  DsMap_AddReal(turn, "xscale", 2);
  EXPECT_EQ(Real(puppet, "skeleton_bone_state_set", {S("hip"), R(turn)}), 1);
  // State changes are read from the pose's own skeleton, not from the shared data that
  // skeleton_bone_data_set changes. With no "yscale" in the map, scaleY stays 1.
  const skel::Bone& hip = Skeleton_PoseOf(puppet)->skeleton->bones[1];
  EXPECT_FLOAT_EQ(hip.rotation, 45);
  EXPECT_FLOAT_EQ(hip.scaleX, 2);
  EXPECT_FLOAT_EQ(hip.scaleY, 1);
}

TEST_F(SkeletonBuiltins, NameListsOfASkeletonSprite) {
  const int32_t list = DsList_Create();
  // The list built-ins answer -1 even when they succeed, so only the list's content shows that
  // they worked.
  EXPECT_EQ(Real(puppet, "skeleton_animation_list", {R(SPR_STICKMAN), R(list)}), -1);
  EXPECT_EQ(Real(puppet, "skeleton_skin_list", {R(SPR_STICKMAN), R(list)}), -1);
  CDS_List* l = DsList_Get(list);
  // The second call appends to what the first wrote: two animations, then two skins.
  ASSERT_EQ(l->Size(), 4);
  const char* want[] = {"wave", "walk", "default", "blue"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(l->Get(i)->str, want[i]);
  const int32_t slots = DsList_Create();
  Call(puppet, "skeleton_slot_data", {R(SPR_STICKMAN), R(slots)});
  ASSERT_EQ(DsList_Get(slots)->Size(), 4);
  // Each list entry is a number, the index of a map that describes one slot.
  const int32_t first = static_cast<int32_t>(DsList_Get(slots)->Get(0)->real);
  EXPECT_EQ(MapText(first, "name"), "body");
  EXPECT_EQ(MapText(first, "bone"), "hip");
  EXPECT_EQ(MapText(first, "attachment"), "body");
  Call(puppet, "skeleton_animation_list", {R(SPR_DOT), R(list)});
  EXPECT_TRUE(Said("skeleton_animation_list: Sprite is not a Skeleton"));
  Call(puppet, "skeleton_slot_data", {R(SPR_DOT), R(list)});
  EXPECT_TRUE(Said("skeleton_slot_map: Sprite is not a Skeleton"));
  // An index well past the two lists made here, so no list is found.
  Call(puppet, "skeleton_skin_list", {R(SPR_STICKMAN), R(list + 10)});
  EXPECT_TRUE(Said("Data structure with index does not exist."));
  // None of the refused calls added to the list passed to them.
  EXPECT_EQ(l->Size(), 4);
}

// Instances: ids, what a new instance starts with, the active list in depth
// order, deactivation that moves instances only in the pending-work pass,
// instance_copy and the instance built-ins.
#include <gtest/gtest.h>

#include <limits>

#include "Code/Code_Function.h"
#include "Code/Code_TestSupport.h"
#include "Function/Function_Instance.h"
#include "Object/Object_GameFixture.h"

namespace {

// Makes instances in an empty room and checks their fields, the lists that hold them and the
// built-ins that act on them. Deactivation and depth changes show in an instance's fields at once,
// but the lists follow when UpdateActiveLists runs, so several tests look before and after that
// call. Built-ins are reached by name through Call, which works between the registration at the
// end of SetUp and the release in TearDown.
LinkTable s_i;
enum : int32_t { A, B, C, PERSIST };  // B is an A

CVX_EVENT_IN(s_i, objC, Create, 0) { LogEvent(Tag("C.Create", *self)); }

class InstanceTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objA", -1, {}, 2, 5);
    AddObject(g, "objB", A, {}, 2 | 1, -3);
    AddObject(g, "objC", -1, {{0, 0}}, 0, 5);
    AddObject(g, "objPersist", -1, {}, 2 | 4, 0);
    // The game has one sprite, index 0. These two numbers are there to be found again in a new
    // instance, and nothing draws or measures with them.
    g.objects[B]->sprite = 4;
    g.objects[B]->mask = 2;
    vxbuilder::SpriteDef box;  // 4 x 4, origin (1, 1)
    box.name = "sprBox";
    box.frames = {vxbuilder::Image::Blank(4, 4, 0xFFFFFFFF)};
    box.originX = box.originY = 1;
    g.sprites.push_back(box);
    AddRoom(g, "rmTest", {});
    Start(g, s_i, {"hp"});
    Function_Instance_Register();
  }
  void TearDown() override {
    Code_Function_Free();
    GameFixture::TearDown();
  }
  // The ids of the room's active list, in order.
  std::vector<int32_t> Active() {
    std::vector<int32_t> ids;
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) ids.push_back(i->id);
    return ids;
  }
  std::vector<int32_t> Listed(int32_t object) {
    std::vector<int32_t> ids;
    InstanceList& l = Object_Get(object)->m_instancesRecursive;
    for (int32_t k = 0; k < l.Count(); ++k) ids.push_back(l.At(k)->id);
    return ids;
  }
  // self also serves as other, and may be null for built-ins that need no instance. A result that
  // is not a real comes back as -999, so a comparison with an expected number fails.
  double Call(const char* name, std::initializer_list<double> args, CObjInstance* self = nullptr) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    ScriptValue result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, self, self, int(values.size()), values.data());
    return result.Kind() == VALUE_REAL ? result.real : -999;
  }
};

TEST_F(InstanceTest, NewInstancesTakeTheNextIdAndTheirObjectsProperties) {
  CObjInstance* a = Make(A, 10.5f, 20.25f);
  CObjInstance* b = Make(B);
  // The room places no instances, so ids start at 100000. The persistent instance below takes
  // 100002, which leaves 100003 for objC after the refused creation.
  EXPECT_EQ(a->id, 100000);
  EXPECT_EQ(b->id, 100001);
  EXPECT_EQ(a->x, 10.5f);
  EXPECT_EQ(a->xprevious, 10.5f);
  EXPECT_EQ(a->ystart, 20.25f);
  EXPECT_EQ(b->depth, -3);
  EXPECT_TRUE(b->solid);
  EXPECT_EQ(b->spriteIndex, 4);
  EXPECT_EQ(b->maskIndex, 2);
  EXPECT_EQ(b->imageSpeed, 1);
  EXPECT_EQ(b->imageXscale, 1);
  EXPECT_EQ(b->speed, 0);
  EXPECT_EQ(b->GetAlarm(11), -1);
  EXPECT_EQ(b->GetAlarm(12), -1);
  EXPECT_TRUE(Make(PERSIST)->persistent);
  // A slot of the game's own starts as the number 0, not as undefined.
  ScriptValue* hp = Instance_Slot(a, 0);
  EXPECT_EQ(hp->Kind(), VALUE_REAL);
  EXPECT_EQ(hp->real, 0);
  EXPECT_EQ(Instance_Create(0, 0, 42), -1);
  EXPECT_TRUE(LogHas(errors, "Creating instance for non-existing object: 42")) << errors;
  EXPECT_EQ(errors.find("FATAL"), std::string::npos);
  EXPECT_EQ(Make(C)->id, 100003);  // a refused creation takes no id
}

TEST_F(InstanceTest, TheActiveListKeepsDepthOrderAndDepthChangesWaitForThePass) {
  CObjInstance* a1 = Make(A);  // depth 5
  CObjInstance* b1 = Make(B);  // -3
  CObjInstance* a2 = Make(A);  // 5, after a1
  // Lower depths come first, so b1 at -3 leads although it was made second; equal depths keep the
  // order of creation.
  EXPECT_EQ(Active(), (std::vector<int32_t>{b1->id, a1->id, a2->id}));
  ScriptValue d = Value_MakeReal(5);
  // Goes through the variable's setter, as game code would. The field changes now, the place in
  // the list later.
  ASSERT_TRUE(Variable_SetValue(b1, Variable_BuiltIn_Find("depth"), ARRAY_INDEX_NONE, &d));
  EXPECT_EQ(b1->depth, 5);
  EXPECT_EQ(Active(), (std::vector<int32_t>{b1->id, a1->id, a2->id}));  // not yet
  UpdateActiveLists();
  EXPECT_EQ(Active(), (std::vector<int32_t>{a1->id, a2->id, b1->id}));  // after the equal depths
}

TEST_F(InstanceTest, DeactivationMovesInstancesOnlyInThePendingWorkPass) {
  CObjInstance* a1 = Make(A);
  CObjInstance* b1 = Make(B);
  CObjInstance* c1 = Make(C);
  Call("instance_deactivate_object", {A});  // A and its descendant B
  EXPECT_TRUE(a1->deactivated);
  EXPECT_TRUE(b1->deactivated);
  EXPECT_EQ(Active().size(), 3u);  // still listed until the pass
  // Existence tests look at the flag, not the lists, so both instances are gone for game code
  // before the pass has moved them.
  EXPECT_FALSE(Instance_Exists(nullptr, nullptr, a1->id));
  EXPECT_FALSE(Instance_Exists(nullptr, nullptr, A));
  UpdateActiveLists();
  EXPECT_EQ(Active(), (std::vector<int32_t>{c1->id}));
  EXPECT_EQ(Run_Room->m_deactivated.Count(), 2);
  EXPECT_TRUE(Listed(A).empty());
  EXPECT_EQ(Instance_Find(a1->id), a1);

  // A toggle undone within the pass changes nothing.
  Instance_Deactivate(c1);
  Instance_Activate(c1);
  UpdateActiveLists();
  EXPECT_EQ(Active(), (std::vector<int32_t>{c1->id}));
  EXPECT_FALSE(c1->inDeactivatedList);

  Call("instance_activate_object", {B});
  EXPECT_FALSE(b1->deactivated);
  EXPECT_TRUE(a1->deactivated);
  UpdateActiveLists();
  EXPECT_EQ(Listed(A), (std::vector<int32_t>{b1->id}));  // back at the end of its lists
  Call("instance_activate_all", {});
  UpdateActiveLists();
  // Activation appends, so the order is now that of coming back: b1 before a1, the reverse of
  // their creation.
  EXPECT_EQ(Listed(A), (std::vector<int32_t>{b1->id, a1->id}));
  EXPECT_EQ(Run_Room->m_deactivated.Count(), 0);
  EXPECT_EQ(Active().size(), 3u);
}

TEST_F(InstanceTest, ActivateRegionTestsPositionsWithoutSprites) {
  CObjInstance* in = Make(A, 10, 10);
  CObjInstance* out = Make(A, 100, 100);
  Call("instance_deactivate_object", {TARGET_ALL});
  UpdateActiveLists();
  // The last argument picks the side: 1 activates what lies inside the region, 0 what lies
  // outside. The position (10, 10) is inside, (100, 100) is not.
  Call("instance_activate_region", {0, 0, 50, 50, 1});
  EXPECT_FALSE(in->deactivated);
  EXPECT_TRUE(out->deactivated);
  Call("instance_activate_region", {0, 0, 50, 50, 0});
  EXPECT_FALSE(out->deactivated);
}

TEST_F(InstanceTest, CountingFindingAndExistence) {
  CObjInstance* a1 = Make(A);
  CObjInstance* b1 = Make(B);
  Make(C);
  EXPECT_EQ(Call("instance_number", {A}), 2);
  EXPECT_EQ(Call("instance_number", {B}), 1);
  EXPECT_EQ(Call("instance_number", {TARGET_ALL}), 3);
  // Index 1 is the second instance of objA with its descendants counted, which is b1. Index 2 is
  // past the end and gives no one.
  EXPECT_EQ(Call("instance_find", {A, 1}), b1->id);
  EXPECT_EQ(Call("instance_find", {A, 2}), TARGET_NOONE);
  EXPECT_EQ(Call("instance_exists", {B}), 1);
  EXPECT_EQ(Call("instance_exists", {TARGET_NOONE}), 0);
  EXPECT_EQ(Call("instance_exists", {TARGET_SELF}, a1), 1);
  // Takes effect on counts and existence at once, while the record stays until the room frees it,
  // so b1->id can still be read below.
  Call("instance_destroy", {}, b1);
  EXPECT_EQ(Call("instance_number", {A}), 1);
  EXPECT_EQ(Call("instance_exists", {B}), 0);
  EXPECT_EQ(Call("instance_exists", {double(b1->id)}), 0);
  EXPECT_TRUE(Instance_Exists(nullptr, nullptr, TARGET_ALL));
  EXPECT_FALSE(Instance_Exists(nullptr, nullptr, -8));
}

TEST_F(InstanceTest, TheBoundingBoxFollowsSpriteOriginScaleAndAngle) {
  CObjInstance* a = Make(A, 10, 20);
  Compute_BoundingBox(a);  // no sprite: the position
  EXPECT_EQ(a->bboxLeft, 10);
  EXPECT_EQ(a->bboxBottom, 20);
  EXPECT_FALSE(a->CollisionPoint(10, 20, false));
  a->spriteIndex = 0;
  EXPECT_EQ(a->GetImageNumber(), 1);
  Compute_BoundingBox(a);
  // Edges are whole pixels and inclusive: left is 10 - 1 = 9, and four pixels from there end at
  // 12.
  EXPECT_EQ(std::vector<int32_t>({a->bboxLeft, a->bboxTop, a->bboxRight, a->bboxBottom}),
            std::vector<int32_t>({9, 19, 12, 22}));
  // Pixel 12 reaches up to but not including 13, so 12.5 hits and 13 misses.
  EXPECT_TRUE(a->CollisionPoint(12.5f, 19, true));
  EXPECT_FALSE(a->CollisionPoint(13, 19, true));
  a->imageXscale = 2;
  a->SetImageAngle(90);  // the box turns: x extent becomes the y extent
  Compute_BoundingBox(a);
  // At scale 2 the box spans -2 to 6 in x and -1 to 3 in y around the origin. Turned by 90
  // degrees, y runs from 20 - 6 = 14 to 20 + 2 = 22, exclusive, so the last pixel is 21; x keeps 9
  // to 12.
  EXPECT_EQ(std::vector<int32_t>({a->bboxLeft, a->bboxTop, a->bboxRight, a->bboxBottom}),
            std::vector<int32_t>({9, 14, 12, 21}));
}

TEST_F(InstanceTest, TheBoxEdgesArePlacedByRoundingHalvesUpAndPositionsNoIntHoldsGiveTheLowestInt) {
  // The 4 x 4 sprite with origin (1, 1): its box is the position's pixel
  // from 1 before to 2 after, at scale 1; mirrored and halved boxes too.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, xscale;
    int32_t left, right;
  };
  // Left is x - 1 rounded with halves going up: 1.5 gives 2 and -3.5 gives -3. Right is the
  // rounded far edge less one: 5.5 gives 6, so 5. For 0.49999997 a plain float subtraction would
  // already round to -0.5 and end at 0 instead of -1. An edge that no int holds is INT32_MIN, and
  // right then does not wrap below it. At scale -1 the box runs from 7 to 11, so its last pixel is
  // 10.
  const Case cases[] = {
      {10, 1, 9, 12},
      {2.5f, 1, 2, 5},
      {-2.5f, 1, -3, 0},
      {0.49999997f, 1, -1, 2},
      {-1e-30f, 1, -1, 2},
      {-2147483648.0f, 1, INT32_MIN, -2147483646},
      {-2147483520.0f, 1, -2147483521, -2147483518},
      {2147483520.0f, 1, 2147483519, 2147483522},
      {3e9f, 1, INT32_MIN, INT32_MIN},
      {nan, 1, INT32_MIN, INT32_MIN},
      {10, -1, 7, 10},
      {10, 0.5f, 10, 11},
      {10.5f, 0.5f, 10, 11},
  };
  CObjInstance* a = Make(A, 0, 20);
  a->spriteIndex = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " xscale " << c.xscale);
    a->x = c.x;
    a->imageXscale = c.xscale;
    Compute_BoundingBox(a);
    EXPECT_EQ(a->bboxLeft, c.left);
    EXPECT_EQ(a->bboxRight, c.right);
    // y stays 20, so a bad x must leave the vertical edges alone.
    EXPECT_EQ(a->bboxTop, 19);
    EXPECT_EQ(a->bboxBottom, 22);
  }
}

TEST_F(InstanceTest, InstanceCopyTakesEverythingButTheId) {
  CObjInstance* c = Make(C, 3, 4);
  c->imageXscale = 2;
  c->SetAlarm(3, 9);
  Value_SetString(Instance_Slot(c, 0), "hp");
  EventLog().clear();
  // The argument says whether the copy runs its create event: with 1 the log shows it run on the
  // copy, with 0 below it stays empty. The log was cleared because Make had logged one for c.
  CObjInstance* copy = Instance_Find(int32_t(Call("instance_copy", {1}, c)));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, c->id);
  EXPECT_EQ(copy->x, 3);
  EXPECT_EQ(copy->imageXscale, 2);
  EXPECT_EQ(copy->GetAlarm(3), 9);
  EXPECT_STREQ(Instance_Slot(copy, 0)->str, "hp");
  EXPECT_EQ(EventLog(), (std::vector<std::string>{Tag("C.Create", copy)}));
  EventLog().clear();
  Call("instance_copy", {0}, c);
  EXPECT_TRUE(EventLog().empty());
}

}  // namespace

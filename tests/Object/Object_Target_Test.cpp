// The target services of compiled code over every kind of target: which
// instance a read takes, which instances a write reaches, the copy rules,
// the no-instance answers and the fatal error of a built-in write that
// reaches nobody.
#include <gtest/gtest.h>

#include "Value/Value_Array.h"
#include "Code/Code_TestSupport.h"
#include "Object/Object_GameFixture.h"

namespace {

LinkTable s_g;
enum : int32_t { A, B, C, EMPTY };  // B is an A
constexpr int32_t HP = 0;           // the slot "hp"

class TargetTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objA", -1, {});
    AddObject(g, "objB", A, {});
    AddObject(g, "objC", -1, {});
    AddObject(g, "objEmpty", -1, {});
    AddRoom(g, "rmTest", {});
    Start(g, s_g, {"hp"});
    a1 = Make(A);
    b1 = Make(B);
    c1 = Make(C);
    int n = 1;
    for (CObjInstance* i : {a1, b1, c1}) Value_SetReal(Instance_Slot(i, HP), n++);
    depthId = Variable_BuiltIn_Find("depth");
  }
  double ReadSlot(int32_t target, bool* ok = nullptr) {
    ScriptValue v = Value_MakeReal(-7);
    bool r = Variable_GetSlot_ForTarget(target, HP, ARRAY_INDEX_NONE, &v);
    if (ok) *ok = r;
    double d = v.Kind() == VALUE_REAL ? v.real : -999;
    ReleaseValue(&v);
    return d;
  }
  double Hp(CObjInstance* i) { return Instance_Slot(i, HP)->real; }
  CObjInstance *a1, *b1, *c1;
  int32_t depthId = -1;
};

TEST_F(TargetTest, SlotReadsTakeOneInstancePerTargetKind) {
  bool ok = false;
  struct Case {
    int32_t target;
    double value;  // -7: untouched
    bool ok;
  };
  Instance_Deactivate(c1);
  const Case cases[] = {
      {TARGET_ALL, 1, true},  // the first live instance of the room
      {A, 1, true},           // oldest of the object and its descendants
      {B, 2, true},
      {b1->id, 2, true},
      {c1->id, 3, true},  // a deactivated instance is read by its id
      {C, -7, false},     // but not through its object
      {EMPTY, -7, false},
      {TARGET_SELF, -7, false},
      {TARGET_NOONE, -7, false},
      {c1->id + 100, -7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSlot(c.target, &ok), c.value) << c.target;
    EXPECT_EQ(ok, c.ok) << c.target;
  }
  Instance_Destroy(a1);  // removed: no longer read, by id or object
  EXPECT_EQ(ReadSlot(a1->id, &ok), -7);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadSlot(A), 2);
}

TEST_F(TargetTest, ReadsFallBackToChangedAndReactivatedInstances) {
  Instance_ChangeObject(c1, EMPTY);
  EXPECT_EQ(ReadSlot(EMPTY), 3);  // changed into it, not yet moved
  UpdateActiveLists();
  EXPECT_EQ(ReadSlot(EMPTY), 3);  // moved
  Instance_Deactivate(c1);
  UpdateActiveLists();
  EXPECT_EQ(ReadSlot(EMPTY), -7);
  Instance_Activate(c1);  // back, but not in the lists before the pass
  EXPECT_EQ(ReadSlot(EMPTY), 3);
  ScriptValue v = Value_MakeReal(-7);
  EXPECT_FALSE(Variable_GetValue_ForTarget(EMPTY, depthId, ARRAY_INDEX_NONE, &v));  // built-ins do not look there
}

TEST_F(TargetTest, SlotIndicesOutsideTheArrayReadZero) {
  ScriptValue* hp = Instance_Slot(a1, HP);
  Value_SetReal(Value_GetArrayElementForWrite(hp, 2), 5);
  ScriptValue v = Value_MakeReal(-7);
  EXPECT_TRUE(Variable_GetSlot_ForTarget(a1->id, HP, 2, &v));
  EXPECT_EQ(v.real, 5);
  EXPECT_TRUE(Variable_GetSlot_ForTarget(a1->id, HP, 32000 * 3 + 1, &v));
  EXPECT_EQ(v.Kind(), VALUE_REAL);
  EXPECT_EQ(v.real, 0);
  EXPECT_TRUE(Variable_IndexError.set);
  EXPECT_EQ(Variable_IndexError.row, 3);
  EXPECT_EQ(Variable_IndexError.rows, 1);
  EXPECT_EQ(errors, "");  // no message
  // An index on a plain value is the fatal error of array reads.
  EXPECT_TRUE(Variable_GetSlot_ForTarget(b1->id, HP, 1, &v));
  EXPECT_TRUE(LogHas(errors, "FATAL")) << errors;
  EXPECT_TRUE(LogHas(errors, "trying to index a variable which is not an array")) << errors;
}

TEST_F(TargetTest, SlotWritesReachEveryLiveInstanceOfTheTarget) {
  ScriptValue v = Value_MakeReal(0);
  auto write = [&](int32_t target, double d) {
    Value_SetReal(&v, d);
    return Variable_SetSlot_ForTarget(target, HP, ARRAY_INDEX_NONE, &v);
  };
  EXPECT_TRUE(write(A, 10));  // A and its descendant B
  EXPECT_EQ(Hp(a1), 10);
  EXPECT_EQ(Hp(b1), 10);
  EXPECT_EQ(Hp(c1), 3);
  Instance_Deactivate(b1);
  EXPECT_TRUE(write(TARGET_ALL, 20));
  EXPECT_EQ(Hp(b1), 10);  // deactivated: not through -3
  EXPECT_EQ(Hp(c1), 20);
  EXPECT_TRUE(write(b1->id, 30));  // but by its id
  EXPECT_EQ(Hp(b1), 30);
  Instance_Destroy(c1);
  EXPECT_TRUE(write(c1->id, 40));  // removed: nothing written, still true
  EXPECT_EQ(Hp(c1), 20);
  EXPECT_TRUE(write(EMPTY, 50));   // no instance: silent
  EXPECT_FALSE(write(TARGET_SELF, 60));
  EXPECT_FALSE(write(TARGET_NOONE, 60));
  EXPECT_EQ(errors, "");
  Instance_ChangeObject(a1, EMPTY);
  EXPECT_TRUE(write(EMPTY, 70));  // changed into it this step
  EXPECT_EQ(Hp(a1), 70);
}

TEST_F(TargetTest, SlotWritesCopyStringsAndShareArraysCopyOnWrite) {
  ScriptValue text = MakeString("sword");
  EXPECT_TRUE(Variable_SetSlot_ForTarget(A, HP, ARRAY_INDEX_NONE, &text));
  ReleaseValue(&text);
  EXPECT_STREQ(Instance_Slot(a1, HP)->str, "sword");
  EXPECT_NE(Instance_Slot(a1, HP)->str, Instance_Slot(b1, HP)->str);
  // An element write makes each slot an array of its own.
  ScriptValue one = Value_MakeReal(1);
  EXPECT_TRUE(Variable_SetSlot_ForTarget(A, HP, 3, &one));
  ScriptValue* ha = Instance_Slot(a1, HP);
  ASSERT_EQ(ha->Kind(), VALUE_ARRAY);
  EXPECT_EQ(ScriptArray_RowLength(ha, 0), 4);
  // A shared array is copied before an element write reaches it.
  ScriptValue shared = Value_MakeUndefined();
  Value_Copy(&shared, ha);
  EXPECT_TRUE(Variable_SetSlot_ForTarget(c1->id, HP, ARRAY_INDEX_NONE, &shared));
  ScriptValue two = Value_MakeReal(2);
  EXPECT_TRUE(Variable_SetSlot_ForTarget(c1->id, HP, 0, &two));
  EXPECT_EQ(ReadArrayElement(Instance_Slot(c1, HP), 0)->real, 2);
  EXPECT_EQ(ReadArrayElement(ha, 0)->real, 0);
  EXPECT_EQ(ReadArrayElement(&shared, 0)->real, 0);
  ReleaseValue(&shared);
}

TEST_F(TargetTest, BuiltInReadsAndWritesByTarget) {
  ScriptValue v = Value_MakeUndefined();
  Value_SetReal(&v, 7);
  EXPECT_TRUE(Variable_SetValue_ForTarget(A, depthId, ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(a1->depth, 7);
  EXPECT_EQ(b1->depth, 7);
  EXPECT_EQ(c1->depth, 0);
  EXPECT_TRUE(Variable_GetValue_ForTarget(b1->id, depthId, ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(v.real, 7);
  Variable_ClearTargetFlags();
  EXPECT_FALSE(Variable_GetValue_ForTarget(EMPTY, depthId, ARRAY_INDEX_NONE, &v));
  EXPECT_TRUE(Variable_NoInstanceFlag);
  EXPECT_FALSE(Variable_SetValue_ForTarget(TARGET_SELF, depthId, ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(errors, "");
  // A write that reaches no instance is fatal.
  struct Case {
    int32_t target;
    const char* text;
  };
  Instance_Destroy(c1);
  const Case cases[] = {{EMPTY, "Unable to find any instance for object index '3'"},
                        {c1->id, "Unable to find any instance for object index '100002'"}};
  for (const Case& c : cases) {
    errors.clear();
    Value_Error_Reset();
    EXPECT_FALSE(Variable_SetValue_ForTarget(c.target, depthId, ARRAY_INDEX_NONE, &v));
    EXPECT_TRUE(LogHas(errors, "FATAL ERROR")) << errors;
    EXPECT_TRUE(LogHas(errors, c.text)) << errors;
  }
  // A built-in without a setter is left alone, without a message.
  errors.clear();
  Value_Error_Reset();
  EXPECT_FALSE(Variable_SetValue_ForTarget(A, Variable_BuiltIn_Find("id"), ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(errors, "");
}

}  // namespace

/*
 * Tests variables read and written on an instance through Variable_GetValue and Variable_SetValue,
 * which choose a route by id. Low ids are built-ins and go to registered getter and setter
 * functions; ids from VARIABLE_USER_BASE up are user variables, held in a slot if the name is
 * bound and the instance has slots, else in a list the instance owns. TestInstance and the small
 * accessors supply just enough of an instance for this. Names are registered and bound before the
 * instances use them.
 */
#include <gtest/gtest.h>

#include "Value/Value_Array.h"
#include "Code/Code_TestSupport.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

// A stand-in for an instance record: it starts with its InstanceHead.
struct TestInstance {
  // Must stay the first member: AsInstance only changes the pointer's type, so the code under test
  // finds the head at the very start of the record.
  InstanceHead head;
  float x;
};
// The result may be used only for its head or handed back to GetX and SetX, as nothing else of a
// CObjInstance lies behind it.
CObjInstance* AsInstance(TestInstance* t) { return reinterpret_cast<CObjInstance*>(t); }

bool GetX(CObjInstance* inst, int32_t, ScriptValue* out) {
  Value_SetReal(out, reinterpret_cast<TestInstance*>(inst)->x);
  return true;
}
// Takes the real payload without a look at the kind and narrows it to float. The tests write 7.25,
// which a float holds exactly, so they can compare for equality.
bool SetX(CObjInstance* inst, int32_t, const ScriptValue* v) {
  reinterpret_cast<TestInstance*>(inst)->x = static_cast<float>(v->real);
  return true;
}
bool GetId(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetReal(out, 100001);
  return true;
}

}  // namespace

class InstanceVariables : public CoreTest {
 protected:
  void TearDown() override {
    // Built-ins left over from one test would shift the ids of the next, and two tests expect the
    // first one to be 0.
    Variable_Reset();
    CoreTest::TearDown();
  }
};

TEST_F(InstanceVariables, NamesAndIds) {
  int32_t x = Variable_BuiltIn_Add("x", GetX, SetX);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(Variable_BuiltIn_Add("x", GetX, SetX), -1);  // taken
  // A built-in name is found before a user id is made, so x keeps id 0.
  EXPECT_EQ(Code_Variable_FindOrAdd("x"), x);
  int32_t a = Code_Variable_FindOrAdd("MotNum");
  int32_t b = Code_Variable_FindOrAdd("Team");
  EXPECT_EQ(a, VARIABLE_USER_BASE);
  EXPECT_EQ(b, VARIABLE_USER_BASE + 1);
  EXPECT_EQ(Code_Variable_FindOrAdd("MotNum"), a);
  EXPECT_STREQ(Code_Variable_GetName(x), "x");
  EXPECT_STREQ(Code_Variable_GetName(b), "Team");
  // Covers a negative id, the next free built-in and user ids, and the space between; each gives
  // the placeholder and not a null.
  for (int32_t unknown : {-1, 1, 9999, 50000, VARIABLE_USER_BASE + 2}) {
    EXPECT_STREQ(Code_Variable_GetName(unknown), "<unknown variable>") << unknown;
  }
  // x holds one place already, so starting at 1 fills the table exactly and the next name is
  // refused.
  for (int i = 1; i < VARIABLE_BUILTIN_MAX; ++i) Variable_BuiltIn_Add(("v" + std::to_string(i)).c_str(), GetX, nullptr);
  EXPECT_EQ(Variable_BuiltIn_Add("one_too_many", GetX, nullptr), -1);
}

// An area's table of rows: ids in the rows' order; a row whose name is taken
// is left out and the rest still come.
TEST_F(InstanceVariables, RowsAreAddedInOrderAndATakenNameIsLeftOut) {
  static constexpr BuiltinVariableEntry rows[] = {{"x", GetX, SetX}, {"x", GetId}, {"id", GetId}};
  // Returns the number of rows added, 2 of 3. The refused x uses up no id, so "id" gets 1 and not
  // 2.
  EXPECT_EQ(Variable_BuiltIn_AddAll(rows), 2);
  EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
  EXPECT_EQ(Variable_BuiltIn_Find("id"), 1);
  EXPECT_EQ(Variable_BuiltIn_Get(0)->set, &SetX);
  EXPECT_EQ(Variable_BuiltIn_Get(1)->set, nullptr);
  EXPECT_EQ(Variable_BuiltIn_Count(), 2);
}

TEST_F(InstanceVariables, BuiltinsGoThroughGetterAndSetter) {
  int32_t x = Variable_BuiltIn_Add("x", GetX, SetX);
  int32_t id = Variable_BuiltIn_Add("id", GetId, nullptr);
  // Both pointers in the head are null: built-ins need neither slots nor a list.
  TestInstance t{{nullptr, nullptr}, 2.5f};
  CObjInstance* inst = AsInstance(&t);
  ScriptValue out = Value_MakeUndefined();
  EXPECT_TRUE(Variable_GetValue(inst, x, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 2.5);
  ScriptValue v = Value_MakeReal(7.25);
  EXPECT_TRUE(Variable_SetValue(inst, x, ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(t.x, 7.25f);
  EXPECT_FALSE(Variable_SetValue(inst, id, ARRAY_INDEX_NONE, &v));  // no setter: refused quietly
  EXPECT_TRUE(Variable_GetValue(inst, id, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 100001);
  EXPECT_FALSE(Variable_GetValue(inst, 300, ARRAY_INDEX_NONE, &out));  // no such built-in
  EXPECT_FALSE(Variable_GetValue(inst, 20000, ARRAY_INDEX_NONE, &out));  // between the ranges
  EXPECT_FALSE(Variable_GetValue(nullptr, x, ARRAY_INDEX_NONE, &out));
  // The refusals above show in the return value alone.
  EXPECT_TRUE(log.empty());
}

TEST_F(InstanceVariables, UserVariablesUseBoundSlotsElseTheInstancesOwnList) {
  // Has to come before Variable_Instance_NewSlots, which is given no size and relies on this
  // count.
  Variable_Instance_SetSlotCount(2);
  int32_t team = Code_Variable_FindOrAdd("Team");
  int32_t extra = Code_Variable_FindOrAdd("Extra");
  Variable_Instance_BindSlot(1, team);

  TestInstance slotted{{Variable_Instance_NewSlots(), nullptr}, 0};
  TestInstance slotless{{nullptr, nullptr}, 0};
  ScriptValue v = Value_MakeReal(3);
  ScriptValue out = Value_MakeUndefined();

  EXPECT_TRUE(Variable_GetValue(AsInstance(&slotted), team, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 0);  // every slot starts as real 0
  EXPECT_TRUE(Variable_SetValue(AsInstance(&slotted), team, ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(slotted.head.slots[1].real, 3);
  // A bound name is stored in its slot and makes no list.
  EXPECT_EQ(slotted.head.variables, nullptr);

  // A slotless instance gets its own list on the first write, and keeps what
  // was written (it used to report success and store nothing).
  EXPECT_TRUE(Variable_GetValue(AsInstance(&slotless), extra, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 0);
  EXPECT_TRUE(Variable_SetValue(AsInstance(&slotless), extra, 1, &v));
  ASSERT_NE(slotless.head.variables, nullptr);
  EXPECT_TRUE(Variable_GetValue(AsInstance(&slotless), extra, 1, &out));
  EXPECT_EQ(out.real, 3);
  // An unbound name on a slotted instance goes to its own list too.
  EXPECT_TRUE(Variable_SetValue(AsInstance(&slotted), extra, ARRAY_INDEX_NONE, &v));
  EXPECT_TRUE(slotted.head.variables->Contains(extra));

  // Each head owns what it gathered: slots and a list for slotted, a list alone for slotless.
  Variable_Instance_FreeHead(&slotted.head);
  Variable_Instance_FreeHead(&slotless.head);
}

TEST_F(InstanceVariables, ArgumentSlotsAndCount) {
  // Has to run before the lookups, or FindOrAdd would make the three names plain user variables;
  // the ASSERT_LT checks this for argument3.
  Variable_Arguments_Register();
  int32_t arg3 = Code_Variable_FindOrAdd("argument3");
  int32_t arg = Code_Variable_FindOrAdd("argument");
  int32_t count = Code_Variable_FindOrAdd("argument_count");
  ASSERT_LT(arg3, VARIABLE_BUILTIN_LIMIT);
  TestInstance t{{nullptr, nullptr}, 0};
  CObjInstance* inst = AsInstance(&t);
  ScriptValue v = MakeString("third");
  EXPECT_TRUE(Variable_SetValue(inst, arg3, ARRAY_INDEX_NONE, &v));
  EXPECT_STREQ(Script_Arguments[3].str, "third");
  ScriptValue out = Value_MakeUndefined();
  // argument with index 3 and argument3 are two ways to the same entry, while index 16 lies past
  // the end and fails.
  EXPECT_TRUE(Variable_GetValue(inst, arg, 3, &out));
  EXPECT_STREQ(out.str, "third");
  EXPECT_FALSE(Variable_GetValue(inst, arg, 16, &out));
  {
    ScriptArgumentCountScope called(4);
    // The count reads as 4 while called is alive. It cannot be written as a variable, as the
    // refusal after the block shows.
    EXPECT_TRUE(Variable_GetValue(inst, count, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 4);
  }
  EXPECT_FALSE(Variable_SetValue(inst, count, ARRAY_INDEX_NONE, &v));
  ReleaseValue(&v);
}

/*
 * Tests global variables reached by numeric id, both those bound to an entry of Global_Slots and
 * those kept in the list from Variable_Global_List. A name is first turned into an id, the id may
 * then be bound to a slot, and from then on Variable_GetGlobal and Variable_SetGlobal work on that
 * slot's cell. Slots must be set up before they are bound.
 */
#include <gtest/gtest.h>

#include "Value/Value_Array.h"
#include "Code/Code_TestSupport.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

class Globals : public CoreTest {
 protected:
  void TearDown() override {
    // Names and slots are process-wide, so they are cleared here or the next test would inherit
    // them.
    Variable_Reset();
    CoreTest::TearDown();
  }
};

TEST_F(Globals, SlotsAndRunTimeNamesShareOneCellPerName) {
  Variable_Global_InitSlots(2);
  int32_t doll = Code_Variable_FindOrAdd("PlayerDoll");
  int32_t late = Code_Variable_FindOrAdd("MadeAtRunTime");
  Variable_Global_BindSlot(1, doll);

  // Starts as a string so that the real 0 below can only come from the read.
  ScriptValue out = MakeString("old");
  EXPECT_TRUE(Variable_GetGlobal(doll, ARRAY_INDEX_NONE, &out));  // every global starts as real 0
  EXPECT_EQ(out.Kind(), VALUE_REAL);
  EXPECT_EQ(out.real, 0);

  ScriptValue v = Value_MakeReal(100004);
  Variable_SetGlobal(doll, ARRAY_INDEX_NONE, &v);
  EXPECT_EQ(Global_Slots[1].real, 100004);  // compiled code sees the write
  Value_SetReal(&Global_Slots[1], 5);
  EXPECT_TRUE(Variable_GetGlobal(doll, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 5);

  Variable_SetGlobal(late, 2, &v);  // created on write, as an array
  EXPECT_TRUE(Variable_Global_List()->Contains(late));
  EXPECT_TRUE(Variable_GetGlobal(late, 2, &out));
  EXPECT_EQ(out.real, 100004);
}

TEST_F(Globals, DefinedGlobalFlagsGrowByThousands) {
  Variable_Global_InitSlots(1);
  int32_t first = VARIABLE_USER_BASE;
  int32_t far = VARIABLE_USER_BASE + 2500;
  EXPECT_FALSE(Variable_Global_IsDefined(far));
  // No lower user id is defined first, so the flags must reach offset 2500 in one step and leave
  // the ids before it undefined.
  ScriptValue* cell = Variable_Global_Define(far);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(Variable_Global_IsDefined(far));
  EXPECT_FALSE(Variable_Global_IsDefined(far - 1));
  EXPECT_FALSE(Variable_Global_IsDefined(first));
  EXPECT_EQ(Variable_Global_Define(17), nullptr);  // a built-in id marks nothing
  EXPECT_FALSE(Variable_Global_IsDefined(17));
  // The returned pointer is the live cell, so a write through it shows in the next read by id.
  Value_SetReal(cell, 9);
  ScriptValue out = Value_MakeUndefined();
  Variable_GetGlobal(far, ARRAY_INDEX_NONE, &out);
  EXPECT_EQ(out.real, 9);
  // A defined global bound to a slot answers with the slot.
  Variable_Global_BindSlot(0, first);
  EXPECT_EQ(Variable_Global_Define(first), &Global_Slots[0]);
}

// The variable area's one reset: everything back to a new process's state,
// and nothing that kept a variable id by name is left with a stale one.
#include <gtest/gtest.h>

#include "Code/Code_Record.h"
#include "Code/Code_TestSupport.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

class VariableReset : public CoreTest {
 protected:
  void TearDown() override {
    Variable_Reset();
    CoreTest::TearDown();
  }
  // n after the loop, run by the bytecode machine on a fresh instance.
  static double CountTo3() {
    CCode loop(CODE_PROGRAM, "for (i = 0; i < 3; i += 1) { n += 1; }", "count");
    EXPECT_TRUE(CCode::Compile(&loop, "count"));
    CObjInstance self(0, 0, 100001, 0, false);
    ScriptValue zero = Value_MakeReal(0);
    Variable_SetValue(&self, Code_Variable_FindOrAdd("n"), ARRAY_INDEX_NONE, &zero);
    EXPECT_TRUE(Code_Execute(&self, &self, &loop, nullptr));
    ScriptValue n = Value_MakeUndefined();
    EXPECT_TRUE(Variable_GetValue(&self, Code_Variable_FindOrAdd("n"), ARRAY_INDEX_NONE, &n));
    return n.Kind() == VALUE_REAL ? n.real : -1;
  }
};

TEST_F(VariableReset, EveryPartGoesBack) {
  Code_Variable_FindOrAdd("lives");
  Variable_Global_InitSlots(3);
  Variable_Instance_SetSlotCount(4);
  Variable_SetReadOption(true);
  Run_SetScore(12);
  IAP_SetDataIndex(5);
  DebugOverlay_SetFps(60);
  Variable_Reset();
  EXPECT_EQ(Code_Variable_UserCount(), 0);
  EXPECT_EQ(Global_SlotCount, 0);
  EXPECT_EQ(Variable_Instance_SlotCount, 0);
  EXPECT_FALSE(Variable_ReadOption);
  EXPECT_EQ(Run_Score, 0);
  EXPECT_EQ(IAP_DataIndex, -1);
  EXPECT_EQ(DebugOverlay_Fps, 0);
  EXPECT_EQ(Script_Arguments, Script_ArgumentBase);
  EXPECT_EQ(Script_ArgumentCount, 0);
}

// The machine takes the argument variables' ids by name once; after a reset
// the same ids name other variables (here n takes argument_count's), which
// it must not read as arguments.
TEST_F(VariableReset, TheMachineFindsTheArgumentVariablesAgain) {
  Variable_Reset();
  // Code without variables: the argument variables take the first ids.
  CCode none(CODE_PROGRAM, "exit;", "none");
  ASSERT_TRUE(CCode::Compile(&none, "none"));
  CObjInstance self(0, 0, 100001, 0, false);
  EXPECT_TRUE(Code_Execute(&self, &self, &none, nullptr));
  ASSERT_EQ(Code_Variable_FindOrAdd("argument_count"), 100001);
  Variable_Reset();
  EXPECT_EQ(CountTo3(), 3);  // n is 100001 now
}

}  // namespace

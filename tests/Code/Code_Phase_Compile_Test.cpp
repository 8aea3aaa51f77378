// Compiling code records from source and running them with "-oldexec",
// through the runner's own code services.
#include "Code/Code_Phase_Compile.h"

#include <gtest/gtest.h>

#include <string>

#include "Value/Value_Error.h"
#include "Code/Code_Tree.h"
#include "Function/Function_Debug.h"
#include "Platform/Console.h"
#include "Variable/Variable_Instance.h"

namespace {

// Unlike the parser tests, this fixture uses no TestWorld, so code, error and console state are
// the runner's own globals and outlast a test. TearDown therefore puts back the execution mode and
// the error state.
class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override { Code_SetOldExec(true); }
  void TearDown() override {
    Code_SetOldExec(false);
    Variable_Instance_FreeHead(&m_head);
    Value_Error_Reset();
  }
  // Only an InstanceHead lies behind this pointer, so code run on it must not reach any other
  // member of CObjInstance.
  CObjInstance* Self() { return reinterpret_cast<CObjInstance*>(&m_head); }
  static std::string LastError() { return Code_LastError ? Code_LastError : ""; }

  InstanceHead m_head = {nullptr, nullptr};  // an instance without slots
};

TEST_F(CompileTest, ErrorTextsNameLineAndColumn) {
  CCode program(CODE_PROGRAM, "a = 1\r\nb = 2\r\n  c d\r\ne = 1", "prog");
  // The name passed to Compile replaces "prog" from the constructor, and its blank becomes an
  // underscore, as the m_name check below shows.
  EXPECT_FALSE(CCode::Compile(&program, "Object.obj thing.Create.0"));
  EXPECT_TRUE(Code_PendingError);
  EXPECT_EQ(LastError(), "Error in code at line 3:\n     c d\r\n\nat position 5: Assignment operator expected.");
  EXPECT_STREQ(program.m_name, "Object.obj_thing.Create.0");

  CCode expression(CODE_EXPRESSION, "1 + )", "expr");
  EXPECT_FALSE(CCode::Compile(&expression, "Library.1"));
  EXPECT_EQ(LastError(), "Error in expression: 1 + )\n position 5: Unexpected symbol in expression.");

  // The position is clamped into the text.
  CCode tail(CODE_PROGRAM, "x = ", "tail");
  EXPECT_FALSE(CCode::Compile(&tail, "tail"));
  // The text is 4 long and its end token lies beyond it, yet the column shown is 5, just after the
  // last character.
  EXPECT_EQ(LastError(), "Error in code at line 1:\n   x = \n\nat position 5: Unexpected symbol in expression.");
}

TEST_F(CompileTest, CompiledUnitsAndConstantUnits) {
  CCode expression(CODE_EXPRESSION, "2 * 3", "e");
  ASSERT_TRUE(CCode::Compile(&expression, "e"));
  // Compile works out 2 * 3 itself and changes the unit's kind from expression to constant, so
  // executing it only hands back the stored value.
  EXPECT_EQ(expression.m_kind, CODE_CONSTANT);
  EXPECT_EQ(expression.m_value.real, 6);
  ScriptValue result = Value_MakeUndefined();
  EXPECT_TRUE(Code_Execute(Self(), Self(), &expression, &result));
  EXPECT_EQ(result.real, 6);

  CCode program(CODE_PROGRAM, "x = 5; return x * 2", "p");
  ASSERT_TRUE(CCode::Compile(&program, "p"));
  // A second Compile is refused but leaves the compiled unit usable: the run below still returns
  // 10.
  EXPECT_FALSE(CCode::Compile(&program, "p"));
  EXPECT_EQ(LastError(), "Error in code at line 1:\n   x = 5; return x * 2\n\nat position 1: "
                         "Internal Error: Recompiling compiled code.");
  EXPECT_TRUE(Code_Execute(Self(), Self(), &program, &result));
  EXPECT_EQ(result.real, 10);
  ReleaseValue(&result);
}

TEST_F(CompileTest, ExecuteRefusesNilInstancesAndUncompiledCode) {
  CCode program(CODE_PROGRAM, "x = 1", "p");
  ScriptValue result = Value_MakeUndefined();
  EXPECT_FALSE(Code_Execute(Self(), Self(), &program, &result));
  EXPECT_NE(LastError().find("Internal Error: Executing non-compiled code->"), std::string::npos);
  ASSERT_TRUE(CCode::Compile(&program, "p"));
  EXPECT_FALSE(Code_Execute(nullptr, Self(), &program, &result));
  EXPECT_NE(LastError().find("Internal Error: Executing code for nil instance."), std::string::npos);
  // Without "-oldexec" a unit without bytecode does nothing.
  Code_SetOldExec(false);
  EXPECT_TRUE(Code_Execute(nullptr, nullptr, &program, &result));
}

TEST_F(CompileTest, InterpretedCodeCallsTheRegisteredBuiltIns) {
  // Must come before Compile, since a call to an unregistered name fails while names are resolved.
  Function_Debug_Register();
  std::string captured;
  rel_csol.SetCapture(&captured);
  rel_csol.SetEchoToStdout(false);
  CCode program(CODE_PROGRAM, "var i; for (i = 0; i < 3; i += 1) show_debug_message(i * 1.5)", "p");
  ASSERT_TRUE(CCode::Compile(&program, "p"));
  ScriptValue result = Value_MakeUndefined();
  EXPECT_TRUE(Code_Execute(Self(), Self(), &program, &result));
  // Whole numbers print without decimals, others with two: 1 * 1.5 gives "1.50", 2 * 1.5 gives
  // "3".
  EXPECT_EQ(captured, "0\n1.50\n3\n");
  // The console outlives this test, so it must let go of the local string before that is
  // destroyed.
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
  ReleaseValue(&result);
}

}  // namespace

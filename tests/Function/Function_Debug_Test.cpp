/*
 * Calls show_debug_message through its registered entry with six values and checks the captured
 * console text, one line for each value.
 */
#include "Function/Function_Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Code/Code_Function.h"
#include "Platform/Console.h"

TEST(FunctionDebug, ShowDebugMessagePrintsTheTextFormOnTheUserConsole) {
  std::string captured;
  rel_csol.SetCapture(&captured);
  rel_csol.SetEchoToStdout(false);
  Function_Debug_Register();
  int index = -1;
  ASSERT_TRUE(Code_Function_Find("show_debug_message", &index));
  EXPECT_EQ(Code_Function_GetArgCount(index), 1);
  const BuiltinFunction* entry = Code_Function_Get(index);

  ScriptValue values[6] = {Value_MakeReal(3), Value_MakeReal(1.5), Value_MakeReal(std::nan("")),
                           Value_MakeReal(0), Value_MakeReal(0), Value_MakeUndefined()};
  Value_SetString(&values[3], "text as it is: 1.5");
  // A string value without text prints an empty line, hence the double newline expected below.
  Value_SetStringOwned(&values[4], nullptr);
  for (ScriptValue& v : values) {
    ScriptValue result = Value_MakeUndefined();
    entry->routine(&result, nullptr, nullptr, 1, &v);
    EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    ReleaseValue(&v);
  }
  EXPECT_EQ(captured, "3\n1.50\nNaN\ntext as it is: 1.5\n\nundefined\n");
  // The console was given a pointer to a local string, so the capture must end before the test
  // returns.
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
}

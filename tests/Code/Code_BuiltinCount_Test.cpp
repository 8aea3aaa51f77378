// The argument count of a built-in is checked once, at the call, from the
// row it was registered with: on every road that runs a routine (compiled
// code's VM_CallBuiltin, the tree interpreter, the bytecode machine) a call
// outside the row's range reports "Illegal argument count", does not run the
// routine and gives the row's preset; a row marked BUILTIN_COUNT_ROUTINE
// gets every call. Source code cannot make such a call (the compiler refuses
// it), so these cases make the table disagree with code compiled against it,
// as bytecode of a data file can.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/Code_TestSupport.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_State.h"

namespace {

int g_runs = 0;
int g_lastArgc = -1;
BUILTIN(F_Counted) {
  ++g_runs;
  g_lastArgc = argc;
  Value_SetReal(result, 7);
}

class BuiltinCountAtCall : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_runs = 0;
    g_lastArgc = -1;
    Register();
  }
  static void Register() {
    static const BuiltinEntry rows[] = {
        {"count_two", F_Counted, 2},
        BuiltinCountBy({"count_two_minus_one", F_Counted, 2}, BUILTIN_COUNT_CALL_MINUS_ONE),
        BuiltinCountBy({"count_two_text", F_Counted, 2}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
        {"count_one_or_two", F_Counted, 1, 1, 2},
        BuiltinCountBy({"count_own", F_Counted, 2}, BUILTIN_COUNT_ROUTINE),
        {"count_any", F_Counted, BUILTIN_ANY_ARGC},
    };
    Code_Function_AddAll(rows, BUILTIN_COUNT_CALL);
  }
  void TearDown() override {
    Code_SetOldExec(false);
    Variable_Instance_FreeHead(&m_head);
    m_code.reset();
    Variable_Reset();  // the names the compiled code made
    Code_Function_Free();
    CoreTest::TearDown();
  }
  // name(n reals) as compiled code calls it.
  ScriptValue CallCompiled(const char* name, int n) {
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    ScriptValue values[4] = {Value_MakeReal(1), Value_MakeReal(2), Value_MakeReal(3), Value_MakeReal(4)};
    ScriptValue* ptrs[4] = {&values[0], &values[1], &values[2], &values[3]};
    ScriptValue result = Value_MakeReal(99);
    VM_CallBuiltin(nullptr, nullptr, &result, n, index, ptrs);
    return result;
  }
  // Compiles source against the table, then makes `name` need `argc` more
  // arguments than the code passes, and runs it on the tree interpreter
  // (oldExec) or the bytecode machine.
  bool RunMismatched(const char* source, const char* name, int more, bool oldExec) {
    Code_Function_Free();  // the table as registered, whatever the last case changed
    Register();
    Code_SetOldExec(oldExec);
    m_code = std::make_unique<CCode>(CODE_PROGRAM, source, "count_test");
    if (!CCode::Compile(m_code.get(), "count_test")) return false;
    int index;
    Code_Function_Find(name, &index);
    Code_Function_Table[index].argcMin += more;
    Code_Function_Table[index].argcMax += more;
    ScriptValue result = Value_MakeUndefined();
    const bool ran = Code_Execute(Self(), Self(), m_code.get(), &result);
    ReleaseValue(&result);
    return ran;
  }
  CObjInstance* Self() { return reinterpret_cast<CObjInstance*>(&m_head); }

  InstanceHead m_head = {nullptr, nullptr};
  std::unique_ptr<CCode> m_code;
};

constexpr const char* kReport = "ERROR!!! :: ERROR\n\nIllegal argument count\n";

// Compiled code: the row's range and its preset, one case per row.
TEST_F(BuiltinCountAtCall, CompiledCodeCallsAreCheckedFromTheRow) {
  struct Case {
    const char* name;
    int argc;
    bool runs;
    const char* result;  // the result's text form
  } cases[] = {
      {"count_two", 2, true, "7"},
      {"count_two", 1, false, "undefined"},
      {"count_two", 3, false, "undefined"},
      {"count_two_minus_one", 0, false, "-1"},
      {"count_two_text", 1, false, "\"\""},
      {"count_one_or_two", 1, true, "7"},
      {"count_one_or_two", 2, true, "7"},
      {"count_one_or_two", 0, false, "undefined"},
      {"count_own", 0, true, "7"},
      {"count_own", 4, true, "7"},
      {"count_any", 0, true, "7"},
      {"count_any", 4, true, "7"},
  };
  for (const Case& c : cases) {
    ClearErrors();
    g_runs = 0;
    ScriptValue r = CallCompiled(c.name, c.argc);
    std::string text = r.Kind() == VALUE_UNDEFINED ? "undefined"
                       : r.Kind() == VALUE_STRING  ? "\"" + std::string(r.str ? r.str : "") + "\""
                                                   : std::to_string(static_cast<int>(r.real));
    ReleaseValue(&r);
    EXPECT_EQ(g_runs, c.runs ? 1 : 0) << c.name << " with " << c.argc;
    EXPECT_EQ(text, c.result) << c.name << " with " << c.argc;
    EXPECT_EQ(log, c.runs ? "" : kReport) << c.name << " with " << c.argc;
    if (c.runs) {
      EXPECT_EQ(g_lastArgc, c.argc);
    }
  }
}

// The tree interpreter and the bytecode machine reach the routine through
// the same call service: a count the table no longer takes is reported
// there and the code goes on (the error is not fatal).
TEST_F(BuiltinCountAtCall, InterpretedAndBytecodeCallsAreCheckedFromTheRow) {
  for (bool oldExec : {true, false}) {
    SCOPED_TRACE(oldExec ? "tree interpreter" : "bytecode machine");
    ClearErrors();
    g_runs = 0;
    ASSERT_TRUE(RunMismatched("x = count_two(1, 2); count_two(3, 4)", "count_two", 1, oldExec)) << log;
    EXPECT_EQ(g_runs, 0);
    EXPECT_EQ(log, std::string(kReport) + kReport);

    ClearErrors();
    g_runs = 0;
    ASSERT_TRUE(RunMismatched("count_own(1, 2)", "count_own", 1, oldExec));
    EXPECT_EQ(g_runs, 1) << "a routine that checks for itself gets the call";
    EXPECT_EQ(log, "");

    ClearErrors();
    g_runs = 0;
    ASSERT_TRUE(RunMismatched("count_two(1, 2)", "count_two", 0, oldExec));
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(log, "");
  }
}

}  // namespace

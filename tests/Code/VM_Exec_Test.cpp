// The machine's loop, calls, returns, with-blocks, dup, popz, break words
// and errors, on hand-assembled code.
#include <gtest/gtest.h>

#include "Code/Code_Function.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Arguments.h"
#include "VM_TestSupport.h"

namespace {

class VMExecTest : public ::testing::Test {
 protected:
  void SetUp() override { world.bytecode = true; }
  TestWorld world;
  int32_t kShow = 0, kMax = 2;  // test-world built-ins
};

TEST_F(VMExecTest, ResultsOfRuns) {
  {
    VMRun r;  // nothing to run: the result stays as it was
    Asm a;
    RunCode(world, a.Done(), &r);
    EXPECT_EQ(r.result.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(r.ok);
  }
  {
    VMRun r;  // an expression: the one value left is the result
    Asm a;
    a.E(40).E(2).Op(OP_ADD, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V);
    RunCode(world, a.Done(), &r);
    EXPECT_EQ(r.result.Kind(), VALUE_REAL);
    EXPECT_EQ(r.result.real, 42);
  }
  {
    VMRun r;  // exit at the top: no result, and nothing after it runs
    Asm a;
    a.E(7).Op(OP_EXIT, VT_I).S("never").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1);
    RunCode(world, a.Done(), &r);
    EXPECT_EQ(r.result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(world.output, "");
  }
  {
    VMRun r;  // ret at the top returns its value
    Asm a;
    a.S("back").Op(OP_CONV, VT_S, VT_V).Op(OP_RET, VT_V).S("never").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1);
    RunCode(world, a.Done(), &r);
    ASSERT_EQ(r.result.Kind(), VALUE_STRING);
    EXPECT_STREQ(r.result.str, "back");
  }
}

TEST_F(VMExecTest, BuiltinCallsTakeTheirArgumentsAndLeaveOneValue) {
  VMRun r;
  Asm a;
  // max(3, 9, 4): arguments pushed last first, argument 0 on top.
  a.E(4).Op(OP_CONV, VT_I, VT_V).E(9).Op(OP_CONV, VT_I, VT_V).E(3).Op(OP_CONV, VT_I, VT_V).Call(kMax, 3);
  RunCode(world, a.Done(), &r);
  EXPECT_EQ(r.result.real, 9);
}

TEST_F(VMExecTest, ScriptCallsReturnsAndRunningOffTheEnd) {
  world.AddScript("scr_twice", "return argument0 * 2 + argument_count");
  world.AddScript("scr_falls_off", "x = argument1");
  world.AddScript("scr_empty", "");
  world.AddScript("scr_writes", "argument3 = 5; if scr_inner(2) + argument3 != 8 show_debug_message(\"wrong sum\")");
  world.AddScript("scr_inner", "argument5 = 1; return argument0 + argument3 + argument5");
  struct Case {
    const char* name;
    std::function<void(Asm&)> build;
    double expected;
  } cases[] = {
      {"call and ret", [](Asm& a) { a.E(20).Op(OP_CONV, VT_I, VT_V).Call(100000, 1); }, 41},
      {"off the end gives 0",
       [](Asm& a) { a.E(1).Op(OP_CONV, VT_I, VT_V).E(2).Op(OP_CONV, VT_I, VT_V).Call(100001, 2); }, 0},
      {"a script with no code gives 0", [](Asm& a) { a.Call(100002, 0); }, 0},
      {"script_execute names the script in argument 0",
       [](Asm& a) { a.E(5).Op(OP_CONV, VT_I, VT_V).E(0).Op(OP_CONV, VT_I, VT_V).Call(VM_SCRIPT_EXECUTE, 2); }, 11},
      {"slots written past the count are the callee's own",
       [](Asm& a) {
         a.E(1).Op(OP_CONV, VT_I, VT_V).Call(100003, 1).Op(OP_POPZ, VT_V);
         a.Var(-1, 6).Var(-1, 9).Op(OP_ADD, VT_V, VT_V);  // argument0 + argument3 of the outer run
       },
       17},
      {"the caller's slots come back",
       [](Asm& a) {
         a.E(5).Op(OP_CONV, VT_I, VT_V).Call(100000, 1).Op(OP_POPZ, VT_V);
         a.Var(-1, 6).Var(-1, 5).Op(OP_ADD, VT_V, VT_V);  // argument0 + argument_count of the outer run
       },
       13},
  };
  for (auto& c : cases) {
    // The outer run: argument0 10, argument3 7 (past its count of 3).
    const ScriptValue outer[] = {Value_MakeReal(10), Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(7)};
    ScriptArgumentsScope slots(outer, 4);
    ScriptArgumentCountScope count(3);
    VMRun r;
    Asm a;
    c.build(a);
    RunCode(world, a.Done(), &r);
    EXPECT_EQ(r.error, "") << c.name;
    EXPECT_EQ(r.result.Kind(), VALUE_REAL) << c.name;
    EXPECT_EQ(r.result.real, c.expected) << c.name;
    EXPECT_EQ(Script_ArgumentCount, 3) << c.name;
  }
  EXPECT_EQ(world.output, "");
}

TEST_F(VMExecTest, CallFaultsAreErrors) {
  struct Case {
    const char* name;
    std::function<void(Asm&)> build;
    const char* error;
  } cases[] = {
      {"more than 16 arguments", [](Asm& a) { a.Call(100000, 17); }, "too many arguments"},
      {"missing script", [](Asm& a) { a.Call(100077, 0); }, "call to non-existent script"},
      {"call of another type", [](Asm& a) { a.Op(OP_CALL, VT_D).W(0).W(0); }, "DoCall :: Execution Engine type error"},
  };
  for (auto& c : cases) {
    VMRun r;
    Asm a;
    c.build(a);
    a.S("never").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1);
    RunCode(world, a.Done(), &r);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    EXPECT_EQ(world.output.find("never"), std::string::npos) << c.name;
  }
}

// script_execute given no script number (nothing, or a name text) is the
// built-in's report, not a fault: nothing runs, the result is undefined and
// the code goes on.
TEST_F(VMExecTest, ScriptExecuteWithoutANumberIsReportedAndTheCodeGoesOn) {
  std::string console;
  rel_csol.SetCapture(&console);
  Value_Error_SetShowErrors(false);
  Asm a;
  a.Call(VM_SCRIPT_EXECUTE, 0).Op(OP_POPZ, VT_V);
  a.E(1).Op(OP_CONV, VT_I, VT_V).S("scr_named").Op(OP_CONV, VT_S, VT_V).Call(VM_SCRIPT_EXECUTE, 2).Op(OP_POPZ, VT_V);
  a.S("after").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1).Op(OP_POPZ, VT_V);
  VMRun r;
  RunCode(world, a.Done(), &r);
  Value_Error_SetShowErrors(true);
  rel_csol.SetCapture(nullptr);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_NE(world.output.find("after"), std::string::npos) << world.output;
  size_t first = console.find("Trying to execute non-existing script.");
  ASSERT_NE(first, std::string::npos) << console;
  EXPECT_NE(console.find("Trying to execute non-existing script.", first + 1), std::string::npos) << console;
}

// Deep recursion grows the stack block many times over and every call
// record still leads back; past the limit the run stops with an error
// instead of overflowing.
TEST_F(VMExecTest, StackGrowthAndItsLimit) {
  world.AddScript("scr_depth", "if argument0 <= 0 return 0; return scr_depth(argument0 - 1) + 1");
  Asm a;
  a.I(5000).Op(OP_CONV, VT_I, VT_V).Call(100000, 1);
  VMRun r;
  RunCode(world, a.Done(), &r);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.result.real, 5000);

  world.AddScript("scr_forever", "return scr_forever(1)");
  Asm b;
  b.Call(100001, 0);
  VMRun r2;
  RunCode(world, b.Done(), &r2);
  EXPECT_FALSE(r2.ok);
  EXPECT_NE(r2.error.find("Stack overflow..."), std::string::npos) << r2.error;
  EXPECT_EQ(Script_ArgumentCount, 0);
}

// Instances of object 1, in gathering order; each run of the body shows
// its self's id.
TEST_F(VMExecTest, WithBlockOrders) {
  world.AddBuiltin("show_id", 0, [](ScriptValue*, TestInstance* self, TestInstance*, int32_t, ScriptValue*) {
    g_testWorld->output += std::to_string(self->id) + " ";
  });
  const int32_t kShowId = static_cast<int32_t>(world.builtins.size()) - 1;
  auto run = [&](int count, bool breakOut) {
    world.output.clear();
    std::string ids;
    std::vector<TestInstance*> made;
    for (int i = 0; i < count; ++i) made.push_back(world.AddInstance(3 + count));
    Asm a;
    a.E(3 + count);
    int32_t pushenv = a.Here();
    a.W(0);  // pushenv, patched below
    int32_t start = a.Here();
    a.Call(kShowId, 0).Op(OP_POPZ, VT_V);
    if (breakOut) a.Branch(OP_B, 3);  // to the early-leave popenv
    int32_t popenv = a.Here();
    a.Branch(OP_POPENV, (start - popenv) / 4);
    if (breakOut) a.Branch(OP_B, 2).W(VM_POPENV_EARLY);
    VMBuffer* code = a.Done();
    uint32_t word = (uint32_t(OP_PUSHENV) << 24) | (static_cast<uint32_t>((popenv - pushenv) / 4) & 0xFFFFFF);
    std::memcpy(code->data + pushenv, &word, 4);
    TestInstance* self = world.AddInstance(0);
    VMRun r;
    RunCode(world, code, &r, self);
    EXPECT_EQ(r.error, "");
    std::string expected;
    std::vector<int> order;
    if (count == 2) order = {0, 1};
    for (int i = count - 1; count >= 3 && i >= 0; --i) order.push_back(i);
    if (count == 1) order = {0};
    if (breakOut && !order.empty()) order.resize(1);
    for (int i : order) expected += std::to_string(made[i]->id) + " ";
    EXPECT_EQ(world.output, expected) << count << (breakOut ? " with break" : "");
  };
  run(0, false);
  run(1, false);
  run(2, false);
  run(3, false);
  run(4, true);  // leaves early: the instance array is freed
}

TEST_F(VMExecTest, WithTargetsThatRunNothingOrFail) {
  struct Case {
    int32_t target;
    const char* error;
  } cases[] = {{-4, ""}, {-9, ""}, {-5, "Cannot use global in with statement"}, {-7, "Cannot use local in with statement"}};
  for (auto& c : cases) {
    world.output.clear();
    Asm a;
    a.E(c.target).Branch(OP_PUSHENV, 7).S("body").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1).Op(OP_POPZ, VT_V).Branch(OP_POPENV, -6);
    a.S("after").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1);
    VMRun r;
    RunCode(world, a.Done(), &r);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.target << ": " << r.error;
    if (!*c.error) EXPECT_EQ(world.output, "after\n") << c.target;
    else EXPECT_EQ(world.output, "") << c.target;
  }
}

TEST_F(VMExecTest, DupPopzAndTheIndexCheck) {
  {
    VMRun r;  // dup.i doubles the top integer
    Asm a;
    a.E(21).Op(OP_DUP, VT_I).Op(OP_ADD, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V);
    RunCode(world, a.Done(), &r);
    EXPECT_EQ(r.result.real, 42);
  }
  {
    VMRun r;  // dup.v of a string copies the text: both copies are freed on their own
    Asm a;
    a.S("ab").Op(OP_CONV, VT_S, VT_V).Op(OP_DUP, VT_V).Op(OP_ADD, VT_V, VT_V);
    RunCode(world, a.Done(), &r);
    ASSERT_EQ(r.result.Kind(), VALUE_STRING);
    EXPECT_STREQ(r.result.str, "abab");
  }
  {
    VMRun r;  // popz of each type drops exactly its item
    Asm a;
    a.E(5).D(1).Op(OP_POPZ, VT_D).S("x").Op(OP_POPZ, VT_S).L(3).Op(OP_POPZ, VT_L).S("v").Op(OP_CONV, VT_S, VT_V);
    a.Op(OP_POPZ, VT_V).Op(OP_CONV, VT_I, VT_V);
    RunCode(world, a.Done(), &r);
    EXPECT_EQ(r.result.real, 5);
  }
  for (int32_t index : {0, 31999, -1, 32000}) {
    VMRun r;
    Asm a;
    a.I(index).W(VM_BREAK_INDEXCHECK).Op(OP_CONV, VT_I, VT_V);
    RunCode(world, a.Done(), &r);
    if (index == -1) EXPECT_EQ(r.error, "Array index must be +'ve");
    else if (index == 32000) EXPECT_EQ(r.error, "Array index must be < 32000");
    else EXPECT_EQ(r.result.real, index);
  }
}

// A fatal error stops the run at once: with calls open, their argument
// slots and locals go back as they were.
TEST_F(VMExecTest, ErrorsStopTheRunAndUnwindCalls) {
  world.AddScript("scr_bad", "var t; t = argument0; x = argument0 - 1");
  const ScriptValue outer[] = {Value_MakeReal(7)};
  ScriptArgumentsScope slots(outer, 1);
  ScriptArgumentCountScope count(2);
  Asm a;
  a.S("arg").Op(OP_CONV, VT_S, VT_V).Call(100000, 1).S("never").Op(OP_CONV, VT_S, VT_V).Call(kShow, 1);
  VMRun r;
  RunCode(world, a.Done(), &r);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "DoSub :: Execution Engine - Cannot operate on string type");
  EXPECT_EQ(world.output, "");
  EXPECT_EQ(Script_ArgumentCount, 2);
  ASSERT_EQ(Script_Arguments[0].Kind(), VALUE_REAL);
  EXPECT_EQ(Script_Arguments[0].real, 7);
}

// The trace switch names every run, built-in call and script call on the
// debug console.
TEST_F(VMExecTest, TraceLinesNameRunsAndCalls) {
  world.AddScript("scr_traced", "return 1");
  const int32_t probe = Code_Function_Add("vm_trace_probe", nullptr, 0) - 1;
  std::string log;
  dbg_csol.SetCapture(&log);
  dbg_csol.SetEchoToStdout(false);
  VM_SetTrace(true);
  Asm a;
  a.Call(probe, 0).Op(OP_POPZ, VT_V).Call(100000, 0);
  VMRun r;
  RunCode(world, a.Done(), &r);
  VM_SetTrace(false);
  dbg_csol.SetCapture(nullptr);
  dbg_csol.SetEchoToStdout(true);
  EXPECT_NE(log.find("script = test\n"), std::string::npos) << log;
  EXPECT_NE(log.find("func call = vm_trace_probe\n"), std::string::npos) << log;
  EXPECT_NE(log.find("script call = scr_traced\n"), std::string::npos) << log;
}

}  // namespace

// Script calls inside the machine's frame: the call step (a call whose
// target was looked up before) passes arguments, keeps the caller's slots
// and state, and shows the same callers as the plain call; a target is
// looked up again whenever the code called out in between.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Code/VM_Exec.h"
#include "Variable/Variable_Arguments.h"
#include "VM_TestSupport.h"

namespace {

class VMCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.bytecode = true;
    g_replaced.clear();
  }
  void TearDown() override { VM_SetMessagePump(nullptr); }
  TestWorld world;
  static std::vector<std::unique_ptr<TestUnit>> g_replaced;  // kept alive: a stale target must not read freed code
  // Replaces the code of script 0 by `return 2` (compiled at its next call).
  static void ReplaceScript0() {
    TestWorld::Script& s = g_testWorld->scripts[0];
    g_replaced.push_back(std::move(s.unit));
    s.unit = std::make_unique<TestUnit>();
    s.unit->text = "return 2";
  }
};
std::vector<std::unique_ptr<TestUnit>> VMCallTest::g_replaced;

// The lookup of a script's code stands for the length of a run (scripts
// change only when the game's code is loaded); the next run, and a branch
// tick (whose pump may let a debugger act), look it up again.
TEST_F(VMCallTest, TargetsAreLookedUpAgainByTheNextRunAndAfterABranchTick) {
  world.AddScript("scr_which", "return 1");
  ASSERT_TRUE(world.Run("show_debug_message(scr_which() + scr_which())"));
  ReplaceScript0();
  world.scripts[0].unit->text = "return 3";
  ASSERT_TRUE(world.Run("show_debug_message(scr_which() + scr_which())"));
  EXPECT_EQ(world.output, "2\n6\n");

  // A loop long enough for branch ticks; the first tick's pump replaces the
  // script (by `return 2`).
  world.output.clear();
  static int pumped = 0;
  pumped = 0;
  VM_SetMessagePump([] {
    if (pumped++ == 0) ReplaceScript0();
  });
  ASSERT_TRUE(world.Run("var i, s; s = 0; for (i = 0; i < 10000; i += 1) s += scr_which(); show_debug_message(s)"));
  EXPECT_GT(pumped, 0);
  const double sum = std::stod(world.output);
  EXPECT_LT(sum, 10000 * 3) << "the loop ran on with the replaced code";
  EXPECT_GE(sum, 10000 * 2);
}

// What a built-in inside a script sees of the machine's callers (the call
// stack text, each caller's resume offset, arguments and argument count),
// for a script entered by the plain call (the site's first) and by the call
// step (the second).
TEST_F(VMCallTest, CallersLookTheSameThroughEitherCall) {
  static std::string seen;
  seen.clear();
  world.AddBuiltin("where", 0, [](ScriptValue*, TestInstance*, TestInstance*, int32_t, ScriptValue*) {
    char text[512];
    VM_DescribeStack(text, sizeof text);
    seen += text;
    VMCaller c;
    for (int32_t k = 0; VM_GetCaller(VM_CurrentFrame, k, &c); ++k) {
      // The caller resumes right after its call of scr_inner or scr_outer.
      uint32_t word = 0;
      int32_t index = 0;
      std::memcpy(&word, c.code->data + c.pc - 8, 4);
      std::memcpy(&index, c.code->data + c.pc - 4, 4);
      seen += (word >> 24) == OP_CALL ? "after call of " + std::to_string(index) : "pc " + std::to_string(c.pc);
      seen += " argc " + std::to_string(c.argCount) + " args";
      for (int32_t i = 0; i < c.argSlots; ++i) seen += " " + TestValueText(&c.args[i]);
      seen += "\n";
    }
    seen += "argument_count " + std::to_string(Script_ArgumentCount) + " argument0 " +
            TestValueText(&Script_Arguments[0]) + "\n";
  });
  world.AddScript("scr_inner", "where(); return argument0 + argument1");
  world.AddScript("scr_outer", "return scr_inner(argument0 * 10, argument1) + scr_inner(argument0 * 100, argument1)");
  Asm a;
  a.E(2).Op(OP_CONV, VT_I, VT_V).E(3).Op(OP_CONV, VT_I, VT_V).Call(100001, 2);
  a.Op(OP_RET, VT_V);
  // The test's own code runs as a script called with 9.
  const ScriptValue outer[] = {Value_MakeReal(9)};
  ScriptArgumentsScope slots(outer, 1);
  ScriptArgumentCountScope count(1);
  VMRun r;
  RunCode(world, a.Done(), &r);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.result.real, 3 * 10 + 2 + 3 * 100 + 2);
  const std::string callers =
      "stack frame is\nscr_inner (line 1)\ncalled from - scr_outer (line 1)\ncalled from - test\n"
      "after call of 100000 argc 2 args 3 2\n"
      "after call of 100001 argc 1 args 9\n";
  EXPECT_EQ(seen, callers + "argument_count 2 argument0 30\n" + callers + "argument_count 2 argument0 300\n");
  EXPECT_EQ(Script_ArgumentCount, 1);
  EXPECT_EQ(Script_Arguments[0].real, 9);
}

// Arguments by the call step: more than the slots free beside the caller's
// (copied before the slots move), strings, argument_count, and
// the caller's slots back afterwards; each site is called more than once.
TEST_F(VMCallTest, ArgumentsThroughTheCallStep) {
  world.AddScript("scr_sum", "var s, i; s = 0; for (i = 0; i < argument_count; i += 1) s += argument[i]; return s");
  world.AddScript("scr_wide",
                  "var i, t; t = 0; for (i = 0; i < 2; i += 1) t += scr_sum(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, "
                  "15, argument2); return t + argument0 * 1000 + argument_count * 100000");
  world.AddScript("scr_text", "return argument0 + argument1");
  ASSERT_TRUE(world.Run("var i, w, t; w = 0; t = \"\"; "
                        "for (i = 0; i < 3; i += 1) { w += scr_wide(7, \"x\", 100); "
                        "t += scr_text(\"a\", \"b\") } show_debug_message(string(w) + \" \" + t)"))
      << world.errorText;
  EXPECT_EQ(world.output, std::to_string(3 * (440 + 7000 + 300000)) + " ababab\n");
}

// An error in a script entered by the call step stops the run with the
// caller's slots and argument count back.
TEST_F(VMCallTest, AnErrorInsideAStepCallUnwindsIt) {
  world.AddScript("scr_maybe", "if argument0 > 1 return argument1 - 1; return argument0");
  const ScriptValue outer[] = {Value_MakeReal(7)};
  ScriptArgumentsScope slots(outer, 1);
  ScriptArgumentCountScope count(2);
  ASSERT_FALSE(world.Run("var i; for (i = 0; i < 3; i += 1) scr_maybe(i, \"text\"); show_debug_message(\"never\")"));
  EXPECT_EQ(world.errorText, "DoSub :: Execution Engine - Cannot operate on string type");
  EXPECT_EQ(world.output, "");
  EXPECT_EQ(Script_ArgumentCount, 2);
  ASSERT_EQ(Script_Arguments[0].Kind(), VALUE_REAL);
  EXPECT_EQ(Script_Arguments[0].real, 7);
  EXPECT_EQ(Script_Arguments[1].Kind(), VALUE_REAL);
  EXPECT_EQ(Script_Arguments[1].real, 0);
}

}  // namespace

// The tree interpreter against the test world: control flow and its signals,
// variables by target, calls, with over instances, and the run-time messages.
#include "Code/Code_Interp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Code_TestWorld.h"

namespace {

class InterpTest : public ::testing::Test {
 protected:
  TestWorld world;

  // What the program printed (lines joined by "|"), then "error: message@position"
  // when it failed.
  std::string Run(const std::string& source, TestInstance* self = nullptr) {
    world.output.clear();
    world.errorFlag = false;
    bool ok = world.Run(source, self);
    std::string out = world.output;
    for (char& c : out)
      if (c == '\n') c = '|';
    if (!ok) out += "error: " + world.errorMessage + "@" + std::to_string(world.errorPosition);
    return out;
  }
};

TEST_F(InterpTest, ControlFlow) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"if 1 show_debug_message('a') else show_debug_message('b')", "a|"},
      {"if 0.5 show_debug_message('a') else show_debug_message('b')", "b|"},
      {"if 0.49999999 show_debug_message('a') else show_debug_message('b')", "b|"},
      {"n = 0; while n < 3 { n += 1; show_debug_message(n) }", "1|2|3|"},
      {"n = 0.49999999; while n { show_debug_message('w'); n = 0 }", "w|"},
      {"n = 0.5; while n { show_debug_message('w'); n = 0 }", "w|"},
      {"n = 0; do { n += 1 } until n >= 3; show_debug_message(n)", "3|"},
      {"do show_debug_message('once') until 0.49999999", "once|"},
      {"for (i = 0; i < 3; i += 1) show_debug_message(i)", "0|1|2|"},
      {"for (i = 0; 0.49999999; i += 1) { show_debug_message(i); if i == 1 break }", "0|1|"},
      {"repeat 2.5 show_debug_message('r')", "r|r|"},
      {"repeat 3.5 show_debug_message('r')", "r|r|r|r|"},
      {"repeat 0 show_debug_message('r'); repeat -1 show_debug_message('r')", ""},
      // continue counts as an iteration, goes to the test and to the step.
      {"n = 0; repeat 3 { n += 1; continue; n += 10 }; show_debug_message(n)", "3|"},
      {"n = 0; do { n += 1; continue } until n >= 2; show_debug_message(n)", "2|"},
      {"for (i = 0; i < 3; i += 1) { if i == 1 continue; show_debug_message(i) }", "0|2|"},
      {"i = 0; while 1 { i += 1; if i > 2 break }; show_debug_message(i)", "3|"},
      // break and continue outside loops end the program successfully.
      {"show_debug_message(1); break; show_debug_message(2)", "1|"},
      {"show_debug_message(1); continue; show_debug_message(2)", "1|"},
      {"show_debug_message(1); exit; show_debug_message(2)", "1|"},
      {"repeat 3 { show_debug_message('x'); exit }", "x|"},
      // Empty statements do nothing.
      {"x = 0 { ; } while 0 ; show_debug_message('done')", "done|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.source), c.output) << c.source;
}

TEST_F(InterpTest, NanConditions) {
  world.AddConstant("nan_value", std::nan(""));
  EXPECT_EQ(Run("if nan_value show_debug_message('t') else show_debug_message('f')"), "f|");
  EXPECT_EQ(Run("n = 0; while nan_value { n += 1; if n == 3 break }; show_debug_message(n)"), "3|");
  EXPECT_EQ(Run("n = 0; do { n += 1; if n == 3 break } until nan_value; show_debug_message(n)"), "3|");
  EXPECT_EQ(Run("for (n = 0; nan_value; n += 1) if n == 3 break; show_debug_message(n)"), "3|");
}

TEST_F(InterpTest, Switch) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"switch 2 { case 1: show_debug_message('one'); break; case 2: show_debug_message('two'); break; "
       "default: show_debug_message('d') }",
       "two|"},
      // Fall through until a break.
      {"switch 1 { case 1: show_debug_message('a') case 2: show_debug_message('b'); break; case 3: "
       "show_debug_message('c') }",
       "a|b|"},
      // The first label that matches wins, default wherever it stands.
      {"switch 2 { default: show_debug_message('A') case 2: show_debug_message('B') }", "A|B|"},
      {"switch 2 { case 2: show_debug_message('B') default: show_debug_message('A') }", "B|A|"},
      // No match, no default: nothing runs; statements before the first label never run.
      {"switch 9 { show_debug_message('pre') case 1: show_debug_message('one') }", ""},
      // A string selector against real labels matches nothing and is no error.
      {"switch 'a' { case 1: show_debug_message('one') }", ""},
      {"switch 'a' { case 'a': show_debug_message('str') }", "str|"},
      // A non-constant label is evaluated in order.
      {"k = 3; switch 3 { case k: show_debug_message('k') }", "k|"},
      // A switch ending with a label and no statement after it.
      {"switch 3 { case 3: }; show_debug_message('after')", "after|"},
      // continue in a switch reaches the enclosing loop.
      {"for (i = 0; i < 3; i += 1) { switch i { case 1: continue } show_debug_message(i) }", "0|2|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.source), c.output) << c.source;
}

TEST_F(InterpTest, WithOverNoneOneAndSeveralInstances) {
  TestInstance* a = world.AddInstance(0);
  TestInstance* b = world.AddInstance(0);
  TestInstance* c = world.AddInstance(2);  // obj_child, a child of obj_base
  TestInstance* self = world.AddInstance(1);
  const std::string ids = std::to_string(a->id) + "|" + std::to_string(b->id) + "|";
  EXPECT_EQ(Run("with obj_thing show_debug_message(id)", self), ids);
  EXPECT_EQ(Run("with obj_base show_debug_message(id)", self),
            std::to_string(c->id) + "|" + std::to_string(self->id) + "|");
  EXPECT_EQ(Run("with " + std::to_string(b->id) + " show_debug_message(id)", self), std::to_string(b->id) + "|");
  EXPECT_EQ(Run("with noone show_debug_message('x'); with 999999 show_debug_message('y'); with 55 "
                "show_debug_message('z'); show_debug_message('ok')",
                self),
            "ok|");
  // other is the with statement's self; both are restored.
  EXPECT_EQ(Run("with " + std::to_string(a->id) + " show_debug_message(other.id); show_debug_message(id)", self),
            std::to_string(self->id) + "|" + std::to_string(self->id) + "|");
  // break ends a list walk; a break in a with over self inside a loop ends only the with.
  EXPECT_EQ(Run("with obj_thing { show_debug_message(id); break }", self), std::to_string(a->id) + "|");
  EXPECT_EQ(Run("repeat 2 { with self { break } show_debug_message('loop') }", self), "loop|loop|");
  // exit inside a with over all ends the whole run.
  EXPECT_EQ(Run("with all { show_debug_message('x'); exit } show_debug_message('after')", self), "x|");
  // A body may destroy its instance; removed instances are passed over.
  EXPECT_EQ(Run("with obj_thing instance_destroy(); with obj_thing show_debug_message('left')", self), "");
  EXPECT_TRUE(a->removed && b->removed);
  // Writes through an object reach its instances; reads take the first.
  c->removed = false;
  EXPECT_EQ(Run("obj_base.score = 7; show_debug_message(obj_base.score)", self), "7|");
  EXPECT_EQ(Run("with obj_base show_debug_message(score)", self), "7|7|");
  EXPECT_EQ(Run("with global x = 1", self), "error: Cannot use global in with statement.@5");
  EXPECT_EQ(Run("var l; with l x = 1", self), "error: Unknown variable l@12");
  EXPECT_EQ(Run("with 'a' x = 1", self), "error: Object id expected@6");
  world.AddConstant("local", -7);
  EXPECT_EQ(Run("with local x = 1", self), "error: Cannot use local in with statement.@5");
}

TEST_F(InterpTest, VariablesGlobalsLocalsAndArrays) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"a = 5; show_debug_message(a); show_debug_message(self.a)", "5|5|"},
      {"global.g = 3; show_debug_message(global.g); show_debug_message(g)", "3|0|"},
      // globalvar makes a plain name the global variable from then on.
      {"globalvar gv; gv = 4; show_debug_message(global.gv); show_debug_message(self.gv)", "4|0|"},
      {"var t; t = 2; t += 3; show_debug_message(t); show_debug_message(self.t)", "5|0|"},
      {"arr[0] = 'a'; arr[3] = 'd'; show_debug_message(arr[0] + arr[3])", "ad|"},
      {"m[1, 2] = 7; m[0, 2] = 1; show_debug_message(m[1, 2] * 10 + m[0, 2])", "71|"},
      {"var q; q[2] = 1; q[2] += 5; show_debug_message(q[2])", "6|"},
      {"s = 'ab'; s += 'c'; s *= 1; show_debug_message(s)", "error: Wrong type of arguments to *.@20"},
      {"n = 6; n |= 1; n &= 5; n ^= 1; n -= 2; n /= 2; show_debug_message(n)", "1|"},
      // An empty text is held as the null text; it still prints and compares as "".
      {"e = ''; show_debug_message(e = '')", "1|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.source), c.output) << c.source;
}

TEST_F(InterpTest, ScriptAndBuiltinCalls) {
  world.AddScript("scr_add", "return argument0 + argument1");
  world.AddScript("scr_fib", "if argument0 < 2 return argument0; return scr_fib(argument0 - 1) + scr_fib(argument0 - 2)");
  world.AddScript("scr_locals", "var a; a = argument0; return a * 2");
  world.AddScript("scr_count", "return argument_count");
  world.AddScript("scr_fail", "x = 1 / argument0");
  world.AddScript("scr_forever", "return scr_forever()");
  EXPECT_EQ(Run("show_debug_message(scr_add(2, 3))"), "5|");
  EXPECT_EQ(Run("show_debug_message(scr_fib(15))"), "610|");
  EXPECT_EQ(Run("var a; a = 1; show_debug_message(scr_locals(4) + a)"), "9|");
  EXPECT_EQ(Run("show_debug_message(scr_count(1, 2, 3))"), "3|");
  EXPECT_EQ(Run("show_debug_message(script_execute(scr_add, 4, 5))"), "9|");
  EXPECT_EQ(Run("show_debug_message(max(1, 7, 3))"), "7|");
  // A built-in that sets no result yields 0; built-in calls are counted.
  EXPECT_EQ(Run("show_debug_message(no_result())"), "0|");
  EXPECT_EQ(world.builtinCalls[3], 1);
  // A failing argument ends the call before the function runs.
  int before = world.builtinCalls[0];
  EXPECT_EQ(Run("show_debug_message(noone.v)"), "error: Unknown variable v@25");
  EXPECT_EQ(world.builtinCalls[0], before);
  // A failure inside a script fails the caller, with the script named.
  EXPECT_EQ(Run("scr_fail(0); show_debug_message('after')"), "error: Division by 0.@8");
  EXPECT_EQ(world.errorText.substr(0, 19), "In script scr_fail:");
  // Runaway recursion is an error, not a stack overflow.
  EXPECT_EQ(Run("scr_forever()"), "error: Script calls nested too deeply.@7");
}

TEST_F(InterpTest, RunTimeMessages) {
  const struct {
    const char* source;
    const char* output;
  } cases[] = {
      {"if 'a' x = 1", "error: Expression expected@4"},
      {"for (i = 0; 'a'; i += 1) x = 1", "error: Expression expected@13"},
      {"while 'a' x = 1", "error: bool expression expected@7"},
      {"do x = 1 until 'a'", "error: bool expression expected@16"},
      {"repeat '3' x = 1", "error: Repeat count must be a number@8"},
      {"x[32000] = 1", "error: Array index >= 32000@2"},
      {"x[-1] = 1", "error: Negative array index@2"},
      {"x['a'] = 1", "error: Wrong type of array index@3"},
      {"x[0, 32000] = 1", "error: Array index >= 32000@5"},
      {"s = 'a'; s.x = 1", "error: Wrong type of variable index@9"},
      {"y = noone.x", "error: Unknown variable x@10"},
      {"y = obj_thing.x[3]", "error: Unknown variable x or array index out of bounds@14"},
      {"noone.x += 1", "error: Unknown variable x@0"},
      {"noone.x = 1", "error: Cannot assign to the variable@0"},
      {"id = 1", "error: Cannot assign to the variable@0"},
      {"case x: y = 1", "error: Case statement only allowed inside switch statement.@5"},
      {"default: y = 1", "error: Default statement only allowed inside switch statement.@7"},
      {"case 1: y = 1", "error: Statement expected.@5"},
      {"x = 1 && 'a'", "error: Wrong type of arguments for &&.@10"},
      {"x = 1; x += 'a'", "error: Wrong type of arguments to +.@7"},
      {"s = 'a'; show_debug_message(1); x = -s", "1|error: Wrong type of arguments to unary operator.@37"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.source), c.output) << c.source;
}

TEST_F(InterpTest, VariableReadOptionTurnsFailedReadsIntoZero) {
  world.variableReadOption = true;
  EXPECT_EQ(Run("show_debug_message(noone.x); show_debug_message(obj_thing.x[3])"), "0|0|");
  EXPECT_EQ(Run("noone.x += 1; show_debug_message('ok')"), "ok|");
}

TEST_F(InterpTest, RunResultAndEntries) {
  TestInstance* self = world.AddInstance(0);
  TestUnit unit;
  unit.text = "x = 5";
  ASSERT_TRUE(world.Compile(&unit));
  ScriptValue result = Value_MakeReal(99);
  EXPECT_TRUE(world.Execute(&unit, self, self, &result));
  EXPECT_EQ(result.kind, VALUE_REAL);
  EXPECT_EQ(result.real, 5);

  TestUnit empty;
  empty.text = "";
  ASSERT_TRUE(world.Compile(&empty));
  EXPECT_TRUE(world.Execute(&empty, self, self, &result));
  EXPECT_EQ(result.kind, VALUE_UNDEFINED);

  TestUnit expression;
  expression.kind = 2;
  expression.text = "x * 2 + 1";
  ASSERT_TRUE(world.Compile(&expression));
  EXPECT_TRUE(world.Execute(&expression, self, self, &result));
  EXPECT_EQ(result.real, 11);

  // A root that is not a program.
  TestUnit odd;
  odd.text = "x";
  odd.root.kind = NODE_CONSTANT;
  odd.root.position = 0;
  odd.compiled = true;
  EXPECT_FALSE(Code_Interp_Run(self->Inst(), self->Inst(), odd.Code(), &odd.root, true, &result));
  EXPECT_EQ(world.errorMessage, "This is not a program.");
  ReleaseValue(&result);
}

}  // namespace

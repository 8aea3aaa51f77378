// The action built-ins: action_if_variable's comparisons and its refusal of
// values of different kinds, action_move_to (also relative), and the
// dialog actions that leave the input cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "Function/Function_Action.h"
#include "IO/IO_DialogAnswers.h"
#include "Motion/Motion_TestSupport.h"

namespace {

// Checks the action built-ins on a small game with one object and one room, which the fixture
// starts afresh for each test. The comparison and dialog tests look a routine up by name and call
// it directly with a plain array of values, while the move test goes through the fixture's Call
// with an instance. Relative mode and the queue of dialog answers outlive a call, so the tests
// that use them also clear them.
LinkTable s_a;

class ActionTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objA", -1, {});
    AddRoom(g, "rmTest", {});
    StartAll(g, s_a);
  }
  double IfVariable(const ScriptValue& a, const ScriptValue& b, double op) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find("action_if_variable", &index));
    ScriptValue args[3] = {a, b, Value_MakeReal(op)};
    ScriptValue result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, nullptr, nullptr, 3, args);
    return result.real;
  }
};

ScriptValue Text(const char* s) {
  static std::deque<std::string> keep;  // the values borrow their texts (a deque never moves them)
  keep.emplace_back(s);
  ScriptValue v;
  v.str = keep.back().data();
  v.flags = 0;
  v.kind = VALUE_STRING;
  return v;
}

struct CompareCase {
  ScriptValue a, b;
  double op, result;
};

TEST_F(ActionTest, IfVariableComparesValuesOfOneKind) {
  // Operation 0 tests for equality, 1 for less and 2 for greater. Strings compare by their
  // characters, not their length, so "b" is greater than "abd".
  const CompareCase cases[] = {
      {Value_MakeReal(1), Value_MakeReal(1), 0, 1},
      {Value_MakeReal(1), Value_MakeReal(1 + 1e-12), 0, 0},  // exact: no tolerance
      {Value_MakeReal(1), Value_MakeReal(2), 1, 1},
      {Value_MakeReal(3), Value_MakeReal(2), 2, 1},
      {Value_MakeReal(2), Value_MakeReal(2), 3, 1},
      {Value_MakeReal(2), Value_MakeReal(3), 4, 0},
      {Text("abc"), Text("abc"), 0, 1},
      {Text("abc"), Text("abd"), 1, 1},
      {Text("b"), Text("abd"), 2, 1},
      {Value_MakeUndefined(), Value_MakeUndefined(), 0, 1},
      {Value_MakeReal(NAN), Value_MakeReal(NAN), 0, 0},
      {Value_MakeReal(1), Value_MakeReal(1), 9, 0},  // no such operation
  };
  for (const CompareCase& c : cases) EXPECT_EQ(IfVariable(c.a, c.b, c.op), c.result) << c.op;
  // Neither NaN, a pair of undefined values nor an unknown operation raises an error. This must be
  // checked before the mixed call below, which does.
  EXPECT_TRUE(errors.empty()) << errors;
  // A number is not compared with the text "1": the result is 0 and an error is raised, with no
  // conversion.
  EXPECT_EQ(IfVariable(Value_MakeReal(1), Text("1"), 0), 0);
  EXPECT_NE(errors.find("Cannot compare arguments."), std::string::npos) << errors;
}

TEST_F(ActionTest, MoveToSetsThePositionOrAddsToIt) {
  CObjInstance* a = Make(0, 5, 6);
  Call("action_move_to", {100, 200}, a);
  EXPECT_EQ(a->x, 100.0f);
  EXPECT_EQ(a->y, 200.0f);
  // Relative mode is a global switch. It adds (1, -2) to (100, 200), and left on it would change
  // later moves.
  Action_SetRelative(true);
  Call("action_move_to", {1, -2}, a);
  Action_SetRelative(false);
  EXPECT_EQ(a->x, 101.0f);
  EXPECT_EQ(a->y, 198.0f);
}

TEST_F(ActionTest, QuestionsAnswerAndMessagesAreShown) {
  int index = -1;
  ASSERT_TRUE(Code_Function_Find("action_message", &index));
  ScriptValue text = Text("Hello");
  ScriptValue result = Value_MakeUndefined();
  // One line answers one dialog: the message takes "ok" and the question takes "yes", which leaves
  // the queue empty.
  DialogAnswers_SetText("ok\nyes\n");
  Code_Function_Get(index)->routine(&result, nullptr, nullptr, 1, &text);
  EXPECT_NE(debug.find("Dialog answer for message \"Hello\""), std::string::npos);
  ASSERT_TRUE(Code_Function_Find("action_if_question", &index));
  Code_Function_Get(index)->routine(&result, nullptr, nullptr, 1, &text);
  EXPECT_EQ(result.real, 1) << "answered yes";
  EXPECT_FALSE(DialogAnswers_Available());
  DialogAnswers_Reset();
}

}  // namespace

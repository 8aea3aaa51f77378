// The tree value operators: exact comparisons, truth at 0.5, rounding
// bitwise operators, string repetition and their messages.
#include "Code/Code_Tree_Operator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Code/Code_Lex.h"
#include "Code_TestWorld.h"

namespace {

ScriptValue R(double d) { return Value_MakeReal(d); }
ScriptValue S(const char* text) {
  ScriptValue v = Value_MakeReal(0);
  Value_SetString(&v, text);
  return v;
}
// A value of string kind whose text pointer is null, used to check that the operators treat it as
// empty text.
ScriptValue NullText() {
  ScriptValue v = Value_MakeReal(0);
  Value_SetStringOwned(&v, nullptr);
  return v;
}

// Tells a null text, shown as null, from an empty one, shown as a pair of quotes. The table relies
// on this: adding two empty strings is expected to give null.
std::string Show(const ScriptValue& v) {
  if (v.kind == VALUE_STRING) return v.str ? "\"" + std::string(v.str) + "\"" : "null";
  if (v.kind != VALUE_REAL) return "kind" + std::to_string(v.kind);
  char buffer[64];
  // Uses the full 17 digits, so expected numbers in the table are ones that print briefly in this
  // form, such as 0.25 or 1.5.
  std::snprintf(buffer, sizeof buffer, "%.17g", v.real);
  return buffer;
}

// Runs one operator at a time and reduces its outcome to text, so results and failures can be
// compared the same way. The world member supplies the code services and receives reported errors.
// It is declared before the unit, so the unit is destroyed first, while the world still exists.
class TreeOperatorTest : public ::testing::Test {
 protected:
  TestWorld world;
  // Never given any source, so its text stays empty; it only serves as the code that errors are
  // reported against.
  TestUnit unit;

  // "result" or "error: message"; the left operand's old value must survive
  // a failure.
  std::string Binary(int32_t op, ScriptValue left, ScriptValue right) {
    // One world serves all cases of a test, so the flag is cleared to start each case with no
    // error pending.
    world.errorFlag = false;
    // Taken as text before the call because the operator works in place on the left operand.
    std::string before = Show(left);
    // The result replaces the left operand. Position 7 lies outside the empty text on purpose, so
    // that the position check below has something to clamp.
    bool ok = Code_Operator_Binary(unit.Code(), 7, op, &left, &right);
    // The text is built before the operands are released, since Show reads the string the value
    // points to.
    std::string out = ok ? Show(left) : "error: " + world.errorMessage;
    if (!ok) {
      EXPECT_EQ(Show(left), before) << "a failure changed the left operand";
      EXPECT_EQ(world.errorPosition, 0);  // clamped into the empty text
    }
    ReleaseValue(&left);
    ReleaseValue(&right);
    return out;
  }
  // Takes over the operand and releases it, as Binary does with its two. The result again replaces
  // the operand, but a failure is checked by its message alone.
  std::string Unary(int32_t op, ScriptValue value) {
    world.errorFlag = false;
    bool ok = Code_Operator_Unary(unit.Code(), 0, op, &value);
    std::string out = ok ? Show(value) : "error: " + world.errorMessage;
    ReleaseValue(&value);
    return out;
  }
};

// Some rows pin less obvious results. Repetition rounds its count half to even, so 2.5 gives two
// copies and 3.5 gives four. Integer division truncates both operands first: 7.9 div 2.9 is 7 / 2,
// or 3. Modulo keeps fractions and takes the sign of the left operand, so -7 mod 3 is -1 and 7 mod
// -3 is 1. Shift counts wrap at 32, so shifting 1 left by 32 gives 1 and by -1 acts as 31. Two
// equal infinities compare as not equal.
TEST_F(TreeOperatorTest, BinaryTable) {
  const struct {
    int32_t op;
    // Operands are functions, not stored values, so a row's strings are created when the row runs
    // and the table itself owns nothing to release.
    ScriptValue (*left)();
    ScriptValue (*right)();
    // Must match the text from Show exactly: a string result includes its quotes, so the number 1
    // and the text "1" cannot be confused.
    const char* expected;
  } cases[] = {
      // Comparisons: same kind word, exact, strings by unsigned bytes.
      {TOKEN_ASSIGN, [] { return S("abc"); }, [] { return S("abc"); }, "1"},
      {TOKEN_EQUAL, [] { return R(0.1 + 0.2); }, [] { return R(0.3); }, "0"},
      {TOKEN_LESS, [] { return S("abc"); }, [] { return S("abd"); }, "1"},
      {TOKEN_GREATER, [] { return S("b"); }, [] { return S("abc"); }, "1"},
      {TOKEN_EQUAL, [] { return S(""); }, [] { return NullText(); }, "1"},
      {TOKEN_GREATER, [] { return S("\xE9"); }, [] { return S("z"); }, "1"},
      {TOKEN_LESS_EQUAL, [] { return R(2); }, [] { return R(2); }, "1"},
      {TOKEN_GREATER_EQUAL, [] { return R(1); }, [] { return R(2); }, "0"},
      {TOKEN_NOT_EQUAL, [] { return R(std::numeric_limits<double>::quiet_NaN()); }, [] { return R(1); }, "1"},
      {TOKEN_EQUAL, [] { return R(std::numeric_limits<double>::quiet_NaN()); },
       [] { return R(std::numeric_limits<double>::quiet_NaN()); }, "0"},
      {TOKEN_EQUAL, [] { return R(std::numeric_limits<double>::infinity()); },
       [] { return R(std::numeric_limits<double>::infinity()); }, "0"},
      {TOKEN_EQUAL, [] { return Value_MakeUndefined(); }, [] { return Value_MakeUndefined(); }, "1"},
      {TOKEN_EQUAL, [] { return R(1); }, [] { return S("1"); }, "error: Cannot compare arguments."},
      {TOKEN_LESS, [] { return R(1); }, [] { return Value_MakeUndefined(); }, "error: Cannot compare arguments."},
      // Logic: truth at 0.5, no short circuit inside the operator.
      {TOKEN_AND, [] { return R(0.5); }, [] { return R(0.5); }, "1"},
      {TOKEN_OR, [] { return R(0.4); }, [] { return R(0.4); }, "0"},
      {TOKEN_XOR, [] { return R(1); }, [] { return R(1); }, "0"},
      {TOKEN_XOR, [] { return R(1); }, [] { return R(0); }, "1"},
      {TOKEN_AND, [] { return R(1); }, [] { return S("a"); }, "error: Wrong type of arguments for &&."},
      {TOKEN_OR, [] { return S("a"); }, [] { return R(1); }, "error: Wrong type of arguments for ||."},
      {TOKEN_XOR, [] { return S("a"); }, [] { return R(1); }, "error: Wrong type of arguments for ^^."},
      // Arithmetic.
      {TOKEN_PLUS, [] { return R(1); }, [] { return R(2); }, "3"},
      {TOKEN_PLUS, [] { return S("a"); }, [] { return S("b"); }, "\"ab\""},
      {TOKEN_PLUS, [] { return S("a"); }, [] { return S(""); }, "\"a\""},
      {TOKEN_PLUS, [] { return NullText(); }, [] { return S("b"); }, "\"b\""},
      {TOKEN_PLUS, [] { return S(""); }, [] { return S(""); }, "null"},
      {TOKEN_PLUS, [] { return R(1); }, [] { return S("a"); }, "error: Wrong type of arguments to +."},
      {TOKEN_MINUS, [] { return R(1); }, [] { return R(3); }, "-2"},
      {TOKEN_MINUS, [] { return S("a"); }, [] { return S("a"); }, "error: Wrong type of arguments to -."},
      {TOKEN_TIMES, [] { return R(3); }, [] { return S("ab"); }, "\"ababab\""},
      {TOKEN_TIMES, [] { return R(2.5); }, [] { return S("x"); }, "\"xx\""},
      {TOKEN_TIMES, [] { return R(3.5); }, [] { return S("x"); }, "\"xxxx\""},
      {TOKEN_TIMES, [] { return R(0); }, [] { return S("x"); }, "null"},
      {TOKEN_TIMES, [] { return R(-1); }, [] { return S("x"); }, "null"},
      {TOKEN_TIMES, [] { return R(4); }, [] { return S(""); }, "null"},
      {TOKEN_TIMES, [] { return S("x"); }, [] { return R(3); }, "error: Wrong type of arguments to *."},
      {TOKEN_DIVIDE, [] { return R(1); }, [] { return R(4); }, "0.25"},
      {TOKEN_DIVIDE, [] { return R(5); }, [] { return R(0); }, "error: Division by 0."},
      {TOKEN_DIVIDE, [] { return R(5); }, [] { return R(-0.0); }, "error: Division by 0."},
      {TOKEN_DIVIDE, [] { return R(5); }, [] { return R(std::numeric_limits<double>::quiet_NaN()); }, "nan"},
      {TOKEN_DIVIDE, [] { return S("5"); }, [] { return R(1); }, "error: Wrong type of arguments to /."},
      {TOKEN_DIV, [] { return R(7); }, [] { return R(2); }, "3"},
      {TOKEN_DIV, [] { return R(-7); }, [] { return R(2); }, "-3"},
      {TOKEN_DIV, [] { return R(7.9); }, [] { return R(2.9); }, "3"},
      {TOKEN_DIV, [] { return R(9); }, [] { return R(2.5); }, "4"},
      {TOKEN_DIV, [] { return R(5); }, [] { return R(0); }, "error: Division by 0."},
      // A divisor that truncates to 0 is a division by 0 too.
      {TOKEN_DIV, [] { return R(5); }, [] { return R(0.5); }, "error: Division by 0."},
      {TOKEN_DIV, [] { return R(5); }, [] { return R(-0.99); }, "error: Division by 0."},
      {TOKEN_DIV, [] { return R(-2147483648.0); }, [] { return R(-1); }, "2147483648"},
      {TOKEN_DIV, [] { return R(1); }, [] { return S("1"); }, "error: Wrong type of arguments to div."},
      {TOKEN_MOD, [] { return R(7.5); }, [] { return R(2); }, "1.5"},
      {TOKEN_MOD, [] { return R(-7); }, [] { return R(3); }, "-1"},
      {TOKEN_MOD, [] { return R(7); }, [] { return R(-3); }, "1"},
      {TOKEN_MOD, [] { return R(7); }, [] { return R(2.5); }, "2"},
      {TOKEN_MOD, [] { return R(-1); }, [] { return R(5); }, "-1"},
      {TOKEN_MOD, [] { return R(5); }, [] { return R(0.5); }, "0"},
      {TOKEN_MOD, [] { return R(5); }, [] { return R(0); }, "error: Modulo by 0."},
      {TOKEN_MOD, [] { return S("5"); }, [] { return R(2); }, "error: Wrong type of arguments to mod."},
      // Bitwise: operands rounded half to even, results signed 32-bit.
      {TOKEN_BIT_OR, [] { return R(5); }, [] { return R(2.5); }, "7"},
      {TOKEN_BIT_AND, [] { return R(5); }, [] { return R(3.5); }, "4"},
      {TOKEN_BIT_XOR, [] { return R(6); }, [] { return R(3); }, "5"},
      {TOKEN_SHIFT_LEFT, [] { return R(1); }, [] { return R(32); }, "1"},
      {TOKEN_SHIFT_LEFT, [] { return R(1); }, [] { return R(31); }, "-2147483648"},
      {TOKEN_SHIFT_LEFT, [] { return R(1); }, [] { return R(-1); }, "-2147483648"},
      {TOKEN_SHIFT_RIGHT, [] { return R(-8); }, [] { return R(1); }, "-4"},
      {TOKEN_BIT_OR, [] { return S("a"); }, [] { return R(1); }, "error: Wrong type of arguments for |."},
      {TOKEN_BIT_AND, [] { return R(1); }, [] { return S("a"); }, "error: Wrong type of arguments for &."},
      {TOKEN_BIT_XOR, [] { return S("a"); }, [] { return R(1); }, "error: Wrong type of arguments for ^."},
      {TOKEN_SHIFT_LEFT, [] { return S("a"); }, [] { return R(1); }, "error: Wrong type of arguments for <<."},
      {TOKEN_SHIFT_RIGHT, [] { return S("a"); }, [] { return R(1); }, "error: Wrong type of arguments for >>."},
      // Integer kinds are neither reals nor strings here.
      {TOKEN_PLUS,
       [] {
         // Built by hand because the helpers above make only reals and strings. Although it holds
         // 1, adding it to a real must fail on its kind.
         ScriptValue v = Value_MakeReal(0);
         Value_SetInt32(&v, 1);
         return v;
       },
       [] { return R(1); }, "error: Wrong type of arguments to +."},
      // Unknown operator codes.
      {TOKEN_NOT, [] { return R(1); }, [] { return R(1); }, "error: Internal error: unknown binary operator."},
      {150, [] { return R(1); }, [] { return R(1); }, "error: Internal error: unknown binary operator."},
      {999, [] { return R(1); }, [] { return R(1); }, "error: Internal error: unknown binary operator."},
  };
  // Uses a non-fatal check, so one failing row does not hide the rows after it.
  for (const auto& c : cases) {
    ScriptValue left = c.left(), right = c.right();
    // Built before the call because Binary releases both operands, and their strings could not be
    // read afterwards for the failure message.
    std::string label = std::to_string(c.op) + " " + Show(left) + " " + Show(right);
    EXPECT_EQ(Binary(c.op, left, right), c.expected) << label;  // Binary releases both
  }
}

// Covers the truth limit from both sides: 0.49 is false, so its negation is 1, while 0.5 is true
// and gives 0.
TEST_F(TreeOperatorTest, UnaryTable) {
  EXPECT_EQ(Unary(TOKEN_NOT, R(0.49)), "1");
  EXPECT_EQ(Unary(TOKEN_NOT, R(0.5)), "0");
  // A NaN counts as false, so its negation is 1.
  EXPECT_EQ(Unary(TOKEN_NOT, R(std::nan(""))), "1");
  EXPECT_EQ(Unary(TOKEN_PLUS, R(-2)), "-2");
  // Negating zero must flip its sign; computing 0 - 0 instead would give 0 and fail here.
  EXPECT_EQ(Unary(TOKEN_MINUS, R(0)), "-0");
  EXPECT_EQ(Unary(TOKEN_MINUS, R(3)), "-3");
  EXPECT_EQ(Unary(TOKEN_BIT_NOT, R(0)), "-1");
  // The operand is rounded half to even before its bits are inverted: 2.5 becomes 2, and the
  // inverse of 2 is -3.
  EXPECT_EQ(Unary(TOKEN_BIT_NOT, R(2.5)), "-3");
  EXPECT_EQ(Unary(TOKEN_MINUS, S("a")), "error: Wrong type of arguments to unary operator.");
  // The operand is a valid real, so the failure comes from the operator code, which has no unary
  // meaning.
  EXPECT_EQ(Unary(TOKEN_TIMES, R(1)), "error: Internal error: unknown unary operator.");
}

// Halves go to the even neighbour when rounding, so 2.5 gives 2 but 3.5 gives 4, while truncation
// drops the fraction towards zero for either sign.
TEST_F(TreeOperatorTest, IntegerConversions) {
  EXPECT_EQ(Code_Operator_Round(2.5), 2);
  EXPECT_EQ(Code_Operator_Round(3.5), 4);
  EXPECT_EQ(Code_Operator_Round(-2.5), -2);
  EXPECT_EQ(Code_Operator_Truncate(2.9), 2);
  EXPECT_EQ(Code_Operator_Truncate(-2.9), -2);
  // NaN, infinity and numbers beyond the 32-bit range, such as 3e9 against a maximum of
  // 2147483647, all give INT32_MIN. A caller therefore cannot tell them from a genuine -2147483648
  // by the result.
  for (double bad : {std::nan(""), 3e9, -3e9, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(Code_Operator_Round(bad), INT32_MIN);
    EXPECT_EQ(Code_Operator_Truncate(bad), INT32_MIN);
  }
}

// Both operands are the same object, so growing the left text may also move the right one. A
// pointer to the right text saved before the growth could then be stale, and the appended part
// must be read from the block's new place to give abab.
TEST_F(TreeOperatorTest, ConcatenationOfAValueWithItselfReadsTheMovedBlock) {
  ScriptValue v = S("ab");
  ASSERT_TRUE(Code_Operator_Binary(unit.Code(), 0, TOKEN_PLUS, &v, &v));
  EXPECT_EQ(Show(v), "\"abab\"");
  // Released once, since left and right were one value with one text.
  ReleaseValue(&v);
}

}  // namespace

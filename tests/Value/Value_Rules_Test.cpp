/*
 * Pins down the number rules that scripts run on: when a value counts as true, how reals become
 * 32-bit integers, how equality and order treat the epsilon, and how values of unlike kinds
 * compare. The first tests mostly feed plain doubles to the Real_, Logic_ and Flag_ functions; the
 * KindCheckedRules tests go through ScriptValue pointers, where the kinds must match too. The two
 * levels differ at a gap of exactly one epsilon, so their tables cannot be merged. The epsilon is
 * a process-wide setting, which the test that changes it must put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Code/Code_TestSupport.h"
#include "Value/Value_Rules.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
// The tables rest on Compare_Epsilon holding this same value when a test starts.
const double EPS = 1e-10;

}  // namespace

// Truth and the integer conversions.
TEST(ValueRules, TruthLogicFlagsAndConversions) {
  // In each row logic is true just where trunc is above 0, so 0.7 gives false, and so does 3e9,
  // which does not fit an int32_t. NaN, infinity and results out of range convert to INT32_MIN.
  // The range is judged after rounding: 2147483647.9 truncates to 2147483647 but rounds to
  // 2147483648, which no longer fits. The flag for 0.4999999999 is true because the nearest float
  // is 0.5, while 0.4999 stays below it.
  struct Case {
    double x;
    bool cond, logic, flag;
    int32_t trunc, round;
  } cases[] = {
      {0.5, false, false, true, 0, 0},           // a condition needs more than 0.5
      {0.50000001, true, false, true, 0, 1},
      {0.7, true, false, true, 0, 1},            // true in an if, false beside &&
      {0.4999999999, false, false, true, 0, 0},  // a flag narrows to a float first
      {0.4999, false, false, false, 0, 0},
      {1.0, true, true, true, 1, 1},
      {2.5, true, true, true, 2, 2},             // halves go to the even neighbour
      {3.5, true, true, true, 3, 4},
      {-2.5, false, false, false, -2, -2},
      {-0.5, false, false, false, 0, 0},
      {-2.9, false, false, false, -2, -3},
      {NaN, false, false, false, INT32_MIN, INT32_MIN},
      {3e9, true, false, true, INT32_MIN, INT32_MIN},
      {-3e9, false, false, false, INT32_MIN, INT32_MIN},
      {2147483647.9, true, true, true, 2147483647, INT32_MIN},
      {-2147483648.9, false, false, false, INT32_MIN, INT32_MIN},
      {std::numeric_limits<double>::infinity(), true, false, true, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Real_IsTrue(c.x), c.cond);
    ScriptValue v = Value_MakeReal(c.x);
    EXPECT_EQ(Value_IsTrue(&v), c.cond);
    EXPECT_EQ(Logic_IsTrue(c.x), c.logic);
    EXPECT_EQ(Flag_IsTrue(c.x), c.flag);
    EXPECT_EQ(Real_ToInt32(c.x), c.trunc);
    EXPECT_EQ(Real_RoundToInt32(c.x), c.round);
  }
  // The count is truncated, and a negative one is not raised to 0, so code that loops on it must
  // test for more than 0.
  EXPECT_EQ(Repeat_Count(3.9), 3);
  EXPECT_EQ(Repeat_Count(-1), -1);
}

// The truth test reads the payload as a double whatever the kind.
TEST(ValueRules, TruthIgnoresTheKind) {
  ScriptValue v;
  v.v64 = 0;
  v.real = 0.75;
  // Just the kind changes here; the payload is still 0.75, above the 0.5 limit.
  v.kind = VALUE_UNDEFINED;
  EXPECT_TRUE(Value_IsTrue(&v));
  v.kind = VALUE_INT64;
  // v64 and real share storage, so the integer 1 reads as about 4.9e-324, far below 0.5.
  v.v64 = 1;  // a denormal as a double
  EXPECT_FALSE(Value_IsTrue(&v));
}

// Equality takes in a gap of exactly epsilon, and less or greater need a wider one, so in the rows
// without NaN exactly one of Eq, Lt and Gt holds. With NaN all six are false, Ne too, so Ne cannot
// be written as the negation of Eq.
TEST(ValueRules, RealComparisonsAtTheEpsilonEdges) {
  struct Case {
    double a, b;
    bool eq, ne, lt, gt, le, ge;
  } cases[] = {
      {1.0, 1.0, true, false, false, false, true, true},
      {1.0, 1.0 + 0.5e-10, true, false, false, false, true, true},
      {0.0, 2e-10, false, true, true, false, true, false},
      {2e-10, 0.0, false, true, false, true, false, true},
      {0.0, EPS, true, false, false, false, true, true},  // |a - b| <= eps is equal
      {1.0, 2.0, false, true, true, false, true, false},
      {NaN, 1.0, false, false, false, false, false, false},
      {NaN, NaN, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(Real_Eq(c.a, c.b), c.eq);
    EXPECT_EQ(Real_Ne(c.a, c.b), c.ne);
    EXPECT_EQ(Real_Lt(c.a, c.b), c.lt);
    EXPECT_EQ(Real_Gt(c.a, c.b), c.gt);
    EXPECT_EQ(Real_Le(c.a, c.b), c.le);
    EXPECT_EQ(Real_Ge(c.a, c.b), c.ge);
  }
  EXPECT_FALSE(Real_IsNonZero(EPS));
  EXPECT_TRUE(Real_IsNonZero(-2 * EPS));
}

TEST(ValueRules, TheEpsilonIsReadAtEveryComparison) {
  // Restored on the last line. The checks between are EXPECT and not ASSERT, which would return
  // early and leave 0.1 in force for later tests.
  double saved = Compare_Epsilon;
  EXPECT_FALSE(Real_Eq(1.0, 1.01));
  Compare_SetEpsilon(0.1);
  // The gap of 0.01 is far over the first epsilon and under 0.1, so the answer flips only if the
  // setting is read at the call.
  EXPECT_TRUE(Real_Eq(1.0, 1.01));
  ScriptValue a = Value_MakeReal(1.0), b = Value_MakeReal(1.01);
  EXPECT_TRUE(Value_SwitchMatch(&a, &b));
  Compare_SetEpsilon(saved);
}

// -7 is 3 * -2 - 1: the quotient is cut toward zero and the remainder is -1. Operands and results
// are exact in binary, which lets EXPECT_EQ compare without a margin.
TEST(ValueRules, RemainderKeepsTheDividendsSignAndBy0IsNaN) {
  EXPECT_EQ(Real_Mod(7, 3), 1);
  EXPECT_EQ(Real_Mod(-7, 3), -1);
  EXPECT_EQ(Real_Mod(7, -3), 1);
  EXPECT_EQ(Real_Mod(5.5, 2), 1.5);
  double nan = Real_Mod(5, 0);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_FALSE(Real_Eq(nan, nan));
}

class KindCheckedRules : public CoreTest {};

// == on values of any kind, and the switch case test built on it.
TEST_F(KindCheckedRules, EqualityOrderAndSwitchAcrossKinds) {
  ScriptValue r0 = Value_MakeReal(0), rEps = Value_MakeReal(EPS);
  ScriptValue r1 = Value_MakeReal(1), r1half = Value_MakeReal(1 + EPS / 2);
  ScriptValue r2 = Value_MakeReal(2), nan = Value_MakeReal(NaN);
  ScriptValue sa = MakeString("a"), sa2 = MakeString("a"), sb = MakeString("b"), empty = MakeString("");
  ScriptValue none = Value_MakeUndefined();
  // Built by hand: the kind says string but there is no text behind it, so the comparisons must
  // not read through the pointer.
  none.kind = VALUE_STRING;
  none.str = nullptr;
  ScriptValue u1 = Value_MakeUndefined(), u2 = Value_MakeUndefined();
  ScriptValue p1 = Value_MakeUndefined(), p2 = Value_MakeUndefined();
  Value_SetPointer(&p1, &r1);
  Value_SetPointer(&p2, &r2);
  ScriptValue i5 = Value_MakeUndefined(), i5b = Value_MakeUndefined(), l5 = Value_MakeUndefined();
  Value_SetInt32(&i5, 5);
  Value_SetInt32(&i5b, 5);
  Value_SetInt64(&l5, 5);
  ScriptValue r5 = Value_MakeReal(5);

  // At a gap of exactly EPS these functions answer neither equal nor less, where Real_Eq says
  // equal, so building them on Real_Eq would break the row with r0 and rEps. Integers of 32 and 64
  // bits count as different kinds, so 5 against 5 is unequal there.
  struct Case {
    const char* what;
    const ScriptValue *a, *b;
    bool eq, lt;
  } cases[] = {
      {"reals within eps", &r1, &r1half, true, false},
      {"reals exactly eps apart are not equal here", &r0, &rEps, false, false},
      {"reals", &r1, &r2, false, true},
      {"NaN", &nan, &nan, false, false},
      {"same text", &sa, &sa2, true, false},
      {"byte order", &sa, &sb, false, true},
      {"no text equals empty text", &none, &empty, true, false},
      {"no text is never less", &none, &sa, false, false},
      {"undefined", &u1, &u2, true, false},
      {"same pointer", &p1, &p1, true, false},
      {"other pointer", &p1, &p2, false, false},
      {"int32 by value", &i5, &i5b, true, false},
      {"int32 against int64", &i5, &l5, false, false},
      {"real against int32", &r5, &i5, false, false},
      {"real against string", &r1, &sa, false, false},
      {"undefined against a real", &u1, &r1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Value_CompareEq(c.a, c.b), c.eq);
    EXPECT_EQ(Value_SwitchMatch(c.a, c.b), c.eq);
    EXPECT_EQ(Value_CompareLt(c.a, c.b), c.lt);
    bool sameKind = c.a->Kind() == c.b->Kind();
    // NaN is the one value in the table for which both CompareEq and CompareNe are false.
    bool nanReal = c.a->Kind() == VALUE_REAL && std::isnan(c.a->real);
    EXPECT_EQ(Value_CompareNe(c.a, c.b), !c.eq && !nanReal);
    // Across kinds every order test is false while Ne is true, so Le is not the negation of Gt.
    if (!sameKind) {
      EXPECT_FALSE(Value_CompareGt(c.a, c.b));
      EXPECT_FALSE(Value_CompareLe(c.a, c.b));
      EXPECT_FALSE(Value_CompareGe(c.a, c.b));
    }
  }
  ReleaseValue(&sa);
  ReleaseValue(&sa2);
  ReleaseValue(&sb);
  ReleaseValue(&empty);
}

// A switch takes its subject once and runs the first case that matches.
TEST_F(KindCheckedRules, SwitchRunsTheFirstMatchingCase) {
  // Plays a switch and returns the number of the branch taken. The label string is made anew in
  // each run, so "go" has to match by its text.
  auto run = [](const ScriptValue& subject) {
    ScriptValue c1 = Value_MakeReal(1), c1b = Value_MakeReal(1 + EPS / 4);
    ScriptValue cs = MakeString("go");
    int taken;
    if (Value_SwitchMatch(&subject, &c1)) taken = 1;
    else if (Value_SwitchMatch(&subject, &c1b)) taken = 2;
    else if (Value_SwitchMatch(&subject, &cs)) taken = 3;
    else taken = 0;  // default
    ReleaseValue(&cs);
    return taken;
  };
  // one lies EPS / 8 above the first label and EPS / 8 below the second, so it matches both, and
  // only the order of the tests makes the result 1.
  ScriptValue one = Value_MakeReal(1 + EPS / 8), go = MakeString("go"), other = MakeString("stop");
  EXPECT_EQ(run(one), 1);
  EXPECT_EQ(run(go), 3);
  EXPECT_EQ(run(other), 0);
  ReleaseValue(&go);
  ReleaseValue(&other);
}

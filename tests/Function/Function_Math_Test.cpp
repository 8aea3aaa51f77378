/*
 * Calls the math and array-length built-ins by name and compares their results exactly, without a
 * tolerance, so rounding and single-precision effects are part of what is fixed here. Most tests
 * are tables of arguments and results; the rest cover refused arguments, where both the returned
 * value and the log matter. The comparison epsilon is global state that one test changes, so the
 * fixture sets it again after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Value/Value_Array.h"
#include "Function/Function_Array.h"
#include "Function/Function_Math.h"
#include "Function/Function_TestSupport.h"

class MathBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Math_Register();
    Function_Array_Register();
  }
  void TearDown() override {
    // The epsilon test ends with 0 in force; without this line the tests that follow would compare
    // with no tolerance.
    Compare_SetEpsilon(1e-10);
    BuiltinTest::TearDown();
  }
};

TEST_F(MathBuiltins, NumbersAndLimits) {
  struct Case {
    const char* name;
    std::initializer_list<double> args;
    double expected;
  } cases[] = {
      {"round", {2.5}, 2},   {"round", {3.5}, 4},  {"round", {-0.5}, 0}, {"round", {1.5}, 2},
      {"round", {-2.6}, -3}, {"ceil", {1.2}, 2},   {"ceil", {-1.2}, -1}, {"abs", {-3}, 3},
      {"sign", {-0.1}, -1},  {"sign", {0}, 0},     {"sign", {9}, 1},
      {"clamp", {5, 0, -1}, -1},  // the upper bound wins when it is below the lower
      {"clamp", {-3, 0, 10}, 0},  {"clamp", {3, 0, 10}, 3},
      {"min", {}, 0},        {"max", {}, 0},       {"min", {3, -1, 2}, -1}, {"max", {3, -1, 7}, 7},
      {"dot_product", {1, 2, 3, 4}, 11},
      {"degtorad", {180}, 3.1415927410125732},
      {"sin", {0}, 0},       {"cos", {0}, 1},
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The clamp of 5 to 0 and -1
  // applies the upper bound last and gives -1. The degtorad value is pi in single precision,
  // widened to a double.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Real(c.name, c.args), c.expected);
  }
  // round passes through a 32-bit integer.
  EXPECT_EQ(Real("round", {3e9}), INT32_MIN);
  // No row is reported as an error, not even the empty min and max or the round beyond the 32-bit
  // range.
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(MathBuiltins, MinMaxRefuseStringsAndKeepTheEarliestOfEqualValues) {
  ScriptValue s = MakeString("7");
  // The text "7" is not converted to a number: one string among the arguments makes the result 0
  // and logs an error. The run goes on, as the abort check below shows.
  EXPECT_EQ(Call("min", {Value_MakeReal(1), s}).real, 0);
  EXPECT_EQ(log, "ERROR!!! :: ERROR\n\nError min(): illegal argument; strings not permitted\n");
  ClearErrors();
  EXPECT_EQ(Call("max", {s}).real, 0);
  EXPECT_TRUE(LogHas(log, "Error max(): illegal argument; strings not permitted"));
  EXPECT_FALSE(Value_Error_RunAborted());
  // -0 and 0 are equal: the first one given wins.
  EXPECT_TRUE(std::signbit(Real("min", {-0.0, 0.0})));
  // -0 and 0 compare equal, so only the sign bit can tell which argument was returned.
  EXPECT_FALSE(std::signbit(Real("max", {0.0, -0.0})));
  ReleaseValue(&s);
}

// Angles run counterclockwise from the right while y grows downward, so the point (1, 1) seen from
// the origin lies at 315 and lengthdir_y for 90 degrees is negative.
TEST_F(MathBuiltins, GeometryInSinglePrecision) {
  struct Case {
    const char* name;
    std::initializer_list<double> args;
    double expected;
  } cases[] = {
      {"point_direction", {0, 0, 0, 5}, 270},   // straight down
      {"point_direction", {0, 0, 0, -5}, 90},   // straight up
      {"point_direction", {3, 3, 3, 3}, 0},     // the same point
      {"point_direction", {0, 0, 5, 0}, 0},
      {"point_direction", {0, 0, -5, 0}, 180},
      {"point_direction", {0, 0, 1, 1}, 315},
      {"point_direction", {0, 0, -1, -1}, 135},
      {"point_distance", {0, 0, 3, 4}, 5},
      {"lengthdir_x", {10, 0}, 10},
      {"lengthdir_x", {10, 90}, 0},   // -4.37e-7 snaps to 0
      {"lengthdir_y", {10, 90}, -10},
      {"lengthdir_y", {10, 270}, 10},
      {"lengthdir_x", {10, 180}, -10},
  };
  for (const Case& c : cases) {
    // The function name and first two arguments identify a failing row; this relies on each row
    // having at least two.
    SCOPED_TRACE(testing::Message() << c.name << " " << *c.args.begin() << "," << *(c.args.begin() + 1));
    EXPECT_EQ(Real(c.name, c.args), c.expected);
  }
  // An equality check would accept -0 as well, so the sign is checked separately.
  EXPECT_FALSE(std::signbit(Real("point_direction", {0, 0, 5, 0})));
  // The result is the single-precision value widened.
  double d = Real("point_distance", {0, 0, 1, 1});
  EXPECT_EQ(d, static_cast<double>(std::sqrt(2.0f)));
  double x = Real("lengthdir_x", {7, 33});
  // Narrowing to float and back changes nothing only if the value already had single precision.
  EXPECT_EQ(x, static_cast<double>(static_cast<float>(x)));
}

// A fractional part below 0.0001 in magnitude is cut toward zero; one just
// short of the next whole number stays.
TEST_F(MathBuiltins, LengthdirSnapsOnlyJustAboveAWholeNumber) {
  // The fraction 0.00005 is below the limit and is dropped. 2.99995 has the fraction 0.99995 and
  // 3.0002 has 0.0002, so both keep their single-precision value.
  EXPECT_EQ(Real("lengthdir_x", {3.00005, 0}), 3);
  EXPECT_EQ(Real("lengthdir_x", {-3.00005, 0}), -3);
  EXPECT_EQ(Real("lengthdir_x", {2.99995, 0}), static_cast<double>(2.99995f));
  EXPECT_EQ(Real("lengthdir_y", {3.00005, 270}), 3);
  EXPECT_EQ(Real("lengthdir_x", {3.0002, 0}), static_cast<double>(3.0002f));
}

TEST_F(MathBuiltins, IsUndefinedAndEpsilon) {
  EXPECT_EQ(Call("is_undefined", {Value_MakeUndefined()}).real, 1);
  EXPECT_EQ(Call("is_undefined", {Value_MakeReal(0)}).real, 0);

  Call("math_set_epsilon", {Value_MakeReal(0.25)});
  EXPECT_EQ(Compare_Epsilon, 0.25);
  EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED);
  // The range includes 0 and excludes 1. NaN fails every ordered comparison, so a test for "below
  // 0 or at least 1" alone would let it through. After each refusal the earlier 0.25 stays in
  // force.
  for (double bad : {1.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
    ClearErrors();
    Call("math_set_epsilon", {Value_MakeReal(bad)});
    EXPECT_EQ(Compare_Epsilon, 0.25);
    EXPECT_TRUE(LogHas(log, "math_set_epsilon :: value should be greater than or equal to 0 and less than 1"));
    EXPECT_FALSE(Value_Error_RunAborted());  // reported, not fatal
  }
  ClearErrors();
  ScriptValue s = MakeString("0.5");
  Call("math_set_epsilon", {s});
  Call("math_set_epsilon", {Value_MakeReal(0.5), Value_MakeReal(0.5)});
  EXPECT_EQ(Compare_Epsilon, 0.25);  // a wrong kind or count does nothing
  EXPECT_TRUE(log.empty());
  Call("math_set_epsilon", {Value_MakeReal(0)});
  EXPECT_EQ(Compare_Epsilon, 0);
  ReleaseValue(&s);
}

TEST_F(MathBuiltins, ArrayLengthsGiveZeroForAnythingButAnArrayRow) {
  ScriptValue a = Value_MakeUndefined();
  Value_SetReal(Value_GetArrayElementForWrite(&a, 4), 1);
  // The index packs row and column: this is row 2, column 1. The array then has three rows with
  // lengths 5, 0 and 2, row 1 existing only as the gap between the written ones.
  Value_SetReal(Value_GetArrayElementForWrite(&a, 2 * ARRAY_ROW_STRIDE + 1), 1);
  ScriptValue rowText = MakeString("0");
  EXPECT_EQ(Call("array_length_1d", {a}).real, 5);
  EXPECT_EQ(Call("array_height_2d", {a}).real, 3);
  EXPECT_EQ(Call("array_length_2d", {a, Value_MakeReal(0)}).real, 5);
  EXPECT_EQ(Call("array_length_2d", {a, Value_MakeReal(1)}).real, 0);
  EXPECT_EQ(Call("array_length_2d", {a, Value_MakeReal(2.9)}).real, 2);  // row truncated
  EXPECT_EQ(Call("array_length_2d", {a, Value_MakeReal(3)}).real, 0);
  EXPECT_EQ(Call("array_length_2d", {a, Value_MakeReal(-1)}).real, 0);
  // A row given as text is not converted: "0" yields 0, although row 0 has five elements.
  EXPECT_EQ(Call("array_length_2d", {a, rowText}).real, 0);
  EXPECT_EQ(Call("array_length_2d", {a}).real, 0);
  EXPECT_EQ(Call("array_height_2d", {a, a}).real, 0);
  EXPECT_EQ(Call("array_height_2d", {Value_MakeReal(3)}).real, 0);
  EXPECT_EQ(Call("array_length_1d", {rowText}).real, 0);
  // Missing rows, wrong kinds and wrong argument counts all give 0 without a log line, unlike the
  // strings passed to min and max.
  EXPECT_TRUE(log.empty());
  ReleaseValue(&a);
  ReleaseValue(&rowText);
}

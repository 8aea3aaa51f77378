/*
 * Calls the text built-ins and the random number ones by name and compares their results with
 * known values. The fixture turns plain texts and numbers into script values, runs the call and
 * keeps the answer in one shared result, which small helpers check for its type and unwrap.
 * Positions in a text start at 1 and count characters, not bytes, so many cases use characters of
 * two or four bytes. Wrong argument types show up in the log, which must stay empty in the tests
 * of valid input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Base/Base_Random.h"
#include "Value/Value_Array.h"
#include "Function/Function_Math.h"
#include "Function/Function_String.h"
#include "Function/Function_TestSupport.h"

class StringBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_String_Register();
    Function_Math_Register();
  }
  // name(args) where every argument is a text or a number.
  struct Arg {
    Arg(const char* t) : text(t), number(0) {}  // NOLINT
    Arg(double d) : text(nullptr), number(d) {}  // NOLINT
    // Without this constructor a literal 0 would be ambiguous, since it converts equally well to a
    // null pointer and to a double.
    Arg(int i) : text(nullptr), number(i) {}     // NOLINT
    const char* text;
    double number;
  };
  // Returns a reference to m_result, which the next call through the fixture overwrites, so a
  // result has to be read or copied before that.
  const ScriptValue& Run(const char* name, std::initializer_list<Arg> args) {
    std::vector<ScriptValue> values;
    for (const Arg& a : args) values.push_back(a.text ? MakeString(a.text) : Value_MakeReal(a.number));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    // The arguments are released before the caller sees the result, so a returned text must stay
    // valid without them.
    for (ScriptValue& v : values) ReleaseValue(&v);
    return m_result;
  }
  std::string Text(const char* name, std::initializer_list<Arg> args) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.Kind() == VALUE_STRING && r.str ? r.str : "<none>";
  }
  double Number(const char* name, std::initializer_list<Arg> args) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
};

// A whole number is written without decimals and any other real with two, so 2.5 gives "2.50" and
// 0.333333 gives "0.33". Minus zero loses its sign, and 1e15 is written out in full with no
// exponent.
TEST_F(StringBuiltins, StringOfValues) {
  struct Case {
    ScriptValue v;
    const char* text;
  } cases[] = {
      {Value_MakeReal(12.5), "12.50"},
      {Value_MakeReal(2.5), "2.50"},
      {Value_MakeReal(0.333333), "0.33"},
      {Value_MakeReal(3), "3"},
      {Value_MakeReal(-12), "-12"},
      {Value_MakeReal(-0.0), "0"},
      {Value_MakeReal(1e15), "1000000000000000"},
      {Value_MakeReal(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {Value_MakeUndefined(), "undefined"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScriptValue& r = Call("string", {c.v});
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(r.str, c.text);
  }
  ScriptValue i = Value_MakeUndefined();
  Value_SetInt32(&i, -7);
  EXPECT_STREQ(Call("string", {i}).str, "-7");
  // This is 2 to the power 53 plus 1, which a double cannot hold. A conversion by way of a real
  // would end in 992 instead of 993.
  Value_SetInt64(&i, INT64_C(9007199254740993));
  EXPECT_STREQ(Call("string", {i}).str, "9007199254740993");
  EXPECT_EQ(Text("string", {"same"}), "same");

  ScriptValue a = Value_MakeUndefined();
  double reals[] = {1, 2.5};
  ScriptArray_FromReals(&a, 2, reals);
  // The outer braces enclose the rows and the inner ones the elements, so even a single row is
  // written with two pairs.
  EXPECT_STREQ(Call("string", {a}).str, "{ { 1, 2.50 } }");
  // An array that holds itself is written to a limited depth.
  Value_Copy(Value_GetArrayElementForWrite(&a, 0), &a);
  std::string text = Call("string", {a}).str;
  // Four opening braces in a row show that the array was entered again through its own element; a
  // flat one-row array opens just two. The dots mark where the writing stopped.
  EXPECT_EQ(text.substr(0, 8), "{ { { { ");
  EXPECT_NE(text.find("..."), std::string::npos);
  Value_SetReal(Value_GetArrayElementForWrite(&a, 0), 0);  // break the cycle
  ReleaseValue(&a);
}

// The longest number at the start counts, after leading white space, and the rest is ignored. "1e"
// gives 1 because the exponent has no digits, "0x10" stops at the x and gives 0, and "- 5" gives 0
// because the sign must touch the digit.
TEST_F(StringBuiltins, RealOfTexts) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {" 3.5 ", 3.5},   {"12abc", 12},  {"abc", 0},      {"", 0},         {"\t\n-4e2xyz", -400},
      {"1.", 1},        {".5", 0.5},    {"+7", 7},       {"1e", 1},       {"0x10", 0},
      {"inf", 0},       {"nan", 0},     {"\xEF\xBC\x91", 0},  // a full-width digit
      {"\xC3\xA9" "42", 42},  // characters outside ASCII are dropped first
      {"- 5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Number("real", {c.text}), c.value);
  }
  EXPECT_EQ(Number("real", {2.25}), 2.25);
  // A text that holds no number gives 0 without any report.
  EXPECT_TRUE(log.empty());
}

TEST_F(StringBuiltins, CopyDeleteAndLengthCountCharacters) {
  // Eight characters in twelve bytes: the accented letter takes two bytes and the emoji four. Any
  // mix-up of bytes and characters changes the results below.
  const char* word = "h\xC3\xA9llo \xF0\x9F\x98\x80!";  // héllo 😀!
  EXPECT_EQ(Number("string_length", {word}), 8);
  EXPECT_EQ(Number("string_length", {""}), 0);
  struct Case {
    double index, count;
    const char* copy;
    const char* del;
  } cases[] = {
      {1, 2, "h\xC3\xA9", "llo \xF0\x9F\x98\x80!"},
      {2, 1, "\xC3\xA9", "hllo \xF0\x9F\x98\x80!"},
      {7, 1, "\xF0\x9F\x98\x80", "h\xC3\xA9llo !"},
      {0, 1, "h", "\xC3\xA9llo \xF0\x9F\x98\x80!"},     // an index below 1 counts as 1
      {-5, 2, "h\xC3\xA9", "llo \xF0\x9F\x98\x80!"},
      {7, 99, "\xF0\x9F\x98\x80!", "h\xC3\xA9llo "},    // cut at the end
      {3, -1, "", word},                                // a negative count
      {3, 0, "", word},
      {20, 2, "", word},
      {2.5, 1, "\xC3\xA9", "hllo \xF0\x9F\x98\x80!"},   // 2.5 rounds to 2
      {3.5, 1.5, "lo", "h\xC3\xA9l \xF0\x9F\x98\x80!"},  // 3.5 to 4, 1.5 to 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
    // Copy and delete get the same index and count, so they must agree on the range. An index of
    // -5 with count 2 still covers two characters: the count is not reduced by the positions below
    // 1.
    EXPECT_EQ(Text("string_copy", {word, c.index, c.count}), c.copy);
    EXPECT_EQ(Text("string_delete", {word, c.index, c.count}), c.del);
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(StringBuiltins, SearchingAndReplacing) {
  // The literal is split because b and c are hex digits and would otherwise be read as part of the
  // escape before them.
  const char* text = "a\xC3\xA9" "bcabc";  // aébcabc
  // The match is at character 3, although it starts at the fourth byte.
  EXPECT_EQ(Number("string_pos", {"bc", text}), 3);
  EXPECT_EQ(Number("string_pos", {"BC", text}), 0);  // letter case counts
  EXPECT_EQ(Number("string_pos", {"", text}), 0);
  EXPECT_EQ(Number("string_pos", {"a", ""}), 0);
  EXPECT_EQ(Number("string_pos", {"zz", text}), 0);
  EXPECT_EQ(Number("string_count", {"bc", text}), 2);
  EXPECT_EQ(Number("string_count", {"aa", "aaaa"}), 2);  // without overlaps
  EXPECT_EQ(Number("string_count", {"", text}), 0);
  EXPECT_EQ(Text("string_replace", {text, "bc", "X"}), "a\xC3\xA9Xabc");
  EXPECT_EQ(Text("string_replace_all", {text, "bc", "XYZ"}), "a\xC3\xA9XYZaXYZ");
  // The search goes on behind the inserted text, so three letters become six and the replacement
  // is not itself replaced again.
  EXPECT_EQ(Text("string_replace_all", {"aaa", "a", "aa"}), "aaaaaa");
  EXPECT_EQ(Text("string_replace", {text, "q", "X"}), text);
  EXPECT_EQ(Text("string_replace_all", {text, "", "X"}), text);
  EXPECT_EQ(Text("string_replace_all", {"/data/Doll/x", "/", "\\"}), "\\data\\Doll\\x");
  EXPECT_EQ(Text("string_digits", {"a1b2\xC3\xA9" "3"}), "123");
  EXPECT_EQ(Text("string_digits", {"none"}), "");
  // The result is the code point of the whole first character, not its first byte; for an empty
  // text it is 0.
  EXPECT_EQ(Number("ord", {"\xC3\xA9"}), 0xE9);
  EXPECT_EQ(Number("ord", {"\xF0\x9F\x98\x80"}), 0x1F600);
  EXPECT_EQ(Number("ord", {""}), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(StringBuiltins, FormatPadsToTotalPlusDecimals) {
  // The width is 3 plus 2, so the four characters of "3.14" get one space in front. A longer
  // result is not cut: "12.3" stays whole at a width of 1.
  EXPECT_EQ(Text("string_format", {3.14159, 3, 2}), " 3.14");
  // The tie at -2.5 goes to the even digit, which gives -2 and not -3.
  EXPECT_EQ(Text("string_format", {-2.5, 1, 0}), "-2");   // rounded at the last digit
  EXPECT_EQ(Text("string_format", {12.345, 0, 1}), "12.3");
  EXPECT_EQ(Text("string_format", {7, 4, 0}), "   7");
  EXPECT_EQ(Text("string_format", {"text", 8, 2}), "text");
}

TEST_F(StringBuiltins, NonStringArgumentsAreReported) {
  EXPECT_EQ(Number("string_length", {5.0}), 0);
  EXPECT_TRUE(LogHas(log, "string_length argument 1 incorrect type expecting a String"));
  ClearErrors();
  EXPECT_EQ(Number("string_pos", {"a", 1.0}), 0);
  EXPECT_TRUE(LogHas(log, "string_pos argument 2 incorrect type expecting a String"));
  ClearErrors();
  EXPECT_EQ(Text("string_copy", {1.0, 1, 1}), "");
  // These type errors are reported and answered with a default, and the run goes on.
  EXPECT_FALSE(Value_Error_RunAborted());
}

TEST_F(StringBuiltins, RandomDrawsFromTheRunsGenerator) {
  Random_Seed(0);
  uint32_t first = Random_NextU32();
  // Seeding again replays the draw just taken, so the built-in must use up the same first number.
  Random_Seed(0);
  // The draw is divided by 2 to the power 32, so the result is at least 0 and stays below 10.
  EXPECT_EQ(Number("random", {10}), 10.0 * first / 4294967296.0);
  for (int i = 0; i < 200; ++i) {
    // A negative argument mirrors the range: the result lies above -2 and goes up to 0.
    double r = Number("random", {-2});
    EXPECT_TRUE(r <= 0 && r > -2) << r;
    // Unlike random, irandom can return its argument, so 3 gives four possible values.
    double n = Number("irandom", {3});
    EXPECT_TRUE(n == 0 || n == 1 || n == 2 || n == 3) << n;
  }
  EXPECT_EQ(Number("irandom", {0}), 0);
}

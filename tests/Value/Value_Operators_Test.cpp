#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Value/Value_Array.h"
#include "Value/Value_Operators.h"
#include "Code/Code_TestSupport.h"

class Operators : public CoreTest {};

TEST_F(Operators, ValueAddByKinds) {
  ScriptValue ab = MakeString("ab"), cd = MakeString("cd"), none = Value_MakeUndefined();
  none.kind = VALUE_STRING;
  none.str = nullptr;
  ScriptValue r2 = Value_MakeReal(2), r3 = Value_MakeReal(3.5), undef = Value_MakeUndefined();
  ScriptValue i4 = Value_MakeUndefined();
  Value_SetInt32(&i4, 4);
  ScriptValue p = Value_MakeUndefined();
  Value_SetPointer(&p, &ab);

  struct Case {
    const char* what;
    const ScriptValue *a, *b;
    uint32_t kind;
    const char* text;  // for strings
    double real;       // for reals
    bool error;
  } cases[] = {
      {"strings join", &ab, &cd, VALUE_STRING, "abcd", 0, false},
      {"no text counts as empty", &none, &cd, VALUE_STRING, "cd", 0, false},
      {"both without text", &none, &none, VALUE_STRING, "", 0, false},
      {"reals add", &r2, &r3, VALUE_REAL, nullptr, 5.5, false},
      {"an integer on the right adds", &r2, &i4, VALUE_REAL, nullptr, 6, false},
      {"string + number", &ab, &r2, VALUE_STRING, "ab", 0, true},
      {"number + string", &r2, &ab, VALUE_REAL, nullptr, 2, true},
      {"undefined on the left", &undef, &r2, VALUE_UNDEFINED, nullptr, 0, false},
      {"pointer on the left", &p, &r2, VALUE_PTR, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearErrors();
    ScriptValue res = MakeString("old");
    ValueAdd(&res, c.a, c.b);
    ASSERT_EQ(res.Kind(), c.kind);
    if (c.kind == VALUE_STRING) {
      EXPECT_STREQ(res.str, c.text);
    } else if (c.kind == VALUE_REAL) {
      EXPECT_EQ(res.real, c.real);
    }
    EXPECT_EQ(LogHas(log, "FATAL ERROR\n\nunable to add a number to string"), c.error) << log;
    ReleaseValue(&res);
  }
  ReleaseValue(&ab);
  ReleaseValue(&cd);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(Operators, ValueAddIntoOneOfItsOperands) {
  ScriptValue s = MakeString("x"), t = MakeString("y");
  ValueAdd(&s, &s, &t);
  ValueAdd(&t, &s, &t);
  EXPECT_STREQ(s.str, "xy");
  EXPECT_STREQ(t.str, "xyy");
  ReleaseValue(&s);
  ReleaseValue(&t);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(Operators, CompoundAssignmentsByKind) {
  enum Op { ADD, SUB, MUL };
  struct Case {
    const char* what;
    Op op;
    ScriptValue start;
    double operand;
    double expectReal;  // when the value is a real afterwards
    const char* error;  // expected fatal message, or null
  } cases[] = {
      {"+= on a real", ADD, Value_MakeReal(1.5), 2, 3.5, nullptr},
      {"+= on undefined changes nothing", ADD, Value_MakeUndefined(), 2, 0, nullptr},
      {"-= on a real", SUB, Value_MakeReal(1.5), 2, -0.5, nullptr},
      {"-= on undefined is silent", SUB, Value_MakeUndefined(), 2, 0, nullptr},
      {"*= on a real", MUL, Value_MakeReal(1.5), 2, 3, nullptr},
      {"*= on undefined", MUL, Value_MakeUndefined(), 2, 0, "invalid type for *="},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearErrors();
    ScriptValue v = c.start;
    if (c.op == ADD) ValueAddDouble(&v, c.operand);
    if (c.op == SUB) ValueSubtractDouble(&v, c.operand);
    if (c.op == MUL) ValueMultiplyDouble(&v, c.operand);
    EXPECT_EQ(v.Kind(), c.start.Kind());
    if (v.Kind() == VALUE_REAL) {
      EXPECT_EQ(v.real, c.expectReal);
    }
    if (c.error) {
      EXPECT_TRUE(LogHas(log, c.error)) << log;
    } else {
      EXPECT_TRUE(log.empty()) << log;
    }
  }

  // Strings: += is the fatal error, the text stays; -= leaves it silently.
  ClearErrors();
  ScriptValue s = MakeString("t");
  ValueAddDouble(&s, 1);
  EXPECT_TRUE(LogHas(log, "FATAL ERROR\n\nunable to add a number to string"));
  EXPECT_STREQ(s.str, "t");
  ClearErrors();
  ValueSubtractDouble(&s, 1);
  ValueMultiplyInt(&s, 2);
  EXPECT_TRUE(LogHas(log, "invalid type for *="));
  EXPECT_STREQ(s.str, "t");
  EXPECT_EQ(NumberMultiplyValue(3, &s), 0);
  ScriptValue r = Value_MakeReal(4);
  EXPECT_EQ(NumberMultiplyValue(3, &r), 12);
  ReleaseValue(&s);
}

// Joining piece by piece grows the string in place; the value keeps its
// semantics: a copy taken on the way never changes, joining a string to
// itself doubles it, and every block is given back.
TEST_F(Operators, AddAssignJoinsInPlaceWithoutChangingCopies) {
  ScriptValue s = Value_MakeUndefined(), piece = Value_MakeUndefined(), copy = Value_MakeUndefined();
  Value_SetString(&s, "");
  std::string expect, expectCopy;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = std::to_string(i);
    Value_SetString(&piece, text.c_str());
    ValueAddAssign(&s, &piece);
    expect += text;
    if (i == 1000) {
      Value_Copy(&copy, &s);
      expectCopy = expect;
    }
  }
  EXPECT_EQ(std::string(s.str), expect);
  EXPECT_EQ(std::string(copy.str), expectCopy);
  // The copy grows on its own; the original is untouched by it.
  Value_SetString(&piece, "!");
  ValueAddAssign(&copy, &piece);
  EXPECT_EQ(copy.str[std::strlen(copy.str) - 1], '!');
  EXPECT_EQ(std::string(s.str), expect);
  // Joined to itself, and after a fresh value lands in the variable.
  ValueAddAssign(&s, &s);
  EXPECT_EQ(std::string(s.str), expect + expect);
  Value_SetString(&s, "ab");
  ValueAddAssign(&s, &piece);
  EXPECT_STREQ(s.str, "ab!");
  // Numbers still add; a number and a string is still the error.
  Value_SetReal(&s, 2);
  Value_SetReal(&piece, 3);
  ValueAddAssign(&s, &piece);
  EXPECT_EQ(s.real, 5);
  ReleaseValue(&s);
  ReleaseValue(&piece);
  ReleaseValue(&copy);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

// A variable's cell, or an element of it, changed in place by the
// interpreters' +=: only a text meeting a non-empty text, or two reals;
// everything else is left for the ordinary read, add and store. An array
// shared with another holder is copied before its element grows, so the
// other holder keeps what it had.
TEST_F(Operators, AddAssignInPlaceOnCellsAndElements) {
  ScriptValue ab = MakeString("ab"), cd = MakeString("cd"), empty = MakeString(""), two = Value_MakeReal(2);
  ScriptValue none = Value_MakeUndefined();
  none.kind = VALUE_STRING;
  none.str = nullptr;
  // A case's index that stands for index 0 on a cell holding a plain value.
  constexpr int32_t kIndexOnPlain = INT32_MAX;
  struct Case {
    const char* what;
    const ScriptValue* held;  // the cell's value (null: an array without that element)
    int32_t index;
    const ScriptValue* b;
    bool changed;
    const char* text;  // the element afterwards (null: a real)
    double real;
  } cases[] = {
      {"text joins text", &ab, ARRAY_INDEX_NONE, &cd, true, "abcd", 0},
      {"element text joins text", &ab, 3, &cd, true, "abcd", 0},
      {"second row element", &ab, ARRAY_ROW_STRIDE + 1, &cd, true, "abcd", 0},
      {"reals add", &two, ARRAY_INDEX_NONE, &two, true, nullptr, 4},
      {"element reals add", &two, 2, &two, true, nullptr, 4},
      {"an empty piece is left to the caller", &ab, ARRAY_INDEX_NONE, &empty, false, "ab", 0},
      {"a text without text is left to the caller", &none, ARRAY_INDEX_NONE, &cd, false, nullptr, 0},
      {"text and number is left to the caller", &ab, ARRAY_INDEX_NONE, &two, false, "ab", 0},
      {"number and text is left to the caller", &two, ARRAY_INDEX_NONE, &cd, false, nullptr, 2},
      {"a missing element is left to the caller", nullptr, 5, &cd, false, nullptr, 0},
      {"an index on a plain value is left to the caller", &ab, kIndexOnPlain, &cd, false, "ab", 0},
  };
  for (const Case& c : cases) {
    ScriptValue cell = Value_MakeUndefined();
    bool element = c.index != ARRAY_INDEX_NONE && c.index != kIndexOnPlain;
    if (!element) {
      Value_Copy(&cell, c.held);
    } else {
      Value_SetReal(Value_GetArrayElementForWrite(&cell, 0), 7);
      if (c.held) Value_Copy(Value_GetArrayElementForWrite(&cell, c.index), c.held);
    }
    const int32_t index = c.index == kIndexOnPlain ? 0 : c.index;
    EXPECT_EQ(ValueAddAssignInPlace(&cell, index, c.b), c.changed) << c.what;
    if (c.held) {
      const ScriptValue* after = element ? ReadArrayElement(&cell, c.index) : &cell;
      if (c.text) {
        ASSERT_EQ(after->Kind(), VALUE_STRING) << c.what;
        EXPECT_STREQ(after->str, c.text) << c.what;
      } else if (c.held->Kind() == VALUE_REAL) {
        EXPECT_EQ(after->real, c.real) << c.what;
      }
    }
    ReleaseValue(&cell);
  }

  // A shared array: the holder that owns it grows its element as a store
  // would write it; the other holder copies first and keeps the old text.
  ScriptValue owner = Value_MakeUndefined(), other = Value_MakeUndefined();
  Value_Copy(Value_GetArrayElementForWrite(&owner, 0), &ab);
  Value_Copy(&other, &owner);
  EXPECT_TRUE(ValueAddAssignInPlace(&other, 0, &cd));
  EXPECT_STREQ(ReadArrayElement(&other, 0)->str, "abcd");
  EXPECT_STREQ(ReadArrayElement(&owner, 0)->str, "ab");
  // Many pieces: the same text as joining them one by one.
  ScriptValue grown = MakeString("x");
  std::string expect = "x";
  for (int i = 0; i < 2000; ++i) {
    ScriptValue piece = MakeString(std::to_string(i).c_str());
    ASSERT_TRUE(ValueAddAssignInPlace(&grown, ARRAY_INDEX_NONE, &piece));
    expect += std::to_string(i);
    ReleaseValue(&piece);
  }
  EXPECT_EQ(std::string(grown.str), expect);
  for (ScriptValue* v : {&ab, &cd, &empty, &owner, &other, &grown}) ReleaseValue(v);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

// Typing into the editors' input boxes, check-box timing and the number
// text scripts (string2, real2) with the binding of a numeric field to a
// box.
#include "Game/Game_WidgetFixture.h"
#include "Game_Builtins.h"

namespace {

using namespace cvx;
using namespace game;
namespace ob = game::object;
namespace iv = game::instance;

class InputBoxTest : public WidgetTest {
 protected:
  double box = 0;
  bool StartWithBox(const char* text) {
    if (!StartWidgets()) return false;
    box = Make(ob::objInputBox, -4, 100, 100);
    Set(box, iv::Value, text);
    ClickAt(110, 105);  // focused in this step's end step
    return Step();
  }
  // One key pressed in a frame, with the text it types (none for a key that
  // types nothing).
  void Key(int32_t key, const char* typed = nullptr) {
    KeyDown(key);
    if (typed) Type(typed);
    Step();
    KeyUp(key);
  }
  std::string Value() { return Text(box, iv::Value); }
};

TEST_F(InputBoxTest, TheFirstTypedCharacterReplacesTheText) {
  ASSERT_TRUE(StartWithBox("12.5"));
  EXPECT_EQ(F(box, iv::isFocus), 1);
  EXPECT_EQ(Value(), "12.5");  // focusing alone changes nothing
  EXPECT_EQ(F(box, iv::Edited), 0);
  errors.clear();
  Key('3', "3");
  EXPECT_EQ(Value(), "3");
  Key('4', "4");
  EXPECT_EQ(Value(), "34");
  EXPECT_EQ(F(box, iv::Edited), 1);
  EXPECT_EQ(errors, "objInputBox:51\nobjInputBox:52\n");  // one debug line a key
}

TEST_F(InputBoxTest, KeysThatTypeNothingAppendNothing) {
  ASSERT_TRUE(StartWithBox("7"));
  Key('1', "1");
  Key('2', "2");
  for (int32_t key : {37, 39, 33, 34, 116, 18, 46, 16, 17}) {  // arrows, pages, F5, Alt, Delete, Shift, Control
    Key(key);
    EXPECT_EQ(Value(), "12") << key;
  }
  // As the first key after the focus, such a key does not empty the text.
  ClickAt(700, 500);
  ClickAt(110, 105);
  Step();
  Key(37);
  EXPECT_EQ(Value(), "12");
  EXPECT_EQ(F(box, iv::FirstInput), 1);
}

TEST_F(InputBoxTest, DigitsOnlyBoxesTakeSignPointAndDigits) {
  ASSERT_TRUE(StartWithBox("99"));
  Key('A', "a");
  EXPECT_EQ(Value(), "");  // the first key empties, and a letter is not taken
  struct Case {
    int32_t key;
    const char* typed;
    const char* want;
  } cases[] = {{189, "-", "-"}, {'1', "1", "-1"}, {190, ".", "-1."}, {191, "/", "-1."}, {'5', "5", "-1.5"}};
  for (const Case& c : cases) {
    Key(c.key, c.typed);
    EXPECT_EQ(Value(), c.want) << c.typed;
  }
  // Free text when isNumOnly is 0, with a character of several bytes.
  Set(box, iv::isNumOnly, 0);
  Key('A', "a");
  Key('B', "\xc3\xa9");
  EXPECT_EQ(Value(), "-1.5a\xc3\xa9");
}

TEST_F(InputBoxTest, BackspaceTheTenCharacterLimitAndEnter) {
  ASSERT_TRUE(StartWithBox("123"));
  Key(8);  // Backspace first: removes the last character...
  EXPECT_EQ(Value(), "12");
  Key('9', "9");  // ...and the next character still replaces the text
  EXPECT_EQ(Value(), "9");
  for (const char* d : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}) Key(d[0], d);
  EXPECT_EQ(Value(), "9123456789");  // ten characters: typing stops
  Key(8);
  Key('0', "0");
  EXPECT_EQ(Value(), "9123456780");
  Key(13);
  EXPECT_EQ(F(box, iv::Decide), 1);  // Enter commits and keeps the focus
  EXPECT_EQ(F(box, iv::isFocus), 1);
  Step();
  EXPECT_EQ(F(box, iv::Decide), 0);
  Key(13);
  EXPECT_EQ(F(box, iv::Decide), 1);  // again in a later step
}

TEST_F(InputBoxTest, APressElsewhereCommitsAndTheNextFocusStartsOver) {
  ASSERT_TRUE(StartWithBox("5"));
  Key('8', "8");
  MouseDown(1, 700, 500);
  Step();
  EXPECT_EQ(F(box, iv::Decide), 1);  // lost the focus in this end step
  EXPECT_TRUE(widgets::BoxCommitted(box));
  EXPECT_EQ(F(box, iv::isFocus), 0);
  MouseUp(1, 700, 500);
  Step();
  EXPECT_EQ(F(box, iv::Decide), 0);
  EXPECT_EQ(F(box, iv::FirstInput), 1);
  EXPECT_EQ(Value(), "8");
  // Focused and left without an edit: Decide, but nothing to commit.
  ClickAt(110, 105);
  Step();
  MouseDown(1, 700, 500);
  Step();
  EXPECT_EQ(F(box, iv::Decide), 1);
  EXPECT_FALSE(widgets::BoxCommitted(box));
  MouseUp(1, 700, 500);
  // Disabling a focused box takes its focus and commits it too.
  ClickAt(110, 105);
  Step();
  Set(box, iv::Available, 0);
  Step(2);
  EXPECT_EQ(F(box, iv::isFocus), 0);
  // A number written by an owner becomes its text.
  Set(box, iv::Value, 0.333333);
  Step();
  EXPECT_EQ(Value(), "0.33");
}

TEST_F(InputBoxTest, ABoundFieldKeepsItsValueUntilTheTextIsEdited) {
  ASSERT_TRUE(StartWidgets());
  box = Make(ob::objInputBox, -4, 100, 100);
  double field = -0.3333, value = 0;
  // Unfocused: the box shows the field.
  EXPECT_FALSE(widgets::BindNumberBox(&tracker, &trackerOther, box, field, 3, &value));
  EXPECT_EQ(Value(), "-0.333");
  ClickAt(110, 105);
  Step();
  // Focused, not edited: the field is not rewritten with the shown digits.
  EXPECT_FALSE(widgets::BindNumberBox(&tracker, &trackerOther, box, field, 3, &value));
  Key('2', "2");
  Key(190, ".");
  Key('2', "2");
  Key('5', "5");
  ASSERT_TRUE(widgets::BindNumberBox(&tracker, &trackerOther, box, field, 3, &value));
  EXPECT_EQ(value, 2.25);
  // Emptied with Backspace, the box stores 0.
  for (int i = 0; i < 4; ++i) Key(8);
  ASSERT_TRUE(widgets::BindNumberBox(&tracker, &trackerOther, box, field, 3, &value));
  EXPECT_EQ(value, 0);
}

// ---- check boxes -----------------------------------------------------------

TEST_F(WidgetTest, ACheckBoxTogglesOnceAPressOneStepLater) {
  ASSERT_TRUE(StartWidgets());
  const double c = Make(ob::objCheckBox, -4, 100, 100);
  EXPECT_EQ(F(c, iv::Width), 12);
  MouseDown(1, 105, 105);
  Step();
  EXPECT_EQ(F(c, iv::isClicked), 1);
  EXPECT_EQ(F(c, iv::Value), 0);  // not yet
  Step(3);                          // held: once only
  EXPECT_EQ(F(c, iv::Value), 1);
  MouseUp(1, 105, 105);
  ClickAt(105, 105);
  Step();
  EXPECT_EQ(F(c, iv::Value), 0);
  Set(c, iv::Value, 0.7);  // an owner's 0.7 counts as ticked
  ClickAt(105, 105);
  Step();
  EXPECT_EQ(F(c, iv::Value), 0);
}

// ---- number text -----------------------------------------------------------

TEST_F(WidgetTest, NumberTextWritesAndReadsFixedDecimals) {
  ASSERT_TRUE(StartWidgets());
  struct Out {
    double value, decimals;
    const char* want;
  } writes[] = {{1.5, 2, "1.50"}, {-1.5, 2, "-1.50"}, {2.6, 0, "3"}, {0, 3, "0.000"}, {1, 4, "1.0000"}, {0.5, 3, "0.500"}};
  for (const Out& w : writes)
    EXPECT_EQ(ValueText(Run(cvx_Script_string2, w.value, w.decimals)), w.want) << w.value << " " << w.decimals;
  EXPECT_EQ(ValueText(Run(cvx_Script_string2, "abc", 2)), "abc");
  struct In {
    const char* text;
    double decimals, want;
  } reads[] = {
      {"12", 3, 12},      {"-7", 3, -7},      {"1.05", 2, 1.05}, {"1.5", 2, 1.5},     {"1.555", 2, 1.55},
      {"3.7", 0, 3},      {"-1.50", 2, -1.5}, {"-0.25", 2, -0.25}, {"-.5", 1, -0.5},  {".5", 1, 0.5},
      {"12.", 3, 12},     {"1.2.3", 3, 1.023}, {"1.-5", 2, 1.05}, {"abc", 2, 0},      {"", 2, 0},
      {" -2.5", 1, -2.5}, {"1.0000", 4, 1},   {"0.500", 3, 0.5},
  };
  for (const In& r : reads)
    EXPECT_DOUBLE_EQ(Num(Run(cvx_Script_real2, r.text, r.decimals)), r.want) << r.text << " " << r.decimals;
  // A negative field read back with its own decimals keeps its value.
  Local shown = Run(cvx_Script_string2, -3.25, 2);
  EXPECT_DOUBLE_EQ(Num(Run(cvx_Script_real2, shown, 2)), -3.25);
  // isNumChar: the first character only.
  for (const char* yes : {"-", ".", "0", "9", "5x"}) EXPECT_EQ(Num(Run(cvx_Script_isNumChar, yes)), 1) << yes;
  for (const char* no : {"/", "a", "", ":", "x5"}) EXPECT_EQ(Num(Run(cvx_Script_isNumChar, no)), 0) << no;
}

}  // namespace

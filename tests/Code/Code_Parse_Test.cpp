// Name resolution and the parser: resolved tokens, the trees of small
// programs, and every error message at its position.
#include "Code/Code_Parse.h"

#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Resolve.h"
#include "Code_TestWorld.h"
#include "Code_TreePrinter.h"

namespace {

// Fixture whose two helpers stop at different stages: Parse goes on to the tree, Resolve ends with
// the resolved tokens. Both return one string for a test to compare and take error message and
// position from world, which GoogleTest builds anew with the fixture for each test. Names added to
// world stay for later calls in the same test, so the ids a test expects depend on the order of
// its calls.
class ParseTest : public ::testing::Test {
 protected:
  TestWorld world;

  // Lexes, resolves and parses (no checks): the tree, or "error: message@position".
  std::string Parse(const std::string& source, int kind = 1, bool positions = false) {
    TestUnit unit;
    unit.kind = kind;
    unit.text = source;
    Phase1TokenList lex{};
    Phase2TokenList resolved{};
    // The tables run many failing sources through one world, so the flag left by the previous
    // source is cleared first.
    world.errorFlag = false;
    // The chain stops at the first stage that fails, so the message is that stage's: "f(1, 2,)"
    // reports the unknown function from resolving and never reaches the parser. Kind 1 is parsed
    // as a program, any other kind as an expression.
    bool ok = Code_Phase1_Lex(unit.Code(), &lex) && Code_Phase2_Resolve(unit.Code(), &lex, &resolved) &&
              (kind == 1 ? Code_Phase3_ParseProgram(unit.Code(), &resolved, &unit.root)
                         : Code_Phase3_ParseExpression(unit.Code(), &resolved, &unit.root));
    // Both lists are freed on failure too; one whose stage never ran is still zeroed from its
    // initialiser. The tree is printed after this point, so it must not depend on either token
    // list.
    Code_Phase1_Free(&lex);
    Code_Phase2_Free(&resolved);
    if (!ok) return "error: " + world.errorMessage + "@" + std::to_string(world.errorPosition);
    return Code_TreeText(&unit.root, positions);
  }

  // Writes each token as its kind, with "#id" for functions and variables and "=value" for
  // constants. After a failure the tokens still follow, behind " |", to show how far resolving
  // got.
  std::string Resolve(const std::string& source) {
    TestUnit unit;
    unit.text = source;
    Phase1TokenList lex{};
    Phase2TokenList resolved{};
    bool ok = Code_Phase1_Lex(unit.Code(), &lex) && Code_Phase2_Resolve(unit.Code(), &lex, &resolved);
    std::string out = ok ? "" : "error: " + world.errorMessage + "@" + std::to_string(world.errorPosition) + " |";
    for (int32_t i = 0; i < resolved.count; ++i) {
      const Phase2Token& t = resolved.tokens[i];
      out += " " + std::to_string(t.kind);
      if (t.kind == RESOLVED_FUNCTION || t.kind == RESOLVED_VARIABLE) out += "#" + std::to_string(t.id);
      if (t.kind == RESOLVED_CONSTANT) {
        // Seventeen significant digits tell any two doubles apart, so a value that is off by one
        // rounding step shows up in the text.
        char buffer[64];
        if (t.value.kind == VALUE_STRING)
          out += std::string("=\"") + (t.value.str ? t.value.str : "") + "\"";
        else
          std::snprintf(buffer, sizeof buffer, "=%.17g", t.value.real), out += buffer;
      }
    }
    Code_Phase1_Free(&lex);
    Code_Phase2_Free(&resolved);
    return out;
  }
};

TEST_F(ParseTest, NumbersAreValuedDigitByDigit) {
  // The comparison is exact on purpose. The expected values are 3 * 0.1 and 7 * 0.1 in double
  // arithmetic, one rounding step away from the literals 0.3 and 0.7, so a correctly rounding
  // conversion such as strtod would fail here.
  EXPECT_EQ(Code_Phase2_NumberValue(".3"), 0.30000000000000004);
  EXPECT_EQ(Code_Phase2_NumberValue("0.7"), 0.7000000000000001);
  EXPECT_EQ(Code_Phase2_NumberValue("1."), 1.0);
  EXPECT_EQ(Code_Phase2_NumberValue("$FF"), 255.0);
  EXPECT_EQ(Code_Phase2_NumberValue("$ff"), 255.0);
  // The lexer passes "$" without digits on as a number, for example from "$G", so it needs a
  // value.
  EXPECT_EQ(Code_Phase2_NumberValue("$"), 0.0);
  EXPECT_EQ(Code_Phase2_NumberValue("12345"), 12345.0);
}

TEST_F(ParseTest, NamesResolveToFunctionsConstantsAndVariables) {
  world.AddScript("scr_go", "return 1");
  // Taken before the first new name. Of the names resolved up to the size check below, only
  // fresh_name is new; x already has the id 0.
  int32_t before = static_cast<int32_t>(world.userVariables.size());
  // A script name before "(" is a call; without it, the script's plain index.
  EXPECT_EQ(Resolve("scr_go (1) scr_go"), " 6#100000 106 5=1 107 5=0 -2");
  EXPECT_EQ(Resolve("max(pi, noone)"), " 6#2 106 5=3.1415926535897931 109 5=-4 107 -2");
  // Scripts and user variables both count from 100000, so an id means nothing without its kind:
  // 6#100000 is scr_go, 7#100000 is fresh_name.
  EXPECT_EQ(Resolve("x fresh_name 'txt'"), " 7#0 7#100000 5=\"txt\" -2");
  // A new user name is added at once.
  EXPECT_EQ(static_cast<int32_t>(world.userVariables.size()), before + 1);
  // An object name before "(" is an unknown function; the rest stays zero.
  EXPECT_EQ(Resolve("a = obj_thing(1) + b"),
            "error: Unknown function or script: obj_thing@4 | 7#100001 101 -1 0 0 0 0 0 0");
  // A blank before "(" still makes the name a call. The list keeps its full length of four: the
  // failed name as -1, then zeros for both brackets and the end token.
  EXPECT_EQ(Resolve("nothing_like_it ()"), "error: Unknown function or script: nothing_like_it@0 | -1 0 0 0");
}

// Runs most statement forms through one tree. A variable written without an instance gets (const
// -6) as its instance, while "other.x.y" nests x, on instance -2, inside y. Children follow the
// source order: "for" holds start, condition, step and body, and "do" holds its body before the
// condition. In a switch, labels and statements are siblings in one flat list, so "case" does not
// own the statements after it.
TEST_F(ParseTest, SmallProgramTree) {
  const char* program =
      "var i, total;\n"
      "total = 0\n"
      "for (i = 0; i < 3; i += 1) { total += i * 2 }\n"
      "if total > 5 then show_debug_message(\"big\") else exit;\n"
      "with (obj_thing) do x = -y;\n"
      "switch (total) { case 1: break; default: total = a[1, 2] }\n"
      "repeat 2 continue;\n"
      "do total -= 1 until total <= 0\n"
      "while (total) total = other.x.y\n"
      "globalvar g;\n"
      "return !total";
  EXPECT_EQ(Parse(program),
            "(block (vardecl i total) (= (var total (const -6)) (const 0)) "
            "(for (= (var i (const -6)) (const 0)) (< (var i (const -6)) (const 3)) "
            "(+= (var i (const -6)) (const 1)) "
            "(block (+= (var total (const -6)) (* (var i (const -6)) (const 2))))) "
            "(if (> (var total (const -6)) (const 5)) (call#0 (const \"big\")) exit) "
            "(with (const 0) (= (var x (const -6)) (u- (var y (const -6))))) "
            "(switch (var total (const -6)) (case (const 1)) break default "
            "(= (var total (const -6)) (var a (const -6) (const 1) (const 2)))) "
            "(repeat (const 2) continue) "
            "(do (-= (var total (const -6)) (const 1)) (<= (var total (const -6)) (const 0))) "
            "(while (var total (const -6)) (= (var total (const -6)) (var y (var x (const -2))))) "
            "(globalvar g) (return (u! (var total (const -6)))))");
}

// Fixes the grouping, which differs from C in places. "&&" and "||" share one level and group from
// the left, so "a || b && c" is (a || b) && c; "<" and "==" share a level as well. "+" binds
// tighter than "<<", and "<<" tighter than "|". A unary operator takes in a whole "a.b" but stops
// before "==". Inside an expression "=" compares, shown as eq. One trailing comma in arguments or
// indices is dropped.
TEST_F(ParseTest, ExpressionPrecedenceAndAssociativity) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"1 + 2 * 3", "(+ (const 1) (* (const 2) (const 3)))"},
      {"1 - 2 - 3", "(- (- (const 1) (const 2)) (const 3))"},
      {"a || b && c", "(&& (|| (var a (const -6)) (var b (const -6))) (var c (const -6)))"},
      {"1 < 2 == 3", "(== (< (const 1) (const 2)) (const 3))"},
      {"a = b = c", "(eq (eq (var a (const -6)) (var b (const -6))) (var c (const -6)))"},
      {"1 | 2 << 3 + 4", "(| (const 1) (<< (const 2) (+ (const 3) (const 4))))"},
      {"7 div 2 mod 3 % 4", "(mod (mod (div (const 7) (const 2)) (const 3)) (const 4))"},
      {"!a == b", "(== (u! (var a (const -6))) (var b (const -6)))"},
      {"-a.b", "(u- (var b (var a (const -6))))"},
      {"a.b.c", "(var c (var b (var a (const -6))))"},
      {"~(1 + 2)", "(u~ (+ (const 1) (const 2)))"},
      {"f(1, 2,)", "error: Unknown function or script: f@0"},
      {"max(1, 2,)", "(call#2 (const 1) (const 2))"},
      {"a[]", "(var a (const -6))"},
      {"a[1,]", "(var a (const -6) (const 1))"},
      {"1 2", "(const 1)"},
      {"", "(const 0)"},
  };
  // Kind 2 selects the expression parser, which ignores whatever follows a complete expression, so
  // "1 2" gives 1, and turns an empty text into the constant 0.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.source, 2), c.tree) << c.source;
}

// Shows how loose the grammar is: "do" after "while" or "with" may be left out, as may the commas
// in a "var" list and the semicolons between statements. A program that opens with "{" uses that
// block as its root, while any other non-empty program gets a block around it. "case" outside a
// switch passes here because this helper runs no checks after parsing.
TEST_F(ParseTest, StatementForms) {
  const struct {
    const char* source;
    const char* tree;
  } cases[] = {
      {"", "empty-program"},
      {"{ ; }", "(block empty)"},
      {"a = 0 { a = 1 } b = 2",
       "(block (= (var a (const -6)) (const 0)) (block (= (var a (const -6)) (const 1))) "
       "(= (var b (const -6)) (const 2)))"},
      {"begin a := 1 end", "(block (= (var a (const -6)) (const 1)))"},
      {"if a b = 1; else b = 2;",
       "(block (if (var a (const -6)) (= (var b (const -6)) (const 1)) (= (var b (const -6)) (const 2))))"},
      {"for (i = 0 i < 3 i += 1) s += i",
       "(block (for (= (var i (const -6)) (const 0)) (< (var i (const -6)) (const 3)) "
       "(+= (var i (const -6)) (const 1)) (+= (var s (const -6)) (var i (const -6)))))"},
      {"while x do y = 1", "(block (while (var x (const -6)) (= (var y (const -6)) (const 1))))"},
      {"with o do y = 1", "(block (with (var o (const -6)) (= (var y (const -6)) (const 1))))"},
      {"var a, b c;", "(block (vardecl a b c))"},
      {"var;", "(block (vardecl))"},
      {"var a 5", "error: Variable name expected.@7"},
      {"x |= 1; x &= 2; x ^= 3; x *= 4; x /= 5",
       "(block (|= (var x (const -6)) (const 1)) (&= (var x (const -6)) (const 2)) "
       "(^= (var x (const -6)) (const 3)) (*= (var x (const -6)) (const 4)) (/= (var x (const -6)) (const 5)))"},
      {"case 1: default:", "(block (case (const 1)) default)"},
      {"a = 1;;; b = 2", "(block (= (var a (const -6)) (const 1)) (= (var b (const -6)) (const 2)))"},
      {"while c ;", "(block (while (var c (const -6)) empty))"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.source), c.tree) << c.source;
}

// Positions count from 0 and name the token at which the parser gave up, often the one after the
// mistake: "5 = 3" fails at "=", position 2. A wrong argument count is reported at the closing
// bracket, and a third index only at the token after "]". When the text runs out, the position is
// the length of the text, 4 for "if a", although the lexer puts its end token three further on.
TEST_F(ParseTest, ErrorMessagesAtTheirPositions) {
  world.AddScript("scr", "");
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"{ a = 1 } b = 2", "error: Program ends before end of the code.@10"},
      {"if a", "error: Unexpected end of code reached.@4"},
      {"{ a = 1", "error: Symbol  } expected.@7"},
      {"do a = 1 b = 2", "error: Keyword until expected.@9"},
      {"for i = 0", "error: Symbol ( expected.@4"},
      {"for (i = 0; i < 1; i += 1 x = 1", "error: Symbol ) expected.@26"},
      {"for (;;) x = 1", "error: Unexpected symbol in expression.@7"},
      {"return", "error: Unexpected symbol in expression.@6"},
      {"switch (x) case 1: y = 1", "error: Symbol {  expected.@11"},
      {"switch x { case 1: y = 1", "error: Symbol  } expected.@24"},
      {"switch x { case 1 y = 1 }", "error: Symbol : expected.@18"},
      {"switch x { default y = 1 }", "error: Symbol : expected.@19"},
      {"var q, id", "error: Cannot redeclare a builtin variable.@7"},
      {"globalvar y", "error: Cannot redeclare a builtin variable.@10"},
      {"x;", "error: Assignment operator expected.@1"},
      {"5 = 3", "error: Variable name expected.@2"},
      {"pi = 3", "error: Variable name expected.@3"},
      {"a[1][2] = 3", "error: Assignment operator expected.@4"},
      {"a[1, 2, 3] = 0", "error: Only 1- and 2-dimensional arrays are supported.@11"},
      {"a[1 2] = 0", "error: Symbol , or ] expected.@4"},
      {"a[1", "error: Symbol ] expected.@3"},
      {"a = (1 + 2", "error: Symbol ) expected.@10"},
      {"max(1 2)", "error: Symbol , or ) expected.@6"},
      {"max(1,", "error: Symbol ) expected.@6"},
      {"show_debug_message(1, 2)", "error: Wrong number of arguments to function or script.@23"},
      {"show_debug_message()", "error: Wrong number of arguments to function or script.@19"},
      {"scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
       "error: Wrong number of arguments to function or script.@45"},
      {"obj.max(1)", "error: Variable name expected.@4"},
      {"a = b.'s'", "error: Variable name expected.@7"},
      {"a = )", "error: Unexpected symbol in expression.@4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.source), c.error) << c.source;
  // Sixteen arguments are fine for a script.
  EXPECT_EQ(Parse("scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)").substr(0, 16), "(block (call#100");
}

// In the first source the "if" node stands at 3, where its condition starts, and the inner block
// at 17, one token past its brace at 15. The unary minus keeps its own place, 21, which "+" then
// takes over from its left operand.
TEST_F(ParseTest, NodePositions) {
  // Statements take the token after their keyword; exit, break and continue
  // their own; assignments and calls their first token; binary operations
  // their left operand's; the default instance the token after the name.
  EXPECT_EQ(Parse("if a exit else { b = -c + 1 }", 1, true),
            "(block:0 (if:3 (var:3 a (const:5 -6)) exit:5 (block:17 (=:17 (var:17 b (const:19 -6)) "
            "(+:21 (u-:21 (var:22 c (const:24 -6))) (const:26 1))))))");
  // A run of ";" after a statement belongs to it; on its own it is an empty
  // statement at its ";".
  EXPECT_EQ(Parse("var a, b;; { ; } x.y[2] = 1", 1, true),
            "(block:0 (vardecl:4 a:4 b:7) (block:13 empty:13) (=:17 (var:19 y (var:17 x (const:18 -6)) "
            "(const:21 2)) (const:26 1)))");
}

TEST_F(ParseTest, ErrorTextNamesLineAndColumn) {
  // CR LF line ends: line 3, and the quoted line keeps its carriage return.
  EXPECT_EQ(Parse("a = 1\r\nb = 2\r\n  c d\r\ne = 1"), "error: Assignment operator expected.@18");
  EXPECT_EQ(world.errorText, "Error in code at line 3:\n     c d\r\n\nat position 5: Assignment operator expected.");
  EXPECT_EQ(Parse("1 + )", 2), "error: Unexpected symbol in expression.@4");
  EXPECT_EQ(world.errorText, "Error in expression: 1 + )\n position 5: Unexpected symbol in expression.");
}

// Each source nests 20000 deep in a different way. The " + 1" and ".b" chains open no bracket, but
// every link wraps the tree built so far, so their trees grow just as deep and need a bound too.
TEST_F(ParseTest, DeepNestingIsAnErrorNotACrash) {
  const struct {
    std::string source;
    int kind;
  } cases[] = {
      {std::string(20000, '(') + "1" + std::string(20000, ')'), 2},
      {std::string(20000, '-') + "1", 2},
      {std::string(20000, '{') + std::string(20000, '}'), 1},
      {"x = 1" + [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += " + 1";
         return s;
       }(),
       1},
      {"x = a" + [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += ".b";
         return s;
       }(),
       1},
      {"if a " + [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "if a ";
         return s;
       }() + "x = 1",
       1},
  };
  for (const auto& c : cases) {
    // The first 33 characters are exactly the message, which leaves out the position where the
    // bound was hit.
    EXPECT_EQ(Parse(c.source, c.kind).substr(0, 33), "error: Code is nested too deeply.") << c.source.substr(0, 20);
  }
  // Nesting well inside the bounds compiles.
  EXPECT_EQ(Parse(std::string(100, '(') + "1" + std::string(100, ')'), 2), "(const 1)");
  // Grouping from the left makes this tree 400 additions deep; its root must still be a "+".
  std::string chain = "1";
  for (int i = 0; i < 400; ++i) chain += " + 1";
  EXPECT_EQ(Parse(chain, 2).substr(0, 3), "(+ ");
}

}  // namespace

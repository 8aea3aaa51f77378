#include "Code/Code_Lex.h"

#include <gtest/gtest.h>

#include <string>

#include "Code_TestWorld.h"

namespace {

// "kind" for tokens without text worth showing, else "kind:text", each with
// "@position"; separated by blanks.
std::string Lex(const std::string& source, bool* ok = nullptr) {
  TestUnit unit;
  unit.text = source;
  Phase1TokenList list{};
  bool result = Code_Phase1_Lex(unit.Code(), &list);
  if (ok) *ok = result;
  std::string out;
  for (int32_t i = 0; i < list.count; ++i) {
    const Phase1Token& t = list.tokens[i];
    if (!out.empty()) out += ' ';
    out += std::to_string(t.kind);
    if (t.kind >= 0 && t.kind <= 2) out += std::string(":") + (t.text ? t.text : "<null>");
    out += "@" + std::to_string(t.position);
  }
  Code_Phase1_Free(&list);
  return out;
}

int32_t FirstKind(const std::string& source) {
  TestUnit unit;
  unit.text = source;
  Phase1TokenList list{};
  Code_Phase1_Lex(unit.Code(), &list);
  int32_t kind = list.count > 0 ? list.tokens[0].kind : -99;
  Code_Phase1_Free(&list);
  return kind;
}

class LexTest : public ::testing::Test {
 protected:
  TestWorld world;
};

TEST_F(LexTest, EveryKeywordAndOperatorHasItsCode) {
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {
      {"{", 11},     {"begin", 11},  {"}", 12},        {"end", 12},      {"if", 13},      {"then", 14},
      {"else", 15},  {"while", 16},  {"do", 17},       {"for", 18},      {"until", 19},   {"repeat", 20},
      {"exit", 21},  {"break", 22},  {"continue", 23}, {"with", 24},     {"return", 25},  {"switch", 26},
      {"case", 27},  {"default", 28}, {"var", 29},     {"globalvar", 30}, {"=", 101},     {":=", 101},
      {"+=", 102},   {"-=", 103},    {"*=", 104},      {"/=", 105},      {"(", 106},      {")", 107},
      {";", 108},    {",", 109},     {"[", 110},       {"]", 111},       {".", 112},      {":", 113},
      {"|=", 114},   {"&=", 115},    {"^=", 116},      {"&&", 201},      {"and", 201},    {"||", 202},
      {"or", 202},   {"!", 203},     {"not", 203},     {"<", 204},       {"<=", 205},     {"==", 206},
      {"!=", 207},   {"<>", 207},    {">=", 208},      {">", 209},       {"+", 210},      {"-", 211},
      {"*", 212},    {"/", 213},     {"div", 214},     {"mod", 215},     {"%", 215},      {"^^", 216},
      {"xor", 216},  {"|", 217},     {"&", 218},       {"^", 219},       {"~", 220},      {"<<", 221},
      {">>", 222},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstKind(c.text), c.code) << c.text;
    EXPECT_EQ(Lex(c.text), std::to_string(c.code) + "@0 -2@" + std::to_string(std::string(c.text).size() + 3))
        << c.text;
  }
}

TEST_F(LexTest, TokenTable) {
  const struct {
    const char* source;
    const char* tokens;
  } cases[] = {
      // Empty texts, blanks and comments give only the end token.
      {"", "-2@3"},
      {"  \t\r\n", "-2@8"},
      {"// line\n/* block */", "-2@22"},
      // Capitalised keywords are names.
      {"If BEGIN Var", "0:If@0 0:BEGIN@3 0:Var@9 -2@15"},
      // Names: letters, digits, underscores.
      {"_a1 b_2", "0:_a1@0 0:b_2@4 -2@10"},
      // Numbers: at most one point, no exponent, no sign.
      {"1.2.3", "1:1.2@0 1:.3@3 -2@8"},
      {"1.", "1:1.@0 -2@5"},
      {".5", "1:.5@0 -2@5"},
      {"1e5", "1:1@0 0:e5@1 -2@6"},
      {"0x1F", "1:0@0 0:x1F@1 -2@7"},
      {"-3", "211@0 1:3@1 -2@5"},
      // Hexadecimal.
      {"$FF $a0 $", "1:$FF@0 1:$a0@4 1:$@8 -2@12"},
      {"$G", "1:$@0 0:G@1 -2@5"},
      // Strings: no escapes, either quote, position after the quote.
      {"'ab' \"cd\"", "2:ab@1 2:cd@6 -2@12"},
      {"'it''s'", "2:it@1 2:s@5 -2@10"},
      {"\"it's\" 'say \"x\"'", "2:it's@1 2:say \"x\"@8 -2@19"},
      {"'a\\n'", "2:a\\n@1 -2@8"},
      {"'line\nbreak'", "2:line\nbreak@1 -2@15"},
      // A string without its end runs on: the rest plus two blanks.
      {"x = 'abc", "0:x@0 101@2 2:abc  @5 -2@11"},
      // Two-character operators win over one-character ones.
      {">>=", "222@0 101@2 -2@6"},
      {"===", "206@0 101@2 -2@6"},
      {"a<>b", "0:a@0 207@1 0:b@3 -2@7"},
      // "/*/" is a whole comment; an unended comment runs to the end.
      {"/*/ x", "0:x@4 -2@8"},
      {"a /* b", "0:a@0 -2@9"},
      {"a // b\rc", "0:a@0 0:c@7 -2@11"},
      // Bytes of 128 and more are blanks outside strings, text inside.
      {"a\xC3\xA9"
       "b",
       "0:a@0 0:b@3 -2@7"},
      {"'\xC3\xA9'", "2:\xC3\xA9@1 -2@7"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST_F(LexTest, CharactersThatStartNoTokenFail) {
  for (const char* source : {"a = #", "a = ?", "a = @", "a = \\", "a = `", "a = \x7F"}) {
    bool ok = true;
    std::string tokens = Lex(source, &ok);
    EXPECT_FALSE(ok) << source;
    EXPECT_EQ(world.errorMessage, "Unexpected symbol.") << source;
    EXPECT_EQ(world.errorPosition, 4) << source;
    EXPECT_EQ(tokens, "0:a@0 101@2 -1@4") << source;  // the list ends with the bad token
    world.errorFlag = false;
  }
}

TEST_F(LexTest, LongNamesAreReadWhole) {
  std::string name(2000, 'n');
  EXPECT_EQ(Lex(name), "0:" + name + "@0 -2@2003");
}

TEST_F(LexTest, ScanBufferIsReusedAcrossTextsOfDifferentLengths) {
  EXPECT_EQ(Lex(std::string(100, ' ') + "abc"), "0:abc@100 -2@106");
  EXPECT_EQ(Lex("'x"), "2:x  @1 -2@5");  // no stale bytes from the longer text
}

TEST_F(LexTest, UnitWithoutTextLexesAsEmptyText) {
  TestUnit unit;
  unit.hasText = false;
  Phase1TokenList list{};
  EXPECT_TRUE(Code_Phase1_Lex(unit.Code(), &list));
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.tokens[0].kind, TOKEN_END);
  Code_Phase1_Free(&list);
  EXPECT_EQ(list.tokens, nullptr);
}

}  // namespace

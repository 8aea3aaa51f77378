#pragma once
// The lexer: the compiler's first phase. Turns a code unit's source text into
// tokens (kind, text, byte position), and fixes the one numbering of the
// script language's keywords and operators that the whole compiler, the code
// tree, the value operators and both back ends share.
#include <cstdint>

struct CCode;

enum CodeToken : int32_t {
  TOKEN_END = -2,      // end of text; last token of a complete list
  TOKEN_BAD = -1,      // a character that starts no token
  TOKEN_NAME = 0,
  TOKEN_NUMBER = 1,
  TOKEN_STRING = 2,

  // Keywords and braces.
  TOKEN_BEGIN = 11,     // "{" or "begin"
  TOKEN_END_BLOCK = 12,  // "}" or "end"
  TOKEN_IF = 13,
  TOKEN_THEN = 14,
  TOKEN_ELSE = 15,
  TOKEN_WHILE = 16,
  TOKEN_DO = 17,
  TOKEN_FOR = 18,
  TOKEN_UNTIL = 19,
  TOKEN_REPEAT = 20,
  TOKEN_EXIT = 21,
  TOKEN_BREAK = 22,
  TOKEN_CONTINUE = 23,
  TOKEN_WITH = 24,
  TOKEN_RETURN = 25,
  TOKEN_SWITCH = 26,
  TOKEN_CASE = 27,
  TOKEN_DEFAULT = 28,
  TOKEN_VAR = 29,
  TOKEN_GLOBALVAR = 30,

  // Punctuation and assignment operators.
  TOKEN_ASSIGN = 101,  // "=" or ":="; inside an expression the equality test
  TOKEN_ADD_ASSIGN = 102,
  TOKEN_SUB_ASSIGN = 103,
  TOKEN_MUL_ASSIGN = 104,
  TOKEN_DIV_ASSIGN = 105,
  TOKEN_OPEN = 106,
  TOKEN_CLOSE = 107,
  TOKEN_SEMICOLON = 108,
  TOKEN_COMMA = 109,
  TOKEN_OPEN_INDEX = 110,
  TOKEN_CLOSE_INDEX = 111,
  TOKEN_DOT = 112,
  TOKEN_COLON = 113,
  TOKEN_OR_ASSIGN = 114,
  TOKEN_AND_ASSIGN = 115,
  TOKEN_XOR_ASSIGN = 116,

  // Operators; also the operator numbers of unary and binary nodes.
  TOKEN_AND = 201,
  TOKEN_OR = 202,
  TOKEN_NOT = 203,
  TOKEN_LESS = 204,
  TOKEN_LESS_EQUAL = 205,
  TOKEN_EQUAL = 206,
  TOKEN_NOT_EQUAL = 207,
  TOKEN_GREATER_EQUAL = 208,
  TOKEN_GREATER = 209,
  TOKEN_PLUS = 210,
  TOKEN_MINUS = 211,
  TOKEN_TIMES = 212,
  TOKEN_DIVIDE = 213,
  TOKEN_DIV = 214,
  TOKEN_MOD = 215,
  TOKEN_XOR = 216,
  TOKEN_BIT_OR = 217,
  TOKEN_BIT_AND = 218,
  TOKEN_BIT_XOR = 219,
  TOKEN_BIT_NOT = 220,
  TOKEN_SHIFT_LEFT = 221,
  TOKEN_SHIFT_RIGHT = 222,
};

struct Phase1Token {
  int32_t kind;
  char* text;  // managed block, or null
  int32_t position;  // byte offset of the first character (of a string: after the quote)
};

struct Phase1TokenList {
  int32_t count;
  Phase1Token* tokens;  // managed block, grown geometrically
};

// Lexes the unit's source text. True on success (the list ends with a
// TOKEN_END token); false after "Unexpected symbol." was reported (the list
// ends with the TOKEN_BAD token). A unit without source text gives true and
// an empty list. The caller frees the list with Code_Phase1_Free either way.
bool Code_Phase1_Lex(CCode* code, Phase1TokenList* list);
void Code_Phase1_Free(Phase1TokenList* list);
// The runner's shutdown step: releases the scan buffer kept between
// compilations.
void Code_Phase1_Shutdown();

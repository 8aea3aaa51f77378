#pragma once
// Name resolution: the compiler's second phase. Every lexer token becomes a
// resolved token of fixed size: a name followed by "(" a function (index), a
// name that is a resource or named constant a constant, any other name a
// variable (id, added to the variable-name table when new); numbers and
// strings become constant values; keywords, operators and the end token pass
// through with their codes.
#include <cstdint>

#include "Code/Code_Lex.h"
#include "Value/Value_Main.h"

struct CCode;

enum CodeResolvedKind : int32_t {
  RESOLVED_UNKNOWN_FUNCTION = -1,  // only on the token where the pass stopped
  RESOLVED_CONSTANT = 5,
  RESOLVED_FUNCTION = 6,
  RESOLVED_VARIABLE = 7,
};

struct Phase2Token {
  int32_t kind;
  int32_t id;         // function index (6) or variable id (7), else 0
  ScriptValue value;  // the constant (5), else real 0
  int32_t position;
};

struct Phase2TokenList {
  int32_t count;        // always the lexer list's count
  Phase2Token* tokens;  // managed, zero-filled; owns the token values
};

// True on success; false after "Unknown function or script: <name>" was
// reported (the tokens after the failing one stay zero).
bool Code_Phase2_Resolve(CCode* code, const Phase1TokenList* lexList, Phase2TokenList* list);
void Code_Phase2_Free(Phase2TokenList* list);
// The value of a number token's text ("$" hexadecimal, digit by digit).
double Code_Phase2_NumberValue(const char* text);

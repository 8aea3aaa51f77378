/*
 * Turns lexer tokens into resolved tokens one for one, so an index means the same place in both
 * lists. Code_Phase2_Resolve walks the input once, resets each output slot, and lets a helper fill
 * names, numbers and strings while other kinds are copied through. Names are looked up through
 * Code_Services(), where an unknown one may be added as a variable, so a pass can change more than
 * its output. The first reported error ends the walk, and the list still has to be freed.
 */
#include "Code/Code_Phase_Resolve.h"

#include <cstdio>

#include "Code/Code_Phase_Services.h"
#include "Platform/MemoryManager.h"

namespace {

// The old value is released before it is overwritten, so the token must hold a valid or
// zero-filled value on entry.
void ClearToken(Phase2Token* token) {
  ReleaseValue(&token->value);
  token->kind = 0;
  token->id = 0;
  token->value = Value_MakeReal(0);
  token->position = 0;
}

// Called only for a name directly before "(", so there is no fallback to a variable. A very long
// name is cut to fit the message buffer.
void Code_Phase2_Function(CCode* code, const Phase1Token* in, Phase2Token* out) {
  int32_t index = -1;
  out->position = in->position;
  if (Code_Services()->findFunction(in->text, &index)) {
    out->kind = RESOLVED_FUNCTION;
    out->id = index;
    return;
  }
  char message[1024];
  std::snprintf(message, sizeof message, "Unknown function or script: %s", in->text ? in->text : "");
  Code_ReportError(code, in->position, message);
  out->kind = RESOLVED_UNKNOWN_FUNCTION;
}

// Constants are tried first, so a name known as a constant never becomes a variable in this pass.
void Code_Phase2_Name(CCode*, const Phase1Token* in, Phase2Token* out) {
  ScriptValue constant = Value_MakeReal(0);
  out->position = in->position;
  if (Code_Services()->resolveConstant(in->text, &constant)) {
    out->kind = RESOLVED_CONSTANT;
    out->id = 0;
    // The token gets its own copy, so the local value is released on this path as well as on the
    // one below.
    Value_Copy(&out->value, &constant);
    ReleaseValue(&constant);
    return;
  }
  ReleaseValue(&constant);
  out->kind = RESOLVED_VARIABLE;
  out->id = Code_Services()->findOrAddVariable(in->text);
}

void Code_Phase2_Number(CCode*, const Phase1Token* in, Phase2Token* out) {
  out->kind = RESOLVED_CONSTANT;
  out->position = in->position;
  Value_SetReal(&out->value, Code_Phase2_NumberValue(in->text));
}

void Code_Phase2_String(CCode*, const Phase1Token* in, Phase2Token* out) {
  out->kind = RESOLVED_CONSTANT;
  out->position = in->position;
  Value_SetString(&out->value, in->text);
}

}  // namespace

// A "$" or "." only switches the mode for the characters after it. "$1F" goes 1, then 1 * 16 + 15
// = 31; "12.5" goes 1, 12, then 12 + 5 * 0.1 = 12.5. Null or empty text gives 0.
double Code_Phase2_NumberValue(const char* text) {
  double value = 0;
  double scale = 1;
  enum { DECIMAL, FRACTION, HEX } mode = DECIMAL;
  for (const char* p = text; p && *p; ++p) {
    int c = static_cast<unsigned char>(*p);
    if (c == '$') {
      mode = HEX;
    } else if (c == '.') {
      mode = FRACTION;
    } else if (mode == HEX) {
      // 65 and 97 are the codes of "A" and "a", so "C" adds 10 + 67 - 65 = 12.
      if (c >= 'A' && c <= 'F')
        value = value * 16 + 10 + c - 65;
      else if (c >= 'a' && c <= 'f')
        value = value * 16 + 10 + c - 97;
      else
        value = value * 16 + c - 48;
    } else if (mode == FRACTION) {
      // Accumulated with the running scale, digit by digit.
      scale /= 10;
      value += (c - 48) * scale;
    } else {
      value = value * 10 + c - 48;
    }
  }
  return value;
}

// Leaves an empty list behind, so freeing it again does nothing more.
void Code_Phase2_Free(Phase2TokenList* list) {
  for (int32_t i = 0; i < list->count; ++i) ReleaseValue(&list->tokens[i].value);
  MemoryManager_Free(list->tokens);
  list->tokens = nullptr;
  list->count = 0;
}

bool Code_Phase2_Resolve(CCode* code, const Phase1TokenList* lexList, Phase2TokenList* list) {
  Code_ClearError();
  // Whatever the list held is released first, so it must be zeroed or a former result, never
  // uninitialised.
  Code_Phase2_Free(list);
  // No tokens is a success with an empty list; Parse_Token then supplies its own end token.
  if (lexList->count <= 0) return true;
  list->tokens = static_cast<Phase2Token*>(MEM_ALLOC(sizeof(Phase2Token) * static_cast<size_t>(lexList->count)));
  list->count = lexList->count;
  for (int32_t i = 0; i < lexList->count; ++i) {
    const Phase1Token* in = &lexList->tokens[i];
    Phase2Token* out = &list->tokens[i];
    ClearToken(out);
    switch (in->kind) {
      case TOKEN_NAME:
        // Blanks and comments between the name and its "(" do not matter.
        if (i + 1 < lexList->count && lexList->tokens[i + 1].kind == TOKEN_OPEN)
          Code_Phase2_Function(code, in, out);
        else
          Code_Phase2_Name(code, in, out);
        break;
      case TOKEN_NUMBER:
        Code_Phase2_Number(code, in, out);
        break;
      case TOKEN_STRING:
        Code_Phase2_String(code, in, out);
        break;
      default:
        out->kind = in->kind;
        out->position = in->position;
        break;
    }
    if (Code_ErrorPending()) return false;
  }
  return true;
}

#include "Code/Code_Lex.h"

#include <cstring>

#include "Base/Base_String.h"
#include "Code/Code_Phase_Services.h"
#include "Platform/MemoryManager.h"

namespace {

// One scan state for the module: one compilation runs at a time. The buffer
// holds the source with three blanks appended, so every look-ahead of one or
// two characters stays inside it; it persists and only ever grows.
struct Scan {
  char* buffer = nullptr;
  size_t capacity = 0;
  int32_t length = 0;
  int32_t pos = 0;
};
Scan s;

struct Keyword {
  const char* word;
  int32_t code;
};
constexpr Keyword kKeywords[] = {
    {"var", TOKEN_VAR},         {"if", TOKEN_IF},
    {"end", TOKEN_END_BLOCK},   {"else", TOKEN_ELSE},
    {"while", TOKEN_WHILE},     {"do", TOKEN_DO},
    {"for", TOKEN_FOR},         {"begin", TOKEN_BEGIN},
    {"then", TOKEN_THEN},       {"with", TOKEN_WITH},
    {"until", TOKEN_UNTIL},     {"repeat", TOKEN_REPEAT},
    {"exit", TOKEN_EXIT},       {"return", TOKEN_RETURN},
    {"break", TOKEN_BREAK},     {"continue", TOKEN_CONTINUE},
    {"switch", TOKEN_SWITCH},   {"case", TOKEN_CASE},
    {"default", TOKEN_DEFAULT}, {"and", TOKEN_AND},
    {"or", TOKEN_OR},           {"not", TOKEN_NOT},
    {"div", TOKEN_DIV},         {"mod", TOKEN_MOD},
    {"xor", TOKEN_XOR},         {"globalvar", TOKEN_GLOBALVAR},
};

struct Operator2 {
  char first, second;
  int32_t code;
};
constexpr Operator2 kOperators2[] = {
    {'!', '=', TOKEN_NOT_EQUAL},   {'&', '&', TOKEN_AND},         {'&', '=', TOKEN_AND_ASSIGN},
    {'*', '=', TOKEN_MUL_ASSIGN},  {'+', '=', TOKEN_ADD_ASSIGN},  {'-', '=', TOKEN_SUB_ASSIGN},
    {'/', '=', TOKEN_DIV_ASSIGN},  {':', '=', TOKEN_ASSIGN},      {'<', '=', TOKEN_LESS_EQUAL},
    {'<', '>', TOKEN_NOT_EQUAL},   {'<', '<', TOKEN_SHIFT_LEFT},  {'=', '=', TOKEN_EQUAL},
    {'>', '=', TOKEN_GREATER_EQUAL}, {'>', '>', TOKEN_SHIFT_RIGHT}, {'^', '=', TOKEN_XOR_ASSIGN},
    {'^', '^', TOKEN_XOR},         {'|', '|', TOKEN_OR},          {'|', '=', TOKEN_OR_ASSIGN},
};

int32_t Operator1Code(char c) {
  switch (c) {
    case '!': return TOKEN_NOT;
    case '%': return TOKEN_MOD;
    case '&': return TOKEN_BIT_AND;
    case '(': return TOKEN_OPEN;
    case ')': return TOKEN_CLOSE;
    case '*': return TOKEN_TIMES;
    case '+': return TOKEN_PLUS;
    case ',': return TOKEN_COMMA;
    case '-': return TOKEN_MINUS;
    case '.': return TOKEN_DOT;
    case '/': return TOKEN_DIVIDE;
    case ':': return TOKEN_COLON;
    case ';': return TOKEN_SEMICOLON;
    case '<': return TOKEN_LESS;
    case '=': return TOKEN_ASSIGN;
    case '>': return TOKEN_GREATER;
    case '[': return TOKEN_OPEN_INDEX;
    case ']': return TOKEN_CLOSE_INDEX;
    case '^': return TOKEN_BIT_XOR;
    case '{': return TOKEN_BEGIN;
    case '|': return TOKEN_BIT_OR;
    case '}': return TOKEN_END_BLOCK;
    case '~': return TOKEN_BIT_NOT;
    default: return TOKEN_BAD;
  }
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void Code_Phase1_SetToken(int32_t kind, const char* text, size_t length, int32_t position, Phase1Token* token) {
  token->kind = kind;
  token->text = text ? String_DuplicateN(text, length) : nullptr;
  token->position = position;
}

// A name of any length is taken whole (names are not cut at a fixed size).
void Code_Phase1_ReadName(Phase1Token* token) {
  int32_t start = s.pos;
  while (s.pos < s.length && (IsLetter(s.buffer[s.pos]) || IsDigit(s.buffer[s.pos])))
    ++s.pos;
  size_t length = static_cast<size_t>(s.pos - start);
  const char* name = s.buffer + start;
  int32_t kind = TOKEN_NAME;
  if (length >= 2 && length <= 9) {
    for (const Keyword& k : kKeywords) {
      if (std::strlen(k.word) == length && std::memcmp(k.word, name, length) == 0) {
        kind = k.code;
        break;
      }
    }
  }
  Code_Phase1_SetToken(kind, name, length, start, token);
}

void Code_Phase1_ReadNumber(Phase1Token* token) {
  int32_t start = s.pos;
  bool point = false;
  while (s.pos < s.length) {
    char c = s.buffer[s.pos];
    if (c == '.') {
      if (point) break;  // a second point ends the number
      point = true;
    } else if (!IsDigit(c)) {
      break;
    }
    ++s.pos;
  }
  Code_Phase1_SetToken(TOKEN_NUMBER, s.buffer + start, static_cast<size_t>(s.pos - start), start, token);
}

void Code_Phase1_ReadHex(Phase1Token* token) {
  int32_t start = s.pos;
  ++s.pos;  // "$"
  while (s.pos < s.length && IsHexDigit(s.buffer[s.pos])) ++s.pos;
  Code_Phase1_SetToken(TOKEN_NUMBER, s.buffer + start, static_cast<size_t>(s.pos - start), start, token);
}

// No escapes: everything up to the same quote character. Without a closing
// quote the text runs on to the end of the buffer, blanks but the last one
// included.
void Code_Phase1_ReadString(Phase1Token* token) {
  char quote = s.buffer[s.pos];
  int32_t start = ++s.pos;
  const char* close = static_cast<const char*>(
      std::memchr(s.buffer + start, quote, static_cast<size_t>(s.length - start)));
  int32_t end;
  if (close) {
    end = static_cast<int32_t>(close - s.buffer);
    s.pos = end + 1;
  } else {
    end = s.length - 1;
    s.pos = s.length;
  }
  Code_Phase1_SetToken(TOKEN_STRING, s.buffer + start, static_cast<size_t>(end - start), start, token);
}

bool Code_Phase1_ReadOperator2(Phase1Token* token) {
  if (s.pos + 1 >= s.length) return false;
  char a = s.buffer[s.pos];
  char b = s.buffer[s.pos + 1];
  for (const Operator2& op : kOperators2) {
    if (op.first == a && op.second == b) {
      Code_Phase1_SetToken(op.code, s.buffer + s.pos, 2, s.pos, token);
      s.pos += 2;
      return true;
    }
  }
  return false;
}

bool Code_Phase1_ReadOperator1(Phase1Token* token) {
  int32_t code = Operator1Code(s.buffer[s.pos]);
  if (code == TOKEN_BAD) return false;
  Code_Phase1_SetToken(code, s.buffer + s.pos, 1, s.pos, token);
  s.pos += 1;
  return true;
}

void Code_Phase1_NextToken(Phase1Token* token) {
  while (s.pos < s.length) {
    char c = s.buffer[s.pos];
    char next = s.buffer[s.pos + 1];  // the buffer is NUL-terminated past the blanks
    if (static_cast<signed char>(c) <= 32) {  // blanks, controls and bytes 128..255
      ++s.pos;
      continue;
    }
    if (c == '/' && next == '/') {
      while (s.pos < s.length && s.buffer[s.pos] != '\r' && s.buffer[s.pos] != '\n')
        ++s.pos;
      if (s.pos < s.length) ++s.pos;
      continue;
    }
    if (c == '/' && next == '*') {
      // The search for "*/" starts at the comment's own "/", so "/*/" is a
      // whole comment. Without an end it runs to the end of the text.
      int32_t p = s.pos;
      while (p + 1 < s.length && !(s.buffer[p] == '*' && s.buffer[p + 1] == '/')) ++p;
      s.pos = (p + 1 < s.length) ? p + 2 : s.length;
      continue;
    }
    if (IsLetter(c)) return Code_Phase1_ReadName(token);
    if (IsDigit(c) || (c == '.' && IsDigit(next))) return Code_Phase1_ReadNumber(token);
    if (c == '$') return Code_Phase1_ReadHex(token);
    if (c == '\'' || c == '"') return Code_Phase1_ReadString(token);
    if (Code_Phase1_ReadOperator2(token)) return;
    if (Code_Phase1_ReadOperator1(token)) return;
    Code_Phase1_SetToken(TOKEN_BAD, nullptr, 0, s.pos, token);
    ++s.pos;
    return;
  }
  Code_Phase1_SetToken(TOKEN_END, nullptr, 0, s.pos, token);
}

}  // namespace

void Code_Phase1_Free(Phase1TokenList* list) {
  for (int32_t i = 0; i < list->count; ++i) MemoryManager_Free(list->tokens[i].text);
  MemoryManager_Free(list->tokens);
  list->tokens = nullptr;
  list->count = 0;
}

bool Code_Phase1_Lex(CCode* code, Phase1TokenList* list) {
  Code_ClearError();
  Code_Phase1_Free(list);
  // A unit without text lexes as an empty text, so that every list the
  // later phases see ends with the end token.
  const char* text = Code_Services()->unitText(code);
  if (!text) text = "";
  size_t length = std::strlen(text);
  if (length > static_cast<size_t>(INT32_MAX) - 8) {
    Code_ReportError(code, 0, "Unexpected symbol.");
    return false;
  }
  if (s.capacity < length + 4) {
    MEM_SETLENGTH(&s.buffer, length + 4);
    s.capacity = length + 4;
  }
  std::memcpy(s.buffer, text, length);
  std::memcpy(s.buffer + length, "   ", 4);
  s.length = static_cast<int32_t>(length + 3);
  s.pos = 0;

  int32_t capacity = 0;
  for (;;) {
    if (list->count == capacity) {
      // Geometric growth: long texts would otherwise copy the array once
      // per few tokens.
      capacity = capacity < 16 ? 16 : capacity + capacity / 2;
      MEM_SETLENGTH(&list->tokens, sizeof(Phase1Token) * static_cast<size_t>(capacity));
    }
    Phase1Token* token = &list->tokens[list->count++];
    Code_Phase1_NextToken(token);
    if (token->kind == TOKEN_BAD) {
      Code_ReportError(code, token->position, "Unexpected symbol.");
      return false;
    }
    if (token->kind == TOKEN_END) return true;
  }
}

void Code_Phase1_Shutdown() {
  MemoryManager_Free(s.buffer);
  s = {};
}

/*
 * Appends the text of script values to a growing managed block, and reads numbers back out of
 * text. Value_ToText wraps the caller's block in a builder and ToText walks the value, calling
 * itself for array elements. Each piece goes through Append, the one place where the block grows.
 * String_ToReal stands apart: it filters the bytes, finds how far the number reaches and hands
 * only that stretch to the C library.
 */
#include "Value/Value_Text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

namespace {

// A text being built: its length is kept, so appending costs the piece
// only (measuring the whole text each time made large arrays quadratic).
struct TextBuilder {
  char** text;
  size_t len;
};

void Append(TextBuilder* b, const char* piece) {
  size_t add = std::strlen(piece);
  // An empty piece still goes on when there is no block yet, so an empty string leaves a
  // terminated block behind.
  if (add == 0 && *b->text) return;
  size_t cap = MemoryManager_GetSize(*b->text);
  if (b->len + add + 1 > cap) {
    // Doubling keeps regrowth rare: with 14 characters in a block of 16, a piece of 5 needs 20
    // bytes and the block becomes 32.
    size_t want = cap * 2;
    if (want < b->len + add + 1) want = b->len + add + 1;
    if (want < 16) want = 16;
    MEM_SETLENGTH(b->text, want);
  }
  // Copies the terminator too, so the text is complete after each append; len leaves it out and
  // the next piece overwrites it.
  std::memcpy(*b->text + b->len, piece, add + 1);
  b->len += add;
}

// Arrays can hold themselves; deeper nesting than this is written as "...".
constexpr int MAX_TEXT_DEPTH = 32;

void ToText(TextBuilder* text, const ScriptValue* v, int depth);

}  // namespace

void Real_ToText(char* buf, size_t size, double d) {
  if (std::isnan(d)) {
    std::snprintf(buf, size, "NaN");
  } else if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
    // The range test comes before this cast because converting a double outside 64 bits is
    // undefined. Infinity equals its own floor but fails that test and goes to the branch below.
    std::snprintf(buf, size, "%lld", static_cast<long long>(d));
  } else {
    // 2.5 becomes "2.50". Huge values are written out digit by digit, over 300 characters, hence
    // the size of REAL_TEXT_SIZE.
    std::snprintf(buf, size, "%.2f", d);
  }
}

void Value_ToText(char** text, const ScriptValue* v) {
  TextBuilder b{text, *text ? std::strlen(*text) : 0};
  ToText(&b, v, 0);
}

namespace {

void ToText(TextBuilder* text, const ScriptValue* v, int depth) {
  char buf[REAL_TEXT_SIZE];
  switch (v->Kind()) {
    case VALUE_REAL:
      Real_ToText(buf, sizeof buf, v->real);
      Append(text, buf);
      break;
    case VALUE_STRING:
      Append(text, v->str ? v->str : "");
      break;
    case VALUE_ARRAY: {
      if (depth >= MAX_TEXT_DEPTH) {
        Append(text, "...");
        break;
      }
      Append(text, "{ ");
      const ScriptArray* a = v->arr;
      // Rows {1, 2} and {3} come out as "{ { 1, 2 }, { 3 } }"; a null array runs no row and gives
      // just the outer braces.
      for (int32_t r = 0; a && r < a->rowCount; ++r) {
        Append(text, r ? ", { " : "{ ");
        for (int32_t c = 0; c < a->rows[r].count; ++c) {
          if (c) Append(text, ", ");
          ToText(text, &a->rows[r].values[c], depth + 1);
        }
        Append(text, " }");
      }
      Append(text, " }");
      break;
    }
    case VALUE_INT64:
      std::snprintf(buf, sizeof buf, "%" PRId64, v->v64);
      Append(text, buf);
      break;
    case VALUE_INT32:
      std::snprintf(buf, sizeof buf, "%d", v->v32);
      Append(text, buf);
      break;
    case VALUE_UNDEFINED:
      Append(text, "undefined");
      break;
    case VALUE_PTR:
      std::snprintf(buf, sizeof buf, "%p", v->ptr);
      Append(text, buf);
      break;
    default:
      Append(text, "");
      break;
  }
}

}  // namespace

char* Value_ToNewString(const ScriptValue* v) {
  char* text = nullptr;
  Value_ToText(&text, v);
  if (!text) text = String_Duplicate("");
  return text;
}

double String_ToReal(const char* text) {
  if (!text) return 0.0;
  // Keep the 7-bit characters only, then trim codes 1 to 32 at both ends.
  size_t n = std::strlen(text);
  // Texts under 128 bytes, which leaves room for the terminator, need no allocation.
  char small[128];
  char* ascii = n < sizeof small ? small : static_cast<char*>(MEM_ALLOC_NOCLEAR(n + 1));
  size_t len = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Dropped bytes leave no gap, so digits on either side of them join into one number.
    if (c < 128) ascii[len++] = static_cast<char>(c);
  }
  ascii[len] = '\0';
  // Only the front needs skipping, since the scan below stops at the first character that cannot
  // continue the number.
  const char* s = ascii;
  while (*s && static_cast<unsigned char>(*s) <= 32) ++s;
  // The longest leading decimal number: [+-] digits [. digits] [e [+-] digits].
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  // One digit on either side of the point is enough: "5." and ".5" are numbers, "-" and "." give
  // 0.
  bool any = p > digits;
  if (*p == '.') {
    const char* frac = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    any = any || p > frac;
  }
  double result = 0.0;
  if (any) {
    if (*p == 'e' || *p == 'E') {
      const char* e = p + 1;
      if (*e == '+' || *e == '-') ++e;
      // The exponent counts only with a digit in it; otherwise p stays before the e and "2e+"
      // reads as 2.
      if (*e >= '0' && *e <= '9') {
        while (*e >= '0' && *e <= '9') ++e;
        p = e;
      }
    }
    // The copy ends where the scan ended, so strtod cannot apply its wider grammar: "0x10" gives
    // 0, not 16.
    char* number = String_DuplicateN(s, static_cast<size_t>(p - s));
    // The C locale's decimal point, whatever locale a library switched to.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    result = cLocale ? strtod_l(number, nullptr, cLocale) : std::strtod(number, nullptr);
    MemoryManager_Free(number);
  }
  if (ascii != small) MemoryManager_Free(ascii);
  return result;
}

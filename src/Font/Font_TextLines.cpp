// Splitting a text into lines: at line breaks, and with a wrap width at the
// spaces between words.
#include <cmath>
#include <climits>

#include "Base/Base_String.h"
#include "Base/Base_UTF8.h"
#include "Font/Font_Class.h"
#include "Font/Font_Text.h"
#include "Font/Font_TextInternal.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr uint16_t kCR = 13, kLF = 10, kSpace = 32;
constexpr int kNoWrap = 10000000;
}  // namespace

int Text_Pixels(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

void TextLines::Clear() {
  MEM_FREE(lines);
  MEM_FREE(buffer);
  lines = nullptr;
  buffer = nullptr;
  count = capacity = 0;
}

void TextLines::Append(uint16_t* start) {
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 8;
    MEM_SETLENGTH(&lines, sizeof(uint16_t*) * static_cast<size_t>(capacity));
  }
  lines[count++] = start;
}

void Text_SplitLines(const char* text, float wrapWidth, TextLines* lines) {
  Text_SplitLinesWith(Text_FontInUse(), text, wrapWidth, lines);
}

void Text_SplitLinesWith(CFontCV* font, const char* text, float wrapWidth, TextLines* out) {
  out->Clear();
  if (!text) return;
  int width = Text_Pixels(wrapWidth);
  if (width < 0) width = kNoWrap;
  const bool wrap = width != kNoWrap;

  // The caller's text stays as it is: the breaks are rewritten in a copy.
  char* copy = String_Duplicate(text);
  const size_t n = String_HashToNewline(copy);
  uint16_t* b = static_cast<uint16_t*>(MEM_ALLOC((n + 1) * sizeof(uint16_t)));
  const char* p = copy;
  for (size_t k = 0; k < n; ++k) b[k] = static_cast<uint16_t>(UTF8_Decode(&p));
  b[n] = 0;
  MEM_FREE(copy);
  out->buffer = b;
  const int64_t N = static_cast<int64_t>(n);

  int64_t s = 0, i = 0;
  while (s < N) {
    if (!wrap) {
      int64_t j = s;
      while (j < N && b[j] != kCR && b[j] != kLF) ++j;
      const uint16_t brk = b[j];
      b[j] = 0;
      out->Append(b + s);
      // CR LF and LF CR are one break.
      if (j + 1 < N && ((brk == kCR && b[j + 1] == kLF) || (brk == kLF && b[j + 1] == kCR))) ++j;
      s = i = j + 1;
      continue;
    }
    int64_t sum = 0;
    while (i < N && b[i] == kSpace) ++i;  // part of the line, but not measured
    while (i < N && sum < width && b[i] != kCR) {
      sum += font ? font->GlyphAdvance(b[i]) : 0;
      ++i;
    }
    if (sum > width) --i;  // the last character did not fit
    if (i < N && b[i] == kCR) {
      b[i] = 0;
      out->Append(b + s);
      s = i = i + 1;
      continue;
    }
    if (i == s) break;  // not even one character fits
    int64_t end;
    if (i == N || b[i] == kSpace) {
      end = i;
    } else {
      int64_t k = i;
      while (k >= s && b[k] != kSpace) --k;
      if (k >= s) {
        end = k;
      } else {
        // A word longer than the line stays whole.
        k = s;
        while (k < N && b[k] != kSpace) ++k;
        end = k;
      }
    }
    while (end > s && b[end - 1] == kSpace) --end;
    if (end != s) {
      b[end] = 0;
      out->Append(b + s);
    }
    s = i = end + 1;
  }
}

// The rest of the everyday math, random and text built-ins: rounding down,
// powers and logarithms, the inverse trigonometry, ranges and choices, and
// character-level text work.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Base/Base_Random.h"
#include "Base/Base_UTF8.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Math.h"

namespace {

// The full double pi, used by RadToDeg. The degtorad built-in uses a single-precision pi, so a
// round trip is not exact: 180 degrees becomes 3.14159274 radians and comes back as about
// 180.000005.
constexpr double kPi = 3.14159265358979323846;

double A(const ScriptValue* args, int n) { return Arg_GetReal(args, n); }

// One-argument functions of a real.
template <double (*F)(double)>
BUILTIN(Unary) {
  Value_SetReal(result, F(A(args, 0)));
}

// These wrappers give each library call the exact double(double) signature that the templates take
// as a parameter. Floor rounds toward minus infinity, so -2.5 gives -3.
double Floor(double x) { return std::floor(x); }
// Truncation goes toward zero, so the fraction keeps the sign of x: -2.75 gives -0.75.
double Frac(double x) { return x - std::trunc(x); }
double Sqr(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
double Tan(double x) { return std::tan(x); }
double ArcTan(double x) { return std::atan(x); }
double RadToDeg(double x) { return x * 180.0 / kPi; }

// Functions defined on part of the line report a value outside it and give 0.
BUILTIN(F_Sqrt) {
  const double x = A(args, 0);
  // The report returns nothing, so it can be the return expression; result is then left as the
  // caller passed it in.
  if (x < 0) return Code_Error_Report("sqrt: the value is negative", false);
  Value_SetReal(result, std::sqrt(x));
}

template <double (*F)(double)>
BUILTIN(Logarithm) {
  const double x = A(args, 0);
  // Written as a negated comparison so that NaN, which fails every comparison, is refused together
  // with 0 and the negatives.
  if (!(x > 0)) return Code_Error_Report("logarithm of a value that is not above 0", false);
  Value_SetReal(result, F(x));
}
double Ln(double x) { return std::log(x); }
double Log2(double x) { return std::log2(x); }
double Log10(double x) { return std::log10(x); }

// The base comes first: logn(2, 8) is ln 8 / ln 2, about 3. Base 1 is refused because its
// logarithm is 0 and would be the divisor.
BUILTIN(F_LogN) {
  const double n = A(args, 0), x = A(args, 1);
  if (!(x > 0) || !(n > 0) || n == 1) return Code_Error_Report("logn: base or value out of range", false);
  Value_SetReal(result, std::log(x) / std::log(n));
}

// Shared domain check for the two inverse functions that exist only on -1 to 1; the results are in
// radians.
template <double (*F)(double)>
BUILTIN(Arc) {
  const double x = A(args, 0);
  if (x < -1 || x > 1) return Code_Error_Report("arcsin/arccos: the value is outside -1 to 1", false);
  Value_SetReal(result, F(x));
}
double ArcSin(double x) { return std::asin(x); }
double ArcCos(double x) { return std::acos(x); }

// The vertical part comes first, as in std::atan2: (1, 0) gives pi / 2. The signs of both
// arguments choose the quadrant, and the result is in radians.
BUILTIN(F_ArcTan2) {
  Value_SetReal(result, std::atan2(A(args, 0), A(args, 1)));
}

BUILTIN(F_Power) {
  Value_SetReal(result, std::pow(A(args, 0), A(args, 1)));
}

// ---- random ----------------------------------------------------------------

BUILTIN(F_RandomRange) {
  const double lo = A(args, 0), hi = A(args, 1);
  // The bounds may come in either order without a swap: for 5 and 2 the draw is scaled by -3, and
  // the result counts down from 5 toward 2.
  Value_SetReal(result, lo + Random_Real(hi - lo));
}

// A whole number from the smaller to the larger (both rounded), inclusive.
BUILTIN(F_IRandomRange) {
  int64_t lo = Arg_GetIntRounded(args, 0), hi = Arg_GetIntRounded(args, 1);
  // The swap keeps the span from being negative. For 7 and 3 it becomes 4, and a draw from 0 to 4
  // added to 3 gives 3 to 7.
  if (hi < lo) std::swap(lo, hi);
  Value_SetReal(result, double(lo + Random_IRandom(hi - lo)));
}

// One of the arguments (a copy), any kind.
BUILTIN(F_Choose) {
  if (argc < 1) return;
  Value_Copy(result, &args[Random_Int(argc)]);
}

BUILTIN(F_RandomSetSeed) {
  // Going through int64_t drops the fraction and lets a negative seed wrap modulo 2^32, so -1
  // seeds with 4294967295; a direct cast of a negative double to unsigned would be undefined.
  Random_Seed(static_cast<uint32_t>(static_cast<int64_t>(A(args, 0))));
}

// The seed last set: the state's first word, which the seeding leaves as the
// seed itself.
BUILTIN(F_RandomGetSeed) { Value_SetReal(result, Random_GetState().words[0]); }

// The clock has a resolution of one second, so a draw from the current generator is mixed in;
// calls within the same second then do not simply repeat one seed.
BUILTIN(F_Randomize) { Random_Seed(static_cast<uint32_t>(std::time(nullptr)) ^ Random_NextU32()); }

// ---- averages ---------------------------------------------------------------

bool Reals(int argc, const ScriptValue* args, std::vector<double>* out) {
  // Collects the arguments for mean and median, stopping at the first one that is not a real. The
  // vector may be partly filled by then, so callers must not use it after false.
  for (int i = 0; i < argc; ++i) {
    if (args[i].Kind() != VALUE_REAL) {
      Code_Error_Report("mean/median: the arguments must be numbers", false);
      return false;
    }
    out->push_back(args[i].real);
  }
  return true;
}

BUILTIN(F_Mean) {
  std::vector<double> v;
  // The count test comes first because an empty list would make the division below 0 / 0.
  if (argc < 1 || !Reals(argc, args, &v)) return Value_SetReal(result, 0);
  double sum = 0;
  for (double d : v) sum += d;
  Value_SetReal(result, sum / double(v.size()));
}

// The middle value; of an even count, the upper of the two middle ones.
BUILTIN(F_Median) {
  std::vector<double> v;
  if (argc < 1 || !Reals(argc, args, &v)) return Value_SetReal(result, 0);
  std::sort(v.begin(), v.end());
  // For 4, 1, 3, 2 the sorted copy is 1, 2, 3, 4 and index 4 / 2 = 2 picks 3. The check above
  // guarantees at least one element.
  Value_SetReal(result, v[v.size() / 2]);
}

BUILTIN(F_IsArray) {
  Value_SetReal(result, args[0].Kind() == VALUE_ARRAY ? 1.0 : 0.0);
}

// ---- text ---------------------------------------------------------------------

std::string TextArg(const ScriptValue* args, int n) {
  const char* t = Arg_GetString(args, n);
  return t ? t : "";
}

// The byte ranges of the characters of a UTF-8 text.
std::vector<std::pair<size_t, size_t>> Characters(const std::string& text) {
  std::vector<std::pair<size_t, size_t>> chars;
  const char* start = text.c_str();
  const char* p = start;
  while (*p) {
    const char* before = p;
    UTF8_Decode(&p);
    // A decoder that did not advance would loop here forever, so at least one byte is consumed for
    // each entry.
    if (p == before) ++p;
    // Offset and length in bytes. The ranges follow each other without gaps: "aéb" gives (0,1),
    // (1,2), (3,1).
    chars.emplace_back(size_t(before - start), size_t(p - before));
  }
  return chars;
}

std::string Mapped(std::string text, int (*f)(int)) {
  // Only ASCII bytes are mapped. The bytes of a multi-byte character are all 128 or above and pass
  // through, so the encoding and the length stay intact, and an "é" keeps its case.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 128) c = static_cast<char>(f(static_cast<unsigned char>(c)));
  return text;
}

BUILTIN(F_StringUpper) {
  Value_SetString(result, Mapped(TextArg(args, 0), std::toupper).c_str());
}

BUILTIN(F_StringLower) {
  Value_SetString(result, Mapped(TextArg(args, 0), std::tolower).c_str());
}

// Character n (1-based); "" outside the text (below 1, the first).
BUILTIN(F_StringCharAt) {
  const std::string text = TextArg(args, 0);
  const auto chars = Characters(text);
  int64_t n = Arg_GetIntRounded(args, 1);
  if (n < 1) n = 1;
  if (chars.empty() || n > int64_t(chars.size())) return Value_SetString(result, "");
  // The entry holds bytes, not characters, so a multi-byte character is copied whole: character 2
  // of "aéb" is two bytes from offset 1.
  const auto [at, len] = chars[size_t(n - 1)];
  Value_SetString(result, text.substr(at, len).c_str());
}

// The code point of character n, with the same index rule as F_StringCharAt, but -1 marks a
// position past the end or an empty text.
BUILTIN(F_StringOrdAt) {
  const std::string text = TextArg(args, 0);
  const auto chars = Characters(text);
  int64_t n = Arg_GetIntRounded(args, 1);
  if (n < 1) n = 1;
  if (chars.empty() || n > int64_t(chars.size())) return Value_SetReal(result, -1);
  const char* p = text.c_str() + chars[size_t(n - 1)].first;
  Value_SetReal(result, UTF8_Decode(&p));
}

// Byte n (1-based; below 1 the first), 0 past the end: the text is read in
// place, only as far as byte n.
BUILTIN(F_StringByteAt) {
  const char* text = Arg_GetString(args, 0);
  int64_t n = Arg_GetIntRounded(args, 1);
  if (n < 1) n = 1;
  // For "abc" and n 5, strnlen gives 3, which is below 5, so the answer is 0.
  if (!text || n > int64_t(strnlen(text, size_t(n)))) return Value_SetReal(result, 0);
  Value_SetReal(result, static_cast<unsigned char>(text[n - 1]));
}

// The text count times; at most 16 MB of text.
BUILTIN(F_StringRepeat) {
  const std::string text = TextArg(args, 0);
  int64_t n = Arg_GetIntRounded(args, 1);
  if (n < 0) n = 0;
  // An empty text is tested first because its size is the divisor. The division rounds down, so
  // only whole copies are kept: a 3-byte text repeats at most 5592405 times.
  if (!text.empty() && n > int64_t((16u << 20) / text.size())) n = int64_t((16u << 20) / text.size());
  std::string out;
  out.reserve(text.size() * size_t(n));
  for (int64_t i = 0; i < n; ++i) out += text;
  Value_SetString(result, out.c_str());
}

// string_insert(sub, text, index): sub before character index (1-based).
BUILTIN(F_StringInsert) {
  const std::string sub = TextArg(args, 0), text = TextArg(args, 1);
  const auto chars = Characters(text);
  int64_t n = Arg_GetIntRounded(args, 2);
  // An index past the end is pulled to one after the last character, which appends: for "abc",
  // index 9 becomes 4. Below 1 it inserts at the front.
  n = std::clamp<int64_t>(n, 1, int64_t(chars.size()) + 1);
  const size_t at = size_t(n - 1) < chars.size() ? chars[size_t(n - 1)].first : text.size();
  Value_SetString(result, (text.substr(0, at) + sub + text.substr(at)).c_str());
}

// Filters byte by byte: "a1-b" becomes "ab", or "a1b" when digits is true. The unsigned cast is
// required, since the ctype functions are undefined for negative char values.
template <bool digits>
BUILTIN(Letters) {
  std::string out;
  for (char c : TextArg(args, 0))
    if (std::isalpha(static_cast<unsigned char>(c)) || (digits && std::isdigit(static_cast<unsigned char>(c))))
      out += c;
  Value_SetString(result, out.c_str());
}


}  // namespace

void Function_MathMore_Register() {
  // The last field is the argument count; -1 marks the routines that read argc themselves. The
  // others index args without checking argc, so their count must cover the highest index they
  // read.
  static const BuiltinEntry entries[] = {
      {"floor", Unary<Floor>, 1},
      {"frac", Unary<Frac>, 1},
      {"sqr", Unary<Sqr>, 1},
      {"sqrt", F_Sqrt, 1},
      {"power", F_Power, 2},
      {"exp", Unary<Exp>, 1},
      {"ln", Logarithm<Ln>, 1},
      {"log2", Logarithm<Log2>, 1},
      {"log10", Logarithm<Log10>, 1},
      {"logn", F_LogN, 2},
      {"tan", Unary<Tan>, 1},
      {"arcsin", Arc<ArcSin>, 1},
      {"arccos", Arc<ArcCos>, 1},
      {"arctan", Unary<ArcTan>, 1},
      {"arctan2", F_ArcTan2, 2},
      {"radtodeg", Unary<RadToDeg>, 1},
      {"random_range", F_RandomRange, 2},
      {"irandom_range", F_IRandomRange, 2},
      {"choose", F_Choose, -1},
      {"random_set_seed", F_RandomSetSeed, 1},
      {"random_get_seed", F_RandomGetSeed, 0},
      {"randomize", F_Randomize, 0},
      {"mean", F_Mean, -1},
      {"median", F_Median, -1},
      {"is_array", F_IsArray, 1},
      {"string_upper", F_StringUpper, 1},
      {"string_lower", F_StringLower, 1},
      {"string_char_at", F_StringCharAt, 2},
      {"string_ord_at", F_StringOrdAt, 2},
      {"string_byte_at", F_StringByteAt, 2},
      {"string_repeat", F_StringRepeat, 2},
      {"string_insert", F_StringInsert, 3},
      {"string_letters", Letters<false>, 1},
      {"string_lettersdigits", Letters<true>, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

/*
 * Computes the script's unary and binary operators on real and string values, in place: the result
 * overwrites the operand, for a binary operator the left one. The two public functions dispatch on
 * the lexer's token code and check the value kinds, handing comparisons, text joining and text
 * repetition to the helpers above them. An error goes through Fail, which reports it and supplies
 * the false that is returned, before the operand has been changed. The functions keep no state of
 * their own between calls.
 */
#include "Code/Code_Tree_Operator.h"

#include <cmath>
#include <cstring>

#include "Base/Base_String.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Services.h"
#include "Platform/MemoryManager.h"

namespace {

bool IsReal(const ScriptValue* v) { return v->kind == VALUE_REAL; }
bool IsString(const ScriptValue* v) { return v->kind == VALUE_STRING; }

bool Fail(CCode* code, int32_t position, const char* message) {
  Code_ReportError(code, position, message);
  return false;
}

size_t TextLength(const char* text) { return text ? std::strlen(text) : 0; }

// Byte order of texts as unsigned bytes; a null text is the empty text.
int CompareTexts(const char* a, const char* b) {
  int d = std::strcmp(a ? a : "", b ? b : "");
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

bool Compare(CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue* right) {
  // Mixed kinds are an error even for equality, so 1 == "1" fails instead of giving false.
  if (left->kind != right->kind) return Fail(code, position, "Cannot compare arguments.");
  double d;
  if (IsString(left))
    d = CompareTexts(left->str, right->str);
  else
    d = left->real - right->real;  // no tolerance: reals compare exactly
  bool result = false;
  // With a NaN operand d is NaN as well, and then only the not-equal case gives true.
  switch (op) {
    case TOKEN_ASSIGN:
    case TOKEN_EQUAL: result = d == 0; break;
    case TOKEN_NOT_EQUAL: result = d != 0; break;
    case TOKEN_LESS: result = d < 0; break;
    case TOKEN_LESS_EQUAL: result = d <= 0; break;
    case TOKEN_GREATER_EQUAL: result = d >= 0; break;
    case TOKEN_GREATER: result = d > 0; break;
    default: break;
  }
  // left may still be a string here, so its kind has to become real too; writing left->real alone
  // would not do that.
  Value_SetReal(left, result ? 1 : 0);
  return true;
}

// left = left text followed by right text, through the runtime's string
// join (the left block grows). Two empty texts give the empty string (no
// text).
void Concatenate(ScriptValue* left, const ScriptValue* right) {
  char* joined = String_ConcatMany(left->str, left->str, right->str);
  if (!joined) {
    MemoryManager_Free(left->str);  // the join leaves an all-empty block as it was
    joined = nullptr;
  }
  left->str = joined;
}

// left = the right text repeated round(left) times.
void Repeat(ScriptValue* left, const ScriptValue* right) {
  // Halves round to even, so 2.5 * "ab" gives "abab" and 3.5 * "ab" gives four copies. NaN becomes
  // INT32_MIN and so takes the path for counts that are not positive.
  int32_t n = Code_Operator_Round(left->real);
  size_t length = TextLength(right->str);
  char* text = nullptr;
  if (n > 0 && length > 0) {
    size_t total = static_cast<size_t>(n) * length;
    // The block can come uncleared because the copies fill bytes 0 to total - 1 and the terminator
    // takes the last one: three times "ab" needs 6 + 1 bytes.
    text = static_cast<char*>(MEM_ALLOC_NOCLEAR(total + 1));
    for (int32_t k = 0; k < n; ++k) std::memcpy(text + static_cast<size_t>(k) * length, right->str, length);
    text[total] = '\0';
  }
  // left takes over the block, so it is not freed here. text is still null when the count is not
  // positive or the right text is empty, and that is the empty string.
  Value_SetStringOwned(left, text);
}

// The default stands for shift right; the one caller passes nothing but the five bitwise codes.
const char* BitwiseTypeMessage(int32_t op) {
  switch (op) {
    case TOKEN_BIT_OR: return "Wrong type of arguments for |.";
    case TOKEN_BIT_AND: return "Wrong type of arguments for &.";
    case TOKEN_BIT_XOR: return "Wrong type of arguments for ^.";
    case TOKEN_SHIFT_LEFT: return "Wrong type of arguments for <<.";
    default: return "Wrong type of arguments for >>.";
  }
}

}  // namespace

bool Code_Operator_Unary(CCode* code, int32_t position, int32_t op, ScriptValue* value) {
  if (!IsReal(value)) return Fail(code, position, "Wrong type of arguments to unary operator.");
  switch (op) {
    // Truth starts at 0.5, so not 0.4 is 1 and not 0.5 is 0; NaN counts as false and gives 1.
    case TOKEN_NOT: value->real = Code_Operator_IsTrue(value->real) ? 0 : 1; return true;
    case TOKEN_PLUS: return true;
    case TOKEN_MINUS: value->real = -value->real; return true;  // flips the sign bit, 0 gives -0
    // The operand is rounded before its bits are flipped: 2.5 becomes 2, and the result is -3.
    case TOKEN_BIT_NOT: value->real = static_cast<double>(~Code_Operator_Round(value->real)); return true;
    default: return Fail(code, position, "Internal error: unknown unary operator.");
  }
}

bool Code_Operator_Binary(CCode* code, int32_t position, int32_t op, ScriptValue* left, const ScriptValue* right) {
  bool reals = IsReal(left) && IsReal(right);
  switch (op) {
    case TOKEN_ASSIGN:
    case TOKEN_EQUAL:
    case TOKEN_NOT_EQUAL:
    case TOKEN_LESS:
    case TOKEN_LESS_EQUAL:
    case TOKEN_GREATER_EQUAL:
    case TOKEN_GREATER:
      return Compare(code, position, op, left, right);

    case TOKEN_AND:
    case TOKEN_OR:
    case TOKEN_XOR: {
      if (!reals) {
        return Fail(code, position,
                    op == TOKEN_AND  ? "Wrong type of arguments for &&."
                    : op == TOKEN_OR ? "Wrong type of arguments for ||."
                                     : "Wrong type of arguments for ^^.");
      }
      // Both operands are already values, so nothing is short-circuited here. Exclusive or
      // compares the truths, not the numbers: 0.4 ^^ 0.5 is false against true and gives 1, while
      // 2 ^^ 3 gives 0.
      bool a = Code_Operator_IsTrue(left->real);
      bool b = Code_Operator_IsTrue(right->real);
      bool r = op == TOKEN_AND ? (a && b) : op == TOKEN_OR ? (a || b) : (a != b);
      left->real = r ? 1 : 0;
      return true;
    }

    case TOKEN_PLUS:
      if (reals) {
        left->real = left->real + right->real;
        return true;
      }
      if (IsString(left) && IsString(right)) {
        Concatenate(left, right);
        return true;
      }
      // A string and a real are not converted to each other, so "a" + 1 ends here.
      return Fail(code, position, "Wrong type of arguments to +.");

    case TOKEN_MINUS:
      if (!reals) return Fail(code, position, "Wrong type of arguments to -.");
      left->real = left->real - right->real;
      return true;

    case TOKEN_TIMES:
      if (reals) {
        left->real = left->real * right->real;
        return true;
      }
      // The count has to be on the left: 3 * "ab" repeats the text, "ab" * 3 is an error.
      if (IsReal(left) && IsString(right)) {
        Repeat(left, right);
        return true;
      }
      return Fail(code, position, "Wrong type of arguments to *.");

    case TOKEN_DIVIDE:
      if (!reals) return Fail(code, position, "Wrong type of arguments to /.");
      // Only an exact zero (or -0) is refused; unlike div, a small divisor such as 0.5 is divided
      // by as it is.
      if (right->real == 0) return Fail(code, position, "Division by 0.");
      left->real = left->real / right->real;
      return true;

    case TOKEN_DIV: {
      if (!reals) return Fail(code, position, "Wrong type of arguments to div.");
      // A divisor of magnitude below 1 truncates to 0: that is a division
      // by 0 as well, not an integer division by zero.
      int32_t divisor = Code_Operator_Truncate(right->real);
      if (right->real == 0 || divisor == 0) return Fail(code, position, "Division by 0.");
      // In 64 bits, so that -2147483648 div -1 gives 2147483648.
      int64_t quotient = static_cast<int64_t>(Code_Operator_Truncate(left->real)) / divisor;
      // Both sides lost their fractions before the division, so 7.9 div 2.9 is 7 / 2 and gives 3,
      // and -7 div 2 gives -3.
      left->real = static_cast<double>(quotient);
      return true;
    }

    case TOKEN_MOD: {
      if (!reals) return Fail(code, position, "Wrong type of arguments to mod.");
      if (right->real == 0) return Fail(code, position, "Modulo by 0.");
      // The remainder is built from the truncated quotient, so it keeps fractions and takes the
      // left operand's sign: 5.5 mod 2 has q = 2.75, t = 2 and gives 1.5; -7 mod 3 has t = -2 and
      // gives -1.
      double q = left->real / right->real;
      int32_t t = Code_Operator_Truncate(q);
      left->real = left->real - right->real * t;
      return true;
    }

    case TOKEN_BIT_OR:
    case TOKEN_BIT_AND:
    case TOKEN_BIT_XOR:
    case TOKEN_SHIFT_LEFT:
    case TOKEN_SHIFT_RIGHT: {
      if (!reals) return Fail(code, position, BitwiseTypeMessage(op));
      int32_t a = Code_Operator_Round(left->real);
      int32_t b = Code_Operator_Round(right->real);
      int32_t r;
      switch (op) {
        case TOKEN_BIT_OR: r = a | b; break;
        case TOKEN_BIT_AND: r = a & b; break;
        case TOKEN_BIT_XOR: r = a ^ b; break;
        // Shifting as unsigned avoids overflow of a signed value. Only the low five bits of the
        // count matter: 1 << 33 shifts by 1 and gives 2.
        case TOKEN_SHIFT_LEFT: r = static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)); break;
        default: r = a >> (b & 31); break;  // copies the sign bit in
      }
      left->real = static_cast<double>(r);
      return true;
    }

    default:
      return Fail(code, position, "Internal error: unknown binary operator.");
  }
}

#include "Code/Code_Compiled.h"

#include "Variable/Variable_Names.h"

namespace cvx {

namespace {

// A real as the 64-bit integer the integer operators use (NaN and values
// out of range as INT64_MIN).
int64_t Int(double d) { return Real_ToInt64(d); }

}  // namespace

void VarRef::ReportReadOnly(int32_t id) {
  Runtime_Error("Variable set failed %s - read only variable?", Code_Variable_GetName(id));
}

double Div(double a, double b) {
  // A divisor between -1 and 1 truncates to 0: a division by zero too.
  if (Real_ToInt32(b) == 0) {
    Runtime_Error("DoRem :: Divide by zero");
    return 0.0;
  }
  int64_t x = Int(a), y = Int(b);
  if (y == -1) return -static_cast<double>(x);  // INT64_MIN / -1 would trap
  return static_cast<double>(x / y);
}

double BitAnd(double a, double b) { return static_cast<double>(Int(a) & Int(b)); }
double BitOr(double a, double b) { return static_cast<double>(Int(a) | Int(b)); }
double BitXor(double a, double b) { return static_cast<double>(Int(a) ^ Int(b)); }
double BitNot(double a) { return static_cast<double>(~Int(a)); }

double Shl(double a, double b) {
  uint32_t count = static_cast<uint32_t>(Int(b)) & 0xFF;
  if (count >= 64) return 0.0;
  return static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(Int(a)) << count));
}

double Shr(double a, double b) {
  uint32_t count = static_cast<uint32_t>(Int(b)) & 0xFF;
  int64_t x = Int(a);
  if (count >= 64) return x < 0 ? -1.0 : 0.0;
  return static_cast<double>(x >> count);
}

bool ExtensionIndexValid(int index) {
  if (index >= FUNCTION_EXTENSION_BASE && Code_Function_GetArgCount(index) != FUNCTION_NO_ARGC) return true;
  Runtime_Error("call to unknown extension function %d", index);
  return false;
}

}  // namespace cvx

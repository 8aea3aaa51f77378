// The editors' number text: string2 writes a field into its box with a fixed
// number of decimals, real2 reads a box's text back, cutting (not rounding)
// the digits after the given number of decimals.
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

// (value, decimals): string_format(value, 1, decimals); a text unchanged.
CVX_SCRIPT(string2) {
  return Return(res, Builtin(self, other, vxf_string_format, Argument(argc, args, 0), 1, Argument(argc, args, 1)));
}

// (text, decimals): the number the text denotes, reading at most decimals
// characters after the first point.
CVX_SCRIPT(real2) {
  Local text = Argument(argc, args, 0);
  if (text.Value().Kind() != VALUE_STRING) return Return(res, Builtin(self, other, vxf_real, text));
  const double p = Num(Builtin(self, other, vxf_string_pos, ".", text));
  if (p == 0) return Return(res, Builtin(self, other, vxf_real, text));
  const double length = Num(Builtin(self, other, vxf_string_length, text));
  const double n = std::min(Num(Argument(argc, args, 1)), length - p);
  Local whole = Builtin(self, other, vxf_string_copy, text, 1, p - 1);
  double s = Num(Builtin(self, other, vxf_real, Builtin(self, other, vxf_string_digits, whole)));
  if (n > 0) {
    Local fraction = Builtin(self, other, vxf_string_copy, text, p + 1, n);
    double b = Num(Builtin(self, other, vxf_real, Builtin(self, other, vxf_string_digits, fraction)));
    for (int32_t i = Repeat(n); i > 0; --i) b /= 10;
    s += b;
  }
  // Negative when the first character that is not a blank is "-".
  const char* c = text.Value().str ? text.Value().str : "";
  while (*c && static_cast<unsigned char>(*c) <= 32) ++c;
  return Return(res, *c == '-' ? -s : s);
}

bool widgets::BindNumberBox(CObjInstance** self, CObjInstance** other, double box, double current, int decimals,
                            double* value) {
  Tgt b = box;
  if (Truth(SlotOf(b, instance::isFocus))) {
    if (!Truth(SlotOf(b, instance::Edited))) return false;
    *value = Num(Call(cvx_Script_real2, self, other, SlotOf(b, instance::Value), decimals));
    return InRange(box, *value);
  }
  SlotOf(b, instance::Value) = Call(cvx_Script_string2, self, other, current, decimals);
  return false;
}

bool widgets::BoxCommitted(double box) {
  Tgt b = box;
  return Truth(SlotOf(b, instance::Decide)) && Truth(SlotOf(b, instance::Edited));
}

void widgets::SetRange(double box, double lo, double hi) {
  Tgt b = box;
  SlotOf(b, instance::MinValue) = lo;
  SlotOf(b, instance::MaxValue) = hi;
}

bool widgets::InRange(double box, double value) {
  Tgt b = box;
  return value >= Num(SlotOf(b, instance::MinValue)) && value <= Num(SlotOf(b, instance::MaxValue));
}

// The typed-integer codec of the rig and stage files: a number in 1, 2 or 4
// big-endian bytes, unsigned or with a fixed bias, one extension call per
// byte.
#include <cmath>

#include "Files/Files_Common.h"
#include "Files/Files_Format.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_bin_read_byte);
VX_USE_EXTENSION(FS_file_bin_write_byte);

namespace {

// The selector truncated toward zero; -1 when it is not one of 0 to 5.
int Selector(const ScriptValue& v) {
  double s = std::trunc(Num(v));
  return s >= 0 && s <= 5 ? int(s) : -1;
}

// A real truncated toward zero to 64 bits (NaN and the unrepresentable give 0).
int64_t Whole(double d) { return std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(d) : 0; }

int Width(int selector) { return selector == 0 || selector == 3 ? 1 : selector == 1 || selector == 4 ? 2 : 4; }

double Bias(int selector) {
  return selector == 3 ? double(files::kBias3) : selector == 4 ? double(files::kBias4) : selector == 5 ? double(files::kBias5) : 0;
}

}  // namespace

// readBinaryValue(file, selector)
CVX_SCRIPT(readBinaryValue) {
  const ScriptValue& file = Argument(argc, args, 0);
  const int selector = Selector(Argument(argc, args, 1));
  // 1. No byte for an unknown selector.
  if (selector < 0) return Return(res, c_NULL);
  // 2. One byte, as the extension gives it.
  if (selector == 0) return Return(res, Ext(self, other, vxe_FS_file_bin_read_byte, file));
  // 3. Every byte but the last shifted into an integer sum; the last added as a real.
  const int width = Width(selector);
  int64_t high = 0;
  for (int i = 0; i < width - 1; ++i)
    high += Whole(Num(Ext(self, other, vxe_FS_file_bin_read_byte, file))) << (8 * (width - 1 - i));
  double value = double(high) + Num(Ext(self, other, vxe_FS_file_bin_read_byte, file));
  // 4. The bias of the signed widths.
  return Return(res, value - Bias(selector));
}

// writeBinaryValue(file, value, selector)
CVX_SCRIPT(writeBinaryValue) {
  const ScriptValue& file = Argument(argc, args, 0);
  const int selector = Selector(Argument(argc, args, 2));
  // 1. Nothing for an unknown selector.
  if (selector < 0) return res;
  // 2. The bias, by the scripts' addition (a string is a fatal error).
  Local value = Argument(argc, args, 1);
  if (selector >= 3) value = Add(value, Bias(selector));
  // 3. The one-byte widths hand the value to the extension as it is.
  if (selector == 0 || selector == 3) {
    Ext(self, other, vxe_FS_file_bin_write_byte, file, value);
    return res;
  }
  // 4. The others: truncated, most significant byte first, each masked.
  const int64_t t = Whole(Num(value));
  const int width = Width(selector);
  for (int i = width - 1; i >= 0; --i) Ext(self, other, vxe_FS_file_bin_write_byte, file, double((t >> (8 * i)) & 255));
  return res;
}

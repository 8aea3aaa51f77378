#pragma once
// The arithmetic rules of the machine's binary instructions on reals and
// 32-bit integers, in one place for the instructions (VM_Values.cpp) and the
// block programs (VM_BlockRun.cpp), so that both compute the same.
#include <cmath>
#include <cstdint>

// Truncation toward zero without undefined behaviour (NaN gives 0, values
// out of range the limits).
inline int64_t VM_Trunc64(double d) {
  if (!(d == d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Division by zero as div and mod see a real right operand (an integer one
// converted exactly: zero only for 0), and as rem sees it (any magnitude
// below 1, and NaN).
inline bool VM_RealDivideByZero(double b) { return std::fabs(b) < 1e-10; }
inline bool VM_RealRemByZero(double b) { return std::fabs(b) < 1.0 || !(b == b); }

// rem on reals: the integer quotient of both sides truncated, as a real.
inline double VM_RealRem(double a, double b) {
  const int64_t x = VM_Trunc64(a), y = VM_Trunc64(b);
  return y == -1 ? -static_cast<double>(x) : static_cast<double>(x / y);
}
// mod on reals: the C library's fmod, whose result is exact; for whole
// operands within 2^53 the integer remainder is that same value (the sign
// of the left operand, -0.0 included), without fmod's long division.
inline double VM_RealMod(double a, double b) {
  constexpr double kWhole = 9007199254740992.0;  // 2^53
  if (std::fabs(a) < kWhole && std::fabs(b) < kWhole) {
    const int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
    if (static_cast<double>(x) == a && static_cast<double>(y) == b && y != 0) {
      const double r = static_cast<double>(x % y);
      return r == 0 ? std::copysign(0.0, a) : r;
    }
  }
  return std::fmod(a, b);
}

// div and rem of 32-bit integers (b not 0): -2147483648 by -1 wraps.
inline int32_t VM_IntDivide(int32_t a, int32_t b) {
  return b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
}
inline int32_t VM_IntMod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// Shifts: a 64-bit shift uses the count's low 8 bits (64 and more give 0,
// or the sign for shr), a 32-bit shift the count modulo 32; shr is
// arithmetic.
inline int64_t VM_Shift64(int64_t value, uint32_t count, bool left) {
  count &= 0xFFu;
  if (count >= 64) return left ? 0 : (value < 0 ? -1 : 0);
  return left ? static_cast<int64_t>(static_cast<uint64_t>(value) << count) : value >> count;
}
inline int32_t VM_Shift32(int32_t value, uint32_t count, bool left) {
  count &= 31u;
  return left ? static_cast<int32_t>(static_cast<uint32_t>(value) << count) : value >> count;
}
// A real shift count: truncated, its low 32 bits.
inline uint32_t VM_RealCount(double d) { return static_cast<uint32_t>(VM_Trunc64(d)); }

// A comparison of two integers or bools by its mask (VM_CompareMask: 1
// below, 2 equal, 4 above), exactly.
inline bool VM_CompareIntegers(uint32_t mask, int32_t a, int32_t b) {
  const int outcome = a < b ? 1 : a == b ? 2 : 4;
  return (mask & static_cast<uint32_t>(outcome)) != 0;
}

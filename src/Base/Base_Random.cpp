/*
 * Holds one process-wide WELL512a state, sixteen words and an index, and turns its 32-bit draws
 * into bounded integers, reals and 63-bit numbers. The bounded helpers draw before they look at
 * their argument, so an argument such as 0 still moves the sequence on by the usual number of
 * draws.
 */
#include "Base/Base_Random.h"

namespace {

struct Well512 {
  uint32_t state[16];
  uint32_t index;
};

uint32_t LcgBits(uint32_t x) { return ((x * 214013u + 2531011u) >> 16) & 0x7FFFu; }

// Each word comes from the word before it (the 15 extracted bits, not the
// full LCG value): see docs/decisions.md.
Well512 MakeSeeded(uint32_t seed) {
  Well512 w{};
  uint32_t x = seed;
  for (uint32_t& word : w.state) {
    // With seed 0 the first two words are 38 and 162.
    x = LcgBits(x);
    word = x;
  }
  w.index = 0;
  return w;
}

struct State {
  Well512 well = MakeSeeded(0);
};
State s;

}  // namespace

void Random_Seed(uint32_t seed) { s.well = MakeSeeded(seed); }

RandomState Random_GetState() {
  RandomState out;
  for (int i = 0; i < 16; ++i) out.words[i] = s.well.state[i];
  out.index = s.well.index;
  return out;
}

void Random_SetState(const RandomState& state) {
  for (int i = 0; i < 16; ++i) s.well.state[i] = state.words[i];
  // Keeps the index inside the sixteen words, as Random_NextU32 reads w[i] unmasked.
  s.well.index = state.index & 15u;
}

uint32_t Random_NextU32() {
  uint32_t* w = s.well.state;
  uint32_t& i = s.well.index;
  uint32_t a = w[i];
  uint32_t c = w[(i + 13) & 15];
  uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
  c = w[(i + 9) & 15];
  c ^= (c >> 11);
  a = w[i] = b ^ c;
  uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
  // The index steps backwards, 0 wrapping to 15, so the word stored below is the next call's first
  // input.
  i = (i + 15) & 15;
  a = w[i];
  w[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
  return w[i];
}

int32_t Random_Int(int32_t n) {
  uint32_t r = Random_NextU32();
  if (n == 0) return 0;  // no division by zero
  // Negating as unsigned also handles INT32_MIN, whose magnitude 2^31 does not fit an int32_t.
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  return static_cast<int32_t>(r % m);
}

double Random_Real(double x) {
  uint32_t r = Random_NextU32();
  return x * static_cast<double>(r) / 4294967296.0;
}

uint64_t Random_Next63() {
  // Separate statements fix which draw is the high half; the mask keeps bit 63 clear, so
  // Random_IRandom's signed cast stays non-negative.
  uint64_t hi = Random_NextU32() & 0x7FFFFFFFu;
  uint64_t lo = Random_NextU32();
  return (hi << 32) | lo;
}

int64_t Random_IRandom(int64_t n) {
  int64_t r = static_cast<int64_t>(Random_Next63());
  if (n == -1) return 0;  // no division by zero
  // Unsigned, since n + 1 would overflow for INT64_MAX.
  if (n >= 0) return static_cast<int64_t>(static_cast<uint64_t>(r) % (static_cast<uint64_t>(n) + 1));
  // The remainder takes the sign of r, so n = -5 divides by -4 and gives 0 to 3.
  return r % (n + 1);
}

#pragma once
// The run's one random generator: WELL512a. Every random draw of the runtime
// (scripts' random built-ins, list and grid shuffles, effects) takes from it.
// It is seeded with seed 0 at start-up and again at the start of every game
// run (a restart in the same process too), and nothing in the game reseeds
// it, so every run draws the same sequence.
#include <cstdint>

// Reseeds: word 0 from seed, each further word from the word before, each as
// bits 16..30 of x * 214013 + 2531011; the index restarts at 0.
void Random_Seed(uint32_t seed);
// The generator's whole state, to keep and put back (saved games).
struct RandomState {
  uint32_t words[16];
  uint32_t index;  // 0..15
};
RandomState Random_GetState();
// A state whose index is 16 or more takes index modulo 16.
void Random_SetState(const RandomState& state);
// The next 32-bit draw.
uint32_t Random_NextU32();
// The next draw modulo |n| (unsigned division); 0 when n is 0. One draw.
int32_t Random_Int(int32_t n);
// x times the next draw divided by 2^32: in [0, x) for x above 0, in (x, 0]
// below 0, 0 for x 0. One draw, whatever x is.
double Random_Real(double x);
// Two draws as one 63-bit number: the first draw's low 31 bits above the
// second draw's 32 bits.
uint64_t Random_Next63();
// A whole number from 0 to n inclusive for n of 0 or more: Random_Next63()
// modulo n + 1 (signed, so n below -1 gives 0 to -n - 2, and n = -1 gives 0
// rather than dividing by zero). Two draws.
int64_t Random_IRandom(int64_t n);

#pragma once
// The run's one random generator: WELL512a. Every random draw of the runtime
// (scripts' random built-ins, list and grid shuffles) takes from it.
#include <cstdint>

// Reseeds: word 0 from seed, each further word from the one before, each as
// bits 16..30 of x * 214013 + 2531011; the index restarts at 0.
void Random_Seed(uint32_t seed);
// The next 32-bit draw.
uint32_t Random_NextU32();
// The next draw modulo |n| (unsigned division); 0 when n is 0.
int32_t Random_Int(int32_t n);

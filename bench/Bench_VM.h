#pragma once
// The bytecode machine's benchmark world (Bench_VM.cpp): the scripts every
// program may call, the instances of objects 0 (10,000) and 1 (the 40 tasks
// of Dispatch, `kind` = their number mod 4), the objects from 2 on (obj_body,
// obj_node, ...) of the instance programs, whose instances live in a room of
// the runner, and a run of a program as self that checks its result (the
// instances it destroyed are freed after it).
#include <benchmark/benchmark.h>

#include <cstddef>

// Compiles text once and runs it every iteration; the run must give the
// real expected (or, with expectedLength, a string of that length).
void VMBench_Run(benchmark::State& state, const char* text, double expected, size_t expectedLength = 0);

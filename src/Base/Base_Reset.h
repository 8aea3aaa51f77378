#pragma once
// The base services' state back to that of a new process: the profiler's
// probes off and empty (the profiler, Debug/Debug_Profiler.h, is shut down
// first), the random generator at seed 0 as at start-up, ini files read and
// written as plain files. A game's restart needs none of it (each run
// reseeds the generator, the file built-ins put their ini access in and take
// it out, the profiler registers itself when it starts); the tests and the
// data-file fuzz target call it.
void Base_Reset();

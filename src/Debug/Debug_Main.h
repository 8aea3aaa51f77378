#pragma once
// The profiler, the remote debugger and the bytecode machine's set-up as the
// frame loop, start-up and shutdown call them; empty until they are built.
// The debugger never holds the game here (nothing opens its server).
extern bool Debug_Paused;  // the debugger holds the game

void Profiler_FrameStart();
void Profiler_FrameEnd();
void Profiler_BeginStep();
void Profiler_EndStep();
void Profiler_DumpAtExit();
void Profiler_Shutdown();
void Debug_Poll();
void DebugOverlay_PrintFpsStats();

void VM_Init();
void VM_FreeInstanceList();

#pragma once
// The bytecode machine's side of the remote debugger: the breakpoint table
// (break words planted into live code and lifted again), the machine's
// start-up and shutdown ("VM Init"), the per-instruction hook (poll
// cadence, stepping rule, breaks) and watch evaluation.
#include <cstdint>

#include "Value/Value_Main.h"

struct VMFrame;
struct VMBuffer;

constexpr int32_t VM_BREAKPOINT_COUNT = 255;
constexpr uint32_t VM_POLL_INSTRUCTIONS = 20000;
constexpr int64_t VM_POLL_INTERVAL_US = 500000;

void VM_Init();
void VM_FreeInstanceList();

// An address is accepted only where it starts an instruction of a code
// block the game holds (the blocks the structure packet reports). Adding,
// deleting and clearing lift planted words first and plant them again after,
// so no saved word is ever lost.
bool VM_AddBreakpoint(uint64_t address);
bool VM_DeleteBreakpoint(uint64_t address);
void VM_ClearBreakpoints();
// Plants the break word at every entry (entries whose code has gone are
// dropped) / writes the saved words back, last entry first. Each does nothing
// when the words are already in that state.
void VM_InsertBreakpoints();
void VM_RemoveBreakpoints();
int32_t VM_BreakpointCount();
bool VM_BreakpointsPlanted();
// Whether the address starts an instruction of live code (words lifted).
bool VM_IsInstructionStart(uint64_t address);
// The code block of live code holding an address, or null.
const VMBuffer* VM_FindLiveCode(const void* address);

// Hooks the debugger into the machine's loop (while a debugger server
// exists) or out of it.
void VM_SetDebugging(bool on);

// Runs a watch's (already patched and checked) code with the frame that was
// current, or a default instance; "Unable to evaluate" when it fails.
void Debug_EvaluateWatch(const VMBuffer* code, ScriptValue* value);
// The source line of a frame's current instruction, -1 without one.
int32_t VM_FrameLine(const VMFrame* frame);

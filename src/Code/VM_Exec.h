#pragma once
// The bytecode machine: a stack machine over the format of VM_Format.h. A
// run takes a heap stack block that grows (up to VM_STACK_LIMIT bytes) and
// keeps script calls inside its own frame: a call leaves a call record on
// the machine's stack and switches the frame to the callee, so recursion in
// scripts never recurses natively. Runs nest only through built-ins that run
// other code, at most CODE_MAX_RUN_NESTING deep.
//
// Errors are fatal: the text goes to the error handler (the runner's ends
// the process; a test world records it), and the run stops at once with its
// calls unwound.
#include <cstdint>

#include "Value/Value_Main.h"
#include "Code/VM_Format.h"
#include "Platform/Platform_AreaState.h"

struct CObjInstance;
struct VMStep;

// What a run needs of a code unit.
struct VMCode {
  const VMBuffer* code;
  const VMBuffer* debugInfo;
  const char* source;
  const char* name;
  int32_t codeIndex = -1;  // the profiler's id
};

struct VMFrame {
  uint8_t* stackBase;
  uint8_t* frameBase;
  // From locals to name: what a script call keeps of the caller and (from
  // code on) what the callee's call target gives, copied as blocks
  // (VM_Call.h); keep the order.
  void* locals;  // the running code's locals (made at the first write), or null
  CObjInstance* self;
  CObjInstance* other;
  const uint8_t* code;
  const VMBuffer* codeBuffer;
  const VMStep* steps;  // the code's pre-decoded steps (VM_Decode.h), or null
  const VMBuffer* debugInfo;
  const char* source;
  const char* name;
  int32_t stackSize;
  int32_t operandSize;
  int32_t pc;
  int32_t callDepth;
  int32_t codeLength;
  int32_t instrOffset;
  // Ours: the previous stack blocks (freed when the run ends), the error
  // state and how the run ended.
  void* oldBlocks;
  bool failed;
  bool exited;    // ended by exit at call depth 0: no result
  bool returned;  // ended by ret at call depth 0
  int32_t argCountAtEntry;
};

// The profiler's sections around the built-ins bytecode calls (group 0, by
// function index) and around script calls and runs (group 1, by code index);
// opened and closed only while *VM_ProfilerSampling is set. Unset: none.
struct VMProfilerHooks {
  const bool* sampling = nullptr;
  void (*begin)(int group, int id) = nullptr;
  void (*end)() = nullptr;
  bool operator==(const VMProfilerHooks&) const = default;
};

// The machine's switches and flags (each is said below, where it is read),
// read directly (the loop reads them on every instruction or branch) and
// written only through the machine's own functions; Code_Reset
// (Code_Record.h) assigns a fresh record.
struct CodeMachine {
  VMFrame* currentFrame = nullptr;
  bool trace = false;
  bool listing = false;
  uint32_t branchCount = 0;
  uint32_t watchTicks = 0;
  bool debugActive = false;
  void (*debugHook)(VMFrame* frame) = nullptr;
  VMProfilerHooks profiler;
  bool watchMode = false;
  bool errorOccurred = false;
  bool operator==(const CodeMachine&) const = default;
};
extern AreaState<CodeMachine, "Code"> Code_Machine;

// The frame being executed (null between runs); read by the error report.
inline constexpr VMFrame* const& VM_CurrentFrame = Code_Machine->currentFrame;

// The stack's first block, the margin kept free below the top and the most
// it may grow to (it doubles as it grows).
constexpr int32_t VM_STACK_START = 16384;
constexpr int32_t VM_STACK_MARGIN = 1024;
constexpr int32_t VM_STACK_LIMIT = 32 * 1024 * 1024;

// Runs code from offset 0 as self and other. On return, *result (when given)
// holds the value the run left (an expression's value, a return's value);
// it is untouched when the run left none. False when the run ended in an
// error.
bool VM_Exec(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code, ScriptValue* result,
             const VMBuffer* debugInfo, const char* source);

// Reports a machine error: the text goes to the error handler and the run
// stops. Returns null so that handlers can `return VM_Error(...)`.
[[gnu::format(printf, 2, 3)]] uint8_t* VM_Error(VMFrame* frame, const char* format, ...);

// Receives the text of every machine error. The default reports it as a
// fatal runtime error (Runtime_Error).
using VMErrorHandler = void (*)(const char* text);
void VM_SetErrorHandler(VMErrorHandler handler);
// Called every 4,096 branches so that long loops keep the window alive
// (null: nothing).
void VM_SetMessagePump(void (*pump)());

// The trace switch prints every run, built-in call and script call on the
// debug console; the listing switch lists each code unit before it runs.
inline constexpr const bool& VM_Trace = Code_Machine->trace;
inline constexpr const bool& VM_Listing = Code_Machine->listing;
void VM_SetTrace(bool on);
void VM_SetListing(bool on);
// Branches executed over the whole process.
inline constexpr const uint32_t& VM_BranchCount = Code_Machine->branchCount;
void VM_SetBranchCount(uint32_t count);
// The machine's record back to a new process's (Code_Reset): switches,
// counts, watch, debugger hook and profiler; the message pump, the error
// handler and the plain way are kept.
void VM_ResetMachine();
// Branch ticks of the watch being evaluated (reset before each).
inline constexpr const uint32_t& VM_WatchTicks = Code_Machine->watchTicks;

// ---- What the remote debugger asks of the machine -------------------------------
// While set, the loop calls VM_DebugHook before every instruction, with the
// frame's pc and instrOffset at that instruction; the hook may hold the game
// (a break) and may change the code's words (breakpoints lifted), which the
// loop then reads afresh.
inline constexpr const bool& VM_DebugActive = Code_Machine->debugActive;
inline constexpr void (*const& VM_DebugHook)(VMFrame* frame) = Code_Machine->debugHook;
// Sets both: active with a null hook runs the code word by word and calls
// nothing.
void VM_SetDebugHook(bool active, void (*hook)(VMFrame* frame));
// The machine's plain way: every instruction as its word, as while the
// debugger is active (no fused steps, blocks or regions), for the tests that
// check that those give what the words give. A game's start and the code
// area's reset keep it (the runner takes it from VX_VM_PLAIN at each start);
// VM_DebugActive is set while it is on.
void VM_SetPlain(bool on);
bool VM_Plain();
inline constexpr const VMProfilerHooks& VM_Profiler = Code_Machine->profiler;
void VM_SetProfiler(const VMProfilerHooks& hooks);
inline bool VM_Sampling() { return VM_Profiler.sampling && *VM_Profiler.sampling; }

// Watch mode: an error does not reach the error handler; the run stops and
// VM_ErrorOccurred is set.
inline constexpr const bool& VM_WatchMode = Code_Machine->watchMode;
inline constexpr const bool& VM_ErrorOccurred = Code_Machine->errorOccurred;
// Runs code as VM_Exec does, with the running code's locals taken from (and
// left in) *locals: a watch sees and keeps the locals of the code it looks at.
bool VM_ExecWithLocals(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code,
                       ScriptValue* result, void** locals);
// Evaluates a debugger's watch: runs code as VM_ExecWithLocals does in watch
// mode, with a fresh tick count and the error form off, then puts both
// switches back as they were. False when an error stopped it.
bool VM_ExecWatch(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code,
                  ScriptValue* result, void** locals);
// Ends the running code at its next branch tick without a report, as a watch
// that has run too long ends (VM_ErrorOccurred is set), and every later run
// at its first tick, until VM_ClearWatch: a bound on code that may never end.
void VM_CutOff();
// Watch mode off, its ticks and error flag cleared.
void VM_ClearWatch();

// One calling frame of the running code, innermost first.
struct VMCaller {
  const VMBuffer* code;
  int32_t pc;  // where the caller resumes
  CObjInstance* self;
  CObjInstance* other;
  int32_t argCount;
  const ScriptValue* args;  // the caller's argument slots; argSlots of them are kept
  int32_t argSlots;
  void* locals;
};
// The number of calling frames (at most the frame's call depth).
int32_t VM_CallerCount(const VMFrame* frame);
bool VM_GetCaller(const VMFrame* frame, int32_t index, VMCaller* out);
// Calls fn(id, value) for each local of a locals table (null: none).
void VM_ForEachLocal(const void* locals, void (*fn)(void* context, int32_t id, const ScriptValue* value),
                     void* context);

// Appends the machine's call stack (the running code and every caller, with
// their lines when known) to out.
void VM_DescribeStack(char* out, size_t size);

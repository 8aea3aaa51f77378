// libFuzzer target: a code buffer with its run-time strings, debug
// information and source text (Fuzz_BytecodeInput.h) through the checks a
// data file's or an extension's code gets (VM_Validate, VM_CheckStack with
// with-blocks), and, when they pass it, through the machine as an
// instance's code, error reports (which read the debug information and the
// source) included. A refusal must come without a memory error, and
// whatever passes must run without one: the checks are what stands between
// such bytes and the machine. A run is cut off after a bounded number of
// branches, as a loop that never ends is a program too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Record.h"
#include "Code/VM_Call.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Format.h"
#include "Fuzz_BytecodeInput.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Session/Session_State.h"
#include "Value/Value_Error.h"

namespace {

// The branch ticks (every 4096 branches) a run may take: then the machine's
// own bound on a watch that runs too long ends it. Two keep a loop that
// prints every time round to a few thousand lines.
constexpr int kTicks = 2;
int g_ticks = 0;

void CountTicks() {
  if (++g_ticks < kTicks) return;
  VM_CutOff();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  FuzzBytecode_RegisterBuiltins();
  // Errors are reported as in a game: with the call stack's lines, and
  // without leaving the process.
  Value_Error_SetStackProvider(VM_DescribeStack);
  Value_Error_SetShowErrors(false);
  Value_Error_SetExitTargetMode(true);
  VM_SetMessagePump(CountTicks);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzBytecodeInput in = FuzzBytecode_Read(data, size);
  VMBuffer* code = FuzzBytecode_Buffer(in.code);
  if (!code) return 0;
  code->stringBase = in.stringBase;
  if (!in.strings.empty()) {
    code->strings = static_cast<char**>(MEM_ALLOC(sizeof(char*) * in.strings.size()));
    for (const std::string& s : in.strings) code->strings[code->stringCount++] = String_Duplicate(s.c_str());
  }
  char error[256];
  const bool valid = VM_Validate(code, error, sizeof error);
  const bool checked = VM_CheckStack(code, error, sizeof error, true);
  // The walk starts with the validator's checks: it never passes what they refuse.
  if (checked && !valid) __builtin_trap();
  if (checked) {
    CCode unit(CODE_PROGRAM, in.source.c_str(), "fuzz");
    unit.m_bytecode = code;
    unit.m_debugInfo = FuzzBytecode_Buffer(in.debugInfo);
    unit.m_compiled = true;
    code = nullptr;  // the unit owns it now
    CObjInstance* self = new CObjInstance(0, 0, 100001, 0, false);
    g_ticks = 0;
    ScriptValue result = Value_MakeUndefined();
    Code_Execute(self, self, &unit, &result);
    ReleaseValue(&result);
    VM_ClearWatch();
    delete self;
  }
  delete code;
  // A fatal error asked for the game's end.
  Value_Error_Reset();
  Run_ClearRoomRequest();
  return 0;
}

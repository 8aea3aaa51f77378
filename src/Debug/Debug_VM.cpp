// Breakpoints planted in live bytecode, the machine's per-instruction hook
// while a debugger server exists (poll cadence, the stepping rule, breaks)
// and watch evaluation.
#include "Debug/Debug_VM.h"

#include <cstring>

#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Format.h"
#include "Code/VM_Internal.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_Wire.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"

namespace {

// One slot of the table. The saved word is the real instruction that VM_RemoveBreakpoints writes
// back, so it has to be read while the words are lifted.
struct Breakpoint {
  uint32_t saved;
  uint8_t* address;  // null: free
};
struct State {
  Breakpoint table[VM_BREAKPOINT_COUNT] = {};
  bool planted = false;
  // After a break the words stay lifted for the one instruction the break
  // stood in for; the next instruction plants them again.
  bool replant = false;
  int64_t lastPollCheck = 0;
  CObjInstance* watchInstance = nullptr;
  // Instructions since the last poll check.
  uint32_t instructionCounter = 0;
};
State s;
DebugRemoteShared& remote = VX_OWN(Debug_Remote);

uint8_t* AsPointer(uint64_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }

// Walks from the start of the block because instructions vary in length: one word, plus an operand
// when its operand bit is set. If the first instruction has an 8-byte operand, offsets 0 and 12
// match while 4 and 8 do not. The words must be lifted, or a planted break word would be measured
// in place of the real one.
bool StartsInstruction(const VMBuffer* code, int32_t offset) {
  for (int32_t at = 0; at < code->length;) {
    if (at == offset) return true;
    if (at > offset) return false;
    uint32_t word;
    std::memcpy(&word, code->data + at, 4);
    at += 4 + ((VM_Op(word) & VM_OPBIT_OPERAND) ? VM_OperandSize[VM_T1(word)] : 0);
  }
  return false;
}

// Edits of the table happen with the words lifted, whatever the caller's state.
template <class Edit>
void WithLifted(Edit edit) {
  // Words that were already lifted, as during a break, stay lifted, and an added entry then waits
  // for the next VM_InsertBreakpoints.
  const bool planted = s.planted;
  VM_RemoveBreakpoints();
  edit();
  if (planted) VM_InsertBreakpoints();
}

void Break(VMFrame*) {
  Profiler_SetPaused(true);
  // The request and the step are cleared before the wait, so a step chosen while the game is held
  // is not wiped afterwards.
  remote.step.breakRequest = false;
  remote.step.mode = -1;
  VM_RemoveBreakpoints();
  if (Debug_ServerExists()) Debug_WaitWhilePaused();
  s.replant = true;
}

bool StepWantsBreak(const VMFrame* f) {
  const DebugStepState& s = remote.step;
  if (s.mode < 0 || !f->source) return false;
  const int32_t line = VM_FrameLine(f);
  if (f->source == s.source && line == s.line) return false;
  switch (s.mode) {
    case 0: return true;
    case 2: return f->callDepth <= s.depth && f->source != s.source;
    default: return f->callDepth <= s.depth;
  }
}

void Hook(VMFrame* f) {
  // Code run for a watch must not poll or break in the middle of its own evaluation.
  if (VM_WatchMode) return;
  if (s.replant) VM_InsertBreakpoints();
  // The clock is read once per 20,001 instructions, and a poll also needs more than half a second
  // since the last one, which keeps the hook cheap in tight loops.
  if (++s.instructionCounter > VM_POLL_INSTRUCTIONS) {
    s.instructionCounter = 0;
    const int64_t now = Debug_Now();
    if (now - s.lastPollCheck > VM_POLL_INTERVAL_US) {
      s.lastPollCheck = now;
      Debug_Poll();
    }
  }
  // Tested after the poll, so a break requested while polling takes effect on this same
  // instruction.
  bool stop = remote.step.breakRequest || StepWantsBreak(f);
  if (!stop && s.planted) {
    uint32_t word;
    std::memcpy(&word, f->code + f->pc, 4);
    if (word == VM_BREAK_DEBUG) {
      // The word alone is no proof, as it could belong to the code itself; the table must list
      // this address.
      for (const Breakpoint& b : s.table)
        if (b.address == f->code + f->pc) stop = true;
    }
  }
  if (stop) Break(f);
}

}  // namespace

void VM_Init() {
  VM_ClearBreakpoints();
  s.instructionCounter = 0;
}

void VM_FreeInstanceList() {
  // The machine keeps its with-lists on its own stack; only the watch's
  // default instance is left to free.
  delete s.watchInstance;
  s.watchInstance = nullptr;
}

const VMBuffer* VM_FindLiveCode(const void* address) {
  const auto* p = static_cast<const uint8_t*>(address);
  for (CCode* c = Code_List; c; c = c->m_next) {
    const VMBuffer* b = c->m_bytecode;
    if (b && b->data && p >= b->data && p < b->data + b->length) return b;
  }
  return nullptr;
}

bool VM_IsInstructionStart(uint64_t address) {
  uint8_t* p = AsPointer(address);
  const VMBuffer* code = VM_FindLiveCode(p);
  return code && StartsInstruction(code, int32_t(p - code->data));
}

bool VM_AddBreakpoint(uint64_t address) {
  bool added = false;
  WithLifted([&] {
    uint8_t* p = AsPointer(address);
    // Only instruction words of live code are ever written.
    if (!VM_IsInstructionStart(address)) return;
    for (const Breakpoint& b : s.table)
      if (b.address == p) return;
    for (Breakpoint& b : s.table) {
      if (!b.address) {
        b.address = p;
        std::memcpy(&b.saved, p, 4);
        added = true;
        return;
      }
    }
  });
  return added;
}

bool VM_DeleteBreakpoint(uint64_t address) {
  bool deleted = false;
  WithLifted([&] {
    for (Breakpoint& b : s.table) {
      if (b.address == AsPointer(address)) {
        b = Breakpoint{0, nullptr};
        deleted = true;
        return;
      }
    }
  });
  return deleted;
}

void VM_ClearBreakpoints() {
  VM_RemoveBreakpoints();
  for (Breakpoint& b : s.table) b = Breakpoint{0, nullptr};
  s.replant = false;
}

void VM_InsertBreakpoints() {
  s.replant = false;
  if (s.planted) return;
  for (Breakpoint& b : s.table) {
    if (!b.address) continue;
    // Code freed since (a restart) takes its breakpoints with it.
    if (!VM_FindLiveCode(b.address)) {
      b = Breakpoint{0, nullptr};
      continue;
    }
    const uint32_t word = VM_BREAK_DEBUG;
    std::memcpy(b.address, &word, 4);
  }
  s.planted = true;
}

void VM_RemoveBreakpoints() {
  if (!s.planted) return;
  for (int32_t i = VM_BREAKPOINT_COUNT - 1; i >= 0; --i)
    if (s.table[i].address) std::memcpy(s.table[i].address, &s.table[i].saved, 4);
  s.planted = false;
}

int32_t VM_BreakpointCount() {
  int32_t n = 0;
  for (const Breakpoint& b : s.table) n += b.address != nullptr;
  return n;
}
bool VM_BreakpointsPlanted() { return s.planted; }

void VM_SetDebugging(bool on) {
  // The real words go back into the code before the hook that recognises the break words is taken
  // out.
  if (!on) VM_ClearBreakpoints();
  VM_SetDebugHook(on, on ? Hook : nullptr);
  s.instructionCounter = 0;
}

int32_t VM_FrameLine(const VMFrame* f) {
  if (!f) return -1;
  return VM_GetLineNumber(VM_DebugInfo_Find(f->debugInfo, f->pc), f->source, nullptr);
}

void Debug_EvaluateWatch(const VMBuffer* code, ScriptValue* value) {
  // Made by the first watch and reused until VM_FreeInstanceList deletes it.
  if (!s.watchInstance) s.watchInstance = new CObjInstance(0, 0, 0, 0, false);
  ReleaseValue(value);
  *value = Value_MakeReal(0);
  VMFrame* frame = VM_CurrentFrame;
  CObjInstance* self = frame ? frame->self : s.watchInstance;
  CObjInstance* other = frame ? frame->other : s.watchInstance;
  // Stays null when a frame exists, since the watch then works on that frame's own locals;
  // otherwise it collects the watch's locals, freed below.
  void* freshLocals = nullptr;
  void** locals = frame ? &frame->locals : &freshLocals;
  const bool ok = VM_ExecWatch("watch", self, other, code, value, locals);
  VM_LocalsFree(freshLocals);
  if (!ok) Value_SetString(value, "Unable to evaluate");
}

// A run of the machine: its frame and stack (taken from a pool, grown by
// doubling), the argument slots and locals it starts with, the machine's
// error, and the locals as the debugger lists them.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Interp.h"
#include "Code/VM_Call.h"
#include "Code/VM_Decode.h"
#include "Code/VM_Internal.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Value/Value_Error.h"

namespace {

void DefaultErrorHandler(const char* text) { Runtime_Error("%s", text); }
CodeMachine& machine = VX_OWN(Code_Machine);
// The error handler the runner installs (wiring, kept).
struct Kept {
  VMErrorHandler errorHandler = DefaultErrorHandler;
};
Kept kept;
// Runs open on the machine: each run gives back what it took, so this is 0
// whenever no code runs (and so at every reset).
struct State {
  int32_t nesting = 0;
};
State s;

// Stack blocks replaced by growth stay until the run ends: nothing may come
// to live at an address a value of this run was moved away from.
struct OldBlock {
  OldBlock* next;
};


// Moves the stack into a block twice as large (deep recursion would
// otherwise copy the stack once per 16 KB of growth); null (after the error)
// past the limit.
}  // namespace

uint8_t* VM_GrowStack(VMFrame* f, uint8_t* top) {
  if (f->stackSize >= VM_STACK_LIMIT) return VM_Error(f, "Stack overflow... in %s", f->name ? f->name : "<code>");
  const int32_t newSize = f->stackSize * 2;
  uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(newSize) + sizeof(OldBlock)));
  uint8_t* base = block + sizeof(OldBlock);
  const ptrdiff_t shift = (base + newSize) - VM_StackEnd(f);
  std::memcpy(base + (newSize - f->stackSize), f->stackBase, static_cast<size_t>(f->stackSize));
  OldBlock* old = reinterpret_cast<OldBlock*>(f->stackBase - sizeof(OldBlock));
  old->next = static_cast<OldBlock*>(f->oldBlocks);
  f->oldBlocks = old;
  f->stackBase = base;
  f->stackSize = newSize;
  f->frameBase += shift;
  VM_MoveCallRecords(f, shift);
  return top + shift;
}

namespace {

// Stacks of the starting size are kept for the next run: an event run on
// every instance every step would otherwise allocate and free one each time.
// They come from the C heap, outside the memory manager's counts.
struct StackPool {
  static constexpr int kKept = 16;
  uint8_t* blocks[kKept] = {};
  int count = 0;
  ~StackPool() {
    for (int i = 0; i < count; ++i) std::free(blocks[i]);
  }
  uint8_t* Take() {
    if (count > 0) return blocks[--count];
    return static_cast<uint8_t*>(std::malloc(VM_STACK_START + sizeof(OldBlock)));
  }
  void Give(uint8_t* block) {
    if (count < kKept) blocks[count++] = block;
    else std::free(block);
  }
};
thread_local StackPool t_stacks;

inline void SetCode(VMFrame* f, const VMBuffer* code) { VM_SetCode(f, code, VM_DecodedSteps(code)); }

}  // namespace


uint8_t* VM_Error(VMFrame* frame, const char* format, ...) {
  char text[CODE_ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (frame) frame->failed = true;
  // A watch that fails says so in its answer; the game knows nothing of it.
  if (VM_WatchMode)
    machine.errorOccurred = true;
  else
    kept.errorHandler(text);
  if (frame) machine.currentFrame = frame;
  return nullptr;
}

void VM_SetErrorHandler(VMErrorHandler handler) { kept.errorHandler = handler ? handler : DefaultErrorHandler; }

namespace {
bool Run(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code, ScriptValue* result,
         const VMBuffer* debugInfo, const char* source, void** borrowedLocals);
}

bool VM_Exec(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code, ScriptValue* result,
             const VMBuffer* debugInfo, const char* source) {
  return Run(name, self, other, code, result, debugInfo, source, nullptr);
}

bool VM_ExecWithLocals(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code,
                       ScriptValue* result, void** locals) {
  return Run(name, self, other, code, result, nullptr, nullptr, locals);
}

namespace {
bool Run(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code, ScriptValue* result,
         const VMBuffer* debugInfo, const char* source, void** borrowedLocals) {
  if (VM_Trace) dbg_csol.Output("script = %s\n", name ? name : "");
  if (VM_Listing && code) {
    std::string listing;
    VM_Disassemble(code, &listing);
    dbg_csol.Output("%s", listing.c_str());
  }
  if (!code || code->length <= 0) return true;
  VM_RefreshArgumentIds();  // before the code's steps are made: they take the argument variables
  VMFrame frame{};
  VMFrame* outer = machine.currentFrame;
  frame.self = self;
  frame.other = other;
  SetCode(&frame, code);
  frame.name = name;
  frame.debugInfo = debugInfo;
  frame.source = source;
  if (s.nesting >= CODE_MAX_RUN_NESTING) {
    VM_Error(&frame, "Stack overflow... in %s", name ? name : "<code>");
    machine.currentFrame = outer;
    return false;
  }
  uint8_t* const block = t_stacks.Take();
  if (!block) {
    VM_Error(&frame, "Out of memory for the stack of %s", name ? name : "<code>");
    machine.currentFrame = outer;
    return false;
  }
  frame.stackBase = block + sizeof(OldBlock);
  frame.stackSize = VM_STACK_START;
  frame.frameBase = frame.stackBase + VM_STACK_START - 16;
  frame.argCountAtEntry = Script_ArgumentCount;
  if (borrowedLocals) frame.locals = *borrowedLocals;
  if (frame.steps) {
    // The steps reach the locals by their slots in a table laid out for
    // this code: borrowed locals laid out otherwise run the words.
    const VMDecoded* d = VM_DecodedOf(frame.steps);
    if (d->localCount && !frame.locals) frame.locals = VM_LocalsMake(d, VM_LocalIdsOf(d), d->localCount);
    else if (d->localCount && static_cast<VMLocals*>(frame.locals)->layout != d) frame.steps = nullptr;
  }
  VM_RefreshArgumentIds();
  // The slots in use at entry: all but the last ones that hold real 0 as a
  // call leaves them (which a call then need not keep).
  const int32_t outerSlotHigh = VM_ArgumentSlotHigh;
  ScriptValue* const outerArgs = Script_Arguments;
  int32_t high = SCRIPT_ARGUMENT_SLOTS;
  while (high > 0 && Script_Arguments[high - 1].kind == VALUE_REAL && Script_Arguments[high - 1].v64 == 0) --high;
  VX_OWN(Code_Arguments).slotHigh = high;
  machine.currentFrame = &frame;
  VM_ForgetCallTargets();
  ++s.nesting;
  const bool ok = VM_ExecLoop(&frame, result);
  --s.nesting;
  VX_OWN(Code_Arguments).slotHigh = outerSlotHigh;
  Script_SetArgumentSlots(outerArgs);
  Script_SetArgumentCount(frame.argCountAtEntry);
  if (borrowedLocals)
    *borrowedLocals = frame.locals;
  else
    VM_LocalsFree(frame.locals);
  // The first block is the pool's; the blocks growth made are the manager's.
  for (OldBlock* old = static_cast<OldBlock*>(frame.oldBlocks); old;) {
    OldBlock* next = old->next;
    if (reinterpret_cast<uint8_t*>(old) == block) t_stacks.Give(block);
    else MemoryManager_Free(old);
    old = next;
  }
  if (frame.stackBase - sizeof(OldBlock) == block) t_stacks.Give(block);
  else MemoryManager_Free(frame.stackBase - sizeof(OldBlock));
  machine.currentFrame = outer;
  return ok;
}
}  // namespace

void VM_ForEachLocal(const void* locals, void (*fn)(void* context, int32_t id, const ScriptValue* value),
                     void* context) {
  const VMLocals* l = static_cast<const VMLocals*>(locals);
  if (!l) return;
  // In the order of their first writes (slots are in the order of the words).
  std::vector<int32_t> written;
  for (int32_t i = 0; i < l->count; ++i)
    if (l->values[i].kind != VM_KIND_ABSENT) written.push_back(i);
  std::sort(written.begin(), written.end(), [l](int32_t a, int32_t b) { return l->order[a] < l->order[b]; });
  for (int32_t i : written) fn(context, l->ids[i], &l->values[i]);
}

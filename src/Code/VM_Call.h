#pragma once
// Script calls inside the machine's frame, as the loop and the call path
// share them: the call record, entering and leaving a call, the cache of
// call targets, and the calls that leave the frame (built-ins, extensions,
// scripts without bytecode).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Code/VM_Decode.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Variable/Variable_Arguments.h"

// The argument slots of the machine's calls: sixteen slots a call deep
// (across nested runs), kept at real 0 while unused, so that a call moves
// its arguments into its own and puts the slots it used back to real 0 when
// it returns; the caller's stay as they are.
struct VMSlotFrames {
  static constexpr uint32_t kPerChunk = 64;
  ScriptValue** chunks = nullptr;
  uint32_t chunkCount = 0;
  uint32_t depth = 0;
  ~VMSlotFrames();
};
// The machine runs on one thread at a time; the slot frames live as long as
// the process (a reset keeps them).
extern AreaState<VMSlotFrames, "Code"> Code_SlotFramesKept;
// The slots of a call one deeper (a new chunk when needed; null for no
// memory).
ScriptValue* VM_SlotFramesGrow();
inline ScriptValue* VM_TakeSlotFrame() {
  VMSlotFrames& s = Code_SlotFramesKept.Mut<"Code">();
  const uint32_t chunk = s.depth / VMSlotFrames::kPerChunk;
  if (chunk >= s.chunkCount) return VM_SlotFramesGrow();
  return s.chunks[chunk] + (s.depth++ % VMSlotFrames::kPerChunk) * SCRIPT_ARGUMENT_SLOTS;
}

// The record a script call leaves on the machine's stack; it ends where the
// caller's stack top was before it pushed the arguments. The callee's
// argument slots are a slot frame (VMSlotFrames; Script_Arguments points
// there during the call); the record keeps the caller's.
struct VMCallRecord {
  int32_t pc;
  int32_t argCount;
  int32_t slotHigh;  // the caller's bound on its used argument slots
  int32_t codeLength;
  uint8_t* frameBase;  // the caller's (moved with the stack when it grows: VM_MoveCallRecords)
  ScriptValue* callerArgs;  // the caller's argument slots
  // The caller's VMFrame from locals to name, in its order.
  void* locals;
  CObjInstance* self;
  CObjInstance* other;
  const uint8_t* code;
  const VMBuffer* codeBuffer;
  const VMStep* steps;
  const VMBuffer* debugInfo;
  const char* source;
  const char* name;
  // The place the arguments lie in when the call starts (the record ends
  // where they end).
  ScriptValue arguments[SCRIPT_ARGUMENT_SLOTS];
};
static_assert(offsetof(VMCallRecord, arguments) + sizeof(VMCallRecord::arguments) == sizeof(VMCallRecord));
// The blocks copied between the frame, the record and a call target.
constexpr size_t VM_CALLER_STATE = offsetof(VMFrame, name) + sizeof(char*) - offsetof(VMFrame, locals);
constexpr size_t VM_CODE_STATE = offsetof(VMFrame, name) + sizeof(char*) - offsetof(VMFrame, code);
static_assert(VM_CALLER_STATE == 9 * sizeof(void*) && VM_CODE_STATE == 6 * sizeof(void*));
static_assert(offsetof(VMCallRecord, name) - offsetof(VMCallRecord, locals) == offsetof(VMFrame, name) - offsetof(VMFrame, locals));
static_assert(offsetof(VMCallRecord, name) - offsetof(VMCallRecord, code) == offsetof(VMFrame, name) - offsetof(VMFrame, code));

inline uint8_t* VM_StackEnd(const VMFrame* f) { return f->stackBase + f->stackSize; }

inline void VM_SetCode(VMFrame* f, const VMBuffer* code, const VMStep* steps) {
  f->codeBuffer = code;
  f->code = code ? code->data : nullptr;
  f->codeLength = code ? code->length : 0;
  f->steps = steps;
}

inline void VM_PutValue(uint8_t* at, ScriptValue* v) {
  std::memcpy(at, v, 16);
  Value_Moved(VM_ValueAt(at), v);
}

// A script with bytecode as a call inside the frame needs it, looked up once
// per run: the lookup's answer for a script with bytecode stands until the
// game's code is unloaded, which never happens while code runs (a script
// without bytecode yet is not kept). Every run and every branch tick (the
// pump, where a debugger may act) starts a new generation, which empties
// the cache.
struct VMCallTarget {
  uint32_t generation;  // VM_CallGeneration when filled; another: empty
  int32_t script;
  int32_t codeLength;
  // The callee's VMFrame from code to name, in its order.
  const uint8_t* code;
  const VMBuffer* codeBuffer;
  const VMStep* steps;  // the callee's steps (null: its words run)
  const VMBuffer* debugInfo;
  const char* source;
  const char* name;
};
static_assert(offsetof(VMCallTarget, name) - offsetof(VMCallTarget, code) == offsetof(VMFrame, name) - offsetof(VMFrame, code));
constexpr int32_t VM_CALL_TARGETS = 64;
struct CodeCallTargets {
  VMCallTarget targets[VM_CALL_TARGETS] = {};
  uint32_t generation = 1;
};
extern AreaState<CodeCallTargets, "Code"> Code_CallTargets;
inline void VM_ForgetCallTargets() { ++Code_CallTargets.Mut<"Code">().generation; }
// The cached target of a call of script; null when there is none (the
// plain call looks it up and keeps it).
inline const VMCallTarget* VM_CachedCallTarget(int32_t script) {
  const VMCallTarget* t = &Code_CallTargets->targets[static_cast<uint32_t>(script) & (VM_CALL_TARGETS - 1)];
  return t->generation == Code_CallTargets->generation && t->script == script ? t : nullptr;
}

// Enters a call of the target with the n arguments (at most 16) on top: the
// arguments move into a slot frame of the callee's (the rest are real 0),
// which becomes the argument slots; the caller's state goes into the record,
// and the frame switches to the callee at offset 0. Returns the new top (the
// record); null (after the error) for no memory. The caller resumes at
// resume.
[[gnu::always_inline]] inline uint8_t* VM_EnterCall(VMFrame* f, uint8_t* top, int32_t n, int32_t resume,
                                                   const VMCallTarget* t) {
  // A full stack stops a runaway recursion at a call, where the stack holds
  // the same items whether blocks or words ran before it (blocks keep
  // values in registers that words push): one report either way, naming
  // the call (resume is just past it).
  if (f->stackSize >= VM_STACK_LIMIT && top < f->stackBase + 2 * VM_STACK_MARGIN) [[unlikely]] {
    f->instrOffset = resume - 4;
    return VM_Error(f, "Stack overflow... in %s", f->name ? f->name : "<code>");
  }
  ScriptValue* slots = VM_TakeSlotFrame();
  if (!slots) [[unlikely]]
    return VM_Error(f, "Out of memory for the arguments of %s", t->name ? t->name : "<code>");
  VMCallRecord* record = reinterpret_cast<VMCallRecord*>(top + 16 * n - sizeof(VMCallRecord));
  for (int32_t k = 0; k < n; ++k) {
    const ScriptValue* from = reinterpret_cast<const ScriptValue*>(top) + k;
    slots[k].v64 = from->v64;
    slots[k].kind = from->kind;
    if (from->kind != VALUE_REAL) Value_Moved(&slots[k], from);  // a real owns nothing
  }
  record->callerArgs = Script_Arguments;
  record->slotHigh = VM_ArgumentSlotHigh;
  Script_SetArgumentSlots(slots);
  Code_Arguments.Mut<"Code">().slotHigh = n;
  record->pc = resume;
  record->argCount = Script_ArgumentCount;
  record->codeLength = f->codeLength;
  record->frameBase = f->frameBase;
  std::memcpy(&record->locals, &f->locals, VM_CALLER_STATE);
  f->pc = 0;
  f->locals = nullptr;
  if (t->steps) {
    // The callee's locals laid out for its steps (VMLocals).
    const VMDecoded* d = VM_DecodedOf(t->steps);
    if (d->localCount) f->locals = VM_LocalsMake(d, VM_LocalIdsOf(d), d->localCount);
  }
  f->codeLength = t->codeLength;
  std::memcpy(&f->code, &t->code, VM_CODE_STATE);
  f->frameBase = reinterpret_cast<uint8_t*>(record);
  Script_SetArgumentCount(n);
  ++f->callDepth;
  return reinterpret_cast<uint8_t*>(record);
}

// Leaves the innermost script call: the callee's argument slots released
// and the caller's in use again, the caller's state back, the callee's
// locals gone. The top becomes the 16 bytes below the record's end, where
// the caller finds the result.
[[gnu::always_inline]] inline uint8_t* VM_LeaveCall(VMFrame* f) {
  VMCallRecord* record = reinterpret_cast<VMCallRecord*>(f->frameBase);
  if (VM_Sampling()) VM_Profiler.end();  // the script's section
  --f->callDepth;
  if (f->locals) VM_LocalsFree(f->locals);
  std::memcpy(&f->locals, &record->locals, VM_CALLER_STATE);
  f->pc = record->pc;
  f->codeLength = record->codeLength;
  f->frameBase = record->frameBase;
  Script_SetArgumentCount(record->argCount);
  // The callee's slots real 0 again, for the next call this deep.
  ScriptValue* slots = Script_Arguments;
  const int32_t used = VM_ArgumentSlotHigh;
  for (int32_t i = 0; i < used; ++i) {
    if (slots[i].kind != VALUE_REAL) FreeValue(&slots[i]);  // a real owns nothing
    slots[i] = Value_MakeReal(0);
  }
  --Code_SlotFramesKept.Mut<"Code">().depth;
  Script_SetArgumentSlots(record->callerArgs);
  Code_Arguments.Mut<"Code">().slotHigh = record->slotHigh;
  return reinterpret_cast<uint8_t*>(record + 1) - 16;
}

// After the stack moved by shift bytes (the frame base already moved): the
// frame bases the call records keep move with it.
inline void VM_MoveCallRecords(VMFrame* f, ptrdiff_t shift) {
  uint8_t* at = f->frameBase;
  for (int32_t depth = f->callDepth; depth > 0; --depth) {
    VMCallRecord* record = reinterpret_cast<VMCallRecord*>(at);
    record->frameBase += shift;
    at = record->frameBase;
  }
}

// call.i: a built-in, an extension or a script (inside the frame when it has
// bytecode). Returns the new top; null after an error. The frame's pc is
// where the caller resumes.
uint8_t* VM_DoCall(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* f);

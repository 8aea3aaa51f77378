#pragma once
// What the machine's loop and its value handlers share: unaligned item
// access, the handler signature and the value handlers.
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Code/VM_Decode.h"
#include "Code/VM_Exec.h"

template <class T>
inline T VM_Load(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof(T));
  return v;
}
template <class T>
inline void VM_Store(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof(T));
}
inline ScriptValue* VM_ValueAt(uint8_t* at) { return reinterpret_cast<ScriptValue*>(at); }

// What a comparison (slt..sgt, by the opcode number) of two numbers whose
// difference is d answers within the tolerance e; false for NaN.
inline bool VM_CompareDifference(uint32_t opcode, double d, double e) {
  return VM_CompareByMask(VM_CompareMask(opcode), d, e);
}

// Truncation toward zero without undefined behaviour (NaN gives 0, values
// out of range the limits): conv to an integer.
inline int32_t VM_Trunc32(double d) {
#if defined(__x86_64__)
  // The processor's truncation is exact wherever it does not answer its
  // one out-of-range value (NaN, beyond 32 bits, or -2^31 itself).
  const int32_t t = _mm_cvttsd_si32(_mm_set_sd(d));
  if (t != INT32_MIN) return t;
#endif
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

// The loop over a frame made by VM_Exec (VM_Exec.cpp); false after an error.
bool VM_ExecLoop(VMFrame* f, ScriptValue* result);
// Moves the stack into a block twice as large; null (after the error) past
// the limit (VM_Run.cpp).
uint8_t* VM_GrowStack(VMFrame* f, uint8_t* top);
// With-blocks, dup and popz (VM_With.cpp), as handlers.
uint8_t* VM_DoPushEnv(uint32_t word, uint8_t* top, VMFrame* f);
uint8_t* VM_DoPopEnv(uint32_t word, uint8_t* top, VMFrame* f);
uint8_t* VM_DoDup(uint32_t word, uint8_t* top, VMFrame* f);
uint8_t* VM_DoPopz(uint32_t word, uint8_t* top, VMFrame* f);

// Every handler takes the word, the stack top, the extra operand and the
// frame, and returns the new top; null after an error.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);

uint8_t* VM_DoPush(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPop(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoConv(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
// mul, div, rem, mod, add, sub, and, or, xor, shl, shr (by the opcode).
uint8_t* VM_DoBinary(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoNeg(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoNot(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);
// slt, sle, seq, sne, sge, sgt (by the opcode).
uint8_t* VM_DoSet(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* frame);

// The running code's locals: a table of ids and values that the machine
// owns. Code with pre-decoded steps gets its table when it starts (a run or
// a call), with an entry for each local its words name, in the order of the
// steps' slots (VMDecoded::localIds), each absent (VM_KIND_ABSENT) until its
// first write: a step reaches a local as values[slot], with no look-up.
// Locals its words do not name (a watch's, the -8 target's) are added after
// them when first written. Tables are kept for reuse when their code
// returns, so a call allocates nothing.
constexpr uint32_t VM_KIND_ABSENT = 0x00FFFFFEu;
struct VMLocals {
  int32_t count;     // entries, the laid-out ones first
  int32_t capacity;
  int32_t laid;      // entries 0..laid-1 are the slots of `layout`'s locals
  uint32_t writes;   // first writes so far: the listing's order
  const void* layout;  // the VMDecoded the slots are laid out for, or null
  int32_t* ids;
  uint32_t* order;   // each entry's first write (the listing's order)
  ScriptValue* values;
};
// Tables whose code returned, for the next code that starts; from the C
// heap, outside the memory manager's counts, as the machine's stacks. The
// machine runs on one thread at a time.
struct VMLocalsPool {
  static constexpr int kKept = 64;
  VMLocals* tables[kKept] = {};
  int count = 0;
  ~VMLocalsPool();
};
// The pool lives as long as the process: a reset keeps it.
extern AreaState<VMLocalsPool, "Code"> Code_LocalsPoolKept;
inline void VM_LocalsLay(VMLocals* l, const void* layout, const int32_t* ids, int32_t n) {
  l->count = l->laid = n;
  l->writes = 0;
  l->layout = layout;
  for (int32_t i = 0; i < n; ++i) {
    l->ids[i] = ids[i];
    l->values[i].v64 = 0, l->values[i].flags = 0, l->values[i].kind = VM_KIND_ABSENT;
  }
}
VMLocals* VM_LocalsMakeSlow(const void* layout, const int32_t* ids, int32_t n);
void VM_LocalsDrop(VMLocals* l);
// A table laid out for `layout` with its n locals ids (all absent); null
// for no memory.
inline VMLocals* VM_LocalsMake(const void* layout, const int32_t* ids, int32_t n) {
  VMLocalsPool& pool = Code_LocalsPoolKept.Mut<"Code">();
  if (pool.count > 0 && n <= pool.tables[pool.count - 1]->capacity) {
    VMLocals* l = pool.tables[--pool.count];
    VM_LocalsLay(l, layout, ids, n);
    return l;
  }
  return VM_LocalsMakeSlow(layout, ids, n);
}
// Releases the locals and keeps the table for the next code.
inline void VM_LocalsFree(void* locals) {
  VMLocals* l = static_cast<VMLocals*>(locals);
  if (!l) return;
  static_assert(VALUE_ARRAY == VALUE_STRING + 1);
  // Only strings and arrays own something (absent and real entries, the
  // common case, are passed over with one test each).
  ScriptValue* const values = l->values;
  const int32_t n = l->count;
  for (int32_t i = 0; i < n; ++i)
    if (static_cast<uint32_t>(values[i].Kind() - VALUE_STRING) < 2u) [[unlikely]] FreeValue_Owned(&values[i]);
  l->count = l->laid = 0;
  l->layout = nullptr;
  VMLocalsPool& pool = Code_LocalsPoolKept.Mut<"Code">();
  if (pool.count < VMLocalsPool::kKept) pool.tables[pool.count++] = l;
  else VM_LocalsDrop(l);
}
// The local id when it has been written (null: none).
ScriptValue* VM_LocalsFind(void* locals, int32_t id);
// The local of a step's slot (kNoSlot: none laid out, then by id); null
// while it has not been written.
inline ScriptValue* VM_LocalsSlot(void* locals, int32_t id, uint32_t slot) {
  VMLocals* l = static_cast<VMLocals*>(locals);
  if (slot < static_cast<uint32_t>(l ? l->laid : 0)) {
    ScriptValue* v = &l->values[slot];
    return v->kind == VM_KIND_ABSENT ? nullptr : v;
  }
  return VM_LocalsFind(locals, id);
}
// A local's value (index ARRAY_INDEX_NONE) or element as push reads it into
// *out; false when there is none (the push reports it).
bool VM_LocalsGet(void* locals, int32_t id, int32_t index, ScriptValue* out);
// Stores the value into a local or its element as pop does (taking it over:
// the item it came from is left undefined).
void VM_LocalsSet(void** locals, int32_t id, int32_t index, ScriptValue* value);
// After a store into the variable id: a store into an argument slot widens
// the slots a call must keep.
void VM_NoteStore(int32_t id);

// The argument ids and slots: Code_Arguments (VM_Decode.h).
void VM_RefreshArgumentIds();
// Both back to a new process's: the ids are found again at the next run.
void VM_ResetArguments();
// The argument slot a built-in variable id reads (argument0..15), -2 for
// argument_count, -1 for any other id.
inline int32_t VM_ArgumentSlotOf(int32_t id) {
  if (VM_ArgumentFirstId >= 0 && static_cast<uint32_t>(id - VM_ArgumentFirstId) < 16u) return id - VM_ArgumentFirstId;
  return id == VM_ArgumentCountId ? -2 : -1;
}

// The managed copy of text, or null for null.
char* VM_CopyText(const char* text);
// Frees a popped string item.
void VM_FreeText(char* text);

// Runs an expression's operations on v (VMExpr).
[[gnu::always_inline]] inline void VM_RunOps(const VMExprOp* o, const VMExprOp* end, double* v) {
  for (; o != end; ++o) {
    switch (o->code) {
      case VMExprOp::kAdd: v[o->d] = v[o->a] + v[o->b]; break;
      case VMExprOp::kSub: v[o->d] = v[o->a] - v[o->b]; break;
      case VMExprOp::kMul: v[o->d] = v[o->a] * v[o->b]; break;
      case VMExprOp::kAddK: v[o->d] = v[o->a] + o->k; break;
      case VMExprOp::kSubK: v[o->d] = v[o->a] - o->k; break;
      default: v[o->d] = v[o->a] * o->k; break;
    }
  }
}

// The machine's with-blocks (pushenv and popenv and the record they keep on
// the stack), dup and popz with the break words.
#include <cstring>

#include "Code/Code_Phase_Services.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Call.h"
#include "Code/VM_Internal.h"
#include "Platform/MemoryManager.h"
#include "Value/Value_Array.h"

namespace {

// ---- with-blocks --------------------------------------------------------------------

constexpr uintptr_t kArrayMark = ~uintptr_t(0);

// The stack grows downwards in 8-byte slots, so a push lowers top before it stores, and the caller
// must keep the returned top.
uint8_t* PushWord(uint8_t* top, uintptr_t w) {
  top -= 8;
  VM_Store(top, w);
  return top;
}
uintptr_t PopWord(uint8_t** top) {
  uintptr_t w = VM_Load<uintptr_t>(*top);
  *top += 8;
  return w;
}

// Pushes the record of a with-block: self and other as they were, then the
// form's own words.
uint8_t* PushSingle(uint8_t* top, CObjInstance* self, CObjInstance* other) {
  // self goes in first so that EndWith, popping from the top, meets other and then self. The 0
  // ends the record and tells VM_DoPopEnv that no instance is left to run.
  top = PushWord(top, reinterpret_cast<uintptr_t>(self));
  top = PushWord(top, reinterpret_cast<uintptr_t>(other));
  return PushWord(top, 0);
}

// Taking 4 off pc makes the offset count 4-byte words from the word before pc: pc 104 with offset
// 5 gives 100 + 20 = 120.
int32_t BranchTarget(uint32_t word, int32_t pc) { return pc - 4 + 4 * VM_BranchOffset(word); }

}  // namespace

// Pops the target, sets self and other for the first pass and pushes the record VM_DoPopEnv reads.
// Each path except the two errors pushes one, so the stack has the same shape whether or not the
// body runs.
uint8_t* VM_DoPushEnv(uint32_t word, uint8_t* top, VMFrame* f) {
  const int32_t target = VM_Load<int32_t>(top);
  top += 8;
  CObjInstance* savedSelf = f->self;
  CObjInstance* savedOther = f->other;
  const CodeServices* s = Code_Services();
  // Nothing to visit: self and other stay as they are, and the record with its bare 0 lets a
  // popenv at the branch target simply restore them.
  auto skip = [&]() {
    top = PushSingle(top, savedSelf, savedOther);
    f->pc = BranchTarget(word, f->pc);
    return top;
  };
  if (target == TARGET_SELF || target == TARGET_UNSPECIFIED) {
    f->other = f->self;
    return PushSingle(top, savedSelf, savedOther);
  }
  if (target == TARGET_OTHER) {
    f->self = savedOther;
    f->other = savedSelf;
    return PushSingle(top, savedSelf, savedOther);
  }
  if (target == TARGET_GLOBAL) return VM_Error(f, "Cannot use global in with statement");
  if (target == TARGET_LOCAL) return VM_Error(f, "Cannot use local in with statement");
  if (target >= TARGET_INSTANCE_FIRST) {
    // The fields' table answers for the instances it holds (their records
    // begin with their heads); for any other id the services look.
    InstanceHead* head = Code_TargetCellsInline ? Variable_InstanceOfId(target) : nullptr;
    CObjInstance* inst = head ? reinterpret_cast<CObjInstance*>(head) : s->instanceFind(target);
    if (!inst || !s->instanceIsLive(inst)) return skip();
    f->other = savedSelf;
    f->self = inst;
    return PushSingle(top, savedSelf, savedOther);
  }
  if (target < 0 && target != TARGET_ALL) return skip();
  CObjInstance** list = nullptr;
  int32_t n = s->instanceList(target, &list);
  // Only instances live now are visited.
  int32_t live = 0;
  // Compacts in place; live never exceeds k, so no entry is overwritten before it has been read.
  for (int32_t k = 0; k < n; ++k)
    if (list[k] && s->instanceIsLive(list[k])) list[live++] = list[k];
  n = live;
  if (n == 0) {
    MemoryManager_Free(list);
    return skip();
  }
  f->other = savedSelf;
  // One or two instances need no list, so it is freed here. A second one is pushed above the 0,
  // where VM_DoPopEnv finds it first.
  if (n <= 2) {
    f->self = list[0];
    CObjInstance* next = n == 2 ? list[1] : nullptr;
    MemoryManager_Free(list);
    top = PushSingle(top, savedSelf, savedOther);
    if (next) top = PushWord(top, reinterpret_cast<uintptr_t>(next));
    return top;
  }
  // Three or more: the last first, then back to the first.
  f->self = list[n - 1];
  top = PushWord(top, reinterpret_cast<uintptr_t>(savedSelf));
  top = PushWord(top, reinterpret_cast<uintptr_t>(savedOther));
  // The record now owns the list, and VM_DoPopEnv frees it on either way out. With n = 3, list[2]
  // runs first and the cursor is 2; popenv then runs list[1] and list[0].
  top = PushWord(top, reinterpret_cast<uintptr_t>(list));
  top = PushWord(top, static_cast<uintptr_t>(n - 1));  // the cursor: entries still to run lie below it
  return PushWord(top, kArrayMark);
}

uint8_t* EndWith(uint8_t* top, VMFrame* f) {
  f->other = reinterpret_cast<CObjInstance*>(PopWord(&top));
  f->self = reinterpret_cast<CObjInstance*>(PopWord(&top));
  return top;
}

uint8_t* VM_DoPopEnv(uint32_t word, uint8_t* top, VMFrame* f) {
  const CodeServices* s = Code_Services();
  // Leaving early takes down the whole record without branching, whatever instances were still
  // waiting.
  if (word == VM_POPENV_EARLY) {
    if (VM_Load<uintptr_t>(top) == kArrayMark) {
      // From the top the array record holds mark, cursor, list, other and self, so the list is at
      // top + 16 and EndWith starts at top + 24.
      MemoryManager_Free(reinterpret_cast<void*>(VM_Load<uintptr_t>(top + 16)));
      return EndWith(top + 24, f);
    }
    while (PopWord(&top) != 0) {
    }
    return EndWith(top, f);
  }
  if (VM_Load<uintptr_t>(top) == kArrayMark) {
    uintptr_t cursor = VM_Load<uintptr_t>(top + 8);
    CObjInstance** list = reinterpret_cast<CObjInstance**>(VM_Load<uintptr_t>(top + 16));
    while (cursor > 0) {
      --cursor;
      // Checked again because the body may have ended instances that were live when the list was
      // made.
      if (s->instanceIsLive(list[cursor])) {
        // The lowered cursor is written back and the record stays on the stack, so the next popenv
        // resumes below this entry.
        VM_Store(top + 8, cursor);
        f->self = list[cursor];
        f->pc = BranchTarget(word, f->pc);
        return top;
      }
    }
    MemoryManager_Free(list);
    return EndWith(top + 24, f);
  }
  for (;;) {
    // Popping the waiting instance uncovers the 0, so the popenv after its pass ends the block.
    uintptr_t next = PopWord(&top);
    if (next == 0) return EndWith(top, f);
    CObjInstance* inst = reinterpret_cast<CObjInstance*>(next);
    if (s->instanceIsLive(inst)) {
      f->self = inst;
      f->pc = BranchTarget(word, f->pc);
      return top;
    }
  }
}

// ---- dup, popz, break words -------------------------------------------------------------

uint8_t* VM_DoDup(uint32_t word, uint8_t* top, VMFrame*) {
  // The low 16 bits hold the count less one, so 0 means one item.
  const int32_t n = static_cast<int32_t>(word & 0xFFFFu) + 1;
  const uint32_t type = (word >> 16) & 0xFFu;
  switch (type) {
    case VT_D: case VT_L: case VT_F: case VT_I: case VT_B: {
      // Plain items are copied as one block: with a count of two, a b becomes a b a b.
      const int32_t size = VM_ItemSize[type] * n;
      top -= size;
      std::memmove(top, top + size, static_cast<size_t>(size));
      return top;
    }
    case VT_V: {
      ScriptValue copy = Value_MakeReal(0);
      Value_Copy(&copy, VM_ValueAt(top));
      for (int32_t k = 0; k < n; ++k) {
        ScriptValue one = Value_MakeReal(0);
        Value_Copy(&one, &copy);
        top -= 16;
        VM_PutValue(top, &one);
      }
      ReleaseValue(&copy);
      return top;
    }
    case VT_S: {
      const char* text = VM_Load<char*>(top);
      for (int32_t k = 0; k < n; ++k) {
        top -= 8;
        // Each slot gets its own copy, because VM_DoPopz frees the text of the slot it drops.
        VM_Store<char*>(top, VM_CopyText(text));
      }
      return top;
    }
    default: return top;
  }
}

uint8_t* VM_DoPopz(uint32_t word, uint8_t* top, VMFrame* f) {
  if (VM_Op(word) == OP_BREAK) {
    const uint32_t kind = word & 0xFFFFu;
    if (kind == 0xFFFFu) {
      // The index is only looked at and stays on the stack.
      const int32_t index = VM_Load<int32_t>(top);
      if (index < 0) return VM_Error(f, "Array index must be +'ve");
      if (index >= ARRAY_ROW_STRIDE) return VM_Error(f, "Array index must be < %d", ARRAY_ROW_STRIDE);
    }
    // Debugger breaks: no debugger is ever attached, so they do nothing.
    return top;
  }
  const uint32_t t = VM_T1(word);
  switch (t) {
    case VT_S: VM_FreeText(VM_Load<char*>(top)); break;
    case VT_V: FreeValue(VM_ValueAt(top)); break;
    default: break;
  }
  // Types from VT_WATCH up take no room and skip the size table.
  return top + (t >= VT_WATCH ? 0 : VM_ItemSize[t]);
}

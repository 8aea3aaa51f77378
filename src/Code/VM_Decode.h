#pragma once
// The pre-decoded form of a code buffer: for each instruction start, the
// step the loop takes there with its operands taken out of the words once (a
// read of a variable with a constant operation, a comparison and branch, a
// store, ...), so that the loop neither decodes the words nor looks ahead
// for the sequences it fuses. Steps only cover what the plain instructions
// would do when the values are reals (or integers); anything else runs the
// instruction words at the same offset. Made once per buffer, at its first
// run, and only for a buffer that passes VM_CheckStack (any other runs its
// words only, as before). Never used while the debugger is active.
#include <atomic>
#include <cstdint>

#include "Code/VM_Format.h"

enum VMStepKind : uint8_t {
  VMS_WORD = 0,       // decode the word at this offset
  VMS_VAR,            // push.v of a plain variable reference
  // The arithmetic steps come in threes: add, sub, mul.
  VMS_VAR_ADD,        // push.v, push.e/push.i k, add/sub/mul.i.v
  VMS_VAR_SUB,
  VMS_VAR_MUL,
  VMS_VAR_ADD_STORE,  // the same, then pop.v.v into the same variable
  VMS_VAR_SUB_STORE,
  VMS_VAR_MUL_STORE,
  VMS_VAR2_ADD,       // push.v, push.v of a second (`target2`, `id2`), add/sub/mul.v.v
  VMS_VAR2_SUB,
  VMS_VAR2_MUL,
  VMS_VAR_COMPARE,    // push.v, push.e/push.i k, slt..sgt.i.v
  VMS_VAR_BRANCH,     // the same, then bt or bf
  VMS_VAR_INDEX,      // push.v, conv.v.i, break -1 (an array index)
  VMS_VAR_INDEX2,     // the two indices of a[i, j]: VMS_VAR_INDEX, push.e k, mul.i.i,
                      // VMS_VAR_INDEX of the second variable, add.i.i
  VMS_ADD,            // push.e/push.i k, add/sub/mul.i.v on the top value
  VMS_SUB,
  VMS_MUL,
  VMS_ADD_STORE,      // the same, then a plain pop.v.v
  VMS_SUB_STORE,
  VMS_MUL_STORE,
  VMS_STORE,          // a plain pop.v.v, pop.v.d or pop.v.i
  VMS_STORE_ADD,      // a plain pop.v.v with the add bit (variable += value)
  VMS_ADD_VV,         // add/sub/mul.v.v
  VMS_SUB_VV,
  VMS_MUL_VV,
  VMS_ADD_II,         // add/sub/mul.i.i
  VMS_SUB_II,
  VMS_MUL_II,
  VMS_INT,            // push.e or push.i
  VMS_INT_MUL,        // push.e k, mul.i.i
  VMS_CONV_INDEX,     // conv.v.i, break -1
  VMS_B,              // b
  VMS_BT,             // bt
  VMS_BF,             // bf
  VMS_POPZ_V,         // popz.v (a call's result dropped)
  VMS_LOCAL_ELEMENT,  // push.v of a local's element (index and target on the stack)
  VMS_STORE_ELEMENT,  // pop.v.v into a local's element (index and target on the stack)
  VMS_CALL,           // call.i of a script by its index (`id`, `op` arguments, at most 16)
  VMS_RET_V,          // ret.v
  // An element of a local array by indices of plain variables: push.e of
  // the local target, the indices as VMS_VAR_INDEX or (with the row stride)
  // VMS_VAR_INDEX2 read them (the step after this one), then:
  VMS_ELEMENT_READ,      // push.v of the element
  VMS_ELEMENT_READ_ADD,  // the same, then a plain pop.v.v with the add bit (`target2`, `id2`; at `jump`)
  VMS_ELEMENT_STORE,     // pop.v.v, pop.v.d or pop.v.i (`op`) into the element
  VMS_END,            // the end of the code (the entry after the last word)
  VMS_COUNT
};

// `op` is the stored item type, or the outcomes a comparison answers true
// for (VM_CompareMask); a branch step
// jumps to `jump` when the test asks for it (`op2` 1 for bt, 0 for bf).
// 32 bytes: the loop finds a step by offset * 8.
struct VMStep {
  uint8_t kind;
  uint8_t op;
  uint8_t op2;
  uint8_t cacheAt;  // id & 31: the variable's place in the locals' cache (VMLocals)
  int32_t target;  // the variable's target (from the word)
  int32_t id;      // the variable's id
  int32_t next;    // the offset after the step's instructions
  int32_t jump;    // a branch step's target; the pop's offset for VMS_ADD_STORE.. and VMS_ELEMENT_READ_ADD
  union {
    int32_t k;    // the constant of VMS_INT, VMS_INT_MUL and VMS_VAR_INDEX2
    int32_t key;  // any other: id + 1, the variable's key in the locals' cache
  };
  union {
    double real;  // the constant as a real
    struct {
      int32_t target2, id2;  // the second variable of VMS_VAR2_ADD.., VMS_VAR_INDEX2 and VMS_ELEMENT_READ_ADD
    };
  };
};
static_assert(sizeof(VMStep) == 32);

// What VMBuffer::decoded points to: the data and length the steps were made
// from, then the steps.
struct VMDecoded {
  const uint8_t* data;
  int32_t length;
  int32_t unused;
  VMStep steps[1];
};

// The outcomes slt..sgt (by opcode) answer true for: 1 below, 2 equal
// within the tolerance, 4 above (a NaN difference is none of them).
inline uint8_t VM_CompareMask(uint32_t opcode) {
  switch (opcode) {
    case OP_SLT: return 1;
    case OP_SLE: return 3;
    case OP_SEQ: return 2;
    case OP_SNE: return 5;
    case OP_SGE: return 6;
    default: return 4;
  }
}
// The comparison of a difference d against the tolerance e by its mask: the
// same answer as VM_CompareDifference (e is never negative: the epsilon is
// kept in [0, 1)).
inline bool VM_CompareByMask(uint32_t mask, double d, double e) {
  const uint32_t outcome = 1u + (d > e) - (d < -e) + 2u * (d != d);  // 0 below .. 2 above, 3 NaN
  return (mask >> outcome) & 1u;
}

// Makes (or remakes) the steps of code; null for no code.
const VMStep* VM_DecodeSteps(const VMBuffer* code);
// The steps of code, indexed by offset / 4 (length / 4 + 1 of them); made at
// the first call; null for no code (or no memory).
inline const VMStep* VM_DecodedSteps(const VMBuffer* code) {
  if (code) {
    const VMDecoded* d = static_cast<const VMDecoded*>(code->decoded.load(std::memory_order_acquire));
    if (d && d->data == code->data && d->length == code->length) return d->steps;
  }
  return VM_DecodeSteps(code);
}
// Frees what VMBuffer::decoded holds (null: nothing).
void VM_DecodedFree(void* decoded);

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
#include <cstdint>

#include "Code/VM_Format.h"

enum VMStepKind : uint8_t {
  VMS_WORD = 0,       // decode the word at this offset
  VMS_VAR,            // push.v of a plain variable reference
  VMS_VAR_ARITH,      // push.v, push.e/push.i k, add/sub/mul.i.v
  VMS_VAR_ARITH_STORE,  // the same, then pop.v.v into the same variable
  VMS_VAR_COMPARE,    // push.v, push.e/push.i k, slt..sgt.i.v
  VMS_VAR_BRANCH,     // the same, then bt or bf
  VMS_VAR_INDEX,      // push.v, conv.v.i, break -1 (an array index)
  VMS_ARITH,          // push.e/push.i k, add/sub/mul.i.v on the top value
  VMS_ARITH_STORE,    // the same, then a plain pop.v.v
  VMS_STORE,          // a plain pop.v.v, pop.v.d or pop.v.i
  VMS_STORE_ADD,      // a plain pop.v.v with the add bit (variable += value)
  VMS_BINARY_VV,      // add/sub/mul.v.v
  VMS_BINARY_II,      // add/sub/mul.i.i
  VMS_INT,            // push.e or push.i
  VMS_INT_MUL,        // push.e k, mul.i.i
  VMS_CONV_INDEX,     // conv.v.i, break -1
  VMS_B,              // b
  VMS_BT,             // bt
  VMS_BF,             // bf
  VMS_END,            // the end of the code (the entry after the last word)
  VMS_COUNT
};

// `op` is the comparison's opcode or the stored item type; a branch step
// jumps to `jump` when the test asks for it (`op2` 1 for bt, 0 for bf). An
// arithmetic step computes value * scale + offset, which is exactly value +
// k, value - k or value * k (scale 1 and offset k or -k; scale k and offset
// -0, which adds nothing to any value, -0 included).
struct VMStep {
  uint8_t kind;
  uint8_t op;
  uint8_t op2;
  uint8_t unused;
  int32_t target;  // the variable's target (from the word)
  int32_t id;      // the variable's id
  int32_t next;    // the offset after the step's instructions
  int32_t jump;    // a branch step's target; the pop's offset for VMS_ARITH_STORE
  int32_t k;       // the constant
  double scale;
  double offset;
};
static_assert(sizeof(VMStep) == 40);

// The steps of code, indexed by offset / 4 (length / 4 + 1 of them); made at
// the first call. Never null for a buffer with code.
const VMStep* VM_DecodedSteps(const VMBuffer* code);
// Frees what VMBuffer::decoded holds (null: nothing).
void VM_DecodedFree(void* decoded);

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
#include <cstddef>
#include <cstdint>

#include "Code/VM_Format.h"
#include "Platform/Platform_AreaState.h"

// The ids of argument0 (argument1..15 follow it; -1 when they do not),
// argument_count and argument under the code services in use, refreshed at
// each run (VM_RefreshArgumentIds, VM_Internal.h); and the first argument
// slot from which on slots hold real 0 (as far as the machine's own calls
// and stores go): script calls keep and clear only the slots below.
struct CodeArguments {
  int32_t firstId = -1;
  int32_t countId = -1;
  int32_t arrayId = -1;
  int32_t slotHigh = 16;  // SCRIPT_ARGUMENT_SLOTS (Variable_Arguments.h)
  bool operator==(const CodeArguments&) const = default;
};
extern AreaState<CodeArguments, "Code"> Code_Arguments;
inline constexpr const int32_t& VM_ArgumentFirstId = Code_Arguments->firstId;
inline constexpr const int32_t& VM_ArgumentCountId = Code_Arguments->countId;
inline constexpr const int32_t& VM_ArgumentArrayId = Code_Arguments->arrayId;
inline constexpr const int32_t& VM_ArgumentSlotHigh = Code_Arguments->slotHigh;

// The steps, one row each (VMS_name; the loop's labels are S_name, in this
// order, its table of steps built from this list). The first, the word, is 0.
#define VM_STEP_KINDS(X) \
  X(WORD)               /* decode the word at this offset */                                                 \
  X(VAR)                /* push.v of a plain variable reference */                                           \
  /* The arithmetic steps come in threes: add, sub, mul. */                                                  \
  X(VAR_ADD)            /* push.v, push.e/push.i k, add/sub/mul.i.v */                                       \
  X(VAR_SUB)                                                                                                 \
  X(VAR_MUL)                                                                                                 \
  X(VAR_ADD_STORE)      /* the same, then pop.v.v into the same variable */                                  \
  X(VAR_SUB_STORE)                                                                                           \
  X(VAR_MUL_STORE)                                                                                           \
  X(VAR2_ADD)           /* push.v, push.v of a second (`target2`, `id2`), add/sub/mul.v.v */                 \
  X(VAR2_SUB)                                                                                                \
  X(VAR2_MUL)                                                                                                \
  X(VAR_COMPARE)        /* push.v, push.e/push.i k, slt..sgt.i.v */                                          \
  X(VAR_BRANCH)         /* the same, then bt or bf */                                                        \
  X(VAR_INDEX)          /* push.v, conv.v.i, break -1 (an array index) */                                    \
  X(VAR_INDEX2)         /* the two indices of a[i, j]: VMS_VAR_INDEX, push.e k, mul.i.i, */                  \
                        /* VMS_VAR_INDEX of the second variable, add.i.i */                                  \
  X(ADD)                /* push.e/push.i k, add/sub/mul.i.v on the top value */                              \
  X(SUB)                                                                                                     \
  X(MUL)                                                                                                     \
  X(ADD_STORE)          /* the same, then a plain pop.v.v */                                                 \
  X(SUB_STORE)                                                                                               \
  X(MUL_STORE)                                                                                               \
  X(STORE)              /* a plain pop.v.v, pop.v.d or pop.v.i */                                            \
  X(STORE_ADD)          /* a plain pop.v.v with the add bit (variable += value) */                           \
  X(ADD_VV)             /* add/sub/mul.v.v */                                                                \
  X(SUB_VV)                                                                                                  \
  X(MUL_VV)                                                                                                  \
  X(ADD_II)             /* add/sub/mul.i.i */                                                                \
  X(SUB_II)                                                                                                  \
  X(MUL_II)                                                                                                  \
  X(INT)                /* push.e or push.i */                                                               \
  X(INT_MUL)            /* push.e k, mul.i.i */                                                              \
  X(CONV_INDEX)         /* conv.v.i, break -1 */                                                             \
  X(B)                  /* b */                                                                              \
  X(BT)                 /* bt */                                                                             \
  X(BF)                 /* bf */                                                                             \
  X(POPZ_V)             /* popz.v (a call's result dropped) */                                               \
  X(LOCAL_ELEMENT)      /* push.v of a local's element (index and target on the stack) */                    \
  X(STORE_ELEMENT)      /* pop.v.v into a local's element (index and target on the stack) */                 \
  /* A loop's step: VMS_VAR_ADD_STORE (VMS_VAR_SUB_STORE) followed by b to a */                              \
  /* VMS_VAR_BRANCH on the same variable (`jump`: the branch step's offset). */                              \
  X(LOOP_ADD)                                                                                                \
  X(LOOP_SUB)                                                                                                \
  /* An arithmetic expression of reads and integer constants (VMExpr, at */                                  \
  /* byte `k` from the first step) whose value is pushed, stored by a */                                     \
  /* plain pop.v.v, or compared with a second one and branched on. */                                        \
  X(EXPR)               /* (the program at byte `k` from the first step) */                                  \
  X(EXPR_STORE)                                                                                              \
  X(EXPR_BRANCH)                                                                                             \
  X(CALL)               /* call.i of a script by its index (`id`, `op` arguments, at most 16) */             \
  X(RET_V)              /* ret.v */                                                                          \
  /* An element of a local array by indices of plain variables: push.e of */                                 \
  /* the local target, the indices as VMS_VAR_INDEX or (with the row stride) */                              \
  /* VMS_VAR_INDEX2 read them (the step after this one), then: */                                            \
  X(ELEMENT_READ)       /* push.v of the element */                                                          \
  X(ELEMENT_READ_ADD)   /* the same, then a plain pop.v.v with the add bit (`target2`, `id2`; at `jump`) */  \
  X(ELEMENT_STORE)      /* pop.v.v, pop.v.d or pop.v.i (`op`) into the element */                            \
  X(POPENV)             /* popenv (not the early leave): the with-block's next instance */                   \
  X(PUSHENV)            /* pushenv: the with-block's start */                                                \
  X(BLOCK)              /* a block program from here (VM_Block.h; `k`: the block) */                         \
  X(REGION)             /* a region (a loop translated whole) from here (`k`: the region) */                 \
  X(END)                /* the end of the code (the entry after the last word) */

enum VMStepKind : uint8_t {
#define VM_STEP_KIND(name) VMS_##name,
  VM_STEP_KINDS(VM_STEP_KIND)
#undef VM_STEP_KIND
  VMS_COUNT
};
static_assert(VMS_WORD == 0, "a step left zero is the word's");

// `op` is the stored item type, or the outcomes a comparison answers true
// for (VM_CompareMask); a branch step
// jumps to `jump` when the test asks for it (`op2` 1 for bt, 0 for bf).
// A variable of the running code's locals has its slot in the code's table
// (`slot`, `slot2`; VMLocals); an argument variable read unqualified or
// through self, kArgumentSlot + its slot; kNoSlot for any other.
// 32 bytes: the loop finds a step by offset * 8.
constexpr uint8_t kNoSlot = 0xFF, kArgumentSlot = 0xE0, kMaxLocalSlots = kArgumentSlot;
inline bool VM_IsArgumentSlot(uint32_t slot) { return slot - kArgumentSlot < 16u; }
struct VMStep {
  uint8_t kind;
  uint8_t op;
  uint8_t op2;
  uint8_t slot;
  int32_t target;  // the variable's target (from the word)
  int32_t id;      // the variable's id
  int32_t next;    // the offset after the step's instructions
  int32_t jump;    // a branch step's target; the pop's offset for VMS_ADD_STORE.. and VMS_ELEMENT_READ_ADD
  int32_t k;       // the constant of VMS_INT, VMS_INT_MUL and VMS_VAR_INDEX2; an expression's place
  union {
    double real;  // the constant as a real
    struct {
      int16_t target2;  // the second variable of VMS_VAR2_ADD.., VMS_VAR_INDEX2 and VMS_ELEMENT_READ_ADD
      uint8_t slot2;
      uint8_t unused;
      int32_t id2;
    };
  };
};
static_assert(sizeof(VMStep) == 32);

// An expression step's program: its variables are read (each must hold a
// real) into v[0, vars), and each operation writes v[d] = v[a] op v[b], or
// v[a] op k for an integer constant k (kAddK..), the same double arithmetic
// as add, sub and mul .v.v or .i.v on those values; results go to
// v[kVars..]. The value is v[result]; a branch compares it with v[right]
// (or with `rightK` when right is kConstant).
struct VMExprVar {
  int32_t target, id;
  uint8_t slot;  // as a step's
};
struct VMExprOp {
  enum : uint8_t { kAdd, kSub, kMul, kAddK, kSubK, kMulK, kEnd };  // kEnd: a loop program's last
  uint8_t code, a, b, d;
  int32_t unused;
  double k;
};
struct VMExpr {
  static constexpr int kVars = 8, kOps = 16;
  static constexpr uint8_t kConstant = 0xFF;
  uint8_t vars, ops, result, right;
  double rightK;
  VMExprVar var[kVars];
  VMExprOp op[kOps];
};

// The body of a loop whose every statement is an expression stored into a
// variable (VMS_EXPR_STORE) or a variable's constant step (VMS_VAR_ADD_STORE
// ..), with the loop's test: run from the loop step (VMS_LOOP_ADD; op | op2
// << 8: the program's number) or from the test (a VMS_EXPR_BRANCH that the
// body's b goes back to; `id`: the number), when the test keeps the loop
// on. Its variables (the stored ones first) are read into v[0, vars); each
// iteration runs the operations (the statements', the loop step's, the
// test's), counts two branches (b and the test's) and compares v[left] with
// v[right] (or k when right is VMExpr::kConstant); the stored variables are
// written back when the loop is left.
struct VMLoop {
  static constexpr int kVars = 16, kOps = 48;
  uint8_t vars, stored, ops;
  uint8_t mask;    // the test's comparison (VM_CompareMask)
  uint8_t left, right;
  bool stayOn;     // the comparison's answer that keeps the loop on
  int32_t body;    // the offset of the body's first step
  int32_t exit;    // where the test leaves the loop to
  double k;
  VMExprVar var[kVars];
  VMExprOp op[kOps + 1];  // then kEnd
};
// The loop program numbered `number` (0: none).
inline const VMLoop* VM_LoopOf(const VMStep* steps, uint32_t number);

// What VMBuffer::decoded points to: the data and length the steps were made
// from, then the steps.
struct VMDecoded {
  void* previous;  // steps made before for the same buffer (kept: a frame may still run them), or null
  const uint8_t* data;
  int32_t length;
  int32_t loops;  // the loop programs' byte offset from the first step
  int32_t localCount;  // the locals the steps have slots for
  int32_t localIds;    // their ids' byte offset from the first step (slot order)
  int32_t argumentFirstId;  // VM_ArgumentFirstId when the steps were made (they take argument slots by it)
  int32_t chains;      // the blocks by offset / 4 (VM_BuildBlocks), byte offset from the first step; 0: none
  VMStep steps[1];
};
inline const VMDecoded* VM_DecodedOf(const VMStep* steps) {
  return reinterpret_cast<const VMDecoded*>(reinterpret_cast<const uint8_t*>(steps) - offsetof(VMDecoded, steps));
}
inline const int32_t* VM_LocalIdsOf(const VMDecoded* d) {
  return reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(d->steps) + d->localIds);
}
inline const VMLoop* VM_LoopOf(const VMStep* steps, uint32_t number) {
  if (number == 0) return nullptr;
  return reinterpret_cast<const VMLoop*>(reinterpret_cast<const uint8_t*>(steps) + VM_DecodedOf(steps)->loops) +
         (number - 1);
}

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
// The comparison of a difference d against the tolerance e by its mask (e
// is never negative: the epsilon is kept in [0, 1); every comparison with a
// NaN difference is false). The plain instructions compare through it too
// (VM_CompareDifference).
inline bool VM_CompareByMask(uint32_t mask, double d, double e) {
  switch (mask) {
    case 1: return d < -e;
    case 3: return d <= e;
    case 2: return d >= -e && d <= e;
    case 5: return d < -e || d > e;
    case 6: return d >= -e;
    default: return d > e;
  }
}

// The outcome of a comparison of a difference d against the tolerance e as
// VM_CompareMask's bits (1 below, 2 equal within it, 4 above; none for a
// NaN difference): a comparison with a mask m answers (outcome & m) != 0.
inline uint32_t VM_CompareOutcome(double d, double e) {
  return static_cast<uint32_t>(d < -e) | (static_cast<uint32_t>(d >= -e && d <= e) << 1) |
         (static_cast<uint32_t>(d > e) << 2);
}

// Makes (or remakes) the steps of code; null for no code.
const VMStep* VM_DecodeSteps(const VMBuffer* code);
// The steps of code, indexed by offset / 4 (length / 4 + 1 of them); made at
// the first call; null for no code (or no memory).
inline const VMStep* VM_DecodedSteps(const VMBuffer* code) {
  if (code) {
    const VMDecoded* d = static_cast<const VMDecoded*>(code->decoded.load(std::memory_order_acquire));
    if (d && d->data == code->data && d->length == code->length && d->argumentFirstId == VM_ArgumentFirstId)
      return d->steps;
  }
  return VM_DecodeSteps(code);
}
// Frees what VMBuffer::decoded holds (null: nothing).
void VM_DecodedFree(void* decoded);

#pragma once
// Block programs: the machine's general fast path. A block is a run of
// instructions without a branch into it (from a leader to the next leader,
// branch or instruction it cannot take) translated once into operations on
// registers: each stack item the block pushes is a register (by its depth),
// constants are registers filled when the block starts, and variables are
// read and written in their cells (locals by their slots) as the words
// would. Every operation computes exactly what its instruction computes on
// the same operands; where an instruction would do anything else (a value
// of another kind, an error to report, a variable without a cell) the block
// stops before it: the items it holds are written to the machine's stack in
// the instruction's own format and the machine goes on at that instruction
// (its step or its word), which then does whatever it does. At its end the
// block writes the items it leaves the same way, takes its branch (counted
// as the branch instruction counts it) and, when the next offset starts
// another block, goes on into that one without returning to the loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Code/VM_Decode.h"

struct VMFrame;
struct CObjInstance;

// The operations (VB_name; the loop's labels are B_name, in this order).
#define VM_BLOCK_CODES(X) \
  /* d = the variable (a local by slot x, or the cell x); a real, else stop. */ \
  X(LOADL) X(LOADC) \
  /* d = argument slot x (a real, else stop); d = argument_count. */ \
  X(LOADA) X(LOADN) \
  /* the variable = a (a real, an integer or a bool item as pop stores it). */ \
  X(STOREL_R) X(STOREL_I) X(STOREL_B) X(STOREC_R) X(STOREC_I) X(STOREC_B) \
  /* the variable += a (pop with the add bit): the variable must hold a real. */ \
  X(ADDL) X(ADDC) \
  /* fields: variable x of the instance whose id register a holds (an existing */ \
  /* cell, Code_TargetCellHinted, z its place last found): d = it (a real, */ \
  /* else stop); it = b as pop stores it; it += b (it must hold a real). */ \
  X(LOADF) X(STOREF_R) X(STOREF_I) X(STOREF_B) X(ADDF) \
  /* the same with the id a real in register a, converted as conv.v.i */ \
  /* converts it (the conversion's own register, the stop's item, is written */ \
  /* only when it stops: for LOADFR b, for the others d). */ \
  X(LOADFR) X(STOREFR_R) X(STOREFR_I) X(STOREFR_B) X(ADDFR) \
  /* d = element a of the array in the variable; a real, else stop. */ \
  X(ELOADL) X(ELOADC) \
  /* element a of the array in the variable = b (as pop stores it); += b (the */ \
  /* element must hold a real). */ \
  X(ESTOREL_R) X(ESTOREL_I) X(ESTOREL_B) X(ESTOREC_R) X(ESTOREC_I) X(ESTOREC_B) X(EADDL) X(EADDC) \
  /* d = a op b on reals (the real pairs of the binary instructions). */ \
  X(ADD_R) X(SUB_R) X(MUL_R) X(DIV_R) X(REM_R) X(MOD_R) X(AND_R) X(OR_R) X(XOR_R) \
  /* d = a op b on 32-bit integers. */ \
  X(ADD_I) X(SUB_I) X(MUL_I) X(DIV_I) X(REM_I) X(MOD_I) X(AND_I) X(OR_I) X(XOR_I) \
  /* shifts by the operands' kinds: value real (count real or integer), */ \
  /* value integer with a real count (a real result), both integers. */ \
  X(SHL_RR) X(SHL_RI) X(SHL_IR) X(SHL_II) X(SHR_RR) X(SHR_RI) X(SHR_IR) X(SHR_II) \
  /* bool with bool. */ \
  X(LAND) X(LOR) X(LXOR) \
  /* comparisons, x the mask of outcomes (VM_CompareMask): reals within the */ \
  /* tolerance, integers and bools exactly, a real with a bool by the */ \
  /* truncated difference. */ \
  X(CMP_R) X(CMP_I) X(CMP_RB) \
  /* conversions. */ \
  X(I2R) X(R2I) X(R2B) X(I2B) X(B2I) X(B2R) \
  X(NEG_R) X(NEG_I) X(NOT_R) X(NOT_I) X(NOT_B) \
  /* the array index check of a: 0 to 31,999, else stop; d = a converted */ \
  /* as conv.v.i and then checked. */ \
  X(INDEX) X(R2IX) \
  /* elements by one index (known to lie in 0..31,999: row 0). */ \
  X(ELOADL1) X(ELOADC1) X(ESTOREL1_R) X(ESTOREL1_I) X(ESTOREL1_B) X(ESTOREC1_R) X(ESTOREC1_I) X(ESTOREC1_B) \
  /* d = a, whatever it holds. */ \
  X(MOV) \
  /* the variable a built-in reads in place (a local by slot x, or the cell x) */ \
  /* must exist, else stop. */ \
  X(CHKL) X(CHKC) \
  /* d = a built-in that only computes (VM_BuiltinComputes) on the arguments of */ \
  /* the exit x (its pc the call, its jump the built-in, its op the stop after */ \
  /* the call for a result that is not a real); y the stop before the call. */ \
  X(CALLB) \
  /* A region's local kept in register d (x: its place, y: its slot) = a as */ \
  /* pop stores it, or += a; it is written back when the region is left. */ \
  X(RSTORE_R) X(RSTORE_I) X(RSTORE_B) X(RADD) \
  /* the local x (slot y) made in its register by the operation before. */ \
  X(RDIRTY) \
  /* The block's end (y: its exit): on, a jump, or bt/bf on register a, or */ \
  /* bt/bf on the comparison of a and b (reals or integers, d its mask). */ \
  X(EXIT_FALL) X(EXIT_JUMP) X(EXIT_BT) X(EXIT_BF) X(EXIT_CBT_R) X(EXIT_CBF_R) X(EXIT_CBT_I) X(EXIT_CBF_I) \
  /* A region's branches (x: the exit taken, for bt and bf y the other): */ \
  /* on to another of its blocks, or out of the region; and its way out */ \
  /* at the end of a block that is not its own branch (x). */ \
  X(RJUMP) X(RBT) X(RBF) X(RCBT_R) X(RCBF_R) X(RCBT_I) X(RCBF_I) X(REXIT) \
  /* A loop's branch back taken together with the test it leads to (a block */ \
  /* of the test alone): both branches counted, as they would be one by one. */ \
  X(RBT2) X(RBF2) X(RCBT2_R) X(RCBF2_R) X(RCBT2_I) X(RCBF2_I) \
  /* A region's local kept in register d (x: its place) = a, not marked: the */ \
  /* region's clean form, which runs when every local it writes held a real */ \
  /* as it started (they are all written back). */ \
  X(RSET_R) X(RSET_I) X(RSET_B) \
  /* The comparisons of reals above by their kind, made when the block is */ \
  /* placed (VM_CompareKind): below, at most, equal, not equal, at least, */ \
  /* above, each its own test against the tolerance. */ \
  VM_BLOCK_KINDS(X, CMP_R) VM_BLOCK_KINDS(X, EXIT_CBT_R) VM_BLOCK_KINDS(X, EXIT_CBF_R) \
  VM_BLOCK_KINDS(X, RCBT_R) VM_BLOCK_KINDS(X, RCBF_R) VM_BLOCK_KINDS(X, RCBT2_R) VM_BLOCK_KINDS(X, RCBF2_R)
#define VM_BLOCK_KINDS(X, BASE) X(BASE##_LT) X(BASE##_LE) X(BASE##_EQ) X(BASE##_NE) X(BASE##_GE) X(BASE##_GT)

enum VMBlockCode : uint8_t {
#define VM_BLOCK_CODE(name) VB_##name,
  VM_BLOCK_CODES(VM_BLOCK_CODE)
#undef VM_BLOCK_CODE
  VB_COUNT
};

// The kind of a comparison's mask (VM_CompareMask) as the offset of its
// operation from the kind-specific operations' first (VB_CMP_R_LT and the
// like); -1 for another mask.
inline int VM_CompareKind(uint32_t mask) {
  switch (mask) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 5: return 3;
    case 6: return 4;
    case 4: return 5;
    default: return -1;
  }
}

// Registers hold reals or 32-bit integers (bools 0 or 1) as the item types
// they stand for.
union VMReg {
  double d;
  int32_t i;
};

struct VMBlockOp {
  uint8_t code, d, a, b;
  int32_t x;  // a slot, a cell, a comparison's mask
  int32_t y;  // the exit (VMBlockExit) where the block stops when this operation cannot go on
  int32_t z;  // a region's branch at a loop's end that takes the loop's test: the exit to the test
};

// An item the block holds on its stack: the register and the item type;
// or a variable's value not read yet (a built-in's argument read in place:
// reg the local's slot, the cell or the argument slot), or a built-in's
// result that is not a real.
constexpr uint8_t VM_ITEM_LOCAL = 0x40, VM_ITEM_CELL = 0x41, VM_ITEM_RESULT = 0x42, VM_ITEM_ARGUMENT = 0x43;
struct VMBlockItem {
  uint8_t reg;
  uint8_t type;  // VT_V (a real value), VT_D, VT_I or VT_B; VM_ITEM_*
};

// Whether the built-in at index only computes a result from its arguments
// (math, reading texts): it changes no variable, runs no code, keeps and
// changes no argument; the blocks call it with arguments read in place.
bool VM_BuiltinComputes(int32_t index);

// Where the block stops (a stop before an operation, or its end): the items
// to write on the machine's stack, bottom first, and the offset to go on at
// (`jump` when a branch is taken).
struct VMBlockExit {
  int32_t pc;
  int32_t jump;
  int32_t op;      // in a region, the operation of its block that starts at pc (-1: the region is left)
  int32_t items;   // the first item's place in the block's items
  uint16_t count;
  uint16_t stops;  // how often the block stopped here; a stop that keeps happening becomes its end
  uint16_t reals;  // every item a real value in its register (VT_V): written without looking at their types
  uint16_t unused;
};

// A variable the block reaches through its cell (not a local with a slot):
// an argument slot or the argument count (by the argument variables' ids
// when the code's steps were made, VMDecoded::argumentFirstId), else the
// cell the variable services give for the target.
struct VMBlockVar {
  enum : int32_t { kCell, kArgument, kArgumentCount };
  int32_t target, id;
  int32_t kind;
  int32_t argument;  // the slot of kArgument
  int32_t hint;      // where in its list the variable was found last (CVariableList::FindHinted)
};

struct VMBlock {
  int32_t start;                // the leader's offset
  int32_t ops, exits, items;    // byte offsets from the first step
  int32_t regs;                 // its registers (VMReg), the constants in them
  int32_t vars, varCount;       // the variables with cells
  int32_t usesLocals;           // reaches locals by their slots
  int32_t inputs;               // values it takes from the machine's stack when it starts (reals), into registers 0..
  // A region (a loop translated whole; its steps' kind VMS_REGION): its
  // locals kept in registers from register cachedBase on (their slots at
  // cachedSlots, one byte each) and those that must hold a real when it
  // starts (the others are written before any read), and how often it
  // could not start or stopped.
  int32_t cachedSlots, cachedCount, cachedBase;
  uint64_t required;
  uint64_t written;  // the kept locals it writes
  int32_t clean;     // its clean form (a VMBlock's offset), 0 for none
  uint32_t misses;
  // The cells of its variables as it last found them (cells: varCount
  // pointers) and those a store may change (cellWritable): good again while
  // VM_CellGeneration is still cellGeneration and, for a block with a
  // variable of self or other (cellsOfInstances), self and other are the
  // instances it found them for. A block with an argument variable or the
  // count among them (their cells change with each call) finds them at
  // every start (cellsKept 0).
  uint64_t cellGeneration;
  uint64_t cellWritable;
  CObjInstance* cellSelf;
  CObjInstance* cellOther;
  int32_t cells;
  int32_t cellsKept;
  int32_t cellsOfInstances;
  VMStep plain;                 // the step the leader would have (run when the block cannot start)
};

constexpr int VM_BLOCK_DEPTH = 24;    // items a block may hold
// A stop that keeps happening (a variable that holds a text, say) becomes
// the block's end there after this many.
constexpr uint16_t VM_BLOCK_STOPS_TO_END = 16;
constexpr int VM_BLOCK_REGS = 256;
constexpr int VM_BLOCK_VARS = 64;
constexpr int VM_REGION_LOCALS = 64;  // locals a region keeps in registers
// A region that keeps failing to start, or stopping, gives way to its
// blocks after this many.
constexpr uint32_t VM_REGION_MISSES = 64;

// Translates the blocks of a code that passed VM_CheckStack (what its stack
// holds at each instruction: `stacks`), whose steps are made (the locals'
// ids in slot order): the blocks and what they point
// to are appended to `arena`, which will lie at byte `base` from the first
// step, and each leader's step becomes VMS_BLOCK (k: its block's byte
// offset from the first step). Every leader's block, whether its step
// became VMS_BLOCK or not, is in `chains` (by offset / 4; 0: none): a
// block's end goes on into the next block there.
void VM_BuildBlocks(const uint8_t* code, int32_t length, const std::vector<int32_t>& localIds,
                    const std::vector<std::vector<uint8_t>>& stacks, std::vector<VMStep>* steps,
                    std::vector<uint8_t>* arena, size_t base, std::vector<int32_t>* chains);
inline VMBlock* VM_BlockOf(const VMStep* steps, const VMStep* step) {
  return reinterpret_cast<VMBlock*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(steps)) + step->k);
}
// The step an offset had before blocks and regions took it.
inline const VMStep* VM_PlainStep(const VMStep* steps, const VMStep* step) {
  while (step->kind == VMS_BLOCK || step->kind == VMS_REGION) step = &VM_BlockOf(steps, step)->plain;
  return step;
}

// The bytecode machine's loop: dispatch by computed goto, the stack and its
// growth, script calls inside the frame, built-in and extension calls,
// with-blocks, dup, popz, break words and the machine's error.
#include "Code/VM_Exec.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Code/Code_Interp.h"
#include "Code/Code_Phase_Services.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Arith.h"
#include "Code/VM_Block.h"
#include "Code/VM_BlockRun.h"
#include "Code/VM_Call.h"
#include "Code/VM_Decode.h"
#include "Code/VM_Internal.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define VM_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VM_LEAK_CHECKER 1
#endif
#endif
#ifdef VM_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

AreaState<CodeMachine, "Code"> Code_Machine;

namespace {

CodeMachine& machine = VX_OWN(Code_Machine);

// The debugger's own switch (VM_DebugActive is it or the plain way), reset
// with the machine's record.
struct State {
  bool debugOn = false;
};
State s;
// The message pump (wiring) and the plain way, which a reset keeps.
struct Kept {
  void (*pump)() = nullptr;
  bool plain = false;
};
Kept kept;

}  // namespace

void VM_SetBranchCount(uint32_t count) { machine.branchCount = count; }
void VM_ResetMachine() {
  machine = {};
  s = {};
  machine.debugActive = kept.plain;  // the plain way is kept, and with it the word-by-word run
}

void VM_SetMessagePump(void (*pump)()) { kept.pump = pump; }
void VM_SetTrace(bool on) { machine.trace = on; }
void VM_SetListing(bool on) { machine.listing = on; }
void VM_SetDebugHook(bool active, void (*hook)(VMFrame* frame)) {
  machine.debugHook = hook;
  s.debugOn = active;
  machine.debugActive = s.debugOn || kept.plain;
}
void VM_SetPlain(bool on) {
  kept.plain = on;
  machine.debugActive = s.debugOn || kept.plain;
}
bool VM_Plain() { return kept.plain; }
void VM_SetProfiler(const VMProfilerHooks& hooks) { machine.profiler = hooks; }

bool VM_ExecWatch(const char* name, CObjInstance* self, CObjInstance* other, const VMBuffer* code,
                  ScriptValue* result, void** locals) {
  const bool savedWatch = machine.watchMode, savedShow = Code_ShowErrors;
  machine.watchMode = true;
  Value_Error_SetShowErrors(false);
  machine.errorOccurred = false;
  machine.watchTicks = 0;
  VM_ExecWithLocals(name, self, other, code, result, locals);
  const bool ok = !machine.errorOccurred;
  machine.watchMode = savedWatch;
  Value_Error_SetShowErrors(savedShow);
  return ok;
}

void VM_CutOff() {
  machine.watchMode = true;
  machine.watchTicks = 1u << 20;
}

void VM_ClearWatch() {
  machine.watchMode = false;
  machine.watchTicks = 0;
  machine.errorOccurred = false;
}

namespace {

// A value made from the top item of type t (ret of a type other than .v).
ScriptValue TakeItem(uint32_t t, uint8_t* at) {
  ScriptValue v = Value_MakeReal(0);
  switch (t) {
    case VT_D: v.real = VM_Load<double>(at); break;
    case VT_F: v.real = VM_Load<float>(at); break;
    case VT_I: case VT_B: v.real = VM_Load<int32_t>(at); break;
    case VT_L: v.real = static_cast<double>(VM_Load<int64_t>(at)); break;
    case VT_S: v.str = VM_Load<char*>(at), v.kind = VALUE_STRING; break;
    case VT_V:
      std::memcpy(&v, at, 16);
      Value_Moved(&v, at);
      break;
    default: break;
  }
  return v;
}

// Drops every call still open (after an error): locals, argument slots.
void UnwindCalls(VMFrame* f) {
  while (f->callDepth > 0) VM_LeaveCall(f);
}

// A fatal error abandons what is left on the stack: its items carry no
// types, so texts and values there are not freed (the process, or the game,
// ends). The leak checker is told so rather than report them.
void AbandonStack(VMFrame* f, uint8_t* top) {
#ifdef VM_LEAK_CHECKER
  for (uint8_t* at = top; at + sizeof(void*) <= VM_StackEnd(f); at += sizeof(void*)) {
    void* p = VM_Load<void*>(at);
    if (p) __lsan_ignore_object(p);
  }
#else
  (void)f;
  (void)top;
#endif
}

// Words the fused sequences look for: the opcode byte and both type fields.
constexpr uint32_t kWordTypes = 0xFFFF0000u;
constexpr uint32_t kPushE = 0xC00F0000u, kPushI = 0xC0020000u, kPopVV = 0x41550000u;
constexpr uint32_t kAddIV = 0x08520000u, kSubIV = 0x09520000u, kMulIV = 0x04520000u;
constexpr uint32_t kFirstSetIV = 0x11520000u, kLastSetIV = 0x16520000u;

// real op integer for add.i.v, sub.i.v and mul.i.v (false for any other word).
inline bool ArithmeticWithInt(uint32_t word, double l, int32_t r, double* out) {
  switch (word & kWordTypes) {
    case kAddIV: *out = l + r; return true;
    case kSubIV: *out = l - r; return true;
    case kMulIV: *out = l * r; return true;
    default: return false;
  }
}
inline bool IsSetIV(uint32_t word) {
  const uint32_t w = word & kWordTypes;
  return w >= kFirstSetIV && w <= kLastSetIV && (w & 0x00FF0000u) == 0x00520000u;
}

// The cell a plain store (no index, no add, the target in the word) of pop
// into a local or an existing variable of self, other or the globals
// changes, when it holds a real; null otherwise (the full pop runs).
ScriptValue* PlainStoreCell(VMFrame* f, uint32_t word, uint32_t ref) {
  if ((ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID | VM_REF_ADD)) !=
      (VM_REF_NOINDEX | VM_REF_TARGET_WORD))
    return nullptr;
  const int32_t target = VM_Imm(word), id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
  ScriptValue* cell = nullptr;
  if (target == TARGET_LOCAL)
    cell = VM_LocalsFind(f->locals, id);
  else if (VM_ArgumentSlotOf(id) == -1)
    cell = Code_VariableCell(target, id, f->self, f->other);
  return cell && cell->kind == VALUE_REAL ? cell : nullptr;
}

// The cell a push.v of a plain reference reads in place: a local, an
// argument slot (*argument set) or an existing variable of self, other or
// the globals; null where the full push must run.
// A local of the running code by its slot (or, without one, by id).
inline ScriptValue* LocalCellAt(VMFrame* f, int32_t id, uint32_t slot) { return VM_LocalsSlot(f->locals, id, slot); }
inline ScriptValue* LocalCell(VMFrame* f, const VMStep* step) { return LocalCellAt(f, step->id, step->slot); }
// The cell of a variable with the target in the word, as the loop's push
// reads it.
inline ScriptValue* ReadCellAt(VMFrame* f, int32_t target, int32_t id, uint32_t slot, bool* argument) {
  if (target == TARGET_LOCAL) return LocalCellAt(f, id, slot);
  if (VM_IsArgumentSlot(slot)) {  // an argument variable, known when the steps were made
    *argument = true;
    return &Script_Arguments[slot - kArgumentSlot];
  }
  const int32_t argSlot = target == TARGET_UNSPECIFIED || target == TARGET_SELF ? VM_ArgumentSlotOf(id) : -1;
  if (argSlot >= 0) {
    *argument = true;
    return &Script_Arguments[argSlot];
  }
  return argSlot == -1 ? Code_VariableCell(target, id, f->self, f->other) : nullptr;
}
inline ScriptValue* ReadCell(VMFrame* f, const VMStep* step, bool* argument) {
  return ReadCellAt(f, step->target, step->id, step->slot, argument);
}
inline ScriptValue* ReadCell2(VMFrame* f, const VMStep* step, bool* argument) {
  return ReadCellAt(f, step->target2, step->id2, step->slot2, argument);
}
// The cell a plain pop stores a real into in place (holding a real), as
// PlainStoreCell finds it; null otherwise.
inline ScriptValue* StoreCell(VMFrame* f, const VMStep* step) {
  ScriptValue* cell = nullptr;
  if (step->target == TARGET_LOCAL) cell = LocalCell(f, step);
  else if (VM_ArgumentSlotOf(step->id) == -1) cell = Code_VariableCell(step->target, step->id, f->self, f->other);
  return cell && cell->kind == VALUE_REAL ? cell : nullptr;
}

// An expression step's values into v (see VMExpr): false, with nothing
// changed, when a variable it reads holds anything but a real.
[[gnu::always_inline]] inline bool RunExpression(VMFrame* f, const VMExpr* e, double* v) {
  const VMExprVar* r = e->var;
  const VMExprVar* const rEnd = r + e->vars;
  double* out = v;
  do {  // an expression reads one variable at least
    bool argument = false;
    const ScriptValue* cell = ReadCellAt(f, r->target, r->id, r->slot, &argument);
    if (!cell || cell->kind != VALUE_REAL) return false;
    *out++ = cell->real;
  } while (++r != rEnd);
  VM_RunOps(e->op, e->op + e->ops, v);
  return true;
}
inline const VMExpr* ExpressionOf(const VMStep* steps, const VMStep* step) {
  return reinterpret_cast<const VMExpr*>(reinterpret_cast<const uint8_t*>(steps) + step->k);
}

// A loop's further iterations by its program (VMLoop), from the body's
// start (the test has just kept the loop on): the same values, stores,
// branch counts and tests as the steps one by one, with the variables in v
// and written back when the loop is left. The iterations stop before one
// whose branch counts reach the message pump, and when the test leaves the
// loop; the offset to go on at (the body's start when the variables are not
// all reals in cells of their own).
int32_t RunLoop(VMFrame* f, const VMLoop* p) {
  ScriptValue* cells[VMLoop::kVars];
  double v[VMLoop::kVars + VMLoop::kOps];
  for (int i = 0; i < p->vars; ++i) {
    const VMExprVar& r = p->var[i];
    bool argument = false;
    ScriptValue* cell = ReadCellAt(f, r.target, r.id, r.slot, &argument);
    if (!cell || cell->kind != VALUE_REAL || (argument && i < p->stored)) return p->body;
    // Two names of one cell (a global read as such and unqualified) would
    // need to see each other's stores.
    for (int j = 0; j < i; ++j)
      if (cells[j] == cell) return p->body;
    cells[i] = cell;
    v[i] = cell->real;
  }
  // The operations threaded: each ends in the jump to the next one's code.
  static void* const kOps[] = {&&add, &&sub, &&mul, &&addK, &&subK, &&mulK, &&end};
  const uint32_t mask = p->mask;
  const bool stayOn = p->stayOn;
  const double& left = v[p->left];
  const double& right = p->right == VMExpr::kConstant ? p->k : v[p->right];
  const VMExprOp* o;
  int32_t pc = p->body;
#define VM_LOOP_OP(LABEL, EXPR) \
  LABEL:                        \
  v[o->d] = EXPR;               \
  ++o;                          \
  goto* kOps[o->code];
iteration:
  if (((machine.branchCount + 2u) & 4095u) < 2u) goto leave;
  o = p->op;
  goto* kOps[o->code];
  VM_LOOP_OP(add, v[o->a] + v[o->b])
  VM_LOOP_OP(sub, v[o->a] - v[o->b])
  VM_LOOP_OP(mul, v[o->a] * v[o->b])
  VM_LOOP_OP(addK, v[o->a] + o->k)
  VM_LOOP_OP(subK, v[o->a] - o->k)
  VM_LOOP_OP(mulK, v[o->a] * o->k)
#undef VM_LOOP_OP
end:
  machine.branchCount += 2;
  if (VM_CompareByMask(mask, left - right, Compare_Epsilon) == stayOn) goto iteration;
  pc = p->exit;
leave:
  for (int i = 0; i < p->stored; ++i) cells[i]->real = v[i];
  return pc;
}

// The row and column the index step of an element step (VMS_VAR_INDEX, or
// VMS_VAR_INDEX2 with the row stride) reads, as its words would compute
// them; false where those words must run (not reals, out of range: a real
// truncates into [0, 32000) exactly when it lies in (-1, 32000); NaN runs
// the words too).
[[gnu::always_inline]] inline bool IndexIn(const ScriptValue* v, int32_t* out) {
  if (!v || v->kind != VALUE_REAL) return false;
#if defined(__x86_64__)
  // The processor's truncation gives the one out-of-range value 2^63 for NaN
  // and whatever lies outside 64 bits: one unsigned test covers all.
  const uint64_t t = static_cast<uint64_t>(_mm_cvttsd_si64(_mm_set_sd(v->real)));
  if (t >= uint64_t(ARRAY_ROW_STRIDE)) return false;
  *out = static_cast<int32_t>(t);
#else
  const double d = v->real;
  if (!(d > -1.0 && d < double(ARRAY_ROW_STRIDE))) return false;
  *out = static_cast<int32_t>(d);
#endif
  return true;
}
[[gnu::always_inline]] inline bool ElementIndex(VMFrame* f, const VMStep* index, int32_t* row, int32_t* col) {
  bool argument = false;
  if (index->kind == VMS_VAR_INDEX) {
    *row = 0;
    return IndexIn(ReadCell(f, index, &argument), col);
  }
  return IndexIn(ReadCell(f, index, &argument), row) && IndexIn(ReadCell2(f, index, &argument), col);
}
// The element of the local array `step` names, by the indices the next step
// reads, when it is there and holds a real; null for anything else.
[[gnu::always_inline]] inline const ScriptValue* RealElement(VMFrame* f, const VMStep* step) {
  int32_t row, col;
  if (!ElementIndex(f, step + 1, &row, &col)) return nullptr;
  const ScriptValue* a = LocalCell(f, step);
  const ScriptValue* e = a ? ScriptArray_Element(a, row, col) : nullptr;
  return e && e->kind == VALUE_REAL ? e : nullptr;
}

// The loop. Returns false after an error.
// Every 4096 branches: the message pump, and the end of a watch that loops
// (a watch is an expression; a debugger client must not hang the game).
bool BranchTick(VMFrame* f) {
  if (kept.pump) kept.pump();
  VM_ForgetCallTargets();
  ++VX_OWN(Code_CellsKept).generation;  // the pump may run anything
  if (machine.watchMode && ++machine.watchTicks > 256) {
    VM_Error(f, "watch runs too long");
    return false;
  }
  return true;
}

}  // namespace

bool VM_ExecLoop(VMFrame* f, ScriptValue* result) {
  // By the low five bits of the opcode (VM_OPCODES).
  static void* const kLabels[32] = {
#define VM_OPCODE_LABEL(name, byte, mnemonic, handler) &&L_##handler,
#define VM_OPCODE_NONE(name, byte, mnemonic, handler)
      VM_OPCODES(VM_OPCODE_LABEL, VM_OPCODE_NONE)
#undef VM_OPCODE_LABEL
#undef VM_OPCODE_NONE
  };
  // By VMStepKind (VM_STEP_KINDS).
  static void* const kSteps[VMS_COUNT] = {
#define VM_STEP_LABEL(name) &&S_##name,
      VM_STEP_KINDS(VM_STEP_LABEL)
#undef VM_STEP_LABEL
  };
  const int64_t limitDistance = VM_StackEnd(f) - f->frameBase;  // the result limit, kept across growth
  uint8_t* top = f->frameBase;
  const uint8_t* code = f->code;
  int32_t pc = f->pc;
  int32_t length = f->codeLength;
  uint32_t word = 0;
  int32_t instr = 0;
  uint8_t* stackLimit = f->stackBase + VM_STACK_MARGIN;
  const uint8_t* operand = nullptr;
  const VMStep* steps = f->steps;
  const VMStep* step = nullptr;
  // By VMBlockCode.
  static void* const kBlockOps[VB_COUNT] = {
#define VM_BLOCK_LABEL(name) &&B_##name,
      VM_BLOCK_CODES(VM_BLOCK_LABEL)
#undef VM_BLOCK_LABEL
  };
  // A block program's state (VM_Exec_Blocks.inc).
  VMBlock* blk = nullptr;
  VMBlockOp* bo = nullptr;
  VMReg* br = nullptr;
  VMLocals* blocals = nullptr;
  ScriptValue* blv = nullptr;
  ScriptValue** bcells = nullptr;  // the block's (VM_BlockCells)
  uint64_t bwritable = 0;
  ScriptValue bcount = Value_MakeReal(0);
  const VMBlockExit* bexit = nullptr;
  VMBlockOp* bops = nullptr;             // the program's operations
  const VMBlockExit* bexits = nullptr;   // and its exits
  uint64_t bdirty = 0;   // a region's locals changed in registers
  int32_t bstop = 0;     // the exit a block stops at
  VMCellCache bcellCache;  // cells found for blocks one after the other
  const int32_t* bchains = nullptr;  // the code's blocks by offset
  ScriptValue bcallValue = Value_MakeReal(0);  // a built-in's result that is not a real
  bool bregion = false;  // a region runs

#define VM_SYNC() (f->pc = pc, f->instrOffset = instr)
#define VM_RELOAD() (pc = f->pc, code = f->code, length = f->codeLength, steps = f->steps)
// Each handler ends in a dispatch of its own (one indirect jump a handler
// predicts far better than one shared by all); the end of the code, stack
// growth and the debugger's hook take the full path at next.
#define VM_NEXT()                                                      \
  do {                                                                 \
    if (pc >= length || top < stackLimit || machine.debugActive) goto next; \
    instr = pc;                                                        \
    if (steps) {                                                       \
      step = &steps[pc >> 2];                                          \
      goto* kSteps[step->kind];                                        \
    }                                                                  \
    word = VM_Load<uint32_t>(code + pc);                               \
    pc += 4;                                                           \
    operand = code + pc;                                               \
    if (word & 0x40000000u) pc += VM_OperandSize[VM_T1(word)];         \
    goto* kLabels[(word >> 24) & 31u];                                 \
  } while (0)
// From one step to the next: a step runs only in code with steps, while the
// debugger is off (only a branch tick, whose pump may switch it on, goes
// through next), and the end of the code is a step of its own (VMS_END).
// A step that pushed checks the stack's margin first, as next does. Steps
// only lead to instruction starts, whose offsets are whole words: the step
// is at offset * 8 bytes.
#define VM_STEP()                                                                                  \
  do {                                                                                             \
    step = reinterpret_cast<const VMStep*>(reinterpret_cast<const uint8_t*>(steps) +             \
                                           static_cast<ptrdiff_t>(pc) * (sizeof(VMStep) / 4));    \
    goto* kSteps[step->kind];                                                                      \
  } while (0)
#define VM_STEP_PUSHED()                   \
  do {                                     \
    if (top < stackLimit) goto next;       \
    VM_STEP();                             \
  } while (0)
// A branch's count, and every 4,096 the pump and the checks of next.
#define VM_TICK_STEP()                                       \
  do {                                                       \
    if ((++machine.branchCount & 4095u) == 0) {                   \
      if (!BranchTick(f)) goto failed;                       \
      goto next;                                             \
    }                                                        \
    VM_STEP();                                               \
  } while (0)
#define VM_CHECK(expr)               \
  do {                               \
    uint8_t* const checked = (expr); \
    if (!checked) goto failed;       \
    top = checked;                   \
  } while (0)

next:
  ++VX_OWN(Code_CellsKept).generation;  // (the debugger's hook, the start of a run)
  if (pc >= length) goto at_end;
  if (top < stackLimit) {
    VM_CHECK(VM_GrowStack(f, top));
    stackLimit = f->stackBase + VM_STACK_MARGIN;
  }
  if (machine.debugActive && machine.debugHook) {
    f->pc = f->instrOffset = pc;
    machine.debugHook(f);
    VM_ForgetCallTargets();
  }
  instr = pc;
  if (steps && !machine.debugActive) {
    step = &steps[pc >> 2];
    goto* kSteps[step->kind];
  }
S_WORD:
  // A word may make, move or free variables, or change self and other
  // (VM_CellGeneration); the words after it need no more, as no block runs
  // before they lead to a step.
  ++VX_OWN(Code_CellsKept).generation;
  instr = pc;
  word = VM_Load<uint32_t>(code + pc);
  pc += 4;
  operand = code + pc;
  if (word & 0x40000000u) pc += VM_OperandSize[VM_T1(word)];
  goto* kLabels[(word >> 24) & 31u];

// ---- the pre-decoded steps: each runs its instructions when the values are
// reals (or integers) as they expect, and otherwise leaves everything as it
// was and runs the words at the same offset (S_WORD).
S_VAR: {
  bool argument = false;
  const ScriptValue* v = ReadCell(f, step, &argument);
  if (!v || v->kind != VALUE_REAL) goto S_WORD;
  top -= 16;
  *VM_ValueAt(top) = Value_MakeReal(v->real);
  pc = step->next;
  VM_STEP_PUSHED();
}
// The arithmetic steps, one of each for add, sub and mul: l OP the step's
// constant, as add.i.v, sub.i.v and mul.i.v compute it.
#define VM_VAR_ARITH(LABEL, OP)                                          \
  LABEL : {                                                              \
    bool argument = false;                                               \
    const ScriptValue* v = ReadCell(f, step, &argument); \
    if (!v || v->kind != VALUE_REAL) goto S_WORD;                        \
    top -= 16;                                                           \
    *VM_ValueAt(top) = Value_MakeReal(v->real OP step->real);            \
    pc = step->next;                                                     \
    VM_STEP_PUSHED();                                                    \
  }
#define VM_VAR_ARITH_STORE(LABEL, OP)                                    \
  LABEL : {                                                              \
    bool argument = false;                                               \
    ScriptValue* v = ReadCell(f, step, &argument);     \
    if (!v || v->kind != VALUE_REAL || argument) goto S_WORD;            \
    v->real = v->real OP step->real;                                     \
    pc = step->next;                                                     \
    VM_STEP();                                                           \
  }
VM_VAR_ARITH(S_VAR_ADD, +)
VM_VAR_ARITH(S_VAR_SUB, -)
VM_VAR_ARITH(S_VAR_MUL, *)
// Two reads and an operation on them: both must hold reals.
#define VM_VAR2(LABEL, OP)                                                        \
  LABEL : {                                                                       \
    bool argument = false;                                                        \
    const ScriptValue* a = ReadCell(f, step, &argument);                          \
    if (!a || a->kind != VALUE_REAL) goto S_WORD;                                 \
    const double first = a->real;                                                 \
    const ScriptValue* b = ReadCell2(f, step, &argument);                          \
    if (!b || b->kind != VALUE_REAL) goto S_WORD;                                 \
    top -= 16;                                                                    \
    *VM_ValueAt(top) = Value_MakeReal(first OP b->real);                          \
    pc = step->next;                                                              \
    VM_STEP_PUSHED();                                                             \
  }
VM_VAR2(S_VAR2_ADD, +)
VM_VAR2(S_VAR2_SUB, -)
VM_VAR2(S_VAR2_MUL, *)
#undef VM_VAR2
VM_VAR_ARITH_STORE(S_VAR_ADD_STORE, +)
VM_VAR_ARITH_STORE(S_VAR_SUB_STORE, -)
VM_VAR_ARITH_STORE(S_VAR_MUL_STORE, *)
S_VAR_COMPARE: {
  bool argument = false;
  const ScriptValue* v = ReadCell(f, step, &argument);
  if (!v || v->kind != VALUE_REAL) goto S_WORD;
  top -= 8;
  VM_Store<int32_t>(top, VM_CompareByMask(step->op, v->real - step->real, Compare_Epsilon) ? 1 : 0);
  pc = step->next;
  VM_STEP_PUSHED();
}
S_VAR_BRANCH: {
  bool argument = false;
  const ScriptValue* v = ReadCell(f, step, &argument);
  if (!v || v->kind != VALUE_REAL) goto S_WORD;
  const bool yes = VM_CompareByMask(step->op, v->real - step->real, Compare_Epsilon);
  pc = yes == (step->op2 != 0) ? step->jump : step->next;
  VM_TICK_STEP();
}
S_VAR_INDEX: {
  bool argument = false;
  const ScriptValue* v = ReadCell(f, step, &argument);
  if (!v || v->kind != VALUE_REAL) goto S_WORD;
  const int32_t i = VM_Trunc32(v->real);
  if (static_cast<uint32_t>(i) >= uint32_t(ARRAY_ROW_STRIDE)) goto S_WORD;
  top -= 8;
  VM_Store<int32_t>(top, i);
  pc = step->next;
  VM_STEP_PUSHED();
}
#define VM_ARITH(LABEL, OP)                                      \
  LABEL:                                                         \
  if (VM_ValueAt(top)->kind != VALUE_REAL) goto S_WORD;          \
  VM_ValueAt(top)->real = VM_ValueAt(top)->real OP step->real;   \
  pc = step->next;                                               \
  VM_STEP();
#define VM_ARITH_STORE(LABEL, OP)                                \
  LABEL : {                                                      \
    if (VM_ValueAt(top)->kind != VALUE_REAL) goto S_WORD;        \
    const double r = VM_ValueAt(top)->real OP step->real;        \
    if (ScriptValue* cell = StoreCell(f, step)) { \
      cell->real = r;                                            \
      top += 16;                                                 \
      pc = step->next;                                           \
      VM_STEP();                                                 \
    }                                                            \
    /* The store is not a plain one: the pop runs as a word. */  \
    VM_ValueAt(top)->real = r;                                   \
    pc = step->jump;                                             \
    goto S_WORD;                                                 \
  }
S_VAR_INDEX2: {
  bool argument = false;
  const ScriptValue* v = ReadCell(f, step, &argument);
  if (!v || v->kind != VALUE_REAL) goto S_WORD;
  const int32_t i = VM_Trunc32(v->real);
  if (static_cast<uint32_t>(i) >= uint32_t(ARRAY_ROW_STRIDE)) goto S_WORD;
  const ScriptValue* w = ReadCell2(f, step, &argument);
  if (!w || w->kind != VALUE_REAL) goto S_WORD;
  const int32_t j = VM_Trunc32(w->real);
  if (static_cast<uint32_t>(j) >= uint32_t(ARRAY_ROW_STRIDE)) goto S_WORD;
  top -= 8;
  VM_Store<uint32_t>(top, static_cast<uint32_t>(i) * static_cast<uint32_t>(step->k) + static_cast<uint32_t>(j));
  pc = step->next;
  VM_STEP_PUSHED();
}
VM_ARITH(S_ADD, +)
VM_ARITH(S_SUB, -)
VM_ARITH(S_MUL, *)
VM_ARITH_STORE(S_ADD_STORE, +)
VM_ARITH_STORE(S_SUB_STORE, -)
VM_ARITH_STORE(S_MUL_STORE, *)
S_STORE: {
  if (step->target == TARGET_LOCAL && step->slot != kNoSlot && f->locals) {
    // A local by its slot, whatever it held (or, not written yet, written
    // from now on): the value moves in as the pop's store moves it.
    VMLocals* l = static_cast<VMLocals*>(f->locals);
    ScriptValue* cell = &l->values[step->slot];
    if (cell->kind == VM_KIND_ABSENT) VM_BlockPresent(l, cell);
    if (step->op == VT_V) {
      Value_Move(cell, VM_ValueAt(top));
      top += 16;
    } else {
      FreeValue(cell);
      cell->real = step->op == VT_D ? VM_Load<double>(top) : VM_Load<int32_t>(top);
      cell->kind = VALUE_REAL;
      top += 8;
    }
    pc = step->next;
    VM_STEP();
  }
  ScriptValue* cell = StoreCell(f, step);
  if (!cell) goto S_WORD;
  switch (step->op) {
    case VT_V:
      if (VM_ValueAt(top)->kind != VALUE_REAL) goto S_WORD;
      cell->real = VM_ValueAt(top)->real;
      top += 16;
      break;
    case VT_D: cell->real = VM_Load<double>(top), top += 8; break;
    default: cell->real = VM_Load<int32_t>(top), top += 8; break;
  }
  pc = step->next;
  VM_STEP();
}
S_STORE_ADD: {
  if (VM_ValueAt(top)->kind != VALUE_REAL) goto S_WORD;
  ScriptValue* cell = step->target == TARGET_LOCAL ? LocalCell(f, step)
                                                   : Code_VariableCell(step->target, step->id, f->self, f->other);
  if (!cell || cell->kind != VALUE_REAL) goto S_WORD;
  cell->real += VM_ValueAt(top)->real;
  top += 16;
  pc = step->next;
  VM_STEP();
}
#define VM_BINARY_VV(LABEL, OP)                                     \
  LABEL : {                                                         \
    ScriptValue* r = VM_ValueAt(top);                               \
    ScriptValue* l = VM_ValueAt(top + 16);                          \
    if (r->kind != VALUE_REAL || l->kind != VALUE_REAL) goto S_WORD; \
    l->real = l->real OP r->real;                                   \
    top += 16;                                                      \
    pc = step->next;                                                \
    VM_STEP();                                                      \
  }
#define VM_BINARY_II(LABEL, OP)                                                     \
  LABEL : {                                                                         \
    const uint32_t r = VM_Load<uint32_t>(top), l = VM_Load<uint32_t>(top + 8);      \
    top += 8;                                                                       \
    VM_Store<uint32_t>(top, l OP r);                                                \
    pc = step->next;                                                                \
    VM_STEP();                                                                      \
  }
VM_BINARY_VV(S_ADD_VV, +)
VM_BINARY_VV(S_SUB_VV, -)
VM_BINARY_VV(S_MUL_VV, *)
VM_BINARY_II(S_ADD_II, +)
VM_BINARY_II(S_SUB_II, -)
VM_BINARY_II(S_MUL_II, *)
#undef VM_VAR_ARITH
#undef VM_VAR_ARITH_STORE
#undef VM_ARITH
#undef VM_ARITH_STORE
#undef VM_BINARY_VV
#undef VM_BINARY_II
S_INT:
  top -= 8;
  VM_Store<int32_t>(top, step->k);
  pc = step->next;
  VM_STEP_PUSHED();
S_INT_MUL:
  VM_Store<uint32_t>(top, VM_Load<uint32_t>(top) * static_cast<uint32_t>(step->k));
  pc = step->next;
  VM_STEP();
S_CONV_INDEX: {
  if (VM_ValueAt(top)->kind != VALUE_REAL) goto S_WORD;
  const int32_t i = VM_Trunc32(VM_ValueAt(top)->real);
  if (static_cast<uint32_t>(i) >= uint32_t(ARRAY_ROW_STRIDE)) goto S_WORD;
  top += 8;
  VM_Store<int32_t>(top, i);
  pc = step->next;
  VM_STEP();
}
S_B:
  pc = step->jump;
  VM_TICK_STEP();
S_BT: {
  const int32_t v = VM_Load<int32_t>(top);
  top += 8;
  pc = v != 0 ? step->jump : step->next;
  VM_TICK_STEP();
}
S_BF: {
  const int32_t v = VM_Load<int32_t>(top);
  top += 8;
  pc = v == 0 ? step->jump : step->next;
  VM_TICK_STEP();
}
S_POPZ_V:
  // A real owns nothing: dropped as it is.
  if (VM_ValueAt(top)->kind != VALUE_REAL) goto S_WORD;
  top += 16;
  pc = step->next;
  VM_STEP();
S_LOCAL_ELEMENT: {
  // The index on top, the target below it: the element replaces both (a
  // real read in place).
  if (VM_Load<int32_t>(top + 8) != TARGET_LOCAL) goto S_WORD;
  if (const ScriptValue* a = LocalCell(f, step)) {
    const ArrayIndex at = ArrayIndex_Split(VM_Load<int32_t>(top));
    const ScriptValue* e = ScriptArray_Element(a, at.row, at.col);
    if (e && e->kind == VALUE_REAL) {
      *VM_ValueAt(top) = Value_MakeReal(e->real);
      pc = step->next;
      VM_STEP();
    }
  }
  ScriptValue element = Value_MakeReal(0);
  if (!VM_LocalsGet(f->locals, step->id, VM_Load<int32_t>(top), &element)) {
    ReleaseValue(&element);
    goto S_WORD;  // the push reports it
  }
  VM_PutValue(top, &element);
  pc = step->next;
  VM_STEP();
}
S_STORE_ELEMENT: {
  // The index on top, the target below it, the value below that.
  if (VM_Load<int32_t>(top + 8) != TARGET_LOCAL) goto S_WORD;
  ScriptValue* value = VM_ValueAt(top + 16);
  ScriptValue* a = LocalCell(f, step);
  const ArrayIndex at = ArrayIndex_Split(VM_Load<int32_t>(top));
  ScriptValue* e = a && at.row >= 0 && at.col >= 0 ? ScriptArray_ElementInPlace(a, at.row, at.col) : nullptr;
  if (e) Value_Move(e, value);
  else VM_LocalsSet(&f->locals, step->id, VM_Load<int32_t>(top), value);
  ReleaseValue(value);
  VM_NoteStore(step->id);
  top += 32;
  pc = step->next;
  VM_STEP();
}
// i += k, b, then the test of i at the b's target, in one step: the same
// store, the two branch counts and the comparison as the three steps. Where
// the message pump is due on either count, the steps run one by one.
#define VM_LOOP(LABEL, PLAIN, OP)                                                            \
  LABEL : {                                                                                  \
    bool argument = false;                                                                   \
    ScriptValue* v = ReadCell(f, step, &argument);                                           \
    if (!v || v->kind != VALUE_REAL || argument) goto S_WORD;                                \
    if (((machine.branchCount + 2u) & 4095u) < 2u) goto PLAIN;                                    \
    const double x = v->real OP step->real;                                                  \
    v->real = x;                                                                             \
    machine.branchCount += 2;                                                                     \
    const VMStep* test = &steps[step->jump >> 2];                                            \
    test = VM_PlainStep(steps, test); /* the test's own step */                              \
    pc = VM_CompareByMask(test->op, x - test->real, Compare_Epsilon) == (test->op2 != 0) ? test->jump : test->next; \
    if (pc == test->next)                                                                    \
      if (const VMLoop* loop = VM_LoopOf(steps, step->op | (uint32_t(step->op2) << 8))) pc = RunLoop(f, loop); \
    VM_STEP();                                                                               \
  }
VM_LOOP(S_LOOP_ADD, S_VAR_ADD_STORE, +)
VM_LOOP(S_LOOP_SUB, S_VAR_SUB_STORE, -)
#undef VM_LOOP
S_EXPR: {
  const VMExpr* e = ExpressionOf(steps, step);
  double v[VMExpr::kVars + VMExpr::kOps];
  if (!RunExpression(f, e, v)) goto S_WORD;
  top -= 16;
  *VM_ValueAt(top) = Value_MakeReal(v[e->result]);
  pc = step->next;
  VM_STEP_PUSHED();
}
S_EXPR_STORE: {
  const VMExpr* e = ExpressionOf(steps, step);
  double v[VMExpr::kVars + VMExpr::kOps];
  if (!RunExpression(f, e, v)) goto S_WORD;
  ScriptValue* cell = StoreCell(f, step);
  if (!cell) goto S_WORD;
  cell->real = v[e->result];
  pc = step->next;
  VM_STEP();
}
S_EXPR_BRANCH: {
  const VMExpr* e = ExpressionOf(steps, step);
  double v[VMExpr::kVars + VMExpr::kOps];
  if (!RunExpression(f, e, v)) goto S_WORD;
  const double right = e->right == VMExpr::kConstant ? e->rightK : v[e->right];
  const bool yes = VM_CompareByMask(step->op, v[e->result] - right, Compare_Epsilon);
  pc = yes == (step->op2 != 0) ? step->jump : step->next;
  if ((++machine.branchCount & 4095u) == 0) {
    if (!BranchTick(f)) goto failed;
    goto next;
  }
  // The loop's further iterations from its program, when it has one.
  if (pc == step->next)
    if (const VMLoop* loop = VM_LoopOf(steps, static_cast<uint32_t>(step->id))) pc = RunLoop(f, loop);
  VM_STEP();
}
// A script call whose target is cached (a script with bytecode and steps),
// while neither the trace nor the profiler looks at calls.
S_CALL: {
  const VMCallTarget* t = VM_CachedCallTarget(step->id);
  if (!t || machine.trace || VM_Sampling()) goto S_WORD;
  VM_CHECK(VM_EnterCall(f, top, step->op, step->next, t));
  pc = 0;
  code = f->code;
  length = f->codeLength;
  steps = t->steps;
  VM_STEP_PUSHED();  // the record lies below the arguments
}
// ret.v inside a call: the value moves as it is to where the caller finds it.
S_RET_V: {
  if (f->callDepth == 0) goto S_WORD;
  ScriptValue v;
  std::memcpy(&v, top, 16);
  const uint8_t* const from = top;  // the leave touches nothing of the callee's stack
  top = VM_LeaveCall(f);
  std::memcpy(top, &v, 16);
  Value_Moved(VM_ValueAt(top), from);
  VM_RELOAD();
  if (!steps) goto next;
  VM_STEP();
}
// A local array's element by the indices the next step reads: in place
// when it is there and, to be read, holds a real; anything else (no such
// local or element, an index out of range, an error to report) runs the
// words.
S_ELEMENT_READ: {
  const ScriptValue* e = RealElement(f, step);
  if (!e) goto S_WORD;
  top -= 16;
  *VM_ValueAt(top) = Value_MakeReal(e->real);
  pc = step->next;
  VM_STEP_PUSHED();
}
S_ELEMENT_READ_ADD: {
  // variable += element, as S_STORE_ADD adds; a store it does not do runs
  // from the pop with the element pushed.
  const ScriptValue* e = RealElement(f, step);
  if (!e) goto S_WORD;
  ScriptValue* cell = step->target2 == TARGET_LOCAL ? LocalCellAt(f, step->id2, step->slot2)
                                                    : Code_VariableCell(step->target2, step->id2, f->self, f->other);
  if (cell && cell->kind == VALUE_REAL) {
    cell->real += e->real;
    pc = step->next;
    VM_STEP();
  }
  top -= 16;
  *VM_ValueAt(top) = Value_MakeReal(e->real);
  pc = step->jump;
  VM_STEP_PUSHED();
}
S_ELEMENT_STORE: {
  // The value on top into the element, as the pop stores it into a local's
  // element: in place when the array is the local's own and has it.
  int32_t row, col;
  if (!ElementIndex(f, step + 1, &row, &col)) goto S_WORD;
  ScriptValue* a = LocalCell(f, step);
  if (!a) goto S_WORD;  // the pop makes the local
  ScriptValue* e = ScriptArray_ElementInPlace(a, row, col);
  if (!e) e = Value_GetArrayElementForWrite(a, row * ARRAY_ROW_STRIDE + col);
  switch (step->op) {
    case VT_V:
      if (VM_ValueAt(top)->kind == VALUE_REAL && e->kind == VALUE_REAL) e->real = VM_ValueAt(top)->real;  // owns nothing
      else Value_Move(e, VM_ValueAt(top));
      top += 16;
      break;
    case VT_D: Value_SetReal(e, VM_Load<double>(top)), top += 8; break;
    default: Value_SetReal(e, VM_Load<int32_t>(top)), top += 8; break;
  }
  // (Only a store into an argument's id has more to note; VM_NoteStore
  // tells them apart.)
  if (static_cast<uint32_t>(step->id - VM_ArgumentFirstId) < 16u || step->id == VM_ArgumentArrayId) VM_NoteStore(step->id);
  pc = step->next;
  VM_STEP();
}
// The with-block's next instance (the body again, from its start) or its
// end, as the word does; never an error.
S_POPENV:
  f->pc = step->next;
  top = VM_DoPopEnv(VM_Load<uint32_t>(code + pc), top, f);
  pc = f->pc;
  VM_STEP();
// The with-block's start, as the word does it: it only changes self and
// other (which the blocks' kept cells are checked against) and makes no
// variable, so it takes no new cell generation.
S_PUSHENV:
  f->instrOffset = pc;
  f->pc = step->next;
  VM_CHECK(VM_DoPushEnv(VM_Load<uint32_t>(code + pc), top, f));
  pc = f->pc;
  VM_STEP_PUSHED();
#include "Code/VM_Exec_Blocks.inc"

// The end of the code: inside a call, real 0 to the caller (as exit there).
S_END:
  if (f->callDepth == 0) goto next;
  top = VM_LeaveCall(f);
  *VM_ValueAt(top) = Value_MakeReal(0);
  VM_RELOAD();
  if (!steps) goto next;
  VM_STEP();

L_PUSH:
  switch (VM_T1(word)) {
    case VT_E:
      // A constant that the next instruction adds to, takes from or
      // multiplies a real value by: done in place, in one step. (Never while
      // the debugger sees every instruction.)
      if (!machine.debugActive && pc + 4 <= length) {
        const uint32_t next = VM_Load<uint32_t>(code + pc);
        double r;
        if (ArithmeticWithInt(next, VM_ValueAt(top)->real, VM_Imm(word), &r) && VM_ValueAt(top)->kind == VALUE_REAL) {
          VM_ValueAt(top)->real = r;
          pc += 4;
          goto real_top;
        }
      }
      top -= 8, VM_Store<int32_t>(top, VM_Imm(word));
      VM_NEXT();
    case VT_I: case VT_B: case VT_F: top -= 8, std::memcpy(top, operand, 4); VM_NEXT();
    case VT_D: case VT_L: top -= 8, std::memcpy(top, operand, 8); VM_NEXT();
    case VT_V: {
      // A local of the running code, or an argument, holding a real.
      const uint32_t ref = VM_Load<uint32_t>(operand);
      if ((ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID)) == (VM_REF_NOINDEX | VM_REF_TARGET_WORD)) {
        const int32_t target = VM_Imm(word), id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
        // The value's own cell: a local, an argument slot, or an existing
        // variable of self, other or the globals (stored to in place below
        // only when it is not an argument).
        ScriptValue* v = nullptr;
        bool storable = true;
        if (target == TARGET_LOCAL) {
          v = VM_LocalsFind(f->locals, id);
        } else {
          const int32_t slot =
              target == TARGET_UNSPECIFIED || target == TARGET_SELF ? VM_ArgumentSlotOf(id) : -1;
          if (slot >= 0) {
            v = &Script_Arguments[slot];
            storable = false;
          } else if (slot == -1) {
            v = Code_VariableCell(target, id, f->self, f->other);
          }
        }
        if (v && v->kind == VALUE_REAL) {
          // The read with a constant after it and an operation on the two:
          // the sum (difference, product) pushed or stored back into the
          // same local (i += 1), or the comparison pushed or branched on
          // (i < n). The same arithmetic as the separate instructions, in
          // one step; never while the debugger sees every instruction.
          if (!machine.debugActive && pc + 8 <= length) {
            const uint32_t w2 = VM_Load<uint32_t>(code + pc);
            int32_t k = 0, at = 0;
            if ((w2 & kWordTypes) == kPushE) {
              k = VM_Imm(w2), at = pc + 4;
            } else if (w2 == kPushI && pc + 12 <= length) {
              k = VM_Load<int32_t>(code + pc + 4), at = pc + 8;
            }
            const uint32_t w3 = at ? VM_Load<uint32_t>(code + at) : 0;
            double r;
            if (at && ArithmeticWithInt(w3, v->real, k, &r)) {
              at += 4;
              if (storable && at + 8 <= length &&
                  VM_Load<uint32_t>(code + at) == (kPopVV | (word & 0xFFFFu)) && VM_Load<uint32_t>(code + at + 4) == ref) {
                v->real = r;
                pc = at + 8;
                VM_NEXT();
              }
              top -= 16;
              *VM_ValueAt(top) = Value_MakeReal(r);
              pc = at;
              goto real_top;
            }
            if (at && IsSetIV(w3)) {
              const bool yes = VM_CompareDifference((w3 >> 24) & 31u, v->real - k, Compare_Epsilon);
              at += 4;
              const uint32_t w4 = at + 4 <= length ? VM_Load<uint32_t>(code + at) : 0;
              if ((w4 >> 24) == OP_BF || (w4 >> 24) == OP_BT) {
                if ((++machine.branchCount & 4095u) == 0 && !BranchTick(f)) goto failed;
                pc = yes == ((w4 >> 24) == OP_BT) ? at + 4 * VM_BranchOffset(w4) : at + 4;
                VM_NEXT();
              }
              top -= 8;
              VM_Store<int32_t>(top, yes ? 1 : 0);
              pc = at;
              VM_NEXT();
            }
          }
          top -= 16;
          *VM_ValueAt(top) = Value_MakeReal(v->real);
          VM_NEXT();
        }
      }
      VM_SYNC();
      VM_CHECK(VM_DoPush(word, top, operand, f));
      VM_NEXT();
    }
    default: VM_SYNC(); VM_CHECK(VM_DoPush(word, top, operand, f)); VM_NEXT();
  }
L_POP:
  if (VM_T1(word) == VT_V) {
    // A real into a local or an existing variable that holds a real: in place.
    if (ScriptValue* cell = PlainStoreCell(f, word, VM_Load<uint32_t>(operand))) {
      switch (VM_T2(word)) {
        case VT_V:
          if (VM_ValueAt(top)->kind != VALUE_REAL) break;
          cell->real = VM_ValueAt(top)->real;
          top += 16;
          VM_NEXT();
        case VT_D: cell->real = VM_Load<double>(top), top += 8; VM_NEXT();
        case VT_I: cell->real = VM_Load<int32_t>(top), top += 8; VM_NEXT();
        default: break;
      }
    }
  }
  VM_SYNC();
  VM_CHECK(VM_DoPop(word, top, operand, f));
  VM_NEXT();
L_DUP:
  VM_CHECK(VM_DoDup(word, top, f));
  VM_NEXT();
L_CONV: {
  const uint32_t from = VM_T1(word), to = VM_T2(word);
  if (from == VT_V && to == VT_I && VM_ValueAt(top)->kind == VALUE_REAL) {  // an index or a target
    const int32_t i = VM_Trunc32(VM_ValueAt(top)->real);
    top += 8;
    VM_Store<int32_t>(top, i);
    VM_NEXT();
  }
  if (from == VT_I && to == VT_V) {
    const int32_t i = VM_Load<int32_t>(top);
    top -= 8;
    *VM_ValueAt(top) = Value_MakeReal(i);
    VM_NEXT();
  }
  if (from == VT_V && to == VT_B && VM_ValueAt(top)->kind == VALUE_REAL) {
    const double d = VM_ValueAt(top)->real;
    top += 8;
    VM_Store<int32_t>(top, d > 0.5 ? 1 : 0);
    VM_NEXT();
  }
  if (from == VT_I && to == VT_B) {
    VM_Store<int32_t>(top, VM_Load<int32_t>(top) > 0 ? 1 : 0);
    VM_NEXT();
  }
  VM_SYNC();
  VM_CHECK(VM_DoConv(word, top, operand, f));
  VM_NEXT();
}
L_ADD:
  if ((word & 0x00FF0000u) == 0x00220000u) {  // add.i.i
    const uint32_t r = VM_Load<uint32_t>(top), l = VM_Load<uint32_t>(top + 8);
    top += 8;
    VM_Store<uint32_t>(top, l + r);
    VM_NEXT();
  }
  if ((word & 0x00FF0000u) == 0x00550000u) {  // add.v.v of two reals
    ScriptValue* r = VM_ValueAt(top);
    ScriptValue* l = VM_ValueAt(top + 16);
    if (r->kind == VALUE_REAL && l->kind == VALUE_REAL) {
      l->real += r->real;
      top += 16;
      goto real_top;
    }
  } else if ((word & 0x00FF0000u) == 0x00520000u) {  // add.i.v: real + int
    ScriptValue* l = VM_ValueAt(top + 8);
    if (l->kind == VALUE_REAL) {
      l->real += VM_Load<int32_t>(top);
      top += 8;
      goto real_top;
    }
  }
  goto L_BIN;
L_SUB:
  if ((word & 0x00FF0000u) == 0x00220000u) {
    const uint32_t r = VM_Load<uint32_t>(top), l = VM_Load<uint32_t>(top + 8);
    top += 8;
    VM_Store<uint32_t>(top, l - r);
    VM_NEXT();
  }
  if ((word & 0x00FF0000u) == 0x00550000u) {
    ScriptValue* r = VM_ValueAt(top);
    ScriptValue* l = VM_ValueAt(top + 16);
    if (r->kind == VALUE_REAL && l->kind == VALUE_REAL) {
      l->real -= r->real;
      top += 16;
      goto real_top;
    }
  } else if ((word & 0x00FF0000u) == 0x00520000u) {
    ScriptValue* l = VM_ValueAt(top + 8);
    if (l->kind == VALUE_REAL) {
      l->real -= VM_Load<int32_t>(top);
      top += 8;
      goto real_top;
    }
  }
  goto L_BIN;
L_MUL:
  if ((word & 0x00FF0000u) == 0x00220000u) {  // mul.i.i: row * 32000 of an index
    const uint32_t r = VM_Load<uint32_t>(top), l = VM_Load<uint32_t>(top + 8);
    top += 8;
    VM_Store<uint32_t>(top, l * r);
    VM_NEXT();
  }
  if ((word & 0x00FF0000u) == 0x00520000u && VM_ValueAt(top + 8)->kind == VALUE_REAL) {  // mul.i.v
    VM_ValueAt(top + 8)->real *= VM_Load<int32_t>(top);
    top += 8;
    goto real_top;
  }
  if ((word & 0x00FF0000u) == 0x00550000u && VM_ValueAt(top)->kind == VALUE_REAL &&
      VM_ValueAt(top + 16)->kind == VALUE_REAL) {  // mul.v.v
    VM_ValueAt(top + 16)->real *= VM_ValueAt(top)->real;
    top += 16;
    goto real_top;
  }
  goto L_BIN;
L_BIN:
  VM_SYNC();
  VM_CHECK(VM_DoBinary(word, top, operand, f));
  VM_NEXT();
L_NEG:
  VM_SYNC();
  VM_CHECK(VM_DoNeg(word, top, operand, f));
  VM_NEXT();
L_NOT:
  VM_SYNC();
  VM_CHECK(VM_DoNot(word, top, operand, f));
  VM_NEXT();
L_COMPARE: {
  const uint32_t types = word & 0x00FF0000u;
  double d;
  if (types == 0x00520000u && VM_ValueAt(top + 8)->kind == VALUE_REAL) {  // .v against .i
    d = VM_ValueAt(top + 8)->real - VM_Load<int32_t>(top);
    top += 24;
  } else if (types == 0x00550000u && VM_ValueAt(top)->kind == VALUE_REAL && VM_ValueAt(top + 16)->kind == VALUE_REAL) {
    d = VM_ValueAt(top + 16)->real - VM_ValueAt(top)->real;
    top += 32;
  } else if (types == 0x00220000u) {
    const int32_t r = VM_Load<int32_t>(top), l = VM_Load<int32_t>(top + 8);
    top += 16;
    d = l < r ? -1.0 : l > r ? 1.0 : 0.0;
  } else {
    VM_SYNC();
    VM_CHECK(VM_DoSet(word, top, operand, f));
    VM_NEXT();
  }
  top -= 8;
  VM_Store<int32_t>(top, VM_CompareDifference((word >> 24) & 31u, d, Compare_Epsilon) ? 1 : 0);
  VM_NEXT();
}
L_B:
  if ((++machine.branchCount & 4095u) == 0 && !BranchTick(f)) goto failed;
  pc = pc - 4 + 4 * VM_BranchOffset(word);
  VM_NEXT();
L_BT: {
  if ((++machine.branchCount & 4095u) == 0 && !BranchTick(f)) goto failed;
  const int32_t v = VM_Load<int32_t>(top);
  top += 8;
  if (v != 0) pc = pc - 4 + 4 * VM_BranchOffset(word);
  VM_NEXT();
}
L_BF: {
  if ((++machine.branchCount & 4095u) == 0 && !BranchTick(f)) goto failed;
  const int32_t v = VM_Load<int32_t>(top);
  top += 8;
  if (v == 0) pc = pc - 4 + 4 * VM_BranchOffset(word);
  VM_NEXT();
}
L_CALL:
  VM_SYNC();
  VM_CHECK(VM_DoCall(word, top, operand, f));
  VM_RELOAD();
  VM_NEXT();
L_PUSHENV:
  VM_SYNC();
  VM_CHECK(VM_DoPushEnv(word, top, f));
  VM_RELOAD();
  VM_NEXT();
L_POPENV:
  VM_SYNC();
  VM_CHECK(VM_DoPopEnv(word, top, f));
  VM_RELOAD();
  VM_NEXT();
L_RET: {
  if (f->callDepth == 0) {
    // The top item is the run's result.
    if (result && VM_T1(word) == VT_V) {
      ScriptValue v = TakeItem(VT_V, top);
      Value_Move(result, &v);
    } else if (result) {
      ScriptValue v = TakeItem(VM_T1(word), top);
      Value_Move(result, &v);
    }
    f->returned = true;
    goto done;
  }
  // A value (the common case) moves as it is.
  ScriptValue v;
  if (VM_T1(word) == VT_V) std::memcpy(&v, top, 16), Value_Moved(&v, top);
  else v = TakeItem(VM_T1(word), top);
  VM_SYNC();
  top = VM_LeaveCall(f);
  VM_PutValue(top, &v);
  VM_RELOAD();
  VM_NEXT();
}
L_EXIT:
  if (f->callDepth == 0) {
    f->exited = true;
    goto done;
  }
  goto return_zero;
// A real value has just been left on top: what most often follows one, a
// constant operation (push.e or push.i, then add, sub or mul .i.v) and a
// plain store into a local or an existing variable holding a real, runs here
// without a dispatch each; never while the debugger sees every instruction.
real_top:
  while (!machine.debugActive && pc + 8 <= length) {
    const uint32_t w = VM_Load<uint32_t>(code + pc);
    ScriptValue* value = VM_ValueAt(top);
    const bool pushE = (w & kWordTypes) == kPushE;
    if (pushE || (w == kPushI && pc + 12 <= length)) {
      const int32_t at = pc + (pushE ? 4 : 8);
      double r;
      if (!ArithmeticWithInt(VM_Load<uint32_t>(code + at), value->real, pushE ? VM_Imm(w) : VM_Load<int32_t>(code + pc + 4),
                             &r))
        break;
      value->real = r;
      pc = at + 4;
      continue;
    }
    if ((w & kWordTypes) == kPopVV) {
      if (ScriptValue* cell = PlainStoreCell(f, w, VM_Load<uint32_t>(code + pc + 4))) {
        cell->real = value->real;
        top += 16;
        pc += 8;
      }
    }
    break;
  }
  VM_NEXT();
L_POPZ:
  if (word == VM_BREAK_INDEXCHECK && static_cast<uint32_t>(VM_Load<int32_t>(top)) < uint32_t(ARRAY_ROW_STRIDE))
    VM_NEXT();  // an index in range
  VM_SYNC();
  VM_CHECK(VM_DoPopz(word, top, f));
  VM_NEXT();

at_end:
  if (f->callDepth == 0) {
    // An expression's value is the one value left.
    if (result && VM_StackEnd(f) - top == limitDistance + 16) {
      ScriptValue v = TakeItem(VT_V, top);
      Value_Move(result, &v);
    }
    goto done;
  }
return_zero: {
  // Running off the end of a script, or exit inside one: real 0.
  VM_SYNC();
  top = VM_LeaveCall(f);
  *VM_ValueAt(top) = Value_MakeReal(0);
  VM_RELOAD();
  VM_NEXT();
}
failed:
  f->failed = true;
  AbandonStack(f, top);
  UnwindCalls(f);
done:
  f->pc = f->codeLength;
  // The blocks' cells were this run's self and other (a run nested in a
  // word of another run returns to that run's blocks).
  ++VX_OWN(Code_CellsKept).generation;
#undef VM_SYNC
#undef VM_RELOAD
#undef VM_NEXT
#undef VM_CHECK
#undef VM_STEP
#undef VM_STEP_PUSHED
#undef VM_TICK_STEP
  return !f->failed;
}


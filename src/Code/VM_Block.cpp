// The translation of a code's blocks (VM_Block.h): leaders, then for each
// leader a walk over the instructions that keeps the items the block has
// pushed (register, item type, constant) as the machine's stack would hold
// them, making each instruction's operations, and the stops where an
// operation may not go on with the items held then.
#include "Code/VM_Block.h"
#include "Code/VM_BlockRun.h"

#include <cstddef>
#include <cstring>

#include "Code/Code_Function.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Internal.h"
#include "Value/Value_Main.h"
#include "Variable/Variable_Names.h"

AreaState<CodeCellsKept, "Code"> Code_CellsKept;

namespace {

// While a block is translated its registers are numbered: the items' by
// depth, two for converted operands, a region's locals kept in registers,
// then the constants; the numbers are closed up when the block is placed
// (VMBlock::regs holds as many as it uses, the constants in them).
constexpr int kScratch = VM_BLOCK_DEPTH;
constexpr int kVarBase = VM_BLOCK_DEPTH + 2;
constexpr int kConstBase = kVarBase + VM_REGION_LOCALS;
constexpr int kMaxConsts = VM_BLOCK_REGS - kConstBase;

uint32_t WordAt(const uint8_t* code, int32_t length, int32_t at) {
  if (at < 0 || at + 4 > length) return 0;
  uint32_t w;
  std::memcpy(&w, code + at, 4);
  return w;
}
int32_t SizeAt(const uint8_t* code, int32_t length, int32_t at) {
  const uint32_t w = WordAt(code, length, at);
  return 4 + ((w & 0x40000000u) ? VM_OperandSize[VM_T1(w)] : 0);
}

}  // namespace

bool VM_BuiltinComputes(int32_t index) {
  static const char* const kNames[] = {
      "sqrt",       "sqr",        "floor",       "frac",          "ceil",          "round",         "abs",
      "sign",       "clamp",      "min",         "max",           "sin",           "cos",           "tan",
      "arctan",     "arctan2",    "degtorad",    "radtodeg",      "exp",           "ln",            "log2",
      "log10",      "power",      "point_distance", "point_direction", "lengthdir_x", "lengthdir_y", "dot_product",
      "string_byte_at", "string_length", "string_ord_at", "ord", "is_real", "is_string",   "is_array",
  };
  const BuiltinFunction* entry = index >= 0 && index < 100000 ? Code_Function_Get(index) : nullptr;
  if (!entry || !entry->routine) return false;
  for (const char* name : kNames)
    if (std::strcmp(entry->name, name) == 0) return true;
  return false;
}

namespace {

bool ComputingCall(const uint8_t* code, int32_t length, int32_t at) {
  const uint32_t w = WordAt(code, length, at);
  if ((w >> 24) != OP_CALL || VM_T1(w) != VT_I || (w & 0xFFFFu) > 8) return false;
  return VM_BuiltinComputes(static_cast<int32_t>(WordAt(code, length, at + 4)));
}

// The items an instruction reads from the top of the stack (taking them,
// or dup's and the index check's reading in place) and those it leaves
// there; false for a branch or anything that leaves the straight way.
bool StackEffect(const uint8_t* code, int32_t length, int32_t at, int* pops, int* pushes) {
  const uint32_t w = WordAt(code, length, at);
  const uint32_t op = w >> 24, t1 = VM_T1(w);
  const uint32_t ref = (op == OP_PUSH || op == OP_POP) ? WordAt(code, length, at + 4) : 0;
  const int reference = (op == OP_PUSH || op == OP_POP) && (t1 == VT_V || (op == OP_POP && t1 == VT_I))
                            ? !(ref & VM_REF_NOINDEX) + !(ref & VM_REF_TARGET_WORD)
                            : 0;
  switch (op) {
    case OP_PUSH: *pops = reference, *pushes = 1; return true;
    case OP_POP: *pops = reference + 1, *pushes = 0; return true;
    case OP_DUP: *pops = 1, *pushes = 2; return true;
    case OP_CONV: case OP_NEG: case OP_NOT: *pops = 1, *pushes = 1; return true;
    case OP_CALL: *pops = static_cast<int>(w & 0xFFFFu), *pushes = 1; return true;
    case OP_POPZ: *pops = 1, *pushes = 0; return true;
    case OP_BREAK: *pops = 1, *pushes = 1; return true;
    case OP_MUL: case OP_DIV: case OP_REM: case OP_MOD: case OP_ADD: case OP_SUB: case OP_AND: case OP_OR:
    case OP_XOR: case OP_SHL: case OP_SHR: case OP_SLT: case OP_SLE: case OP_SEQ: case OP_SNE: case OP_SGE:
    case OP_SGT:
      *pops = 2, *pushes = 1;
      return true;
    default: return false;
  }
}

// Whether the item an instruction pushed (ending at `after`) is next taken
// by a call of a built-in that only computes: it is then read in place.
bool ReadByComputingCall(const uint8_t* code, int32_t length, int32_t after) {
  int above = 0;  // items pushed above it since
  for (int32_t at = after, n = 0; at + 4 <= length && n < 64; at += SizeAt(code, length, at), ++n) {
    int pops, pushes;
    if (!StackEffect(code, length, at, &pops, &pushes)) return false;
    if (pops > above) return ComputingCall(code, length, at);
    above += pushes - pops;
  }
  return false;
}

// The operations that write a real into d last, after every check (a stop
// writes nothing): their result may be made straight in a kept local.
bool MakesReal(uint8_t code) {
  switch (code) {
    case VB_LOADL: case VB_LOADC: case VB_LOADA: case VB_LOADN: case VB_ELOADL: case VB_ELOADC: case VB_ELOADL1: case VB_ELOADC1: case VB_ADD_R:
    case VB_SUB_R: case VB_MUL_R: case VB_DIV_R: case VB_REM_R: case VB_MOD_R: case VB_AND_R: case VB_OR_R:
    case VB_XOR_R: case VB_SHL_RR: case VB_SHL_RI: case VB_SHL_IR: case VB_SHR_RR: case VB_SHR_RI: case VB_SHR_IR:
    case VB_I2R: case VB_B2R: case VB_NEG_R: case VB_NOT_R: case VB_CALLB: case VB_LOADF: case VB_LOADFR:
      return true;
    default: return false;
  }
}

struct Item {
  uint8_t reg;
  uint8_t type;  // VT_V (a real value), VT_D, VT_I, VT_B
  bool constant;
  int32_t k;     // an integer constant's value
  bool index = false;  // an integer the array index check passed: one index, row 0
  uint8_t lazy = 0;    // VM_ITEM_LOCAL or VM_ITEM_CELL: a variable read in place by a built-in (at `place`)
  uint8_t place = 0;
};
bool IsReal(uint8_t type) { return type == VT_V || type == VT_D; }

// The instruction classes that end a block after them (leaders follow).
bool EndsBlock(uint32_t op) {
  switch (op) {
    case OP_B: case OP_BT: case OP_BF: case OP_CALL: case OP_RET: case OP_EXIT: case OP_PUSHENV: case OP_POPENV:
      return true;
    default: return false;
  }
}

class Translator {
 public:
  Translator(const uint8_t* code, int32_t length, const std::vector<int32_t>& localIds, const std::vector<bool>& leaders)
      : m_code(code), m_length(length), m_localIds(localIds), m_leaders(leaders) {}

  // Starts a program: a block, or a region (a loop whose blocks are
  // translated one after the other, with the locals of cachedOfSlot kept
  // in registers).
  void Reset(const std::vector<int>* cachedOfSlot, bool clean = false) {
    m_clean = clean;
    m_ops.clear(), m_consts.clear(), m_constReal.clear(), m_vars.clear(), m_exits.clear(), m_items.clear();
    m_usesLocals = false;
    m_maxDepth = 0;
    m_cachedOfSlot = cachedOfSlot;
    m_cachedCount = 0;
    if (cachedOfSlot)
      for (int c : *cachedOfSlot) m_cachedCount = c + 1 > m_cachedCount ? c + 1 : m_cachedCount;
  }

  struct End {
    int32_t end = 0;      // the offset after the block's last instruction
    int32_t stopped = -1; // an instruction it could not take (after which another block may start)
    int instructions = 0;
    bool branch = false;  // ended by b, bt or bf
    uint64_t reads = 0;   // the region's locals read before this block wrote them
    uint64_t writes = 0;  // and those it wrote
    int inputsTaken = 0;  // of the inputs, how many from the top it reads or takes
  };
  // Translates the block from `start` onto the program: up to the next
  // leader, through a branch, or up to an instruction it cannot take.
  End Block(int32_t start, int inputs = 0) {
    End out;
    m_stack.clear();
    // The values the block finds on the machine's stack and takes (its
    // inputs), read into their registers when it starts.
    for (int k = 0; k < inputs; ++k) m_stack.push_back(Item{static_cast<uint8_t>(k), VT_V, false, 0});
    if (inputs > m_maxDepth) m_maxDepth = inputs;
    m_lowest = inputs;
    m_reads = m_writes = 0;
    int32_t pc = start;
    for (;;) {
      if (pc >= m_length || (pc != start && m_leaders[pc / 4])) {
        EndFall(pc);
        out.end = pc;
        break;
      }
      const uint32_t w = WordAt(m_code, m_length, pc);
      const uint32_t op = w >> 24;
      if (op == OP_B || op == OP_BT || op == OP_BF) {
        if (!EndBranch(pc, w)) {
          EndFall(pc);
          out.stopped = out.end = pc;
          break;
        }
        ++out.instructions;
        out.end = pc + 4;
        out.branch = true;
        break;
      }
      if (!Instruction(pc, w)) {
        EndFall(pc);
        out.stopped = out.end = pc;
        break;
      }
      ++out.instructions;
      if (static_cast<int>(m_stack.size()) > m_maxDepth) m_maxDepth = static_cast<int>(m_stack.size());
      pc += SizeAt(m_code, m_length, pc);
    }
    out.reads = m_reads, out.writes = m_writes;
    out.inputsTaken = inputs - (m_lowest < inputs ? m_lowest : inputs);
    return out;
  }

  std::vector<VMBlockOp>& Ops() { return m_ops; }
  std::vector<VMBlockExit>& Exits() { return m_exits; }
  int CachedCount() const { return m_cachedCount; }

  // The program appended to arena (at byte base from the first step); its
  // byte offset from the first step. A region's: the slots of its locals
  // kept in registers and those it needs to hold reals when it starts.
  int32_t Append(std::vector<uint8_t>* arena, size_t base, int32_t start, const VMStep& plain,
                 const std::vector<uint8_t>* cachedSlots = nullptr, uint64_t required = 0, int inputs = 0,
                 uint64_t written = 0, int32_t clean = 0) {
    auto place = [&](const void* data, size_t bytes) {
      while (arena->size() % 8) arena->push_back(0);
      const size_t at = arena->size();
      arena->resize(at + bytes);
      if (bytes) std::memcpy(arena->data() + at, data, bytes);
      return static_cast<int32_t>(base + at);
    };
    // The registers closed up: the items' (as deep as the program went),
    // the two for conversions, the locals kept, the constants.
    const int depth = m_maxDepth, cached = m_cachedCount;
    auto remap = [&](uint8_t reg) -> uint8_t {
      if (reg < kScratch) return reg;
      if (reg < kVarBase) return static_cast<uint8_t>(reg - kScratch + depth);
      if (reg < kConstBase) return static_cast<uint8_t>(reg - kVarBase + depth + 2);
      return static_cast<uint8_t>(reg - kConstBase + depth + 2 + cached);
    };
    for (VMBlockOp& o : m_ops) {
      if (o.code >= VB_EXIT_FALL && o.code < VB_RSET_R) {  // the ends and branches: their operands, a mask in d
        o.a = remap(o.a), o.b = remap(o.b);
        continue;
      }
      o.d = remap(o.d), o.a = remap(o.a), o.b = remap(o.b);
    }
    for (VMBlockItem& i : m_items)
      if (i.type < VM_ITEM_LOCAL) i.reg = remap(i.reg);
    const size_t constAt = static_cast<size_t>(depth + 2 + cached);
    std::vector<VMReg> regs(constAt + m_consts.size());
    std::memset(regs.data(), 0, sizeof(VMReg) * regs.size());
    for (size_t k = 0; k < m_consts.size(); ++k) regs[constAt + k] = m_consts[k];
    VMBlock b{};
    b.start = start;
    b.plain = plain;
    b.varCount = static_cast<int32_t>(m_vars.size());
    b.usesLocals = m_usesLocals || cached > 0;
    b.inputs = inputs;
    // Comparisons of reals by their kind.
    std::vector<VMBlockOp> ops = m_ops;
    for (VMBlockOp& o : ops) {
      uint8_t first = 0;
      uint32_t mask = o.d;
      switch (o.code) {
        case VB_CMP_R: first = VB_CMP_R_LT, mask = static_cast<uint32_t>(o.x); break;
        case VB_EXIT_CBT_R: first = VB_EXIT_CBT_R_LT; break;
        case VB_EXIT_CBF_R: first = VB_EXIT_CBF_R_LT; break;
        case VB_RCBT_R: first = VB_RCBT_R_LT; break;
        case VB_RCBF_R: first = VB_RCBF_R_LT; break;
        case VB_RCBT2_R: first = VB_RCBT2_R_LT; break;
        case VB_RCBF2_R: first = VB_RCBF2_R_LT; break;
        default: continue;
      }
      const int kind = VM_CompareKind(mask);
      if (kind >= 0) o.code = static_cast<uint8_t>(first + kind);
    }
    b.ops = place(ops.data(), sizeof(VMBlockOp) * ops.size());
    b.exits = place(m_exits.data(), sizeof(VMBlockExit) * m_exits.size());
    b.items = place(m_items.data(), sizeof(VMBlockItem) * m_items.size());
    b.regs = place(regs.data(), sizeof(VMReg) * regs.size());
    b.vars = place(m_vars.data(), sizeof(VMBlockVar) * m_vars.size());
    const std::vector<ScriptValue*> cells(m_vars.size(), nullptr);
    b.cells = place(cells.data(), sizeof(ScriptValue*) * cells.size());
    b.cellsKept = 1;
    for (const VMBlockVar& v : m_vars) {
      if (v.kind != VMBlockVar::kCell) b.cellsKept = 0;
      if (v.target != TARGET_GLOBAL) b.cellsOfInstances = 1;
    }
    if (cachedSlots) {
      b.cachedSlots = place(cachedSlots->data(), cachedSlots->size());
      b.cachedCount = static_cast<int32_t>(cachedSlots->size());
      b.cachedBase = depth + 2;
      b.required = required;
      b.written = written;
      b.clean = clean;
    }
    return place(&b, sizeof b);
  }

 private:
  const uint8_t* m_code;
  int32_t m_length;
  const std::vector<int32_t>& m_localIds;
  const std::vector<bool>& m_leaders;
  std::vector<Item> m_stack;
  std::vector<VMBlockOp> m_ops;
  std::vector<VMReg> m_consts;
  std::vector<bool> m_constReal;
  std::vector<VMBlockVar> m_vars;
  std::vector<VMBlockExit> m_exits;
  std::vector<VMBlockItem> m_items;
  // The stop of the instruction being translated (its items as they were
  // before it), made when one of its operations needs it.
  std::vector<Item> m_before;
  int32_t m_pc = 0;
  int32_t m_stop = -1;
  bool m_usesLocals = false;
  int m_maxDepth = 0;
  int m_lowest = 0;  // the lowest place the block's instructions read (its inputs below it are left)
  // A region's locals kept in registers (by slot: the place, or -1), and the
  // current block's reads before its writes and its writes of them.
  const std::vector<int>* m_cachedOfSlot = nullptr;
  bool m_clean = false;  // the region's clean form: kept locals' stores not marked
  int m_cachedCount = 0;
  uint64_t m_reads = 0, m_writes = 0;

  int32_t MakeExit(int32_t pc, int32_t jump, const std::vector<Item>& items) {
    VMBlockExit e{};
    e.pc = pc;
    e.jump = jump;
    e.op = -1;
    e.items = static_cast<int32_t>(m_items.size());
    e.count = static_cast<uint16_t>(items.size());
    e.reals = 1;
    for (const Item& i : items) {
      m_items.push_back(i.lazy ? VMBlockItem{i.place, i.lazy} : VMBlockItem{i.reg, i.type});
      if (i.lazy || i.type != VT_V) e.reals = 0;
    }
    m_exits.push_back(e);
    return static_cast<int32_t>(m_exits.size() - 1);
  }
  int32_t Stop() {
    if (m_stop < 0) m_stop = MakeExit(m_pc, 0, m_before);
    return m_stop;
  }
  void Op(uint8_t code, uint8_t d, uint8_t a, uint8_t b, int32_t x, bool mayStop) {
    m_ops.push_back(VMBlockOp{code, d, a, b, x, mayStop ? Stop() : -1, 0});
  }
  void EndFall(int32_t pc) {
    const int32_t e = MakeExit(pc, 0, m_stack);
    m_ops.push_back(VMBlockOp{VB_EXIT_FALL, 0, 0, 0, 0, e, 0});
  }
  bool EndBranch(int32_t pc, uint32_t w) {
    const uint32_t op = w >> 24;
    const int32_t target = pc + 4 * VM_BranchOffset(w);
    if (op == OP_B) {
      const int32_t e = MakeExit(pc + 4, target, m_stack);
      m_ops.push_back(VMBlockOp{VB_EXIT_JUMP, 0, 0, 0, 0, e, 0});
      return true;
    }
    if (m_stack.empty() || IsReal(m_stack.back().type)) return false;
    if (static_cast<int>(m_stack.size()) - 1 < m_lowest) m_lowest = static_cast<int>(m_stack.size()) - 1;
    const Item cond = m_stack.back();
    m_stack.pop_back();
    const int32_t e = MakeExit(pc + 4, target, m_stack);
    // A comparison just made for the branch alone is the branch's own.
    if (!cond.constant && !m_ops.empty() && (m_ops.back().code == VB_CMP_R || m_ops.back().code == VB_CMP_I) &&
        m_ops.back().d == cond.reg && cond.reg == static_cast<uint8_t>(m_stack.size())) {
      VMBlockOp& c = m_ops.back();
      const bool real = c.code == VB_CMP_R;
      c.code = static_cast<uint8_t>(op == OP_BT ? (real ? VB_EXIT_CBT_R : VB_EXIT_CBT_I)
                                                : (real ? VB_EXIT_CBF_R : VB_EXIT_CBF_I));
      c.d = static_cast<uint8_t>(c.x);  // the mask
      c.x = 0;
      c.y = e;
      return true;
    }
    m_ops.push_back(VMBlockOp{static_cast<uint8_t>(op == OP_BT ? VB_EXIT_BT : VB_EXIT_BF), 0, cond.reg, 0, 0, e, 0});
    return true;
  }

  // ---- registers, constants, variables ----
  uint8_t Depth() const { return static_cast<uint8_t>(m_stack.size()); }
  // A constant's register: a real for the item types VT_D and VT_V, else an
  // integer (or bool).
  int Constant(uint8_t type, int32_t i, double d) {
    const bool real = IsReal(type);
    for (size_t k = 0; k < m_consts.size(); ++k) {
      if (m_constReal[k] == real && (real ? std::memcmp(&m_consts[k].d, &d, 8) == 0 : m_consts[k].i == i))
        return kConstBase + static_cast<int>(k);
    }
    if (static_cast<int>(m_consts.size()) >= kMaxConsts) return -1;
    VMReg r;
    std::memset(&r, 0, sizeof r);
    if (real) r.d = d;
    else r.i = i;
    m_consts.push_back(r);
    m_constReal.push_back(real);
    return kConstBase + static_cast<int>(m_consts.size() - 1);
  }
  bool PushConstant(uint8_t type, int32_t i, double d) {
    if (m_stack.size() >= VM_BLOCK_DEPTH) return false;
    const int reg = Constant(type, i, d);
    if (reg < 0) return false;
    m_stack.push_back(Item{static_cast<uint8_t>(reg), type, !IsReal(type), i});
    return true;
  }
  // A region's register place of the local in slot `slot`, or -1.
  int Cached(int slot) const {
    if (!m_cachedOfSlot || slot < 0 || slot >= static_cast<int>(m_cachedOfSlot->size())) return -1;
    return (*m_cachedOfSlot)[static_cast<size_t>(slot)];
  }
  bool Holds(uint8_t reg) const {
    for (const Item& i : m_stack)
      if (!i.lazy && i.reg == reg) return true;
    return false;
  }
  // Before a kept local's register changes: an item that is that register
  // gets a copy in its own.
  void Spill(int cached) {
    const uint8_t reg = static_cast<uint8_t>(kVarBase + cached);
    for (size_t p = 0; p < m_stack.size(); ++p) {
      if (m_stack[p].reg != reg) continue;
      Op(VB_MOV, static_cast<uint8_t>(p), reg, 0, 0, false);
      m_stack[p].reg = static_cast<uint8_t>(p);
    }
  }
  // An item read in place by a built-in that some other instruction takes
  // after all: read now, into its register (a real, else stop here with it
  // as the words hold it).
  void Force(size_t p) {
    Item& item = m_stack[p];
    if (!item.lazy) return;
    const uint8_t code = item.lazy == VM_ITEM_LOCAL ? VB_LOADL : item.lazy == VM_ITEM_CELL ? VB_LOADC : VB_LOADA;
    Op(code, static_cast<uint8_t>(p), 0, 0, item.place, true);
    item = Item{static_cast<uint8_t>(p), VT_V, false, 0};
  }
  void ForceTop(size_t n) {
    for (size_t k = 0; k < n && k < m_stack.size(); ++k) Force(m_stack.size() - 1 - k);
  }
  // A store into a variable while a built-in's argument waits to read it in
  // place (a local's slot, or any cell: cells may be one variable by two
  // names) is not taken.
  bool ReadInPlace(bool local, int place) const {
    for (const Item& i : m_stack)
      if (i.lazy && (local ? i.lazy == VM_ITEM_LOCAL && i.place == place : i.lazy == VM_ITEM_CELL)) return true;
    return false;
  }

  int Slot(int32_t id) const {
    for (size_t k = 0; k < m_localIds.size(); ++k)
      if (m_localIds[k] == id) return static_cast<int>(k);
    return -1;
  }
  // The cell variable (self, other, the globals, no instance written);
  // -1 when there is no room or the id has no cell (a built-in variable
  // other than the arguments).
  int Var(int32_t target, int32_t id) {
    if (target != TARGET_SELF && target != TARGET_OTHER && target != TARGET_GLOBAL && target != TARGET_UNSPECIFIED)
      return -1;
    if (id < VARIABLE_USER_BASE && (target == TARGET_GLOBAL || VM_ArgumentSlotOf(id) == -1)) return -1;
    for (size_t k = 0; k < m_vars.size(); ++k)
      if (m_vars[k].target == target && m_vars[k].id == id) return static_cast<int>(k);
    if (m_vars.size() >= VM_BLOCK_VARS) return -1;
    VMBlockVar v{target, id, VMBlockVar::kCell, 0, 0};
    const int32_t argument = target == TARGET_GLOBAL ? -1 : VM_ArgumentSlotOf(id);
    if (argument >= 0) v.kind = VMBlockVar::kArgument, v.argument = argument;
    else if (argument == -2) v.kind = VMBlockVar::kArgumentCount;
    m_vars.push_back(v);
    return static_cast<int>(m_vars.size() - 1);
  }
  // The place of a variable: a local's slot (*local) or a cell; -1: none.
  int Place(int32_t target, int32_t id, bool* local) {
    *local = target == TARGET_LOCAL;
    if (*local) {
      const int slot = Slot(id);
      if (slot >= 0) m_usesLocals = true;
      return slot;
    }
    return Var(target, id);
  }

  // An operand as a real register: a real item's own, an integer converted
  // (a constant as a real constant) into scratch register `scratch`.
  int RealOperand(const Item& item, int scratch) {
    if (IsReal(item.type)) return item.reg;
    if (item.constant) return Constant(VT_D, 0, static_cast<double>(item.k));
    Op(VB_I2R, static_cast<uint8_t>(kScratch + scratch), item.reg, 0, 0, false);
    return kScratch + scratch;
  }

  // ---- instructions ----
  bool Instruction(int32_t pc, uint32_t w) {
    // The lowest place read counts only for an instruction the block takes:
    // one it leaves to the words (reading below its inputs, say) reads
    // nothing of the block's.
    const int lowest = m_lowest;
    int pops, pushes;
    if (StackEffect(m_code, m_length, pc, &pops, &pushes) && static_cast<int>(m_stack.size()) - pops < m_lowest)
      m_lowest = static_cast<int>(m_stack.size()) - pops;
    m_before = m_stack;
    m_pc = pc;
    m_stop = -1;
    const size_t ops = m_ops.size(), consts = m_consts.size(), vars = m_vars.size(), exits = m_exits.size(),
                 items = m_items.size();
    if (Take(pc, w)) return true;
    // Not taken: whatever it made goes.
    m_stack = m_before;
    m_lowest = lowest;
    m_ops.resize(ops), m_consts.resize(consts), m_constReal.resize(consts), m_vars.resize(vars);
    m_exits.resize(exits), m_items.resize(items);
    return false;
  }

  bool Take(int32_t pc, uint32_t w) {
    const uint32_t op = w >> 24, t1 = VM_T1(w), t2 = VM_T2(w);
    const uint8_t* operand = m_code + pc + 4;
    switch (op) {
      case OP_PUSH: return Push(w, t1, operand);
      case OP_POP: return Pop(w, t1, t2, operand);
      case OP_DUP: {
        const uint32_t type = (w >> 16) & 0xFFu;
        if ((w & 0xFFFFu) != 0 || m_stack.empty() || m_stack.size() >= VM_BLOCK_DEPTH) return false;
        if (type != VT_I && type != VT_B && type != VT_D && type != VT_V) return false;
        if (m_stack.back().type != type) return false;
        m_stack.push_back(m_stack.back());
        return true;
      }
      case OP_BREAK:
      case OP_POPZ:
        if (w == VM_BREAK_INDEXCHECK) {
          if (m_stack.empty() || m_stack.back().type != VT_I) return false;
          Item& item = m_stack.back();
          if (item.constant) {
            if (static_cast<uint32_t>(item.k) >= uint32_t(ARRAY_ROW_STRIDE)) return false;
            item.index = true;
            return true;
          }
          // The check of a real just converted (conv.v.i) goes with the conversion.
          if (!m_ops.empty() && m_ops.back().code == VB_R2I && m_ops.back().d == item.reg &&
              item.reg == static_cast<uint8_t>(m_stack.size() - 1)) {
            m_ops.back().code = VB_R2IX;
            m_ops.back().y = Stop();
          } else {
            Op(VB_INDEX, 0, item.reg, 0, 0, true);
          }
          item.index = true;
          return true;
        }
        if ((w >> 24) == OP_BREAK || m_stack.empty()) return false;
        if (t1 != VT_I && t1 != VT_B && t1 != VT_D && t1 != VT_V) return false;
        if (m_stack.back().type != t1) return false;
        m_stack.pop_back();
        return true;
      case OP_CONV: return Conv(t1, t2);
      case OP_NEG: case OP_NOT: return Unary(op, t1);
      case OP_MUL: case OP_DIV: case OP_REM: case OP_MOD: case OP_ADD: case OP_SUB: case OP_AND: case OP_OR:
      case OP_XOR: case OP_SHL: case OP_SHR:
        return Binary(op, t1, t2);
      case OP_SLT: case OP_SLE: case OP_SEQ: case OP_SNE: case OP_SGE: case OP_SGT: return Compare(op, t1, t2);
      case OP_CALL: return Call(w, operand);
      default: return false;
    }
  }

  bool Push(uint32_t w, uint32_t t1, const uint8_t* operand) {
    switch (t1) {
      case VT_E: return PushConstant(VT_I, VM_Imm(w), 0);
      case VT_I: return PushConstant(VT_I, VM_Load<int32_t>(operand), 0);
      case VT_B: return PushConstant(VT_B, VM_Load<int32_t>(operand), 0);
      case VT_D: return PushConstant(VT_D, 0, VM_Load<double>(operand));
      case VT_V: break;
      default: return false;
    }
    const uint32_t ref = VM_Load<uint32_t>(operand);
    const int32_t id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
    if (ref & VM_REF_INSTANCE_ID) return false;
    Item index{};
    bool indexed;
    int32_t target;
    Item instance{};
    if (!TakeReference(w, ref, &indexed, &index, &target, &instance)) return false;
    if (m_stack.size() >= VM_BLOCK_DEPTH) return false;
    const uint8_t d = Depth();
    if (target == kComputedTarget) {
      // A field of the instance whose id the item holds (`b.px`).
      if (indexed || id < VARIABLE_USER_BASE) return false;
      int real;
      if (FusedConversion(instance, &real)) Op(VB_LOADFR, d, static_cast<uint8_t>(real), instance.reg, id, true);
      else Op(VB_LOADF, d, instance.reg, 0, id, true);
      m_stack.push_back(Item{d, VT_V, false, 0});
      return true;
    }
    if (!indexed && (target == TARGET_SELF || target == TARGET_UNSPECIFIED || target == TARGET_OTHER)) {
      // The argument variables read their slots (whatever the instance).
      const int32_t argument = VM_ArgumentSlotOf(id);
      if (argument == -2) {
        Op(VB_LOADN, d, 0, 0, 0, false);
        m_stack.push_back(Item{d, VT_V, false, 0});
        return true;
      }
      if (argument >= 0) {
        Item item{d, VT_V, false, 0};
        if (ReadByComputingCall(m_code, m_length, m_pc + 8)) {
          item.lazy = VM_ITEM_ARGUMENT;  // read in place by the call
          item.place = static_cast<uint8_t>(argument);
        } else {
          Op(VB_LOADA, d, 0, 0, argument, true);
        }
        m_stack.push_back(item);
        return true;
      }
    }
    bool local;
    const int place = Place(target, id, &local);
    if (place < 0) return false;
    if (indexed) {
      Op(index.index ? (local ? VB_ELOADL1 : VB_ELOADC1) : (local ? VB_ELOADL : VB_ELOADC), d, index.reg, 0, place,
         true);
    } else if (!(local && Cached(place) >= 0) && ReadByComputingCall(m_code, m_length, m_pc + 8)) {
      // A built-in's argument: read in place by the call (it must exist now,
      // as the push would find it).
      Op(local ? VB_CHKL : VB_CHKC, 0, 0, 0, place, true);
      Item item{d, VT_V, false, 0};
      item.lazy = local ? VM_ITEM_LOCAL : VM_ITEM_CELL;
      item.place = static_cast<uint8_t>(place);
      m_stack.push_back(item);
      return true;
    } else if (local && Cached(place) >= 0) {
      // A local a region keeps: its register is the item.
      const int c = Cached(place);
      if (!((m_writes >> c) & 1u)) m_reads |= uint64_t(1) << c;
      m_stack.push_back(Item{static_cast<uint8_t>(kVarBase + c), VT_V, false, 0});
      return true;
    } else {
      Op(local ? VB_LOADL : VB_LOADC, d, 0, 0, place, true);
    }
    m_stack.push_back(Item{d, VT_V, false, 0});
    return true;
  }

  // An instance's id converted from a real by the operation just before
  // (conv.v.i), which no other item holds: the conversion goes, and the
  // field's operation converts (*real: the real's register) and writes the
  // item's register only when it stops.
  bool FusedConversion(const Item& item, int* real) {
    if (m_ops.empty() || m_ops.back().code != VB_R2I || m_ops.back().d != item.reg || Holds(item.reg)) return false;
    *real = m_ops.back().a;
    m_ops.pop_back();
    return true;
  }

  // What a variable reference takes from the stack: its index (unless the
  // reference has none) and its target (unless the word carries it): a
  // constant, or an integer computed in the block (*target
  // kComputedTarget, the item in *instance); false when they are not of the
  // kinds blocks translate.
  static constexpr int32_t kComputedTarget = INT32_MIN;
  bool TakeReference(uint32_t w, uint32_t ref, bool* indexed, Item* index, int32_t* target, Item* instance) {
    *indexed = !(ref & VM_REF_NOINDEX);
    if (*indexed) {
      if (m_stack.empty() || m_stack.back().type != VT_I) return false;
      *index = m_stack.back();
      m_stack.pop_back();
    }
    if (ref & VM_REF_TARGET_WORD) {
      *target = VM_Imm(w);
    } else {
      if (m_stack.empty() || m_stack.back().type != VT_I || m_stack.back().lazy) return false;
      if (m_stack.back().constant) {
        *target = m_stack.back().k;
      } else {
        *target = kComputedTarget;
        *instance = m_stack.back();
      }
      m_stack.pop_back();
    }
    return true;
  }

  bool Pop(uint32_t w, uint32_t t1, uint32_t t2, const uint8_t* operand) {
    if (t1 != VT_V || (t2 != VT_V && t2 != VT_D && t2 != VT_I && t2 != VT_B)) return false;
    const uint32_t ref = VM_Load<uint32_t>(operand);
    const int32_t id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
    if (ref & VM_REF_INSTANCE_ID) return false;
    const bool add = (ref & VM_REF_ADD) != 0;
    Item index{};
    bool indexed;
    int32_t target;
    Item instance{};
    if (!TakeReference(w, ref, &indexed, &index, &target, &instance)) return false;
    if (m_stack.empty() || m_stack.back().type != t2) return false;
    if (target == kComputedTarget) {
      // A field of the instance whose id the item holds; not while a
      // built-in waits to read a cell in place (the field may be that cell).
      if (indexed || id < VARIABLE_USER_BASE || ReadInPlace(false, -1)) return false;
      Force(m_stack.size() - 1);
      const Item value = m_stack.back();
      m_stack.pop_back();
      if (add && value.type != VT_V) return false;
      const int kind = IsReal(value.type) ? 0 : value.type == VT_I ? 1 : 2;  // _R, _I, _B
      int real;
      if (FusedConversion(instance, &real))
        Op(static_cast<uint8_t>(add ? VB_ADDFR : VB_STOREFR_R + kind), instance.reg, static_cast<uint8_t>(real),
           value.reg, id, true);
      else
        Op(static_cast<uint8_t>(add ? VB_ADDF : VB_STOREF_R + kind), 0, instance.reg, value.reg, id, true);
      return true;
    }
    bool local;
    const int place = Place(target, id, &local);
    if (place < 0 || ReadInPlace(local, place)) return false;
    Force(m_stack.size() - 1);
    const Item value = m_stack.back();
    m_stack.pop_back();
    const int kind = IsReal(value.type) ? 0 : value.type == VT_I ? 1 : 2;  // _R, _I, _B
    const int c = local && !indexed ? Cached(place) : -1;
    if (c >= 0) {
      // Into a kept local's register (marked as changed: written back when
      // the region is left).
      if (add && value.type != VT_V) return false;
      Spill(c);
      const uint8_t reg = static_cast<uint8_t>(kVarBase + c);
      if (add) {
        if (!((m_writes >> c) & 1u)) m_reads |= uint64_t(1) << c;
        if (m_clean) Op(VB_ADD_R, reg, reg, value.reg, 0, false);
        else Op(VB_RADD, reg, value.reg, 0, c, false);
      } else if (kind == 0 && value.reg < kScratch && !m_ops.empty() && m_ops.back().d == value.reg &&
                 MakesReal(m_ops.back().code) && !Holds(value.reg)) {
        // The operation that made the value makes it in the local's
        // register (the value goes no other way); only the mark is left.
        m_ops.back().d = reg;
        if (!m_clean) Op(VB_RDIRTY, 0, 0, 0, c, false);
      } else {
        Op(static_cast<uint8_t>((m_clean ? VB_RSET_R : VB_RSTORE_R) + kind), reg, value.reg, 0, c, false);
      }
      if (!m_clean) m_ops.back().y = place;  // the slot (a first store marks the local written)
      m_writes |= uint64_t(1) << c;
      return true;
    }
    if (add) {
      if (value.type != VT_V) return false;
      if (indexed) Op(local ? VB_EADDL : VB_EADDC, 0, index.reg, value.reg, place, true);
      else Op(local ? VB_ADDL : VB_ADDC, 0, value.reg, 0, place, true);
    } else if (indexed) {
      const int base = index.index ? (local ? VB_ESTOREL1_R : VB_ESTOREC1_R) : (local ? VB_ESTOREL_R : VB_ESTOREC_R);
      Op(static_cast<uint8_t>(base + kind), 0, index.reg, value.reg, place, true);
    } else {
      Op(static_cast<uint8_t>((local ? VB_STOREL_R : VB_STOREC_R) + kind), 0, value.reg, 0, place, !local);
    }
    return true;
  }

  bool Conv(uint32_t from, uint32_t to) {
    if (m_stack.empty() || m_stack.back().type != from) return false;
    ForceTop(1);
    Item& item = m_stack.back();
    const uint8_t d = static_cast<uint8_t>(m_stack.size() - 1);
    auto constantResult = [&](uint8_t type, int32_t i, double dv) {
      const int reg = Constant(type, i, dv);
      if (reg < 0) return false;
      item = Item{static_cast<uint8_t>(reg), type, !IsReal(type), i};
      return true;
    };
    if (IsReal(static_cast<uint8_t>(from))) {
      if (to == VT_V || (to == VT_D && from == VT_V)) return item.type = static_cast<uint8_t>(to), true;
      if (to == VT_I) return Op(VB_R2I, d, item.reg, 0, 0, false), item = Item{d, VT_I, false, 0}, true;
      if (to == VT_B) return Op(VB_R2B, d, item.reg, 0, 0, false), item = Item{d, VT_B, false, 0}, true;
      return false;
    }
    if (from == VT_I) {
      if (to == VT_V || to == VT_D) {
        if (item.constant) return constantResult(static_cast<uint8_t>(to), 0, static_cast<double>(item.k));
        return Op(VB_I2R, d, item.reg, 0, 0, false), item = Item{d, static_cast<uint8_t>(to), false, 0}, true;
      }
      if (to == VT_B) {
        if (item.constant) return constantResult(VT_B, item.k > 0 ? 1 : 0, 0);
        return Op(VB_I2B, d, item.reg, 0, 0, false), item = Item{d, VT_B, false, 0}, true;
      }
      return false;
    }
    if (from == VT_B) {
      if (to == VT_V || to == VT_D) {
        if (item.constant) return constantResult(static_cast<uint8_t>(to), 0, item.k != 0 ? 1.0 : 0.0);
        return Op(VB_B2R, d, item.reg, 0, 0, false), item = Item{d, static_cast<uint8_t>(to), false, 0}, true;
      }
      if (to == VT_I || to == VT_B) {
        if (item.constant) return constantResult(static_cast<uint8_t>(to), item.k != 0 ? 1 : 0, 0);
        return Op(VB_B2I, d, item.reg, 0, 0, false), item = Item{d, static_cast<uint8_t>(to), false, 0}, true;
      }
    }
    return false;
  }

  bool Unary(uint32_t op, uint32_t t1) {
    if (m_stack.empty() || m_stack.back().type != t1) return false;
    ForceTop(1);
    Item& item = m_stack.back();
    const uint8_t d = static_cast<uint8_t>(m_stack.size() - 1);
    uint8_t code;
    if (IsReal(static_cast<uint8_t>(t1))) code = op == OP_NEG ? VB_NEG_R : VB_NOT_R;
    else if (t1 == VT_I) code = op == OP_NEG ? VB_NEG_I : VB_NOT_I;
    else if (t1 == VT_B) code = op == OP_NEG ? VB_NEG_I : VB_NOT_B;
    else return false;
    Op(code, d, item.reg, 0, 0, false);
    item = Item{d, item.type, false, 0};
    return true;
  }

  bool Binary(uint32_t op, uint32_t t1, uint32_t t2) {
    if (m_stack.size() < 2) return false;
    ForceTop(2);
    const Item right = m_stack[m_stack.size() - 1], left = m_stack[m_stack.size() - 2];
    if (right.type != t1 || left.type != t2) return false;
    const uint8_t d = static_cast<uint8_t>(m_stack.size() - 2);
    const bool realL = IsReal(left.type), realR = IsReal(right.type);
    const bool anyValue = left.type == VT_V || right.type == VT_V;
    uint8_t resultType;
    if (left.type == VT_B || right.type == VT_B) {
      if (left.type != VT_B || right.type != VT_B) return false;
      static const uint8_t kLogic[] = {VB_LAND, VB_LOR, VB_LXOR};
      if (op != OP_AND && op != OP_OR && op != OP_XOR) return false;
      Op(kLogic[op - OP_AND], d, left.reg, right.reg, 0, false);
      resultType = VT_B;
    } else if (op == OP_SHL || op == OP_SHR) {
      const int base = op == OP_SHL ? VB_SHL_RR : VB_SHR_RR;
      if (realL) {
        Op(static_cast<uint8_t>(base + (realR ? 0 : 1)), d, left.reg, right.reg, 0, false);
        resultType = anyValue ? VT_V : VT_D;
      } else if (realR) {
        Op(static_cast<uint8_t>(base + 2), d, left.reg, right.reg, 0, false);
        resultType = anyValue ? VT_V : VT_D;
      } else {
        Op(static_cast<uint8_t>(base + 3), d, left.reg, right.reg, 0, false);
        resultType = VT_I;
      }
    } else {
      int index;
      switch (op) {
        case OP_ADD: index = 0; break;
        case OP_SUB: index = 1; break;
        case OP_MUL: index = 2; break;
        case OP_DIV: index = 3; break;
        case OP_REM: index = 4; break;
        case OP_MOD: index = 5; break;
        case OP_AND: index = 6; break;
        case OP_OR: index = 7; break;
        default: index = 8; break;  // xor
      }
      const bool mayStop = index >= 3 && index <= 5;  // division by zero
      if (realL || realR) {
        const int a = RealOperand(left, 0), b = RealOperand(right, 1);
        if (a < 0 || b < 0) return false;
        Op(static_cast<uint8_t>(VB_ADD_R + index), d, static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0, mayStop);
        resultType = anyValue ? VT_V : VT_D;
      } else {
        Op(static_cast<uint8_t>(VB_ADD_I + index), d, left.reg, right.reg, 0, mayStop);
        resultType = VT_I;
      }
    }
    m_stack.pop_back();
    m_stack.back() = Item{d, resultType, false, 0};
    return true;
  }

  // A call of a built-in that only computes, on the values its n arguments
  // hold (the top item the first).
  bool Call(uint32_t w, const uint8_t* operand) {
    const int32_t index = VM_Load<int32_t>(operand);
    const size_t n = w & 0xFFFFu;
    if (VM_T1(w) != VT_I || n > 8 || n > m_stack.size() || !VM_BuiltinComputes(index)) return false;
    std::vector<Item> args;
    for (size_t k = 0; k < n; ++k) {
      const Item& item = m_stack[m_stack.size() - 1 - k];
      if (item.type != VT_V) return false;
      args.push_back(item);
    }
    const int32_t call = MakeExit(m_pc, index, args);
    const int32_t before = Stop();
    m_stack.resize(m_stack.size() - n);
    const uint8_t d = Depth();
    // The stop after the call when its result is no real: that value on top.
    std::vector<Item> after = m_stack;
    Item result{d, VT_V, false, 0};
    result.lazy = VM_ITEM_RESULT;
    after.push_back(result);
    m_exits[static_cast<size_t>(call)].op = MakeExit(m_pc + 8, 0, after);
    m_ops.push_back(VMBlockOp{VB_CALLB, d, 0, 0, call, before, 0});
    m_stack.push_back(Item{d, VT_V, false, 0});
    return true;
  }

  bool Compare(uint32_t op, uint32_t t1, uint32_t t2) {
    if (m_stack.size() < 2) return false;
    ForceTop(2);
    const Item right = m_stack[m_stack.size() - 1], left = m_stack[m_stack.size() - 2];
    if (right.type != t1 || left.type != t2) return false;
    const uint8_t d = static_cast<uint8_t>(m_stack.size() - 2);
    const int32_t mask = VM_CompareMask(op);
    const bool realL = IsReal(left.type), realR = IsReal(right.type);
    if (realL || realR) {
      const bool boolSide = left.type == VT_B || right.type == VT_B;
      const int a = RealOperand(left, 0), b = RealOperand(right, 1);  // a bool as its integer
      if (a < 0 || b < 0) return false;
      Op(boolSide ? VB_CMP_RB : VB_CMP_R, d, static_cast<uint8_t>(a), static_cast<uint8_t>(b), mask, false);
    } else {
      Op(VB_CMP_I, d, left.reg, right.reg, mask, false);
    }
    m_stack.pop_back();
    m_stack.back() = Item{d, VT_B, false, 0};
    return true;
  }
};

}  // namespace

namespace {

std::vector<bool> Leaders(const uint8_t* code, int32_t length) {
  std::vector<bool> leaders(static_cast<size_t>(length / 4 + 1), false);
  leaders[0] = true;
  for (int32_t at = 0; at < length; at += SizeAt(code, length, at)) {
    const uint32_t w = WordAt(code, length, at);
    const uint32_t op = w >> 24;
    if (op == OP_B || op == OP_BT || op == OP_BF || op == OP_PUSHENV || op == OP_POPENV) {
      const int32_t target = at + 4 * VM_BranchOffset(w);
      if (target >= 0 && target < length) leaders[target / 4] = true;
    }
    const int32_t next = at + SizeAt(code, length, at);
    if (EndsBlock(op) && !ComputingCall(code, length, at) && next < length) leaders[next / 4] = true;
  }
  return leaders;
}

// Which locals a region may keep in registers: those its words read and
// write whole (a constant target of -7, no index) and never reach as an
// array (an index, or a computed target).
std::vector<int> KeptLocals(const uint8_t* code, int32_t length, int32_t head, int32_t end,
                            const std::vector<int32_t>& localIds) {
  std::vector<int> whole(localIds.size(), 0), element(localIds.size(), 0);
  auto slotOf = [&](int32_t id) {
    for (size_t k = 0; k < localIds.size(); ++k)
      if (localIds[k] == id) return static_cast<int>(k);
    return -1;
  };
  for (int32_t at = head; at < end; at += SizeAt(code, length, at)) {
    const uint32_t w = WordAt(code, length, at);
    const uint32_t op = w >> 24;
    if (!((op == OP_PUSH && VM_T1(w) == VT_V) || (op == OP_POP && (VM_T1(w) == VT_V || VM_T1(w) == VT_I)))) continue;
    const uint32_t ref = WordAt(code, length, at + 4);
    const int slot = slotOf(static_cast<int32_t>(ref & VM_REF_ID_MASK));
    if (slot < 0) continue;
    const bool targetWord = (ref & VM_REF_TARGET_WORD) && !(ref & VM_REF_INSTANCE_ID);
    if (targetWord && VM_Imm(w) != TARGET_LOCAL) continue;
    // (A built-in's argument is read in place: not kept in a register.)
    const bool inPlace = op == OP_PUSH && ReadByComputingCall(code, length, at + 8);
    if (targetWord && (ref & VM_REF_NOINDEX) && !inPlace) whole[static_cast<size_t>(slot)] = 1;
    else element[static_cast<size_t>(slot)] = 1;
  }
  std::vector<int> kept(localIds.size(), -1);
  int count = 0;
  for (size_t k = 0; k < localIds.size() && count < VM_REGION_LOCALS; ++k)
    if (whole[k] && !element[k]) kept[k] = count++;
  return kept;
}

// The region of the loop [head, end) (a branch at end - 4 back to head):
// every instruction in it taken by a block, the blocks one after the
// other, their ends turned into the region's branches. False when it cannot
// be made.
// A region's branch op at the end of a loop that jumps to a block of its
// test alone (one compare-and-branch): that branch taken in its place.
uint8_t TakenTogether(uint8_t code) {
  switch (code) {
    case VB_RBT: return VB_RBT2;
    case VB_RBF: return VB_RBF2;
    case VB_RCBT_R: return VB_RCBT2_R;
    case VB_RCBF_R: return VB_RCBF2_R;
    case VB_RCBT_I: return VB_RCBT2_I;
    case VB_RCBF_I: return VB_RCBF2_I;
    default: return 0;
  }
}

// The region of the loop [head, end) (a branch at end - 4 back to head):
// every instruction in it taken by a block, the blocks one after the
// other, their ends turned into the region's branches. False when it cannot
// be made. It is made twice: the form that marks the kept locals it writes
// (for locals that did not hold reals when it started), and the clean form.
bool BuildRegion(Translator& t, const uint8_t* code, int32_t length,
                 const std::vector<int32_t>& localIds, int32_t head, int32_t end, std::vector<VMStep>* steps,
                 std::vector<uint8_t>* arena, size_t base) {
  const std::vector<int> kept = KeptLocals(code, length, head, end, localIds);
  struct Member {
    int32_t start, end, firstOp;
    Translator::End out;
    std::vector<int> successors;  // member indices
  };
  std::vector<Member> members;
  auto form = [&](bool clean) {
    t.Reset(&kept, clean);
    members.clear();
    for (int32_t pc = head; pc < end;) {
      Member m{pc, 0, static_cast<int32_t>(t.Ops().size()), {}, {}};
      m.out = t.Block(pc);
      if (m.out.stopped >= 0 || m.out.instructions == 0 || m.out.end > end) return false;
      m.end = m.out.end;
      members.push_back(m);
      pc = m.end;
    }
    auto memberAt = [&](int32_t pc) {
      for (size_t k = 0; k < members.size(); ++k)
        if (members[k].start == pc) return static_cast<int>(k);
      return -1;
    };
    // Each block's end: a branch or the way on into the next block stays in
    // the region when it goes to one of its blocks with no items; any other
    // leaves it.
    std::vector<VMBlockOp>& ops = t.Ops();
    std::vector<VMBlockExit>& exits = t.Exits();
    auto lastOf = [&](size_t k) {
      return (k + 1 < members.size() ? members[k + 1].firstOp : static_cast<int32_t>(ops.size())) - 1;
    };
    for (size_t k = 0; k < members.size(); ++k) {
      const int32_t last = lastOf(k);
      VMBlockOp& o = ops[static_cast<size_t>(last)];
      auto inside = [&](VMBlockExit& e, int32_t target) {
        e.pc = target;
        const int m = memberAt(target);
        if (m >= 0 && e.count == 0) {
          e.op = members[static_cast<size_t>(m)].firstOp;
          members[k].successors.push_back(m);
        } else {
          e.op = -1;
        }
      };
      const int32_t exitAt = o.y;
      switch (o.code) {
        case VB_EXIT_FALL: {
          VMBlockExit& e = exits[static_cast<size_t>(exitAt)];
          inside(e, e.pc);
          if (e.op >= 0 && e.op == last + 1) {
            o.code = VB_MOV, o.d = o.a = static_cast<uint8_t>(kScratch);  // on into the next block
          } else {
            o.code = VB_REXIT, o.x = o.y;
          }
          break;
        }
        case VB_EXIT_JUMP: {
          VMBlockExit& e = exits[static_cast<size_t>(exitAt)];
          inside(e, e.jump);
          o.code = VB_RJUMP, o.x = o.y;
          break;
        }
        case VB_EXIT_BT: case VB_EXIT_BF: case VB_EXIT_CBT_R: case VB_EXIT_CBF_R: case VB_EXIT_CBT_I:
        case VB_EXIT_CBF_I: {
          const VMBlockExit taken = exits[static_cast<size_t>(exitAt)];
          exits.push_back(taken);
          const int32_t takenAt = static_cast<int32_t>(exits.size() - 1);
          inside(exits[static_cast<size_t>(takenAt)], taken.jump);
          inside(exits[static_cast<size_t>(exitAt)], taken.pc);
          o.code = static_cast<uint8_t>(o.code - VB_EXIT_BT + VB_RBT);
          o.x = takenAt;
          break;
        }
        default: return false;
      }
    }
    // A jump to a block that is a test alone (a for or while loop's): the
    // test taken in the jump's place, the loop's two branches in one.
    for (size_t k = 0; k < members.size(); ++k) {
      VMBlockOp& o = ops[static_cast<size_t>(lastOf(k))];
      if (o.code != VB_RJUMP) continue;
      const VMBlockExit& e = exits[static_cast<size_t>(o.x)];
      const int m = e.op >= 0 ? memberAt(e.pc) : -1;
      if (m < 0 || members[static_cast<size_t>(m)].firstOp != lastOf(static_cast<size_t>(m))) continue;
      const VMBlockOp& test = ops[static_cast<size_t>(members[static_cast<size_t>(m)].firstOp)];
      const uint8_t together = TakenTogether(test.code);
      if (!together) continue;
      const int32_t toTest = o.x;
      o = test;
      o.code = together;
      o.z = toTest;
    }
    return true;
  };
  if (!form(false)) return false;
  // The locals read before they are written on some way from the region's
  // start must hold reals when it starts: a must-be-written analysis over
  // its blocks.
  const size_t n = members.size();
  std::vector<uint64_t> in(n, ~uint64_t(0));
  in[0] = 0;
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<uint64_t> next(n, ~uint64_t(0));
    next[0] = 0;
    for (size_t k = 0; k < n; ++k)
      for (int m : members[k].successors)
        if (m != 0) next[static_cast<size_t>(m)] &= in[k] | members[k].out.writes;
    for (size_t k = 1; k < n; ++k) {
      // A block no branch of the region reaches is reached only from its
      // start (it is not): nothing written.
      bool reached = false;
      for (size_t j = 0; j < n && !reached; ++j)
        for (int m : members[j].successors) reached |= static_cast<size_t>(m) == k;
      if (!reached) next[k] = 0;
      if (next[k] != in[k]) in[k] = next[k], changed = true;
    }
  }
  uint64_t required = 0, written = 0;
  for (size_t k = 0; k < n; ++k) required |= members[k].out.reads & ~in[k], written |= members[k].out.writes;
  std::vector<uint8_t> slots(static_cast<size_t>(t.CachedCount()));
  for (size_t slot = 0; slot < kept.size(); ++slot)
    if (kept[slot] >= 0) slots[static_cast<size_t>(kept[slot])] = static_cast<uint8_t>(slot);
  VMStep& s = (*steps)[head / 4];
  const int32_t marking = t.Append(arena, base, head, s, &slots, required, 0, written);
  int32_t clean = 0;
  if (form(true)) clean = t.Append(arena, base, head, s, &slots, required, 0, written);
  std::memcpy(arena->data() + (static_cast<size_t>(marking) - base) + offsetof(VMBlock, clean), &clean, sizeof clean);
  s = VMStep{};
  s.kind = VMS_REGION;
  s.slot = kNoSlot;
  s.k = marking;
  s.next = head;
  return true;
}

}  // namespace

void VM_BuildBlocks(const uint8_t* code, int32_t length, const std::vector<int32_t>& localIds,
                    const std::vector<std::vector<uint8_t>>& stacks, std::vector<VMStep>* steps,
                    std::vector<uint8_t>* arena, size_t base, std::vector<int32_t>* chains) {
  std::vector<bool> leaders = Leaders(code, length);
  chains->assign(static_cast<size_t>(length / 4 + 1), 0);
  Translator t(code, length, localIds, leaders);
  for (int32_t at = 0; at < length; at += SizeAt(code, length, at)) {
    if (!leaders[at / 4]) continue;
    // The values on top of the machine's stack here (a call's result, say)
    // may be the block's inputs: as many as it reads.
    const std::vector<uint8_t>& below = stacks[static_cast<size_t>(at / 4)];
    int inputs = 0;
    while (inputs < static_cast<int>(below.size()) && inputs < 8 &&
           below[below.size() - 1 - static_cast<size_t>(inputs)] == VM_STACK_VALUE)
      ++inputs;
    t.Reset(nullptr);
    Translator::End e = t.Block(at, inputs);
    if (e.inputsTaken != inputs) {
      // Fewer, never more: below the values counted lie items of other
      // kinds (a comparison's flag), which a block cannot take as inputs.
      inputs = e.inputsTaken < inputs ? e.inputsTaken : inputs;
      t.Reset(nullptr);
      e = t.Block(at, inputs);
    }
    // A block where the leader's own step already does all it would do
    // (a fused read, operation and branch, say) is entered only from
    // another block (its chain); the step runs when a step leads there.
    VMStep& plain = (*steps)[at / 4];
    if (e.instructions >= 1) {
      const int32_t block = t.Append(arena, base, at, plain, nullptr, 0, inputs);
      (*chains)[static_cast<size_t>(at / 4)] = block;
      if (e.instructions >= 2 && !(plain.kind != VMS_WORD && plain.next >= e.end)) {
        plain = VMStep{};
        plain.kind = VMS_BLOCK;
        plain.slot = kNoSlot;
        plain.k = block;
        plain.next = at;
      }
    }
    if (e.stopped >= 0) {
      const int32_t after = e.stopped + SizeAt(code, length, e.stopped);
      if (after < length) leaders[after / 4] = true;
    }
  }
  // The loops, by the branches back to their starts: each one whose every
  // instruction a block takes becomes a region (the largest loop at a start).
  struct Loop {
    int32_t head, end;
  };
  std::vector<Loop> loops;
  for (int32_t at = 0; at < length; at += SizeAt(code, length, at)) {
    const uint32_t w = WordAt(code, length, at);
    const uint32_t op = w >> 24;
    if (op != OP_B && op != OP_BT && op != OP_BF) continue;
    const int32_t target = at + 4 * VM_BranchOffset(w);
    if (target < 0 || target > at) continue;
    bool merged = false;
    for (Loop& l : loops)
      if (l.head == target) l.end = at + 4 > l.end ? at + 4 : l.end, merged = true;
    if (!merged) loops.push_back(Loop{target, at + 4});
  }
  for (const Loop& l : loops) BuildRegion(t, code, length, localIds, l.head, l.end, steps, arena, base);
}

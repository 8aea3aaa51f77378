// The bytecode generator and its code buffer.
#include "Code/VM_Gen.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Base/Base_String.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Services.h"
#include "Platform/MemoryManager.h"

// ---- code buffer -------------------------------------------------------------

VMWriteBuffer::VMWriteBuffer(int32_t capacity) {
  // A positive minimum is needed because EnsureRoom grows by doubling, which would never get away
  // from zero.
  if (capacity < 16) capacity = 16;
  data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
  // While code is being written, length holds the capacity and the write pointer marks the end of
  // the code. Code_Gen_Compile calls Finish before it reads length as the size of the code.
  length = capacity;
  write = data;
  // Run-time strings are numbered after the data file's, which lets VM_StringConstant tell the two
  // tables apart by index alone.
  stringBase = VM_DataStringCount();
}

// Doubles until the request fits: with capacity 16, 12 bytes used and 8 wanted, 4 free bytes are
// too few and the block grows to 32. Growing moves the block, so labels and pending branches are
// kept as offsets, not pointers.
void VMWriteBuffer::EnsureRoom(int32_t bytes) {
  int32_t used = Written();
  if (length - used >= bytes) return;
  int32_t capacity = length;
  while (capacity - used < bytes) capacity *= 2;
  uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
  std::memcpy(block, data, static_cast<size_t>(used));
  MemoryManager_Free(data);
  data = block;
  write = block + used;
  length = capacity;
}

void VMWriteBuffer::Emit(uint32_t word) {
  EnsureRoom(4);
  std::memcpy(write, &word, 4);
  write += 4;
}
void VMWriteBuffer::Emit(uint32_t word, uint32_t operand) {
  Emit(word);
  Emit(operand);
}
void VMWriteBuffer::EmitDouble(double d) {
  EnsureRoom(8);
  std::memcpy(write, &d, 8);
  write += 8;
}
void VMWriteBuffer::EmitFloat(float f) {
  // The float's bit pattern is copied, not its value converted, because the listing and the
  // operand format read it back as raw bits.
  uint32_t w;
  std::memcpy(&w, &f, 4);
  Emit(w);
}
void VMWriteBuffer::EmitInt(int32_t i) { Emit(static_cast<uint32_t>(i)); }
void VMWriteBuffer::EmitInt64(int64_t i) {
  EnsureRoom(8);
  std::memcpy(write, &i, 8);
  write += 8;
}
void VMWriteBuffer::EmitBool(bool b) { Emit(b ? 1u : 0u); }

// Equal texts share one index, and null counts as the empty text. With a base of 100 and two texts
// stored, a new third one gets 102, and asking for it again gives 102.
int32_t VMWriteBuffer::AddString(const char* text) {
  if (!text) text = "";
  for (int32_t i = 0; i < stringCount; ++i)
    if (std::strcmp(strings[i], text) == 0) return stringBase + i;
  // The array grows by one entry at a time. The text pointers move to the new array, so just the
  // old array is freed.
  char** grown = static_cast<char**>(MEM_ALLOC(sizeof(char*) * static_cast<size_t>(stringCount + 1)));
  if (stringCount) std::memcpy(grown, strings, sizeof(char*) * static_cast<size_t>(stringCount));
  MemoryManager_Free(strings);
  strings = grown;
  // The buffer stores its own copy, since its destructor frees the texts and the syntax tree keeps
  // the one passed in.
  strings[stringCount++] = String_Duplicate(text);
  return stringBase + stringCount - 1;
}

// ---- generator ---------------------------------------------------------------

namespace {

// A branch target. Branches emitted before the target is known wait in pending as code offsets,
// and Place fills them in; a label must therefore be placed before it goes out of scope, or its
// branches keep a distance of zero.
struct CodeLabel {
  CodeLabel* outer = nullptr;
  const char* name;
  int32_t offset = 0;
  std::vector<int32_t> pending;
  bool placed = false;
  // Counts break statements that lead here; With reads it to decide whether it needs a separate
  // exit.
  int32_t uses = 0;
  size_t constructs = 0;  // statements holding stack items when the label became current
  explicit CodeLabel(const char* n) : name(n) {}
};

// A statement that keeps items on the machine's stack while its body runs.
struct Construct {
  enum Kind { REPEAT, SWITCH, WITH } kind;
  uint32_t type;  // the switch selector's type
};

// Walks the syntax tree once and emits code for a stack machine. Value leaves an expression's
// result on the machine's stack and its type on m_types, a compile-time mirror that chooses the
// type fields of later instructions; Statement uses up what its expressions leave. Code that takes
// an item off the machine's stack must also drop its type here, or later instructions get wrong
// type fields.
class CodeGenerator {
 public:
  explicit CodeGenerator(VMWriteBuffer* code) : m_code(code) {}

  void Program(const CodeNode* root) {
    if (root->kind != NODE_BLOCK) return;
    for (int32_t i = 0; i < root->childCount; ++i) Statement(&root->children[i]);
  }
  const std::vector<VMDebugEntry>& DebugEntries() const { return m_debug; }
  // Leaves the result on the machine's stack as a 16-byte value with no instruction after it. The
  // Pop clears the compile-time type and emits nothing.
  void Expression(const CodeNode* root) {
    m_debug.push_back(VMDebugEntry{0, root->position});
    Value(root);
    ConvertTop(VT_V);
    Pop();
  }

 private:
  // Borrowed: Code_Gen_Compile creates the buffer and hands it to its caller.
  VMWriteBuffer* m_code;
  std::vector<uint32_t> m_types;  // the type stack (grows as needed)
  // Both are null outside a loop or switch, and a break or continue found there emits nothing.
  CodeLabel* m_continue = nullptr;
  CodeLabel* m_break = nullptr;
  // The enclosing statements that hold stack items, innermost last. Its size is the depth that
  // labels record and Unwind compares with.
  std::vector<Construct> m_constructs;
  std::vector<VMDebugEntry> m_debug;

  // ---- the type stack ----
  void Push(uint32_t t) { m_types.push_back(t); }
  // Changes the type record alone; machine items are removed by emitted instructions. An empty
  // record answers VT_E, which covers nodes that produced no value.
  uint32_t Pop() {
    if (m_types.empty()) return VT_E;
    uint32_t t = m_types.back();
    m_types.pop_back();
    return t;
  }
  uint32_t Top() const { return m_types.empty() ? uint32_t(VT_E) : m_types.back(); }

  // Emits nothing when the type already fits, as VM_Validate refuses a conversion between equal
  // types. An integer turned into a value gives conv.i.v, with the source type in the first field.
  void ConvertTop(uint32_t to) {
    uint32_t t = Pop();
    if (t != to) m_code->Emit(VM_Word(OP_CONV, t, to, 0));
    Push(to);
  }
  void Op2(uint8_t op, uint32_t t1, uint32_t t2) { m_code->Emit(VM_Word(op, t1, t2, 0)); }
  void Op1(uint8_t op, uint32_t t1) { m_code->Emit(VM_Word(op, t1, 0, 0)); }
  void PushInt(int32_t v) {
    // A value that fits the signed 16-bit immediate takes one word: 32767 needs 4 bytes, 32768
    // needs 8. The type is not recorded here, so a caller that needs it must Push it.
    if (v >= -32768 && v <= 32767) {
      m_code->Emit(VM_Word(OP_PUSH, VT_E, 0, static_cast<uint32_t>(v)));
    } else {
      m_code->Emit(VM_Word(OP_PUSH, VT_I, 0, 0));
      m_code->EmitInt(v);
    }
  }

  // ---- branches and labels ----
  void Branch(uint8_t op, CodeLabel* label) {
    // Taken before the word is emitted, because distances count from the branch itself.
    const int32_t here = m_code->Written();
    if (label->placed) {
      // Backward distances are negative and kept in 24 bits: from a branch at 20 to a label at 8
      // it is -3, stored as 0xFFFFFD. VM_BranchOffset restores the sign.
      m_code->Emit((uint32_t(op) << 24) | (static_cast<uint32_t>((label->offset - here) / 4) & 0xFFFFFFu));
    } else {
      m_code->Emit(uint32_t(op) << 24);
      label->pending.push_back(here);
    }
  }
  // Fixes the label at the current end of the code and completes the branches that waited for it.
  // A branch at 12 to a label placed at 32 gets (32 - 12) / 4 = 5 in its low 24 bits, while its
  // opcode byte is kept.
  void Place(CodeLabel* label) {
    label->offset = m_code->Written();
    label->placed = true;
    for (int32_t at : label->pending) {
      uint32_t word;
      std::memcpy(&word, m_code->data + at, 4);
      word = (word & 0xFF000000u) | (static_cast<uint32_t>((label->offset - at) / 4) & 0xFFFFFFu);
      std::memcpy(m_code->data + at, &word, 4);
    }
    label->pending.clear();
  }
  // The type is dropped at once because the conditional branch that follows consumes the item.
  void TestToBool() { ConvertTop(VT_B), Pop(); }

  // Drops the stack items of the statements from the innermost down to
  // (not including) depth, as leaving them would: counters and selectors
  // popped, with-blocks left through the early-leave popenv.
  void Unwind(size_t depth) {
    // Goes from the innermost outwards, the order in which the items lie on the stack.
    // m_constructs itself is left as it is, since the statements after a break or exit are still
    // compiled inside the same constructs.
    for (size_t i = m_constructs.size(); i > depth; --i) {
      const Construct& c = m_constructs[i - 1];
      if (c.kind == Construct::REPEAT) Op1(OP_POPZ, VT_I);
      else if (c.kind == Construct::SWITCH) Op1(OP_POPZ, c.type);
      else m_code->Emit(VM_POPENV_EARLY);
    }
  }

  // ---- expressions ----
  void Value(const CodeNode* node) {
    switch (node->kind) {
      case NODE_CONSTANT: Constant(node->value); break;
      case NODE_CALL: Call(node); break;
      case NODE_VARIABLE:
      case NODE_VARIABLE_CONST: {
        uint32_t imm, ref;
        // Must come before the push word: it emits the code that puts a computed instance and
        // index on the stack, which the push then uses.
        VariableRef(node, &imm, &ref);
        m_code->Emit(VM_Word(OP_PUSH, VT_V, 0, imm), ref);
        Push(VT_V);
        break;
      }
      case NODE_UNARY: Unary(node); break;
      case NODE_BINARY: Binary(node); break;
      default: break;
    }
  }

  void Constant(const ScriptValue& v) {
    if (v.Kind() == VALUE_STRING) {
      int32_t index = m_code->AddString(v.str);
      m_code->Emit(VM_Word(OP_PUSH, VT_S, 0, 0), static_cast<uint32_t>(index));
      Push(VT_S);
      return;
    }
    if (v.Kind() != VALUE_REAL) return;
    const double d = v.real;
    // Whole numbers take the shortest integer form: 3 becomes push.e, 3000000000 becomes push.l,
    // and 0.5 stays push.d. The limit lies below 2^63, about 9.22e18, so the cast to int64_t is
    // defined; infinities and NaN go out as doubles.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
      const int64_t i = static_cast<int64_t>(d);
      if (i >= INT32_MIN && i <= INT32_MAX) {
        PushInt(static_cast<int32_t>(i));
        Push(VT_I);
      } else {
        m_code->Emit(VM_Word(OP_PUSH, VT_L, 0, 0));
        m_code->EmitInt64(i);
        Push(VT_L);
      }
      return;
    }
    m_code->Emit(VM_Word(OP_PUSH, VT_D, 0, 0));
    m_code->EmitDouble(d);
    Push(VT_D);
  }

  void Call(const CodeNode* node) {
    // Arguments are pushed last to first, so the first one ends on top. Each is made a 16-byte
    // value, which gives the call a uniform layout whatever the argument types were.
    for (int32_t i = node->childCount - 1; i >= 0; --i) {
      Value(&node->children[i]);
      ConvertTop(VT_V);
      Pop();
    }
    // The word's low 16 bits carry the argument count and the operand names the function. The
    // result is recorded as a value, since its real type is not known until the call runs.
    m_code->Emit(VM_Word(OP_CALL, VT_I, 0, static_cast<uint32_t>(node->childCount)));
    m_code->EmitInt(node->id);
    Push(VT_V);
  }

  // An index expression as a 32-bit integer, checked to lie in 0..31999.
  void Index(const CodeNode* node) {
    Value(node);
    ConvertTop(VT_I);
    // The type goes but the integer stays on the machine's stack, for the row arithmetic or the
    // variable access that follows.
    Pop();
    m_code->Emit(VM_BREAK_INDEXCHECK);
  }

  // Emits the computed parts of a variable reference (kind 7: the instance
  // and the index) and makes the word's immediate and the reference.
  void VariableRef(const CodeNode* node, uint32_t* imm, uint32_t* ref) {
    const uint32_t id = static_cast<uint32_t>(node->id) & VM_REF_ID_MASK;
    if (node->kind == NODE_VARIABLE_CONST) {
      const int32_t target = node->instance;
      // The short form keeps the target in the instruction word, so nothing is pushed. A target of
      // -1 is stored as 0xFFFF.
      if (target >= -32768 && target <= 32767) {
        *imm = static_cast<uint32_t>(target) & 0xFFFFu;
        *ref = id | VM_REF_NOINDEX | VM_REF_TARGET_WORD;
        return;
      }
      // Instance ids are stored less 100000, with a flag to tell them from plain targets: 100005
      // becomes 5. The limit is 32767 because VM_Imm reads the field as signed.
      if (target >= 100000 && target - 100000 <= 32767) {
        *imm = static_cast<uint32_t>(target - 100000);
        *ref = id | VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID;
        return;
      }
      // Does not fit 16 bits: the computed form carries any target.
      PushInt(target);
      *imm = 0;
      *ref = id | VM_REF_NOINDEX;
      return;
    }
    *imm = 0;
    // The computed form needs an instance on the stack, so a variable without one gets the self
    // target.
    if (node->childCount < 1) {
      PushInt(TARGET_SELF);
    } else {
      Value(&node->children[0]);
      ConvertTop(VT_I);
      Pop();
    }
    if (node->childCount == 1) {
      *ref = id | VM_REF_NOINDEX;
      return;
    }
    Index(&node->children[1]);
    // Two indexes become one: row * ARRAY_ROW_STRIDE + column. Both are checked on their own,
    // before they are combined.
    if (node->childCount > 2) {
      PushInt(ARRAY_ROW_STRIDE);
      Op2(OP_MUL, VT_I, VT_I);
      Index(&node->children[2]);
      Op2(OP_ADD, VT_I, VT_I);
    }
    *ref = id;
  }

  void Unary(const CodeNode* node) {
    if (node->childCount < 1) return;
    Value(&node->children[0]);
    uint32_t t = Top();
    switch (node->id) {
      case TOKEN_NOT:
        // A text is not converted, and its result is recorded as a text. The other types listed
        // become booleans, so that the type field asks for a logical not.
        if (t == VT_D || t == VT_F || t == VT_I || t == VT_L || t == VT_V) ConvertTop(VT_B);
        t = Pop();
        Op1(OP_NOT, t);
        Push(t == VT_S ? VT_S : VT_B);
        break;
      case TOKEN_MINUS: Op1(OP_NEG, t); break;
      case TOKEN_BIT_NOT:
        // Shares its opcode with the logical not, and the integer type field makes the difference.
        // A 64-bit integer keeps its width.
        if (t == VT_D || t == VT_F || t == VT_V) ConvertTop(VT_I);
        Op1(OP_NOT, Top());
        break;
      default: break;  // unary plus
    }
  }

  // Has to run right after an operand is emitted, because conv reaches just the top of the stack.
  // Comparisons fall to the default and keep their operand types.
  void Adjust(int32_t op) {
    const uint32_t t = Top();
    switch (op) {
      case TOKEN_AND: case TOKEN_OR: case TOKEN_XOR:
        if (t != VT_B) ConvertTop(VT_B);
        break;
      case TOKEN_PLUS: case TOKEN_MINUS: case TOKEN_TIMES: case TOKEN_DIVIDE: case TOKEN_DIV: case TOKEN_MOD:
        // Booleans count as integers in arithmetic, so true + true is an addition of two 32-bit
        // numbers.
        if (t == VT_B) ConvertTop(VT_I);
        break;
      case TOKEN_BIT_OR: case TOKEN_BIT_AND: case TOKEN_BIT_XOR: case TOKEN_SHIFT_LEFT: case TOKEN_SHIFT_RIGHT:
        if (t != VT_I) ConvertTop(VT_I);
        break;
      default: break;
    }
  }

  // Arithmetic on a text and a number, or on two texts other than joining
  // them, gives what the values make of it (a repeated text, an error), so
  // it runs as the machine's value form: a typed instruction would say a
  // number where the machine leaves a text, and the checks of code from
  // outside refuse it. The right operand, on top, becomes a value.
  void TextsAsValues(int32_t op) {
    switch (op) {
      case TOKEN_PLUS: case TOKEN_MINUS: case TOKEN_TIMES: case TOKEN_DIVIDE: case TOKEN_DIV: case TOKEN_MOD: break;
      default: return;
    }
    // Fewer than two types are recorded when an operand produced no code.
    if (m_types.size() < 2) return;
    const uint32_t right = m_types.back(), left = m_types[m_types.size() - 2];
    // One operand that is a value already gives the value form, and two numbers do not need it.
    // For "ab" * 3 the 3 becomes a value and the instruction is mul.v.s.
    if (right == VT_V || left == VT_V || (right != VT_S && left != VT_S)) return;
    if (op == TOKEN_PLUS && right == VT_S && left == VT_S) return;  // a join: a text
    ConvertTop(VT_V);
  }

  // Ranks operand types for the choice of a result type. These are not stack slot sizes; those
  // stand in VM_ItemSize.
  static int32_t TypeWidth(uint32_t t) {
    switch (t) {
      case VT_V: return 16;
      case VT_D: case VT_L: return 8;
      case VT_F: case VT_I: case VT_B: case VT_S: return 4;
      default: return 0;
    }
  }

  void Binary(const CodeNode* node) {
    if (node->childCount < 2) return;
    Value(&node->children[0]);
    Adjust(node->id);
    Value(&node->children[1]);
    Adjust(node->id);
    TextsAsValues(node->id);
    const uint32_t right = Pop(), left = Pop();
    // The wider operand gives the result type, and on a tie the left one does: 1 + 0.5 joins a
    // 4-byte integer and an 8-byte double and is recorded as a double. Anything combined with a
    // value gives a value.
    const uint32_t wider = TypeWidth(right) > TypeWidth(left) ? right : left;
    uint8_t op;
    uint32_t result = wider;
    switch (node->id) {
      // Inside an expression the assignment token is a comparison, just like the equality token.
      case TOKEN_ASSIGN: case TOKEN_EQUAL: op = OP_SEQ; result = VT_B; break;
      case TOKEN_LESS: op = OP_SLT; result = VT_B; break;
      case TOKEN_LESS_EQUAL: op = OP_SLE; result = VT_B; break;
      case TOKEN_NOT_EQUAL: op = OP_SNE; result = VT_B; break;
      case TOKEN_GREATER_EQUAL: op = OP_SGE; result = VT_B; break;
      case TOKEN_GREATER: op = OP_SGT; result = VT_B; break;
      case TOKEN_AND: case TOKEN_BIT_AND: op = OP_AND; break;
      case TOKEN_OR: case TOKEN_BIT_OR: op = OP_OR; break;
      case TOKEN_XOR: case TOKEN_BIT_XOR: op = OP_XOR; break;
      case TOKEN_PLUS: op = OP_ADD; break;
      case TOKEN_MINUS: op = OP_SUB; break;
      case TOKEN_TIMES: op = OP_MUL; break;
      case TOKEN_DIVIDE: op = OP_DIV; break;
      case TOKEN_DIV: op = OP_REM; break;
      case TOKEN_MOD: op = OP_MOD; break;
      case TOKEN_SHIFT_LEFT: op = OP_SHL; break;
      case TOKEN_SHIFT_RIGHT: op = OP_SHR; break;
      default: Push(wider); return;
    }
    // The first type field describes the top of the stack, which is the right operand, and the
    // second the one beneath it.
    Op2(op, right, left);
    Push(result);
  }

  // ---- statements ----
  void Statement(const CodeNode* node) {
    // Each statement's first instruction leads back to its source position.
    // A statement that makes no code (var, globalvar) shares its offset with
    // the next one, whose instructions start there: the entry becomes that
    // statement's.
    if (node->kind != NODE_BLOCK) {
      // Offsets only grow as code is written, and equal ones are merged here, so the entries come
      // out in the ascending order that VM_DebugInfo_Find needs.
      const int32_t at = m_code->Written();
      if (!m_debug.empty() && m_debug.back().codeOffset == at)
        m_debug.back().sourcePosition = node->position;
      else
        m_debug.push_back(VMDebugEntry{at, node->position});
    }
    switch (node->kind) {
      case NODE_BLOCK:
        for (int32_t i = 0; i < node->childCount; ++i) Statement(&node->children[i]);
        break;
      case NODE_CALL:
        Call(node);
        // A call leaves a result even when nothing uses it; without this popz the stack would grow
        // with each such statement.
        Op1(OP_POPZ, Pop());
        break;
      case NODE_ASSIGN: Assign(node); break;
      case NODE_IF: If(node); break;
      case NODE_WHILE: While(node); break;
      case NODE_DO_UNTIL: DoUntil(node); break;
      case NODE_FOR: For(node); break;
      case NODE_REPEAT: Repeat(node); break;
      case NODE_WITH: With(node); break;
      case NODE_SWITCH: Switch(node); break;
      case NODE_EXIT:
        Unwind(0);
        Op1(OP_EXIT, VT_I);
        break;
      case NODE_RETURN: Return(node); break;
      case NODE_BREAK:
        if (m_break) {
          // Drops what was pushed since the label became current, before the jump, so that the
          // stack has the height the label's code expects.
          Unwind(m_break->constructs);
          ++m_break->uses;
          Branch(OP_B, m_break);
        }
        break;
      case NODE_CONTINUE:
        if (m_continue) {
          // In a switch inside a repeat, the label was made current at depth 1 and the depth is
          // now 2, so just the selector is popped and the counter stays.
          Unwind(m_continue->constructs);
          Branch(OP_B, m_continue);
        }
        break;
      case NODE_GLOBALVAR:
        // Takes effect while compiling: the names are registered with the services and no
        // instruction is emitted.
        for (int32_t i = 0; i < node->childCount; ++i) Code_Services()->globalDefine(node->children[i].id);
        break;
      default: break;
    }
  }

  void Return(const CodeNode* node) {
    if (node->childCount < 1) return;
    Value(&node->children[0]);
    ConvertTop(VT_V);
    Pop();
    if (m_constructs.empty()) {
      Op1(OP_RET, VT_V);
      return;
    }
    // Park the value, drop what the enclosing statements keep on the stack,
    // then return it.
    const uint32_t imm = static_cast<uint32_t>(TARGET_LOCAL) & 0xFFFFu;
    // The same reference serves the pop and the push around Unwind. Left on top, the value would
    // itself be hit by the popz instructions meant for the counters and selectors beneath it.
    const uint32_t ref = static_cast<uint32_t>(VM_RETURN_LOCAL_ID) | VM_REF_NOINDEX | VM_REF_TARGET_WORD;
    m_code->Emit(VM_Word(OP_POP, VT_V, VT_V, imm), ref);
    Unwind(0);
    m_code->Emit(VM_Word(OP_PUSH, VT_V, 0, imm), ref);
    Op1(OP_RET, VT_V);
  }

  // Expects the value on the machine's stack already, with its type taken off the record as t. A
  // computed instance and index are pushed above it by VariableRef.
  void Store(const CodeNode* target, uint32_t t) {
    uint32_t imm, ref;
    VariableRef(target, &imm, &ref);
    m_code->Emit(VM_Word(OP_POP, VT_V, t, imm), ref);
  }

  void Assign(const CodeNode* node) {
    if (node->childCount < 2) return;
    const CodeNode* target = &node->children[0];
    if (target->kind != NODE_VARIABLE && target->kind != NODE_VARIABLE_CONST) return;
    uint8_t op;
    switch (node->id) {
      case TOKEN_ASSIGN:
        if (IsLocalSelfJoin(node)) {
          // s = s + x on a local is s += x: x cannot reach the running
          // code's locals, so taking it first reads the same s.
          AddInto(target, &node->children[1].children[1]);
          return;
        }
        Value(&node->children[1]);
        Store(target, Pop());
        return;
      case TOKEN_ADD_ASSIGN:
        // A right side that cannot give a text takes the plain route: x += 1 reads x, pushes 1,
        // adds and stores.
        if (MayBeText(&node->children[1])) {
          AddInto(target, &node->children[1]);
          return;
        }
        op = OP_ADD;
        break;
      case TOKEN_SUB_ASSIGN: op = OP_SUB; break;
      case TOKEN_MUL_ASSIGN: op = OP_MUL; break;
      case TOKEN_DIV_ASSIGN: op = OP_DIV; break;
      case TOKEN_OR_ASSIGN: op = OP_OR; break;
      case TOKEN_AND_ASSIGN: op = OP_AND; break;
      case TOKEN_XOR_ASSIGN: op = OP_XOR; break;
      default: return;
    }
    Value(target);
    Pop();
    Value(&node->children[1]);
    const bool bitwise = op == OP_OR || op == OP_AND || op == OP_XOR;
    uint32_t t = Top();
    // Bitwise operators need an integer, so x |= 1.5 converts the 1.5 first; arithmetic converts
    // just a boolean and leaves the other types to the instruction.
    if (bitwise ? (t != VT_I && t != VT_L) : t == VT_B) ConvertTop(VT_I);
    t = Pop();
    Op2(op, t, VT_V);
    // The left operand was read from a variable, so the result is a value whatever type the right
    // side had.
    Store(target, VT_V);
  }

  // target += piece when piece may be a text: the piece first, then one pop
  // that adds it where the variable is, so a text grows in place.
  void AddInto(const CodeNode* target, const CodeNode* piece) {
    Value(piece);
    ConvertTop(VT_V);
    uint32_t imm, ref;
    VariableRef(target, &imm, &ref);
    Pop();
    // The flag turns the store into an addition, so the old contents are not read onto the stack.
    m_code->Emit(VM_Word(OP_POP, VT_V, VT_V, imm), ref | VM_REF_ADD);
  }

  // s = s + x with s a local of the running code on both sides and x an
  // expression that may give a text.
  static bool IsLocalSelfJoin(const CodeNode* node) {
    const CodeNode* to = &node->children[0];
    const CodeNode* sum = &node->children[1];
    // Both sides must name the local directly, with no computed instance or index, so comparing
    // ids is enough to show that they are the same variable.
    if (to->kind != NODE_VARIABLE_CONST || to->instance != TARGET_LOCAL || sum->kind != NODE_BINARY ||
        sum->id != TOKEN_PLUS || sum->childCount < 2)
      return false;
    const CodeNode* left = &sum->children[0];
    return left->kind == NODE_VARIABLE_CONST && left->id == to->id && left->instance == TARGET_LOCAL &&
           MayBeText(&sum->children[1]);
  }

  // Whether an expression may give a text (its type is not known before it
  // runs): constants that are texts, calls, variables, and sums and
  // repetitions that involve one of those.
  static bool MayBeText(const CodeNode* node) {
    switch (node->kind) {
      case NODE_CONSTANT: return node->value.Kind() == VALUE_STRING;
      case NODE_CALL: case NODE_VARIABLE: case NODE_VARIABLE_CONST: return true;
      case NODE_BINARY:
        if (node->childCount < 2) return false;
        if (node->id == TOKEN_PLUS) return MayBeText(&node->children[0]) || MayBeText(&node->children[1]);
        // A product is judged by its right operand alone: 3 * "ab" may be a text, "ab" * 3 is not
        // taken as one.
        if (node->id == TOKEN_TIMES) return MayBeText(&node->children[1]);
        return false;
      default: return false;
    }
  }

  // Makes a loop's labels current while its body is compiled.
  struct LoopScope {
    CodeGenerator* g;
    CodeLabel* savedContinue;
    CodeLabel* savedBreak;
    LoopScope(CodeGenerator* gen, CodeLabel* cont, CodeLabel* brk)
        : g(gen), savedContinue(gen->m_continue), savedBreak(gen->m_break) {
      if (cont) {
        cont->outer = g->m_continue;
        // The depth is taken when the scope is made, so a statement with a stack item of its own
        // must add its Construct first. Otherwise break and continue would pop that item too
        // early.
        cont->constructs = g->m_constructs.size();
        g->m_continue = cont;
      }
      brk->outer = g->m_break;
      brk->constructs = g->m_constructs.size();
      g->m_break = brk;
    }
    // Closing the scope brings back the outer loop's labels, so the callers end it before they
    // emit the loop's tail.
    ~LoopScope() {
      g->m_continue = savedContinue;
      g->m_break = savedBreak;
    }
  };

  void If(const CodeNode* node) {
    CodeLabel elseLabel("Else"), end("End");
    Value(&node->children[0]);
    TestToBool();
    Branch(OP_BF, &elseLabel);
    Statement(&node->children[1]);
    // An empty else branch counts as none, which saves the jump over it.
    const bool hasElse = node->childCount > 2 && node->children[2].kind != NODE_EMPTY;
    if (hasElse) Branch(OP_B, &end);
    // A false condition lands here: at the else statement if there is one, otherwise at the end,
    // where both labels share one offset.
    Place(&elseLabel);
    if (hasElse) Statement(&node->children[2]);
    Place(&end);
  }

  void While(const CodeNode* node) {
    CodeLabel repeat("Repeat"), end("End");
    // Placed before the condition, so that continue and the jump at the bottom both test it again.
    Place(&repeat);
    Value(&node->children[0]);
    TestToBool();
    Branch(OP_BF, &end);
    {
      LoopScope scope(this, &repeat, &end);
      Statement(&node->children[1]);
    }
    Branch(OP_B, &repeat);
    Place(&end);
  }

  void DoUntil(const CodeNode* node) {
    CodeLabel start("Start"), repeat("Repeat"), end("End");
    Place(&start);
    {
      LoopScope scope(this, &repeat, &end);
      Statement(&node->children[0]);
    }
    // Continue leads to the condition, not to the top of the body, so a continue can still end the
    // loop.
    Place(&repeat);
    Value(&node->children[1]);
    TestToBool();
    Branch(OP_BF, &start);
    Place(&end);
  }

  void For(const CodeNode* node) {
    CodeLabel start("Start"), repeat("Repeat"), end("End");
    Statement(&node->children[0]);
    Place(&start);
    Value(&node->children[1]);
    TestToBool();
    Branch(OP_BF, &end);
    {
      LoopScope scope(this, &repeat, &end);
      // The children are start, condition, step and body. The body is emitted before the step, and
      // continue leads to the step, so the loop variable still advances.
      Statement(&node->children[3]);
    }
    Place(&repeat);
    Statement(&node->children[2]);
    Branch(OP_B, &start);
    Place(&end);
  }

  void Repeat(const CodeNode* node) {
    CodeLabel start("Start"), repeat("Repeat"), end("End");
    Value(&node->children[0]);
    ConvertTop(VT_I);
    Pop();
    // The counter stays on the stack for the whole loop and is compared through a copy. A count of
    // zero or less jumps to End with the counter still there, as the popz at End expects.
    Op1(OP_DUP, VT_I);
    m_code->Emit(VM_Word(OP_PUSH, VT_E, 0, 0));
    Op2(OP_SLE, VT_I, VT_I);
    Branch(OP_BT, &end);
    Place(&start);
    m_constructs.push_back({Construct::REPEAT, VT_I});
    {
      LoopScope scope(this, &repeat, &end);
      Statement(&node->children[1]);
    }
    m_constructs.pop_back();
    Place(&repeat);
    // Takes one off the counter and loops while it is not zero. For repeat (2) the first pass
    // leaves 1 and goes back, and the second leaves 0 and falls through.
    m_code->Emit(VM_Word(OP_PUSH, VT_E, 0, 1));
    Op2(OP_SUB, VT_I, VT_I);
    Op1(OP_DUP, VT_I);
    Op2(OP_CONV, VT_I, VT_B);
    Branch(OP_BT, &start);
    Place(&end);
    // The normal end, the early skip and a break all arrive with the counter still on the stack,
    // so this one popz serves all three.
    Op1(OP_POPZ, VT_I);
  }

  void With(const CodeNode* node) {
    CodeLabel start("Start"), popEnv("PopEnv"), end("End"), cleanUp("CleanUpEnd");
    Value(&node->children[0]);
    ConvertTop(VT_I);
    Pop();
    // The two instructions point at each other: pushenv carries the distance to the popenv, and
    // the popenv the distance back to the first instruction of the body.
    Branch(OP_PUSHENV, &popEnv);
    Place(&start);
    m_constructs.push_back({Construct::WITH, 0});
    {
      LoopScope scope(this, &popEnv, &end);
      Statement(&node->children[1]);
    }
    m_constructs.pop_back();
    Place(&popEnv);
    Branch(OP_POPENV, &start);
    // A break arrives with the with-block still open and needs the early popenv, while the normal
    // way out has closed it and must jump over that word. Without a break neither the jump nor the
    // extra word is emitted.
    if (end.uses > 0) {
      Branch(OP_B, &cleanUp);
      Place(&end);
      m_code->Emit(VM_POPENV_EARLY);
      Place(&cleanUp);
    } else {
      Place(&end);
    }
  }

  static bool IsCase(const CodeNode* item) {
    return item->kind == NODE_CASE || item->kind == NODE_CASE_CONST || item->kind == NODE_DEFAULT;
  }

  void Switch(const CodeNode* node) {
    CodeLabel end("End");
    Value(&node->children[0]);
    // The selector's type is remembered because the dup, seq and popz instructions for it all need
    // the same type field.
    const uint32_t k = Pop();
    std::vector<CodeLabel*> labels;
    CodeLabel* savedBreak = m_break;
    end.outer = m_break;
    m_constructs.push_back({Construct::SWITCH, k});
    end.constructs = m_constructs.size();  // End pops the selector
    m_break = &end;
    for (int32_t i = 1; i < node->childCount; ++i) {
      const CodeNode* item = &node->children[i];
      if (item->kind == NODE_CASE || item->kind == NODE_CASE_CONST) {
        // The comparison uses up both of its operands, so each case tests a copy and the selector
        // remains for the next one.
        Op1(OP_DUP, k);
        if (item->childCount > 0) {
          if (item->kind == NODE_CASE_CONST) Constant(item->children[0].value);
          else Value(&item->children[0]);
        }
        const uint32_t t = Pop();
        Op2(OP_SEQ, t, k);
        labels.push_back(new CodeLabel("Switch Clause"));
        Branch(OP_BT, labels.back());
      } else if (item->kind == NODE_DEFAULT) {
        labels.push_back(new CodeLabel("Switch Default"));
        Branch(OP_B, labels.back());
      }
    }
    Branch(OP_B, &end);
    // The tests came first; this second pass emits the bodies. Both passes must agree on which
    // items are cases, because counted is used as an index into labels.
    size_t next = 0, counted = 0;
    for (int32_t i = 1; i < node->childCount; ++i) {
      const CodeNode* item = &node->children[i];
      if (IsCase(item)) {
        ++counted;
        continue;
      }
      // Gives all cases met since the last statement the same target: for two cases followed by
      // one statement, both labels land on that statement. Without a break, one clause runs on
      // into the next.
      for (; next < counted; ++next) Place(labels[next]);
      Statement(item);
    }
    // Cases with no statement after them lead to the end.
    for (; next < labels.size(); ++next) Place(labels[next]);
    Place(&end);
    m_constructs.pop_back();
    // Matched, unmatched and broken-out paths all meet at End with the selector still on the
    // stack.
    Op1(OP_POPZ, k);
    // Just the break target was replaced, so a continue inside the switch goes to the enclosing
    // loop.
    m_break = savedBreak;
    for (CodeLabel* label : labels) delete label;
  }
};

}  // namespace

VMBuffer* Code_Gen_Compile(const CodeNode* root, bool program, VMBuffer** debugInfo) {
  if (debugInfo) *debugInfo = nullptr;
  VMWriteBuffer* code = new VMWriteBuffer(16);
  CodeGenerator generator(code);
  if (program) generator.Program(root);
  else generator.Expression(root);
  // Must come before the test below, as length holds the capacity until then.
  code->Finish();
  // A tree that yields no code gives null, and the debug information stays null as well.
  if (code->length == 0) {
    delete code;
    return nullptr;
  }
  const std::vector<VMDebugEntry>& entries = generator.DebugEntries();
  if (debugInfo && !entries.empty()) {
    const size_t bytes = entries.size() * sizeof(VMDebugEntry);
    // The entries live in the generator, which ends with this function, so they are copied into a
    // managed block that the new buffer owns. The caller owns both buffers.
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    std::memcpy(block, entries.data(), bytes);
    *debugInfo = new VMBuffer(block, static_cast<int32_t>(bytes));
  }
  return code;
}

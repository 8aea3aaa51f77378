// The stack check of bytecode that comes from outside and may be hostile
// (the debugger's watches): every path keeps what each instruction reads
// where the instruction expects it, so no item is read as another kind.
#include <cstring>
#include <cstdio>
#include <map>
#include <vector>

#include "Code/VM_Format.h"

namespace {

// What a stack slot holds: a plain 8-byte number, an 8-byte text pointer, a
// 16-byte value, or the record of a with-block (which only popenv reads).
enum Class : uint8_t { NUM = VM_STACK_NUMBER, STR = VM_STACK_TEXT, VAL = VM_STACK_VALUE, ENV = VM_STACK_WITH, BAD };

Class ClassOf(uint32_t type) {
  switch (type) {
    case VT_D: case VT_F: case VT_I: case VT_L: case VT_B: case VT_E: return NUM;
    case VT_S: return STR;
    case VT_V: return VAL;
    default: return BAD;
  }
}

bool KnownOpcode(uint32_t op, bool withBlocks) {
  if (op == OP_PUSHENV || op == OP_POPENV) return withBlocks;
  switch (op) {
    case OP_PUSH: case OP_POP: case OP_DUP: case OP_CONV: case OP_MUL: case OP_DIV: case OP_REM: case OP_MOD:
    case OP_ADD: case OP_SUB: case OP_AND: case OP_OR: case OP_XOR: case OP_NEG: case OP_NOT: case OP_SHL:
    case OP_SHR: case OP_SLT: case OP_SLE: case OP_SEQ: case OP_SNE: case OP_SGE: case OP_SGT: case OP_B:
    case OP_BT: case OP_BF: case OP_CALL: case OP_RET: case OP_EXIT: case OP_POPZ: case OP_BREAK: return true;
    default: return false;
  }
}

constexpr size_t kMaxItems = 1024;
constexpr uint32_t kMaxDup = 16;

class Checker {
 public:
  Checker(const VMBuffer* code, bool withBlocks) : m_code(code), m_withBlocks(withBlocks) {}

  const char* Run() {
    m_pending.push_back({0, {}});
    while (!m_pending.empty()) {
      auto [offset, stack] = m_pending.back();
      m_pending.pop_back();
      if (const char* why = Path(offset, stack)) return why;
    }
    return nullptr;
  }
  int32_t FailedAt() const { return m_at; }
  void Stacks(std::vector<std::vector<uint8_t>>* out) const {
    out->assign(static_cast<size_t>(m_code->length / 4 + 1), {});
    for (const auto& [offset, stack] : m_seen) {
      if (offset < 0 || offset >= m_code->length) continue;
      std::vector<uint8_t>& o = (*out)[static_cast<size_t>(offset / 4)];
      for (Class c : stack) o.push_back(static_cast<uint8_t>(c));
    }
  }

 private:
  // Follows one path until it ends or reaches an offset already checked.
  const char* Path(int32_t offset, std::vector<Class> stack) {
    for (;;) {
      if (offset >= m_code->length) return End(offset, stack);
      auto seen = m_seen.find(offset);
      if (seen != m_seen.end()) return seen->second == stack ? nullptr : Fail(offset, "stack differs where paths meet");
      m_seen[offset] = stack;
      m_at = offset;
      uint32_t word;
      std::memcpy(&word, m_code->data + offset, 4);
      const uint32_t op = VM_Op(word), t1 = VM_T1(word), t2 = VM_T2(word);
      int32_t operand = 0;
      if ((op & VM_OPBIT_OPERAND) && offset + 8 <= m_code->length) std::memcpy(&operand, m_code->data + offset + 4, 4);
      const int32_t next = offset + 4 + ((op & VM_OPBIT_OPERAND) ? VM_OperandSize[t1] : 0);
      if (!KnownOpcode(op, m_withBlocks)) return Fail(offset, "instruction not allowed here");
      auto need = [&](Class c) {
        if (stack.empty() || stack.back() != c) return false;
        stack.pop_back();
        return true;
      };
      auto needRef = [&](uint32_t ref) {
        if (!(ref & VM_REF_NOINDEX) && !need(NUM)) return false;
        if (!(ref & VM_REF_TARGET_WORD) && !need(NUM)) return false;
        return true;
      };
      bool ok = true;
      switch (op) {
        case OP_PUSH:
          if (t1 == VT_V) {
            ok = needRef(uint32_t(operand));
            stack.push_back(VAL);
          } else {
            ok = ClassOf(t1) != BAD && ClassOf(t1) != VAL;
            stack.push_back(ClassOf(t1));
          }
          break;
        case OP_POP:
          if (ClassOf(t2) == BAD) ok = false;
          else if (t1 == VT_I) ok = need(ClassOf(t2)) && needRef(uint32_t(operand));
          else if (t1 == VT_V) ok = needRef(uint32_t(operand)) && need(ClassOf(t2));
          else ok = false;
          break;
        case OP_DUP: {
          const uint32_t type = (word >> 16) & 0xFFu, n = (word & 0xFFFFu) + 1;
          const Class c = type <= VT_S ? ClassOf(type) : BAD;
          if (c == BAD || n > kMaxDup || stack.size() < (c == NUM ? n : 1)) {
            ok = false;
            break;
          }
          if (c == NUM) {
            for (uint32_t k = 0; k < n; ++k) ok = ok && stack[stack.size() - 1 - k] == NUM;
          } else {
            ok = stack.back() == c;
          }
          for (uint32_t k = 0; k < n; ++k) stack.push_back(c);
          break;
        }
        case OP_CONV:
          ok = ClassOf(t1) != BAD && ClassOf(t2) != BAD && need(ClassOf(t1));
          stack.push_back(ClassOf(t2));
          break;
        case OP_NEG: case OP_NOT: {
          const Class c = ClassOf(t1);
          ok = (c == NUM || c == VAL) && !stack.empty() && stack.back() == c;
          break;
        }
        case OP_SLT: case OP_SLE: case OP_SEQ: case OP_SNE: case OP_SGE: case OP_SGT:
          ok = ClassOf(t1) != BAD && ClassOf(t2) != BAD && need(ClassOf(t1)) && need(ClassOf(t2));
          stack.push_back(NUM);
          break;
        case OP_B: case OP_BT: case OP_BF: {
          if (op != OP_B) ok = need(NUM);
          const int32_t target = offset + 4 * VM_BranchOffset(word);
          if (ok && target >= 0 && target <= m_code->length) m_pending.push_back({target, stack});
          if (op == OP_B) return ok ? nullptr : Fail(offset, "stack does not fit the instruction");
          break;
        }
        case OP_PUSHENV: {
          // The block's record is on the stack in the block and at its
          // popenv, where an empty target leads.
          ok = need(NUM);
          stack.push_back(ENV);
          const int32_t target = offset + 4 * VM_BranchOffset(word);
          if (ok && target >= 0 && target <= m_code->length) m_pending.push_back({target, stack});
          break;
        }
        case OP_POPENV: {
          ok = need(ENV);
          if (ok && word != VM_POPENV_EARLY) {
            // The next instance runs the block again, its record kept.
            std::vector<Class> again = stack;
            again.push_back(ENV);
            const int32_t target = offset + 4 * VM_BranchOffset(word);
            if (target >= 0 && target <= m_code->length) m_pending.push_back({target, again});
          }
          break;
        }
        case OP_CALL: {
          const uint32_t n = word & 0xFFFFu;
          for (uint32_t k = 0; k < n && ok; ++k) ok = need(VAL);
          stack.push_back(VAL);
          break;
        }
        case OP_RET:
          if (!need(ClassOf(t1))) return Fail(offset, "stack does not fit the instruction");
          return LeftBehind(offset, stack);
        case OP_EXIT: return LeftBehind(offset, stack);
        case OP_POPZ:
          ok = t1 <= VT_S && need(ClassOf(t1));
          break;
        case OP_BREAK:
          // The index check reads the index in place; other break words
          // change nothing.
          if (word == VM_BREAK_INDEXCHECK) ok = !stack.empty() && stack.back() == NUM;
          break;
        default: {  // arithmetic and bitwise
          const Class a = ClassOf(t1), b = ClassOf(t2);
          if (a == BAD || b == BAD || !need(a) || !need(b)) {
            ok = false;
          } else if (a == VAL || b == VAL) {
            stack.push_back(VAL);
          } else if (a == STR || b == STR) {
            // Two texts join into a text; nothing else mixes with one.
            ok = a == STR && b == STR && op == OP_ADD;
            stack.push_back(STR);
          } else {
            stack.push_back(NUM);
          }
          break;
        }
      }
      if (!ok) return Fail(offset, "stack does not fit the instruction");
      if (stack.size() > kMaxItems) return Fail(offset, "stack too deep");
      offset = next;
    }
  }
  // A run that ends at the end of its code takes the 16 bytes left there as
  // its value: they must be one value, never two 8-byte items (a number's
  // bits and a slot's stale half would make a forged string or array).
  const char* End(int32_t offset, const std::vector<Class>& stack) {
    size_t bytes = 0;
    for (Class c : stack) bytes += c == VAL ? 16 : c == ENV ? 24 : 8;
    if (bytes == 16) return stack.size() == 1 ? nullptr : Fail(offset, "the items left at the end are not one value");
    return LeftBehind(offset, stack);
  }
  // What a run leaves on its stack when it ends is dropped unfreed: texts
  // and values there would leak at every request.
  const char* LeftBehind(int32_t offset, const std::vector<Class>& stack) {
    for (Class c : stack)
      if (c != NUM && c != ENV) return Fail(offset, "a text or value is left on the stack at the end");
    return nullptr;
  }
  const char* Fail(int32_t offset, const char* why) {
    m_at = offset;
    return why;
  }

  const VMBuffer* m_code;
  bool m_withBlocks;
  std::vector<std::pair<int32_t, std::vector<Class>>> m_pending;
  std::map<int32_t, std::vector<Class>> m_seen;
  int32_t m_at = 0;
};

}  // namespace

bool VM_CheckStack(const VMBuffer* code, char* error, size_t size, bool withBlocks,
                   std::vector<std::vector<uint8_t>>* stacks) {
  if (!VM_Validate(code, error, size)) return false;
  if (!code || code->length == 0) return true;
  Checker checker(code, withBlocks);
  if (const char* why = checker.Run()) {
    std::snprintf(error, size, "damaged bytecode at offset %d: %s", checker.FailedAt(), why);
    return false;
  }
  if (stacks) checker.Stacks(stacks);
  return true;
}

bool VM_CheckStack(const VMBuffer* code, char* error, size_t size, bool withBlocks) {
  return VM_CheckStack(code, error, size, withBlocks, nullptr);
}

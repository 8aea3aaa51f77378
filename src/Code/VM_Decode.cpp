// The pre-decoded steps of a code buffer (see VM_Decode.h): one walk over
// the instruction starts, matching the sequences the loop runs as one step.
#include "Code/VM_Decode.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Code/Code_Tree.h"
#include "Code/VM_Block.h"
#include "Code/VM_Internal.h"
#include "Value/Value_Main.h"

namespace {

uint32_t WordAt(const uint8_t* code, int32_t length, int32_t at) {
  if (at < 0 || at + 4 > length) return 0;
  uint32_t w;
  std::memcpy(&w, code + at, 4);
  return w;
}

// The word with only its opcode and type fields.
constexpr uint32_t kWordTypes = 0xFFFF0000u;
constexpr uint32_t kPushE = 0xC00F0000u, kPushI = 0xC0020000u, kPushD = 0xC0000000u, kPopVV = 0x41550000u,
                   kConvVI = 0x03250000u;

// 0 add, 1 sub, 2 mul for add/sub/mul with the types given (t2 t1 as in the
// word's third byte); -1 otherwise.
int ArithmeticOf(uint32_t word, uint32_t types) {
  if ((word & 0x00FF0000u) != types) return -1;
  switch (word >> 24) {
    case OP_ADD: return 0;
    case OP_SUB: return 1;
    case OP_MUL: return 2;
    default: return -1;
  }
}

bool IsCompare(uint32_t word, uint32_t types) {
  const uint32_t op = word >> 24;
  return op >= OP_SLT && op <= OP_SGT && (word & 0x00FF0000u) == types;
}

// A push of an integer constant at `at`: its value and the offset after it.
bool ConstantAt(const uint8_t* code, int32_t length, int32_t at, int32_t* k, int32_t* after) {
  const uint32_t w = WordAt(code, length, at);
  if ((w & kWordTypes) == kPushE) {
    *k = int16_t(w & 0xFFFFu);
    *after = at + 4;
    return true;
  }
  if (w == kPushI && at + 8 <= length) {
    std::memcpy(k, code + at + 4, 4);
    *after = at + 8;
    return true;
  }
  return false;
}

// A variable reference with the target in the word, no index and no
// instance id (and, for `add`, the add bit as asked).
bool PlainReference(uint32_t ref, bool add) {
  return (ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID | VM_REF_ADD)) ==
         (VM_REF_NOINDEX | VM_REF_TARGET_WORD | (add ? VM_REF_ADD : 0u));
}

// The same for a read: the add bit is not looked at.
bool PlainRead(uint32_t ref) {
  return (ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID)) == (VM_REF_NOINDEX | VM_REF_TARGET_WORD);
}

void DecodeAt(const uint8_t* code, int32_t length, int32_t at, VMStep* s);

// The element of a local array at `at` (push.e of the local target), read
// or stored, with indices of plain variables that the step after it reads.
bool DecodeElement(const uint8_t* code, int32_t length, int32_t at, VMStep* s) {
  VMStep index{};
  DecodeAt(code, length, at + 4, &index);
  if (index.kind != VMS_VAR_INDEX && !(index.kind == VMS_VAR_INDEX2 && index.k == ARRAY_ROW_STRIDE)) return false;
  const int32_t ending = index.next;
  const uint32_t w = WordAt(code, length, ending), ref = WordAt(code, length, ending + 4);
  if (ending + 8 > length || (ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID | VM_REF_ADD)) != 0)
    return false;
  s->id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
  s->next = ending + 8;
  if ((w >> 24) == OP_POP && VM_T1(w) == VT_V && (VM_T2(w) == VT_V || VM_T2(w) == VT_D || VM_T2(w) == VT_I)) {
    s->kind = VMS_ELEMENT_STORE;
    s->op = static_cast<uint8_t>(VM_T2(w));
    return true;
  }
  if ((w >> 24) != OP_PUSH || VM_T1(w) != VT_V) return false;
  s->kind = VMS_ELEMENT_READ;
  const uint32_t w2 = WordAt(code, length, s->next), ref2 = WordAt(code, length, s->next + 4);
  if ((w2 & kWordTypes) == kPopVV && s->next + 8 <= length && PlainReference(ref2, true)) {
    s->kind = VMS_ELEMENT_READ_ADD;
    s->target2 = int16_t(w2 & 0xFFFFu);
    s->id2 = static_cast<int32_t>(ref2 & VM_REF_ID_MASK);
    s->jump = s->next;
    s->next += 8;
  }
  return true;
}

void DecodeAt(const uint8_t* code, int32_t length, int32_t at, VMStep* s) {
  const uint32_t w = WordAt(code, length, at);
  const uint32_t op = w >> 24;
  const int32_t target = int16_t(w & 0xFFFFu);
  int32_t k = 0, after = 0;
  if (op == OP_PUSH && VM_T1(w) == VT_V && at + 8 <= length) {
    const uint32_t ref = WordAt(code, length, at + 4);
    if ((ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID)) == 0) {
      s->kind = VMS_LOCAL_ELEMENT;
      s->id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
      s->next = at + 8;
      return;
    }
    if (!PlainRead(ref)) return;
    s->target = target;
    s->id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
    s->kind = VMS_VAR;
    s->next = at + 8;
    if (ConstantAt(code, length, at + 8, &k, &after)) {
      const uint32_t w3 = WordAt(code, length, after);
      s->k = k;
      s->real = k;
      const int arithmetic = ArithmeticOf(w3, 0x00520000u);
      if (arithmetic >= 0) {
        s->kind = static_cast<uint8_t>(VMS_VAR_ADD + arithmetic);
        s->next = after + 4;
        if (WordAt(code, length, after + 4) == (kPopVV | (w & 0xFFFFu)) && WordAt(code, length, after + 8) == ref &&
            after + 12 <= length) {
          s->kind = static_cast<uint8_t>(VMS_VAR_ADD_STORE + arithmetic);
          s->next = after + 12;
        }
      } else if (IsCompare(w3, 0x00520000u)) {
        s->op = VM_CompareMask(w3 >> 24);
        s->kind = VMS_VAR_COMPARE;
        s->next = after + 4;
        const uint32_t w4 = WordAt(code, length, after + 4);
        if ((w4 >> 24) == OP_BT || (w4 >> 24) == OP_BF) {
          s->kind = VMS_VAR_BRANCH;
          s->op2 = (w4 >> 24) == OP_BT;
          s->jump = after + 4 + 4 * VM_BranchOffset(w4);
          s->next = after + 8;
        }
      }
    } else if ((WordAt(code, length, at + 8) >> 24) == OP_PUSH && VM_T1(WordAt(code, length, at + 8)) == VT_V &&
               at + 20 <= length &&
               PlainRead(WordAt(code, length, at + 12)) &&
               ArithmeticOf(WordAt(code, length, at + 16), 0x00550000u) >= 0) {
      s->kind = static_cast<uint8_t>(VMS_VAR2_ADD + ArithmeticOf(WordAt(code, length, at + 16), 0x00550000u));
      s->target2 = int16_t(WordAt(code, length, at + 8) & 0xFFFFu);
      s->id2 = static_cast<int32_t>(WordAt(code, length, at + 12) & VM_REF_ID_MASK);
      s->next = at + 20;
    } else if ((WordAt(code, length, at + 8) & kWordTypes) == kConvVI &&
               WordAt(code, length, at + 12) == VM_BREAK_INDEXCHECK && at + 16 <= length) {
      s->kind = VMS_VAR_INDEX;
      s->next = at + 16;
      // A second index after a row stride: a[i, j].
      const uint32_t second = WordAt(code, length, at + 24), secondRef = WordAt(code, length, at + 28);
      if ((WordAt(code, length, at + 16) & kWordTypes) == kPushE &&
          ArithmeticOf(WordAt(code, length, at + 20), 0x00220000u) == 2 && (second >> 24) == OP_PUSH &&
          VM_T1(second) == VT_V && PlainRead(secondRef) &&
          (WordAt(code, length, at + 32) & kWordTypes) == kConvVI &&
          WordAt(code, length, at + 36) == VM_BREAK_INDEXCHECK &&
          ArithmeticOf(WordAt(code, length, at + 40), 0x00220000u) == 0 && at + 44 <= length) {
        s->kind = VMS_VAR_INDEX2;
        s->k = int16_t(WordAt(code, length, at + 16) & 0xFFFFu);
        s->target2 = int16_t(second & 0xFFFFu);
        s->id2 = static_cast<int32_t>(secondRef & VM_REF_ID_MASK);
        s->next = at + 44;
      }
    }
    return;
  }
  if ((w & kWordTypes) == kPushE && target == TARGET_LOCAL && DecodeElement(code, length, at, s)) return;
  if (ConstantAt(code, length, at, &k, &after)) {
    const uint32_t w2 = WordAt(code, length, after);
    s->k = k;
    s->real = k;
    const int arithmetic = ArithmeticOf(w2, 0x00520000u);
    if (arithmetic >= 0) {
      s->kind = static_cast<uint8_t>(VMS_ADD + arithmetic);
      s->next = after + 4;
      const uint32_t w3 = WordAt(code, length, after + 4);
      if ((w3 & kWordTypes) == kPopVV && after + 12 <= length &&
          PlainReference(WordAt(code, length, after + 8), false)) {
        s->kind = static_cast<uint8_t>(VMS_ADD_STORE + arithmetic);
        s->target = int16_t(w3 & 0xFFFFu);
        s->id = static_cast<int32_t>(WordAt(code, length, after + 8) & VM_REF_ID_MASK);
        s->jump = after + 4;
        s->next = after + 12;
      }
      return;
    }
    if (ArithmeticOf(w2, 0x00220000u) == 2 && (w & kWordTypes) == kPushE) {
      s->kind = VMS_INT_MUL;
      s->next = after + 4;
      return;
    }
    s->kind = VMS_INT;
    s->next = after;
    return;
  }
  if (op == OP_POP && VM_T1(w) == VT_V && at + 8 <= length) {
    const uint32_t ref = WordAt(code, length, at + 4);
    const uint32_t t2 = VM_T2(w);
    s->target = target;
    s->id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
    s->op = static_cast<uint8_t>(t2);
    s->next = at + 8;
    if (PlainReference(ref, false) && (t2 == VT_V || t2 == VT_D || t2 == VT_I)) s->kind = VMS_STORE;
    else if (PlainReference(ref, true) && t2 == VT_V) s->kind = VMS_STORE_ADD;
    else if ((ref & (VM_REF_NOINDEX | VM_REF_TARGET_WORD | VM_REF_INSTANCE_ID | VM_REF_ADD)) == 0 && t2 == VT_V)
      s->kind = VMS_STORE_ELEMENT;
    return;
  }
  int arithmetic = ArithmeticOf(w, 0x00550000u);
  if (arithmetic >= 0) {
    s->kind = static_cast<uint8_t>(VMS_ADD_VV + arithmetic), s->next = at + 4;
    return;
  }
  arithmetic = ArithmeticOf(w, 0x00220000u);
  if (arithmetic >= 0) {
    s->kind = static_cast<uint8_t>(VMS_ADD_II + arithmetic), s->next = at + 4;
    return;
  }
  if ((w & kWordTypes) == kConvVI && WordAt(code, length, at + 4) == VM_BREAK_INDEXCHECK) {
    s->kind = VMS_CONV_INDEX, s->next = at + 8;
    return;
  }
  if (op == OP_POPZ && (w & kWordTypes) == ((uint32_t(OP_POPZ) << 24) | (uint32_t(VT_V) << 16))) {
    s->kind = VMS_POPZ_V, s->next = at + 4;
    return;
  }
  if (op == OP_CALL && VM_T1(w) == VT_I && at + 8 <= length) {
    const int32_t index = static_cast<int32_t>(WordAt(code, length, at + 4));
    const uint32_t n = w & 0xFFFFu;
    if (index >= 100000 && index < 500000 && index != VM_SCRIPT_EXECUTE && n <= 16u /* the argument slots */) {
      s->kind = VMS_CALL, s->id = index - 100000, s->op = static_cast<uint8_t>(n), s->next = at + 8;
    }
    return;
  }
  if (op == OP_RET && VM_T1(w) == VT_V) {
    s->kind = VMS_RET_V, s->next = at + 4;
    return;
  }
  if (op == OP_POPENV && w != VM_POPENV_EARLY) {
    s->kind = VMS_POPENV, s->next = at + 4;
    return;
  }
  if (op == OP_PUSHENV) {
    s->kind = VMS_PUSHENV, s->next = at + 4;
    return;
  }
  if (op == OP_B || op == OP_BT || op == OP_BF) {
    s->kind = op == OP_B ? VMS_B : op == OP_BT ? VMS_BT : VMS_BF;
    s->jump = at + 4 * VM_BranchOffset(w);
    s->next = at + 4;
  }
}

// An expression step at `at`: the longest run of plain reads, integer and
// real constants and add, sub or mul (.v.v, or .i.v or .d.v with the
// constant on top)
// that leaves one value, then a plain pop.v.v of it, or a comparison of two
// such values (.v.v, .i.v or .d.v) with bt or bf after it. Only taken where it
// covers more words than the step already decoded there (`covered`), and
// only for a store or branch, or a value made by two operations or more.
// False when there is none.
bool DecodeExpression(const uint8_t* code, int32_t length, int32_t at, int32_t covered, VMStep* s, VMExpr* e) {
  struct Item {
    uint8_t place;
    uint8_t type;  // VT_V, or VT_I or VT_D for a constant (k)
    double k;
  };
  Item stack[8];
  int depth = 0;
  VMExpr x{};
  int32_t pos = at;
  // The last place where one value was left: the offset after it and the
  // counts then.
  int32_t valueEnd = 0;
  uint8_t valueVars = 0, valueOps = 0, valueResult = 0;
  int32_t branchEnd = 0;  // the comparison's offset, when the run ends in one
  uint32_t compareWord = 0;
  for (;;) {
    const uint32_t w = WordAt(code, length, pos);
    int32_t k = 0, after = 0;
    if ((w >> 24) == OP_PUSH && VM_T1(w) == VT_V && pos + 8 <= length && PlainRead(WordAt(code, length, pos + 4))) {
      if (depth == 8) break;
      const int32_t target = int16_t(w & 0xFFFFu);
      const int32_t id = static_cast<int32_t>(WordAt(code, length, pos + 4) & VM_REF_ID_MASK);
      int i = 0;
      while (i < x.vars && !(x.var[i].target == target && x.var[i].id == id)) ++i;
      if (i == x.vars) {
        if (x.vars == VMExpr::kVars) break;
        x.var[i] = VMExprVar{target, id, kNoSlot};
        ++x.vars;
      }
      stack[depth++] = Item{static_cast<uint8_t>(i), VT_V, 0};
      pos += 8;
      continue;
    }
    if (depth > 0 && ConstantAt(code, length, pos, &k, &after)) {
      if (depth == 8) break;
      stack[depth++] = Item{VMExpr::kConstant, VT_I, static_cast<double>(k)};
      pos = after;
      continue;
    }
    if (depth > 0 && (w & kWordTypes) == kPushD && pos + 12 <= length) {
      if (depth == 8) break;
      double d;
      std::memcpy(&d, code + pos + 4, 8);
      stack[depth++] = Item{VMExpr::kConstant, VT_D, d};
      pos += 12;
      continue;
    }
    // add, sub, mul and the comparisons of a value below and a value or a
    // constant on top: .v.v, .i.v, .d.v.
    const uint32_t types = w & 0x00FF0000u;
    const bool typesFit = depth >= 2 && stack[depth - 2].type == VT_V &&
                          (types >> 16) == (0x50u | stack[depth - 1].type);
    if (typesFit && depth == 2 && IsCompare(w, types)) {
      const uint32_t w2 = WordAt(code, length, pos + 4);
      if ((w2 >> 24) == OP_BT || (w2 >> 24) == OP_BF) branchEnd = pos, compareWord = w;
      break;
    }
    const int arithmetic = typesFit ? ArithmeticOf(w, types) : -1;
    if (arithmetic < 0 || x.ops == VMExpr::kOps) break;
    const Item b = stack[--depth], a = stack[--depth];
    VMExprOp& o = x.op[x.ops];
    const bool constant = b.type != VT_V;
    o.code = static_cast<uint8_t>(arithmetic + (constant ? VMExprOp::kAddK : VMExprOp::kAdd));
    o.a = a.place;
    o.b = constant ? 0 : b.place;
    o.k = b.k;
    o.d = static_cast<uint8_t>(VMExpr::kVars + x.ops);
    stack[depth++] = Item{o.d, VT_V, 0};
    ++x.ops;
    pos += 4;
    if (depth == 1) valueEnd = pos, valueVars = x.vars, valueOps = x.ops, valueResult = stack[0].place;
  }
  if (branchEnd) {
    const uint32_t w2 = WordAt(code, length, branchEnd + 4);
    if (branchEnd + 8 <= covered) return false;
    s->kind = VMS_EXPR_BRANCH;
    s->op = VM_CompareMask(compareWord >> 24);
    s->op2 = (w2 >> 24) == OP_BT;
    s->jump = branchEnd + 4 + 4 * VM_BranchOffset(w2);
    s->next = branchEnd + 8;
    x.result = stack[0].place;
    x.right = stack[1].place;
    x.rightK = stack[1].k;
  } else {
    if (!valueEnd) return false;
    x.vars = valueVars, x.ops = valueOps;
    const uint32_t w = WordAt(code, length, valueEnd);
    const uint32_t ref = WordAt(code, length, valueEnd + 4);
    if ((w & kWordTypes) == kPopVV && valueEnd + 8 <= length && PlainReference(ref, false)) {
      if (valueEnd + 8 <= covered) return false;
      s->kind = VMS_EXPR_STORE;
      s->target = int16_t(w & 0xFFFFu);
      s->id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
      s->next = valueEnd + 8;
    } else {
      if (valueEnd <= covered || x.ops < 2) return false;
      s->kind = VMS_EXPR;
      s->next = valueEnd;
    }
    x.result = valueResult;
  }
  *e = x;
  return true;
}

// The place of a variable in a loop program, added when new (stored ones
// are added first); -1 when there is no room.
int LoopPlace(VMLoop* p, int32_t target, int32_t id) {
  for (int i = 0; i < p->vars; ++i)
    if (p->var[i].target == target && p->var[i].id == id) return i;
  if (p->vars == VMLoop::kVars) return -1;
  p->var[p->vars] = VMExprVar{target, id, kNoSlot};
  return p->vars++;
}

const VMExpr& ExpressionAt(const std::vector<VMExpr>& exprs, int32_t count, const VMStep* s) {
  return exprs[(static_cast<size_t>(s->k) - sizeof(VMStep) * static_cast<size_t>(count)) / sizeof(VMExpr)];
}

// The loop program of a body from `bodyAt` up to `endAt` (the loop step's
// offset, or the b's), the loop step's own `increment` (or null) and the
// test: the body must be stores of expressions and constant steps of
// variables only. False when it is not.
bool BuildLoop(const VMStep* steps, const std::vector<VMExpr>& exprs, int32_t count, int32_t bodyAt, int32_t endAt,
               const VMStep* increment, const VMStep* test, VMLoop* p) {
  *p = VMLoop{};
  p->body = bodyAt;
  p->exit = test->jump;
  p->mask = test->op;
  p->stayOn = test->op2 == 0;  // bf: the body runs while the answer is true
  // The stored variables first: the statements' targets and the counter.
  std::vector<const VMStep*> body;
  for (int32_t at = bodyAt; at != endAt;) {
    if (at <= 0 || at > endAt || static_cast<int32_t>(body.size()) >= VMLoop::kOps) return false;
    const VMStep* s = &steps[at / 4];
    const bool exprStore = s->kind == VMS_EXPR_STORE;
    const bool varStep = s->kind >= VMS_VAR_ADD_STORE && s->kind <= VMS_VAR_MUL_STORE;
    if (!exprStore && !varStep) return false;
    if (LoopPlace(p, s->target, s->id) < 0) return false;
    body.push_back(s);
    at = s->next;
  }
  if (increment && LoopPlace(p, increment->target, increment->id) < 0) return false;
  p->stored = p->vars;
  auto add = [p](uint8_t code, uint8_t a, uint8_t b, double k, uint8_t d) {
    if (p->ops == VMLoop::kOps) return false;
    VMExprOp& o = p->op[p->ops++];
    o.code = code, o.a = a, o.b = b, o.k = k, o.d = d;
    return true;
  };
  int temps = 0;  // temporaries after the variables: v[kVars..]
  // An expression's operations; the last one writes `target` when given
  // (its operands are read before). The places of its result and right
  // operand into *result and *right.
  auto expression = [&](const VMExpr& e, int target, uint8_t* result, uint8_t* right) {
    uint8_t places[VMExpr::kVars + VMExpr::kOps];
    for (int i = 0; i < e.vars; ++i) {
      const int place = LoopPlace(p, e.var[i].target, e.var[i].id);
      if (place < 0) return false;
      places[i] = static_cast<uint8_t>(place);
    }
    if (temps + e.ops > VMLoop::kOps) return false;
    for (int i = 0; i < e.ops; ++i) places[VMExpr::kVars + i] = static_cast<uint8_t>(VMLoop::kVars + temps + i);
    temps += e.ops;
    for (int i = 0; i < e.ops; ++i) {
      const VMExprOp& o = e.op[i];
      const bool constant = o.code >= VMExprOp::kAddK;
      const uint8_t d = i == e.ops - 1 && target >= 0 ? static_cast<uint8_t>(target) : places[o.d];
      if (!add(o.code, places[o.a], constant ? 0 : places[o.b], o.k, d)) return false;
    }
    if (result) *result = places[e.result];
    if (right) *right = e.right == VMExpr::kConstant ? VMExpr::kConstant : places[e.right];
    return true;
  };
  for (const VMStep* s : body) {
    const uint8_t target = static_cast<uint8_t>(LoopPlace(p, s->target, s->id));
    if (s->kind != VMS_EXPR_STORE) {
      const uint8_t code = static_cast<uint8_t>(VMExprOp::kAddK + (s->kind - VMS_VAR_ADD_STORE));
      if (!add(code, target, 0, s->real, target)) return false;
      continue;
    }
    const VMExpr& e = ExpressionAt(exprs, count, s);
    if (e.ops == 0 || e.result != e.op[e.ops - 1].d || !expression(e, target, nullptr, nullptr)) return false;
  }
  if (increment) {
    const uint8_t counter = static_cast<uint8_t>(LoopPlace(p, increment->target, increment->id));
    const uint8_t code = increment->kind == VMS_VAR_ADD_STORE ? VMExprOp::kAddK : VMExprOp::kSubK;
    if (!add(code, counter, 0, increment->real, counter)) return false;
  }
  if (test->kind == VMS_VAR_BRANCH) {
    const int place = LoopPlace(p, test->target, test->id);
    if (place < 0) return false;
    p->left = static_cast<uint8_t>(place);
    p->right = VMExpr::kConstant;
    p->k = test->real;
    return true;
  }
  const VMExpr& e = ExpressionAt(exprs, count, test);
  p->k = e.rightK;
  return expression(e, -1, &p->left, &p->right);
}
// The program with the end of its operations marked.
bool BuildLoopProgram(const VMStep* steps, const std::vector<VMExpr>& exprs, int32_t count, int32_t bodyAt,
                      int32_t endAt, const VMStep* increment, const VMStep* test, VMLoop* p) {
  if (!BuildLoop(steps, exprs, count, bodyAt, endAt, increment, test, p)) return false;
  p->op[p->ops].code = VMExprOp::kEnd;
  return true;
}

uint32_t AddLoop(std::vector<VMLoop>* loops, const VMLoop& p) {
  if (loops->size() >= 0xFFFF) return 0;
  loops->push_back(p);
  return static_cast<uint32_t>(loops->size());
}

// After every step is made: a VMS_VAR_ADD_STORE (SUB) whose next step is b
// to a VMS_VAR_BRANCH on the same variable becomes a loop step, with the
// program of its loop when the body allows one; a VMS_EXPR_BRANCH that the
// body after it goes back to by b gets the program of its loop.
void FuseLoops(VMStep* steps, int32_t length, const std::vector<VMExpr>& exprs, std::vector<VMLoop>* loops) {
  const int32_t count = length / 4 + 1;
  for (int32_t at = 0; at < length; at += 4) {
    VMStep* s = &steps[at / 4];
    if (s->kind == VMS_B && s->jump >= 0 && s->jump < at && steps[s->jump / 4].kind == VMS_EXPR_BRANCH) {
      VMStep* test = &steps[s->jump / 4];
      VMLoop p;
      if (test->next <= at && BuildLoopProgram(steps, exprs, count, test->next, at, nullptr, test, &p))
        test->id = static_cast<int32_t>(AddLoop(loops, p));
      continue;
    }
    if (s->kind != VMS_VAR_ADD_STORE && s->kind != VMS_VAR_SUB_STORE) continue;
    if (s->next >= length) continue;
    const VMStep* b = &steps[s->next / 4];
    if (b->kind != VMS_B || b->jump < 0 || b->jump >= length) continue;
    const VMStep* test = &steps[b->jump / 4];
    if (test->kind != VMS_VAR_BRANCH || test->target != s->target || test->id != s->id) continue;
    VMLoop p;
    const bool program = test->next <= at && BuildLoopProgram(steps, exprs, count, test->next, at, s, test, &p);
    s->kind = s->kind == VMS_VAR_ADD_STORE ? VMS_LOOP_ADD : VMS_LOOP_SUB;
    s->jump = b->jump;
    const uint32_t number = program ? AddLoop(loops, p) : 0;
    s->op = static_cast<uint8_t>(number & 0xFF);
    s->op2 = static_cast<uint8_t>(number >> 8);
  }
}

// The ids of the locals the words name, in the order of their first
// appearance: a constant target of -7, and (as a local array's element may
// be) every computed target; at most kNoSlot of them get slots.
std::vector<int32_t> LocalIds(const uint8_t* code, int32_t length) {
  std::vector<int32_t> ids;
  for (int32_t at = 0; at + 4 <= length;) {
    const uint32_t w = WordAt(code, length, at);
    const uint32_t op = w >> 24;
    if (((op == OP_PUSH && VM_T1(w) == VT_V) || (op == OP_POP && (VM_T1(w) == VT_V || VM_T1(w) == VT_I))) &&
        at + 8 <= length) {
      const uint32_t ref = WordAt(code, length, at + 4);
      const int32_t id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
      const bool local = (ref & VM_REF_TARGET_WORD) ? !(ref & VM_REF_INSTANCE_ID) && VM_Imm(w) == TARGET_LOCAL : true;
      if (local && ids.size() < kMaxLocalSlots && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    at += 4 + ((w & 0x40000000u) ? VM_OperandSize[VM_T1(w)] : 0);
  }
  return ids;
}

uint8_t SlotOf(const std::vector<int32_t>& ids, int32_t target, int32_t id) {
  if (target == TARGET_SELF || target == TARGET_UNSPECIFIED) {
    const int32_t argument = VM_ArgumentSlotOf(id);
    return argument >= 0 ? static_cast<uint8_t>(kArgumentSlot + argument) : kNoSlot;
  }
  if (target != TARGET_LOCAL) return kNoSlot;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<uint8_t>(i);
  return kNoSlot;
}

// The locals' slots of every step, expression and loop program.
void GiveSlots(const std::vector<int32_t>& ids, std::vector<VMStep>* steps, std::vector<VMExpr>* exprs,
               std::vector<VMLoop>* loops) {
  for (VMStep& s : *steps) {
    switch (s.kind) {
      case VMS_ELEMENT_READ: case VMS_ELEMENT_READ_ADD: case VMS_ELEMENT_STORE:
      case VMS_LOCAL_ELEMENT: case VMS_STORE_ELEMENT:
        s.slot = SlotOf(ids, TARGET_LOCAL, s.id);  // the array is a local's
        break;
      case VMS_INT: case VMS_INT_MUL: case VMS_B: case VMS_BT: case VMS_BF: case VMS_POPZ_V: case VMS_CALL:
      case VMS_RET_V: case VMS_POPENV: case VMS_PUSHENV: case VMS_END: case VMS_WORD: case VMS_ADD: case VMS_SUB: case VMS_MUL:
      case VMS_ADD_VV: case VMS_SUB_VV: case VMS_MUL_VV: case VMS_ADD_II: case VMS_SUB_II: case VMS_MUL_II:
      case VMS_CONV_INDEX:
        s.slot = kNoSlot;
        break;
      default: s.slot = SlotOf(ids, s.target, s.id); break;
    }
    switch (s.kind) {
      case VMS_VAR2_ADD: case VMS_VAR2_SUB: case VMS_VAR2_MUL: case VMS_VAR_INDEX2: case VMS_ELEMENT_READ_ADD:
        s.slot2 = SlotOf(ids, s.target2, s.id2);
        break;
      default: break;
    }
  }
  for (VMExpr& e : *exprs)
    for (int i = 0; i < e.vars; ++i) e.var[i].slot = SlotOf(ids, e.var[i].target, e.var[i].id);
  for (VMLoop& p : *loops)
    for (int i = 0; i < p.vars; ++i) p.var[i].slot = SlotOf(ids, p.var[i].target, p.var[i].id);
}

VMDecoded* Build(const VMBuffer* code) {
  const int32_t count = code->length / 4 + 1;
  std::vector<VMStep> steps(static_cast<size_t>(count));
  std::vector<VMExpr> exprs;
  steps[count - 1].kind = VMS_END;
  // Only a buffer that passes the checks gets steps: any other runs its
  // words, and fails (or not) exactly as it would without them.
  char error[256];
  std::vector<std::vector<uint8_t>> stacks;
  const bool checked = VM_CheckStack(code, error, sizeof error, true, &stacks);
  for (int32_t at = 0; checked && at < code->length;) {
    uint32_t w;
    std::memcpy(&w, code->data + at, 4);
    VMStep* s = &steps[at / 4];
    DecodeAt(code->data, code->length, at, s);
    VMStep e{};
    VMExpr x;
    if (DecodeExpression(code->data, code->length, at, s->kind == VMS_WORD ? at : s->next, &e, &x)) {
      e.k = static_cast<int32_t>(sizeof(VMStep) * static_cast<size_t>(count) + sizeof(VMExpr) * exprs.size());
      *s = e;
      exprs.push_back(x);
    }
    at += 4 + ((w & 0x40000000u) ? VM_OperandSize[VM_T1(w)] : 0);
  }
  std::vector<VMLoop> loops;
  if (checked) FuseLoops(steps.data(), code->length, exprs, &loops);
  const std::vector<int32_t> ids = checked ? LocalIds(code->data, code->length) : std::vector<int32_t>();
  GiveSlots(ids, &steps, &exprs, &loops);
  const size_t stepBytes = sizeof(VMStep) * steps.size(), exprBytes = sizeof(VMExpr) * exprs.size(),
               loopBytes = sizeof(VMLoop) * loops.size(), idBytes = sizeof(int32_t) * ids.size();
  // The block programs after the rest, on an 8-byte boundary.
  const size_t blockBase = (stepBytes + exprBytes + loopBytes + idBytes + 7) & ~size_t(7);
  std::vector<uint8_t> blocks;
  std::vector<int32_t> chains;
  if (checked) VM_BuildBlocks(code->data, code->length, ids, stacks, &steps, &blocks, blockBase, &chains);
  const size_t chainBase = (blockBase + blocks.size() + 7) & ~size_t(7);
  const size_t bytes = offsetof(VMDecoded, steps) + chainBase + sizeof(int32_t) * chains.size();
  VMDecoded* d = static_cast<VMDecoded*>(std::calloc(1, bytes));
  if (!d) return nullptr;
  d->data = code->data;
  d->length = code->length;
  d->argumentFirstId = VM_ArgumentFirstId;
  d->loops = static_cast<int32_t>(stepBytes + exprBytes);
  d->localCount = static_cast<int32_t>(ids.size());
  d->localIds = static_cast<int32_t>(stepBytes + exprBytes + loopBytes);
  uint8_t* at = reinterpret_cast<uint8_t*>(d->steps);
  std::memcpy(at, steps.data(), stepBytes);
  if (exprBytes) std::memcpy(at + stepBytes, exprs.data(), exprBytes);
  if (loopBytes) std::memcpy(at + stepBytes + exprBytes, loops.data(), loopBytes);
  if (idBytes) std::memcpy(at + stepBytes + exprBytes + loopBytes, ids.data(), idBytes);
  if (!blocks.empty()) std::memcpy(at + blockBase, blocks.data(), blocks.size());
  if (!chains.empty()) {
    std::memcpy(at + chainBase, chains.data(), sizeof(int32_t) * chains.size());
    d->chains = static_cast<int32_t>(chainBase);
  }
  return d;
}

}  // namespace

const VMStep* VM_DecodeSteps(const VMBuffer* code) {
  if (!code || !code->data || code->length <= 0) return nullptr;
  auto* slot = &code->decoded;
  VMDecoded* d = static_cast<VMDecoded*>(slot->load(std::memory_order_acquire));
  if (d && d->data == code->data && d->length == code->length && d->argumentFirstId == VM_ArgumentFirstId)
    return d->steps;
  VMDecoded* made = Build(code);
  if (!made) return nullptr;
  // A buffer whose bytes were replaced since gets new steps.
  made->previous = d;
  if (slot->compare_exchange_strong(reinterpret_cast<void*&>(d), made, std::memory_order_acq_rel)) return made->steps;
  std::free(made);
  return static_cast<VMDecoded*>(slot->load(std::memory_order_acquire))->steps;
}

void VM_DecodedFree(void* decoded) {
  while (decoded) {
    void* previous = static_cast<VMDecoded*>(decoded)->previous;
    std::free(decoded);
    decoded = previous;
  }
}

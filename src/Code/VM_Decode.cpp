// The pre-decoded steps of a code buffer (see VM_Decode.h): one walk over
// the instruction starts, matching the sequences the loop runs as one step.
#include "Code/VM_Decode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Tree.h"
#include "Code/Code_Value.h"

namespace {

uint32_t WordAt(const uint8_t* code, int32_t length, int32_t at) {
  if (at < 0 || at + 4 > length) return 0;
  uint32_t w;
  std::memcpy(&w, code + at, 4);
  return w;
}

// The word with only its opcode and type fields.
constexpr uint32_t kWordTypes = 0xFFFF0000u;
constexpr uint32_t kPushE = 0xC00F0000u, kPushI = 0xC0020000u, kPopVV = 0x41550000u, kConvVI = 0x03250000u;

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
  if (op == OP_B || op == OP_BT || op == OP_BF) {
    s->kind = op == OP_B ? VMS_B : op == OP_BT ? VMS_BT : VMS_BF;
    s->jump = at + 4 * VM_BranchOffset(w);
    s->next = at + 4;
  }
}

VMDecoded* Build(const VMBuffer* code) {
  const int32_t count = code->length / 4 + 1;
  const size_t bytes = offsetof(VMDecoded, steps) + sizeof(VMStep) * static_cast<size_t>(count);
  VMDecoded* d = static_cast<VMDecoded*>(std::calloc(1, bytes));
  if (!d) return nullptr;
  d->data = code->data;
  d->length = code->length;
  d->steps[count - 1].kind = VMS_END;
  // Only a buffer that passes the checks gets steps: any other runs its
  // words, and fails (or not) exactly as it would without them.
  char error[256];
  if (!VM_CheckStack(code, error, sizeof error, true)) return d;
  for (int32_t at = 0; at < code->length;) {
    uint32_t w;
    std::memcpy(&w, code->data + at, 4);
    VMStep* s = &d->steps[at / 4];
    DecodeAt(code->data, code->length, at, s);
    if (s->kind != VMS_INT && s->kind != VMS_INT_MUL && s->kind != VMS_VAR_INDEX2) {
      s->cacheAt = static_cast<uint8_t>(s->id & 31);
      s->key = s->id + 1;
    }
    at += 4 + ((w & 0x40000000u) ? VM_OperandSize[VM_T1(w)] : 0);
  }
  return d;
}

}  // namespace

const VMStep* VM_DecodeSteps(const VMBuffer* code) {
  if (!code || !code->data || code->length <= 0) return nullptr;
  auto* slot = &code->decoded;
  VMDecoded* d = static_cast<VMDecoded*>(slot->load(std::memory_order_acquire));
  if (d && d->data == code->data && d->length == code->length) return d->steps;
  VMDecoded* made = Build(code);
  if (!made) return nullptr;
  // A buffer whose bytes were replaced since gets new steps.
  if (slot->compare_exchange_strong(reinterpret_cast<void*&>(d), made, std::memory_order_acq_rel)) {
    std::free(d);
    return made->steps;
  }
  std::free(made);
  return static_cast<VMDecoded*>(slot->load(std::memory_order_acquire))->steps;
}

void VM_DecodedFree(void* decoded) { std::free(decoded); }

// The machine's handlers that compute on values: push and pop (constants
// and variables), conv, the arithmetic and bitwise operations, neg, not and
// the six comparisons. Operands are typed items; a .v operand is resolved by
// its value's kind first.
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Base_String.h"
#include "Code/Code_Phase_Services.h"
#include "Code/Code_Tree.h"
#include "Code/VM_Arith.h"
#include "Code/VM_Internal.h"
#include "Value/Value_Array.h"
#include "Value/Value_Operators.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Names.h"

// A null text stays null. A copy made here comes from String_Duplicate and is given back through
// VM_FreeText, not std::free.
char* VM_CopyText(const char* text) { return text ? String_Duplicate(text) : nullptr; }
void VM_FreeText(char* text) { MemoryManager_Free(text); }

// ---- locals and arguments ---------------------------------------------------------

namespace {

// Frees only the memory blocks. The values in the table are not released here, so whatever they
// hold must be released before the table is dropped.
void Drop(VMLocals* l) {
  std::free(l->ids);
  std::free(l->order);
  std::free(l->values);
  std::free(l);
}

// Room for capacity entries at least; false for no memory (nothing changed).
bool Reserve(VMLocals* l, int32_t capacity) {
  if (capacity <= l->capacity) return true;
  // Capacity doubles from at least 8, so adding entries one at a time rarely allocates. An empty
  // table asked for 20 goes 8, 16, 32.
  int32_t grown = l->capacity ? l->capacity : 8;
  while (grown < capacity) grown *= 2;
  auto* ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(grown)));
  auto* order = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(grown)));
  auto* values = static_cast<ScriptValue*>(std::malloc(sizeof(ScriptValue) * static_cast<size_t>(grown)));
  // All three blocks are obtained before the table is touched, so a failure leaves the old arrays
  // valid. Freeing the ones that came back null does nothing.
  if (!ids || !order || !values) {
    std::free(ids), std::free(order), std::free(values);
    return false;
  }
  if (l->count) {
    std::memcpy(ids, l->ids, sizeof(int32_t) * static_cast<size_t>(l->count));
    std::memcpy(order, l->order, sizeof(uint32_t) * static_cast<size_t>(l->count));
    std::memcpy(static_cast<void*>(values), l->values, sizeof(ScriptValue) * static_cast<size_t>(l->count));
    // The bytes were copied raw, so Value_Moved gets the new and the old address of every value.
    // The old arrays must still exist at this point, which is why they are freed only afterwards.
    for (int32_t i = 0; i < l->count; ++i) Value_Moved(&values[i], &l->values[i]);
  }
  std::free(l->ids), std::free(l->order), std::free(l->values);
  l->ids = ids, l->order = order, l->values = values;
  l->capacity = grown;
  return true;
}

}  // namespace

AreaState<VMLocalsPool, "Code"> Code_LocalsPoolKept;
AreaState<CodeArguments, "Code"> Code_Arguments;

VMLocalsPool::~VMLocalsPool() {
  // Only entries below count are spare tables; VM_LocalsMakeSlow takes them from that end.
  for (int i = 0; i < count; ++i) Drop(tables[i]);
}

VMLocals* VM_LocalsMakeSlow(const void* layout, const int32_t* ids, int32_t n) {
  VMLocalsPool& pool = VX_OWN(Code_LocalsPoolKept);
  // A pooled table is reused with the arrays it already has. A new one is zeroed, which gives it
  // count 0, capacity 0 and null arrays, the state Reserve can grow from.
  VMLocals* l = pool.count > 0 ? pool.tables[--pool.count] : static_cast<VMLocals*>(std::calloc(1, sizeof(VMLocals)));
  if (!l) return nullptr;
  if (n > l->capacity && !Reserve(l, n)) {
    // The table has already left the pool, so it is dropped here instead of leaking.
    Drop(l);
    return nullptr;
  }
  VM_LocalsLay(l, layout, ids, n);
  return l;
}

void VM_LocalsDrop(VMLocals* l) { Drop(l); }

// Searches the ids from the front. An id that is laid out but still VM_KIND_ABSENT counts as not
// found. The pointer returned leads into the values array, so it goes stale once an added variable
// makes Reserve replace that array.
ScriptValue* VM_LocalsFind(void* locals, int32_t id) {
  VMLocals* l = static_cast<VMLocals*>(locals);
  if (!l) return nullptr;
  for (int32_t i = 0; i < l->count; ++i)
    if (l->ids[i] == id) return l->values[i].kind == VM_KIND_ABSENT ? nullptr : &l->values[i];
  return nullptr;
}

namespace {
// Gives the slot to write for id, making the table, the entry or both when they are missing.
// Returns null only when memory runs out. A new slot starts as undefined, so the caller can store
// over it or index into it straight away.
ScriptValue* LocalsFindOrAdd(void** locals, int32_t id) {
  VMLocals* l = static_cast<VMLocals*>(*locals);
  if (!l) {
    l = VM_LocalsMakeSlow(nullptr, nullptr, 0);
    if (!l) return nullptr;
    *locals = l;
  }
  for (int32_t i = 0; i < l->count; ++i) {
    if (l->ids[i] != id) continue;
    ScriptValue* v = &l->values[i];
    // The first write brings an absent entry to life and stamps it with the next write number.
    // Later writes keep that stamp, so order records when each variable was first written, not its
    // latest write. With writes at 0, first storing b and then a gives b 0 and a 1, whatever their
    // layout.
    if (v->kind == VM_KIND_ABSENT) *v = Value_MakeUndefined(), l->order[i] = l->writes++;
    return v;
  }
  // The arrays may be replaced here, so they are addressed through l again below. count rises only
  // once the new entry is filled in.
  if (!Reserve(l, l->count + 1)) return nullptr;
  l->ids[l->count] = id;
  l->order[l->count] = l->writes++;
  l->values[l->count] = Value_MakeUndefined();
  return &l->values[l->count++];
}

}  // namespace

// Returns false for a missing or absent variable and leaves *out alone then. Without an index the
// whole value is copied; with one, the result is whatever the element lookup reports.
bool VM_LocalsGet(void* locals, int32_t id, int32_t index, ScriptValue* out) {
  const ScriptValue* v = VM_LocalsFind(locals, id);
  if (!v) return false;
  if (index == ARRAY_INDEX_NONE) {
    Value_Copy(out, v);
    return true;
  }
  return Value_GetArrayElement(out, v, index);
}

void VM_LocalsSet(void** locals, int32_t id, int32_t index, ScriptValue* value) {
  ScriptValue* slot = LocalsFindOrAdd(locals, id);
  if (!slot) {  // no memory: the value goes nowhere
    ReleaseValue(value);
    return;
  }
  // With an index the target becomes the element inside the variable, so a variable created just
  // above starts from undefined and is turned over to the array code.
  if (index != ARRAY_INDEX_NONE) slot = Value_GetArrayElementForWrite(slot, index);
  Value_Move(slot, value);
}

// Keeps slotHigh one past the highest argument slot stored to: a store to slot 3 raises a lower
// mark to 4. A store to the variable arrayId names may touch any slot, so it raises the mark to
// the full count. Nothing here lowers it.
void VM_NoteStore(int32_t id) {
  const int32_t slot = VM_ArgumentSlotOf(id);
  CodeArguments& a = VX_OWN(Code_Arguments);
  if (slot >= 0 && slot + 1 > a.slotHigh) a.slotHigh = slot + 1;
  if (id == a.arrayId) a.slotHigh = SCRIPT_ARGUMENT_SLOTS;
}

namespace {
// The services and the names' generation the argument ids were found for.
struct ArgumentIdsState {
  const CodeServices* idsFor = nullptr;
  uint32_t idsGeneration = 0;
  bool operator==(const ArgumentIdsState&) const = default;
};
ArgumentIdsState s;
}  // namespace

// A fresh CodeArguments, and so one that VM_ResetArguments has cleared, must begin with the mark
// at its highest.
static_assert(CodeArguments{}.slotHigh == SCRIPT_ARGUMENT_SLOTS);

void VM_ResetArguments() {
  // Clearing the remembered services along with the ids makes the next VM_RefreshArgumentIds look
  // everything up again. Clearing the ids alone would leave them empty for as long as the services
  // and generation matched.
  s = {};
  VX_OWN(Code_Arguments) = {};
}

void VM_RefreshArgumentIds() {
  const CodeServices* services = Code_Services();
  // Looked up again for another service table or once the names were freed.
  if (services == s.idsFor && Variable_NamesGeneration == s.idsGeneration) return;
  s.idsFor = services;
  s.idsGeneration = Variable_NamesGeneration;
  CodeArguments& a = VX_OWN(Code_Arguments);
  auto find = services->findOrAddVariable;
  // Without a lookup service all three ids become -1, and the loop below is skipped.
  a.firstId = find ? find("argument0") : -1;
  a.countId = find ? find("argument_count") : -1;
  a.arrayId = find ? find("argument") : -1;
  char name[16];
  // One firstId can stand for sixteen names only if their ids run in sequence. If argument0 is 40,
  // argument3 must be 43; at the first mismatch firstId becomes -1 and the loop ends. The longest
  // name, argument15, takes 11 bytes with its terminator and fits the buffer.
  for (int k = 1; k < 16 && a.firstId >= 0; ++k) {
    std::snprintf(name, sizeof name, "argument%d", k);
    if (find(name) != a.firstId + k) a.firstId = -1;
  }
}

namespace {

// ---- operands ----------------------------------------------------------------

enum Resolved : uint32_t { R_D, R_F, R_I, R_L, R_B, R_S, R_UNDEF, R_BAD };

// One operand taken off the stack, with kind telling which union member is valid. R_B and R_UNDEF
// use i. R_S owns its text until FreeOperand or until the pointer is handed on; R_BAD has only
// error.
struct Operand {
  uint32_t kind;
  union {
    double d;
    float f;
    int32_t i;
    int64_t l;
    char* s;
  };
  const char* error;  // why a .v could not be resolved
};

// Reads the item of type t at `at` (nothing is popped). A .v string hands
// its text over with the operand; a .v array is released on error.
Operand ReadOperand(uint32_t t, uint8_t* at, bool forSet) {
  Operand o;
  o.error = nullptr;
  // Clears all eight bytes of the union, so a kind that fills only four leaves no stray bytes
  // behind.
  o.l = 0;
  switch (t) {
    case VT_D: o.kind = R_D, o.d = VM_Load<double>(at); return o;
    case VT_F: o.kind = R_F, o.f = VM_Load<float>(at); return o;
    case VT_I: o.kind = R_I, o.i = VM_Load<int32_t>(at); return o;
    case VT_L: o.kind = R_L, o.l = VM_Load<int64_t>(at); return o;
    case VT_B: o.kind = R_B, o.i = VM_Load<int32_t>(at); return o;
    case VT_S: o.kind = R_S, o.s = VM_Load<char*>(at); return o;
    case VT_V: {
      ScriptValue* v = VM_ValueAt(at);
      switch (v->Kind()) {
        case VALUE_REAL: o.kind = R_D, o.d = v->real; return o;
        case VALUE_STRING: o.kind = R_S, o.s = v->str; return o;
        case VALUE_INT64: o.kind = R_L, o.l = v->v64; return o;
        case VALUE_INT32: o.kind = R_I, o.i = v->v32; return o;
        case VALUE_ARRAY:
          // The caller steps past this item after the error and FreeOperand frees only texts, so
          // the array has to be released here.
          ReleaseValue(v);
          o.kind = R_BAD, o.error = "illegal array use";
          return o;
        case VALUE_UNDEFINED:
          // Only the comparisons pass forSet. They have a rule for undefined operands, while
          // arithmetic on one is an error.
          if (forSet) {
            o.kind = R_UNDEF, o.i = v->v32;
            return o;
          }
          o.kind = R_BAD, o.error = "undefined value";
          return o;
        case VALUE_PTR:
          if (forSet) {
            o.kind = R_I, o.i = v->v32;
            return o;
          }
          o.kind = R_BAD, o.error = "illegal pointer use";
          return o;
        default: o.kind = R_BAD, o.error = "Malformed variable"; return o;
      }
    }
    default: o.kind = R_BAD, o.error = "Malformed variable"; return o;
  }
}

// Frees a text and clears the pointer, so a second call has nothing left to free. The other kinds
// own no memory.
void FreeOperand(Operand* o) {
  if (o->kind == R_S) VM_FreeText(o->s), o->s = nullptr;
}

int64_t Trunc64(double d) { return VM_Trunc64(d); }
int32_t Trunc32(double d) { return VM_Trunc32(d); }
// Meant for R_D, R_I and R_L; other kinds read as 0, so callers sort those out first.
double AsDouble(const Operand& o) {
  switch (o.kind) {
    case R_D: return o.d;
    case R_I: return o.i;
    case R_L: return static_cast<double>(o.l);
    default: return 0;
  }
}
// Reals are cut to an integer by Trunc64. Whatever is neither real nor 64-bit is read from i,
// which covers R_I.
int64_t AsInt64(const Operand& o) { return o.kind == R_L ? o.l : o.kind == R_D ? Trunc64(o.d) : o.i; }

// Pushes a result: a whole value when either operand was .v, else an item of
// its own type.
uint8_t* PushResult(uint8_t* top, const Operand& r, bool asValue) {
  if (asValue) {
    // The stack grows downwards: a value takes 16 bytes and every other item an 8-byte cell.
    top -= 16;
    ScriptValue* v = VM_ValueAt(top);
    v->flags = 0;
    switch (r.kind) {
      case R_D: v->real = r.d, v->kind = VALUE_REAL; break;
      case R_F: v->real = r.f, v->kind = VALUE_REAL; break;
      // The wide member is cleared before the narrow one is set, so no old stack bytes remain
      // beside v32.
      case R_I: v->v64 = 0, v->v32 = r.i, v->kind = VALUE_INT32; break;
      case R_L: v->v64 = r.l, v->kind = VALUE_INT64; break;
      case R_B: v->real = r.i ? 1.0 : 0.0, v->kind = VALUE_REAL; break;
      case R_S: v->str = r.s, v->kind = VALUE_STRING; break;
      default: v->real = 0, v->kind = VALUE_REAL; break;
    }
    return top;
  }
  switch (r.kind) {
    case R_D: top -= 8, VM_Store(top, r.d); break;
    case R_F: top -= 8, VM_Store(top, r.f); break;
    // Only four of the cell's eight bytes are written. Readers of these types load four bytes too,
    // so the rest of the cell must not be relied on.
    case R_I: case R_B: top -= 8, VM_Store(top, r.i); break;
    case R_L: top -= 8, VM_Store(top, r.l); break;
    case R_S: top -= 8, VM_Store(top, r.s); break;
    default: top -= 8, VM_Store(top, int32_t(0)); break;
  }
  return top;
}

const char* OpName(uint32_t op) {
  // The result is used only in error texts. Op 16, like any number not listed, ends in the
  // default.
  switch (op & 31u) {
    case 4: return "DoMul";
    case 5: return "DoDiv";
    case 6: return "DoRem";
    case 7: return "DoMod";
    case 8: return "DoAdd";
    case 9: return "DoSub";
    case 10: return "DoAnd";
    case 11: return "DoOr";
    case 12: return "DoXor";
    case 15: return "DoShl";
    default: return "DoShr";
  }
}

// A repeated text: count copies of text (count 0 or less: empty).
char* Repeat(int64_t count, const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  // A null or empty text also gives an empty result. This test must come before the next one,
  // which divides by n.
  if (count <= 0 || n == 0) return String_Duplicate("");
  // A count whose text would not fit in memory's sizes fails as any block
  // that large does (out of memory), rather than wrapping to a small block.
  if (static_cast<uint64_t>(count) > (SIZE_MAX - 1) / n) return static_cast<char*>(MEM_ALLOC_NOCLEAR(SIZE_MAX));
  char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(n * static_cast<size_t>(count) + 1));
  // Copy k starts at k * n. For 3 copies of "ab" the offsets are 0, 2 and 4, and the terminator
  // goes to 6 in a block of 7 bytes.
  for (int64_t k = 0; k < count; ++k) std::memcpy(out + n * static_cast<size_t>(k), text, n);
  out[n * static_cast<size_t>(count)] = '\0';
  return out;
}
// A null text counts as empty, and its copy is skipped so that memcpy is not handed a null
// pointer. The result is a new block, so both operands can be freed afterwards.
char* Concat(const char* a, const char* b) {
  const size_t na = a ? std::strlen(a) : 0, nb = b ? std::strlen(b) : 0;
  char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(na + nb + 1));
  if (na) std::memcpy(out, a, na);
  if (nb) std::memcpy(out + na, b, nb);
  out[na + nb] = '\0';
  return out;
}

int64_t Shift64(int64_t value, uint32_t count, bool left) { return VM_Shift64(value, count, left); }
int32_t Shift32(int32_t value, uint32_t count, bool left) { return VM_Shift32(value, count, left); }

enum class Done { OK, ERROR };

// Computes l op r into *out; on failure *message is the error text.
Done Compute(uint32_t op, Operand& l, Operand& r, Operand* out, const char** message, char* buffer) {
  const char* name = OpName(op);
  auto fail = [&](const char* what) {
    // The text is built in the caller's 128-byte buffer and *message points into it, so that
    // buffer must outlive the report.
    std::snprintf(buffer, 128, "%s%s", name, what);
    *message = buffer;
    return Done::ERROR;
  };
  // The text for subtraction has no space before the colons. VM_DoBinary spells the same exception
  // for operands it refuses earlier, so change both together.
  auto defaultFail = [&]() { return op == 9 ? fail(":: Execution Error") : fail(" :: Execution Error"); };
  out->error = nullptr;
  // Strings.
  if (l.kind == R_S || r.kind == R_S) {
    if (op == 8 && l.kind == R_S && r.kind == R_S) {
      out->kind = R_S, out->s = Concat(l.s, r.s);
      return Done::OK;
    }
    // Only a count on the left of a text repeats it: 3 * "ab" gives "ababab", while "ab" * 3 fails
    // below. The count may be a real, which is truncated, or a 32-bit integer, but not a 64-bit
    // one.
    if (op == 4 && r.kind == R_S && (l.kind == R_D || l.kind == R_I)) {
      out->kind = R_S, out->s = Repeat(l.kind == R_D ? Trunc64(l.d) : l.i, r.s);
      return Done::OK;
    }
    if (op == 8 || op == 4) return defaultFail();
    return fail(" :: Execution Engine - Cannot operate on string type");
  }
  const bool logical = (op == 10 || op == 11 || op == 12);
  // Two booleans give a boolean here. A boolean paired with a number does not match and is refused
  // by the numeric test below. And and or look for exactly 1, whereas xor takes any non-zero as
  // true.
  if (logical && l.kind == R_B && r.kind == R_B) {
    out->kind = R_B;
    if (op == 10) out->i = (l.i == 1 && r.i == 1);
    else if (op == 11) out->i = (l.i == 1 || r.i == 1);
    else out->i = ((l.i != 0) != (r.i != 0));
    return Done::OK;
  }
  // Booleans and bare floats are not in this set, so they end in the general error.
  auto numeric = [](uint32_t k) { return k == R_D || k == R_I || k == R_L; };
  if (!numeric(l.kind) || !numeric(r.kind)) return defaultFail();
  // A real on either side decides the branch, and wide matters only when there is none. An int64
  // with a real is therefore computed as a real, an int64 with an int32 in 64 bits.
  const bool real = l.kind == R_D || r.kind == R_D;
  const bool wide = l.kind == R_L || r.kind == R_L;
  // Division by zero first.
  if (op == 5 || op == 6 || op == 7) {
    bool zero;
    // Op 6 has its own test for a real divisor because its real branch divides truncated integers,
    // where a fraction such as 0.5 has already become 0.
    if (r.kind == R_D) zero = op == 6 ? VM_RealRemByZero(r.d) : VM_RealDivideByZero(r.d);
    else zero = (r.kind == R_L ? r.l : r.i) == 0;
    if (zero) return fail(" :: Divide by zero");
  }
  // Shifts are settled before the type branches, which have no case for them. The left operand
  // picks the width when a real is involved: a real or int64 shifts in 64 bits, and an int32
  // shifted by a real stays in 32 bits although the result is pushed as a real. With two integers,
  // either being 64-bit makes the shift 64-bit.
  if (op == 15 || op == 16) {
    const bool left = op == 15;
    // Only the low 32 bits of the count survive, so a count of -1 arrives as 4294967295.
    const uint32_t count = static_cast<uint32_t>(r.kind == R_D ? Trunc64(r.d) : r.kind == R_L ? r.l : r.i);
    if (l.kind == R_D) {
      out->kind = R_D, out->d = static_cast<double>(Shift64(Trunc64(l.d), count, left));
    } else if (r.kind == R_D) {
      out->kind = R_D;
      out->d = l.kind == R_L ? static_cast<double>(Shift64(l.l, count, left)) : Shift32(l.i, count, left);
    } else if (wide) {
      out->kind = R_L, out->l = Shift64(AsInt64(l), count, left);
    } else {
      out->kind = R_I, out->i = Shift32(l.i, count, left);
    }
    return Done::OK;
  }
  if (real) {
    const double a = AsDouble(l), b = AsDouble(r);
    out->kind = R_D;
    switch (op) {
      case 4: out->d = a * b; break;
      case 5: out->d = a / b; break;
      case 6: {
        const int64_t x = AsInt64(l), y = AsInt64(r);
        // Dividing the smallest int64 by -1 overflows and can trap. Negating it as a double
        // instead gives 9223372036854775808.0.
        out->d = (y == -1) ? -static_cast<double>(x) : static_cast<double>(x / y);
        break;
      }
      case 7: out->d = VM_RealMod(a, b); break;
      case 8: out->d = a + b; break;
      case 9: out->d = a - b; break;
      // Bitwise operations on reals work on the truncated integers and go back to a real: 6.7 &
      // 3.2 is 6 & 3, giving 2.0.
      case 10: out->d = static_cast<double>(AsInt64(l) & AsInt64(r)); break;
      case 11: out->d = static_cast<double>(AsInt64(l) | AsInt64(r)); break;
      case 12: out->d = static_cast<double>(AsInt64(l) ^ AsInt64(r)); break;
      default: return defaultFail();
    }
    return Done::OK;
  }
  if (wide) {
    const int64_t a = AsInt64(l), b = AsInt64(r);
    // Sums, differences and products use the unsigned copies, because unsigned arithmetic wraps
    // where signed overflow is undefined.
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    out->kind = R_L;
    switch (op) {
      case 4: out->l = static_cast<int64_t>(ua * ub); break;
      // Both divisions are the same for integers and cut towards zero: -7 by 2 is -3. A divisor of
      // -1 is a wrapping negation, so the smallest value comes back unchanged instead of trapping.
      case 5: case 6: out->l = b == -1 ? static_cast<int64_t>(0 - ua) : a / b; break;
      // The remainder takes the sign of the left operand, so -7 by 3 gives -1. With -1 it is 0 for
      // any a, and answering directly avoids the same overflow as in the division.
      case 7: out->l = b == -1 ? 0 : a % b; break;
      case 8: out->l = static_cast<int64_t>(ua + ub); break;
      case 9: out->l = static_cast<int64_t>(ua - ub); break;
      case 10: out->l = a & b; break;
      case 11: out->l = a | b; break;
      case 12: out->l = a ^ b; break;
      default: return defaultFail();
    }
    return Done::OK;
  }
  const int32_t a = l.i, b = r.i;
  // The 32-bit branch follows the rules of the 64-bit one. 2147483647 + 1 wraps to -2147483648 and
  // is not widened.
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  out->kind = R_I;
  switch (op) {
    case 4: out->i = static_cast<int32_t>(ua * ub); break;
    case 5: case 6: out->i = b == -1 ? static_cast<int32_t>(0u - ua) : a / b; break;
    case 7: out->i = b == -1 ? 0 : a % b; break;
    case 8: out->i = static_cast<int32_t>(ua + ub); break;
    case 9: out->i = static_cast<int32_t>(ua - ub); break;
    case 10: out->i = a & b; break;
    case 11: out->i = a | b; break;
    case 12: out->i = a ^ b; break;
    default: return defaultFail();
  }
  return Done::OK;
}

// ---- variables ----------------------------------------------------------------

const char* VariableName(int32_t id) {
  const char* name = Code_Services()->variableName(id);
  return name ? name : "<unknown>";
}
const char* ObjectName(int32_t index) {
  const CodeServices* s = Code_Services();
  // This service entry may be null, unlike variableName, which is called without a check. The
  // fallback text keeps a null pointer out of the %s in the error messages.
  const char* name = s->objectName ? s->objectName(index) : nullptr;
  return name ? name : "<undefined>";
}
int32_t InstanceIdOf(CObjInstance* inst) {
  if (!inst) return -1;
  ScriptValue v = Value_MakeReal(0);
  // The id is a built-in variable of every instance; read it as the code would.
  int32_t id = Code_Services()->findOrAddVariable ? Code_Services()->findOrAddVariable("id") : -1;
  double result = -1;
  // Anything but a successful read of a real leaves -1, the same answer as for a null instance.
  // The value is released either way, since the read may have stored something of another kind.
  if (id >= 0 && Code_Services()->getVariable(inst, id, ARRAY_INDEX_NONE, &v) && v.Kind() == VALUE_REAL) result = v.real;
  ReleaseValue(&v);
  return static_cast<int32_t>(result);
}

// Reads without reporting anything. On false, *noInstance tells PushRead which message fits: set
// when the target gave no instance to read, clear when the variable itself could not be read.
bool ReadVariable(VMFrame* f, int32_t target, int32_t id, int32_t index, ScriptValue* out, bool* noInstance) {
  const CodeServices* s = Code_Services();
  // Only reads without an index take this shortcut. A slot of -2 marks the argument count, and
  // other negative results go on to the ordinary lookup.
  if ((target == TARGET_SELF || target == TARGET_UNSPECIFIED || target == TARGET_OTHER) && index == ARRAY_INDEX_NONE) {
    // The argument variables read the slots, whatever the instance.
    const int32_t slot = VM_ArgumentSlotOf(id);
    if (slot >= 0) return Value_Copy(out, &Script_Arguments[slot]), true;
    if (slot == -2) return Value_SetReal(out, Script_ArgumentCount), true;
  }
  switch (target) {
    case TARGET_SELF: return s->getVariable(f->self, id, index, out);
    case TARGET_OTHER: return s->getVariable(f->other, id, index, out);
    case TARGET_GLOBAL: return s->getGlobal(id, index, out);
    case TARGET_UNSPECIFIED:
      // A defined global wins over a variable of self. VM_DoPop chooses in the same order, so a
      // read and a following write reach the same variable; keep the two in step.
      if (s->globalIsDefined(id)) return s->getGlobal(id, index, out);
      return s->getVariable(f->self, id, index, out);
    case TARGET_LOCAL: return VM_LocalsGet(f->locals, id, index, out);
    case -8:
      // For target -8 a live local comes first. If there is none and the read option is off, the
      // answer is 0 without looking at self; only with the option on is self tried, and a null
      // self then counts as a failed read.
      if (VM_LocalsGet(f->locals, id, index, out)) return true;
      if (!s->variableReadOption()) {
        Value_SetReal(out, 0);
        return true;
      }
      return f->self && s->getVariable(f->self, id, index, out);
    case TARGET_NOONE: *noInstance = true; return false;
    default:
      if (s->getForTarget(target, id, index, out)) return true;
      *noInstance = true;
      return false;
  }
}

// *out = the variable as push reads it; false after the error is reported.
bool PushRead(VMFrame* f, int32_t target, int32_t id, int32_t index, ScriptValue* out) {
  *out = Value_MakeReal(0);
  bool noInstance = false;
  if (ReadVariable(f, target, id, index, out, &noInstance)) return true;
  if (noInstance)
    VM_Error(f, "Unable to find any instance for object index '%d' name '%s'", target, ObjectName(target));
  else
    VM_Error(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
             target == TARGET_SELF ? InstanceIdOf(f->self) : target, VariableName(id), id, index);
  return false;
}

// variable += *value for a pop with VM_REF_ADD: a text appended to a text
// the variable holds grows it in place (*value released); anything else is
// read and added, the sum left in *value for the store, as push, add and
// pop would do it.
enum class Added { IN_PLACE, TO_STORE, FAILED };
Added AddIntoVariable(VMFrame* f, int32_t target, int32_t id, int32_t index, ScriptValue* value) {
  ScriptValue* cell = nullptr;
  // The cell is only looked for, not created. If it is missing, the slower path below reads the
  // variable and reports the error just as a push would.
  if (target == TARGET_LOCAL || target == -8) cell = VM_LocalsFind(f->locals, id);
  else cell = Code_VariableCell(target, id, f->self, f->other);
  if (cell && ValueAddAssignInPlace(cell, index, value)) {
    ReleaseValue(value);
    return Added::IN_PLACE;
  }
  // The operands as add.v.v finds them: the right one on top.
  alignas(16) uint8_t pair[32];
  // The right operand sits at pair and the left at pair + 16, the order VM_DoBinary reads from the
  // top. It steps over both to pair + 32 and pushes a 16-byte result, so the sum ends up at pair +
  // 16.
  ScriptValue* right = VM_ValueAt(pair);
  std::memcpy(static_cast<void*>(right), value, 16);
  Value_Moved(right, value);
  *value = Value_MakeReal(0);
  if (!PushRead(f, target, id, index, VM_ValueAt(pair + 16))) {
    // The sum has not been started, so the right operand still belongs to this function.
    ReleaseValue(right);
    return Added::FAILED;
  }
  uint8_t* sum = VM_DoBinary(VM_Word(OP_ADD, VT_V, VT_V, 0), pair, nullptr, f);
  if (!sum) return Added::FAILED;
  std::memcpy(static_cast<void*>(value), sum, 16);
  Value_Moved(value, sum);
  return Added::TO_STORE;
}

}  // namespace

// ---- push ----------------------------------------------------------------------

uint8_t* VM_DoPush(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* f) {
  // Takes the operands it needs from the top and returns the new top, or null once an error has
  // been reported. Constants come from the operand bytes or the instruction word; only VT_V reads
  // a variable.
  const uint32_t t1 = VM_T1(word);
  switch (t1) {
    case VT_D: case VT_L: top -= 8, std::memcpy(top, operand, 8); return top;
    case VT_F: case VT_I: case VT_B: top -= 8, std::memcpy(top, operand, 4); return top;
    case VT_E: top -= 8, VM_Store<int32_t>(top, VM_Imm(word)); return top;
    case VT_S: {
      // The operand is a number that selects the text. An empty constant is pushed as a null
      // pointer with no allocation, so every reader of a string item has to take null as an empty
      // text. Other constants are copied, because the item owns its text and is freed later.
      const char* text = VM_StringConstant(f->codeBuffer, VM_Load<int32_t>(operand));
      top -= 8;
      VM_Store<char*>(top, text && *text ? VM_CopyText(text) : nullptr);
      return top;
    }
    case VT_WATCH: top -= 8, VM_Store<char*>(top, nullptr); return top;
    case VT_V: break;
    default: return top;
  }
  const uint32_t ref = VM_Load<uint32_t>(operand);
  int32_t index = ARRAY_INDEX_NONE;
  // The index, if there is one, lies above the target, so it must be taken first.
  if (!(ref & VM_REF_NOINDEX)) index = VM_Load<int32_t>(top), top += 8;
  int32_t target;
  if (ref & VM_REF_TARGET_WORD) {
    target = VM_Imm(word);
    // The word's immediate holds the instance id less 100000, so 5 means 100005.
    if (ref & VM_REF_INSTANCE_ID) target += 100000;
  } else {
    target = VM_Load<int32_t>(top), top += 8;
  }
  const int32_t id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
  // Index and target are already in local variables, so the result may overwrite their cells. With
  // both on the stack, the 16 bytes they held are just the room the value needs.
  top -= 16;
  return PushRead(f, target, id, index, VM_ValueAt(top)) ? top : nullptr;
}

// ---- pop -----------------------------------------------------------------------

uint8_t* VM_DoPop(uint32_t word, uint8_t* top, const uint8_t* operand, VMFrame* f) {
  const uint32_t t1 = VM_T1(word), t2 = VM_T2(word);
  if (t1 != VT_V && t1 != VT_I) {
    if (t1 == VT_E) return VM_Error(f, "Pop :: Execution Error - stack shuffle is not supported");
    return VM_Error(f, "Pop :: Execution Error - Instruction malformed");
  }
  if (t2 > VT_S || t2 == VT_F) return VM_Error(f, "Pop :: Execution Engine");
  const uint32_t ref = VM_Load<uint32_t>(operand);
  uint8_t* valueAt = nullptr;
  // The type pair fixes the stack layout. With VT_I first, the value lies on top of the index and
  // target; with VT_V first, it lies beneath them and is taken after they are popped. Reading in
  // the wrong order would take the value for an index.
  if (t1 == VT_I) valueAt = top, top += VM_ItemSize[t2];
  int32_t index = ARRAY_INDEX_NONE;
  if (!(ref & VM_REF_NOINDEX)) index = VM_Load<int32_t>(top), top += 8;
  int32_t target;
  if (ref & VM_REF_TARGET_WORD) {
    target = VM_Imm(word);
    if (ref & VM_REF_INSTANCE_ID) target += 100000;
  } else {
    target = VM_Load<int32_t>(top), top += 8;
  }
  if (t1 == VT_V) valueAt = top, top += VM_ItemSize[t2];
  ScriptValue scratch = Value_MakeReal(0);
  ScriptValue* value = &scratch;
  switch (t2) {
    case VT_D: scratch.real = VM_Load<double>(valueAt); break;
    // Numbers and booleans from typed items are stored as reals, so an int32 7 becomes 7.0. An
    // int64 beyond 2^53 may be rounded. Only a .v source keeps its own kind.
    case VT_I: scratch.real = VM_Load<int32_t>(valueAt); break;
    case VT_L: scratch.real = static_cast<double>(VM_Load<int64_t>(valueAt)); break;
    case VT_B: scratch.real = VM_Load<int32_t>(valueAt) ? 1.0 : 0.0; break;
    case VT_S: scratch.str = VM_Load<char*>(valueAt), scratch.kind = VALUE_STRING; break;
    case VT_V:
      if (t1 == VT_V) {
        // The value is used straight from its stack cell, which is already behind top but not yet
        // overwritten. In the other layout it is moved to scratch. Either way value points to the
        // one copy that will be released.
        value = VM_ValueAt(valueAt);
      } else {
        std::memcpy(&scratch, valueAt, 16);
        Value_Moved(&scratch, valueAt);
      }
      break;
    default: break;
  }
  const int32_t id = static_cast<int32_t>(ref & VM_REF_ID_MASK);
  // Add-and-store works only with a .v value and the VT_V layout. After TO_STORE, *value holds the
  // finished sum and the code below stores it like an ordinary pop.
  if (ref & VM_REF_ADD) {
    if (t1 != VT_V || t2 != VT_V) return VM_Error(f, "Pop :: Execution Error - Instruction malformed");
    switch (AddIntoVariable(f, target, id, index, value)) {
      case Added::IN_PLACE: return top;
      case Added::FAILED: return nullptr;
      case Added::TO_STORE: break;
    }
  }
  const CodeServices* s = Code_Services();
  bool ok = true;
  switch (target) {
    case TARGET_SELF: ok = s->setVariable(f->self, id, index, value); break;
    case TARGET_OTHER: ok = s->setVariable(f->other, id, index, value); break;
    case TARGET_GLOBAL: s->setGlobal(id, index, value); break;
    case TARGET_UNSPECIFIED:
      if (s->globalIsDefined(id)) s->setGlobal(id, index, value);
      else ok = s->setVariable(f->self, id, index, value);
      break;
    case TARGET_LOCAL: VM_LocalsSet(&f->locals, id, index, value); break;
    case -8:
      // A write to -8 changes a local only if it is already live; otherwise it goes to self. It
      // does not create a local, and with no self the value is just released.
      if (VM_LocalsFind(f->locals, id)) VM_LocalsSet(&f->locals, id, index, value);
      else if (f->self) ok = s->setVariable(f->self, id, index, value);
      break;
    case TARGET_ALL:
    case TARGET_NOONE:
      // This exit bypasses the common release below, so the value is released before reporting.
      ReleaseValue(value);
      return VM_Error(f, "Pop :: Execution Error - Variable references invalid object (%d).%s", target, VariableName(id));
    default:
      if (target < -8) {
        ReleaseValue(value);
        return VM_Error(f, "Pop :: Execution Error - Variable references invalid object (%d).%s", target,
                        VariableName(id));
      }
      ok = s->setForTarget(target, id, index, value);
      break;
  }
  // Reached whether or not the store succeeded, so a refused value does not leak.
  ReleaseValue(value);
  if (!ok) return VM_Error(f, "Pop :: Execution Error - Variable set failed %s - read only variable?", VariableName(id));
  // Noted only after a successful store, so a refused write does not raise slotHigh.
  VM_NoteStore(id);
  return top;
}

// ---- conv ----------------------------------------------------------------------

namespace {
// The attribute lets the compiler check the arguments against the format.
char* FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
char* FormatText(const char* fmt, ...) {
  // The numbers formatted here are short: an int64 takes at most 20 characters with its sign.
  // Anything longer would be cut, not overrun the buffer.
  char buffer[64];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return String_Duplicate(buffer);
}
// Reads leading decimal digits and clamps to 32 bits: "12abc" gives 12, "abc" gives 0 and
// "99999999999" gives 2147483647. Texts too long even for strtoll come back as its own limit and
// are clamped the same way.
int32_t SaturatedInt(const char* text) {
  if (!text) return 0;
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}
}  // namespace

uint8_t* VM_DoConv(uint32_t word, uint8_t* top, const uint8_t*, VMFrame* f) {
  const uint32_t from = VM_T1(word), to = VM_T2(word);
  if (from > VT_S || to > VT_S) return VM_Error(f, "DoConv :: Execution Error");
  Operand o;
  o.l = 0;
  if (from == VT_V) {
    ScriptValue* v = VM_ValueAt(top);
    switch (v->Kind()) {
      case VALUE_REAL: o.kind = R_D, o.d = v->real; break;
      case VALUE_STRING: o.kind = R_S, o.s = v->str; break;
      case VALUE_INT64: o.kind = R_L, o.l = v->v64; break;
      case VALUE_INT32: o.kind = R_I, o.i = v->v32; break;
      // Here an undefined value is not an error, as it is in ReadOperand. It goes on as a boolean
      // taken from v32.
      case VALUE_UNDEFINED: o.kind = R_B, o.i = v->v32; break;
      case VALUE_ARRAY: ReleaseValue(v); return VM_Error(f, "illegal array use");
      case VALUE_PTR: return VM_Error(f, "illegal pointer use");
      default: return VM_Error(f, "Malformed variable");
    }
    top += 16;
  } else {
    o = ReadOperand(from, top, false);
    top += VM_ItemSize[from];
  }
  // Every number becomes a real value here, so an int32 5 turns into 5.0, whereas PushResult keeps
  // integer kinds. A text pointer is passed on without copying, so ownership moves with it.
  if (to == VT_V) {
    top -= 16;
    ScriptValue* v = VM_ValueAt(top);
    v->flags = 0;
    switch (o.kind) {
      case R_D: v->real = o.d, v->kind = VALUE_REAL; break;
      case R_F: v->real = o.f, v->kind = VALUE_REAL; break;
      case R_I: v->real = o.i, v->kind = VALUE_REAL; break;
      case R_L: v->real = static_cast<double>(o.l), v->kind = VALUE_REAL; break;
      case R_B: v->real = o.i ? 1.0 : 0.0, v->kind = VALUE_REAL; break;
      default: v->str = o.s, v->kind = VALUE_STRING; break;
    }
    return top;
  }
  if ((o.kind == R_D && to == VT_D) || (o.kind == R_F && to == VT_F) || (o.kind == R_I && to == VT_I) ||
      (o.kind == R_L && to == VT_L) || (o.kind == R_S && to == VT_S)) {
    // A .v that already holds the wanted type only needs unpacking into a bare item. The same
    // request on a bare item is treated as a malformed instruction.
    if (from == VT_V) return PushResult(top, o, false);  // a value already of that type
    FreeOperand(&o);
    return VM_Error(f, "DoConv :: Execution Error");
  }
  Operand r;
  r.l = 0;
  switch (o.kind) {
    case R_D:
      switch (to) {
        case VT_F: r.kind = R_F, r.f = static_cast<float>(o.d); break;
        case VT_I: r.kind = R_I, r.i = Trunc32(o.d); break;
        case VT_L: r.kind = R_L, r.l = Trunc64(o.d); break;
        // A real is true only above 0.5, so 0.5 and -1 are both false. Integers follow a similar
        // rule and are true only above 0.
        case VT_B: r.kind = R_B, r.i = o.d > 0.5; break;
        default: r.kind = R_S, r.s = FormatText("%g", o.d); break;
      }
      break;
    case R_F:
      switch (to) {
        case VT_D: r.kind = R_D, r.d = Trunc32(o.f); break;
        case VT_I: r.kind = R_I, r.i = Trunc32(o.f); break;
        case VT_L: r.kind = R_L, r.l = Trunc64(o.f); break;
        case VT_B: r.kind = R_B, r.i = o.f > 0.5f; break;
        default: r.kind = R_S, r.s = FormatText("%g", static_cast<double>(o.f)); break;
      }
      break;
    case R_I:
      switch (to) {
        case VT_D: r.kind = R_D, r.d = o.i; break;
        case VT_F: r.kind = R_F, r.f = static_cast<float>(o.i); break;
        case VT_L: r.kind = R_L, r.l = o.i; break;
        case VT_B: r.kind = R_B, r.i = o.i > 0; break;
        default: r.kind = R_S, r.s = FormatText("%d", o.i); break;
      }
      break;
    case R_L:
      switch (to) {
        case VT_D: r.kind = R_D, r.d = static_cast<double>(o.l); break;
        case VT_F: r.kind = R_F, r.f = static_cast<float>(o.l); break;
        // Keeps the low 32 bits, so 4294967297 becomes 1.
        case VT_I: r.kind = R_I, r.i = static_cast<int32_t>(static_cast<uint32_t>(o.l)); break;
        case VT_B: r.kind = R_B, r.i = o.l > 0; break;
        default: r.kind = R_S, r.s = FormatText("%lld", static_cast<long long>(o.l)); break;
      }
      break;
    case R_B:
      switch (to) {
        case VT_D: r.kind = R_D, r.d = o.i ? 1.0 : 0.0; break;
        case VT_F: r.kind = R_F, r.f = o.i ? 1.0f : 0.0f; break;
        case VT_I: r.kind = R_I, r.i = o.i != 0; break;
        case VT_L: r.kind = R_L, r.l = o.i != 0; break;
        // Booleans are not in the same-type test above, so this case is reached and turns any
        // non-zero into 1.
        case VT_B: r.kind = R_B, r.i = o.i != 0; break;
        default: r.kind = R_S, r.s = String_Duplicate(o.i ? "true" : "false"); break;
      }
      break;
    default: {  // a string
      // Stands in for a null text while parsing; the original pointer is still the one freed
      // below.
      const char* text = o.s ? o.s : "";
      switch (to) {
        case VT_D: r.kind = R_D, r.d = std::strtod(text, nullptr); break;
        case VT_F: r.kind = R_F, r.f = static_cast<float>(std::strtod(text, nullptr)); break;
        case VT_I: r.kind = R_I, r.i = SaturatedInt(text); break;
        case VT_L: r.kind = R_L, r.l = SaturatedInt(text); break;
        // Only the exact text "true" counts; "True" and "1" are false.
        default: r.kind = R_B, r.i = std::strcmp(text, "true") == 0; break;
      }
      VM_FreeText(o.s);
      break;
    }
  }
  return PushResult(top, r, false);
}

// ---- binary operations ------------------------------------------------------------

uint8_t* VM_DoBinary(uint32_t word, uint8_t* top, const uint8_t*, VMFrame* f) {
  const uint32_t op = VM_Op(word) & 31u, t1 = VM_T1(word), t2 = VM_T2(word);
  if (VM_ItemSize[t1] == 0 || VM_ItemSize[t2] == 0 || t1 == VT_WATCH || t2 == VT_WATCH) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%s", OpName(op), op == 9 ? ":: Execution Error" : " :: Execution Error");
    return VM_Error(f, "%s", buffer);
  }
  // The top item is the right operand and has type t1. Both operands are read before either is
  // checked, so the error path can free whichever one holds a text.
  Operand r = ReadOperand(t1, top, false);
  top += VM_ItemSize[t1];
  Operand l = ReadOperand(t2, top, false);
  top += VM_ItemSize[t2];
  if (r.kind == R_BAD || l.kind == R_BAD) {
    // When both operands are bad, the left one's message is reported.
    const char* why = l.kind == R_BAD ? l.error : r.error;
    if (op == 4 && l.kind == R_BAD && std::strcmp(why, "illegal array use") == 0) why = "Variable is malformed";
    FreeOperand(&l);
    FreeOperand(&r);
    return VM_Error(f, "%s", why);
  }
  Operand result;
  const char* message = nullptr;
  char buffer[128];
  Done done = Compute(op, l, r, &result, &message, buffer);
  // A text result is a block of its own, so freeing the operands does not touch it. The message
  // points into buffer, not into an operand, and stays valid for the report.
  FreeOperand(&l);
  FreeOperand(&r);
  if (done == Done::ERROR) return VM_Error(f, "%s", message);
  // One .v operand is enough to make the result a .v; two bare items give a bare result.
  return PushResult(top, result, t1 == VT_V || t2 == VT_V);
}

// ---- neg and not --------------------------------------------------------------------

namespace {
// Works in place: the result has the type of the operand, so top does not move. Both operations
// share this body, and negate picks between them.
uint8_t* Unary(uint32_t word, uint8_t* top, VMFrame* f, bool negate) {
  const char* name = negate ? "DoNeg" : "DoNot";
  switch (VM_T1(word)) {
    case VT_D: {
      double d = VM_Load<double>(top);
      // Not on a real flips the bits of the truncated integer: 5.7 becomes ~5, which is -6.0.
      VM_Store(top, negate ? -d : static_cast<double>(~Trunc64(d)));
      return top;
    }
    case VT_F: {
      float v = VM_Load<float>(top);
      VM_Store(top, negate ? -v : static_cast<float>(~Trunc32(v)));
      return top;
    }
    case VT_I: {
      uint32_t v = VM_Load<uint32_t>(top);
      // Subtracting from an unsigned zero negates with wrapping, so the smallest integer stays as
      // it is instead of overflowing.
      VM_Store(top, negate ? 0u - v : ~v);
      return top;
    }
    case VT_L: {
      uint64_t v = VM_Load<uint64_t>(top);
      VM_Store(top, negate ? 0u - v : ~v);
      return top;
    }
    case VT_B: {
      int32_t v = VM_Load<int32_t>(top);
      // For a boolean, not is logical and not bitwise: 0 gives 1, and any other number gives 0.
      VM_Store<int32_t>(top, negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : (v == 0 ? 1 : 0));
      return top;
    }
    case VT_S: return VM_Error(f, "%s :: Execution Engine - Cannot operate on string type", name);
    case VT_V: {
      ScriptValue* v = VM_ValueAt(top);
      switch (v->Kind()) {
        case VALUE_REAL: v->real = negate ? -v->real : static_cast<double>(~Trunc64(v->real)); return top;
        case VALUE_INT64:
          v->v64 = static_cast<int64_t>(negate ? 0u - static_cast<uint64_t>(v->v64) : ~static_cast<uint64_t>(v->v64));
          return top;
        case VALUE_INT32:
          v->v32 = static_cast<int32_t>(negate ? 0u - static_cast<uint32_t>(v->v32) : ~static_cast<uint32_t>(v->v32));
          return top;
        case VALUE_STRING: return VM_Error(f, "%s :: Execution Engine - Cannot operate on string type", name);
        case VALUE_ARRAY: return VM_Error(f, "illegal array use");
        case VALUE_UNDEFINED: return VM_Error(f, negate ? "undefined value" : "Malformed variable");
        case VALUE_PTR: return VM_Error(f, negate ? "illegal pointer use" : "Malformed variable");
        default: return VM_Error(f, "Malformed variable");
      }
    }
    default: return top;
  }
}
}  // namespace

uint8_t* VM_DoNeg(uint32_t word, uint8_t* top, const uint8_t*, VMFrame* f) { return Unary(word, top, f, true); }
uint8_t* VM_DoNot(uint32_t word, uint8_t* top, const uint8_t*, VMFrame* f) { return Unary(word, top, f, false); }

// ---- comparisons ------------------------------------------------------------------------

namespace {
// -1, 0 or 1 from a byte-wise comparison; a null text equals a null or
// empty one and is greater than a non-empty one.
int CompareTexts(const char* a, const char* b) {
  if (!a || !b) {
    const char* other = a ? a : b;
    if (!other || !*other) return 0;
    // The result is 1 whichever side is null, so swapping the arguments does not flip the sign
    // here.
    return 1;
  }
  int c = std::strcmp(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
bool Test(uint32_t op, double d, double e) { return VM_CompareDifference(op, d, e); }
// Turns a three-way result into the answer for one operator: 17 to 21 are less, less or equal,
// equal, not equal and greater or equal, and the rest is greater.
bool TestSign(uint32_t op, int r) {
  switch (op) {
    case 17: return r < 0;
    case 18: return r <= 0;
    case 19: return r == 0;
    case 20: return r != 0;
    case 21: return r >= 0;
    default: return r > 0;
  }
}
}  // namespace

uint8_t* VM_DoSet(uint32_t word, uint8_t* top, const uint8_t*, VMFrame* f) {
  const uint32_t op = VM_Op(word) & 31u, t1 = VM_T1(word), t2 = VM_T2(word);
  if (VM_ItemSize[t1] == 0 || VM_ItemSize[t2] == 0 || t1 == VT_WATCH || t2 == VT_WATCH)
    return VM_Error(f, "DoSet :: Invalid comparison type");
  // Passing true lets undefined operands through, so they can be compared instead of ending in an
  // error.
  Operand r = ReadOperand(t1, top, true);
  top += VM_ItemSize[t1];
  Operand l = ReadOperand(t2, top, true);
  top += VM_ItemSize[t2];
  if (r.kind == R_BAD || l.kind == R_BAD) {
    const char* why = l.kind == R_BAD ? l.error : r.error;
    FreeOperand(&l);
    FreeOperand(&r);
    return VM_Error(f, "%s", why);
  }
  const double e = Compare_Epsilon;
  bool result = false;
  bool valid = true;
  const uint32_t a = l.kind, b = r.kind;
  auto intLike = [](uint32_t k) { return k == R_I || k == R_B; };
  // Two undefined operands are ordered by the number each carries. If only one is undefined, not
  // equal is the single comparison that holds; even less and greater are false.
  if (a == R_UNDEF || b == R_UNDEF) {
    if (a == R_UNDEF && b == R_UNDEF) result = TestSign(op, (l.i > r.i) - (l.i < r.i));
    else result = op == 20;
  } else if (a == R_S && b == R_S) {
    result = TestSign(op, CompareTexts(l.s, r.s));
  } else if ((a == R_S && b == R_B) || (a == R_B && b == R_S)) {
    // Against a boolean a text counts as 1 if its pointer is not null, whatever it says, so
    // "false" equals true. An empty constant is pushed as null and counts as 0.
    const int32_t x = a == R_S ? (l.s != nullptr) : l.i, y = b == R_S ? (r.s != nullptr) : r.i;
    result = TestSign(op, (x > y) - (x < y));
  } else if ((a == R_D && (b == R_D || b == R_I)) || (a == R_I && b == R_D)) {
    result = Test(op, AsDouble(l) - AsDouble(r), e);
  } else if ((a == R_D && b == R_L) || (a == R_L && b == R_D)) {
    // A double cannot hold every int64: 9007199254740993 would round to 9007199254740992. Where
    // long double is wider, subtracting in it first keeps that difference, and only the result is
    // narrowed.
    const long double x = a == R_L ? static_cast<long double>(l.l) : l.d;
    const long double y = b == R_L ? static_cast<long double>(r.l) : r.d;
    result = Test(op, static_cast<double>(x - y), e);
  } else if ((a == R_L && (b == R_L || b == R_I)) || (a == R_I && b == R_L)) {
    const int64_t x = AsInt64(l), y = AsInt64(r);
    // Comparing both ways gives -1, 0 or 1 without a subtraction that could overflow.
    result = TestSign(op, (x > y) - (x < y));
  } else if (intLike(a) && intLike(b)) {
    result = TestSign(op, (l.i > r.i) - (l.i < r.i));
  } else if ((a == R_D && b == R_B) || (a == R_B && b == R_D)) {
    const double x = a == R_B ? l.i : l.d, y = b == R_B ? r.i : r.d;
    // The difference loses its fraction before the test, so 1.4 against true leaves 0.4, which
    // becomes 0 and counts as equal.
    result = Test(op, Trunc32(x - y), e);
  } else {
    // What is left includes a text against a number and any bare float. Such pairs are errors, not
    // simply unequal.
    valid = false;
  }
  // Freed before the validity test, so both ways out are covered.
  FreeOperand(&l);
  FreeOperand(&r);
  if (!valid) {
    VM_Error(f, "DoSet :: Invalid comparison type");
    return nullptr;
  }
  top -= 8;
  // The result is a bare boolean item holding 0 or 1, even when the operands were .v.
  VM_Store<int32_t>(top, result ? 1 : 0);
  return top;
}

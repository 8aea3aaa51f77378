#pragma once
// The helper layer of the game's compiled scripts and events.
//
// The compiled functions call exactly the runtime's services (value copy and
// release, the call services, array element access, the operators, the
// comparison and truth rules, the with-block); these helpers only make the
// calls read as plain C++:
//
//   using namespace cvx;
//   enum : int { SLOT_hp = 0, SLOT_name = 1 };         // instance slots
//   Slot(*self, SLOT_hp) = 100.0;                       // assignment, copy rule
//   if (Lt(Slot(*self, SLOT_hp), 10.0)) ...             // epsilon rules
//   Builtin(&r, *self, *other, FN_clamp, 5.0, 0.0, -1.0);   // by bound index
//   for (With w(self, other, target); w; w.Next()) ...  // End in the destructor
//
// Values of unknown kind compare by the kind-checked rules (Value_Compare*);
// plain numbers by the real rules (Real_*). Callees never change the
// arguments they are handed: a script that assigns to an argument copies it
// into a Local first.
#include <cstdint>
#include <utility>

#include "Base/Base_String.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Operators.h"
#include "Code/Code_Value.h"
#include "Code/Code_ValueRules.h"
#include "Code/Code_With.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"

struct CObjInstance;

namespace cvx {

// The forms of compiled functions.
using EventFunction = void (*)(CObjInstance** self, CObjInstance** other);
using ScriptFunction = ScriptValue* (*)(CObjInstance** self, CObjInstance** other, ScriptValue* result, int argc,
                                        ScriptValue** args);

// ---- places that hold values ---------------------------------------------

class Local;

// A place owned by someone else: an instance slot, a global slot, an array
// element, a result. Assigning releases what it held and stores a copy.
class Ref {
 public:
  explicit Ref(ScriptValue* place) : m_p(place) {}
  Ref(const Ref&) = default;

  Ref& operator=(double d) {
    Value_SetReal(m_p, d);
    return *this;
  }
  Ref& operator=(const char* text) {
    Value_SetString(m_p, text);
    return *this;
  }
  Ref& operator=(const ScriptValue& v) {
    Value_Copy(m_p, &v);
    return *this;
  }
  Ref& operator=(const Ref& r) {
    Value_Copy(m_p, r.m_p);
    return *this;
  }
  inline Ref& operator=(const Local& l);

  ScriptValue* operator&() const { return m_p; }
  operator ScriptValue&() const { return *m_p; }
  ScriptValue& Value() const { return *m_p; }
  // The payload read as a real, as compiled code reads numbers.
  double Real() const { return m_p->real; }

 private:
  ScriptValue* m_p;
};

// A value owned by the compiled function (a local or a temporary): released
// when it goes out of scope. Starts undefined.
class Local {
 public:
  Local() : m_v(Value_MakeUndefined()) {}
  Local(double d) : m_v(Value_MakeReal(d)) {}  // NOLINT: numbers convert implicitly
  Local(const char* text) : m_v(Value_MakeUndefined()) { Value_SetString(&m_v, text); }
  Local(const ScriptValue& v) : m_v(Value_MakeUndefined()) { Value_Copy(&m_v, &v); }
  Local(const Ref& r) : Local(r.Value()) {}
  Local(const Local& l) : Local(l.m_v) {}
  Local(Local&& l) noexcept : m_v(l.m_v) { l.m_v = Value_MakeUndefined(); }
  ~Local() { FreeValue(&m_v); }

  Local& operator=(double d) {
    Value_SetReal(&m_v, d);
    return *this;
  }
  Local& operator=(const char* text) {
    Value_SetString(&m_v, text);
    return *this;
  }
  Local& operator=(const ScriptValue& v) {
    Value_Copy(&m_v, &v);
    return *this;
  }
  Local& operator=(const Ref& r) { return *this = r.Value(); }
  Local& operator=(const Local& l) { return *this = l.m_v; }
  Local& operator=(Local&& l) noexcept {
    if (&m_v != &l.m_v) {
      FreeValue(&m_v);
      m_v = l.m_v;
      l.m_v = Value_MakeUndefined();
    }
    return *this;
  }

  ScriptValue* operator&() { return &m_v; }
  const ScriptValue* operator&() const { return &m_v; }
  operator ScriptValue&() { return m_v; }
  operator const ScriptValue&() const { return m_v; }
  ScriptValue& Value() { return m_v; }
  const ScriptValue& Value() const { return m_v; }
  double Real() const { return m_v.real; }
  Ref AsRef() { return Ref(&m_v); }

 private:
  ScriptValue m_v;
};

inline Ref& Ref::operator=(const Local& l) { return *this = l.Value(); }

// A function's scratch value for results it does not use: undefined from
// start-up, released at exit. One per generated function, at file scope:
//   static cvx::Scratch s_scratch;
class Scratch {
 public:
  Scratch() : m_v(Value_MakeUndefined()) {}
  ~Scratch() { FreeValue(&m_v); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ScriptValue* operator&() { return &m_v; }

 private:
  ScriptValue m_v;
};

// Instance slot n of an instance, and global slot n.
inline Ref Slot(CObjInstance* inst, int32_t slot) { return Ref(Instance_Slot(inst, slot)); }
inline Ref Global(int32_t slot) { return Ref(&Global_Slots[slot]); }

// Argument i of a compiled script; undefined past the count.
inline const ScriptValue& Argument(int argc, ScriptValue** args, int i) {
  static const ScriptValue missing = Value_MakeUndefined();
  return i < argc ? *args[i] : missing;
}

// ---- numbers and conversions ---------------------------------------------

inline double Num(double d) { return d; }
inline double Num(const ScriptValue& v) { return v.real; }
inline double Num(const Ref& r) { return r.Real(); }
inline double Num(const Local& l) { return l.Real(); }

// A real used as an integer (a target, an index): truncated; NaN and out
// of range give INT32_MIN.
inline int32_t ToInt(double d) { return Real_ToInt32(d); }
// A value used as an instance target: undefined counts as 0.
inline int32_t Target(const ScriptValue& v) {
  switch (v.Kind()) {
    case VALUE_UNDEFINED:
      return 0;
    case VALUE_INT32:
      return v.v32;
    case VALUE_INT64:
      return static_cast<int32_t>(v.v64);
    default:
      return Real_ToInt32(v.real);
  }
}
inline int32_t Target(double d) { return Real_ToInt32(d); }

// Packed array indices: [i] and [i, j] (each truncated). An index that
// cannot be represented (NaN, out of range) becomes -1, which every array
// service refuses; it never reads as "no index".
inline int32_t Index(double i) {
  int32_t k = Real_ToInt32(i);
  return k == ARRAY_INDEX_NONE ? -1 : k;
}
inline int32_t Index(double i, double j) {
  int32_t row = Real_ToInt32(i);
  int32_t col = Real_ToInt32(j);
  if (row == INT32_MIN || col == INT32_MIN) return -1;
  int64_t packed = static_cast<int64_t>(row) * ARRAY_ROW_STRIDE + col;
  if (packed <= INT32_MIN || packed > INT32_MAX) return -1;
  return static_cast<int32_t>(packed);
}

// ---- truth and comparisons -----------------------------------------------

inline bool Truth(double d) { return Real_IsTrue(d); }
inline bool Truth(const ScriptValue& v) { return Value_IsTrue(&v); }
inline bool Not(double d) { return !Real_IsTrue(d); }
inline bool Not(const ScriptValue& v) { return !Value_IsTrue(&v); }
// An operand of && or ||: if (Logic(a) && Logic(b)) keeps the short circuit.
inline bool Logic(double d) { return Logic_IsTrue(d); }
inline bool Logic(const ScriptValue& v) { return Logic_IsTrue(v.real); }

#define CVX_COMPARE(Name, RealRule, ValueRule)                                                   \
  inline bool Name(double a, double b) { return RealRule(a, b); }                                \
  inline bool Name(const ScriptValue& a, const ScriptValue& b) { return ValueRule(&a, &b); }     \
  inline bool Name(const ScriptValue& a, double b) {                                             \
    ScriptValue vb = Value_MakeReal(b);                                                          \
    return ValueRule(&a, &vb);                                                                   \
  }                                                                                              \
  inline bool Name(double a, const ScriptValue& b) {                                             \
    ScriptValue va = Value_MakeReal(a);                                                          \
    return ValueRule(&va, &b);                                                                   \
  }                                                                                              \
  inline bool Name(const Ref& a, double b) { return Name(a.Value(), b); }                        \
  inline bool Name(const Ref& a, const ScriptValue& b) { return Name(a.Value(), b); }            \
  inline bool Name(const Local& a, double b) { return Name(a.Value(), b); }                      \
  inline bool Name(const Local& a, const ScriptValue& b) { return Name(a.Value(), b); }
CVX_COMPARE(Eq, Real_Eq, Value_CompareEq)
CVX_COMPARE(Ne, Real_Ne, Value_CompareNe)
CVX_COMPARE(Lt, Real_Lt, Value_CompareLt)
CVX_COMPARE(Gt, Real_Gt, Value_CompareGt)
CVX_COMPARE(Le, Real_Le, Value_CompareLe)
CVX_COMPARE(Ge, Real_Ge, Value_CompareGe)
#undef CVX_COMPARE

// A switch case test (subject taken once, cases in source order).
inline bool Case(const ScriptValue& subject, double label) {
  ScriptValue l = Value_MakeReal(label);
  return Value_SwitchMatch(&subject, &l);
}
inline bool Case(const ScriptValue& subject, const char* label) {
  ScriptValue l;
  l.str = const_cast<char*>(label);  // borrowed; never released
  l.kind = VALUE_STRING;
  return Value_SwitchMatch(&subject, &l);
}

// ---- operators -------------------------------------------------------------

// a + b as ValueAdd gives it (strings join, reals add).
inline Local Add(const ScriptValue& a, const ScriptValue& b) {
  Local r;
  ValueAdd(&r, &a, &b);
  return r;
}
inline void AddAssign(Ref place, double n) { ValueAddDouble(&place, n); }
inline void SubAssign(Ref place, double n) { ValueSubtractDouble(&place, n); }
inline void MulAssign(Ref place, double n) { ValueMultiplyDouble(&place, n); }
inline double Mod(double a, double b) { return Real_Mod(a, b); }

// ---- arrays ----------------------------------------------------------------

// Element [index] of a place, ready to be written (the place becomes an
// array it owns when needed).
inline Ref Elem(ScriptValue& v, int32_t index) { return Ref(Value_GetArrayElementForWrite(&v, index)); }
inline Ref Elem(const Ref& r, int32_t index) { return Elem(r.Value(), index); }
// Element [index] read in place; errors are fatal.
inline const ScriptValue& Read(const ScriptValue& v, int32_t index) { return *ReadArrayElement(&v, index); }

// ---- calls -----------------------------------------------------------------

// One argument as the call services take it: numbers and text literals are
// wrapped without allocating (the callee gets its own copies); values are
// passed by address.
class ArgView {
 public:
  ArgView(double d) : m_tmp(Value_MakeReal(d)), m_p(nullptr) {}  // NOLINT
  ArgView(int i) : ArgView(static_cast<double>(i)) {}            // NOLINT
  ArgView(const char* text) : m_p(nullptr) {                      // NOLINT
    m_tmp.str = const_cast<char*>(text);  // borrowed; never released
    m_tmp.flags = 0;
    m_tmp.kind = VALUE_STRING;
  }
  ArgView(const ScriptValue& v) : m_p(const_cast<ScriptValue*>(&v)) {}  // NOLINT
  ArgView(const Ref& r) : m_p(&r) {}                                    // NOLINT
  ArgView(const Local& l) : m_p(const_cast<ScriptValue*>(&l.Value())) {}  // NOLINT
  ScriptValue* Ptr() { return m_p ? m_p : &m_tmp; }

 private:
  ScriptValue m_tmp;
  ScriptValue* m_p;
};

// Calls the built-in of a bound index with the arguments; the result is
// released first and undefined when the built-in sets none.
template <class... A>
ScriptValue* Builtin(ScriptValue* result, CObjInstance* self, CObjInstance* other, int index, A&&... args) {
  if constexpr (sizeof...(A) == 0) {
    return VM_CallBuiltin(self, other, result, 0, index, nullptr);
  } else {
    ArgView views[] = {ArgView(std::forward<A>(args))...};
    ScriptValue* ptrs[sizeof...(A)];
    for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = views[i].Ptr();
    return VM_CallBuiltin(self, other, result, static_cast<int>(sizeof...(A)), index, ptrs);
  }
}

// Calls a compiled script directly. The result is released first, so a
// script that returns nothing gives undefined; when the result is also one
// of the arguments, the script writes into a temporary instead.
template <class... A>
ScriptValue* Call(ScriptFunction fn, CObjInstance** self, CObjInstance** other, ScriptValue* result, A&&... args) {
  if constexpr (sizeof...(A) == 0) {
    ReleaseValue(result);
    return fn(self, other, result, 0, nullptr);
  } else {
    ArgView views[] = {ArgView(std::forward<A>(args))...};
    ScriptValue* ptrs[sizeof...(A)];
    bool aliased = false;
    for (size_t i = 0; i < sizeof...(A); ++i) {
      ptrs[i] = views[i].Ptr();
      aliased = aliased || ptrs[i] == result;
    }
    if (!aliased) {
      ReleaseValue(result);
      return fn(self, other, result, static_cast<int>(sizeof...(A)), ptrs);
    }
    ScriptValue temp = Value_MakeUndefined();
    fn(self, other, &temp, static_cast<int>(sizeof...(A)), ptrs);
    FreeValue(result);
    result->v64 = temp.v64;
    result->kind = temp.kind;
    return result;
  }
}

// Sets a script's result (a copy) and returns it: return Return(result, x);
inline ScriptValue* Return(ScriptValue* result, const ScriptValue& v) {
  Value_Copy(result, &v);
  return result;
}
inline ScriptValue* Return(ScriptValue* result, double d) {
  Value_SetReal(result, d);
  return result;
}
inline ScriptValue* Return(ScriptValue* result, const char* text) {
  Value_SetString(result, text);
  return result;
}

// ---- with-blocks -----------------------------------------------------------

// for (With w(self, other, target); w; w.Next()) { ... }
// The body sees each instance as *self; break and return leave through the
// destructor, which restores self and other.
class With {
 public:
  With(CObjInstance** self, CObjInstance** other, int32_t target) : m_self(self), m_other(other) {
    m_more = WithIterator_Begin(&m_it, self, other, target) > 0;
  }
  ~With() { WithIterator_End(&m_it, m_self, m_other); }
  With(const With&) = delete;
  With& operator=(const With&) = delete;

  explicit operator bool() const { return m_more; }
  void Next() { m_more = WithIterator_Next(&m_it, m_self, m_other); }

 private:
  WithIterator m_it;
  CObjInstance** m_self;
  CObjInstance** m_other;
  bool m_more;
};

}  // namespace cvx

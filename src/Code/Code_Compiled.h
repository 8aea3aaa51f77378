#pragma once
// The helper layer of the game's compiled scripts and events.
//
// The compiled functions call exactly the runtime's services (value copy and
// release, the call services, array element access, variables of instances
// and targets, the operators, the comparison and truth rules, the
// with-block); these helpers only make the calls read as plain C++:
//
//   using namespace cvx;  using namespace game;          // the generated names
//   Slot(*self, instance::hp) = 100;                        // assignment, copy rule
//   Elem(Slot(*self, instance::grid), i, j) = Read(Global(global::row), i);
//   if (Lt(Slot(*self, instance::hp), 10)) ...              // epsilon rules
//   Var(*self, vxv_x) = Num(Var(*self, vxv_x)) + 4;         // built-in variable
//   SlotOf(target, instance::hp) = 0;                       // another instance
//   Slot(*self, instance::r) = Builtin(self, other, vxf_clamp, 5, 0, 1);
//   Slot(*self, instance::r) = Call(cvx_Script_scrHit, self, other, 3);
//   for (With w(self, other, target); w; w.Next()) ...   // End in the destructor
//
// Places. Every place (Ref, Local, ElemRef, VarRef, TargetSlotRef,
// TargetVarRef) is read at the moment it is used, through its conversion to
// const ScriptValue&, and written by assignment. A write takes its own copy
// of the right side before it resolves the place, so the right side may live
// in the array the write grows. In `a = b` C++ evaluates b first, so a call
// on the right runs before the place on the left is looked at: a callee that
// grows the array of the left side cannot leave it dangling.
//
// Two rules the layer cannot enforce (docs/game-code.md):
//   - do not keep *self (or any instance pointer) across a with body, and
//   - do not keep a reference to an element (a const ScriptValue& obtained
//     from a place) across a call or an array write.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Base/Base_String.h"
#include "Value/Value_Array.h"
#include "Code/Code_Call.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Operators.h"
#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"
#include "Value/Value_Text.h"
#include "Code/Code_With.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Target.h"

struct CObjInstance;

namespace cvx {

// The forms of compiled functions.
using EventFunction = void (*)(CObjInstance** self, CObjInstance** other);
using ScriptFunction = ScriptValue* (*)(CObjInstance** self, CObjInstance** other, ScriptValue* result, int argc,
                                        ScriptValue** args);

class Local;

// Whether P is a place: read through a conversion to const ScriptValue&.
template <class P>
constexpr bool IsPlace = std::is_convertible_v<const P&, const ScriptValue&> &&
                         !std::is_same_v<std::decay_t<P>, ScriptValue>;

// A text literal as a borrowed string value (never released).
inline ScriptValue Literal(const char* text) {
  ScriptValue v;
  v.str = const_cast<char*>(text);
  v.flags = 0;
  v.kind = VALUE_STRING;
  return v;
}

// ---- places ------------------------------------------------------------------

// What every place does on assignment. P supplies Store(taken): it moves the
// value *taken (owned) into the place and leaves *taken undefined.
template <class P>
class Assignable {
 public:
  P& operator=(double d) {
    ScriptValue v = Value_MakeReal(d);
    Me().Store(&v);
    return Me();
  }
  P& operator=(int i) { return *this = static_cast<double>(i); }
  P& operator=(const char* text) {
    ScriptValue v = Value_MakeUndefined();
    Value_SetString(&v, text);
    Me().Store(&v);
    return Me();
  }
  // A copy is taken first: the source may be an element the write moves.
  P& operator=(const ScriptValue& src) {
    ScriptValue v = Value_MakeUndefined();
    Value_Copy(&v, &src);
    Me().Store(&v);
    return Me();
  }
  inline P& operator=(Local&& l);
  template <class Q, class = std::enable_if_t<IsPlace<Q> && !std::is_same_v<std::decay_t<Q>, Local>>>
  P& operator=(const Q& q) {
    return *this = static_cast<const ScriptValue&>(q);
  }
  // Compound assignments: the value is read, changed and written back.
  // Places that hold their value in memory change it in place instead.
  template <class F>
  void Update(F f);

 private:
  P& Me() { return static_cast<P&>(*this); }
};

// A value owned by the compiled function (a local or a temporary): released
// when it goes out of scope. Starts undefined. Moving it takes the
// ownership of its array along.
class Local : public Assignable<Local> {
 public:
  Local() : m_v(Value_MakeUndefined()) {}
  Local(double d) : m_v(Value_MakeReal(d)) {}  // NOLINT: numbers convert implicitly
  Local(int i) : Local(static_cast<double>(i)) {}  // NOLINT
  Local(const char* text) : m_v(Value_MakeUndefined()) { Value_SetString(&m_v, text); }  // NOLINT
  Local(const ScriptValue& v) : m_v(Value_MakeUndefined()) { Value_Copy(&m_v, &v); }  // NOLINT
  template <class Q, class = std::enable_if_t<IsPlace<Q> && !std::is_same_v<std::decay_t<Q>, Local>>>
  Local(const Q& q) : Local(static_cast<const ScriptValue&>(q)) {}  // NOLINT
  Local(const Local& l) : Local(l.m_v) {}
  Local(Local&& l) noexcept : m_v(Value_MakeUndefined()) { Value_Move(&m_v, &l.m_v); }
  ~Local() { FreeValue(&m_v); }

  using Assignable<Local>::operator=;
  Local& operator=(const Local& l) { return *this = l.m_v; }
  Local& operator=(Local&& l) noexcept {
    Value_Move(&m_v, &l.m_v);
    return *this;
  }

  operator const ScriptValue&() const { return m_v; }  // NOLINT
  ScriptValue* Place() { return &m_v; }
  const ScriptValue& Value() const { return m_v; }
  void Store(ScriptValue* taken) { Value_Move(&m_v, taken); }
  template <class F>
  void Update(F f) {
    f(&m_v);
  }
  // The value handed over (the caller owns it); this Local becomes undefined.
  ScriptValue Release() {
    ScriptValue v = m_v;
    m_v = Value_MakeUndefined();
    return v;
  }

 private:
  ScriptValue m_v;
};

template <class P>
inline P& Assignable<P>::operator=(Local&& l) {
  Me().Store(l.Place());
  return Me();
}
template <class P>
template <class F>
void Assignable<P>::Update(F f) {
  Local v(static_cast<const ScriptValue&>(Me()));
  f(v.Place());
  Me() = std::move(v);
}

// A place that stays where it is: an instance slot, a global slot, a
// variable-list cell, a Local's value. Never an array element (see ElemRef).
class Ref : public Assignable<Ref> {
 public:
  explicit Ref(ScriptValue* place) : m_p(place) {}
  Ref(const Ref&) = default;
  using Assignable<Ref>::operator=;
  Ref& operator=(const Ref& r) { return *this = *r.m_p; }
  // Numbers are the common case: no call when the old value owns nothing.
  Ref& operator=(double d) {
    if (m_p->Kind() == VALUE_STRING || m_p->Kind() == VALUE_ARRAY) {
      Value_SetReal(m_p, d);
    } else {
      m_p->real = d;
      m_p->kind = VALUE_REAL;
    }
    return *this;
  }
  Ref& operator=(int i) { return *this = static_cast<double>(i); }

  operator const ScriptValue&() const { return *m_p; }  // NOLINT
  ScriptValue* Place() const { return m_p; }
  void Store(ScriptValue* taken) { Value_Move(m_p, taken); }
  template <class F>
  void Update(F f) const {
    f(m_p);
  }

 private:
  ScriptValue* m_p;
};

// Instance slot n of an instance, and global slot n.
inline Ref Slot(CObjInstance* inst, int32_t slot) { return Ref(Instance_Slot(inst, slot)); }
inline Ref Global(int32_t slot) { return Ref(&Global_Slots[slot]); }

// Argument i of a compiled script, for reading; undefined past the count.
inline const ScriptValue& Argument(int argc, ScriptValue** args, int i) {
  static const ScriptValue missing = Value_MakeUndefined();
  return i < argc ? *args[i] : missing;
}
// Argument i (below argc) as a place: the script owns its arguments (the
// caller passed copies), so it may write them.
inline Ref Arg(ScriptValue** args, int i) { return Ref(args[i]); }

// ---- numbers and conversions ---------------------------------------------

// A value read as a number: reals, 32- and 64-bit integers; every other kind
// reads 0.
inline double Num(double d) { return d; }
inline double Num(const ScriptValue& v) {
  if (v.kind == VALUE_REAL) return v.real;  // the common case, marks and all
  switch (v.Kind()) {
    case VALUE_REAL:
      return v.real;
    case VALUE_INT32:
      return v.v32;
    case VALUE_INT64:
      return static_cast<double>(v.v64);
    default:
      return 0.0;
  }
}

// A real used as an integer (a target, an index): truncated; NaN and out
// of range give INT32_MIN.
inline int32_t ToInt(double d) { return Real_ToInt32(d); }
inline int32_t ToInt(const ScriptValue& v) { return Real_ToInt32(Num(v)); }

// An instance target (an id, an object index, -1 self, -3 all, -4 noone)
// from a number or a value; undefined counts as 0.
struct Tgt {
  int32_t id;
  Tgt(int i) : id(i) {}                      // NOLINT
  Tgt(double d) : id(Real_ToInt32(d)) {}     // NOLINT
  Tgt(const ScriptValue& v) : id(Of(v)) {}  // NOLINT
  template <class Q, class = std::enable_if_t<IsPlace<Q>>>
  Tgt(const Q& q) : Tgt(static_cast<const ScriptValue&>(q)) {}  // NOLINT
  static int32_t Of(const ScriptValue& v) {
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
};
// The special targets as the scripts name them.
constexpr int32_t all = -3;
constexpr int32_t noone = -4;

// ord() of one ASCII character, for key tests: the key of a letter or digit
// is the code of its upper-case character (Ord('R') is ord("R")).
constexpr double Ord(char c) { return static_cast<unsigned char>(c); }
inline int32_t Target(const ScriptValue& v) { return Tgt::Of(v); }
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

// The count of repeat, taken once: for (int32_t n = Repeat(x); n > 0; --n)
inline int32_t Repeat(double d) { return Repeat_Count(d); }
inline int32_t Repeat(const ScriptValue& v) { return Repeat_Count(Num(v)); }

// ---- arrays ----------------------------------------------------------------

// Element [i] or [i, j] of a place that stays put (a slot, a global, a
// Local). Resolved only when used: written through
// Value_GetArrayElementForWrite (the place becomes an array it owns, rows
// grow), read through ReadArrayElement (missing elements are fatal errors).
class ElemRef : public Assignable<ElemRef> {
 public:
  ElemRef(ScriptValue* base, int32_t index) : m_base(base), m_index(index) {}
  ElemRef(const ElemRef&) = default;
  using Assignable<ElemRef>::operator=;
  ElemRef& operator=(const ElemRef& e) { return *this = static_cast<const ScriptValue&>(e); }

  operator const ScriptValue&() const { return *ReadArrayElement(m_base, m_index); }  // NOLINT
  void Store(ScriptValue* taken) { Value_Move(Value_GetArrayElementForWrite(m_base, m_index), taken); }
  // Compound assignments change the element in place (made when missing).
  template <class F>
  void Update(F f) const {
    f(Value_GetArrayElementForWrite(m_base, m_index));
  }

 private:
  ScriptValue* m_base;
  int32_t m_index;
};

inline ElemRef Elem(const Ref& base, double i) { return ElemRef(base.Place(), Index(i)); }
inline ElemRef Elem(const Ref& base, double i, double j) { return ElemRef(base.Place(), Index(i, j)); }
inline ElemRef Elem(Local& base, double i) { return ElemRef(base.Place(), Index(i)); }
inline ElemRef Elem(Local& base, double i, double j) { return ElemRef(base.Place(), Index(i, j)); }

// Element [i] or [i, j] read as a copy, which no later write can move away;
// errors are fatal. Num(Elem(...)) reads a number without the copy.
inline Local Read(const ScriptValue& v, double i) { return Local(*ReadArrayElement(&v, Index(i))); }
inline Local Read(const ScriptValue& v, double i, double j) { return Local(*ReadArrayElement(&v, Index(i, j))); }

// ---- variables of instances and targets ------------------------------------

// A variable (built-in or user, by id) of one instance: self, other, or an
// instance of a with body. Reads go through Variable_GetValue (a built-in's
// getter), writes through Variable_SetValue (its setter, with the setter's
// side effects). Writing a built-in that has no setter is the fatal runtime
// error "Variable set failed %s - read only variable?".
class VarRef : public Assignable<VarRef> {
 public:
  VarRef(CObjInstance* inst, int32_t id, int32_t index) : m_inst(inst), m_id(id), m_index(index) {}
  VarRef(const VarRef& r) : VarRef(r.m_inst, r.m_id, r.m_index) {}
  ~VarRef() { FreeValue(&m_read); }
  using Assignable<VarRef>::operator=;
  VarRef& operator=(const VarRef& r) { return *this = static_cast<const ScriptValue&>(r); }

  operator const ScriptValue&() const {  // NOLINT
    ReleaseValue(&m_read);
    if (!Variable_GetValue(m_inst, m_id, m_index, &m_read)) Value_SetReal(&m_read, 0.0);
    return m_read;
  }
  void Store(ScriptValue* taken) {
    bool ok = Variable_SetValue(m_inst, m_id, m_index, taken);
    ReleaseValue(taken);
    if (!ok) ReportReadOnly(m_id);
  }
  static void ReportReadOnly(int32_t id);

 private:
  CObjInstance* m_inst;
  int32_t m_id;
  int32_t m_index;
  mutable ScriptValue m_read = Value_MakeUndefined();
};

// Variable id (a bound VX_USE_ record converts to its id) of an instance,
// whole or element [i] / [i, j]: Var(*self, vxv_x), Var(*self, vxv_alarm, 0),
// Var(*self, vxv_view_xview, 0). Global built-ins (room, mouse_x) read the
// same through any instance.
inline VarRef Var(CObjInstance* inst, int32_t id) { return VarRef(inst, id, ARRAY_INDEX_NONE); }
inline VarRef Var(CObjInstance* inst, int32_t id, double i) { return VarRef(inst, id, Index(i)); }
inline VarRef Var(CObjInstance* inst, int32_t id, double i, double j) { return VarRef(inst, id, Index(i, j)); }

// A variable of the instances a target denotes, through a pair of target
// services: a read takes one instance (a deactivated one too) and gives
// real 0 when the target denotes none; a write reaches every instance.
template <bool (*Get)(int32_t, int32_t, int32_t, ScriptValue*),
          bool (*Set)(int32_t, int32_t, int32_t, const ScriptValue*)>
class TargetRef : public Assignable<TargetRef<Get, Set>> {
 public:
  TargetRef(int32_t target, int32_t which, int32_t index) : m_target(target), m_which(which), m_index(index) {}
  TargetRef(const TargetRef& r) : TargetRef(r.m_target, r.m_which, r.m_index) {}
  ~TargetRef() { FreeValue(&m_read); }
  using Assignable<TargetRef>::operator=;
  TargetRef& operator=(const TargetRef& r) { return *this = static_cast<const ScriptValue&>(r); }

  operator const ScriptValue&() const {  // NOLINT
    ReleaseValue(&m_read);
    if (!Get(m_target, m_which, m_index, &m_read)) Value_SetReal(&m_read, 0.0);
    return m_read;
  }
  void Store(ScriptValue* taken) {
    Set(m_target, m_which, m_index, taken);
    ReleaseValue(taken);
  }

 private:
  int32_t m_target;
  int32_t m_which;
  int32_t m_index;
  mutable ScriptValue m_read = Value_MakeUndefined();
};

// Instance slot n of a target (target.name for a variable of the game's
// own); a write where the target denotes none is silent.
using TargetSlotRef = TargetRef<Variable_GetSlot_ForTarget, Variable_SetSlot_ForTarget>;
// A variable by id (a built-in such as x, depth, alarm[n]) of a target,
// written through the built-in's setter; a write where the target denotes
// none is the fatal runtime error "Unable to find any instance for object
// index '%d'".
using TargetVarRef = TargetRef<Variable_GetValue_ForTarget, Variable_SetValue_ForTarget>;

inline TargetSlotRef SlotOf(Tgt t, int32_t slot) { return TargetSlotRef(t.id, slot, ARRAY_INDEX_NONE); }
inline TargetSlotRef SlotOf(Tgt t, int32_t slot, double i) { return TargetSlotRef(t.id, slot, Index(i)); }
inline TargetSlotRef SlotOf(Tgt t, int32_t slot, double i, double j) {
  return TargetSlotRef(t.id, slot, Index(i, j));
}
inline TargetVarRef VarOf(Tgt t, int32_t id) { return TargetVarRef(t.id, id, ARRAY_INDEX_NONE); }
inline TargetVarRef VarOf(Tgt t, int32_t id, double i) { return TargetVarRef(t.id, id, Index(i)); }
inline TargetVarRef VarOf(Tgt t, int32_t id, double i, double j) { return TargetVarRef(t.id, id, Index(i, j)); }

// ---- truth and comparisons -----------------------------------------------

inline bool Truth(double d) { return Real_IsTrue(d); }
inline bool Truth(const ScriptValue& v) { return Value_IsTrue(&v); }
inline bool Not(double d) { return !Real_IsTrue(d); }
inline bool Not(const ScriptValue& v) { return !Value_IsTrue(&v); }
// An operand of && or ||: if (Logic(a) && Logic(b)) keeps the short circuit.
inline bool Logic(double d) { return Logic_IsTrue(d); }
inline bool Logic(const ScriptValue& v) { return Logic_IsTrue(v.real); }

// Two numbers by the real rules; a value by the kind-checked rules (a
// number against a string is unequal and unordered); text literals as
// strings.
#define CVX_COMPARE(Name, RealRule, ValueRule)                                                          \
  inline bool Name(double a, double b) { return RealRule(a, b); }                                       \
  inline bool Name(const ScriptValue& a, const ScriptValue& b) { return ValueRule(&a, &b); }            \
  inline bool Name(const ScriptValue& a, double b) {                                                    \
    ScriptValue vb = Value_MakeReal(b);                                                                 \
    return ValueRule(&a, &vb);                                                                          \
  }                                                                                                     \
  inline bool Name(double a, const ScriptValue& b) {                                                    \
    ScriptValue va = Value_MakeReal(a);                                                                 \
    return ValueRule(&va, &b);                                                                          \
  }                                                                                                     \
  inline bool Name(const ScriptValue& a, int b) { return Name(a, static_cast<double>(b)); }             \
  inline bool Name(int a, const ScriptValue& b) { return Name(static_cast<double>(a), b); }             \
  inline bool Name(const ScriptValue& a, const char* b) {                                               \
    ScriptValue vb = Literal(b);                                                                        \
    return ValueRule(&a, &vb);                                                                          \
  }                                                                                                     \
  inline bool Name(const char* a, const ScriptValue& b) {                                               \
    ScriptValue va = Literal(a);                                                                        \
    return ValueRule(&va, &b);                                                                          \
  }
CVX_COMPARE(Eq, Real_Eq, Value_CompareEq)
CVX_COMPARE(Ne, Real_Ne, Value_CompareNe)
CVX_COMPARE(Lt, Real_Lt, Value_CompareLt)
CVX_COMPARE(Gt, Real_Gt, Value_CompareGt)
CVX_COMPARE(Le, Real_Le, Value_CompareLe)
CVX_COMPARE(Ge, Real_Ge, Value_CompareGe)
#undef CVX_COMPARE

// A switch case test (subject taken once into a Local, cases in source
// order); a label may be a number, a text or a value.
inline bool Case(const ScriptValue& subject, const ScriptValue& label) { return Value_SwitchMatch(&subject, &label); }
inline bool Case(const ScriptValue& subject, double label) {
  ScriptValue l = Value_MakeReal(label);
  return Value_SwitchMatch(&subject, &l);
}
inline bool Case(const ScriptValue& subject, int label) { return Case(subject, static_cast<double>(label)); }
inline bool Case(const ScriptValue& subject, const char* label) {
  ScriptValue l = Literal(label);
  return Value_SwitchMatch(&subject, &l);
}

// ---- operators -------------------------------------------------------------

// a + b as ValueAdd gives it (strings join, reals add; a string with a
// number is the fatal error "unable to add a number to string").
inline Local Add(const ScriptValue& a, const ScriptValue& b) {
  Local r;
  ValueAdd(r.Place(), &a, &b);
  return r;
}
inline Local Add(const ScriptValue& a, const char* b) {
  ScriptValue vb = Literal(b);
  return Add(a, vb);
}
inline Local Add(const char* a, const ScriptValue& b) {
  ScriptValue va = Literal(a);
  return Add(va, b);
}
inline Local Add(const ScriptValue& a, double b) { return Add(a, Value_MakeReal(b)); }
inline Local Add(double a, const ScriptValue& b) { return Add(Value_MakeReal(a), b); }
inline Local Add(const ScriptValue& a, int b) { return Add(a, static_cast<double>(b)); }
inline Local Add(int a, const ScriptValue& b) { return Add(static_cast<double>(a), b); }

// The text of a value, as string() gives it.
inline Local Str(const ScriptValue& v) {
  Local r;
  Value_SetStringOwned(r.Place(), Value_ToNewString(&v));
  return r;
}
inline Local Str(double d) { return Str(Value_MakeReal(d)); }

// Compound assignments on any place: the right side is taken first, then
// the place is resolved and changed.
// place += n: a real adds; a string is "unable to add a number to string".
template <class P>
void AddAssign(P&& p, double n) {
  p.Update([n](ScriptValue* v) {
    if (v->kind == VALUE_REAL) v->real += n;  // the common case, without a call
    else ValueAddDouble(v, n);
  });
}
template <class P>
void AddAssign(P&& p, int n) {
  AddAssign(std::forward<P>(p), static_cast<double>(n));
}
// place += text or value (strings join, reals add).
template <class P>
void AddAssign(P&& p, const char* text) {
  p.Update([text](ScriptValue* v) {
    ScriptValue t = Literal(text);
    ValueAddAssign(v, &t);
  });
}
template <class P>
void AddAssign(P&& p, const Local& value) {
  p.Update([&value](ScriptValue* v) { ValueAddAssign(v, &value.Value()); });
}
// place -= n changes only a real; place *= n on anything else is "invalid
// type for *=".
template <class P>
void SubAssign(P&& p, double n) {
  p.Update([n](ScriptValue* v) {
    if (v->kind == VALUE_REAL) v->real -= n;
    else ValueSubtractDouble(v, n);
  });
}
template <class P>
void MulAssign(P&& p, double n) {
  p.Update([n](ScriptValue* v) { ValueMultiplyDouble(v, n); });
}

// mod: the remainder with the sign of the dividend.
inline double Mod(double a, double b) { return Real_Mod(a, b); }
// a div b: both truncated to 64-bit integers, the quotient truncated. A
// divisor that truncates to 0 is the fatal runtime error "DoRem :: Divide
// by zero" (the result is then 0).
double Div(double a, double b);
// The bitwise operators: both sides truncated to 64-bit integers, the
// result as a real. Shift counts use their low 8 bits: 64 and more give 0
// for a left shift and the sign for a right shift (which is arithmetic).
double BitAnd(double a, double b);
double BitOr(double a, double b);
double BitXor(double a, double b);
double BitNot(double a);
double Shl(double a, double b);
double Shr(double a, double b);

// ---- calls -----------------------------------------------------------------

// One argument as the call services take it: numbers and text literals are
// wrapped without allocating; values (and places, read now) by address.
class ArgView {
 public:
  ArgView(double d) : m_tmp(Value_MakeReal(d)), m_p(nullptr) {}  // NOLINT
  ArgView(int i) : ArgView(static_cast<double>(i)) {}            // NOLINT
  ArgView(const char* text) : m_tmp(Literal(text)), m_p(nullptr) {}  // NOLINT
  ArgView(const ScriptValue& v) : m_p(const_cast<ScriptValue*>(&v)) {}  // NOLINT
  template <class Q, class = std::enable_if_t<IsPlace<Q>>>
  ArgView(const Q& q) : ArgView(static_cast<const ScriptValue&>(q)) {}  // NOLINT
  ScriptValue* Ptr() { return m_p ? m_p : &m_tmp; }

 private:
  ScriptValue m_tmp;
  ScriptValue* m_p;
};

// Calls the built-in of a bound index (a VX_USE_FUNCTION record converts)
// with the arguments; the result is undefined when the built-in sets none.
template <class... A>
Local Builtin(CObjInstance** self, CObjInstance** other, int index, A&&... args) {
  Local r;
  if constexpr (sizeof...(A) == 0) {
    VM_CallBuiltin(*self, *other, r.Place(), 0, index, nullptr);
  } else {
    ArgView views[] = {ArgView(std::forward<A>(args))...};
    ScriptValue* ptrs[sizeof...(A)];
    for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = views[i].Ptr();
    VM_CallBuiltin(*self, *other, r.Place(), static_cast<int>(sizeof...(A)), index, ptrs);
  }
  return r;
}

// The same through a built-in's generated record (vxf_NAME), whose type
// carries the argument range the runner registered: a call with another
// number of arguments does not compile.
template <class Record, class... A>
  requires requires { Record::kArgcMin, Record::kArgcMax; }
Local Builtin(CObjInstance** self, CObjInstance** other, const Record& fn, A&&... args) {
  constexpr int n = static_cast<int>(sizeof...(A));
  static_assert(Record::kArgcMax < 0 || (n >= Record::kArgcMin && n <= Record::kArgcMax),
                "wrong number of arguments to a built-in: not the count its row registers");
  return Builtin(self, other, static_cast<int>(fn), std::forward<A>(args)...);
}

// Calls a compiled script directly, with copies of the arguments (strings
// duplicated, arrays shared), so the callee may change its arguments
// without touching the caller's values and may grow any array an argument
// came from. A script that returns nothing gives undefined.
template <class... A>
Local Call(ScriptFunction fn, CObjInstance** self, CObjInstance** other, A&&... args) {
  Local r;
  if constexpr (sizeof...(A) == 0) {
    fn(self, other, r.Place(), 0, nullptr);
  } else {
    constexpr int n = static_cast<int>(sizeof...(A));
    ScriptValue copies[n];
    ScriptValue* ptrs[n];
    {
      ArgView views[] = {ArgView(std::forward<A>(args))...};
      for (int i = 0; i < n; ++i) {
        copies[i] = Value_MakeUndefined();
        Value_Copy(&copies[i], views[i].Ptr());
        ptrs[i] = &copies[i];
      }
    }
    fn(self, other, r.Place(), n, ptrs);
    for (int i = 0; i < n; ++i) FreeValue(&copies[i]);
  }
  return r;
}

// Calls a script by its index (a VX_USE_SCRIPT record converts), compiled
// or not, through the script call service.
template <class... A>
Local Script(CObjInstance** self, CObjInstance** other, int script, A&&... args) {
  Local r;
  if constexpr (sizeof...(A) == 0) {
    VM_CallScript(script, *self, *other, r.Place(), 0, nullptr);
  } else {
    ArgView views[] = {ArgView(std::forward<A>(args))...};
    ScriptValue* ptrs[sizeof...(A)];
    for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = views[i].Ptr();
    VM_CallScript(script, *self, *other, r.Place(), static_cast<int>(sizeof...(A)), ptrs);
  }
  return r;
}

// Whether a function index names a loaded extension function; a call of
// any other index is the fatal runtime error "call to unknown extension
// function %d" and gives undefined.
bool ExtensionIndexValid(int index);

// Calls an extension function by its bound index (a VX_USE_EXTENSION
// record converts) through VM_CallExtensionFunction.
template <class... A>
Local Ext(CObjInstance** self, CObjInstance** other, int index, A&&... args) {
  Local r;
  if (!ExtensionIndexValid(index)) return r;
  if constexpr (sizeof...(A) == 0) {
    VM_CallExtensionFunction(*self, *other, r.Place(), 0, index, nullptr);
  } else {
    ArgView views[] = {ArgView(std::forward<A>(args))...};
    ScriptValue* ptrs[sizeof...(A)];
    for (size_t i = 0; i < sizeof...(A); ++i) ptrs[i] = views[i].Ptr();
    VM_CallExtensionFunction(*self, *other, r.Place(), static_cast<int>(sizeof...(A)), index, ptrs);
  }
  return r;
}

// Sets a script's result and returns it: return Return(result, x);
inline ScriptValue* Return(ScriptValue* result, const ScriptValue& v) {
  Value_Copy(result, &v);
  return result;
}
inline ScriptValue* Return(ScriptValue* result, Local&& v) {
  Value_Move(result, v.Place());
  return result;
}
template <class Q, class = std::enable_if_t<IsPlace<Q> && !std::is_same_v<std::decay_t<Q>, Local>>>
ScriptValue* Return(ScriptValue* result, const Q& q) {
  return Return(result, static_cast<const ScriptValue&>(q));
}
inline ScriptValue* Return(ScriptValue* result, double d) {
  Value_SetReal(result, d);
  return result;
}
inline ScriptValue* Return(ScriptValue* result, int i) { return Return(result, static_cast<double>(i)); }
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
  With(CObjInstance** self, CObjInstance** other, Tgt target) : m_self(self), m_other(other) {
    m_more = WithIterator_Begin(&m_it, self, other, target.id) > 0;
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

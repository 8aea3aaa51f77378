// The machine's operations on values, case by case: each case leaves one
// value (or fails with the machine's message).
#include <gtest/gtest.h>

#include <functional>

#include "VM_TestSupport.h"

namespace {

// What a case should leave behind. The kind decides which field Check reads: REAL compares a
// number, TEXT a string, and ERROR the machine's whole message, word for word.
struct Expect {
  enum Kind { REAL, TEXT, ERROR } kind;
  double real = 0;
  std::string text;
  int64_t integer = 0;
};
// These three build the aggregate in field order, so a field added to Expect or moved within it
// has to be followed here.
Expect Real(double d) { return {Expect::REAL, d, "", 0}; }
Expect Text(const char* s) { return {Expect::TEXT, 0, s, 0}; }
Expect Error(const std::string& s) { return {Expect::ERROR, 0, s, 0}; }

// One row of a table. The build function appends bytecode to an empty Asm and, unless it is meant
// to fail, has to end with a single whole value (VT_V), because Check looks at the value's kind.
struct Case {
  const char* name;
  std::function<void(Asm&)> build;
  Expect expect;
};

// Assembles the case, runs it and compares the outcome. The code buffer belongs to the local Asm
// and the result to the local VMRun, so both have to outlive the comparisons. An ASSERT here
// leaves only Check, and the loop in the test goes on with the next case.
void Check(TestWorld& world, const Case& c) {
  Asm a;
  c.build(a);
  VMRun r;
  RunCode(world, a.Done(), &r);
  const ScriptValue& v = r.result;
  switch (c.expect.kind) {
    case Expect::ERROR: EXPECT_EQ(r.error, c.expect.text) << c.name; return;
    case Expect::REAL:
      // The error text is checked before the value, so a case that stopped unexpectedly shows the
      // machine's message rather than a mismatch of kinds.
      ASSERT_EQ(r.error, "") << c.name;
      ASSERT_EQ(v.Kind(), VALUE_REAL) << c.name;
      EXPECT_DOUBLE_EQ(v.real, c.expect.real) << c.name;
      return;
    case Expect::TEXT:
      ASSERT_EQ(r.error, "") << c.name;
      ASSERT_EQ(v.Kind(), VALUE_STRING) << c.name;
      // A string value may hold a null pointer, which is compared as the empty text.
      EXPECT_STREQ(v.str ? v.str : "", c.expect.text.c_str()) << c.name;
      return;
  }
}

// Gives each test its own world with the comparison tolerance at a known 1e-10, which several
// expected results depend on.
class VMValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.bytecode = true;
    Compare_SetEpsilon(1e-10);
    // Vu calls this built-in by its number, so a change in what is registered before it has to be
    // matched there.
    world.AddBuiltin("vm_undefined", 0, [](ScriptValue* result, TestInstance*, TestInstance*, int32_t, ScriptValue*) {
      Value_SetUndefined(result);
    });
  }
  // The tolerance is set outside the world object, so a test that changes it would otherwise pass
  // its setting on to the next one.
  void TearDown() override { Compare_SetEpsilon(1e-10); }
  TestWorld world;
};

// The type a binary operation leaves: .b for comparisons, .v with a .v
// operand, else the wider operand type (the left one when equally wide).
uint32_t ResultType(uint8_t op, uint32_t lt, uint32_t rt) {
  // A range test: the comparison opcodes have to stay in one run from OP_SLT to OP_SGT, with
  // OP_SEQ and OP_SNE inside it, or V would convert their results from the wrong type.
  if (op >= OP_SLT && op <= OP_SGT) return VT_B;
  // Sizes in bytes on the machine's stack: 16 for a whole value, 8 for a double or int64, 4 for
  // the rest. An int on the left (4) with a value on the right (16) gives VT_V; two equal widths
  // keep the left type.
  auto width = [](uint32_t t) { return t == VT_V ? 16 : (t == VT_D || t == VT_L) ? 8 : 4; };
  return width(rt) > width(lt) ? rt : lt;
}
// Left first, then right; the result made a whole value.
auto V(uint8_t op, std::function<void(Asm&)> left, uint32_t lt, std::function<void(Asm&)> right, uint32_t rt) {
  // Captures by copy, since the returned function runs later, after V's own parameters are gone.
  return [=](Asm& a) {
    left(a);
    right(a);
    // The right operand was pushed last and lies on top, so its type goes first in the instruction
    // word. The hand-built cases follow the same order: an int64 shifted by an int is Op(OP_SHL,
    // VT_I, VT_L).
    a.Op(op, rt, lt);
    uint32_t result = ResultType(op, lt, rt);
    if (result != VT_V) a.Op(OP_CONV, result, VT_V);
  };
}
// D, I, L and S push a bare typed operand, so the type given to V beside them has to match, as in
// I(2) with VT_I. Vd and Vs convert theirs to a whole value and go with VT_V.
auto D(double d) { return [=](Asm& a) { a.D(d); }; }
auto I(int32_t i) { return [=](Asm& a) { a.I(i); }; }
auto L(int64_t l) { return [=](Asm& a) { a.L(l); }; }
auto S(const char* s) { return [=](Asm& a) { a.S(s); }; }
auto Vd(double d) { return [=](Asm& a) { a.D(d).Op(OP_CONV, VT_D, VT_V); }; }
auto Vs(const char* s) { return [=](Asm& a) { a.S(s).Op(OP_CONV, VT_S, VT_V); }; }
// An undefined value, from the built-in the fixture adds (index 7).
auto Vu() {
  return [](Asm& a) { a.Call(7, 0); };
}

TEST_F(VMValuesTest, ArithmeticByTypePair) {
  // Numbers behind the less obvious rows: rem cuts its operands to integers, so 7.9 rem 2.0 is 7 /
  // 2 = 3 and 0.5 becomes a zero divisor. A 32-bit shift takes its count modulo 32, so 1 shl 33 is
  // 2, while a 64-bit shift by 64 or more empties the value, leaving 0, or -1 for a negative one
  // shifted right. The smallest int divided by -1 stays itself.
  const Case cases[] = {
      {"string + string", V(OP_ADD, Vs("ab"), VT_V, Vs("cd"), VT_V), Text("abcd")},
      {"string + real", V(OP_ADD, Vs("ab"), VT_V, Vd(1), VT_V), Error("DoAdd :: Execution Error")},
      {"3 * \"ab\"", V(OP_MUL, Vd(3), VT_V, Vs("ab"), VT_V), Text("ababab")},
      {"-1 * \"ab\"", V(OP_MUL, Vd(-1), VT_V, Vs("ab"), VT_V), Text("")},
      {"\"ab\" * 3", V(OP_MUL, Vs("ab"), VT_V, Vd(3), VT_V), Error("DoMul :: Execution Error")},
      {"string - real", V(OP_SUB, Vs("a"), VT_V, Vd(1), VT_V), Error("DoSub :: Execution Engine - Cannot operate on string type")},
      {"int - int wraps", V(OP_SUB, I(INT32_MIN), VT_I, I(1), VT_I), Real(2147483647.0)},
      {"1 / 1e-11", V(OP_DIV, Vd(1), VT_V, Vd(1e-11), VT_V), Error("DoDiv :: Divide by zero")},
      {"7 rem 0.5", V(OP_REM, Vd(7), VT_V, Vd(0.5), VT_V), Error("DoRem :: Divide by zero")},
      {"7.9 rem 2.0", V(OP_REM, Vd(7.9), VT_V, Vd(2.0), VT_V), Real(3)},
      {"int -7 rem 2", [](Asm& a) { a.I(-7).I(2).Op(OP_REM, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(-3)},
      {"-7.5 mod 2", V(OP_MOD, Vd(-7.5), VT_V, Vd(2), VT_V), Real(-1.5)},
      {"int -7 mod 2", [](Asm& a) { a.I(-7).I(2).Op(OP_MOD, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(-1)},
      {"int mod 0", [](Asm& a) { a.I(5).I(0).Op(OP_MOD, VT_I, VT_I); }, Error("DoMod :: Divide by zero")},
      {"int min div -1", [](Asm& a) { a.I(INT32_MIN).I(-1).Op(OP_DIV, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(INT32_MIN)},
      {"int min mod -1", [](Asm& a) { a.I(INT32_MIN).I(-1).Op(OP_MOD, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(0)},
      {"int / int truncates", [](Asm& a) { a.I(7).I(2).Op(OP_DIV, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(3)},
      {"real / int", V(OP_DIV, Vd(7), VT_V, I(2), VT_I), Real(3.5)},
      {"5.9 and 3.2", V(OP_AND, Vd(5.9), VT_V, Vd(3.2), VT_V), Real(1)},
      {"bool xor bool", [](Asm& a) { a.B(true).B(false).Op(OP_XOR, VT_B, VT_B).Op(OP_CONV, VT_B, VT_V); }, Real(1)},
      {"int 1 shl 33", [](Asm& a) { a.I(1).I(33).Op(OP_SHL, VT_I, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(2)},
      {"int64 1 shl 64", [](Asm& a) { a.L(1).I(64).Op(OP_SHL, VT_I, VT_L).Op(OP_CONV, VT_L, VT_V); }, Real(0)},
      {"int64 -8 shr 70", [](Asm& a) { a.L(-8).I(70).Op(OP_SHR, VT_I, VT_L).Op(OP_CONV, VT_L, VT_V); }, Real(-1)},
      {"int64 1 shl 40", [](Asm& a) { a.L(1).I(40).Op(OP_SHL, VT_I, VT_L).Op(OP_CONV, VT_L, VT_V); }, Real(1099511627776.0)},
      {"value int32 kind", [](Asm& a) { a.D(1).Op(OP_CONV, VT_D, VT_V).I(2).Op(OP_AND, VT_I, VT_V); }, Real(0)},
  };
  for (const Case& c : cases) Check(world, c);
}

// A count whose text cannot be held ends the game as out of memory; a count
// whose size wrapped round to a small block wrote past its end instead.
TEST_F(VMValuesTest, ARepeatTooLongForMemoryEndsAsOutOfMemory) {
  // Runs in a child process, because the machine is expected to exit. The count 2^62 times 4
  // characters is 2^64 bytes, which is 0 in a 64-bit size.
  EXPECT_EXIT(
      {
        Asm a;
        a.L(int64_t(1) << 62).Op(OP_CONV, VT_L, VT_V).S("abcd").Op(OP_CONV, VT_S, VT_V).Op(OP_MUL, VT_V, VT_V);
        VMRun r;
        RunCode(world, a.Done(), &r);
      },
      ::testing::ExitedWithCode(255), "Out of Memory");
}

TEST_F(VMValuesTest, ComparisonsWithTheTolerance) {
  auto sum = [](Asm& a) { a.D(0.1).D(0.2).Op(OP_ADD, VT_D, VT_D); };
  // The sum of 0.1 and 0.2 misses 0.3 by about 5.6e-17, and 1.00000000001 exceeds 1 by 1e-11, both
  // within 1e-10, so each pair counts as equal. The smallest int against 1 catches a comparison
  // made by subtracting, which would wrap to 2147483647 and report greater.
  const Case cases[] = {
      {"0.1 + 0.2 == 0.3", V(OP_SEQ, sum, VT_D, D(0.3), VT_D), Real(1)},
      {"1.00000000001 > 1", V(OP_SGT, D(1.00000000001), VT_D, D(1), VT_D), Real(0)},
      {"undefined == undefined", V(OP_SEQ, Vu(), VT_V, Vu(), VT_V), Real(1)},
      {"undefined != 0", V(OP_SNE, Vu(), VT_V, Vd(0), VT_V), Real(1)},
      {"undefined == 0", V(OP_SEQ, Vu(), VT_V, Vd(0), VT_V), Real(0)},
      {"\"a\" < \"b\"", V(OP_SLT, S("a"), VT_S, S("b"), VT_S), Real(1)},
      {"\"b\" < \"a\"", V(OP_SLT, S("b"), VT_S, S("a"), VT_S), Real(0)},
      {"null < \"a\" is false", V(OP_SLT, S(""), VT_S, S("a"), VT_S), Real(0)},
      {"null > \"a\" is true", V(OP_SGT, S(""), VT_S, S("a"), VT_S), Real(1)},
      {"null == null", V(OP_SEQ, S(""), VT_S, S(""), VT_S), Real(1)},
      {"int min > 1 is false", V(OP_SGT, I(INT32_MIN), VT_I, I(1), VT_I), Real(0)},
      {"int64 compare", V(OP_SLT, L(INT64_MIN), VT_L, L(1), VT_L), Real(1)},
      {"string with real", V(OP_SEQ, S("1"), VT_S, D(1), VT_D), Error("DoSet :: Invalid comparison type")},
  };
  for (const Case& c : cases) Check(world, c);
  // Comes after the loop, whose rows need the tolerance. With none, the same sum has to differ
  // from 0.3.
  Compare_SetEpsilon(0);
  Check(world, {"0.1 + 0.2 == 0.3 exactly", V(OP_SEQ, sum, VT_D, D(0.3), VT_D), Real(0)});
}

TEST_F(VMValuesTest, Conversions) {
  // Converts once to the type under test and then to a whole value for Check; the second step is
  // left out when the first already gave one.
  auto conv = [](std::function<void(Asm&)> push, uint32_t from, uint32_t to) {
    return [=](Asm& a) {
      push(a);
      a.Op(OP_CONV, from, to);
      if (to != VT_V) a.Op(OP_CONV, to, VT_V);
    };
  };
  // A number is true only above one half, so 0.5 and -3 both give 0. Text converts to int by its
  // leading digits, and numbers out of range stop at the nearest int limit.
  const Case cases[] = {
      {"0.5 to bool", conv(D(0.5), VT_D, VT_B), Real(0)},
      {"0.51 to bool", conv(D(0.51), VT_D, VT_B), Real(1)},
      {"-3 to bool", conv(I(-3), VT_I, VT_B), Real(0)},
      {"\"true\" to bool", conv(S("true"), VT_S, VT_B), Real(1)},
      {"\"True\" to bool", conv(S("True"), VT_S, VT_B), Real(0)},
      {"\"12ab\" to int", conv(S("12ab"), VT_S, VT_I), Real(12)},
      {"big text to int", conv(S("99999999999"), VT_S, VT_I), Real(2147483647)},
      {"small text to int", conv(S("-99999999999"), VT_S, VT_I), Real(-2147483648.0)},
      {"2.5 to string", conv(D(2.5), VT_D, VT_S), Text("2.5")},
      {"int64 to string", conv(L(5000000000LL), VT_L, VT_S), Text("5000000000")},
      {"bool to string", [](Asm& a) { a.B(true).Op(OP_CONV, VT_B, VT_S).Op(OP_CONV, VT_S, VT_V); }, Text("true")},
      {"undefined to real", conv(Vu(), VT_V, VT_D), Real(0)},
      {"1e10 to int saturates", conv(D(1e10), VT_D, VT_I), Real(2147483647)},
      {"int to int", [](Asm& a) { a.I(1).Op(OP_CONV, VT_I, VT_I); }, Error("DoConv :: Execution Error")},
      // push.f takes 4 bytes: the integer under it is still whole.
      {"push.f is 4 bytes", [](Asm& a) { a.E(9).F(1.5f).Op(OP_CONV, VT_F, VT_V).Op(OP_POPZ, VT_V).Op(OP_CONV, VT_I, VT_V); },
       Real(9)},
      {"float to value", [](Asm& a) { a.F(1.5f).Op(OP_CONV, VT_F, VT_V); }, Real(1.5)},
  };
  for (const Case& c : cases) Check(world, c);
}

TEST_F(VMValuesTest, NegNotAndVariables) {
  // The id is handed out by the world, so the cases capture it and the missing-local message is
  // built from it.
  const int32_t x = world.VariableId("vm_x");
  // Not flips a bool but inverts the bits of an int, so 0 becomes -1. The missing local comes
  // after a case that wrote the same id, so it also shows that locals end with their run.
  const Case cases[] = {
      {"neg int", [](Asm& a) { a.I(5).Op(OP_NEG, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(-5)},
      {"not bool", [](Asm& a) { a.B(false).Op(OP_NOT, VT_B).Op(OP_CONV, VT_B, VT_V); }, Real(1)},
      {"not int", [](Asm& a) { a.I(0).Op(OP_NOT, VT_I).Op(OP_CONV, VT_I, VT_V); }, Real(-1)},
      {"neg string", [](Asm& a) { a.S("a").Op(OP_NEG, VT_S); }, Error("DoNeg :: Execution Engine - Cannot operate on string type")},
      {"neg value", [](Asm& a) { a.D(2.5).Op(OP_CONV, VT_D, VT_V).Op(OP_NEG, VT_V); }, Real(-2.5)},
      {"read through noone", [=](Asm& a) { a.Var(-4, x); }, Error("Unable to find any instance for object index '-4' name '<undefined>'")},
      {"write through all", [=](Asm& a) { a.E(1).Store(-3, x, VT_I); }, Error("Pop :: Execution Error - Variable references invalid object (-3).vm_x")},
      {"bool stored as real", [=](Asm& a) { a.B(true).Store(-1, x, VT_B).Var(-1, x); }, Real(1)},
      {"string stored", [=](Asm& a) { a.S("kept").Store(-1, x, VT_S).Var(-1, x); }, Text("kept")},
      {"local written and read", [=](Asm& a) { a.E(4).Store(-7, x, VT_I).Var(-7, x); }, Real(4)},
      {"missing local", [=](Asm& a) { a.Var(-7, x); }, Error("Push :: Execution Error - Variable Get -7.vm_x(" + std::to_string(x) + ", -2147483648)")},
      {"read-only variable", [](Asm& a) { a.E(1).Store(-1, 2, VT_I); }, Error("Pop :: Execution Error - Variable set failed id - read only variable?")},
  };
  // RunCode adds a new instance for each case, so a variable stored by one row is not there for
  // the next to read.
  for (const Case& c : cases) Check(world, c);
}

}  // namespace

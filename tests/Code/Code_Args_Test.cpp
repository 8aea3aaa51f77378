/*
 * Checks how a built-in's arguments become C++ values and how their count and kinds are tested.
 * One registered routine runs five readers over the same argument and stores the answers in a
 * shared record. The fixture clears the log before each such call, so record and log both describe
 * the latest one. The last test calls the argument check directly instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Code/Code_Args.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_TestSupport.h"

namespace {

// The built-in the readers run in, so the messages carry its name.
struct Probe {
  int32_t i;
  intptr_t ip;
  double r;
  const char* s;
  int32_t rounded;
};
Probe g_probe;

void F_Probe(ScriptValue*, CObjInstance*, CObjInstance*, int, ScriptValue* args) {
  g_probe.i = Arg_GetInt(args, 0);
  g_probe.ip = Arg_GetIntOrPtr(args, 0);
  g_probe.r = Arg_GetReal(args, 0);
  g_probe.s = Arg_GetString(args, 0);
  g_probe.rounded = Arg_GetIntRounded(args, 0);
}

}  // namespace

class ArgumentReaders : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Code_Function_Add("probe_builtin", F_Probe, 1);
    Code_Function_Find("probe_builtin", &index);
  }
  void TearDown() override {
    Code_Function_Free();
    CoreTest::TearDown();
  }
  // The argument is passed on as a pointer to this by-value parameter; a caller that made a string
  // still releases its own afterwards.
  void Run(ScriptValue v) {
    ClearErrors();
    ScriptValue* args[] = {&v};
    ScriptValue res = Value_MakeUndefined();
    VM_CallBuiltin(nullptr, nullptr, &res, 1, index, args);
  }
  int index = -1;
};

TEST_F(ArgumentReaders, NumbersPointersAndStrings) {
  // The integer readers cut -7.9 toward zero to -7, while the rounding one gives -8. Comparing the
  // whole log shows that only the string reader complained.
  Run(Value_MakeReal(-7.9));
  EXPECT_EQ(g_probe.i, -7);
  EXPECT_EQ(g_probe.ip, -7);
  EXPECT_EQ(g_probe.r, -7.9);
  EXPECT_EQ(g_probe.rounded, -8);
  EXPECT_EQ(g_probe.s, nullptr);
  EXPECT_EQ(log, "ERROR!!! :: ERROR\n\nprobe_builtin argument 1 incorrect type expecting a String\n");

  ScriptValue big = Value_MakeUndefined();
  Value_SetInt64(&big, INT64_C(0x123456789));
  Run(big);
  // The plain integer reader keeps the low 32 bits, so 0x123456789 loses its leading 1.
  EXPECT_EQ(g_probe.i, 0x23456789);
  EXPECT_EQ(g_probe.ip, INT64_C(0x123456789));  // handles keep all their bits
  EXPECT_EQ(g_probe.r, static_cast<double>(INT64_C(0x123456789)));

  // A pointer above 4 GB comes back whole through the pointer reader only.
  ScriptValue p = Value_MakeUndefined();
  Value_SetPointer(&p, reinterpret_cast<void*>(UINT64_C(0x00007F0012345678)));
  Run(p);
  EXPECT_EQ(g_probe.ip, INT64_C(0x00007F0012345678));
  EXPECT_EQ(g_probe.i, 0);
  EXPECT_TRUE(LogHas(log, "probe_builtin argument 1 incorrect type expecting a Number\n"));

  ScriptValue s = MakeString("txt");
  Run(s);
  // On a string the pointer reader falls back to -1, while the integer and real readers give 0.
  EXPECT_EQ(g_probe.ip, -1);
  EXPECT_TRUE(LogHas(log, "probe_builtin argument 1 incorrect type expecting a Number or Pointer\n"));
  EXPECT_EQ(g_probe.i, 0);
  EXPECT_EQ(g_probe.r, 0);
  ReleaseValue(&s);

  Run(Value_MakeReal(std::numeric_limits<double>::quiet_NaN()));
  // NaN has no integer value; each reader yields the smallest integer of its width.
  EXPECT_EQ(g_probe.i, INT32_MIN);
  EXPECT_EQ(g_probe.ip, INT64_MIN);
  // Reports of argument kinds are never fatal.
  EXPECT_FALSE(Value_Error_RunAborted());
}

TEST_F(ArgumentReaders, BuiltinCheckArgsCountsAndWholeKindWords) {
  ScriptValue args[2] = {Value_MakeReal(1), MakeString("x")};
  EXPECT_TRUE(Builtin_CheckArgs(2, args, {VALUE_REAL, VALUE_STRING}));
  EXPECT_TRUE(log.empty());

  EXPECT_FALSE(Builtin_CheckArgs(1, args, {VALUE_REAL, VALUE_STRING}));
  EXPECT_EQ(log, "ERROR!!! :: ERROR\n\nIllegal argument count\n");

  ClearErrors();
  EXPECT_FALSE(Builtin_CheckArgs(2, args, {VALUE_REAL, VALUE_REAL}));
  EXPECT_EQ(log, "ERROR!!! :: ERROR\n\nIllegal argument type\n");

  // A real carrying a nested-list mark is not a plain real.
  ClearErrors();
  // The mark is added to the kind word, which then no longer equals VALUE_REAL as a whole.
  args[0].kind |= VALUE_NESTED_LIST;
  EXPECT_FALSE(Builtin_CheckArgs(2, args, {VALUE_REAL, VALUE_STRING}));
  EXPECT_TRUE(LogHas(log, "Illegal argument type"));
  EXPECT_FALSE(Value_Error_RunAborted());
  ReleaseValue(&args[1]);
}

// The pre-decoded steps of a code buffer: made only for code that passes the
// stack check, and run to the same result as the words.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Code/VM_Decode.h"
#include "Code/VM_Internal.h"
#include "VM_TestSupport.h"

namespace {

TEST(VMDecodeTest, StepsOnlyForCodeThatPassesTheStackCheck) {
  TestWorld world;
  world.bytecode = true;
  constexpr int32_t kLocal = 7;
  // local = 4; local = local + 1 (one step); the local is the result.
  auto build = [&](Asm& a) {
    a.E(4).Store(TARGET_LOCAL, kLocal, VT_I);
    const int32_t fused = a.Here();
    a.Var(TARGET_LOCAL, kLocal).E(1).Op(OP_ADD, VT_I, VT_V).Store(TARGET_LOCAL, kLocal, VT_V);
    a.Var(TARGET_LOCAL, kLocal);
    return fused;
  };
  Asm sound;
  const int32_t fused = build(sound);
  VMRun r;
  RunCode(world, sound.Done(), &r);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.result.real, 5);
  const VMStep* steps = VM_DecodedSteps(sound.Done());
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(steps[fused / 4].kind, VMS_VAR_ADD_STORE);
  EXPECT_EQ(steps[sound.Here() / 4].kind, VMS_END);

  // The same with pops past the bottom of the stack at the end: the check
  // refuses it, so it gets no steps and its words alone run.
  Asm damaged;
  build(damaged);
  damaged.Op(OP_POPZ, VT_V).Op(OP_POPZ, VT_V);
  char error[256];
  ASSERT_FALSE(VM_CheckStack(damaged.Done(), error, sizeof error, true));
  steps = VM_DecodedSteps(damaged.Done());
  ASSERT_NE(steps, nullptr);
  for (int32_t at = 0; at < damaged.Here(); at += 4) EXPECT_EQ(steps[at / 4].kind, VMS_WORD) << at;
}

TEST(VMDecodeTest, ComparisonStepsAnswerAsTheComparisons) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double differences[] = {0, -0.0, 1e-11, -1e-11, 1e-10, -1e-10, 2e-10, -2e-10, 0.5, -0.5, 3, -3, inf, -inf, nan};
  const double tolerances[] = {0, 1e-10, 0.5, 0.999};
  for (uint32_t op = OP_SLT; op <= OP_SGT; ++op)
    for (double e : tolerances)
      for (double d : differences)
        EXPECT_EQ(VM_CompareByMask(VM_CompareMask(op), d, e), VM_CompareDifference(op, d, e))
            << VM_OpcodeName(op) << " " << d << " within " << e;
}

// A loop of real arithmetic runs whole as a region (VM_Block.h), a for
// loop and a while loop whose test is an expression: the same result, branch
// count and message pumps as the instructions one by one (which the
// debugger's hook sees, each of them).
TEST(VMDecodeTest, ALoopRegionCountsBranchesAndPumpsAsTheInstructions) {
  struct Case {
    const char* source;
    double result;
    int iterations;
    int perIteration;       // instructions
  } cases[] = {
      {"var i, s; s = 0; for (i = 0; i < 10000; i += 1) { s = s + i * 2 - 1 } return s", 99980000, 10000, 17},
      {"var s, j; s = 0; j = 0; while (s < 7500.25) { s = s + 0.75; j += 1 } return j", 10001, 10001, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TestWorld world;
    world.bytecode = true;
    TestUnit unit;
    unit.kind = 1;
    unit.text = c.source;
    ASSERT_TRUE(world.Compile(&unit)) << world.errorText;
    ASSERT_NE(unit.bytecode, nullptr);
    const VMStep* steps = VM_DecodedSteps(unit.bytecode);
    ASSERT_NE(steps, nullptr);
    int regions = 0;
    for (int32_t at = 0; at < unit.bytecode->length; at += 4) regions += steps[at / 4].kind == VMS_REGION;
    ASSERT_EQ(regions, 1);

    static int pumps = 0, hooks = 0;
    struct Outcome {
      double result;
      uint32_t branches;
      int pumps, hooks;
    };
    auto run = [&](bool debugger) {
      pumps = hooks = 0;
      VM_SetMessagePump([] { ++pumps; });
      VM_SetDebugHook(debugger, [](VMFrame*) { ++hooks; });
      VM_SetBranchCount(4093);  // the first pump three branches away
      VMRun r;
      RunCode(world, unit.bytecode, &r);
      VM_SetDebugHook(false, nullptr);
      VM_SetMessagePump(nullptr);
      EXPECT_EQ(r.error, "");
      return Outcome{r.result.real, VM_BranchCount - 4093, pumps, hooks};
    };
    const Outcome fast = run(false), plain = run(true);
    const uint32_t branches = 2u * static_cast<uint32_t>(c.iterations) + 1u;  // bf and b each time, the last bf
    const int expectedPumps = static_cast<int>((4093 + branches) / 4096 - 4093 / 4096);
    for (const Outcome& o : {fast, plain}) {
      EXPECT_EQ(o.result, c.result);
      EXPECT_EQ(o.branches, branches);
      EXPECT_EQ(o.pumps, expectedPumps);
    }
    EXPECT_EQ(fast.hooks, 0);
    // Every instruction: four before the loop, each iteration's, the last
    // test's four and the two of the return.
    EXPECT_EQ(plain.hooks, 4 + c.perIteration * c.iterations + 4 + 2);
  }
}

}  // namespace

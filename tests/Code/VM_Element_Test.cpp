// The element steps of local arrays (reads, reads added into a variable,
// stores, by indices in plain variables): every program gives the same
// output, error and outcome with the steps as with the words alone (the
// debugger's way, which never takes a step).
#include <gtest/gtest.h>

#include <string>

#include "Code/VM_Block.h"
#include "Code/VM_Decode.h"
#include "Code/VM_Exec.h"
#include "VM_TestSupport.h"

namespace {

struct Outcome {
  // The error stays empty unless the run stopped.
  std::string output, error;
  bool ok = false;
  unsigned steps = 0;  // the element steps the program's code has (kStore..)
};
// Separate bits, so one case can ask for several steps: kStore | kReadAdd is 5.
constexpr unsigned kStore = 1, kRead = 2, kReadAdd = 4;

// Runs the source in a fresh world, with the steps or with the words alone, then scans the
// bytecode of the last unit run for element steps. The scan happens in both modes, but only the
// result of the stepped run is checked for them.
Outcome RunProgram(const std::string& source, bool wordsOnly) {
  TestWorld world;
  world.bytecode = true;
  // The script has its own code, which the scan below does not visit, so the case that calls
  // scr_put asks for 0 steps.
  world.AddScript("scr_put", "var a; a[argument0, argument1] = argument2; return a[argument0, argument1] * 2");
  Outcome out;
  VM_SetDebugHook(wordsOnly, nullptr);  // without a hook: only the words run
  out.ok = world.Run(source);
  // The hook setting belongs to no world, so it is put back here; left on, it would make the
  // following runs use the words alone too.
  VM_SetDebugHook(false, nullptr);
  out.output = world.output;
  out.error = world.stopped ? world.errorText : "";
  // There may be no unit, or a unit without bytecode; both leave the step bits at 0 instead of
  // failing here.
  const VMBuffer* code = world.runUnits.empty() ? nullptr : world.runUnits.back()->bytecode;
  if (const VMStep* steps = code ? VM_DecodedSteps(code) : nullptr) {
    // Offsets are in bytes and there is one step entry for each 4-byte word, so offset 8 is
    // steps[2].
    for (int32_t at = 0; at < code->length; at += 4) {
      // (A block or region may start there: the step it would have.)
      const VMStep* s = VM_PlainStep(steps, &steps[at / 4]);
      if (s->kind == VMS_ELEMENT_STORE) out.steps |= kStore;
      if (s->kind == VMS_ELEMENT_READ) out.steps |= kRead;
      if (s->kind == VMS_ELEMENT_READ_ADD) out.steps |= kReadAdd;
    }
  }
  return out;
}

struct Case {
  const char* name;
  const char* source;
  unsigned steps;        // the element steps it must have
  const char* expected;  // its output when known here (null: only the same on both)
};

// Expected outputs can be worked out by hand. The first case sums 20 elements: 300 from i * 10, 40
// from j and 5 from the quarters, giving 345. The second reads 7.5, 6, 4.5, 3, 1.5, 0 and doubles
// the sum before each addition, so s goes 7.5, 21, 46.5, 96, 193.5, 387; a wrong order of reads
// would change it. In the case with instance and global variables, total is 1 + 4 and global.g is
// 1 + 5, together 11.
const Case kCases[] = {
    {"fill and sum by two indices",
     "var a, i, j, s; for (i = 0; i < 4; i += 1) for (j = 0; j < 5; j += 1) a[i, j] = i * 10 + j + 0.25;"
     "s = 0; for (i = 0; i < 4; i += 1) for (j = 0; j < 5; j += 1) s += a[i, j]; show_debug_message(s)",
     kStore | kReadAdd, "345\n"},
    {"one index, read into a local",
     "var a, i, s, t; for (i = 0; i < 6; i += 1) a[i] = i * 1.5;"
     "s = 0; for (i = 5; i >= 0; i -= 1) { t = a[i]; s = s * 2 + t } show_debug_message(s)",
     kStore | kRead, "387\n"},
    {"fractions truncate toward zero",
     "var a, i, j; i = 1.75; j = -0.5; a[i, j] = 3; a[j] = 4; show_debug_message(a[1, 0]); show_debug_message(a[0]);"
     "i = 31999.5; a[i] = 5; show_debug_message(a[31999]); show_debug_message(a[i])",
     kStore | kRead, "3\n4\n5\n5\n"},
    {"texts in elements",
     "var a, i, s; i = 2; a[i] = \"x\"; a[i + 1] = \"y\"; s = \"<\"; s += a[i]; s += a[i + 1]; show_debug_message(s);"
     "s = 1; a[i] = 2; s += a[i]; show_debug_message(s); a[i] = \"z\"; show_debug_message(a[i])",
     kStore | kReadAdd | kRead, "<xy\n3\nz\n"},
    {"a copy is written apart",
     "var a, b, i, j; i = 1; j = 2; a[i, j] = 5; b = a; b[i, j] = 6;"
     "show_debug_message(string(a[i, j]) + \" \" + string(b[i, j])); a[i, j] = 7;"
     "show_debug_message(string(a[i, j]) + \" \" + string(b[i, j]))",
     kStore | kRead, "5 6\n7 6\n"},
    {"an array as an element (its owner still writes it in place)",
     "var a, b, c, i; i = 1; b[0] = 9; a[i] = b; b[0] = 8; c = a[i]; show_debug_message(c[0]); show_debug_message(b[0])",
     kStore | kRead, "8\n8\n"},
    {"gaps read real 0",
     "var a, i; i = 0; a[i] = 1; i = 3; a[i] = 2; i = 2; show_debug_message(a[i]); i = 40; a[i] = 3; i = 39;"
     "show_debug_message(a[i]); i = 1; j = 0; a[i, j] = 6; show_debug_message(a[i, j])",
     kStore | kRead, "0\n0\n6\n"},
    {"indices and sums in instance and global variables",
     "var a; ii = 2; jj = 1; a[ii, jj] = 4; a[jj] = 5; total = 1; total += a[ii, jj]; global.g = 1;"
     "global.g += a[jj]; show_debug_message(total + global.g)",
     kStore | kReadAdd, "11\n"},
    {"a local that holds no array becomes one",
     "var a, i; a = 5; i = 1; a[i] = 2; show_debug_message(a[i]); show_debug_message(a[0])", kStore | kRead, "2\n0\n"},
    {"a script's local by its arguments", "show_debug_message(scr_put(1, 2, 3))", 0, "6\n"},
    {"a NaN index is 0",
     "var a, i; a[0] = 7; i = real(\"nan\"); show_debug_message(a[i]); a[i] = 8; show_debug_message(a[0])", kStore | kRead,
     "7\n8\n"},
    {"an index that is a text", "var a, k; a[0] = 1; k = \"0\"; show_debug_message(a[k])", kRead, "1\n"},
    // Errors, the run stopping where the words stop it.
    {"reading past the end in a loop",
     "var a, i, s; for (i = 0; i < 3; i += 1) a[i] = i; s = 0; for (i = 0; i < 5; i += 1) { s += a[i]; "
     "show_debug_message(s) }",
     kStore | kReadAdd, nullptr},
    {"reading past the last row", "var a, i, j; a[0, 0] = 1; i = 1; j = 0; show_debug_message(a[i, j])", kRead, nullptr},
    {"indexing a local never set", "var a, i, v; i = 0; v = a[i]", kRead, nullptr},
    {"an index of 32000", "var a, i; i = 32000; a[i] = 1", kStore, nullptr},
    {"a second index of 32000", "var a, i, j; i = 0; j = 32000.5; a[i, j] = 1", kStore, nullptr},
    {"a negative index", "var a, i; a[0] = 1; i = -1; show_debug_message(a[i])", kRead, nullptr},
    {"an infinite index", "var a, i; a[0] = 1; i = real(\"inf\"); show_debug_message(a[i])", kRead, nullptr},
    {"an index never set", "var a, k; a[k] = 1", kStore, nullptr},
    {"adding a real to a text", "var a, s, i; i = 0; a[i] = 1; s = \"t\"; s += a[i]; show_debug_message(s)",
     kStore | kReadAdd, nullptr},
};

// Runs every case twice, in separate worlds, and compares output, error and outcome. Agreement
// alone would also hold if both runs were wrong in the same way or if no step had been made, so
// the step bits and the known outputs are checked as well.
TEST(VMElementSteps, GiveWhatTheWordsGive) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome steps = RunProgram(c.source, false);
    const Outcome words = RunProgram(c.source, true);
    EXPECT_EQ(steps.output, words.output);
    EXPECT_EQ(steps.error, words.error);
    EXPECT_EQ(steps.ok, words.ok);
    // Masking lets the code have more kinds of step than the case names: a case that asks for 5
    // passes with 7 but fails with 1, where the read-add step is absent.
    EXPECT_EQ(steps.steps & c.steps, c.steps) << "the element steps were not made";
    if (c.expected) {
      EXPECT_EQ(steps.output, c.expected);
      EXPECT_EQ(steps.error, "");
    } else {
      // A case without an expected output must also end in an error. A new case that runs to its
      // end therefore needs its output written in the table, even if comparing the two runs would
      // be enough.
      EXPECT_NE(steps.error, "") << "no error: " << steps.output;
    }
  }
}

}  // namespace

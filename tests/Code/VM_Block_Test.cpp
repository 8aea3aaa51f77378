// Block programs and regions (VM_Block.h): every program gives the same
// output, error and outcome as the words alone (the debugger's way, which
// never takes a step), for the operators on each pair of operand types,
// errors in the middle of a loop, values of other kinds met where reals ran
// before, locals first written inside a loop, and elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/VM_Block.h"
#include "Code/VM_Decode.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "VM_TestSupport.h"

namespace {

struct Outcome {
  std::string output, error;
  bool ok = false;
  bool compiled = true;
  int blocks = 0, regions = 0;  // in the last unit's steps
};

Outcome RunProgram(const std::string& source, bool wordsOnly) {
  TestWorld world;
  world.bytecode = true;
  Outcome out;
  VM_SetDebugHook(wordsOnly, nullptr);  // without a hook: only the words run
  out.ok = world.Run(source);
  VM_SetDebugHook(false, nullptr);
  out.output = world.output;
  out.error = world.stopped ? world.errorText : "";
  out.compiled = world.errorText.rfind("Error in code", 0) != 0;
  const VMBuffer* code = world.runUnits.empty() ? nullptr : world.runUnits.back()->bytecode;
  if (const VMStep* steps = code ? VM_DecodedSteps(code) : nullptr) {
    for (int32_t at = 0; at < code->length; at += 4) {
      out.blocks += steps[at / 4].kind == VMS_BLOCK;
      out.regions += steps[at / 4].kind == VMS_REGION;
    }
  }
  return out;
}

void ExpectSame(const std::string& source, const char* expected = nullptr) {
  SCOPED_TRACE(source);
  const Outcome fast = RunProgram(source, false);
  const Outcome words = RunProgram(source, true);
  EXPECT_EQ(fast.output, words.output);
  EXPECT_EQ(fast.error, words.error);
  EXPECT_EQ(fast.ok, words.ok);
  EXPECT_TRUE(fast.compiled) << fast.error;
  if (expected) {
    EXPECT_EQ(fast.output, expected);
  }
}

// Each binary operator on each pair of operand kinds the compiler makes
// (a local with a local, with an integer constant either side, with a real
// constant), on whole, fractional, negative and large values, computed in
// a loop (a region) into an array and listed after it.
TEST(VMBlockTest, OperatorsOnEveryPairOfOperandsAsTheWords) {
  const char* ops[] = {"+", "-", "*", "/", "div", "mod", "&", "|", "^", "<<", ">>", "<", "<=", "==", "!=", ">=", ">",
                       "&&", "||", "^^"};
  const char* values[] = {"7", "-7", "2.5", "-0.75", "3000000000", "0.1 + 0.2", "1", "0"};
  for (const char* op : ops) {
    std::string source = "var a, b, r, i, k, n; n = 0;";
    int count = 0;
    for (const char* x : values) {
      for (const char* y : values) {
        const std::string by = std::string(y) == "0" ? "1" : y;  // no division by zero here (the next test)
        source += "a = " + std::string(x) + "; b = " + by + ";";
        source += "for (i = 0; i < 2; i += 1) { r[n] = a " + std::string(op) + " b; r[n + 1] = a " + op + " 3;";
        source += " r[n + 2] = 5 " + std::string(op) + " b; r[n + 3] = a " + op + " 2.25; }";
        source += "n += 4;";
        count += 4;
      }
    }
    source += "for (k = 0; k < n; k += 1) show_debug_message(r[k])";
    SCOPED_TRACE(op);
    const Outcome fast = RunProgram(source, false);
    ExpectSame(source);
    EXPECT_GT(fast.regions, 0) << "no region";
  }
}

// The same on hand-made bytecode, for the item types the compiler never
// pairs: every binary operation and comparison on every pair of .v (a real
// in a local), .d, .i and .b items, one block from the start to the store
// of the result, which is shown.
TEST(VMBlockTest, EveryOperationOnEveryPairOfItemTypesAsTheWords) {
  constexpr int32_t kA = 100001, kB = 100002, kR = 100003;
  const uint8_t ops[] = {OP_MUL, OP_DIV, OP_REM, OP_MOD, OP_ADD, OP_SUB, OP_AND, OP_OR, OP_XOR,
                         OP_SHL, OP_SHR, OP_SLT, OP_SLE, OP_SEQ, OP_SNE, OP_SGE, OP_SGT};
  const uint32_t types[] = {VT_V, VT_D, VT_I, VT_B};
  const double pairs[][2] = {{7.5, 2}, {-7, 2}, {5, 0}, {-0.75, -3}, {3000000000.0, 7}, {1, 1}, {0.5, 0.25}, {-9, 70}};
  auto run = [&](const VMBuffer* code, bool wordsOnly) {
    TestWorld world;
    world.bytecode = true;
    VMRun r;
    VM_SetDebugHook(wordsOnly, nullptr);
    RunCode(world, code, &r);
    VM_SetDebugHook(false, nullptr);
    return world.output + "|" + r.error + (r.ok ? "|ok" : "|failed");
  };
  auto push = [](Asm& a, uint32_t type, double v, int32_t local) {
    switch (type) {
      case VT_V: a.Var(TARGET_LOCAL, local); break;
      case VT_D: a.D(v); break;
      case VT_I: a.I(static_cast<int32_t>(v)); break;
      default: a.B(v != 0); break;
    }
  };
  int blocks = 0;
  for (uint8_t op : ops) {
    const bool compare = op >= OP_SLT && op <= OP_SGT;
    for (uint32_t left : types) {
      for (uint32_t right : types) {
        uint32_t result = compare ? VT_B : (left == VT_V || right == VT_V) ? VT_V : (left == VT_B && right == VT_B) ? VT_B
                                   : (left == VT_D || right == VT_D) ? VT_D : VT_I;
        for (const auto& p : pairs) {
          Asm a;
          a.D(p[0]).Store(TARGET_LOCAL, kA, VT_D).D(p[1]).Store(TARGET_LOCAL, kB, VT_D);
          push(a, left, p[0], kA);
          push(a, right, p[1], kB);
          a.Op(op, right, left).Store(TARGET_LOCAL, kR, result);
          a.Var(TARGET_LOCAL, kR).Call(0, 1).Op(OP_POPZ, VT_V);
          const VMBuffer* code = a.Done();
          SCOPED_TRACE(std::string(VM_OpcodeName(op)) + VM_TypeName(right) + VM_TypeName(left) + " of " +
                       std::to_string(p[0]) + " and " + std::to_string(p[1]));
          EXPECT_EQ(run(code, false), run(code, true));
          if (const VMStep* steps = VM_DecodedSteps(code)) blocks += steps[0].kind == VMS_BLOCK;
        }
      }
    }
  }
  EXPECT_GT(blocks, 1000) << "the operations did not run as blocks";
}

struct Case {
  const char* name;
  const char* source;
  const char* expected;  // its output when known here (null: only the same on both)
};

const Case kCases[] = {
    // Errors where the words stop, in the middle of a region's loop.
    {"division by zero", "var i, s; s = 0; for (i = 3; i >= -1; i -= 1) s += 12 / i; show_debug_message(s)", nullptr},
    {"mod by zero", "var i, s; s = 0; for (i = 3; i >= -1; i -= 1) s += 12 mod i; show_debug_message(s)", nullptr},
    {"integer division by a fraction", "var i, s; s = 0; for (i = 2; i >= 0; i -= 0.5) s += 12 div i", nullptr},
    {"an index out of range",
     "var a, i; for (i = 0; i < 32005; i += 1) a[i] = i; show_debug_message(a[31999])", nullptr},
    {"an index below 0", "var a, i; for (i = 3; i > -3; i -= 1) a[i] = i; show_debug_message(a[1])", nullptr},
    {"a text added to a real", "var i, s, t; s = 0; t = 1; for (i = 0; i < 5; i += 1) { s = s + t; if (i == 2) t = \"x\" }",
     nullptr},
    // Values of other kinds where reals ran before: the block stops there
    // and the words go on (again and again: the stop becomes the block's end).
    {"a text read in a loop",
     "var i, s, t, n; n = 0; for (i = 0; i < 60; i += 1) { t = \"ab\"; if (i > 30) t = i; s = t; n += 1 }"
     "show_debug_message(s); show_debug_message(n)",
     "59\n60\n"},
    {"texts stored over reals in a region",
     "var i, s; s = 0; for (i = 0; i < 40; i += 1) { s = i * 2; if (i == 39) s = \"end\" } show_debug_message(s)",
     "end\n"},
    // Locals first written inside a loop, and a loop that runs no time.
    {"a local written only in the loop",
     "var i, a, b; for (i = 0; i < 3; i += 1) { a = i * 10; b = a + 1 } show_debug_message(a + b)", "41\n"},
    {"a loop that never runs leaves its local unwritten", "var i, a; for (i = 0; i < 0; i += 1) a = 5; show_debug_message(a)",
     nullptr},
    {"a local read before the loop writes it", "var i, a; for (i = 0; i < 3; i += 1) { a = a + 1 }", nullptr},
    {"nested loops and a loop's locals after it",
     "var i, j, s, m; s = 0; for (i = 0; i < 20; i += 1) { for (j = i; j < 20; j += 3) { s = s + i * j; m = j } }"
     "show_debug_message(s); show_debug_message(m); show_debug_message(string(i) + \" \" + string(j))",
     nullptr},
    {"while and do until with bools",
     "var i, s, ok; i = 0; s = 0; ok = true; while (ok && i < 100) { i += 1; s = s + (i mod 3 == 0) + (i > 50 ^^ i < 60);"
     " ok = !(i >= 77) } do { i -= 7 } until (i <= 0 || i == 5); show_debug_message(s); show_debug_message(i)",
     nullptr},
    {"comparisons within the tolerance and NaN",
     "var i, s, v, q; s = 0; q = real(\"nan\"); for (i = 0; i < 10; i += 1) { v = i * 0.1;"
     " s = s * 2 + (v == 0.3) + (v <= 0.3) * 4 + (q < v) * 16 + (q != v) * 32 } show_debug_message(s)",
     nullptr},
    {"shifts and masks of reals and integers",
     "var i, s, v; s = 0; v = 1; for (i = 0; i < 70; i += 1) { v = (v << 1) | (i & 1); s = s ^ (v >> 3) ^ (-v >> 40) }"
     "show_debug_message(s); show_debug_message(v)",
     nullptr},
    {"negation and bitwise not", "var i, s; s = 0; for (i = -3.5; i < 4; i += 1.25) s = s + -i + ~i; show_debug_message(s)",
     nullptr},
    // Elements.
    {"two indices, copy on write and growth",
     "var a, b, i, j, s; for (i = 0; i < 4; i += 1) for (j = 0; j < 6; j += 1) a[i, j] = i * 10 + j;"
     "b = a; for (i = 0; i < 4; i += 1) b[i, 7] = -i; s = 0; for (i = 0; i < 4; i += 1) for (j = 0; j < 8; j += 1) "
     "s = s + b[i, j]; show_debug_message(s); show_debug_message(a[3, 5]); show_debug_message(a[3, 7])",
     nullptr},
    {"an element that holds a text",
     "var a, i, s; for (i = 0; i < 30; i += 1) a[i] = i; a[20] = \"t\"; s = 0; for (i = 0; i < 30; i += 1) s = s + a[i]",
     nullptr},
    {"a local array stored over a real inside a region",
     "var a, i; a = 3; for (i = 0; i < 5; i += 1) a[i] = i * i; show_debug_message(a[4])", "16\n"},
    {"the branch counts past the message pump",
     "var i, j, s; s = 0; for (i = 0; i < 3000; i += 1) { j = i; while (j > 0) j -= 1000; s = s + j } show_debug_message(s)",
     nullptr},
};

TEST(VMBlockTest, ProgramsGiveWhatTheWordsGive) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome fast = RunProgram(c.source, false);
    const Outcome words = RunProgram(c.source, true);
    EXPECT_EQ(fast.output, words.output);
    EXPECT_EQ(fast.error, words.error);
    EXPECT_EQ(fast.ok, words.ok);
    EXPECT_TRUE(fast.compiled);
    EXPECT_GT(fast.blocks + fast.regions, 0) << "no block";
    if (c.expected) {
      EXPECT_EQ(fast.output, c.expected);
      EXPECT_EQ(fast.error, "");
    }
  }
}

// A region keeps locals in registers: written back, the debugger lists
// them in the order they were first written, as the words write them.
TEST(VMBlockTest, LocalsFirstWrittenInARegionListInTheOrderOfTheirWrites) {
  TestWorld world;
  world.bytecode = true;
  TestUnit unit;
  unit.text = "var z, a, m, i; for (i = 0; i < 5; i += 1) { m = i; a = m * 2; z = a + m }";
  ASSERT_TRUE(world.Compile(&unit)) << world.errorText;
  auto listing = [&](bool wordsOnly) {
    void* locals = nullptr;
    TestInstance* self = world.AddInstance(0);
    VM_SetDebugHook(wordsOnly, nullptr);
    ScriptValue result = Value_MakeUndefined();
    EXPECT_TRUE(VM_ExecWithLocals("test", self->Inst(), self->Inst(), unit.bytecode, &result, &locals));
    VM_SetDebugHook(false, nullptr);
    std::string out;
    VM_ForEachLocal(
        locals,
        [](void* context, int32_t id, const ScriptValue* value) {
          *static_cast<std::string*>(context) +=
              std::to_string(id) + "=" + std::to_string(static_cast<int>(value->real)) + " ";
        },
        &out);
    VM_LocalsFree(locals);
    return out;
  };
  const std::string words = listing(true);
  EXPECT_EQ(listing(false), words);
  const int32_t i = world.VariableId("i"), m = world.VariableId("m"), a = world.VariableId("a"),
                z = world.VariableId("z");
  EXPECT_EQ(words, std::to_string(i) + "=5 " + std::to_string(m) + "=4 " + std::to_string(a) + "=8 " +
                       std::to_string(z) + "=12 ");
}

}  // namespace

namespace {

// The report of a run stopped by the machine: its text and the head of the
// stack it names, as the runner's report shows them.
std::string g_report;
void KeepReport(const char* text) {
  char stack[4096];
  VM_DescribeStack(stack, sizeof stack);
  std::string head = stack;
  size_t at = 0;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) at = head.find('\n', at + 1);
  g_report = std::string(text) + "\n" + head.substr(0, at);
}

// A runaway recursion stops with one report whichever way the machine
// runs (its blocks, or the words alone): the same frame and line, at the
// call that found no room for the next frame.
TEST(VMBlockTest, ARunawayRecursionGivesOneReportEitherWay) {
  const char* script = "var a, b;\na = argument0 + 1;\nb = a * 2;\nreturn scr_down(a) + b;\n";
  std::string reports[2];
  for (bool wordsOnly : {false, true}) {
    TestWorld world;
    world.bytecode = true;
    world.AddScript("scr_down", script);
    for (auto& s : world.scripts) ASSERT_TRUE(world.Compile(s.unit.get())) << world.errorText;
    VM_SetErrorHandler(KeepReport);
    VM_SetDebugHook(wordsOnly, nullptr);
    g_report.clear();
    EXPECT_FALSE(world.Run("var q;\nq = 1;\nscr_down(q);\n"));
    VM_SetDebugHook(false, nullptr);
    VM_SetErrorHandler(nullptr);
    reports[wordsOnly] = g_report;
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(reports[0],
            "Stack overflow... in scr_down\nstack frame is\nscr_down (line 4)\ncalled from - scr_down (line 4)");
}

}  // namespace

// The generator's layout of every statement form, and what its code does.
#include <gtest/gtest.h>

#include <sstream>

#include "VM_TestSupport.h"

namespace {

// The listing without offsets and bytes: "mnemonic operand" per line, the
// word's immediate in [brackets] for pushes and pops of variables.
std::string Layout(TestWorld& world, const std::string& source, bool program = true) {
  TestUnit unit;
  // Kind 1 compiles the text as a program, kind 2 as an expression, which leaves its value on the
  // stack.
  unit.kind = program ? 1 : 2;
  unit.text = source;
  world.errorFlag = false;
  // The failure comes back as text, so the caller's comparison fails and prints the reason.
  if (!world.Compile(&unit)) return "compile error: " + world.errorText;
  // A source that gives no bytecode counts as an empty layout, the same as an empty listing.
  if (!unit.bytecode) return "";
  std::string listing;
  VM_Disassemble(unit.bytecode, &listing);
  std::istringstream in(listing);
  std::string line, out;
  while (std::getline(in, line)) {
    // The columns are fixed: 8 digits of offset and " : " make 11 characters, then come up to 24
    // hex digits and a space, so the mnemonic starts at 36. The first 8 hex digits are the
    // instruction word, and any operand digits follow them.
    std::string word = line.substr(11, 8);
    std::string text = line.substr(36);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t gap = text.find(' ');
    // The padding between mnemonic and operand shrinks to one space. Trailing spaces are already
    // gone, so a gap found here has text after it.
    if (gap != std::string::npos) text = text.substr(0, gap) + " " + text.substr(text.find_first_not_of(' ', gap));
    // The listing shows the word's bytes in memory order, low byte first, so they are turned round
    // before parsing: "ffff0fc0" becomes 0xc00fffff.
    uint32_t w = static_cast<uint32_t>(std::stoul(word.substr(6, 2) + word.substr(4, 2) + word.substr(2, 2) + word.substr(0, 2), nullptr, 16));
    if ((VM_Op(w) == OP_PUSH || VM_Op(w) == OP_POP) && VM_T1(w) == VT_V) text += " [" + std::to_string(VM_Imm(w)) + "]";
    out += text + "\n";
  }
  return out;
}

class VMGenTest : public ::testing::Test {
 protected:
  void SetUp() override { world.bytecode = true; }
  TestWorld world;
};

// A whole number takes the smallest push that holds it: -32768 still fits push.e, 32768 needs
// push.i and 2147483648, one past the 32-bit range, needs push.l. 3.0 and -0.0 count as whole
// numbers, while 0.5 goes through push.d.
TEST_F(VMGenTest, ConstantsAndAssignments) {
  struct Case {
    const char* source;
    // Null marks the case that is checked by fragments of its layout instead of the full text.
    const char* layout;
  } cases[] = {
      {"x = 3", "push.e 3\npop.v.i $x$ [-6]\n"},
      {"x = 3.0", "push.e 3\npop.v.i $x$ [-6]\n"},
      {"x = -0.0", "push.e 0\npop.v.i $x$ [-6]\n"},
      {"x = -32768", "push.e -32768\npop.v.i $x$ [-6]\n"},
      {"x = 32768", "push.i 32768\npop.v.i $x$ [-6]\n"},
      {"x = 2147483648", "push.l 2147483648\npop.v.l $x$ [-6]\n"},
      {"x = 0.5", "push.d 0.500000\npop.v.d $x$ [-6]\n"},
      {"x = \"hi\"", "push.s \"hi\"\npop.v.s $x$ [-6]\n"},
      {"x += 1", "push.v $x$ [-6]\npush.e 1\nadd.i.v\npop.v.v $x$ [-6]\n"},
      {"x |= y", "push.v $x$ [-6]\npush.v $y$ [-6]\nconv.v.i\nor.i.v\npop.v.v $x$ [-6]\n"},
      {"self.x = 1", "push.e 1\npop.v.i $x$ [-1]\n"},
      // The index check (break -1) follows each index; the target -6 is computed.
      {"a[i, j] = 1",
       "push.e 1\npush.e -6\npush.v $i$ [-6]\nconv.v.i\nbreak -1\npush.e 32000\nmul.i.i\npush.v $j$ [-6]\nconv.v.i\n"
       "break -1\nadd.i.i\npop.v.i $a$ [0]\n"},
      {"f = g() && h()", nullptr},
      {"", ""},
  };
  // The two are compiled but not run, so they need no function. Their order matters: the layout
  // below names them by number, g as 7 and h as 8.
  world.AddBuiltin("g", 0, nullptr);
  world.AddBuiltin("h", 0, nullptr);
  for (auto& c : cases) {
    std::string layout = Layout(world, c.source);
    if (c.layout) {
      EXPECT_EQ(layout, c.layout) << c.source;
    } else {
      // Both sides are called: no branch between the calls.
      EXPECT_EQ(layout.find("bf"), std::string::npos) << layout;
      EXPECT_NE(layout.find("call.i 7\nconv.v.b\ncall.i 8\nconv.v.b\nand.b.b\n"), std::string::npos) << layout;
    }
  }
  // The types read top item first: in add.i.v the integer 1 lies above the value x. A one-operand
  // instruction lists its unused second type, code 0, as d. "~" and "!" work on a typed item, so a
  // conv back to a value ends them.
  EXPECT_EQ(Layout(world, "x + 1", false), "push.v $x$ [-6]\npush.e 1\nadd.i.v\n");
  EXPECT_EQ(Layout(world, "-x", false), "push.v $x$ [-6]\nneg.v.d\n");
  EXPECT_EQ(Layout(world, "~x", false), "push.v $x$ [-6]\nconv.v.i\nnot.i.d\nconv.i.v\n");
  EXPECT_EQ(Layout(world, "!x", false), "push.v $x$ [-6]\nconv.v.b\nnot.b.d\nconv.b.v\n");
}

// Branch targets are byte offsets. A push or pop of a variable takes 8 bytes, the other
// instructions in the if case 4: its bf at 12 goes to the else part at 32, and the b at 28 to the
// end at 44.
TEST_F(VMGenTest, StatementLayouts) {
  // A repeat keeps its counter on the stack and a switch its value, each dup feeding one test. The
  // closing popz is where the paths meet, so a count of 0 or less jumps there too (0x34), and an
  // exit inside needs a popz of its own first.
  struct Case {
    const char* source;
    // In "with a break" the break goes to the second popenv at 0x1c, which ends the block early,
    // and the normal way out jumps over it to 0x20. The target listed for that popenv is its
    // marker printed as if it were a distance, not a place in the code.
    const char* layout;
  } cases[] = {
      {"if a b = 1 else b = 2",
       "push.v $a$ [-6]\nconv.v.b\nbf 0x00000020\npush.e 1\npop.v.i $b$ [-6]\nb 0x0000002c\npush.e 2\npop.v.i $b$ [-6]\n"},
      {"while a b = 1", "push.v $a$ [-6]\nconv.v.b\nbf 0x00000020\npush.e 1\npop.v.i $b$ [-6]\nb 0x00000000\n"},
      {"do b = 1 until a", "push.e 1\npop.v.i $b$ [-6]\npush.v $a$ [-6]\nconv.v.b\nbf 0x00000000\n"},
      {"for (i = 0; i < 3; i += 1) b = i",
       "push.e 0\npop.v.i $i$ [-6]\npush.v $i$ [-6]\npush.e 3\nslt.i.v\nbf 0x0000004c\npush.v $i$ [-6]\n"
       "pop.v.v $b$ [-6]\npush.v $i$ [-6]\npush.e 1\nadd.i.v\npop.v.v $i$ [-6]\nb 0x0000000c\n"},
      {"repeat 3 b = 1",
       "push.e 3\ndup.i\npush.e 0\nsle.i.i\nbt 0x00000034\npush.e 1\npop.v.i $b$ [-6]\npush.e 1\nsub.i.i\ndup.i\nconv.i.b\n"
       "bt 0x00000014\npopz.i\n"},
      {"with a b = 1", "push.v $a$ [-6]\nconv.v.i\npushenv 0x0000001c\npush.e 1\npop.v.i $b$ [-6]\npopenv 0x00000010\n"},
      {"with a break",
       "push.v $a$ [-6]\nconv.v.i\npushenv 0x00000014\nb 0x0000001c\npopenv 0x00000010\nb 0x00000020\npopenv 0xffc0001c\n"},
      {"switch a { case 1: b = 1; break; default: b = 2 }",
       "push.v $a$ [-6]\ndup.v\npush.e 1\nseq.i.v\nbt 0x00000020\nb 0x00000030\nb 0x0000003c\npush.e 1\npop.v.i $b$ [-6]\n"
       "b 0x0000003c\npush.e 2\npop.v.i $b$ [-6]\npopz.v\n"},
      {"exit", "exit.i\n"},
      {"repeat 2 exit", "push.e 2\ndup.i\npush.e 0\nsle.i.i\nbt 0x00000030\npopz.i\nexit.i\npush.e 1\nsub.i.i\ndup.i\nconv.i.b\n"
                        "bt 0x00000014\npopz.i\n"},
      {"return 1", "push.e 1\nconv.i.v\nret.v\n"},
      {"break", ""},
      {"continue", ""},
      {"globalvar g; g = 1", "push.e 1\npop.v.i $g$ [-6]\n"},
  };
  for (auto& c : cases) EXPECT_EQ(Layout(world, c.source), c.layout) << c.source;
}

// What the generated code does where the layout alone does not show it.
TEST_F(VMGenTest, GeneratedCodeRuns) {
  // Each call leaves a "k " in the output and gives index 0. The first case expects two of them:
  // "+=" on an array element works out the index once to read and once to write.
  world.AddBuiltin("k", 0, [](ScriptValue* result, TestInstance*, TestInstance*, int32_t, ScriptValue*) {
    g_testWorld->output += "k ";
    Value_SetReal(result, 0);
  });
  // A continue must still reach the loop's own bookkeeping: the counter of a repeat, the condition
  // of a do, the step of a for. Inside a switch it must also drop the switch value first, or the
  // repeat would find that value where its counter should be.
  struct Case {
    const char* source;
    const char* output;
  } cases[] = {
      {"o = id; o.v[k()] += 1; show_debug_message(o.v[0])", "k k 1\n"},
      {"c = 0; repeat -2 c += 1; show_debug_message(c)", "0\n"},
      {"c = 0; repeat 4 { c += 1; continue } show_debug_message(c)", "4\n"},
      {"c = 0; do { c += 1; if c < 3 continue } until c >= 3 show_debug_message(c)", "3\n"},
      {"switch 7 { case 1: show_debug_message(1) } show_debug_message(\"none\")", "none\n"},
      {"switch 3 { case 1: show_debug_message(1) case 3: } show_debug_message(\"end\")", "end\n"},
      {"switch 1 { case 1: show_debug_message(1) case 2: show_debug_message(2); break; case 3: show_debug_message(3) }",
       "1\n2\n"},
      {"for (i = 0; i < 3; i += 1) { switch i { case 1: continue } show_debug_message(i) }", "0\n2\n"},
      {"s = \"\"; repeat 3 { switch s { default: s += \"a\"; continue } } show_debug_message(s)", "aaa\n"},
      {"repeat 3 { switch \"x\" { case \"x\": exit } }", ""},
      {"a[2, 3] = 5; show_debug_message(a[2, 3])", "5\n"},
  };
  for (auto& c : cases) {
    // The world is shared by all cases, so output and the stop mark of one must not reach the
    // next. Variables are not reset here, which is why the sources set their own start values.
    world.output.clear();
    world.stopped = false;
    EXPECT_TRUE(world.Run(c.source)) << c.source << ": " << world.errorText;
    EXPECT_EQ(world.output, c.output) << c.source;
  }
}

// A return inside a repeat, switch or with-block drops the statement's
// stack items before it leaves; the value still comes back.
TEST_F(VMGenTest, ReturnFromInsideStatements) {
  world.AddInstance(1);
  world.AddInstance(1);
  world.AddInstance(1);
  // With "x" the return leaves a repeat and a switch and gives "rx". With "w" it leaves a
  // with-block as well, so three statements have items to drop. Both return in the first of the
  // five rounds.
  world.AddScript("scr_ret", "repeat 5 { switch argument0 { case \"w\": with obj_base return id; default: return \"r\" + argument0 } }");
  world.AddScript("scr_exit", "with obj_base { switch 1 { case 1: exit } }");
  // The id is compared with 0 rather than printed, so the test does not depend on which instance
  // the block visits first. The final "after" shows that the exit ended scr_exit and not its
  // caller.
  EXPECT_TRUE(world.Run("show_debug_message(scr_ret(\"x\")); show_debug_message(scr_ret(\"w\") > 0); scr_exit(); "
                        "show_debug_message(\"after\")"))
      << world.errorText;
  EXPECT_EQ(world.output, "rx\n1\nafter\n");
}

// Arithmetic on a text and a typed number (what a comparison or "!" gives),
// or on two texts other than joining them: the machine's answer depends on
// the values (a repeated text, an error), so the code does it on values.
// Compiled code always passes the checks of code from outside, and runs as
// the values say.
TEST_F(VMGenTest, TextsBesideTypedNumbersRunOnValues) {
  // With z at 0, both !z and z < 1 give 1, so the first two cases repeat "ab" once and twice. The
  // number must stand on the left: "ab" * 2 is an error.
  struct Case {
    const char* source;
    const char* output;  // null: the run-time error `error`
    const char* error;
  } cases[] = {
      {"z = 0; show_debug_message(!z * \"ab\")", "ab\n", nullptr},
      {"z = 0; show_debug_message(((z < 1) + 1) * \"ab\")", "abab\n", nullptr},
      {"z = 0; s = string(z); show_debug_message(s + \"b\" + s)", "0b0\n", nullptr},
      {"z = 0; show_debug_message(\"ab\" * ((z < 1) + 1))", nullptr, "DoMul :: Execution Error"},
      {"z = 0; x = !z % \"\"", nullptr, "DoMod :: Execution Engine - Cannot operate on string type"},
      {"z = 0; x = !z % 2 != !z % \"\"", nullptr, "DoMod :: Execution Engine - Cannot operate on string type"},
      {"z = 0; x = \"a\" - (z < 1)", nullptr, "DoSub :: Execution Engine - Cannot operate on string type"},
      {"z = 0; x = string(z) / string(z)", nullptr, "DoDiv :: Execution Engine - Cannot operate on string type"},
  };
  for (const Case& c : cases) {
    TestUnit unit;
    unit.kind = 1;
    unit.text = c.source;
    // These are assertions because the stack check below needs bytecode to read.
    ASSERT_TRUE(world.Compile(&unit)) << c.source << ": " << world.errorText;
    ASSERT_NE(unit.bytecode, nullptr) << c.source;
    char why[256];
    // The last argument asks for the check as code units get it. This unit serves the check alone,
    // since Run is given the source text again.
    EXPECT_TRUE(VM_CheckStack(unit.bytecode, why, sizeof why, true)) << c.source << ": " << why;
    world.output.clear();
    // Without this, a message left by an earlier case could satisfy the search below.
    world.errorText.clear();
    world.stopped = false;
    const bool ran = world.Run(c.source);
    if (c.output) {
      EXPECT_TRUE(ran) << c.source << ": " << world.errorText;
      EXPECT_EQ(world.output, c.output) << c.source;
    } else {
      EXPECT_FALSE(ran) << c.source;
      // A part of the message is enough, as the report may hold more text around it.
      EXPECT_NE(world.errorText.find(std::string(c.error)), std::string::npos) << c.source << ": " << world.errorText;
    }
  }
}

}  // namespace

// The listing of bytecode, the debug-info lookups and the check of bytecode
// from outside.
#include <gtest/gtest.h>

#include <functional>

#include "Code/Code_Function.h"
#include "Platform/MemoryManager.h"
#include "VM_TestSupport.h"

namespace {

std::string ListOne(Asm& a) {
  std::string out;
  VM_Disassemble(a.Done(), &out);
  return out;
}

TEST(VMListing, LinesAreByteExact) {
  TestWorld world;
  struct Case {
    const char* name;
    std::function<void(Asm&)> build;
    const char* listing;
  } cases[] = {
      {"double", [](Asm& a) { a.D(1.5); }, "00000000 : 000000c0000000000000f83f push.d    1.500000\n"},
      {"immediate -1, no operand", [](Asm& a) { a.E(-1).E(2); },
       "00000000 : ffff0fc0                 push.e    -1\n"
       "00000004 : 02000fc0                 push.e    2\n"},
      {"two types", [](Asm& a) { a.Op(OP_CONV, VT_I, VT_B); }, "00000000 : 00004203                 conv.i.b  \n"},
      {"branch back one word and to itself", [](Asm& a) { a.E(0).Branch(OP_B, -1).Branch(OP_BT, 0); },
       "00000000 : 00000fc0                 push.e    0\n"
       "00000004 : ffffffb7                 b         0x00000000\n"
       "00000008 : 000000b8                 bt        0x00000008\n"},
      {"script call lists the number", [](Asm& a) { a.Call(100000, 0); },
       "00000000 : 000002daa0860100         call.i    100000\n"},
      {"string", [](Asm& a) { a.S("hi"); }, nullptr},
      {"unknown byte", [](Asm& a) { a.W(0x1F000000u); }, "00000000 : 0000001f                 unknown.d.d\n"},
  };
  for (auto& c : cases) {
    Asm a;
    c.build(a);
    std::string out = ListOne(a);
    if (c.listing) EXPECT_EQ(out, c.listing) << c.name;
    else EXPECT_NE(out.find("push.s    \"hi\""), std::string::npos) << out;
  }
}

TEST(VMListing, BuiltinCallsListTheirName) {
  TestWorld world;
  int index = Code_Function_Add("vm_listing_probe", nullptr, 0) - 1;  // returns the new count
  Asm a;
  a.Call(index, 0);
  EXPECT_NE(ListOne(a).find("call.i    vm_listing_probe\n"), std::string::npos);
}

TEST(VMDebugInfo, EntriesLinesAndLineMarkers) {
  VMDebugEntry entries[] = {{8, 6}, {16, 17}};
  VMBuffer info(static_cast<uint8_t*>(MEM_ALLOC(sizeof entries)), sizeof entries);
  std::memcpy(info.data, entries, sizeof entries);
  EXPECT_EQ(VM_DebugInfo_Find(&info, 7), nullptr);
  EXPECT_EQ(VM_DebugInfo_Find(&info, 8)->sourcePosition, 6);
  EXPECT_EQ(VM_DebugInfo_Find(&info, 15)->sourcePosition, 6);
  EXPECT_EQ(VM_DebugInfo_Find(&info, 400)->sourcePosition, 17);
  EXPECT_EQ(VM_DebugInfo_Find(nullptr, 0), nullptr);

  const char* plain = "a\r\nb\r\nc";
  VMDebugEntry third{0, 6};
  EXPECT_EQ(VM_GetLineNumber(&third, plain, nullptr), 3);
  EXPECT_STREQ(VM_GetSourceLine(&third, plain), "c");
  VMDebugEntry past{0, 400};
  EXPECT_EQ(VM_GetLineNumber(&past, plain, nullptr), 3);
  EXPECT_STREQ(VM_GetSourceLine(&past, plain), "c");
  VMDebugEntry first{0, 0};
  EXPECT_STREQ(VM_GetSourceLine(&first, plain), "a");

  const char* marked = "a\r\n#line foo 10\r\nc";
  VMDebugEntry onC{0, 17};
  char* name = nullptr;
  EXPECT_EQ(VM_GetLineNumber(&onC, marked, &name), 10);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "foo");
  MemoryManager_Free(name);

  // A text that begins with a line feed: that feed ends line 1, as the tree
  // interpreter's compile reports count it ("Error in code at line 3").
  const char* leading = "\nshow_debug_message(1)\nq = noone.x";
  for (auto [position, line] : {std::pair{1, 2}, {21, 2}, {23, 3}, {30, 3}}) {
    VMDebugEntry at{0, position};
    EXPECT_EQ(VM_GetLineNumber(&at, leading, nullptr), line) << position;
  }
  const char* markedFirst = "\n#line bar 20\nc";
  VMDebugEntry onMarkedC{0, 15};
  EXPECT_EQ(VM_GetLineNumber(&onMarkedC, markedFirst, nullptr), 20);

  EXPECT_EQ(VM_GetLineNumber(nullptr, plain, nullptr), -1);
  EXPECT_EQ(VM_GetLineNumber(&third, nullptr, nullptr), -1);
  EXPECT_STREQ(VM_GetSourceLine(nullptr, plain), "<unknown source line>");
}

// A piece of bytecode and the fault a check must name (null: accepted).
struct CodeCase {
  const char* name;
  std::function<void(Asm&)> build;
  const char* fault;
};

// The stack check as the debugger's watches get it, and as code units of
// the data file do.
bool WatchCheck(const VMBuffer* code, char* error, size_t size) { return VM_CheckStack(code, error, size); }
bool UnitCheck(const VMBuffer* code, char* error, size_t size) { return VM_CheckStack(code, error, size, true); }

template <size_t N>
void ExpectVerdicts(const CodeCase (&cases)[N], bool (*check)(const VMBuffer*, char*, size_t)) {
  for (const CodeCase& c : cases) {
    Asm a;
    c.build(a);
    char error[256] = "";
    const bool ok = check(a.Done(), error, sizeof error);
    if (!c.fault) {
      EXPECT_TRUE(ok) << c.name << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_NE(std::string(error).find(c.fault), std::string::npos) << c.name << ": " << error;
    }
  }
}

// Bytecode from outside is checked before it runs: damaged code is refused
// with the offset of the fault.
TEST(VMValidate, DamagedCodeIsRefused) {
  TestWorld world;
  const CodeCase cases[] = {
      {"good", [](Asm& a) { a.E(1).Op(OP_CONV, VT_I, VT_V).Op(OP_RET, VT_V).Branch(OP_B, -3); }, nullptr},
      {"branch to the end", [](Asm& a) { a.Branch(OP_B, 1); }, nullptr},
      {"branch past the end", [](Asm& a) { a.Branch(OP_B, 2); }, "branch target"},
      {"branch into an operand", [](Asm& a) { a.D(1).Branch(OP_B, -2); }, "branch target"},
      {"operand cut off", [](Asm& a) { a.Op(OP_PUSH, VT_D); }, "past the end"},
      {"string index", [](Asm& a) { a.Op(OP_PUSH, VT_S).W(123456); }, "string index"},
      {"unknown built-in", [](Asm& a) { a.Call(99999, 0); }, "unknown built-in"},
      {"too many arguments", [](Asm& a) { a.Call(100000, 17); }, "more than 16"},
      {"stack shuffle", [](Asm& a) { a.Op(OP_POP, VT_E, VT_I, 0x0101).W(0); }, "malformed pop"},
  };
  ExpectVerdicts(cases, VM_Validate);
}

// The stack check of hostile code (the debugger's watches) at the ends of
// a run. At the end of the code the run takes the 16 bytes left there as
// its value, so two 8-byte items may not be left there on any path (a
// number's bits and a slot's stale upper half made a forged text pointer);
// and whatever a run leaves is dropped unfreed, so no text or value may be
// left but the one taken.
TEST(VMCheckStack, ARunEndsWithOneValueOrOnlyNumbersLeft) {
  TestWorld world;
  const CodeCase cases[] = {
      {"one value", [](Asm& a) { a.D(1).Op(OP_CONV, VT_D, VT_V); }, nullptr},
      {"nothing", [](Asm& a) { a.D(1).Op(OP_POPZ, VT_D); }, nullptr},
      {"one number (no value taken)", [](Asm& a) { a.E(1); }, nullptr},
      {"three numbers (no value taken)", [](Asm& a) { a.E(1).E(2).E(3); }, nullptr},
      {"a branch to the end with one value", [](Asm& a) { a.D(1).Op(OP_CONV, VT_D, VT_V).Branch(OP_B, 1); }, nullptr},
      {"ret.v over numbers", [](Asm& a) { a.E(1).D(1).Op(OP_CONV, VT_D, VT_V).Op(OP_RET, VT_V); }, nullptr},
      {"a float and a double, then a break word", [](Asm& a) { a.F(1).D(2).W(0xFFFFFF7Fu); }, "not one value"},
      {"two integers", [](Asm& a) { a.I(1).I(2); }, "not one value"},
      {"a text and a number", [](Asm& a) { a.S("x").E(0); }, "not one value"},
      {"a number and a text", [](Asm& a) { a.E(0).S("x"); }, "not one value"},
      {"a dup of one number", [](Asm& a) { a.L(1).Op(OP_DUP, VT_L, 0, 0); }, "not one value"},
      // Falling through leaves one value; the branch reaches the end with
      // two numbers.
      {"a branch to the end with two numbers",
       [](Asm& a) {
         a.E(1).E(2).E(1).Branch(OP_BT, 7).Op(OP_POPZ, VT_I).Op(OP_POPZ, VT_I).D(1).Op(OP_CONV, VT_D, VT_V);
       },
       "not one value"},
      {"a value popped into two numbers", [](Asm& a) { a.E(1).E(2).D(1).Op(OP_CONV, VT_D, VT_V).Op(OP_POPZ, VT_V); },
       "not one value"},
      {"a text alone", [](Asm& a) { a.S("x"); }, "left on the stack"},
      {"a value under a number", [](Asm& a) { a.D(1).Op(OP_CONV, VT_D, VT_V).E(1); }, "left on the stack"},
      {"ret.d over a text", [](Asm& a) { a.S("x").D(1).Op(OP_RET, VT_D); }, "left on the stack"},
      {"exit over a value", [](Asm& a) { a.D(1).Op(OP_CONV, VT_D, VT_V).Op(OP_EXIT); }, "left on the stack"},
  };
  ExpectVerdicts(cases, WatchCheck);
}

// Code units of the data file may hold with-blocks: the block's record stays
// on the stack from pushenv to popenv, and nothing else may read it.
TEST(VMCheckStack, WithBlocksKeepTheirRecordForPopenvAlone) {
  TestWorld world;
  const CodeCase cases[] = {
      {"a block", [](Asm& a) { a.E(-1).Branch(OP_PUSHENV, 3).E(1).Op(OP_POPZ, VT_I).Branch(OP_POPENV, -2); }, nullptr},
      {"a block left early",
       [](Asm& a) {
         a.E(-1).Branch(OP_PUSHENV, 5).E(1).Op(OP_POPZ, VT_I).W(VM_POPENV_EARLY).Branch(OP_B, 2).Branch(OP_POPENV, -4);
       },
       nullptr},
      {"a popenv without a block", [](Asm& a) { a.E(1).Branch(OP_POPENV, -1); }, "does not fit"},
      {"the record dropped by popz", [](Asm& a) { a.E(-1).Branch(OP_PUSHENV, 2).Op(OP_POPZ, VT_I).Branch(OP_POPENV, -1); },
       "does not fit"},
      {"a body that leaves an item", [](Asm& a) { a.E(-1).Branch(OP_PUSHENV, 2).E(1).Branch(OP_POPENV, -1); },
       "does not fit"},
      {"a text as the target", [](Asm& a) { a.S("x").Branch(OP_PUSHENV, 1).Branch(OP_POPENV, 0); }, "does not fit"},
  };
  ExpectVerdicts(cases, UnitCheck);
  const CodeCase watch[] = {
      {"a block in a watch", [](Asm& a) { a.E(-1).Branch(OP_PUSHENV, 3).E(1).Op(OP_POPZ, VT_I).Branch(OP_POPENV, -2); },
       "not allowed here"},
  };
  ExpectVerdicts(watch, WatchCheck);
}

}  // namespace

// The debugger's packets and request kinds driven through the packet
// handler directly: framing, batches, control, the status, data-structure,
// buffer, array and edit requests byte for byte, watches and their checks,
// and a hostile client's packets.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Session/Session_State.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Code/Code_Tree.h"
#include "Code/Code_Function.h"
#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Debug/Debug_Data.h"
#include "Debug/Debug_Internal.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_TestSupport.h"
#include "Debug/Debug_VM.h"
#include "Debug/Debug_Wire.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Run/Run_Loop.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

class RequestTest : public testing::Test {
 protected:
  void SetUp() override {
    dbg_csol.SetCapture(&debug);
    rel_csol.SetCapture(&output);
    Debug_ForgetRepeatedLines();  // as a new peer's connection does
  }
  void TearDown() override {
    dbg_csol.SetCapture(nullptr);
    rel_csol.SetCapture(nullptr);
    Debug_ForgetArrays();
    DS_FreeAll();
    Buffer_FreeAll();
    Profiler_Shutdown();
    Loop_SetFrameWait(true);
    Debug_Reset();
  }
  // A list of reals 0 .. n-1.
  static int32_t ListOf(int n) {
    const int32_t h = DsList_Create();
    for (int i = 0; i < n; ++i) {
      ScriptValue v = Value_MakeReal(i);
      DsList_Get(h)->Add(&v);
    }
    return h;
  }
  static Packet DsRequest(uint32_t kind, int32_t index, int32_t start) {
    Packet p(12);
    p.U32(1).U32(kind).S32(index).S32(start);
    return p;
  }
  std::string debug, output;
};

// One data-structure reply: the echoed words checked, then the rest.
Reply DsReply(uint32_t kind, int32_t index, int32_t start) {
  Packet p(12);
  p.U32(1).U32(kind).S32(index).S32(start);
  Reply r = Exchange(p);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), kind);
  EXPECT_EQ(r.U32(), uint32_t(index));
  EXPECT_EQ(r.U32(), uint32_t(start < 0 ? 0 : start));
  return r;
}

TEST_F(RequestTest, BatchesEchoTheirKindsAndReadOnPastUnknownOnes) {
  uint32_t type = 0;
  Reply empty = Exchange(Packet(18).S32(0), &type);
  EXPECT_EQ(type, 18u);
  EXPECT_EQ(empty.Size(), 4u);  // a 16-byte reply: the header and u32 0
  EXPECT_EQ(empty.U32(), 0u);

  const int32_t list = ListOf(1);
  Reply r = Exchange(Packet(18).S32(2).S32(99).S32(12).U32(1).U32(0).S32(list).S32(-1));
  EXPECT_EQ(r.U32(), 2u);
  EXPECT_EQ(r.U32(), 99u);  // nothing follows the unknown kind's word
  EXPECT_EQ(r.U32(), 12u);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U32(), uint32_t(list));
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U32(), 1u);  // size
  EXPECT_EQ(r.U32(), 1u);  // count
  EXPECT_EQ(r.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(r.F64(), 0.0);
  EXPECT_EQ(r.Left(), 0u);
  EXPECT_NE(debug.find("Debug_ReadCommand: unknown command 99\n"), std::string::npos);

  // A count far past the packet ends where the packet does.
  Reply huge = Exchange(Packet(18).S32(0x7FFFFFFF).S32(12).U32(0));
  EXPECT_EQ(huge.U32(), 0x7FFFFFFFu);
  EXPECT_EQ(huge.U32(), 12u);
  EXPECT_EQ(huge.U32(), 0u);
  EXPECT_EQ(huge.Left(), 0u);
}

TEST_F(RequestTest, ControlPacketsAndUnknownTypes) {
  EXPECT_EQ(Exchange(Packet(5)).Size(), 0u);  // no reply
  EXPECT_NE(output.find("ProcessDebugPacket called with unknown command 5\n"), std::string::npos);
  Reply picked = Exchange(Packet(14));
  EXPECT_EQ(picked.Size(), 4u);
  EXPECT_EQ(picked.S32(), -1);

  Exchange(Packet(3));  // pause
  EXPECT_TRUE(Debug_Paused);
  Exchange(Packet(6).U32(1));  // step over with no bytecode running
  EXPECT_FALSE(Debug_Paused);
  EXPECT_EQ(Debug_Step.mode, 1);
  EXPECT_EQ(Debug_Step.source, nullptr);
  EXPECT_EQ(Debug_Step.line, -1);
  EXPECT_EQ(Debug_Step.depth, 0);
  Exchange(Packet(3));
  Exchange(Packet(4));  // resume keeps a pending step
  EXPECT_FALSE(Debug_Paused);
  EXPECT_EQ(Debug_Step.mode, 1);
  Exchange(Packet(6));  // a step without its mode word is ignored
  EXPECT_EQ(Debug_Step.mode, 1);
}

// A peer that sends unknown commands without end cannot fill the consoles
// (a -debugoutput file): ten lines, then one a second saying how many were
// left out.
int64_t g_now = 0;
TEST_F(RequestTest, UnknownCommandsWriteABoundedNumberOfLines) {
  g_now = 5000000;
  Debug_SetClock([] { return g_now; });
  const auto count = [](const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  for (int i = 0; i < 1000; ++i) {
    Exchange(Packet(5));
    Exchange(Packet(18).S32(1).S32(99));
  }
  EXPECT_EQ(count(output, "unknown command 5\n"), 10u);
  EXPECT_EQ(count(debug, "unknown command 99\n"), 10u);
  g_now += 999999;
  Exchange(Packet(5));
  EXPECT_EQ(count(output, "unknown command 5\n"), 10u);
  g_now += 1;
  Exchange(Packet(5));
  EXPECT_EQ(count(output, "unknown command 5\n"), 11u);
  EXPECT_NE(output.find("unknown command 5\n(991 more lines like it were left out)\n"), std::string::npos) << output;
  // Packets too short for their header, and a peer that reconnects: the
  // counts are the process's, so the new connection gets no fresh lines.
  Buffer_Standard reply(16, BUFFER_GROW, 1);
  const uint8_t shortPacket[8] = {};
  for (int i = 0; i < 1000; ++i) {
    if (i == 500) {
      Debug_SetConnected(true);
      Debug_SetConnected(false);
    }
    ProcessDebugPacket(nullptr, &reply, shortPacket, 8);
  }
  Exchange(Packet(5));
  EXPECT_EQ(count(debug, "ProcessDebugPacket: packet of 8 bytes ignored\n"), 10u);
  EXPECT_EQ(count(output, "unknown command 5\n"), 11u);
  debug.clear();
  Console_ReportDroppedLines();
  EXPECT_NE(debug.find("(990 lines like \"ProcessDebugPacket: packet of %d bytes ignored\" were left out)\n"),
            std::string::npos)
      << debug;
  Debug_SetClock(nullptr);
}

TEST_F(RequestTest, StatusReportsTheAverageFrameRateAndSwitchesProfilerAndPacing) {
  Debug_CountFrame(61);  // two polls of the running game
  Debug_CountFrame(60);
  Reply r = Exchange(Packet(1).U32(0xABCD1234u).S32(3));
  EXPECT_EQ(r.U32(), 0u);  // running
  EXPECT_EQ(r.U32(), 0xABCD1234u);
  EXPECT_EQ(r.S32(), 60);
  r.U32();                 // memory figure
  EXPECT_EQ(r.U64(), 0u);  // reserved
  EXPECT_EQ(r.Str(), "");
  EXPECT_EQ(r.S32(), 0);  // nothing profiled yet
  EXPECT_EQ(r.Left(), 0u);
  EXPECT_TRUE(Profiler_View().enabled);  // set up on first need
  EXPECT_FALSE(Loop_FrameWait);
  // No poll since: 0, not a division by zero.
  Reply again = Exchange(Packet(1).U32(1).S32(0));
  again.U32(), again.U32();
  EXPECT_EQ(again.S32(), 0);
  EXPECT_FALSE(Profiler_View().enabled);
  EXPECT_TRUE(Loop_FrameWait);
}

TEST_F(RequestTest, InstancesAndStateWhileRunning) {
  Reply r = Exchange(Packet(7).U32(3).S32(-1).S32(123456).S32(100000));
  EXPECT_EQ(r.U32(), 3u);
  for (uint32_t id : {0xFFFFFFFFu, 123456u, 100000u}) {
    EXPECT_EQ(r.U32(), id);
    EXPECT_EQ(r.U32(), 0u);  // no such instance
  }
  EXPECT_EQ(r.Left(), 0u);
  // An id count past the packet answers the ids that are there.
  Reply cut = Exchange(Packet(7).U32(1000000).S32(5));
  EXPECT_EQ(cut.U32(), 1u);

  ListOf(2);
  Reply state = Exchange(Packet(10).S32(0x09));
  EXPECT_EQ(state.U32(), 0u);  // running: the run state follows
  state.U32();                 // globals (count)
  EXPECT_TRUE(state.Ok());
  Reply off = Exchange(Packet(10).S32(0));
  EXPECT_EQ(off.U32(), 0u);
  EXPECT_EQ(off.U32(), 0u);  // globals off
  EXPECT_EQ(off.U32(), 1u);  // one list slot
  for (int k = 0; k < 5; ++k) EXPECT_EQ(off.U32(), 0u);
  EXPECT_EQ(off.U32(), 0u);  // instance list off
  EXPECT_EQ(off.Left(), 0u);
}

TEST_F(RequestTest, ListRangesByStart) {
  const int32_t three = ListOf(3), sixty = ListOf(60);
  struct Case {
    int32_t list, start;
    uint32_t size, count;
    int first;
  } cases[] = {{three, -1, 3, 3, 0},  {sixty, -1, 60, 0, 0}, {sixty, 20, 60, 40, 20}, {sixty, 5, 60, 50, 5},
               {sixty, 60, 60, 0, 0}, {three, 5, 3, 0xFFFFFFFEu, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Reply r = DsReply(0, c.list, c.start);
    EXPECT_EQ(r.U32(), c.size);
    EXPECT_EQ(r.U32(), c.count);
    const int n = c.count > 1000 ? 0 : int(c.count);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(r.U32(), uint32_t(VALUE_REAL));
      EXPECT_EQ(r.F64(), double(c.first + i));
    }
    EXPECT_EQ(r.Left(), 0u);
  }
  // A handle outside the table or freed: the single 0xFFFFFFFF.
  for (int32_t bad : {-1, 99, 1 << 30}) {
    Reply r = DsReply(0, bad, 0);
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.Left(), 0u);
  }
  DsList_Destroy(three);
  EXPECT_EQ(DsReply(0, three, 0).U32(), 0xFFFFFFFFu);
  // Kind 6 echoes its three words and adds nothing.
  Reply other = DsReply(6, 0, 0);
  EXPECT_EQ(other.Left(), 0u);
}

TEST_F(RequestTest, StackQueuePriorityMapAndGridReplies) {
  const int32_t stack = DsStack_Create(), queue = DsQueue_Create(), priority = DsPriority_Create();
  for (int i = 0; i < 3; ++i) {
    ScriptValue v = Value_MakeReal(i), p = Value_MakeReal(10 - i);
    DsStack_Get(stack)->Push(&v);
    DsQueue_Get(queue)->Enqueue(&v);
    DsPriority_Get(priority)->Add(&v, &p);
  }
  Reply s = DsReply(2, stack, 0);
  EXPECT_EQ(s.U32(), 3u);
  EXPECT_EQ(s.U32(), 3u);
  s.U32();
  EXPECT_EQ(s.F64(), 2.0);  // the top first
  Reply q = DsReply(3, queue, 1);
  EXPECT_EQ(q.U32(), 3u);
  EXPECT_EQ(q.U32(), 2u);
  q.U32();
  EXPECT_EQ(q.F64(), 1.0);  // head + 1
  Reply p = DsReply(4, priority, -1);
  p.U32(), p.U32();
  p.U32();
  EXPECT_EQ(p.F64(), 0.0);
  EXPECT_EQ(p.F64(), 10.0);  // the priority follows each value

  const int32_t map = DsMap_CreateWithValues(2, "a", 1.0, nullptr, "b", 0.0, "text");
  Reply m = DsReply(1, map, -1);
  EXPECT_EQ(m.U32(), 2u);
  EXPECT_EQ(m.U32(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.U32(), uint32_t(VALUE_STRING));
    const std::string key = m.Str();
    const uint32_t kind = m.U32();
    if (key == "a") {
      EXPECT_EQ(kind, uint32_t(VALUE_REAL));
      EXPECT_EQ(m.F64(), 1.0);
    } else {
      EXPECT_EQ(key, "b");
      EXPECT_EQ(m.Str(), "text");
    }
  }
  EXPECT_EQ(m.Left(), 0u);

  const int32_t grid20 = DsGrid_Create(20, 20), grid21 = DsGrid_Create(21, 20);
  Reply g = DsReply(5, grid20, -1);
  EXPECT_EQ(g.U32(), 20u);
  EXPECT_EQ(g.U32(), 20u);
  EXPECT_EQ(g.U32(), 20u);
  EXPECT_EQ(g.Left(), 400u * 12);
  Reply wide = DsReply(5, grid21, -1);
  wide.U32(), wide.U32();
  EXPECT_EQ(wide.U32(), 0u);
  Reply column = DsReply(5, grid21, 3);
  column.U32(), column.U32();
  EXPECT_EQ(column.U32(), 1u);
  EXPECT_EQ(column.Left(), 20u * 12);
  Reply past = DsReply(5, grid21, 21);  // a column past the grid has no cells
  past.U32(), past.U32();
  EXPECT_EQ(past.U32(), 0u);
  EXPECT_EQ(past.Left(), 0u);
}

TEST_F(RequestTest, EditsReplaceOneElementOrRefuse) {
  const int32_t list = ListOf(3), queue = DsQueue_Create(), grid = DsGrid_Create(2, 2);
  const int32_t map = DsMap_CreateWithValues(1, "k", 1.0, nullptr);
  ScriptValue one = Value_MakeReal(1);
  DsQueue_Get(queue)->Enqueue(&one);
  auto edit = [](uint32_t kind, int32_t index, int32_t key, int32_t key2, const char* text, double real) {
    Packet p(16);
    p.U32(kind).S32(index).S32(key).S32(key2);
    if (text)
      p.U32(1).Str(text);
    else
      p.U32(0).F64(real);
    return Exchange(p).U32();
  };
  EXPECT_EQ(edit(0, list, 1, 0, "new", 0), 1u);
  EXPECT_STREQ(DsList_Get(list)->Get(1)->str, "new");
  EXPECT_EQ(edit(0, list, 3, 0, nullptr, 5), 0u);
  EXPECT_EQ(edit(0, list, -1, 0, nullptr, 5), 0u);
  EXPECT_EQ(edit(1, map, 0, 0, nullptr, 7), 1u);
  EXPECT_EQ(edit(1, map, 1, 0, nullptr, 7), 0u);  // entry number == size
  EXPECT_EQ(edit(3, queue, 1, 0, nullptr, 7), 0u);  // position == length
  EXPECT_EQ(edit(5, grid, 1, 1, nullptr, 9), 1u);
  EXPECT_EQ(DsGrid_Get(grid)->Cell(1, 1)->real, 9.0);
  EXPECT_EQ(edit(5, grid, 2, 0, nullptr, 9), 0u);
  EXPECT_EQ(edit(7, list, 0, 0, nullptr, 9), 0u);
  EXPECT_EQ(edit(0, 99, 0, 0, nullptr, 9), 0u);
  // A string whose count runs past the packet edits nothing.
  Packet cut(16);
  cut.U32(0).S32(list).S32(0).S32(0).U32(1).U32(1000).Raw("ab", 2);
  EXPECT_EQ(Exchange(cut).U32(), 0u);
  EXPECT_EQ(DsList_Get(list)->Get(0)->real, 0.0);
}

TEST_F(RequestTest, BufferWindowsOfAKilobyte) {
  const int32_t big = Buffer_Create(2500, BUFFER_GROW, 4), empty = Buffer_Create(0, BUFFER_GROW, 1);
  Buffer_Get(big)->Data()[2048] = 0x5A;
  struct Case {
    int32_t index;
    uint32_t block, offset, length;
  } cases[] = {{big, 2, 2048, 452}, {big, 7, 2048, 452}, {big, 0, 0, 1024}, {empty, 0, 0, 0}};
  for (const Case& c : cases) {
    Reply r = Exchange(Packet(15).S32(1).S32(c.index).U32(c.block));
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), uint32_t(c.index));
    EXPECT_EQ(r.U32(), c.index == big ? 2500u : 0u);
    EXPECT_EQ(r.U32(), uint32_t(BUFFER_GROW));
    EXPECT_EQ(r.U32(), c.index == big ? 4u : 1u);
    r.U32();
    EXPECT_EQ(r.U32(), c.offset);
    EXPECT_EQ(r.U32(), c.length);
    EXPECT_EQ(r.Left(), c.length);
    if (c.offset == 2048) { EXPECT_EQ(r.Bytes()[r.At()], 0x5A); }
  }
  Reply missing = Exchange(Packet(15).S32(1).S32(77).U32(0));
  missing.U32(), missing.U32();
  EXPECT_EQ(missing.U32(), 0xFFFFFFFFu);
}

TEST_F(RequestTest, ArraysAreNamedOnlyByAddressesRepliesReported) {
  // A list holding an array of 25 rows of one element each.
  ScriptValue array = Value_MakeReal(0);
  for (int row = 0; row < 25; ++row) {
    ScriptValue* cell = Value_GetArrayElementForWrite(&array, row * ARRAY_ROW_STRIDE);
    Value_SetReal(cell, row);
  }
  const int32_t list = DsList_Create();
  DsList_Get(list)->Add(&array);
  Reply value = DsReply(0, list, 0);
  value.U32(), value.U32();
  EXPECT_EQ(value.U32(), uint32_t(VALUE_ARRAY));
  const uint64_t address = value.U64();
  ReleaseValue(&array);

  auto rows = [&](uint64_t at, int32_t first) {
    Reply r = Exchange(Packet(11).U32(1).U64(at).S32(first));
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U64(), at);
    return r;
  };
  Reply from20 = rows(address, 20);
  EXPECT_EQ(from20.U32(), 25u);
  EXPECT_EQ(from20.U32(), 20u);
  EXPECT_EQ(from20.U32(), 5u);
  EXPECT_EQ(from20.U32(), 1u);
  EXPECT_EQ(from20.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(from20.F64(), 20.0);
  Reply from30 = rows(address, 30);
  from30.U32(), from30.U32();
  EXPECT_EQ(from30.U32(), 0u);
  // An address no reply named (or that names something else) is not read.
  for (uint64_t bad : {uint64_t(0), uint64_t(0xDEADBEEF), address + 8, reinterpret_cast<uintptr_t>(&array)}) {
    Reply r = rows(bad, 0);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
  }
  // The registry keeps the array alive after the list lets it go.
  DsList_Get(list)->Clear();
  Reply kept = rows(address, 24);
  EXPECT_EQ(kept.U32(), 25u);
}

TEST_F(RequestTest, ValuesEncodeTheirKinds) {
  Buffer_Standard b(16, BUFFER_GROW, 1);
  ScriptValue text = Value_MakeUndefined();
  text.kind = VALUE_STRING;
  text.str = nullptr;
  VM_WriteValue(&text, &b);
  ScriptValue i32 = Value_MakeUndefined();
  Value_SetInt32(&i32, -5);
  VM_WriteValue(&i32, &b);
  ScriptValue i64 = Value_MakeUndefined();
  Value_SetInt64(&i64, int64_t(1) << 40);
  VM_WriteValue(&i64, &b);
  ScriptValue undef = Value_MakeUndefined();
  VM_WriteValue(&undef, &b);
  Reply r(std::vector<uint8_t>(b.Data(), b.Data() + b.Cursor()));
  EXPECT_EQ(r.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(r.U32(), 7u);
  r.Skip(7);
  EXPECT_EQ(r.U32(), uint32_t(VALUE_INT32));
  EXPECT_EQ(r.S32(), -5);
  EXPECT_EQ(r.U32(), uint32_t(VALUE_INT64));
  EXPECT_EQ(r.U64(), uint64_t(1) << 40);
  EXPECT_EQ(r.U32(), uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(r.Left(), 0u);
}

// ---- Watches -----------------------------------------------------------------

void TwiceRoutine(ScriptValue* result, CObjInstance*, CObjInstance*, int argc, ScriptValue* args) {
  Value_SetReal(result, argc > 0 && args[0].Kind() == VALUE_REAL ? args[0].real * 2 : -1);
}

class WatchTest : public RequestTest {
 protected:
  void SetUp() override {
    RequestTest::SetUp();
    m_double = Code_Function_Add("probe_double", TwiceRoutine, 1) - 1;
  }
  void TearDown() override {
    VM_FreeInstanceList();  // the watches' own instance, which a run's shutdown would free otherwise
    Code_Function_Free();
    Variable_Reset();
    RequestTest::TearDown();
  }
  struct Fixup {
    std::string name;
    std::vector<uint32_t> offsets;
  };
  // One watch; its value as the reply gives it.
  Reply Watch(const std::vector<uint32_t>& words, const std::vector<Fixup>& vars, const std::vector<Fixup>& funcs,
              const std::vector<std::string>& strings, const std::vector<uint32_t>& pushes) {
    Packet p(9);
    p.U32(1).U32(77).Str("the text").U32(uint32_t(words.size() * 4)).Raw(words.data(), words.size() * 4);
    for (const auto* groups : {&vars, &funcs}) {
      p.U32(uint32_t(groups->size()));
      for (const Fixup& f : *groups) {
        p.Str(f.name).U32(uint32_t(f.offsets.size()));
        for (uint32_t o : f.offsets) p.U32(o);
      }
    }
    p.U32(uint32_t(strings.size()));
    for (const std::string& s : strings) p.Str(s);
    p.U32(uint32_t(pushes.size()));
    for (uint32_t o : pushes) p.U32(o);
    Reply r = Exchange(p);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 77u);
    return r;
  }
  static std::vector<uint32_t> Double(double d) {
    uint32_t w[2];
    std::memcpy(w, &d, 8);
    return {w[0], w[1]};
  }
  // push.d d, conv.d.v, call with one argument; the function's index (at
  // offset 16) is patched in.
  static std::vector<uint32_t> CallWith(double d) {
    std::vector<uint32_t> code = {VM_Word(OP_PUSH, VT_D, 0, 0)};
    for (uint32_t w : Double(d)) code.push_back(w);
    code.push_back(VM_Word(OP_CONV, VT_D, VT_V, 0));
    code.push_back(VM_Word(OP_CALL, VT_I, 0, 1));
    code.push_back(0xFFFFu);
    return code;
  }
  int32_t m_double = 0;
};

TEST_F(WatchTest, StringsAndFunctionsArePatchedIn) {
  // push (string 0, patched), conv.s.v
  Reply s = Watch({VM_Word(OP_PUSH, VT_WATCH, 0, 0), 0, VM_Word(OP_CONV, VT_S, VT_V, 0)}, {}, {}, {"hello"}, {4});
  EXPECT_EQ(s.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(s.Str(), "hello");

  const std::vector<uint32_t> code = CallWith(21);
  Reply d = Watch(code, {}, {{"probe_double", {16}}}, {}, {});
  EXPECT_EQ(d.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(d.F64(), 42.0);

  // An unknown function is reported, never called through index -1.
  Reply unknown = Watch(code, {}, {{"no_such_function", {16}}}, {}, {});
  EXPECT_EQ(unknown.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(unknown.Str(), "Unable to evaluate");
}

TEST_F(WatchTest, VariablesAreFoundOrAddedAndEmptyCodeGivesZero) {
  const int32_t id = Code_Variable_FindOrAdd("watched");
  ScriptValue seven = Value_MakeReal(7);
  Variable_SetGlobal(id, ARRAY_INDEX_NONE, &seven);
  // push.v global.<patched>
  const uint32_t ref = VM_REF_NOINDEX | VM_REF_TARGET_WORD;
  Reply v = Watch({VM_Word(OP_PUSH, VT_V, 0, uint32_t(TARGET_GLOBAL) & 0xFFFFu), ref | 0x1234}, {{"watched", {0}}}, {},
                  {}, {});
  EXPECT_EQ(v.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(v.F64(), 7.0);
  Reply zero = Watch({}, {}, {}, {}, {});
  EXPECT_EQ(zero.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(zero.F64(), 0.0);
  // An instruction whose operand bit carries no operand, last in the code:
  // the check reads nothing past the code.
  Reply last = Watch({VM_Word(OP_PUSH, VT_E, 0, 1)}, {}, {}, {}, {});
  EXPECT_EQ(last.U32(), uint32_t(VALUE_REAL));
}

TEST_F(WatchTest, FailingAndHostileWatchesAnswerUnableToEvaluate) {
  int reported = 0;
  VM_SetErrorHandler([](const char*) { ADD_FAILURE() << "a watch's error reached the game"; });
  const std::vector<uint32_t> dbl = Double(1);
  struct Case {
    const char* what;
    std::vector<uint32_t> code;
    std::vector<Fixup> funcs;
    std::vector<std::string> strings;
    std::vector<uint32_t> pushes;
  } cases[] = {
      {"a run-time error", {VM_Word(OP_PUSH, VT_I, 0, 0), 1, VM_Word(OP_PUSH, VT_I, 0, 0), 0,
                            VM_Word(OP_DIV, VT_I, VT_I, 0), VM_Word(OP_CONV, VT_I, VT_V, 0)}, {}, {}, {}},
      {"a string outside the tables", {VM_Word(OP_PUSH, VT_S, 0, 0), 0x7FFFFFFF}, {}, {}, {}},
      {"a pop below the stack", {VM_Word(OP_POPZ, VT_V, 0, 0)}, {}, {}, {}},
      {"a number read as a text", {VM_Word(OP_PUSH, VT_D, 0, 0), dbl[0], dbl[1], VM_Word(OP_CONV, VT_S, VT_V, 0)},
       {}, {}, {}},
      {"a huge dup", {VM_Word(OP_PUSH, VT_I, 0, 0), 1, VM_Word(OP_DUP, VT_I, 0, 0xFFFF)}, {}, {}, {}},
      {"a with-block", {VM_Word(OP_PUSHENV, 0, 0, 1)}, {}, {}, {}},
      {"a fix-up past the code", {VM_Word(OP_CALL, VT_I, 0, 0), 0}, {{"probe_double", {4, 1000}}}, {}, {}},
      {"a string push at offset 0", {VM_Word(OP_PUSH, VT_WATCH, 0, 0), 0}, {}, {"x"}, {0}},
      {"a string index past the strings", {VM_Word(OP_PUSH, VT_WATCH, 0, 0), 5}, {}, {"x"}, {4}},
      {"an unknown opcode", {0x1F000000u}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply r = Watch(c.code, {}, c.funcs, c.strings, c.pushes);
    EXPECT_EQ(r.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(r.Str(), "Unable to evaluate");
    EXPECT_EQ(r.Left(), 0u);
    ++reported;
  }
  VM_SetErrorHandler(nullptr);
  EXPECT_FALSE(VM_WatchMode);
  EXPECT_EQ(reported, 10);
}

// A watch's value is the 16 bytes its code leaves at the end; two 8-byte
// items there would be read as one. After a watch whose text value sat in
// the same stack slot, a float and a double made a text with the double's
// bits as its pointer: such code is refused, and the next watch answers.
TEST_F(WatchTest, TwoNumbersLeftAtTheEndAreNeverReadAsAValue) {
  VM_SetErrorHandler([](const char*) { ADD_FAILURE() << "a watch's error reached the game"; });
  const std::vector<uint32_t> text = {VM_Word(OP_PUSH, VT_WATCH, 0, 0), 0, VM_Word(OP_CONV, VT_S, VT_V, 0)};
  const uint32_t floatBits = 0x0500014Fu;
  const struct {
    const char* what;
    std::vector<uint32_t> code;
  } hostile[] = {
      // push.f, push.d with a pointer's bits, a break word that does nothing
      {"a float and a double", {VM_Word(OP_PUSH, VT_F, 0, 0), floatBits, VM_Word(OP_PUSH, VT_D, 0, 0), 0x0000FFFFu,
                                0x00000001u, 0xFFFFFF7Fu}},
      {"an integer and a long", {VM_Word(OP_PUSH, VT_I, 0, 0), 1, VM_Word(OP_PUSH, VT_L, 0, 0), 0x0000FFF0u, 1u}},
      {"a branch to the end past two numbers",
       {VM_Word(OP_PUSH, VT_I, 0, 0), 1, VM_Word(OP_PUSH, VT_I, 0, 0), 2, uint32_t(OP_B) << 24 | 1u}},
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.what);
    Reply first = Watch(text, {}, {}, {"hello"}, {4});
    EXPECT_EQ(first.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(first.Str(), "hello");
    Reply r = Watch(h.code, {}, {}, {}, {});
    EXPECT_EQ(r.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(r.Str(), "Unable to evaluate");
    EXPECT_EQ(r.Left(), 0u);
  }
  VM_SetErrorHandler(nullptr);
  Reply next = Watch(CallWith(21), {}, {{"probe_double", {16}}}, {}, {});
  EXPECT_EQ(next.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(next.F64(), 42.0);
}

// A watch that never ends (each branch kind looping back) answers as any
// failed watch, within the bound on its branches; the next watch and the
// game's own code, which has no such bound, go on.
TEST_F(WatchTest, AWatchThatLoopsForeverAnswersUnableToEvaluateAndTheGameGoesOn) {
  VM_SetErrorHandler([](const char*) { ADD_FAILURE() << "a watch's error reached the game"; });
  auto branch = [](VMOpcode op, int32_t words) { return uint32_t(op) << 24 | (uint32_t(words) & 0xFFFFFFu); };
  const struct {
    const char* what;
    std::vector<uint32_t> code;
  } loops[] = {
      {"a branch to itself", {branch(OP_B, 0)}},
      {"a branch if true back to its push", {VM_Word(OP_PUSH, VT_E, 0, 1), branch(OP_BT, -1)}},
      {"a branch if false back to its push", {VM_Word(OP_PUSH, VT_E, 0, 0), branch(OP_BF, -1)}},
  };
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.what);
    Reply r = Watch(loop.code, {}, {}, {}, {});
    EXPECT_EQ(r.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(r.Str(), "Unable to evaluate");
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_FALSE(VM_WatchMode);
  }
  VM_SetErrorHandler(nullptr);

  Reply next = Watch(CallWith(21), {}, {{"probe_double", {16}}}, {}, {});
  EXPECT_EQ(next.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(next.F64(), 42.0);

  // Game code loops past the watches' bound to its end.
  CCode loop(CODE_PROGRAM, "for (i = 0; i < 1200000; i += 1) { n += 1; }", "long loop");
  ASSERT_TRUE(CCode::Compile(&loop, "long loop"));
  CObjInstance self(0, 0, 100001, 0, false);
  ScriptValue zero = Value_MakeReal(0);
  Variable_SetValue(&self, Code_Variable_FindOrAdd("n"), ARRAY_INDEX_NONE, &zero);
  EXPECT_TRUE(Code_Execute(&self, &self, &loop, nullptr));
  ScriptValue n = Value_MakeUndefined();
  EXPECT_TRUE(Variable_GetValue(&self, Code_Variable_FindOrAdd("n"), ARRAY_INDEX_NONE, &n));
  EXPECT_EQ(n.real, 1200000.0);
}

// ---- A hostile client ----------------------------------------------------------

TEST_F(RequestTest, RandomPacketsOversizedCountsAndBadAddressesAreHarmless) {
  const int32_t list = ListOf(5);
  Buffer_Create(100, BUFFER_GROW, 1);
  CCode code(CODE_PROGRAM, "a = 1; b = a + 1;", "hostile");
  ASSERT_TRUE(CCode::Compile(&code, "hostile"));
  code.m_index = 0;
  code.m_next = nullptr;
  CCode* savedList = Code_ReplaceList(&code);
  const std::vector<uint8_t> before(code.m_bytecode->data, code.m_bytecode->data + code.m_bytecode->length);

  std::mt19937 random(47);
  const uint32_t types[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 99};
  for (int round = 0; round < 3000; ++round) {
    Packet p(types[random() % (sizeof types / 4)]);
    const int words = int(random() % 24);
    for (int w = 0; w < words; ++w) {
      switch (random() % 5) {
        case 0: p.U32(random()); break;
        case 1: p.U32(random() % 4); break;
        case 2: p.U32(0xFFFFFFFFu - random() % 3); break;
        case 3: p.S32(list); break;
        default: p.U64(reinterpret_cast<uintptr_t>(code.m_bytecode->data) + random() % 64); break;
      }
    }
    Exchange(p);
  }
  // Breakpoints at bad addresses are refused; good ones are lifted whole.
  EXPECT_FALSE(VM_AddBreakpoint(0));
  EXPECT_FALSE(VM_AddBreakpoint(reinterpret_cast<uintptr_t>(code.m_bytecode->data) + 1));
  VM_ClearBreakpoints();
  EXPECT_EQ(std::vector<uint8_t>(code.m_bytecode->data, code.m_bytecode->data + code.m_bytecode->length), before);
  // A packet shorter than its header, and one whose length word lies.
  Buffer_Standard reply(16, BUFFER_GROW, 1);
  Recorder r;
  const uint8_t shortPacket[12] = {};
  ProcessDebugPacket(&r, &reply, shortPacket, 12);
  ProcessDebugPacket(&r, &reply, nullptr, 100);
  EXPECT_TRUE(r.sent.empty());
  Code_ReplaceList(savedList);
}

}  // namespace

// ---- State blocks written while bytecode runs ------------------------------------

namespace {

Buffer_Standard* g_state = nullptr;
int32_t g_stateFlags = 0;
void ProbeState(ScriptValue* result, CObjInstance*, CObjInstance*, int, ScriptValue*) {
  g_state->Seek(0, 0);
  VM_WriteBreakState(g_state, g_stateFlags);
  Value_SetReal(result, 0);
}

class StateTest : public RequestTest {
 protected:
  void SetUp() override {
    RequestTest::SetUp();
    Code_Function_Add("probe_state", ProbeState, 0);
    g_state = &m_buffer;
  }
  void TearDown() override {
    delete m_self;
    Code_Function_Free();
    Variable_Reset();
    g_state = nullptr;
    RequestTest::TearDown();
  }
  Reply RunWith(int32_t flags) {
    g_stateFlags = flags;
    CCode code(CODE_PROGRAM, "var loc; loc = 5; probe_state();", "state");
    EXPECT_TRUE(CCode::Compile(&code, "state"));
    m_address = reinterpret_cast<uintptr_t>(code.m_bytecode->data);
    m_length = code.m_bytecode->length;
    Code_Execute(m_self, m_self, &code, nullptr);
    return Reply(std::vector<uint8_t>(m_buffer.Data(), m_buffer.Data() + m_buffer.Cursor()));
  }
  Buffer_Standard m_buffer{64, BUFFER_GROW, 1};
  CObjInstance* m_self = new CObjInstance(12, 34, 100007, 3, false);
  uint64_t m_address = 0;
  int32_t m_length = 0;
};

TEST_F(StateTest, FlagsZeroGivesEveryBlockItsDisabledForm) {
  Reply r = RunWith(0);
  EXPECT_EQ(r.U64(), m_address);
  const uint32_t pc = r.U32();
  EXPECT_GT(pc, 0u);
  EXPECT_LE(pc, uint32_t(m_length));
  EXPECT_EQ(r.U32(), 100007u);  // self
  EXPECT_EQ(r.U32(), 100007u);  // other
  EXPECT_EQ(r.U32(), 0u);       // locals off
  EXPECT_EQ(r.U32(), 0u);       // no self block
  EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // call stack off
  EXPECT_EQ(r.U32(), 0u);           // globals off
  EXPECT_EQ(r.Str(), "");           // captured output
  for (int k = 0; k < 6; ++k) r.U32();  // data-structure counts
  EXPECT_EQ(r.U32(), 0u);               // instance list off
  EXPECT_EQ(r.U32(), 0u);               // graphics off
  EXPECT_EQ(r.U32(), 0u);               // surfaces off
  EXPECT_EQ(r.Str(), "");               // no pending error
  EXPECT_EQ(r.Left(), 0u);
  // Without running bytecode: the all-ones word in place of the frame.
  m_buffer.Seek(0, 0);
  VM_WriteBreakState(&m_buffer, 0);
  Reply idle(std::vector<uint8_t>(m_buffer.Data(), m_buffer.Data() + m_buffer.Cursor()));
  EXPECT_EQ(idle.U64(), ~uint64_t(0));
  EXPECT_EQ(idle.U32(), 0u);  // globals off
}

TEST_F(StateTest, LocalsSelfAndCallStackWhenAsked) {
  m_self->hspeed = 2.5f;
  m_self->alarms[3] = -1;
  Reply r = RunWith(0x10 | 0x20 | 0x40 | 0x08);
  r.U64(), r.U32(), r.U32(), r.U32();
  EXPECT_EQ(r.U32(), 1u);  // one local
  EXPECT_EQ(r.U32(), uint32_t(Code_Variable_FindOrAdd("loc")));
  EXPECT_EQ(r.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(r.F64(), 5.0);
  EXPECT_EQ(r.U32(), 1u);  // the self block follows
  const size_t start = r.At();
  EXPECT_EQ(r.U32(), 100007u);
  EXPECT_EQ(r.U32(), 3u);
  EXPECT_EQ(r.F32(), 12.0f);
  EXPECT_EQ(r.F32(), 34.0f);
  r.Skip(32 - 16);
  EXPECT_EQ(r.F32(), 2.5f);  // hspeed at offset 32
  r.Skip(88 - 36 + 12);
  EXPECT_EQ(r.U32(), 0xFFFFFFFFu);  // alarm 3 at offset 100
  r.Skip(224 - 104);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(r.U32(), 0u) << k;  // no physics body
  r.Skip(316 - 296);
  EXPECT_EQ(r.At() - start, 316u);
  EXPECT_EQ(r.U32(), 0u);  // the instance's own variables: none
  EXPECT_EQ(r.U32(), 0u);  // call stack: no arguments
  EXPECT_EQ(r.U32(), 0u);  // and no calling frames
  r.U32();                 // globals
  EXPECT_TRUE(r.Ok());
}

}  // namespace

// The debugger over a loopback connection: login, a breakpoint in running
// bytecode, the state at the break, a step into the next line, resume and
// disconnect; the stepping rule; breakpoint bookkeeping; the structure packet.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Code/Code_Record.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Format.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_TestSupport.h"
#include "Debug/Debug_VM.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Run/Run_Loop.h"
#include "Session/Session_State.h"
#include "Test_Wait.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

namespace {

// The debugger's end: a blocking socket (its reads give up only after the
// tests' watchdog).
class Client {
 public:
  bool Connect(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { Close(); }
  void Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }
  bool Read(void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
      pollfd pf{m_fd, POLLIN, 0};
      if (poll(&pf, 1, kTestWatchdogMs) <= 0) return false;
      const ssize_t got = recv(m_fd, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= size_t(got);
    }
    return true;
  }
  bool Send(const std::vector<uint8_t>& bytes) {
    return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  bool Login() {
    uint8_t greeting[NET_GREETING_SIZE];
    if (!Read(greeting, sizeof greeting)) return false;
    uint8_t answer[NET_ANSWER_SIZE];
    Net_MakeAnswer(answer);
    if (send(m_fd, answer, sizeof answer, MSG_NOSIGNAL) != NET_ANSWER_SIZE) return false;
    uint8_t reply[NET_REPLY_SIZE];
    return Read(reply, sizeof reply);
  }
  // One reply: its body after the 12-byte header.
  Reply Receive(uint32_t* type = nullptr) {
    uint32_t head[3];
    if (!Read(head, sizeof head) || head[0] != NET_DEBUG_TAG || head[1] < 12) return Reply();
    std::vector<uint8_t> body(head[1] - 12);
    if (!body.empty() && !Read(body.data(), body.size())) return Reply();
    if (type) *type = head[2];
    return Reply(body);
  }

 private:
  int m_fd = -1;
};

class LoopbackTest : public testing::Test {
 protected:
  void SetUp() override {
    dbg_csol.SetCapture(&debug);
    rel_csol.SetCapture(&output);
    port = Debug_StartServer(0);
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    Debug_StopServer();
    dbg_csol.SetCapture(nullptr);
    rel_csol.SetCapture(nullptr);
  }
  // Polls as the frame loop does until the condition holds (false once the
  // watchdog runs out).
  template <class Cond>
  bool PollUntil(Cond cond) {
    return ::PollUntil(cond, [] { Debug_Poll(); });
  }
  int port = 0;
  std::string debug, output;
};

// A compiled program on the list of live code, run as an instance's code.
struct Program {
  explicit Program(const char* source) : code(CODE_PROGRAM, source, "probe") {
    EXPECT_TRUE(CCode::Compile(&code, "probe"));
    code.m_index = 0;
    code.m_next = nullptr;
    saved = Code_ReplaceList(&code);
  }
  ~Program() {
    Code_ReplaceList(saved);
    delete self;
  }
  // Where statement k starts (its first instruction).
  int32_t Statement(int k) const {
    const auto* e = reinterpret_cast<const VMDebugEntry*>(code.m_debugInfo->data);
    return e[k].codeOffset;
  }
  uint64_t Address(int32_t offset) const { return reinterpret_cast<uintptr_t>(code.m_bytecode->data) + offset; }
  void Run() { Code_Execute(self, self, &code, nullptr); }
  CCode code;
  CCode* saved;
  CObjInstance* self = new CObjInstance(0, 0, 100001, 0, false);
};

// The frame part of a state reply while the game is held: code and pc.
bool BreakAt(Reply r, uint64_t code, uint32_t pc) {
  if (r.U32() != 1) return false;  // paused
  r.U32();                          // memory
  r.U64();
  return r.U64() == code && r.U32() == pc;
}

TEST_F(LoopbackTest, BreakStepIntoTheNextLineResumeAndDisconnect) {
  Program p("a = 1;\nb = 2;\nc = 3;");
  ASSERT_NE(p.code.m_debugInfo, nullptr);
  const uint64_t code = p.Address(0);
  const int32_t second = p.Statement(1), third = p.Statement(2);
  std::atomic<bool> clientOk{false};
  std::thread debugger([&] {
    Client c;
    if (!c.Connect(port) || !c.Login()) return;
    c.Send(Packet(8).U32(1).U64(p.Address(second)).U32(1).Bytes());
    // Ask until the game is held at the breakpoint.
    const auto heldAt = [&](int32_t pc) {
      c.Send(Packet(10).S32(0).Bytes());
      return BreakAt(c.Receive(), code, uint32_t(pc));
    };
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    if (!::PollUntil([&] { return heldAt(second); }, pause)) return;
    c.Send(Packet(6).U32(0).Bytes());  // step into: the next line
    if (!::PollUntil([&] { return heldAt(third); }, pause)) return;
    c.Send(Packet(4).Bytes());  // resume
    clientOk = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  ASSERT_TRUE(PollUntil([] { return Debug_IsConnected(); }));
  EXPECT_NE(output.find("Debugger connected\n"), std::string::npos);
  ASSERT_TRUE(PollUntil([] { return VM_BreakpointCount() == 1; }));
  EXPECT_TRUE(VM_BreakpointsPlanted());
  p.Run();  // held at the break, stepped, resumed
  EXPECT_FALSE(Debug_Paused);
  debugger.join();
  EXPECT_TRUE(clientOk);
  ScriptValue c = Value_MakeUndefined();
  EXPECT_TRUE(Variable_GetValue(p.self, Code_Variable_FindOrAdd("c"), ARRAY_INDEX_NONE, &c));
  EXPECT_EQ(c.real, 3.0);  // the program ran to its end
  ASSERT_TRUE(PollUntil([] { return !Debug_IsConnected(); }));
  EXPECT_NE(output.find("Debugger disconnected\n"), std::string::npos);
  EXPECT_EQ(VM_BreakpointCount(), 0);
  // Lifted words leave the code as it was compiled.
  Program fresh("a = 1;\nb = 2;\nc = 3;");
  EXPECT_EQ(std::memcmp(fresh.code.m_bytecode->data, p.code.m_bytecode->data, size_t(p.code.m_bytecode->length)), 0);
}

TEST_F(LoopbackTest, AWrongLoginIsRefused) {
  std::thread debugger([&] {
    Client c;
    if (!c.Connect(port)) return;
    uint8_t greeting[NET_GREETING_SIZE];
    c.Read(greeting, sizeof greeting);
    c.Send(std::vector<uint8_t>(16, 0x41));
    uint8_t byte;
    c.Read(&byte, 1);  // until the server closes
  });
  PollUntil([&] { return debug.find("ERROR: login failed") != std::string::npos; });
  debugger.join();
  EXPECT_FALSE(Debug_IsConnected());
}

// ---- The stepping rule and breakpoints, with no debugger holding the game --

TEST(StepRule, BreaksClearTheStepAndPlantedWordsSurviveEdits) {
  Program p("a = 1;\nb = 2;\nc = 3;");
  VM_SetDebugging(true);
  // A step requested outside bytecode: step into breaks at the first
  // instruction that has source text.
  Debug_SetStep(0);
  p.Run();
  EXPECT_EQ(Debug_Step.mode, -1);
  // Step over from depth 0 breaks at depth 0 too.
  Debug_SetStep(1);
  p.Run();
  EXPECT_EQ(Debug_Step.mode, -1);
  // A break request stops before the next instruction.
  Debug_RequestBreak();
  p.Run();
  EXPECT_FALSE(Debug_Step.breakRequest);

  // Edits while the words are planted keep each saved word.
  const std::vector<uint8_t> compiled(p.code.m_bytecode->data, p.code.m_bytecode->data + p.code.m_bytecode->length);
  EXPECT_TRUE(VM_AddBreakpoint(p.Address(p.Statement(1))));
  EXPECT_FALSE(VM_AddBreakpoint(p.Address(p.Statement(1))));  // already there
  VM_InsertBreakpoints();
  EXPECT_TRUE(VM_AddBreakpoint(p.Address(p.Statement(2))));
  EXPECT_TRUE(VM_BreakpointsPlanted());
  EXPECT_TRUE(VM_DeleteBreakpoint(p.Address(p.Statement(1))));
  EXPECT_EQ(VM_BreakpointCount(), 1);
  uint32_t word;
  std::memcpy(&word, p.code.m_bytecode->data + p.Statement(2), 4);
  EXPECT_EQ(word, VM_BREAK_DEBUG);
  // A break with no debugger server runs on: the program ends.
  p.Run();
  VM_RemoveBreakpoints();
  EXPECT_EQ(std::vector<uint8_t>(p.code.m_bytecode->data, p.code.m_bytecode->data + p.code.m_bytecode->length),
            compiled);
  // Operands, addresses past the code and code no one holds are refused.
  int32_t operand = -1;
  for (int32_t at = 0; at < p.code.m_bytecode->length && operand < 0;) {
    std::memcpy(&word, p.code.m_bytecode->data + at, 4);
    if ((VM_Op(word) & VM_OPBIT_OPERAND) && VM_OperandSize[VM_T1(word)] > 0) operand = at + 4;
    at += 4 + ((VM_Op(word) & VM_OPBIT_OPERAND) ? VM_OperandSize[VM_T1(word)] : 0);
  }
  ASSERT_GT(operand, 0);
  EXPECT_FALSE(VM_AddBreakpoint(p.Address(operand)));
  EXPECT_FALSE(VM_AddBreakpoint(p.Address(p.code.m_bytecode->length)));
  uint32_t elsewhere = 0;
  EXPECT_FALSE(VM_AddBreakpoint(reinterpret_cast<uintptr_t>(&elsewhere)));
  VM_SetDebugging(false);
  EXPECT_EQ(VM_BreakpointCount(), 0);
  Debug_Reset();
}

TEST(StepRule, TheTableHolds255Breakpoints) {
  std::string source;
  for (int i = 0; i < 300; ++i) source += "a = " + std::to_string(i) + ";\n";
  Program p(source.c_str());
  int added = 0;
  for (int i = 0; i < 300; ++i) added += VM_AddBreakpoint(p.Address(p.Statement(i)));
  EXPECT_EQ(added, 255);
  VM_ClearBreakpoints();
}

TEST(StructurePacket, SectionsInOrderWithTheCodeRecords) {
  Program p("x = 1;");
  uint32_t type = 0;
  Reply r = Exchange(Packet(2), &type);
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(r.U32(), 0x5645525Fu);
  EXPECT_EQ(r.U32(), 4u);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U32(), 0x434F4445u);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), 0u);  // code index
  EXPECT_EQ(r.Str(), "probe");
  const uint32_t n = r.U32();
  EXPECT_EQ(n, uint32_t(p.code.m_bytecode->length));
  EXPECT_EQ(std::memcmp(&r.Bytes()[r.At()], p.code.m_bytecode->data, n), 0);
  r.Skip((n + 3) & ~3u);
  EXPECT_EQ(r.U32(), 0x4F424A5Fu);
  EXPECT_EQ(r.U32(), 0u);  // no objects
  EXPECT_EQ(r.U32(), 0x53435254u);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U32(), 0x46554E43u);
  EXPECT_TRUE(r.Ok());
}

}  // namespace

namespace {

TEST_F(LoopbackTest, ADisconnectWhileHeldLetsTheGameGo) {
  std::atomic<bool> paused{false};
  std::thread debugger([&] {
    Client c;
    if (!c.Connect(port) || !c.Login()) return;
    c.Send(Packet(1).U32(0).S32(1 | 2).Bytes());  // profiler on, no frame wait
    c.Receive();
    c.Send(Packet(3).Bytes());  // pause
    WaitUntil([&] { return paused.load(); });
    c.Close();
  });
  ASSERT_TRUE(PollUntil([] { return Debug_Paused; }));
  EXPECT_TRUE(Profiler_View().enabled);
  EXPECT_FALSE(Loop_FrameWait);
  paused = true;
  ASSERT_TRUE(PollUntil([] { return !Debug_IsConnected(); }));
  debugger.join();
  EXPECT_FALSE(Debug_Paused);
  EXPECT_TRUE(Loop_FrameWait);
  EXPECT_FALSE(Profiler_View().enabled);
  EXPECT_NE(output.find("Debugger disconnected\n"), std::string::npos);
  Profiler_Shutdown();
}

TEST_F(LoopbackTest, TheServiceThreadAnswersWhileTheMainThreadIsBusy) {
  std::atomic<bool> answered{false};
  std::atomic<bool> served{false};
  std::thread debugger([&] {
    Client c;
    if (!c.Connect(port) || !c.Login()) return;
    WaitUntil([&] { return served.load(); });
    c.Send(Packet(14).Bytes());
    uint32_t type = 0;
    Reply r = c.Receive(&type);
    answered = type == 14 && r.S32() == -1;
  });
  ASSERT_TRUE(PollUntil([] { return Debug_IsConnected(); }));
  Debug_StartServiceThread();
  served = true;
  // The main thread sits in a "dialog": it polls nothing itself.
  WaitUntil([&] { return answered.load(); });
  Debug_StopServiceThread();
  debugger.join();
  EXPECT_TRUE(answered);
}

}  // namespace

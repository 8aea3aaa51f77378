// The profiler under a fake clock: the call tree and its overhead, the
// frame totals and history, the debugger payload byte for byte, the dump
// file and the "-profiledump" run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Buffer/Buffer_Class.h"
#include "Code/Code_Function.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Wire.h"
#include "IO/LoadSave.h"

namespace {

int64_t g_time = 0;
int64_t g_tick = 0;  // added at every read: the profiler's own cost
int64_t FakeClock() {
  g_time += g_tick;
  return g_time;
}

class ProfilerTest : public testing::Test {
 protected:
  void SetUp() override {
    g_time = 0;
    g_tick = 0;
    Debug_SetClock(FakeClock);
  }
  void TearDown() override {
    Profiler_Shutdown();
    Debug_SetClock(nullptr);
  }
  static void At(int64_t t) { g_time = t; }

  // One recorded frame: a step with a built-in called twice, then a script
  // that calls the built-in once more.
  void RecordFrame(int64_t base, int builtin) {
    At(base);
    Profiler_FrameStart();
    At(base + 100);
    Profiler_BeginStep();
    At(base + 200);
    Profiler_Begin(PROFILER_GROUP_BUILTIN, builtin);
    At(base + 250);
    Profiler_End();
    At(base + 300);
    Profiler_Begin(PROFILER_GROUP_BUILTIN, builtin);
    At(base + 330);
    Profiler_End();
    At(base + 400);
    Profiler_Begin(PROFILER_GROUP_CODE, 3);
    At(base + 410);
    Profiler_Begin(PROFILER_GROUP_BUILTIN, builtin);
    At(base + 420);
    Profiler_End();
    At(base + 450);
    Profiler_End();
    At(base + 500);
    Profiler_EndStep();
    At(base + 600);
    Profiler_FrameEnd();
  }
};

std::vector<uint32_t> Words(IBuffer* b) {
  std::vector<uint32_t> w(size_t(b->Cursor()) / 4);
  std::memcpy(w.data(), b->Data(), w.size() * 4);
  return w;
}
uint32_t F32Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEST_F(ProfilerTest, TreeKeepsOneNodePerSectionAndParent) {
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  RecordFrame(1000, 5);
  const ProfilerView v = Profiler_View();
  ASSERT_EQ(v.nodeCount, 5);
  struct Expect {
    uint32_t key;
    uint64_t calls, total;
    int32_t first, next;
  } expect[] = {
      {.key = 0, .calls = 0, .total = 0, .first = 1, .next = -1},
      {.key = 6u << 28 | 21, .calls = 1, .total = 400, .first = 2, .next = -1},  // DoAStep
      {.key = 5, .calls = 2, .total = 80, .first = -1, .next = 3},               // the built-in under the step: one node, two calls
      {.key = 1u << 28 | 3, .calls = 1, .total = 50, .first = 4, .next = -1},    // the script
      {.key = 5, .calls = 1, .total = 10, .first = -1, .next = -1},              // the same built-in under the script is a node of its own
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.nodes[i].key, expect[i].key);
    EXPECT_EQ(v.nodes[i].calls, expect[i].calls);
    EXPECT_EQ(v.nodes[i].total, expect[i].total);
    EXPECT_EQ(v.nodes[i].firstChild, expect[i].first);
    EXPECT_EQ(v.nodes[i].nextSibling, expect[i].next);
  }
  EXPECT_EQ(v.frameCount, 1);
  EXPECT_EQ(v.totalFrameTime, 600u);
  EXPECT_EQ(v.totalStepTime, 400u);
  EXPECT_EQ(v.markerCount, 0);
  EXPECT_EQ(v.currentNode, 0);
}

TEST_F(ProfilerTest, TimeSpentInsideBeginIsChargedToNoSection) {
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  Profiler_FrameStart();
  g_tick = 7;  // every clock read now costs 7 microseconds
  Profiler_Begin(PROFILER_GROUP_SECTION, PROFILER_HANDLE_STEP);  // two reads: 7 of overhead
  Profiler_End();                                                // one read
  g_tick = 0;
  const ProfilerView v = Profiler_View();
  EXPECT_EQ(v.overhead, 7u);
  EXPECT_EQ(v.nodes[1].total, 7u);  // 21 elapsed on the clock, 14 of them the profiler's own
  Profiler_FrameEnd();
  Profiler_FrameStart();
  EXPECT_EQ(Profiler_LastOverhead, 7);  // published for the frame loop's pacing
}

TEST_F(ProfilerTest, PayloadCarriesTotalsTreeAndHistoryThenStartsAfresh) {
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  RecordFrame(1000, 5);
  Buffer_Standard reply(64, BUFFER_GROW, 1);
  Profiler_WriteToBuffer(&reply);
  const std::vector<uint32_t> expect = {
      1, F32Bits(0.6f), F32Bits(0.4f), F32Bits(0.0f), 5,
      // nodes: id word, calls, total, first child, next sibling
      0, 0, 0, 1, 0xFFFFFFFFu,
      600021, 1, 400, 2, 0xFFFFFFFFu,
      5, 2, 80, 0xFFFFFFFFu, 3,
      100003, 1, 50, 4, 0xFFFFFFFFu,
      5, 1, 10, 0xFFFFFFFFu, 0xFFFFFFFFu,
      1,  // history follows
      600, 400, 5,
      0, 0, 0xFFFF0001u,
      600021, 400, 0xFFFF0002u,
      5, 80, 0x0003FFFFu,
      100003, 50, 0xFFFF0004u,
      5, 10, 0xFFFFFFFFu,
  };
  EXPECT_EQ(Words(&reply), expect);
  const ProfilerView v = Profiler_View();
  EXPECT_EQ(v.frameCount, 0);
  EXPECT_EQ(v.nodeCount, 1);
  EXPECT_EQ(v.historyCount, 0);

  // Nothing recorded since: the single 0, and nothing is reset.
  reply.Seek(0, 0);
  Profiler_WriteToBuffer(&reply);
  EXPECT_EQ(reply.Cursor(), 4);
  EXPECT_EQ(Words(&reply), std::vector<uint32_t>{0});

  // A frame holding only the root: N = 1 and no node records; history of 3 words.
  At(5000);
  Profiler_FrameStart();
  At(5040);
  Profiler_FrameEnd();
  reply.Seek(0, 0);
  Profiler_WriteToBuffer(&reply);
  // The period runs from the last recorded frame start (1000), which a
  // report does not forget; no step ran in this frame.
  EXPECT_EQ(Words(&reply), (std::vector<uint32_t>{1, F32Bits(0.04f), 0, F32Bits(4.0f), 1, 1, 40, 0, 1}));
}

TEST_F(ProfilerTest, ReportInsideAFrameIsASingleZero) {
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  RecordFrame(0, 5);
  Profiler_FrameStart();
  Buffer_Standard reply(16, BUFFER_GROW, 1);
  Profiler_WriteToBuffer(&reply);
  EXPECT_EQ(Words(&reply), std::vector<uint32_t>{0});
  EXPECT_EQ(Profiler_View().frameCount, 1);
}

TEST_F(ProfilerTest, EnablingBeforeSetUpSetsItUpAndDisablingMidSectionLeavesNoTrace) {
  // The debugger's status request may come first: the next frame must not
  // find the profiler without its arrays.
  Profiler_SetEnabled(true);
  At(100);
  Profiler_FrameStart();
  EXPECT_TRUE(Profiler_Sampling);
  Profiler_BeginSection(PROFILER_HANDLE_ALARM);
  Profiler_SetEnabled(false);  // a request between Begin and End
  EXPECT_FALSE(Profiler_Sampling);
  Profiler_EndSection();
  Profiler_FrameEnd();
  EXPECT_EQ(Profiler_View().nodes[1].calls, 0u);
  Profiler_FrameStart();  // while disabled: the gap is not a frame period
  Profiler_FrameEnd();
  Profiler_SetEnabled(true);
  At(500);
  Profiler_FrameStart();
  EXPECT_EQ(Profiler_View().markerCount, 0);  // the next frame starts with an empty stack
  EXPECT_EQ(Profiler_View().totalFramePeriod, 0u);  // a disabled frame adds no period
}

TEST_F(ProfilerTest, PausedFramesAreNotRecorded) {
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  Profiler_SetPaused(true);
  Profiler_FrameStart();
  EXPECT_FALSE(Profiler_Sampling);
  Profiler_FrameEnd();
  EXPECT_EQ(Profiler_View().frameCount, 0);
}

class ProfilerDumpTest : public ProfilerTest {
 protected:
  void SetUp() override {
    ProfilerTest::SetUp();
    char pattern[] = "/tmp/vx_profile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    LoadSave_SetSaveArea(m_dir.c_str());
    m_builtin = Code_Function_Add("probe_builtin", nullptr, 0) - 1;
  }
  void TearDown() override {
    ProfilerTest::TearDown();
    Code_Function_Free();
    LoadSave_Reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Read(const std::string& name) {
    std::ifstream in(m_dir + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string m_dir;
  int m_builtin = 0;
};

TEST_F(ProfilerDumpTest, DumpMergesRowsAndSortsByTotal) {
  Profiler_Init("profile.txt", 0);
  EXPECT_TRUE(Profiler_View().enabled);
  RecordFrame(1000, m_builtin);
  Profiler_DumpAtExit();
  const std::string expect =
      " (Win32)\n"
      "\n"
      "Frame Count:                   1\n"
      "Frame total ms:                0\n"
      "Average frame time(ms):        0.60\n"
      "Average step time(ms):         0.40\n"
      "\n"
      "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
      "[DoAStep]                                          0.400        0.400        1.000\n"
      "probe_builtin                                      0.090        0.030        3.000\n"
      "<?>                                                0.050        0.050        1.000\n";
  EXPECT_EQ(Read("profile.txt"), expect);
}

TEST_F(ProfilerDumpTest, DumpWithoutFramesShowsZeroAverages) {
  Profiler_Init("empty.txt", 5);
  Profiler_DumpAtExit();
  const std::string text = Read("empty.txt");
  EXPECT_NE(text.find("Average frame time(ms):        0.00\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST_F(ProfilerDumpTest, TimedDumpsFollowTheIntervalOfRecordedFrames) {
  Profiler_Init("timed.txt", 1);
  RecordFrame(1000, m_builtin);  // starts the dump timer at 1600
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/timed.txt"));
  RecordFrame(1001000, m_builtin);  // 1,000,000 after: not yet more than the interval
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/timed.txt"));
  RecordFrame(1002000, m_builtin);
  EXPECT_NE(Read("timed.txt").find("Frame Count:                   3\n"), std::string::npos);
}

TEST_F(ProfilerDumpTest, ZeroIntervalWritesOnlyAtTheEnd) {
  Profiler_Init("end.txt", 0);
  for (int i = 0; i < 3; ++i) RecordFrame(1000 + i * 5000000, m_builtin);
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/end.txt"));
  Profiler_DumpAtExit();
  EXPECT_TRUE(std::filesystem::exists(m_dir + "/end.txt"));
}

TEST_F(ProfilerDumpTest, RowOfFiveCallsOverTenFrames) {
  Profiler_Init("rows.txt", 0);
  for (int f = 0; f < 10; ++f) {
    At(f * 10000);
    Profiler_FrameStart();
    if (f < 5) {
      At(f * 10000 + 10);
      Profiler_Begin(PROFILER_GROUP_SECTION, PROFILER_HANDLE_ALARM);
      At(f * 10000 + 410);
      Profiler_End();
    }
    At(f * 10000 + 1000);
    Profiler_FrameEnd();
  }
  Profiler_DumpAtExit();
  EXPECT_NE(Read("rows.txt").find("[HandleAlarm]                                      0.200        0.400        0.500\n"),
            std::string::npos)
      << Read("rows.txt");
}

}  // namespace

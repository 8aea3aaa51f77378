/*
 * Runs real threads to check the mutex and the thread object's life cycle. Each thread function
 * receives its CThread and reaches the test's data through Data, so that data must outlive the
 * thread. Stopping is cooperative: RequestStop sets a flag which the function has to poll, and
 * Join waits for it to return.
 */
#include "Platform/Platform_Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Platform/Platform_Mutex.h"

namespace {

struct Shared {
  Mutex lock{"OggMutex"};
  long counter = 0;  // a plain field: only the lock keeps it exact
};

constexpr int kThreads = 8;
constexpr int kIncrements = 20000;

void AddMany(CThread* self) {
  auto* shared = static_cast<Shared*>(self->Data());
  for (int i = 0; i < kIncrements; ++i) {
    EXPECT_TRUE(shared->lock.Lock());
    long v = shared->counter;
    // Sleeping between the read and the write, with the lock held, invites other threads in;
    // without mutual exclusion their increments would be lost and the total would fall short of
    // 160000.
    if ((i & 1023) == 0) CThread::Sleep(0);
    shared->counter = v + 1;
    shared->lock.Unlock();
  }
}

}  // namespace

TEST(Thread, MutexKeepsSharedCounterExactUnderContention) {
  Shared shared;
  // Holding the threads by pointer keeps each CThread at a fixed address while the vector grows.
  std::vector<std::unique_ptr<CThread>> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(std::make_unique<CThread>());
    ASSERT_TRUE(threads.back()->Start(AddMany, &shared));
  }
  for (auto& t : threads) t->Join();
  EXPECT_EQ(shared.counter, static_cast<long>(kThreads) * kIncrements);
  for (auto& t : threads) EXPECT_FALSE(t->IsRunning());
}

TEST(Thread, MutexMayBeTakenAgainByItsHolder) {
  Mutex m("comsiapevents");
  EXPECT_STREQ(m.Name(), "comsiapevents");
  EXPECT_TRUE(m.Lock());
  EXPECT_TRUE(m.Lock());
  // Every Lock by the holder is paired with its own Unlock.
  m.Unlock();
  m.Unlock();
}

namespace {
void WaitForStop(CThread* self) {
  auto* loops = static_cast<std::atomic<int>*>(self->Data());
  while (!self->StopRequested()) {
    loops->fetch_add(1);
    CThread::Sleep(1);
  }
}
void Quick(CThread* self) { static_cast<std::atomic<int>*>(self->Data())->fetch_add(1); }
}  // namespace

TEST(Thread, RunningFlagStopRequestAndRestart) {
  std::atomic<int> loops{0};
  CThread t;
  t.Join();  // nothing started: returns at once
  ASSERT_TRUE(t.Start(WaitForStop, &loops));
  EXPECT_TRUE(t.IsRunning());
  EXPECT_FALSE(t.Start(Quick, &loops));  // still running
  while (loops.load() < 3) CThread::Sleep(1);
  t.RequestStop();
  t.Join();
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.LastError(), 0u);

  // The same object runs again; the stop request starts cleared.
  std::atomic<int> runs{0};
  ASSERT_TRUE(t.Start(Quick, &runs));
  t.Join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_FALSE(t.StopRequested());
  EXPECT_FALSE(t.Start(nullptr, nullptr));
}

TEST(Thread, DestroyingARunningThreadStopsAndJoinsIt) {
  std::atomic<int> loops{0};
  {
    // loops is declared outside this scope, so it is still alive while the destructor waits for
    // the thread.
    CThread t;
    ASSERT_TRUE(t.Start(WaitForStop, &loops));
    while (loops.load() < 1) CThread::Sleep(1);
  }  // must not hang or terminate
  SUCCEED();
}

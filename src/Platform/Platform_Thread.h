#pragma once
// A worker thread: audio group loaders, Ogg stream groups, HTTP requests and
// the debugger's service thread run on these. The owner polls IsRunning() to
// learn that the routine has returned, asks the routine to stop through the
// stop request (guarded by the thread's own "TermMutex"), and joins.
#include <atomic>
#include <cstdint>
#include <thread>

#include "Platform/Platform_Mutex.h"

class CThread;
using CThreadRoutine = void (*)(CThread* thread);

class CThread {
 public:
  CThread();
  // Asks a thread still running to stop and waits for it. The routine must
  // not delete its own thread object.
  ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Stores routine and data, sets the running flag and starts a thread that
  // calls routine(this) and clears the flag when it returns. False when the
  // thread cannot be made (the error code is kept, the flag cleared) or this
  // object's previous thread is still running. The flag argument is kept for
  // callers that pass one; it changes nothing here.
  bool Start(CThreadRoutine routine, void* data, bool flag = false);
  // Waits, without a time-out, for the thread to end. Nothing when none runs.
  void Join();
  // Sleeps the calling thread.
  static void Sleep(int milliseconds);

  bool IsRunning() const { return m_running.load(std::memory_order_acquire) != 0; }
  void RequestStop();
  bool StopRequested();
  void* Data() const { return m_data; }
  uint32_t LastError() const { return m_lastError; }
  Mutex& TermMutex() { return m_termMutex; }

 private:
  static void Run(CThread* self);

  std::thread m_handle;
  uint32_t m_lastError = 0;
  std::atomic<uint8_t> m_running{0};
  bool m_stopRequested = false;  // guarded by m_termMutex
  Mutex m_termMutex;
  void* m_data = nullptr;
  CThreadRoutine m_routine = nullptr;
};

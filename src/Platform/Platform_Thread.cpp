/*
 * Runs a routine on a std::thread; an atomic flag tells the owner when it has returned, and a
 * mutex-guarded flag asks it to stop, which the routine must poll.
 */
#include "Platform/Platform_Thread.h"

#include <chrono>
#include <system_error>

CThread::CThread() : m_termMutex("TermMutex") {}

CThread::~CThread() {
  if (m_handle.joinable()) {
    RequestStop();
    m_handle.join();
  }
}

void CThread::Run(CThread* self) {
  self->m_routine(self);
  // Pairs with the acquire in IsRunning: an owner that reads 0 also sees the routine's writes.
  self->m_running.store(0, std::memory_order_release);
}

bool CThread::Start(CThreadRoutine routine, void* data, bool /*flag*/) {
  if (!routine || IsRunning()) return false;
  // Assigning to a std::thread that is still joinable would terminate the program.
  if (m_handle.joinable()) m_handle.join();  // the previous run has ended
  m_routine = routine;
  m_data = data;
  m_termMutex.Lock();
  m_stopRequested = false;
  m_termMutex.Unlock();
  // Set before the thread exists; set later, it could overwrite a quick routine's 0 and stay 1.
  m_running.store(1, std::memory_order_release);
  try {
    m_handle = std::thread(Run, this);
  } catch (const std::system_error& e) {
    m_lastError = static_cast<uint32_t>(e.code().value());
    m_running.store(0, std::memory_order_release);
    return false;
  }
  return true;
}

void CThread::Join() {
  // A routine joining its own thread would wait for ever.
  if (m_handle.joinable() && m_handle.get_id() != std::this_thread::get_id()) m_handle.join();
}

void CThread::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CThread::RequestStop() {
  m_termMutex.Lock();
  m_stopRequested = true;
  m_termMutex.Unlock();
}

bool CThread::StopRequested() {
  m_termMutex.Lock();
  bool stop = m_stopRequested;
  m_termMutex.Unlock();
  return stop;
}

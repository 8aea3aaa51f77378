#pragma once
// A named lock ("TermMutex", "OggMutex", "comsachievementcache", ...). The
// name is a label for debugging: every Mutex object is a lock of its own, so
// two objects of the same name do not exclude each other. Like the system
// locks it stands in for, the holding thread may lock it again (each Lock
// needs its Unlock).
#include <mutex>

class Mutex {
 public:
  explicit Mutex(const char* name);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Waits for the lock; always true.
  bool Lock();
  // Releases one Lock of the calling thread.
  void Unlock();
  const char* Name() const { return m_name; }

 private:
  std::recursive_mutex m_lock;
  char* m_name;
};

/*
 * Wraps a recursive mutex; the object owns a managed copy of its name, empty for null.
 */
#include "Platform/Platform_Mutex.h"

#include "Platform/Platform_String.h"
#include "Platform/MemoryManager.h"

Mutex::Mutex(const char* name) : m_name(String_Duplicate(name ? name : "")) {}

Mutex::~Mutex() { MemoryManager_Free(m_name); }

bool Mutex::Lock() {
  m_lock.lock();
  return true;
}

void Mutex::Unlock() { m_lock.unlock(); }

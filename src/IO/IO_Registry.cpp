#include "IO/IO_Registry.h"

#include <strings.h>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

namespace {

struct RegistryEntry {
  char* name;   // own copy
  char* value;  // managed text, null until written
  RegistryEntry* next;
};

// The values in insertion order; names compare without regard to case. The
// list is freed at process exit.
struct RegistryCache {
  RegistryEntry* head = nullptr;
  RegistryEntry* tail = nullptr;

  ~RegistryCache() {
    while (head) {
      RegistryEntry* e = head;
      head = e->next;
      MemoryManager_Free(e->name);
      MemoryManager_Free(e->value);
      MemoryManager_Free(e);
    }
    tail = nullptr;
  }
  RegistryEntry* Find(const char* name) const {
    for (RegistryEntry* e = head; e; e = e->next) {
      if (strcasecmp(e->name, name) == 0) return e;
    }
    return nullptr;
  }
  void Write(const char* name, const char* value) {
    RegistryEntry* e = Find(name);
    if (!e) {
      e = static_cast<RegistryEntry*>(MEM_ALLOC(sizeof(RegistryEntry)));
      e->name = String_Duplicate(name);
      if (tail) {
        tail->next = e;
      } else {
        head = e;
      }
      tail = e;
    }
    MemoryManager_Free(e->value);
    e->value = String_Duplicate(value ? value : "");
  }
};

// The registry outlives a restart: a restarted game reads what it wrote.
RegistryCache kept;

}  // namespace

void IO_Registry_Write(const char* name, const char* value) { kept.Write(name, value); }

const char* IO_Registry_Find(const char* name) {
  const RegistryEntry* e = kept.Find(name);
  return e ? e->value : nullptr;
}

bool IO_Registry_Exists(const char* name) { return kept.Find(name) != nullptr; }

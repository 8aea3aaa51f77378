#include "Function/Function_Registry.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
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

RegistryCache g_registry;

// A name argument: the text of a string, null for anything else.
const char* NameArg(int argc, const ScriptValue* args, int n) {
  return argc > n && args[n].Kind() == VALUE_STRING ? args[n].str : nullptr;
}

BUILTIN(F_RegistryWriteString) {
  const char* name = NameArg(argc, args, 0);
  if (!name || argc < 2) return;
  g_registry.Write(name, args[1].Kind() == VALUE_STRING ? args[1].str : "");
}

// A null name does nothing, as for the string form.
BUILTIN(F_RegistryWriteReal) {
  const char* name = NameArg(argc, args, 0);
  if (!name || argc < 2) return;
  char text[400];
  std::snprintf(text, sizeof text, "%f", Arg_GetReal(args, 1));
  g_registry.Write(name, text);
}

BUILTIN(F_RegistryReadString) {
  const char* name = NameArg(argc, args, 0);
  RegistryEntry* e = name ? g_registry.Find(name) : nullptr;
  Value_SetString(result, e && e->value ? e->value : "");
}

BUILTIN(F_RegistryReadReal) {
  const char* name = NameArg(argc, args, 0);
  RegistryEntry* e = name ? g_registry.Find(name) : nullptr;
  Value_SetReal(result, e && e->value ? std::strtod(e->value, nullptr) : 0.0);
}

BUILTIN(F_RegistryExists) {
  const char* name = NameArg(argc, args, 0);
  Value_SetReal(result, name && g_registry.Find(name) ? 1.0 : 0.0);
}

BUILTIN(F_RegistryReadStringExt) {
  Value_SetString(result, "");
}

BUILTIN(F_RegistryZero) {
  Value_SetReal(result, 0.0);
}

BUILTIN(F_RegistryNothing) { (void)result, (void)argc, (void)args; }

}  // namespace

void Function_Registry_Register() {
  static const BuiltinEntry entries[] = {
      {"registry_write_string", F_RegistryWriteString, 2},
      {"registry_write_real", F_RegistryWriteReal, 2},
      {"registry_read_string", F_RegistryReadString, 1},
      {"registry_read_real", F_RegistryReadReal, 1},
      {"registry_exists", F_RegistryExists, 1},
      {"registry_write_string_ext", F_RegistryNothing, 3},
      {"registry_write_real_ext", F_RegistryNothing, 3},
      {"registry_read_string_ext", F_RegistryReadStringExt, 2},
      {"registry_read_real_ext", F_RegistryZero, 2},
      {"registry_exists_ext", F_RegistryZero, 2},
      {"registry_set_root", F_RegistryNothing, 1},
  };
  Code_Function_AddAll(entries);
}

/*
 * Keeps named constants in a growing array that is indexed twice by position: one index ignores
 * letter case and serves Code_Constant_Find, the other needs the exact spelling and serves
 * Code_Constant_ResolveName. Game constants wait as text in a queue until Code_Constant_Prepare
 * turns each into a value and appends it. That step reads the resource finders and the table as
 * they stand at that moment, so finders and built-ins have to be in place first.
 * Code_Constant_Free empties the table and both indexes but leaves the queue, which
 * Code_Constant_DropQueued releases.
 */
#include "Code/Code_Constant.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Base_String.h"
#include "Value/Value_Error.h"
#include "Base/Base_NameIndex.h"
#include "Platform/MemoryManager.h"

namespace {

struct Constant {
  char* name;
  ScriptValue value;
};

struct QueuedConstant {
  char* name;
  char* text;
};

// The table and the game's constants queued for it, each emptied by its
// own free.
struct State {
  struct Table {
    Constant* constants = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
  } table;
  struct Queue {
    QueuedConstant* entries = nullptr;
    int32_t count = 0;
  } queue;
};
State s;
// The resource finders the areas install at start-up (wiring, kept).
struct Kept {
  // Held apart from State, so the finders stay installed when the table or the queue is emptied.
  ResourceFinder finders[RESOURCE_KIND_COUNT] = {};
};
Kept kept;

NameIndex& AnyCase() {
  static NameIndex names(true);
  return names;
}
NameIndex& ExactCase() {
  static NameIndex names(false);
  return names;
}

// Both indexes store the array position, not a pointer, so entries stay reachable when growth
// moves the array. A name already present gets a further entry; the old one is not overwritten.
void Append(const char* name, const ScriptValue* value) {
  if (s.table.count == s.table.capacity) {
    s.table.capacity = s.table.capacity ? s.table.capacity * 2 : 512;
    MEM_SETLENGTH(&s.table.constants, sizeof(Constant) * static_cast<size_t>(s.table.capacity));
  }
  Constant& c = s.table.constants[s.table.count];
  c.name = String_Duplicate(name);
  // Makes the new slot a proper value before Value_Copy writes to it, since the slot comes from
  // freshly grown memory.
  c.value = Value_MakeReal(0.0);
  Value_Copy(&c.value, value);
  AnyCase().Insert(name, s.table.count, true);
  ExactCase().Insert(name, s.table.count, true);
  ++s.table.count;
}

bool IsIdentifier(const char* name) {
  if (!name || !(std::isalpha(static_cast<unsigned char>(*name)) || *name == '_')) return false;
  for (const char* p = name + 1; *p; ++p) {
    if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) return false;
  }
  return true;
}

// A whole text that is one number: decimal, or hexadecimal after "$" or "0x".
bool ParseNumber(const char* text, double* out) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  const char* hex = nullptr;
  if (*p == '$') hex = p + 1;
  else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) hex = p + 2;
  if (hex) {
    if (!*hex) return false;
    char* end;
    // "$FF" gives 255 and "-0x10" gives -16; "$1G" is refused because the parse stops at the G.
    unsigned long long v = std::strtoull(hex, &end, 16);
    if (*end) return false;
    *out = negative ? -static_cast<double>(v) : static_cast<double>(v);
    return true;
  }
  if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
    return false;
  char* end;
  // Starts from text, not p, so strtod applies the sign itself: "-2.5" gives -2.5, while "12abc"
  // stops early and is refused.
  double v = std::strtod(text, &end);
  if (*end) return false;
  *out = v;
  return true;
}

}  // namespace

void Code_Constant_Add(const char* name, double value) {
  ScriptValue v = Value_MakeReal(value);
  Append(name, &v);
}

int32_t Code_Constant_Count() { return s.table.count; }

bool Code_Constant_At(int32_t i, const char** name, double* value) {
  if (i < 0 || i >= s.table.count || s.table.constants[i].value.Kind() != VALUE_REAL) return false;
  *name = s.table.constants[i].name;
  *value = s.table.constants[i].value.real;
  return true;
}

bool Code_Constant_Find(const char* name, double* value) {
  int32_t at = AnyCase().Find(name);
  if (at < 0) return false;
  // A string constant still counts as found, but its value is given as 0.
  const ScriptValue& v = s.table.constants[at].value;
  *value = v.Kind() == VALUE_REAL ? v.real : 0.0;
  return true;
}

void Code_Constant_SetResourceFinder(ResourceKind kind, ResourceFinder find) {
  if (kind >= 0 && kind < RESOURCE_KIND_COUNT) kept.finders[kind] = find;
}

int Code_Constant_FindResource(ResourceKind kind, const char* name) {
  if (kind < 0 || kind >= RESOURCE_KIND_COUNT || !kept.finders[kind] || !name) return -1;
  const int index = kept.finders[kind](name);
  return index >= 0 ? index : -1;
}

bool Code_Constant_ResolveName(const char* name, ScriptValue* value) {
  if (!name || !*name) return false;
  // The first finder with a match wins, so a sprite hides a sound of the same name, and a resource
  // of any kind hides a constant.
  for (ResourceFinder find : kept.finders) {
    int index = find ? find(name) : -1;
    if (index >= 0) {
      Value_SetReal(value, index);
      return true;
    }
  }
  int32_t at = ExactCase().Find(name);
  if (at < 0) return false;
  Value_Copy(value, &s.table.constants[at].value);
  return true;
}

bool Code_Constant_Define(const char* name, const char* text) {
  if (!IsIdentifier(name)) {
    char message[CODE_ERROR_TEXT_SIZE];
    std::snprintf(message, sizeof message, "Constant name %s is not valid.", name ? name : "");
    Code_Error_Report(message, false);
    return false;
  }
  if (!text) text = "";
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  size_t len = std::strlen(text);
  while (len && std::isspace(static_cast<unsigned char>(text[len - 1]))) --len;
  char* trimmed = String_DuplicateN(text, len);
  ScriptValue value = Value_MakeReal(0.0);
  double number;
  if (ParseNumber(trimmed, &number)) {
    value.real = number;
  } else if (len >= 2 && (trimmed[0] == '"' || trimmed[0] == '\'') && trimmed[len - 1] == trimmed[0]) {
    // Quotes keep a number as text: "12" in quotes becomes the two-character string 12. The length
    // test stops a lone quote from matching itself as both ends.
    Value_SetStringOwned(&value, String_DuplicateN(trimmed + 1, len - 2));
  } else if (!Code_Constant_ResolveName(trimmed, &value)) {
    Value_SetString(&value, trimmed);
  }
  Append(name, &value);
  FreeValue(&value);
  MemoryManager_Free(trimmed);
  return true;
}

void Code_Constant_Queue(const char* name, const char* text) {
  MEM_SETLENGTH(&s.queue.entries, sizeof(QueuedConstant) * static_cast<size_t>(s.queue.count + 1));
  s.queue.entries[s.queue.count++] = QueuedConstant{String_Duplicate(name ? name : ""), String_Duplicate(text ? text : "")};
}

bool Code_Constant_Prepare() {
  bool ok = true;
  // Define stands left of && so that the remaining constants are still defined after one is
  // refused.
  for (int32_t i = 0; i < s.queue.count; ++i) ok = Code_Constant_Define(s.queue.entries[i].name, s.queue.entries[i].text) && ok;
  Code_Constant_DropQueued();
  return ok;
}

void Code_Constant_DropQueued() {
  for (int32_t i = 0; i < s.queue.count; ++i) {
    MemoryManager_Free(s.queue.entries[i].name);
    MemoryManager_Free(s.queue.entries[i].text);
  }
  MemoryManager_Free(s.queue.entries);
  s.queue = {};
}

void Code_Constant_AddCallConventions() {
  Code_Constant_Add("dll_cdecl", 0);
  Code_Constant_Add("dll_stdcall", 1);
}

void Code_Constant_Free() {
  for (int32_t i = 0; i < s.table.count; ++i) {
    MemoryManager_Free(s.table.constants[i].name);
    FreeValue(&s.table.constants[i].value);
  }
  MemoryManager_Free(s.table.constants);
  s.table = {};
  AnyCase().Clear();
  ExactCase().Clear();
}

#include "Path/Path_Main.h"

#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "Path/Path_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

CPath** g_paths = nullptr;  // managed
int32_t g_count = 0;

void Grow(int32_t count) {
  MEM_SETLENGTH(&g_paths, sizeof(CPath*) * size_t(count));
  g_count = count;
}

void Name(CPath* p, const char* base, int32_t index) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%d", base, index);
  MemoryManager_Free(p->m_name);
  p->m_name = String_Duplicate(name);
}

}  // namespace

bool Path_Load(const uint8_t* body, uint32_t /*size*/) {
  Path_Free();
  uint32_t n;
  std::memcpy(&n, body, 4);
  if (!n) return true;
  Grow(int32_t(n));
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t e;
    std::memcpy(&e, body + 4 + 4 * i, 4);
    if (!e) continue;
    g_paths[i] = new CPath;
    g_paths[i]->LoadFromChunk(e);
  }
  return true;
}

void Path_Free() {
  for (int32_t i = 0; i < g_count; ++i) delete g_paths[i];
  MemoryManager_Free(g_paths);
  g_paths = nullptr;
  g_count = 0;
}

int32_t Path_Count() { return g_count; }
CPath* Path_Get(int32_t index) { return index >= 0 && index < g_count ? g_paths[index] : nullptr; }
bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

const char* Path_Name(int32_t index) {
  CPath* p = Path_Get(index);
  return p && p->m_name ? p->m_name : "<undefined>";
}

int32_t Path_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_count; ++i)
    if (g_paths[i] && g_paths[i]->m_name && std::strcmp(g_paths[i]->m_name, name) == 0) return i;
  return -1;
}

int32_t Path_Add() {
  const int32_t index = g_count;
  Grow(g_count + 1);
  g_paths[index] = new CPath;
  Name(g_paths[index], "__newpath", index);
  return index;
}

int32_t Path_Duplicate(int32_t index) {
  if (!Path_Exists(index)) return -1;
  const int32_t n = Path_Add();
  g_paths[n]->CopyFrom(*g_paths[index]);
  return n;
}

bool Path_Assign(int32_t index, int32_t from) {
  if (!Path_Exists(index) || !Path_Exists(from)) return false;
  if (index == from) {
    rel_csol.Output("ERROR: Can not assign a path to itself!\n");
    return false;
  }
  g_paths[index]->CopyFrom(*g_paths[from]);
  return true;
}

bool Path_Delete(int32_t index) {
  if (!Path_Exists(index)) return false;
  delete g_paths[index];
  g_paths[index] = nullptr;
  return true;
}

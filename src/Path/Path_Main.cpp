/*
 * Keeps all paths in one table and serves them by index: loading fills it from the chunk, adding
 * and duplicating append to it, freeing empties it. Names belong to the table rather than to
 * CPath, so copying one path onto another leaves both names alone.
 */
#include "Path/Path_Main.h"

#include <cstdio>
#include <cstring>

#include "Base/Base_ResourceTable.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Path/Path_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

struct State {
  ResourceTable<CPath> paths;
};
State s;

}  // namespace

bool Path_Load(const uint8_t* body, uint32_t /*size*/) {
  s.paths.Load(
      body, ResourceTable<CPath>::ChunkCount(body),
      [](uint32_t entry) {
        auto* path = new CPath;
        path->LoadFromChunk(entry);
        return path;
      },
      [](uint32_t entry) { return DataFile_Text(DataFile_U32(entry + datafile::PATH_NAME)); });
  return true;
}

void Path_Free() {
  s.paths.Clear();
  s = {};
}
int32_t Path_Count() { return s.paths.Count(); }
CPath* Path_Get(int32_t index) { return s.paths.Get(index); }
bool Path_Exists(int32_t index) { return s.paths.Exists(index); }
const char* Path_Name(int32_t index) { return s.paths.Name(index); }
int32_t Path_Find(const char* name) { return s.paths.Find(name); }
int32_t Path_Add() { return s.paths.AppendNamed(new CPath, "__newpath"); }

int32_t Path_Duplicate(int32_t index) {
  if (!Path_Exists(index)) return -1;
  // The source is looked up again by index after the append. The copy is named "__newpath", not
  // after its source.
  const int32_t n = Path_Add();
  s.paths.Get(n)->CopyFrom(*s.paths.Get(index));
  return n;
}

bool Path_Assign(int32_t index, int32_t from) {
  // Tested before the self-assignment, so a bad index given twice fails without a console message.
  if (!Path_Exists(index) || !Path_Exists(from)) return false;
  if (index == from) {
    rel_csol.Output("ERROR: Can not assign a path to itself!\n");
    return false;
  }
  s.paths.Get(index)->CopyFrom(*s.paths.Get(from));
  return true;
}

bool Path_Delete(int32_t index) { return s.paths.Delete(index); }

#pragma once
// The path table: the PATH chunk's paths by index and those made at run
// time. Adds append; a deleted slot stays empty. An index is valid when its
// slot holds a path.
#include <cstdint>

class CPath;

// Reads the PATH chunk (checked beforehand).
bool Path_Load(const uint8_t* body, uint32_t size);
// Deletes every path.
void Path_Free();

int32_t Path_Count();
bool Path_Exists(int32_t index);
const char* Path_Name(int32_t index);  // "<undefined>" when none
CPath* Path_Get(int32_t index);        // null outside the table or for an empty slot
int32_t Path_Find(const char* name);   // -1 when none
// A new empty path named "__newpath" and its index; returns the index.
int32_t Path_Add();
// A copy of the path as a new path; its index, or -1.
int32_t Path_Duplicate(int32_t index);
// Makes path index a copy of path from. False for a bad index; a path
// assigned to itself is refused with "ERROR: Can not assign a path to
// itself!".
bool Path_Assign(int32_t index, int32_t from);
bool Path_Delete(int32_t index);

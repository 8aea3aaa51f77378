#pragma once
// Blocks for compiled code: texts are built in them before a value takes
// them over (a value frees what it owns with FreeValue).
#include <cstddef>

#include "Platform/MemoryManager.h"

// A managed block of size bytes, not zero-filled.
inline void* Code_Alloc(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, false); }
// Frees a managed block; null does nothing.
inline void Code_Free(void* block) { MemoryManager_Free(block); }

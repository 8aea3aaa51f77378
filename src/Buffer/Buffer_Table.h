#pragma once
// The buffer table: buffers are addressed by their index in it. An index does
// not change while its buffer lives; empty slots are null and are reused
// lowest first. When no slot is free the table doubles, starting at 32.
#include <cstdint>

#include "Buffer/Buffer_Class.h"

// Makes a buffer of the kind in the first free slot and returns its index. A
// kind outside 0 to 4 is a fatal runtime error and gives -1; so does a size
// outside 0 .. BUFFER_MAX_SIZE.
int Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A fixed buffer of alignment 1 over existing bytes (a managed block when
// owns is set) in the first free slot.
int Buffer_CreateFromMemory(void* data, int32_t size, bool owns);
// Puts a buffer made elsewhere into the first free slot; the table owns it.
int Buffer_Insert(IBuffer* buffer);
// What buffer_load does: a new empty grow buffer of alignment 1 with the
// whole file in it, in the first free slot; -1 (and no slot taken) when the
// file cannot be read.
int Buffer_LoadNew(const char* fileName);
// The buffer at index, or null for a negative index, one beyond the table
// or an empty slot.
IBuffer* Buffer_Get(int index);
// Destroys the buffer at index (if any) and empties the slot.
void Buffer_Free(int index);
// The lowest empty slot; the table grows when there is none.
int Buffer_FindFreeSlot();
// The number of slots.
int Buffer_TableCount();
// Frees every buffer and the table (end of the run, tests).
void Buffer_FreeAll();

/*
 * Owns the script-visible buffers and hands out their slot indices. Each way of making a buffer
 * ends in Buffer_Insert, which takes a slot from Buffer_FindFreeSlot; lookups go through
 * Buffer_Get, which also guards Buffer_Free against bad indices.
 */
#include "Buffer/Buffer_Table.h"

#include "Buffer/Buffer_Error.h"
#include "Platform/MemoryManager.h"

namespace {

struct State {
  IBuffer** buffers = nullptr;  // managed; null slots are free
  int count = 0;
};
State s;

}  // namespace

int Buffer_FindFreeSlot() {
  for (int i = 0; i < s.count; ++i) {
    if (!s.buffers[i]) return i;
  }
  // The old count is the first new slot: with 32 full slots the table grows to 64 and 32 is
  // returned.
  const int first = s.count;
  const int grown = s.count == 0 ? 32 : s.count * 2;
  MEM_SETLENGTH(&s.buffers, sizeof(IBuffer*) * static_cast<size_t>(grown));  // new slots are zeroed
  s.count = grown;
  return first;
}

int Buffer_Insert(IBuffer* buffer) {
  if (!buffer) return -1;
  int slot = Buffer_FindFreeSlot();
  // The array is read only after the slot search, since growing may move it.
  s.buffers[slot] = buffer;
  return slot;
}

int Buffer_Create(int32_t size, int32_t kind, int32_t alignment) {
  if (kind < BUFFER_FIXED || kind > BUFFER_VBUFFER) {
    Buffer_FatalError(
        "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
    return -1;
  }
  if (size < 0 || size > BUFFER_MAX_SIZE) return -1;
  IBuffer* buffer = kind == BUFFER_FAST ? static_cast<IBuffer*>(new Buffer_Fast(size, kind, alignment))
                                        : static_cast<IBuffer*>(new Buffer_Standard(size, kind, alignment));
  return Buffer_Insert(buffer);
}

int Buffer_CreateFromMemory(void* data, int32_t size, bool owns) {
  // A refused size returns before data is touched, so the caller still holds the block even when
  // owns is set.
  if (size < 0 || size > BUFFER_MAX_SIZE) return -1;
  auto* buffer = new Buffer_Standard(0, BUFFER_FIXED, 1);
  buffer->InitFromMemory(data, size, BUFFER_FIXED, 1, owns);
  return Buffer_Insert(buffer);
}

int Buffer_LoadNew(const char* fileName) {
  IBuffer* buffer = new Buffer_Standard(0, BUFFER_GROW, 1);
  if (!buffer->Load(fileName, 0, -1, 0)) {
    delete buffer;
    return -1;
  }
  return Buffer_Insert(buffer);
}

IBuffer* Buffer_Get(int index) {
  if (index < 0 || index >= s.count) return nullptr;
  return s.buffers[index];
}

void Buffer_Free(int index) {
  IBuffer* buffer = Buffer_Get(index);
  if (!buffer) return;
  // Emptied before the delete, so a lookup made while the buffer is being destroyed finds nothing.
  s.buffers[index] = nullptr;
  delete buffer;
}

int Buffer_TableCount() { return s.count; }

void Buffer_FreeAll() {
  for (int i = 0; i < s.count; ++i) Buffer_Free(i);
  MEM_FREE(s.buffers);
  s = {};
}

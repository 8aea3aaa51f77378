/*
 * Holds the streams behind the scripts' file numbers in two separate tables kept in one file-local
 * state. A caller finds a free slot, opens the stream itself and hands it over through the
 * matching Occupy call; the lookups then return it until the slot is closed. Binary slots are
 * marked by a flag beside the record and text slots by a state value, so the same number can be
 * open in both tables at once.
 */
#include "IO/IO_FileTable.h"

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

namespace {

struct State {
  FileSlot bin[FILE_SLOT_COUNT] = {};
  uint8_t binOpen[FILE_SLOT_COUNT] = {};
  FileSlot text[FILE_SLOT_COUNT] = {};
  FileTextState textState[FILE_SLOT_COUNT] = {};  // TEXT_FREE
};
State s;

bool InRange(int32_t file) { return file >= 1 && file < FILE_SLOT_COUNT; }

// Frees the name left by the slot's last use. An earlier stream is overwritten without being
// closed, so the slot must be free, and name must not be the slot's own string, which is gone
// before the copy is made.
void Take(FileSlot& slot, const char* name, int32_t mode, LoadSaveStream* stream) {
  MemoryManager_Free(slot.name);
  slot.name = String_Duplicate(name);
  slot.mode = mode;
  slot.stream = stream;
}

// Text streams are closed at the end unnamed and not writable: a text
// stream never closed writes nothing (its writer's temporary goes, the file
// keeps its bytes).
void CloseUnnamed(LoadSaveStream* stream) { LoadSave_Discard(stream); }

}  // namespace

int IO_FileBin_FindFree() {
  for (int slot = 1; slot < FILE_SLOT_COUNT; ++slot)
    if (!s.binOpen[slot]) return slot;
  return -1;
}

void IO_FileBin_Occupy(int slot, const char* name, int32_t mode, LoadSaveStream* stream) {
  Take(s.bin[slot], name, mode, stream);
  s.binOpen[slot] = 1;
}

FileSlot* IO_FileBin_Slot(int32_t file) {
  return InRange(file) && s.binOpen[file] && s.bin[file].stream ? &s.bin[file] : nullptr;
}

void IO_FileBin_Close(FileSlot* slot) {
  LoadSave_fclose(slot->stream);
  slot->stream = nullptr;
  // The subtraction turns the pointer back into its index, so slot must point into s.bin.
  s.binOpen[slot - s.bin] = 0;
}

void IO_FileBin_Reopen(FileSlot* slot, int32_t mode) {
  LoadSave_fclose(slot->stream);
  slot->stream = LoadSave_fopen(slot->name, "wb+");
  slot->mode = mode;
  if (!slot->stream) s.binOpen[slot - s.bin] = 0;
}

void IO_FileBin_CloseAll() {
  for (int i = 0; i < FILE_SLOT_COUNT; ++i) {
    if (s.binOpen[i]) LoadSave_fclose(s.bin[i].stream);
    MemoryManager_Free(s.bin[i].name);
    s.bin[i] = FileSlot{};
    s.binOpen[i] = 0;
  }
}

int IO_FileText_FindFree() {
  for (int slot = 1; slot < FILE_SLOT_COUNT; ++slot)
    if (s.textState[slot] == TEXT_FREE) return slot;
  return -1;
}

void IO_FileText_Occupy(int slot, const char* name, LoadSaveStream* stream, FileTextState state) {
  Take(s.text[slot], name, 0, stream);
  s.textState[slot] = state;
}

FileTextState IO_FileText_State(int32_t file) { return InRange(file) ? s.textState[file] : TEXT_FREE; }

LoadSaveStream* IO_FileText_Stream(int32_t file, FileTextState state) {
  return InRange(file) && s.textState[file] == state ? s.text[file].stream : nullptr;
}

void IO_FileText_Release(int32_t file) {
  // There is no range check here, so file must already be known to lie within 1 to 31.
  FileSlot& slot = s.text[file];
  LoadSave_fclose(slot.stream);
  slot.stream = nullptr;
  s.textState[file] = TEXT_FREE;
}

void IO_FileText_FreeAll() {
  for (int i = 1; i < FILE_SLOT_COUNT; ++i) {
    CloseUnnamed(s.text[i].stream);
    MemoryManager_Free(s.text[i].name);
    s.text[i] = FileSlot{};
    s.textState[i] = TEXT_FREE;
  }
}

void IO_FileTable_Free() {
  for (int i = 0; i < FILE_SLOT_COUNT; ++i) {
    LoadSave_Discard(s.bin[i].stream);
    LoadSave_Discard(s.text[i].stream);
    MemoryManager_Free(s.bin[i].name);
    MemoryManager_Free(s.text[i].name);
  }
  // This only drops the pointers, so streams and names have to be released first.
  s = {};
}

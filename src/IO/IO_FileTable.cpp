#include "IO/IO_FileTable.h"

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

namespace {

FileSlot g_bin[FILE_SLOT_COUNT];
uint8_t g_binOpen[FILE_SLOT_COUNT];
FileSlot g_text[FILE_SLOT_COUNT];
FileTextState g_textState[FILE_SLOT_COUNT];

bool InRange(int32_t file) { return file >= 1 && file < FILE_SLOT_COUNT; }

void Take(FileSlot& s, const char* name, int32_t mode, LoadSaveStream* stream) {
  MemoryManager_Free(s.name);
  s.name = String_Duplicate(name);
  s.mode = mode;
  s.stream = stream;
}

// Text streams are closed at the end unnamed and not writable: a text
// stream never closed writes nothing (its writer's temporary goes, the file
// keeps its bytes).
void CloseUnnamed(LoadSaveStream* stream) { LoadSave_Discard(stream); }

}  // namespace

int IO_FileBin_FindFree() {
  for (int slot = 1; slot < FILE_SLOT_COUNT; ++slot)
    if (!g_binOpen[slot]) return slot;
  return -1;
}

void IO_FileBin_Occupy(int slot, const char* name, int32_t mode, LoadSaveStream* stream) {
  Take(g_bin[slot], name, mode, stream);
  g_binOpen[slot] = 1;
}

FileSlot* IO_FileBin_Slot(int32_t file) {
  return InRange(file) && g_binOpen[file] && g_bin[file].stream ? &g_bin[file] : nullptr;
}

void IO_FileBin_Close(FileSlot* slot) {
  LoadSave_fclose(slot->stream);
  slot->stream = nullptr;
  g_binOpen[slot - g_bin] = 0;
}

void IO_FileBin_Reopen(FileSlot* slot, int32_t mode) {
  LoadSave_fclose(slot->stream);
  slot->stream = LoadSave_fopen(slot->name, "wb+");
  slot->mode = mode;
  if (!slot->stream) g_binOpen[slot - g_bin] = 0;
}

void IO_FileBin_CloseAll() {
  for (int i = 0; i < FILE_SLOT_COUNT; ++i) {
    if (g_binOpen[i]) LoadSave_fclose(g_bin[i].stream);
    MemoryManager_Free(g_bin[i].name);
    g_bin[i] = FileSlot{};
    g_binOpen[i] = 0;
  }
}

int IO_FileText_FindFree() {
  for (int slot = 1; slot < FILE_SLOT_COUNT; ++slot)
    if (g_textState[slot] == TEXT_FREE) return slot;
  return -1;
}

void IO_FileText_Occupy(int slot, const char* name, LoadSaveStream* stream, FileTextState state) {
  Take(g_text[slot], name, 0, stream);
  g_textState[slot] = state;
}

FileTextState IO_FileText_State(int32_t file) { return InRange(file) ? g_textState[file] : TEXT_FREE; }

LoadSaveStream* IO_FileText_Stream(int32_t file, FileTextState state) {
  return InRange(file) && g_textState[file] == state ? g_text[file].stream : nullptr;
}

void IO_FileText_Release(int32_t file) {
  FileSlot& s = g_text[file];
  LoadSave_fclose(s.stream);
  s.stream = nullptr;
  g_textState[file] = TEXT_FREE;
}

void IO_FileText_FreeAll() {
  for (int i = 1; i < FILE_SLOT_COUNT; ++i) {
    CloseUnnamed(g_text[i].stream);
    MemoryManager_Free(g_text[i].name);
    g_text[i] = FileSlot{};
    g_textState[i] = TEXT_FREE;
  }
}

void IO_FileTable_Free() {
  for (int i = 0; i < FILE_SLOT_COUNT; ++i) {
    LoadSave_Discard(g_bin[i].stream);
    LoadSave_Discard(g_text[i].stream);
    MemoryManager_Free(g_bin[i].name);
    MemoryManager_Free(g_text[i].name);
    g_bin[i] = g_text[i] = FileSlot{};
    g_binOpen[i] = 0;
    g_textState[i] = TEXT_FREE;
  }
}

#pragma once
// The scripts' open files: a binary and a text table of slots 1 to 31 (slot
// 0 stays empty), each slot a memory-held stream (IO/LoadSave_Stream.h)
// under its resolved name. The file built-ins (Function/Function_File_Bin,
// Function_File_Text) reach the slots only through these functions.
#include <cstdint>

#include "IO/LoadSave_Stream.h"

constexpr int FILE_SLOT_COUNT = 32;

struct FileSlot {
  char* name;  // resolved name, kept after a close until the slot is reused
  int32_t mode;
  LoadSaveStream* stream;
};

// ---- Binary files: a slot is open while it holds a stream ----------------------

// The first slot not open, or -1 when every one is.
int IO_FileBin_FindFree();
// Opens slot with stream (taken) under its resolved name, in mode.
void IO_FileBin_Occupy(int slot, const char* name, int32_t mode, LoadSaveStream* stream);
// The open slot file names, or null (outside 1 to 31, or not open).
FileSlot* IO_FileBin_Slot(int32_t file);
// Closes the slot's stream (written back when writable); its name stays.
void IO_FileBin_Close(FileSlot* slot);
// Closes the slot's stream and opens its name again, emptied, for writing
// ("wb+") in mode; the slot is closed when that open fails.
void IO_FileBin_Reopen(FileSlot* slot, int32_t mode);
// Closes every open slot (written back) and forgets every name.
void IO_FileBin_CloseAll();

// ---- Text files: a slot is free, open for reading or open for writing -----------

enum FileTextState : int32_t { TEXT_FREE = 0, TEXT_READ = 1, TEXT_WRITE = 2 };

// The first free slot, or -1 when every one is taken.
int IO_FileText_FindFree();
// Takes slot for stream (taken) under name, in state.
void IO_FileText_Occupy(int slot, const char* name, LoadSaveStream* stream, FileTextState state);
// The state of slot file (TEXT_FREE outside 1 to 31).
FileTextState IO_FileText_State(int32_t file);
// The stream of slot file when the slot is in state, else null.
LoadSaveStream* IO_FileText_Stream(int32_t file, FileTextState state);
// Closes the slot's stream (one open for writing is written); the slot is
// free again.
void IO_FileText_Release(int32_t file);
// Frees every slot and forgets every name (the end of the run); a stream
// still open is closed unnamed and not writable: its file is not written.
void IO_FileText_FreeAll();

// Both tables emptied without writing anything (the game has gone: the
// area's reset).
void IO_FileTable_Free();

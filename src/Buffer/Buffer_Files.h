#pragma once
// The file access buffers need: whole-file reads and opened files to read a
// part of in place (save area first, then the game's folder) and whole-file
// writes into the save area. The save-area
// rules install their resolvers here; until then a built-in stand-in keeps
// every name under two root folders (both the current directory unless set).
#include <cstddef>
#include <cstdint>

struct BufferFileSystem {
  bool (*saveFileExists)(const char* name);
  bool (*bundleFileExists)(const char* name);
  // A new managed block holding the whole file (1 byte for an empty file),
  // its length in *size; null when the file cannot be read or is larger
  // than limit bytes (refused before it is read).
  uint8_t* (*readSaveFile)(const char* name, size_t* size, uint64_t limit);
  uint8_t* (*readBundleFile)(const char* name, size_t* size, uint64_t limit);
  // Creates the folders the path needs and writes the file; false on failure.
  bool (*writeSaveFile)(const char* name, const void* data, size_t size);
  // Grants writing under a folder outside the save area (a prefix, compared
  // without regard to case).
  void (*permitSaveLocation)(const char* prefix);
  // Opens a regular file for reading where the readers above would read it:
  // a descriptor (the caller closes it) and the file's size in *size, or -1,
  // also for a file larger than limit bytes (refused as the readers refuse
  // it). Null: the readers above are the only way in.
  int (*openSaveFile)(const char* name, int64_t* size, uint64_t limit);
  int (*openBundleFile)(const char* name, int64_t* size, uint64_t limit);
};

// Installs a file system; null restores the stand-in.
void BufferFiles_Install(const BufferFileSystem* fs);

// The stand-in's save area and game folder. Null or empty means the current
// directory. The permitted locations are forgotten.
void BufferFiles_SetRoots(const char* saveFolder, const char* gameFolder);

// Reads a whole file: from the save area when it is there, else from the
// game's folder. Null when neither has it, and for a file larger than a
// buffer holds (BUFFER_MAX_SIZE), which is never read.
uint8_t* BufferFiles_Read(const char* name, size_t* size);
// Opens the file a read would take (the save area first, then the game's
// folder) so that a part of it can be read in place: kOpened with *fd (the
// caller closes it) and its size in *size; kMissing when neither has it or
// it is larger than a buffer holds; kWholeOnly when the installed file
// system can only read whole files (BufferFiles_Read then).
enum class BufferFileOpen { kOpened, kMissing, kWholeOnly };
BufferFileOpen BufferFiles_Open(const char* name, int* fd, int64_t* size);
bool BufferFiles_Write(const char* name, const void* data, size_t size);
void BufferFiles_PermitLocation(const char* prefix);

#pragma once
// File streams held whole in memory: opening reads the file, reads and
// writes work on the bytes, and closing writes them back as one file when
// the stream was opened for writing. Until then the file on disk is
// unchanged; a stream never closed writes nothing. A writable stream holds
// its file road writer from the open, so that a write that cannot work (a
// read-only folder, a name too long, a link out of the save area) fails at
// the open; the close writes the temporary file and moves it in.
#include <cstddef>
#include <cstdint>

struct LoadSaveStream {
  uint8_t* data;      // managed block of capacity bytes, or null
  size_t size;        // the file's bytes: its size at open, raised by writes past it
  size_t capacity;
  int64_t position;   // may lie past size after a seek
  uint8_t text;       // the mode had "t"
  char* name;         // writable streams only: where close writes
  uint8_t writable;
  class FileWriter* writer;  // writable streams: begun at the open
};

// Mode letters: "t" text, "r" read, "w" writable, "a" read and writable at
// the end, "+" writable; others change nothing. Reads take the whole file by
// its resolved name (the game folder first, then the save area); a text
// stream starts past a UTF-8 byte-order mark. Null when nothing was read and
// the stream is not writable, or for an empty name, or when a writable
// stream's file cannot be written (said once on the debug console).
LoadSaveStream* LoadSave_fopen(const char* name, const char* mode);
// A read-only stream over a copy of size bytes.
LoadSaveStream* LoadSave_OpenMemory(const void* data, size_t size, bool text);
// Writes a writable stream back whole (through the file road) and frees
// it. False when the write-back failed (said once; the file on disk then
// keeps its old bytes).
bool LoadSave_fclose(LoadSaveStream* stream);
// Frees a stream without writing anything (its writer's temporary file is
// abandoned); the file on disk keeps its bytes.
void LoadSave_Discard(LoadSaveStream* stream);
int64_t LoadSave_ftell(const LoadSaveStream* stream);
// whence 0 from the start (a negative result counts as 0), 1 from the
// position (a negative result counts as 0), 2 back from the end (limited to
// the size); another whence moves nothing. Returns the position.
int64_t LoadSave_fseek(LoadSaveStream* stream, int64_t offset, int whence);
bool LoadSave_feof(const LoadSaveStream* stream);
// True at the end, or when the byte at the position is CR or LF.
bool LoadSave_feoln(const LoadSaveStream* stream);
// The byte at the position, moving on; at the end the position still moves
// and 0xFF is the end marker.
int LoadSave_fgetc(LoadSaveStream* stream);
// Skips white space and reads a number as strtod does, never past the
// stream's end; stores it (0 without a number) and returns the characters
// used.
size_t LoadSave_ReadReal(LoadSaveStream* stream, double* value);
// size x count bytes at the position: a read stops at the end and returns
// the bytes read; a write grows the stream and returns the bytes written.
size_t LoadSave_fread(void* data, size_t size, size_t count, LoadSaveStream* stream);
size_t LoadSave_fwrite(const void* data, size_t size, size_t count, LoadSaveStream* stream);
// Writes text with every LF that is not preceded by CR (within text) as
// CR LF; returns the bytes written.
size_t LoadSave_fputs(LoadSaveStream* stream, const char* text);
// Writes a file directly by the name given (no save-area rules) through the
// file road; prints the system's error text after "_WriteFile" when it
// cannot be written.
bool LoadSave_WriteFileRaw(const char* name, const void* data, size_t size);

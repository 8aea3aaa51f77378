// Text files: slots 1 to 31 of the text table, each a memory-held stream
// open for reading or for writing. Lines end in CR LF when written; reads
// accept CR, LF or both.
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Function/Function_File_Internal.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr const char* FILE_FROM_STRING = "FileFromString";

int FreeSlot() {
  const int slot = IO_FileText_FindFree();
  if (slot < 0) Code_Error_Report(FILE_ERROR_MAXIMUM, false);
  return slot;
}

// The stream of a slot in the given state, or null after reporting.
LoadSaveStream* SlotStream(const ScriptValue* args, FileTextState state) {
  LoadSaveStream* stream = IO_FileText_Stream(Arg_GetIntRounded(args, 0), state);
  if (!stream)
    Code_Error_Report(state == TEXT_READ ? "File is not opened for reading." : "File not opened for writing.",
                      false);
  return stream;
}

// The bytes [from, to) of a stream as a string result.
void SetBytes(ScriptValue* result, const LoadSaveStream* s, size_t from, size_t to) {
  Value_SetStringOwned(result, String_DuplicateN(reinterpret_cast<const char*>(s->data) + from, to - from));
}

size_t Position(const LoadSaveStream* s) { return s->position < 0 ? 0 : static_cast<size_t>(s->position); }

BUILTIN(F_FileTextOpenFromString) {
  Value_SetReal(result, -1.0);
  if (args[0].Kind() != VALUE_STRING) {
    dbg_csol.Output("ERROR!!! :: wrong type for filename\n");
    return;
  }
  int slot = FreeSlot();
  if (slot < 0) return;
  const char* text = args[0].str ? args[0].str : "";
  IO_FileText_Occupy(slot, FILE_FROM_STRING, LoadSave_OpenMemory(text, std::strlen(text), true), TEXT_READ);
  Value_SetReal(result, slot);
}

BUILTIN(F_FileTextOpenRead) {
  Value_SetReal(result, -1.0);
  if (args[0].Kind() != VALUE_STRING || !args[0].str) {
    dbg_csol.Output("ERROR!!! :: wrong type for filename\n");
    return;
  }
  int slot = FreeSlot();
  if (slot < 0) return;
  const char* name = args[0].str;
  std::string path;
  if (!File_ResolveExisting(name, &path)) {
    dbg_csol.Output("ERROR!!! :: Failed to open file: %s\n", name);
    return;
  }
  LoadSaveStream* stream = LoadSave_fopen(path.c_str(), "rt");
  if (!stream) {
    dbg_csol.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
    return;
  }
  IO_FileText_Occupy(slot, path.c_str(), stream, TEXT_READ);
  Value_SetReal(result, slot);
}

// A text file of the save area opened for writing: emptied, or continued
// after what it holds (a file that came with the game is continued in the
// save area).
void OpenForWriting(ScriptValue* result, ScriptValue* args, bool append) {
  Value_SetReal(result, -1.0);
  const char* name = Arg_GetString(args, 0);
  if (!name) return;
  int slot = FreeSlot();
  if (slot < 0) return;
  std::string path = File_SavePath(name);
  if (path.empty()) return;
  if (!append) dbg_csol.Output("Output file is %s\n", path.c_str());
  // A file that came with the game is continued in the save area: its bytes
  // start the stream, and the game folder's copy stays as it is.
  const bool fromGame = append && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name);
  LoadSaveStream* stream = LoadSave_fopen(path.c_str(), append && !fromGame ? "a+" : "w");
  if (!stream) return;  // said by the stream's writer
  if (fromGame) {
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes) LoadSave_fwrite(bytes, 1, size, stream);
    MemoryManager_Free(bytes);
  }
  IO_FileText_Occupy(slot, path.c_str(), stream, TEXT_WRITE);
  Value_SetReal(result, slot);
}

BUILTIN(F_FileTextOpenWrite) { OpenForWriting(result, args, false); }
BUILTIN(F_FileTextOpenAppend) { OpenForWriting(result, args, true); }

BUILTIN(F_FileTextClose) {
  int32_t file = Arg_GetIntRounded(args, 0);
  if (file < 1 || file >= FILE_SLOT_COUNT) {
    Code_Error_Report("Trying to close text file that has not been opened.", false);
    return;
  }
  if (IO_FileText_State(file) != TEXT_FREE) IO_FileText_Release(file);
}

BUILTIN(F_FileTextEof) {
  Value_SetReal(result, 0.0);
  if (LoadSaveStream* s = SlotStream(args, TEXT_READ)) Value_SetReal(result, LoadSave_feof(s) ? 1.0 : 0.0);
}

BUILTIN(F_FileTextEoln) {
  Value_SetReal(result, 0.0);
  if (LoadSaveStream* s = SlotStream(args, TEXT_READ)) Value_SetReal(result, LoadSave_feoln(s) ? 1.0 : 0.0);
}

// Up to the next CR or LF, which stays for readln.
BUILTIN(F_FileTextReadString) {
  Value_SetString(result, "");
  LoadSaveStream* s = SlotStream(args, TEXT_READ);
  if (!s) return;
  size_t from = Position(s);
  if (from >= s->size) return;
  size_t to = from;
  while (to < s->size && s->data[to] != '\r' && s->data[to] != '\n') ++to;
  SetBytes(result, s, from, to);
  s->position = static_cast<int64_t>(to);
}

BUILTIN(F_FileTextReadReal) {
  Value_SetReal(result, 0.0);
  LoadSaveStream* s = SlotStream(args, TEXT_READ);
  if (!s) return;
  double d = 0.0;
  LoadSave_ReadReal(s, &d);
  Value_SetReal(result, d);
}

// Up to and including the next LF, or to the end.
BUILTIN(F_FileTextReadln) {
  Value_SetString(result, "");
  LoadSaveStream* s = SlotStream(args, TEXT_READ);
  if (!s) return;
  size_t from = Position(s);
  if (from >= s->size) return;
  size_t to = from;
  while (to < s->size && s->data[to++] != '\n') {
  }
  SetBytes(result, s, from, to);
  s->position = static_cast<int64_t>(to);
}

BUILTIN(F_FileTextWriteString) {
  LoadSaveStream* s = SlotStream(args, TEXT_WRITE);
  if (!s) return;
  const char* text = Arg_GetString(args, 1);
  if (text) LoadSave_fputs(s, text);
}

BUILTIN(F_FileTextWriteReal) {
  LoadSaveStream* s = SlotStream(args, TEXT_WRITE);
  if (!s) return;
  char text[400];
  std::snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
  LoadSave_fputs(s, text);
}

BUILTIN(F_FileTextWriteln) {
  if (LoadSaveStream* s = SlotStream(args, TEXT_WRITE)) LoadSave_fwrite("\r\n", 1, 2, s);
}

}  // namespace

void FileText_Register() {
  static const BuiltinEntry entries[] = {
      {"file_text_open_from_string", F_FileTextOpenFromString, 1},
      {"file_text_open_read", F_FileTextOpenRead, 1},
      {"file_text_open_write", F_FileTextOpenWrite, 1},
      {"file_text_open_append", F_FileTextOpenAppend, 1},
      BuiltinCountBy({"file_text_close", F_FileTextClose, 1}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"file_text_eof", F_FileTextEof, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"file_text_eoln", F_FileTextEoln, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"file_text_read_string", F_FileTextReadString, 1}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
      BuiltinCountBy({"file_text_read_real", F_FileTextReadReal, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"file_text_readln", F_FileTextReadln, 1}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
      BuiltinCountBy({"file_text_write_string", F_FileTextWriteString, 2}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"file_text_write_real", F_FileTextWriteReal, 2}, BUILTIN_COUNT_CALL),
      BuiltinCountBy({"file_text_writeln", F_FileTextWriteln, 1}, BUILTIN_COUNT_CALL),
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_MINUS_ONE);
}

void FileText_Shutdown() { IO_FileText_FreeAll(); }

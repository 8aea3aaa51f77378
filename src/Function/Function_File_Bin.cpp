// Binary files: slots 1 to 31, each a memory-held stream written back whole
// when closed.
#include <cstring>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Function/Function_File_Internal.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"

namespace {

// Scripts pass these numbers as the mode argument of file_bin_open and they are compared directly,
// so they must keep their values.
enum BinMode : int32_t { BIN_READ = 0, BIN_WRITE = 1, BIN_READ_WRITE = 2 };

// The open slot a "file" argument names, or null after reporting message.
FileSlot* OpenSlot(const ScriptValue* args, const char* message) {
  FileSlot* slot = IO_FileBin_Slot(Arg_GetIntRounded(args, 0));
  if (!slot) Code_Error_Report(message, false);
  return slot;
}

BUILTIN(F_FileBinOpen) {
  // Stays the answer on every early return below: no name, no free slot, or a stream that does not
  // open.
  Value_SetReal(result, -1.0);
  const char* name = Arg_GetString(args, 0);
  int32_t mode = Arg_GetIntRounded(args, 1);
  if (!name) return;
  // Looked for before the file is opened, so a full table leaves the file untouched. The slot is
  // taken only by IO_FileBin_Occupy, once the stream exists.
  const int slot = IO_FileBin_FindFree();
  if (slot < 0) {
    Code_Error_Report(FILE_ERROR_MAXIMUM, false);
    return;
  }
  std::string path = File_ResolveReadOrSave(name);
  const char* streamMode = "rw";
  if (mode == BIN_READ) {
    streamMode = "rb";
  } else if (mode == BIN_WRITE) {
    streamMode = "wb";
  } else {
    // Any other number counts as read and write, so a mode of 7 is stored as 2 and the slot holds
    // one of the three known modes.
    mode = BIN_READ_WRITE;
  }
  LoadSaveStream* stream = LoadSave_fopen(path.c_str(), streamMode);
  if (!stream) {
    // A write that cannot work was said by the stream's writer.
    if (mode == BIN_READ) dbg_csol.Output("Error opening binary file %s\n", name);
    return;
  }
  IO_FileBin_Occupy(slot, path.c_str(), mode, stream);
  Value_SetReal(result, slot);
}

BUILTIN(F_FileBinRewrite) {
  FileSlot* s = OpenSlot(args, "Trying to rewrite unopened file.");
  if (!s) return;
  // Reopened with BIN_WRITE whatever mode the file was first opened with.
  IO_FileBin_Reopen(s, BIN_WRITE);
}

BUILTIN(F_FileBinClose) {
  FileSlot* s = OpenSlot(args, "Trying to close unopened file.");
  if (!s) return;
  IO_FileBin_Close(s);
}

BUILTIN(F_FileBinPosition) {
  Value_SetReal(result, 0.0);
  if (FileSlot* s = OpenSlot(args, "File is not opened.")) Value_SetReal(result, LoadSave_ftell(s->stream));
}

BUILTIN(F_FileBinSize) {
  Value_SetReal(result, 0.0);
  FileSlot* s = OpenSlot(args, "File is not opened.");
  if (!s) return;
  // The size is found by seeking to the end, then the old position is put back. At position 10 of
  // a 300-byte file, at is 10, the seek gives 300, and the last seek returns to 10. This relies on
  // LoadSave_fseek answering with the new position, unlike the C library's fseek.
  int64_t at = LoadSave_ftell(s->stream);
  int64_t size = LoadSave_fseek(s->stream, 0, 2);
  LoadSave_fseek(s->stream, at, 0);
  Value_SetReal(result, static_cast<double>(size));
}

BUILTIN(F_FileBinSeek) {
  FileSlot* s = OpenSlot(args, "File is not opened.");
  if (!s) return;
  LoadSave_fseek(s->stream, Arg_GetIntRounded(args, 1), 0);
}

BUILTIN(F_FileBinReadByte) {
  Value_SetReal(result, 0.0);
  FileSlot* s = OpenSlot(args, "File is not opened.");
  if (!s) return;
  uint8_t byte = 0;
  // The mode is tested first, so a write-only file is refused without touching its stream. At the
  // end of the file the read yields no byte and takes the same error path; the result is then 0,
  // the same value a real zero byte gives.
  if (s->mode == BIN_WRITE || LoadSave_fread(&byte, 1, 1, s->stream) != 1) {
    Code_Error_Report("Error reading byte.", false);
    return;
  }
  Value_SetReal(result, byte);
}

BUILTIN(F_FileBinWriteByte) {
  FileSlot* s = OpenSlot(args, "File is not opened.");
  // A write to a file opened for reading is dropped without a message, while an unopened slot was
  // already reported by OpenSlot.
  if (!s || s->mode == BIN_READ) return;
  // Only the low eight bits are kept: 256 writes 0, 300 writes 44 and -1 writes 255.
  auto byte = static_cast<uint8_t>(Arg_GetIntRounded(args, 1) & 0xFF);
  LoadSave_fwrite(&byte, 1, 1, s->stream);
}

}  // namespace

void FileBin_Register() {
  static const BuiltinEntry entries[] = {
      BuiltinCountBy({"file_bin_open", F_FileBinOpen, 2}, BUILTIN_COUNT_CALL_MINUS_ONE),
      {"file_bin_rewrite", F_FileBinRewrite, 1},
      {"file_bin_close", F_FileBinClose, 1},
      BuiltinCountBy({"file_bin_position", F_FileBinPosition, 1}, BUILTIN_COUNT_CALL_ZERO),
      BuiltinCountBy({"file_bin_size", F_FileBinSize, 1}, BUILTIN_COUNT_CALL_ZERO),
      {"file_bin_seek", F_FileBinSeek, 2},
      BuiltinCountBy({"file_bin_read_byte", F_FileBinReadByte, 1}, BUILTIN_COUNT_CALL_ZERO),
      {"file_bin_write_byte", F_FileBinWriteByte, 2},
  };
  // The mode given here is the default for entries without one of their own; those wrapped in
  // BuiltinCountBy name a mode that goes with the value their function sets first, -1 for opening
  // and 0 for the others.
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

void FileBin_Shutdown() { IO_FileBin_CloseAll(); }

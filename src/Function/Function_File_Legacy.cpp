// The older single text file: one C stream, under the same save-area rules
// as the other file built-ins (reads from the save area, else the game's
// folder; writes into the save area only). Lines are kept
// as text mode keeps them on the original platform: LF is written as CR LF,
// and CR LF reads as LF. A file opened for writing is written by the file
// road: the text is kept until the close, which writes it (after the old
// bytes when appending) and moves it in, so a failed write leaves the old
// file whole.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Function/Function_File_Internal.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Platform_Files.h"

namespace {

// Lines longer than this are read in pieces.
constexpr size_t LEGACY_LINE_LIMIT = 1024;

// The one legacy text file.
struct State {
  FILE* file = nullptr;  // reading
  std::unique_ptr<FileWriter> writer;  // writing
  std::string text;  // what was written since the open
  int32_t state = TEXT_FREE;
  // An open for writing failed (and said so): the writes after it are
  // dropped without a word until the next open or close.
  bool lost = false;
};
State s;

void CloseFile() {
  if (s.file) std::fclose(s.file);
  if (s.writer) {
    s.writer->Write(s.text.data(), s.text.size());
    LoadSave_CommitWrite(s.writer.get());  // a failure is said there
  }
  s = {};
}

// path: already resolved by the save-area rules ("" when refused).
void OpenRead(const std::string& path) {
  CloseFile();
  if (path.empty()) return;
  const int fd = LoadSave_OpenPath(path.c_str());
  s.file = fd >= 0 ? fdopen(fd, "r") : nullptr;
  if (!s.file && fd >= 0) close(fd);
  if (s.file) s.state = TEXT_READ;
}

void OpenWrite(const char* name, bool append) {
  CloseFile();
  auto writer = std::make_unique<FileWriter>();
  if (!LoadSave_BeginSaveFile(name, writer.get(), append ? unsigned(FileWriter::kKeepOld) : 0u)) {
    s.lost = true;
    return;
  }
  s.writer = std::move(writer);
  s.state = TEXT_WRITE;
}

// The next character with CR LF read as LF.
int GetChar() {
  int c = std::fgetc(s.file);
  if (c == '\r') {
    int next = std::fgetc(s.file);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, s.file);
  }
  return c;
}

void PutText(const char* text) {
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') s.text += '\r';
    s.text += *c;
  }
}

bool Reading() {
  if (s.file && s.state == TEXT_READ) return true;
  Code_Error_Report("File not opened for reading.", false);
  return false;
}

bool Writing() {
  if (s.writer && s.state == TEXT_WRITE) return true;
  if (!s.lost) Code_Error_Report("File not opened for writing.", false);
  return false;
}

const char* NameArg(int argc, const ScriptValue* args) {
  return argc > 0 && args[0].Kind() == VALUE_STRING ? args[0].str : nullptr;
}

BUILTIN(F_FileOpenRead) {
  CloseFile();
  const char* name = NameArg(argc, args);
  std::string path;
  if (name && File_ResolveExisting(name, &path)) OpenRead(path);
}

BUILTIN(F_FileOpenWrite) {
  const char* name = NameArg(argc, args);
  if (!name) {
    Code_Error_Report("Error opening file for writing.", false);
    return;
  }
  OpenWrite(name, false);
}

BUILTIN(F_FileOpenAppend) {
  const char* name = NameArg(argc, args);
  if (!name) {
    Code_Error_Report("Error opening file for appending.", false);
    return;
  }
  OpenWrite(name, true);
}

BUILTIN(F_FileClose) { CloseFile(); }

BUILTIN(F_FileEof) {
  Value_SetReal(result, 0.0);
  if (!s.file || s.state != TEXT_READ) {
    Code_Error_Report("File is not opened for reading.", false);
    return;
  }
  Value_SetReal(result, std::feof(s.file) ? 1.0 : 0.0);
}

// Up to CR or LF (consumed, not returned) or the end.
BUILTIN(F_FileReadString) {
  Value_SetString(result, "");
  if (!Reading()) return;
  std::string line;
  while (line.size() < LEGACY_LINE_LIMIT) {
    int c = GetChar();
    if (c == EOF || c == '\n' || c == '\r') break;
    line += static_cast<char>(c);
  }
  Value_SetString(result, line.c_str());
}

BUILTIN(F_FileReadReal) {
  Value_SetReal(result, 0.0);
  if (!Reading()) return;
  double d = 0.0;
  if (std::fscanf(s.file, "%lf", &d) == 1) Value_SetReal(result, d);
}

// Up to and including LF, or the end.
BUILTIN(F_FileReadln) {
  Value_SetString(result, "");
  if (!Reading()) return;
  std::string line;
  while (line.size() < LEGACY_LINE_LIMIT) {
    int c = GetChar();
    if (c == EOF) break;
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  Value_SetString(result, line.c_str());
}

BUILTIN(F_FileWriteString) {
  if (!Writing() || argc < 1) return;
  const char* text = Arg_GetString(args, 0);
  if (text) PutText(text);
}

BUILTIN(F_FileWriteReal) {
  if (!Writing() || argc < 1) return;
  char number[64];
  std::snprintf(number, sizeof number, "%10.4f", Arg_GetReal(args, 0));
  s.text += number;
}

BUILTIN(F_FileWriteln) {
  if (Writing()) PutText("\n");
}

}  // namespace

void FileLegacy_Register() {
  static const BuiltinEntry entries[] = {
      {"file_open_read", F_FileOpenRead, 1},
      {"file_open_write", F_FileOpenWrite, 1},
      {"file_open_append", F_FileOpenAppend, 1},
      {"file_close", F_FileClose, 0},
      {"file_eof", F_FileEof, 0},
      {"file_read_string", F_FileReadString, 0},
      {"file_read_real", F_FileReadReal, 0},
      {"file_readln", F_FileReadln, 0},
      {"file_write_string", F_FileWriteString, 1},
      {"file_write_real", F_FileWriteReal, 1},
      {"file_writeln", F_FileWriteln, 0},
  };
  Code_Function_AddAll(entries);
}

void FileLegacy_Shutdown() { CloseFile(); }

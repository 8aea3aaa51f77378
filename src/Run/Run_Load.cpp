/*
 * Finds the game data, has it checked and taken over by DataFile_Use, and then applies the options
 * file beside it. RunnerLoadGame first drops the previous game, then takes the linked data or
 * reads a file through ReadWholeFile, and sends each failure through Refuse. The working directory
 * and the options follow only after the data has been accepted. Run_Options holds the open options
 * file from then until RunnerUnloadGame, which also releases the data and its folders.
 */
#include "Run/Run_Load.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_String.h"
#include "Base/IniFile.h"
#include "Code/VM_Exec.h"
#include "Physics/Physics_Adapter.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Fatal.h"
#include "Platform/Platform_Files.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Image.h"

AreaState<RunOptions, "Run"> Run_Options;

// The largest data file read. A large file's header is looked at before it
// is read whole: one that does not start with a FORM whose size fits the
// file is refused at once (a huge stray file never loads). Small files go
// to the data-file checks, which say exactly what is wrong.
constexpr uint64_t DATA_FILE_LIMIT = 1ull << 30;
// This is 16,777,216 bytes; a file of exactly that size already gets the early header check.
constexpr uint64_t DATA_FILE_PRECHECK = 16ull << 20;

// Appends the file to out. A refusal puts its reason in why, which must be empty on entry because
// its text is also the sign of failure. A read error returns false with why still empty, and the
// caller then fills in the errno text.
static bool ReadWholeFile(const char* path, std::vector<uint8_t>* out, std::string* why) {
  FILE* f = File_OpenRegular(path, "rb");
  if (!f) {
    *why = errno ? std::strerror(errno) : "not a plain file";
    return false;
  }
  struct stat st;
  uint8_t head[8] = {};
  const bool statOk = fstat(fileno(f), &st) == 0;
  const uint64_t fileSize = statOk ? uint64_t(st.st_size) : 0;
  const size_t got = std::fread(head, 1, sizeof head, f);
  // The size is stored lowest byte first: 00 01 00 00 means 256. It counts what follows the eight
  // header bytes, hence the 8 added below; in 64 bits that sum cannot wrap.
  const uint64_t formSize = uint64_t(head[4]) | uint64_t(head[5]) << 8 | uint64_t(head[6]) << 16 | uint64_t(head[7]) << 24;
  if (!statOk || fileSize > DATA_FILE_LIMIT) {
    *why = "the file is larger than 1 GB";
  } else if (fileSize < DATA_FILE_PRECHECK) {
    // checked whole below
  } else if (got < sizeof head || std::memcmp(head, "FORM", 4) != 0) {
    *why = "it is not a game data file";
  } else if (formSize + 8 > fileSize) {
    *why = "the file is cut short";
  }
  if (!why->empty()) {
    std::fclose(f);
    return false;
  }
  // The header bytes have already left the stream, so they go in front of the rest. For a file
  // under eight bytes, got is its whole length.
  out->insert(out->end(), head, head + got);
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  // fread returns 0 at the end of the file and on an error alike; ferror tells the two apart.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Returns false every time, so a failing load can report and leave in one statement.
static bool Refuse(const char* text, int* exitCode) {
  rel_csol.Output("%s\n", text);
  Platform_FatalMessage("Unable to load the game", text);
  *exitCode = 1;
  return false;
}

// Without a readable file Run_OptionsIni stays null, and the debug, trace and orientation settings
// are left untouched.
static void ReadOptionsIni() {
  std::string path = std::string(GetGameFileFolder()) + "options.ini";
  if (access(path.c_str(), R_OK) != 0) return;
  VX_OWN(Run_Options).ini = new IniFile(path.c_str(), false);
  dbg_csol.Output("Options file %s\n", path.c_str());
  // This has to happen before RunnerLoadGame tests flag 2 to install the physics hook, which is
  // why the options are read first.
  if (Run_OptionsIni->ReadInt("DEFAULT", "Debug", 0)) DebugOverlay_SetFlags(2);
  if (Run_OptionsIni->ReadInt("DEFAULT", "Trace", 0)) {
    CommandLine_SetTrace(true);
    VM_SetTrace(true);
  }
  const char* keys[4] = {"OrientationLandscape", "OrientationLandscapeFlipped", "OrientationPortrait",
                         "OrientationPortraitFlipped"};
  bool allowed[4];
  // A missing key counts as 1, so an orientation is barred only by an explicit 0.
  for (int i = 0; i < 4; i++) allowed[i] = Run_OptionsIni->ReadInt("DEFAULT", keys[i], 1) != 0;
  Options_SetOrientations(allowed);
}

bool RunnerLoadGame(const GameLink* link, int* exitCode) {
  *exitCode = 0;
  // Loading over an earlier game would otherwise lose the pointer to its options file.
  RunnerUnloadGame();
  char* error = nullptr;
  bool ok;
  if (link && link->data) {
    ok = DataFile_Use(link->data, size_t(link->dataSize), GetExecutablePath(), &error);
  } else {
    std::string path;
    if (Run_Args.gamePath) {
      path = Run_Args.gamePath;
      char full[PATH_MAX];
      // If the path cannot be resolved it stays as given, and the read below reports the failure
      // under that name.
      if (path[0] != '/' && realpath(path.c_str(), full)) path = full;
    } else {
      path = Data_FolderOf(GetExecutablePath()) + "data.win";
      // Only existence is tested: a data.win that is present but unreadable gets an error message
      // instead of the file question.
      if (access(path.c_str(), F_OK) != 0) {
        // Neither: the player may pick one.
        char* chosen = Runner_AskForGameFile();
        if (!chosen)
          return Refuse("No game data: give a data file with -game FILE, or put data.win beside the runner.",
                        exitCode);
        path = chosen;
        MemoryManager_Free(chosen);
      }
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path.c_str(), &bytes, &why)) {
      if (why.empty()) why = std::strerror(errno);
      return Refuse(("The game data \"" + path + "\" cannot be read: " + why).c_str(), exitCode);
    }
    ok = DataFile_Use(bytes.data(), bytes.size(), path.c_str(), &error);
  }
  if (!ok) {
    // The result of Refuse is not returned directly because the error text must outlive the
    // message and be freed after it.
    Refuse(error, exitCode);
    MemoryManager_Free(error);
    return false;
  }
  Data_SetWorkingDirectory(GetGameFileFolder());
  dbg_csol.Output("Loaded game data %s (%u bytes)\n", DataFilePath, DataFileSize);
  ReadOptionsIni();
  // Broken physics rules are reported in debug mode.
  if (DebugOverlay_Flags & 2) Physics_InstallAssertHook();
  return true;
}

void RunnerUnloadGame() {
  delete Run_OptionsIni;
  // Clearing the pointer after the delete makes a repeated unload harmless, as when a load follows
  // a finished run.
  VX_OWN(Run_Options) = {};
  Data_Folders_Free();
  DataFile_Release();
}

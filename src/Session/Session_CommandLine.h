#pragma once
// The command line: split into at most 100 tokens (token 0 is the program),
// then read into the run's switches.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

constexpr int COMMAND_LINE_MAX_TOKENS = 100;


// Splits a command-line text: tokens are separated by bytes below "!",
// double quotes group (and are removed). Tokens past the 100th are dropped.
void CommandLine_Split(const char* line);
// Takes already split arguments (argv) as the tokens, at most 100.
void CommandLine_SetTokens(int count, const char* const* tokens);
void CommandLine_Free();
// The tokens freed and the switches cleared (startedWithExitTarget too), the
// overlay flags 0: the command line of a new process.
void CommandLine_Reset();

struct RunArguments {
  char* gamePath;         // -game FILE
  char* exitTarget;       // -exit FILE
  char* directory;        // -dir PATH
  bool debug;             // -debug
  bool trace;             // -trace
  bool noErrors;          // -noerrors
  bool oldExec;           // -oldexec
  bool noAudio;           // -noaudio
  bool inAWindow;         // -inawindow
  bool externalsOff;      // -ext: external library calls do nothing
  bool record, playback;  // -record FILE, -playback FILE
  char* recordFile;
  bool steam;  // -steam
  bool software, intel, networkDebug, vanillaGFX, audioDebug;
  char* outputFile;       // -output FILE
  char* debugOutputFile;  // -debugoutput FILE
  char* profileDumpFile;  // -profiledump FILE SECONDS
  int32_t profileDumpSeconds;
  char* launchArgs;  // the "vozadedi:" token without its prefix and trailing "/"
  char* dialogAnswersFile;  // -dialogs FILE: scripted dialog answers
  bool startedWithExitTarget;  // this run was started by another game with a return target
};
struct SessionCommandLine {
  // The tokens of the current run: managed texts, at most 100.
  char** tokens = nullptr;
  int tokenCount = 0;
  // Written by CommandLine_Parse and the two writers below.
  RunArguments args = {};
  // The debug overlay's flags: 2 for "-debug" (or "Debug" in options.ini),
  // +16 for "-audiodebug"; written through DebugOverlay_SetFlags (the
  // overlay's taps, the audio debug switches, options.ini).
  int32_t overlayFlags = 0;
};
extern AreaState<SessionCommandLine, "Session"> Session_CommandLine;

inline constexpr char** const& CommandLineParameters = Session_CommandLine->tokens;
inline constexpr const int& CommandLineParameterCount = Session_CommandLine->tokenCount;
inline constexpr const RunArguments& Run_Args = Session_CommandLine->args;
inline constexpr const int32_t& DebugOverlay_Flags = Session_CommandLine->overlayFlags;
void DebugOverlay_SetFlags(int32_t flags);
// options.ini's "Trace" turns the trace on as "-trace" does.
void CommandLine_SetTrace(bool on);
// Kept through CommandLine_Parse: the restart loop says whether this turn was
// started by another game with a return target.
void CommandLine_SetStartedWithExitTarget(bool started);

// Reads the tokens into Run_Args (cleared first, except startedWithExitTarget)
// and sets DebugOverlay_Flags. Switches are matched without regard to case;
// a switch missing its argument at the end is ignored.
void CommandLine_Parse();
// The launch argument as scripts read it; null when none was given.
inline const char* Run_LaunchArgs() { return Run_Args.launchArgs; }

#include "Session/Session_CommandLine.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

char** CommandLineParameters = nullptr;
int CommandLineParameterCount = 0;
RunArguments Run_Args = {};
int32_t DebugOverlay_Flags = 0;

void CommandLine_Free() {
  for (int i = 0; i < CommandLineParameterCount; i++) MemoryManager_Free(CommandLineParameters[i]);
  MemoryManager_Free(CommandLineParameters);
  CommandLineParameters = nullptr;
  CommandLineParameterCount = 0;
}

static void Add(const char* text, size_t n) {
  if (CommandLineParameterCount >= COMMAND_LINE_MAX_TOKENS) return;
  if (!CommandLineParameters)
    CommandLineParameters = static_cast<char**>(MEM_ALLOC(sizeof(char*) * COMMAND_LINE_MAX_TOKENS));
  CommandLineParameters[CommandLineParameterCount++] = String_DuplicateN(text, n);
}

void CommandLine_Split(const char* line) {
  CommandLine_Free();
  if (!line) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  char* token = static_cast<char*>(MEM_ALLOC(std::strlen(line) + 1));
  while (*p && CommandLineParameterCount < COMMAND_LINE_MAX_TOKENS) {
    while (*p && *p < '!') p++;
    if (!*p) break;
    size_t n = 0;
    bool quoted = false;
    while (*p && (quoted || *p >= '!')) {
      if (*p == '"')
        quoted = !quoted;
      else
        token[n++] = char(*p);
      p++;
    }
    Add(token, n);
  }
  MemoryManager_Free(token);
}

void CommandLine_SetTokens(int count, const char* const* tokens) {
  CommandLine_Free();
  for (int i = 0; i < count && i < COMMAND_LINE_MAX_TOKENS; i++)
    if (tokens[i]) Add(tokens[i], std::strlen(tokens[i]));
}

static void ClearArgs() {
  bool started = Run_Args.startedWithExitTarget;
  for (char** s : {&Run_Args.gamePath, &Run_Args.exitTarget, &Run_Args.directory, &Run_Args.recordFile,
                   &Run_Args.outputFile, &Run_Args.debugOutputFile, &Run_Args.profileDumpFile, &Run_Args.launchArgs,
                   &Run_Args.dialogAnswersFile})
    MemoryManager_Free(*s);
  Run_Args = RunArguments{};
  Run_Args.startedWithExitTarget = started;
}

void CommandLine_Reset() {
  CommandLine_Free();
  ClearArgs();
  Run_Args.startedWithExitTarget = false;
  DebugOverlay_Flags = 0;
}

void DebugOverlay_SetFlags(int32_t flags) { DebugOverlay_Flags = flags; }
void CommandLine_SetTrace(bool on) { Run_Args.trace = on; }
void CommandLine_SetStartedWithExitTarget(bool started) { Run_Args.startedWithExitTarget = started; }

void CommandLine_Parse() {
  ClearArgs();
  DebugOverlay_Flags = 0;
  int n = CommandLineParameterCount;
  char** t = CommandLineParameters;
  struct Flag {
    const char* name;
    bool* field;
  };
  const Flag flags[] = {{"-trace", &Run_Args.trace},       {"-noerrors", &Run_Args.noErrors},
                        {"-oldexec", &Run_Args.oldExec},   {"-noaudio", &Run_Args.noAudio},
                        {"-inawindow", &Run_Args.inAWindow}, {"-ext", &Run_Args.externalsOff},
                        {"-steam", &Run_Args.steam},       {"-software", &Run_Args.software},
                        {"-intel", &Run_Args.intel},       {"-networkdebug", &Run_Args.networkDebug},
                        {"-vanillaGFX", &Run_Args.vanillaGFX}};
  struct Path {
    const char* name;
    char** field;
  };
  const Path paths[] = {{"-game", &Run_Args.gamePath},         {"-exit", &Run_Args.exitTarget},
                        {"-dir", &Run_Args.directory},         {"-output", &Run_Args.outputFile},
                        {"-debugoutput", &Run_Args.debugOutputFile}, {"-dialogs", &Run_Args.dialogAnswersFile}};
  for (int i = 1; i < n; i++) {
    const char* a = t[i];
    bool done = false;
    for (const Flag& f : flags)
      if (strcasecmp(a, f.name) == 0) *f.field = true, done = true;
    for (const Path& p : paths)
      if (!done && strcasecmp(a, p.name) == 0) {
        if (i + 1 < n) {
          MemoryManager_Free(*p.field);
          *p.field = String_Duplicate(t[++i]);
        }
        done = true;
      }
    if (done) continue;
    if (strcasecmp(a, "-debug") == 0) {
      Run_Args.debug = true;
      DebugOverlay_Flags |= 2;
    } else if (strcasecmp(a, "-audiodebug") == 0) {
      Run_Args.audioDebug = true;
      DebugOverlay_Flags += 16;
    } else if ((strcasecmp(a, "-record") == 0 || strcasecmp(a, "-playback") == 0) && i + 1 < n) {
      (a[1] == 'r' || a[1] == 'R' ? Run_Args.record : Run_Args.playback) = true;
      MemoryManager_Free(Run_Args.recordFile);
      Run_Args.recordFile = String_Duplicate(t[++i]);
    } else if (strcasecmp(a, "-profiledump") == 0 && i + 2 < n) {
      MemoryManager_Free(Run_Args.profileDumpFile);
      Run_Args.profileDumpFile = String_Duplicate(t[++i]);
      Run_Args.profileDumpSeconds = int32_t(std::strtol(t[++i], nullptr, 10));
    } else if (strncasecmp(a, "vozadedi:", 9) == 0) {
      const char* rest = a + 9;
      if (rest[0] == '/' && rest[1] == '/') rest += 2;
      size_t len = std::strlen(rest);
      if (len && rest[len - 1] == '/') len--;
      MemoryManager_Free(Run_Args.launchArgs);
      Run_Args.launchArgs = String_DuplicateN(rest, len);
    }
  }
}

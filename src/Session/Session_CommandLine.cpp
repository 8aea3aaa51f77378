/*
 * Turns a command line into tokens and then into the run's switches. Tokens come from
 * CommandLine_Split or CommandLine_SetTokens, each replacing the earlier set, and
 * CommandLine_Parse must run afterwards for the switches to follow them. Texts kept in the
 * switches are separate copies, so freeing the tokens does not touch them.
 */
#include "Session/Session_CommandLine.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Base/Base_String.h"
#include "Platform/MemoryManager.h"

AreaState<SessionCommandLine, "Session"> Session_CommandLine;

namespace {
SessionCommandLine& s = VX_OWN(Session_CommandLine);
}  // namespace

void CommandLine_Free() {
  for (int i = 0; i < s.tokenCount; i++) MemoryManager_Free(s.tokens[i]);
  MemoryManager_Free(s.tokens);
  // With the pointer null and the count 0, the next Add allocates a fresh array and a repeated
  // call finds no tokens to free.
  s.tokens = nullptr;
  s.tokenCount = 0;
}

static void Add(const char* text, size_t n) {
  if (s.tokenCount >= COMMAND_LINE_MAX_TOKENS) return;
  // The array gets its full capacity at the first token, so it never has to grow.
  if (!s.tokens)
    s.tokens = static_cast<char**>(MEM_ALLOC(sizeof(char*) * COMMAND_LINE_MAX_TOKENS));
  s.tokens[s.tokenCount++] = String_DuplicateN(text, n);
}

void CommandLine_Split(const char* line) {
  // The old tokens go first, so line must not point into one of them.
  CommandLine_Free();
  if (!line) return;
  // Read as unsigned, bytes from 128 up count as text; as signed chars they could compare below
  // "!" and split a UTF-8 word.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  // One buffer serves every token, since no token can be longer than the line.
  char* token = static_cast<char*>(MEM_ALLOC(std::strlen(line) + 1));
  while (*p && s.tokenCount < COMMAND_LINE_MAX_TOKENS) {
    while (*p && *p < '!') p++;
    if (!*p) break;
    size_t n = 0;
    bool quoted = false;
    // Quotes only switch the grouping, so they may sit inside a token: -game "my dir"/a gives
    // -game and my dir/a. A pair of quotes alone gives an empty token, and an unclosed quote runs
    // to the end of the line.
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
  // Null entries are skipped, so the tokens after them move down by one.
  CommandLine_Free();
  for (int i = 0; i < count && i < COMMAND_LINE_MAX_TOKENS; i++)
    if (tokens[i]) Add(tokens[i], std::strlen(tokens[i]));
}

static void ClearArgs() {
  // Saved around the clearing because this flag is set by the caller, not read from a token.
  bool started = s.args.startedWithExitTarget;
  for (char** field : {&s.args.gamePath, &s.args.exitTarget, &s.args.directory, &s.args.recordFile,
                   &s.args.outputFile, &s.args.debugOutputFile, &s.args.profileDumpFile, &s.args.launchArgs,
                   &s.args.dialogAnswersFile})
    MemoryManager_Free(*field);
  s.args = RunArguments{};
  s.args.startedWithExitTarget = started;
}

void CommandLine_Reset() {
  CommandLine_Free();
  ClearArgs();
  // Must follow the two calls above: assigning a fresh record first would lose the pointers they
  // free. It also clears startedWithExitTarget, which ClearArgs keeps.
  s = {};
}

void DebugOverlay_SetFlags(int32_t flags) { s.overlayFlags = flags; }
void CommandLine_SetTrace(bool on) { s.args.trace = on; }
void CommandLine_SetStartedWithExitTarget(bool started) { s.args.startedWithExitTarget = started; }

void CommandLine_Parse() {
  ClearArgs();
  s.overlayFlags = 0;
  int n = s.tokenCount;
  char** t = s.tokens;
  struct Flag {
    const char* name;
    bool* field;
  };
  const Flag flags[] = {{"-trace", &s.args.trace},       {"-noerrors", &s.args.noErrors},
                        {"-oldexec", &s.args.oldExec},   {"-noaudio", &s.args.noAudio},
                        {"-inawindow", &s.args.inAWindow}, {"-ext", &s.args.externalsOff},
                        {"-steam", &s.args.steam},       {"-software", &s.args.software},
                        {"-intel", &s.args.intel},       {"-networkdebug", &s.args.networkDebug},
                        {"-vanillaGFX", &s.args.vanillaGFX}};
  struct Path {
    const char* name;
    char** field;
  };
  const Path paths[] = {{"-game", &s.args.gamePath},         {"-exit", &s.args.exitTarget},
                        {"-dir", &s.args.directory},         {"-output", &s.args.outputFile},
                        {"-debugoutput", &s.args.debugOutputFile}, {"-dialogs", &s.args.dialogAnswersFile}};
  // Starts at 1 because token 0 is the program.
  for (int i = 1; i < n; i++) {
    const char* a = t[i];
    bool done = false;
    for (const Flag& f : flags)
      if (strcasecmp(a, f.name) == 0) *f.field = true, done = true;
    for (const Path& p : paths)
      if (!done && strcasecmp(a, p.name) == 0) {
        // The next token is taken whatever it looks like: "-game -debug" makes "-debug" the path
        // and does not turn debugging on. When a path switch is repeated, the last one wins.
        if (i + 1 < n) {
          MemoryManager_Free(*p.field);
          *p.field = String_Duplicate(t[++i]);
        }
        done = true;
      }
    if (done) continue;
    if (strcasecmp(a, "-debug") == 0) {
      s.args.debug = true;
      s.overlayFlags |= 2;
    } else if (strcasecmp(a, "-audiodebug") == 0) {
      s.args.audioDebug = true;
      s.overlayFlags += 16;
    } else if ((strcasecmp(a, "-record") == 0 || strcasecmp(a, "-playback") == 0) && i + 1 < n) {
      (a[1] == 'r' || a[1] == 'R' ? s.args.record : s.args.playback) = true;
      MemoryManager_Free(s.args.recordFile);
      s.args.recordFile = String_Duplicate(t[++i]);
    } else if (strcasecmp(a, "-profiledump") == 0 && i + 2 < n) {
      MemoryManager_Free(s.args.profileDumpFile);
      s.args.profileDumpFile = String_Duplicate(t[++i]);
      s.args.profileDumpSeconds = int32_t(std::strtol(t[++i], nullptr, 10));
    } else if (strncasecmp(a, "vozadedi:", 9) == 0) {
      const char* rest = a + 9;
      if (rest[0] == '/' && rest[1] == '/') rest += 2;
      size_t len = std::strlen(rest);
      if (len && rest[len - 1] == '/') len--;
      MemoryManager_Free(s.args.launchArgs);
      s.args.launchArgs = String_DuplicateN(rest, len);
    }
  }
}

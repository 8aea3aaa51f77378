#include "Value/Value_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "Platform/Console.h"
#include "Platform/Platform_Files.h"
#include "Platform/MemoryManager.h"
#include "Session/Session_State.h"
#include "Value/Value_Main.h"

AreaState<ValueErrorState, "Value"> Value_ErrorState;

namespace {

ValueErrorState& shared = VX_OWN(Value_ErrorState);
// The abort and the hooks of the areas above (installed by each run's
// start), reset with the rest.
struct State {
  bool runAborted = false;
  ErrorContextProvider context = nullptr;
  ErrorStackProvider stack = nullptr;
  ErrorDialogHandler dialog = nullptr;
  ErrorDebuggerHandler debugger = nullptr;
  ErrorInputClearHandler inputClear = nullptr;
};
State s;

constexpr int TAB_WIDTH = 4;

// The form's text: the first line as a header with a rule under it, tabs
// expanded to spaces, every line break (CR LF, CR, LF) as one LF.
char* LayOutForm(const char* text) {
  if (!text) text = "";
  size_t header = std::strcspn(text, "\r\n");
  size_t n = std::strlen(text);
  char* out = static_cast<char*>(MEM_ALLOC(n * TAB_WIDTH + header + 3));
  char* w = out;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (i == header) {  // the rule under the header line
      *w++ = '\n';
      std::memset(w, '_', header);
      w += header;
    }
    if (c == '\t') {
      for (int k = 0; k < TAB_WIDTH; ++k) *w++ = ' ';
    } else if (c == '\r') {
      *w++ = '\n';
      if (text[i + 1] == '\n') ++i;
    } else {
      *w++ = c;
    }
  }
  if (header == n) {
    *w++ = '\n';
    std::memset(w, '_', header);
    w += header;
  }
  *w = '\0';
  return out;
}

void Abort() {
  s.runAborted = true;
  Run_RequestRoom(ROOM_ABORT);
  Run_PostQuit();
}

}  // namespace

void Value_Error_SetLast(const char* text) {
  char* copy = String_Duplicate(text);
  MemoryManager_Free(shared.lastError);
  shared.lastError = copy;
}

bool Value_Error_RunAborted() { return s.runAborted; }

void Value_Error_Reset() {
  s.runAborted = false;
  shared.errorOccurred = false;
  Value_Error_SetLast(nullptr);
}

void Value_Error_SetShowErrors(bool show) { shared.showErrors = show; }
void Value_Error_SetExitTargetMode(bool on) { shared.exitTargetMode = on; }
void Value_Error_SetSuppressed(bool on) { shared.errorsSuppressed = on; }

void Value_Reset() {
  MemoryManager_Free(shared.lastError);
  MemoryManager_Free(shared.errorForm.text);
  shared = {};
  s = {};
  VX_OWN(Value_Compare) = {};
}

void Value_Error_CreateForm() {
  Value_Error_FreeForm();
  shared.errorForm.ignoreAllowed = false;
}

void Value_Error_FreeForm() {
  MemoryManager_Free(shared.errorForm.text);
  shared.errorForm.text = nullptr;
}

void Value_Error_SetContextProvider(ErrorContextProvider fn) { s.context = fn; }
void Value_Error_SetStackProvider(ErrorStackProvider fn) { s.stack = fn; }
void Value_Error_SetDialog(ErrorDialogHandler fn) { s.dialog = fn; }
void Value_Error_SetDebugger(ErrorDebuggerHandler fn) { s.debugger = fn; }
void Value_Error_SetInputClear(ErrorInputClearHandler fn) { s.inputClear = fn; }

bool Code_Error_ShowForm(const char* text, bool ignoreAllowed) {
  char* laidOut = LayOutForm(text);
  MemoryManager_Free(shared.errorForm.text);
  shared.errorForm.text = laidOut;
  shared.errorForm.ignoreAllowed = ignoreAllowed;
  if (s.debugger && s.debugger(laidOut)) return false;
  if (!s.dialog) return false;
  return s.dialog() == 1;
}

void Code_Error_Show(const char* text, bool fatal) {
  if (s.runAborted) return;  // the run is over: later errors are not news
  if (!text) text = "";
  bool abort = false;
  if (shared.showErrors) abort = Code_Error_ShowForm(text, !fatal);
  Value_Error_SetLast(text);
  size_t n = std::strlen(text);
  rel_csol.Output("ERROR!!! :: %s%s", text, (n && text[n - 1] == '\n') ? "" : "\n");
  shared.errorOccurred = true;
  if (s.inputClear) s.inputClear();
  if (fatal || abort) Abort();
}

void Code_Error_Report(const char* text, bool fatal) {
  if (s.runAborted) return;
  if (!text) text = "";
  // The heading is bounded; the cause is kept whole whatever its length, and
  // the call stack follows within its own bounded buffer.
  char heading[CODE_ERROR_TEXT_SIZE];
  const char* prefix = fatal ? "FATAL " : "";
  ErrorContext ctx = {};
  if (!s.context || !s.context(&ctx)) ctx = ErrorContext{};
  if (ctx.timelineName) {
    std::snprintf(heading, sizeof heading, "%sERROR in timeline %.200s\nof step %d\n\n", prefix, ctx.timelineName,
                  ctx.step);
  } else if (ctx.eventName || ctx.objectName) {
    std::snprintf(heading, sizeof heading, "%sERROR in object %.200s, action %d\nof %.200s\n\n", prefix,
                  ctx.objectName ? ctx.objectName : "<undefined>", ctx.action,
                  ctx.eventName ? ctx.eventName : "<Unknown Event>");
  } else {
    std::snprintf(heading, sizeof heading, "%sERROR\n\n", prefix);
  }
  std::string report = std::string(heading) + text;
  if (s.stack) {
    if (!report.empty() && report.back() != '\n') report += '\n';
    char stack[CODE_ERROR_TEXT_SIZE];
    stack[0] = '\0';
    s.stack(stack, sizeof stack);
    report += stack;
  }
  Code_Error_Show(report.c_str(), fatal);
}

void Runtime_Error(const char* fmt, ...) {
  if (shared.errorsSuppressed) {
    shared.errorOccurred = true;
    return;
  }
  char text[CODE_ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  Code_Error_Report(text, true);
  if (shared.exitTargetMode) {
    // Asked through the one road of room requests, which keeps a pending
    // abort: a fatal error's end is never turned into a plain game end.
    Run_RequestRoom(ROOM_END_GAME);
    return;
  }
  // Leave at once: no static destructors racing the worker threads; the
  // consoles and open streams are flushed first.
  std::fflush(nullptr);
  File_DeleteTempFolderNow();
  std::_Exit(CODE_FATAL_EXIT_CODE);
}

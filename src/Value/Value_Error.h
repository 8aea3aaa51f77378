#pragma once
// The runtime error reporter.
//
// Code_Error_Report builds the report of a runtime error around a message
// (the running event's or timeline's context, "FATAL " first when fatal, the
// bytecode call stack when bytecode runs) and hands it to Code_Error_Show,
// which shows it in the error form (unless "-noerrors"), keeps it as the last
// error, logs "ERROR!!! :: %s" and sets the error flag. A fatal report, or
// Abort chosen in the form, ends the run: pending room ROOM_ABORT and the
// quit message; every later report is ignored. The caller's code goes on
// until it returns.
//
// Runtime_Error is the fatal error of compiled code: it reports and then
// ends the process with CODE_FATAL_EXIT_CODE, except while errors are
// suppressed (it only sets the error flag) and in exit-target mode (it asks
// for the end of the game, ROOM_END_GAME, which never replaces the abort
// its report or an earlier fatal error left pending); in those cases it
// returns.
#include <cstddef>

#include "Platform/Platform_AreaState.h"

constexpr size_t CODE_ERROR_TEXT_SIZE = 1024;
// A fatal runtime error must never look like success to whoever started us.
constexpr int CODE_FATAL_EXIT_CODE = -1;

// The error form record of the start-up step "Create Error Form".
struct ErrorFormRecord {
  char* text = nullptr;        // laid-out text (managed), or null
  bool ignoreAllowed = false;  // the form offers Ignore
  bool operator==(const ErrorFormRecord&) const = default;
};

// Read anywhere; written only through the functions below.
struct ValueErrorState {
  bool errorOccurred = false;    // set by every error shown (error_occurred)
  bool showErrors = true;        // the error form is shown; off with "-noerrors"
  bool exitTargetMode = false;   // a change of game with an exit target is pending
  bool errorsSuppressed = false;  // a debugger is evaluating a watch
  char* lastError = nullptr;     // managed text of the last error, or null
  ErrorFormRecord errorForm;
  bool operator==(const ValueErrorState&) const = default;
};
extern AreaState<ValueErrorState, "Value"> Value_ErrorState;
inline constexpr const bool& Code_ErrorOccurred = Value_ErrorState->errorOccurred;
inline constexpr const bool& Code_ShowErrors = Value_ErrorState->showErrors;
inline constexpr const bool& Code_ExitTargetMode = Value_ErrorState->exitTargetMode;
inline constexpr const bool& Code_ErrorsSuppressed = Value_ErrorState->errorsSuppressed;
inline constexpr char* const& Code_LastError = Value_ErrorState->lastError;
inline constexpr const ErrorFormRecord& Code_ErrorForm = Value_ErrorState->errorForm;

void Value_Error_SetShowErrors(bool show);
void Value_Error_SetExitTargetMode(bool on);
void Value_Error_SetSuppressed(bool on);

void Code_Error_Report(const char* text, bool fatal);
void Code_Error_Show(const char* text, bool fatal);
// Lays the text out, stores it in the error form record and shows the form.
// True when the player chose Abort.
bool Code_Error_ShowForm(const char* text, bool ignoreAllowed);
[[gnu::format(printf, 1, 2)]] void Runtime_Error(const char* fmt, ...);

// Replaces the last error text (null clears it).
void Value_Error_SetLast(const char* text);
// True once a fatal error (or Abort) has ended the run.
bool Value_Error_RunAborted();
// Back to the state of a new run: flags cleared, last error dropped.
void Value_Error_Reset();
// The whole area back to the state of a new process: the reporter's flags
// and switches, the last error, the form's text, the hooks, and the
// comparison epsilon (Value_Main.h).
void Value_Reset();

// The form's text dropped (the start-up step "Create Error Form").
void Value_Error_CreateForm();
// Drops the form's text (the dialog cleared it).
void Value_Error_FreeForm();

// What the reporter needs from areas built on top of it. Each hook is
// optional; without one that part of the report is left out.
struct ErrorContext {
  const char* objectName;    // the running event's object
  const char* eventName;     // the running event's long name
  int action;                // the action number within the event
  const char* timelineName;  // set instead of the event while a timeline moment runs
  int step;                  // the moment's step
};
// Fills ctx and answers true while an event or a timeline moment runs.
using ErrorContextProvider = bool (*)(ErrorContext* ctx);
// Appends the bytecode call stack to out (size bytes, NUL-terminated).
using ErrorStackProvider = void (*)(char* out, size_t size);
// Shows the error form of Code_ErrorForm; 1 for Abort, 0 for Ignore.
using ErrorDialogHandler = int (*)();
// A connected debugger takes the error text instead of the form: true when
// it did (the player did not abort).
using ErrorDebuggerHandler = bool (*)(const char* text);
// Drops the input state (keys held when the form came up).
using ErrorInputClearHandler = void (*)();

void Value_Error_SetContextProvider(ErrorContextProvider fn);
void Value_Error_SetStackProvider(ErrorStackProvider fn);
void Value_Error_SetDialog(ErrorDialogHandler fn);
void Value_Error_SetDebugger(ErrorDebuggerHandler fn);
void Value_Error_SetInputClear(ErrorInputClearHandler fn);

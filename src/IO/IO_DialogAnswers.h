#pragma once
// Scripted dialog answers for headless runs and tests.
//
// A text file (named by "-dialogs FILE" or the environment variable
// VX_DIALOG_ANSWERS) holds one answer a line, taken in the order the dialogs
// open. Line ends may be LF or CR LF. What a line means depends on the
// dialog that takes it:
//   message        any line (its text is not used)
//   question       "yes", "y" or "1" answer Yes; anything else No
//   text prompt    the entered text; "<cancel>" cancels
//   login form     user name, a tab, password; "<cancel>" cancels
//   file dialog    the chosen path (a relative path is taken from the
//                  current directory); an empty line or "<cancel>" cancels
//   error form     "abort" or "ignore"; taken only when the next line is
//                  one of them (otherwise the form answers Abort)
// Any answer may start with "after N steps: ": an asynchronous dialog then
// stays open, beside the running game, for N steps before it takes the
// answer that follows; a modal dialog of the runner's own kinds (message,
// question, text prompt, login form) is shown in the game window for N of
// its frames first (at most 60; at once where there is no game window).
// Every answer taken is logged on the debug console.
//
// Main thread only.
#include <string>

// The answers of the file (null or empty: none). Returns false when the
// file cannot be read; the answers are then empty.
bool DialogAnswers_Load(const char* path);
// Answers given directly (tests): the text is split into lines.
void DialogAnswers_SetText(const char* text);
// No answers; the next load reads again.
void DialogAnswers_Reset();
// The source of the answers, for a run: the command line's file when one was
// given, else the environment variable. Loaded once per process (a restart
// of the game keeps the place in the file).
void DialogAnswers_LoadForRun(const char* commandLineFile);

// True while an answer is left.
bool DialogAnswers_Available();
// The next answer without taking it; null when none is left.
const char* DialogAnswers_Peek();
// The steps the next answer waits ("after N steps: "), 0 when it does not.
int DialogAnswers_NextDelay();
// Takes the next answer into out; false when none is left. what, prompt and
// the default (null: none) only go into the debug console's log line:
//   Dialog answer for text prompt "Name?" (default "Bob"): "Alice"
bool DialogAnswers_Take(const char* what, const char* prompt, const char* def, std::string* out);

// The reserved answer that cancels a text prompt, login form or file dialog.
constexpr const char* DIALOG_ANSWER_CANCEL = "<cancel>";

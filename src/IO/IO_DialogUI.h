#pragma once
// Where a dialog's answer comes from, in order: the scripted answers
// (IO_DialogAnswers.h); in a headless run nothing else, so a dialog without
// an answer fails the run with a fatal error naming its prompt; otherwise
// the person at the screen, through the system message box (messages and
// questions whose text it can draw), the desktop's file chooser, or the
// runner's own box drawn in the game window (text prompts, the login form,
// the path prompt, and every text the system box cannot draw).
//
// Main thread only; every call but the asynchronous dialog's is modal.
#include <string>

enum DialogUIKind { DIALOG_UI_MESSAGE, DIALOG_UI_QUESTION, DIALOG_UI_TEXT, DIALOG_UI_LOGIN };

struct DialogUIRequest {
  DialogUIKind kind = DIALOG_UI_MESSAGE;
  std::string caption;
  std::string message;
  std::string text;      // the default in, the entry out (the user name of the login form)
  std::string password;  // the login form's password, in and out
};
// True for OK or Yes (text and password then hold the entries).
bool DialogUI_Run(DialogUIRequest* request);

// An asynchronous dialog, beside the running game: the runner's own box is
// drawn over every frame before it is shown, and holds the keyboard and the
// mouse while it is open (the game's input gets them back when it closes).
// A scripted answer answers it after the steps its line asks for. One is
// open at a time.
// Starts it: true when it is answered already (a scripted answer without
// steps, or none in a headless run): *ok and the request then hold the
// answer as DialogUI_Run gives it.
bool DialogUI_Start(DialogUIRequest* request, bool* ok);
// Once a step while it is open: true when it has been answered now.
bool DialogUI_Step(DialogUIRequest* request, bool* ok);
bool DialogUI_IsOpen();
// Closes it unanswered (its request went away).
void DialogUI_Abandon();

struct DialogFileRequest {
  bool save = false;
  std::string filter;  // "description|pattern|description|pattern..."
  std::string name;    // default name
  std::string directory;
  std::string title;
};
// True when a file was chosen: its full path in *chosen (the save dialog
// appends the first pattern's extension to a name without one).
bool DialogUI_ChooseFile(const DialogFileRequest& request, std::string* chosen);

// The error form: the error text with Copy (to the clipboard), Clear (empties
// the view), Abort and, when allowed, Ignore. 1 for Abort, 0 for Ignore. A
// headless run writes the text to standard error and answers Abort unless a
// scripted answer says "ignore". *cleared tells whether Clear was pressed.
int DialogUI_ErrorForm(const char* text, bool ignoreAllowed, bool* cleared);

// The error form as the runner's own box (shown where the system box cannot
// draw the text): Copy is the default button, Abort also closes the form.
struct DialogBox;
DialogBox DialogUI_ErrorBox(const char* text, bool ignoreAllowed, bool* cleared);

// The extension the save dialog appends for a filter ("txt" for
// "Text|*.txt;*.text"), or "" when its first pattern has none.
std::string DialogUI_DefaultExtension(const std::string& filter);

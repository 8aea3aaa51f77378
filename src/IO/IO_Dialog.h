#pragma once
// The scripts' dialogs: message, question, text input, login form and the
// open and save file dialogs.
//
// Modal dialogs stop the game until they are answered (the frame loop waits
// inside the call). Asynchronous ones return a request id at once; the
// dialog opens at the next asynchronous pass beside the running game (the
// runner's own box over the frames, IO_DialogUI.h) and its answer comes back
// as asynchronous event 63 with a result map. Pending asynchronous dialogs
// are shown one after the other, oldest first, each after the previous
// one's event was delivered.
//
// Where the answers come from: IO_DialogUI.h. Main thread only.
#include <cstdint>

#include "IO/IO_Async.h"

constexpr int ASYNC_EVENT_DIALOG = 63;

// The caption of every dialog: the window's caption once it has one, else
// the one set here (the game's display name, at registration).
void Dialog_SetCaption(const char* caption);
const char* Dialog_Caption();

// ---- Modal -------------------------------------------------------------------------

// Shows the message with the dialog caption.
void Dialog_ShowMessage(const char* text);
// Leaves full screen and asks; true for Yes.
bool Dialog_ShowQuestion(const char* caption, const char* message);
// Leaves full screen and asks for a text (def: the default, null for none).
// OK: *text (a managed text, or null) is replaced by the entry and the
// result is true; Cancel leaves it and gives false.
bool Dialog_GetString(const char* caption, const char* message, const char* def, char** text);

// ---- Asynchronous ------------------------------------------------------------------

enum DialogKind { DIALOG_TEXT = 0, DIALOG_QUESTION = 1, DIALOG_MESSAGE = 2, DIALOG_LOGIN = 3 };

// A dialog on the request list: a request with no URL and no data whose
// answer is set when the dialog ends.
class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
 public:
  DIALOG_REQ_CONTEXT(DialogKind kind, const char* caption, const char* message, const char* def);
  ~DIALOG_REQ_CONTEXT() override;

  DIALOG_REQ_CONTEXT* nextPending = nullptr;  // the pending list runs newest first
  char* caption = nullptr;                    // own copies, or null
  char* message = nullptr;
  char* def = nullptr;                        // the login form's user name default
  char* passwordDef = nullptr;                // the login form's password default
  DialogKind kind;
};

// Each leaves full screen, queues a dialog and returns its request id.
int32_t Dialog_GetStringAsync(const char* caption, const char* message, const char* def);
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* message);
int32_t Dialog_ShowMessageAsync(const char* caption, const char* message);
int32_t Dialog_GetLoginAsync(const char* userDefault, const char* passwordDefault);

// The oldest pending dialog opens at the next asynchronous pass; nothing
// when none is pending.
void Dialog_ShowNext();
// Sets the answer of the request with that id (status, the text as its
// data) and marks it finished; nothing when no request has the id.
void Dialog_SetResult(int32_t id, int32_t status, const char* text);
// The login form's answer: text is "name#password"; nameLength tells where
// the name ends (0: no name, or cancelled).
void Dialog_SetLoginResult(int32_t id, int32_t nameLength, const char* text);
// Forgets the pending dialogs (their requests belong to the request list).
void Dialog_Reset();

// ---- Files -------------------------------------------------------------------------

// The chosen full path (at most 259 bytes, in a buffer of the dialogs), or
// null when cancelled. filter is "description|pattern|..."; directory and
// title may be null.
const char* Dialog_OpenFileName(const char* filter, const char* name, const char* directory, const char* title);
const char* Dialog_SaveFileName(const char* filter, const char* name, const char* directory, const char* title);

// ---- The action built-ins' dialogs ----------------------------------------------------

void Dialog_ShowInfo();
void Dialog_ShowVideo(const char* file, bool fullScreen, bool loop);

/*
 * Runs the modal dialogs straight through DialogUI_Run and turns the asynchronous ones into
 * requests that wait in a pending list. Queue or Dialog_GetLoginAsync puts a request in the list,
 * and Dialog_ShowNext arms the oldest one with Show as its step callback. Show opens the box and
 * leaves Wait to poll it; Answer stores what was entered and marks the request finished. Result
 * then builds the event's map and calls Finish, which unlinks the request and arms the next. A
 * request stays pending until Result has run, and that keeps the boxes one at a time.
 */
#include "IO/IO_Dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Base_String.h"
#include "IO/IO_DialogBox.h"
#include "IO/IO_DialogUI.h"
#include "IO/IO_Input.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Emptied by Dialog_Reset. The list does not own its entries; a request's destructor takes it out.
struct State {
  DIALOG_REQ_CONTEXT* pending = nullptr;  // newest first
  DIALOG_REQ_CONTEXT* open = nullptr;     // the one open beside the game
  char fileName[260] = {};
};
State s;
// The caption the run's registration sets outlives a restart.
struct Kept {
  std::string caption;
};
Kept kept;

std::string Text(const char* s) { return s ? s : ""; }

// A default as the text buffer takes it.
std::string Default(const char* s) {
  std::string t = Text(s);
  DialogText_Cut(&t, DIALOG_TEXT_MAX);
  return t;
}

HTTP_REQ_CONTEXT* FindRequest(int32_t id) {
  for (HTTP_REQ_CONTEXT* e = Async_RequestList; e; e = e->next)
    if (e->id == id) return e;
  return nullptr;
}

// Replaces the request's data with a copy of the text and a terminator: "Bob" takes 4 bytes, and
// capacity becomes 4. The old block is freed first, so text must not point into it.
void SetData(HTTP_REQ_CONTEXT* e, const char* text, size_t bytes) {
  MemoryManager_Free(e->data);
  e->data = static_cast<uint8_t*>(MEM_ALLOC(bytes + 1));
  std::memcpy(e->data, text, bytes);
  e->data[bytes] = 0;
  e->capacity = int32_t(bytes + 1);
}

// The request's data read as a text of at most n bytes.
std::string DataText(const HTTP_REQ_CONTEXT* e, int32_t n) {
  // The capacity bounds the read even when n is larger, and strnlen ends it at the first zero
  // byte: with received 4, "Bob" and its terminator read as 3 characters.
  if (!e->data || n <= 0) return "";
  n = std::min(n, e->capacity);
  const char* d = reinterpret_cast<const char*>(e->data);
  return std::string(d, strnlen(d, size_t(n)));
}

void Finish(DIALOG_REQ_CONTEXT* d) {
  for (DIALOG_REQ_CONTEXT** link = &s.pending; *link; link = &(*link)->nextPending) {
    if (*link == d) {
      *link = d->nextPending;
      d->nextPending = nullptr;
      // The walk has to stop here: d is normally the last entry, so *link is now null and the
      // loop's step would follow it.
      break;
    }
  }
  Dialog_ShowNext();
}

// The result routine of every kind: the map of event 63.
int Result(HTTP_REQ_CONTEXT* entry, void*, int32_t* outMap) {
  auto* d = static_cast<DIALOG_REQ_CONTEXT*>(entry);
  const double id = d->id;
  switch (d->kind) {
    case DIALOG_TEXT:
    case DIALOG_QUESTION: {
      const std::string text = DataText(d, d->received);
      const double value = std::strtod(text.c_str(), nullptr);
      // The pairs hold bare pointers into text, so the string must stay alive until the map is
      // made.
      const DsMapPair pairs[] = {{"id", id, nullptr},
                                 {"result", 0, text.c_str()},
                                 {"value", value, nullptr},
                                 {"status", double(d->status), nullptr}};
      *outMap = DsMap_CreateWithPairs(4, pairs);
      break;
    }
    case DIALOG_MESSAGE: {
      const DsMapPair pairs[] = {{"id", id, nullptr}, {"status", double(d->status), nullptr}};
      *outMap = DsMap_CreateWithPairs(2, pairs);
      break;
    }
    case DIALOG_LOGIN: {
      // The name ends at its terminator; the password follows it.
      const std::string name = d->status > 0 ? DataText(d, d->received) : "";
      std::string password;
      // For a login, received is the name's length. In "Ann#pw" it is 3 and capacity is 7, so the
      // password starts at byte 4. When just the terminator follows the name, the test fails and
      // the password stays empty.
      if (d->status > 0 && d->data && d->received + 1 < d->capacity) {
        const HTTP_REQ_CONTEXT& e = *d;
        password = std::string(reinterpret_cast<const char*>(e.data) + e.received + 1);
      }
      const DsMapPair pairs[] = {{"id", id, nullptr},
                                 {"username", 0, name.c_str()},
                                 {"password", 0, password.c_str()},
                                 {"status", double(d->status), nullptr}};
      *outMap = DsMap_CreateWithPairs(4, pairs);
      break;
    }
  }
  // Comes last because it arms the next dialog; this one's map is complete by then.
  Finish(d);
  return ASYNC_EVENT_DIALOG;
}

// The request a dialog shows, by its kind.
DialogUIRequest UIRequest(const DIALOG_REQ_CONTEXT* d) {
  DialogUIRequest r;
  r.caption = Text(d->caption);
  r.message = Text(d->message);
  switch (d->kind) {
    case DIALOG_TEXT:
      r.kind = DIALOG_UI_TEXT;
      r.text = Default(d->def);
      break;
    case DIALOG_QUESTION: r.kind = DIALOG_UI_QUESTION; break;
    case DIALOG_MESSAGE: r.kind = DIALOG_UI_MESSAGE; break;
    case DIALOG_LOGIN:
      r.kind = DIALOG_UI_LOGIN;
      r.text = Default(d->def);
      r.password = Default(d->passwordDef);
      break;
  }
  return r;
}

// Sets the request's answer from the dialog's.
void Answer(DIALOG_REQ_CONTEXT* d, DialogUIRequest& r, bool ok) {
  switch (d->kind) {
    case DIALOG_TEXT:
      if (ok) {
        // The entry gets the same limit as the default had.
        DialogText_Cut(&r.text, DIALOG_TEXT_MAX);
        Dialog_SetResult(d->id, 1, r.text.c_str());
      } else {
        Dialog_SetResult(d->id, 0, "");
      }
      break;
    case DIALOG_QUESTION:
      if (ok) {
        Dialog_SetResult(d->id, 1, "1");
        dbg_csol.Output("Finished dialog - IDOK\n");
      } else {
        Dialog_SetResult(d->id, 0, "");
        dbg_csol.Output("Finished dialog - IDCANCEL\n");
      }
      break;
    // A message has one outcome, so ok is not looked at and the status is 1.
    case DIALOG_MESSAGE: Dialog_SetResult(d->id, 1, "OK"); break;
    case DIALOG_LOGIN:
      if (ok) {
        DialogText_Cut(&r.text, DIALOG_TEXT_MAX);
        DialogText_Cut(&r.password, DIALOG_TEXT_MAX);
        // The name's length, not a search for '#', marks the split, so a name may hold that sign:
        // "a#b" and "pw" give "a#b#pw" with length 3. An empty name gives length 0, which counts
        // as cancelled.
        const std::string both = r.text + "#" + r.password;
        Dialog_SetLoginResult(d->id, int32_t(r.text.size()), both.c_str());
      } else {
        Dialog_SetLoginResult(d->id, 0, "");
      }
      break;
  }
  // A callback left in place would step a closed box, and a set s.open would make the destructor
  // abandon it.
  d->stepCallback = nullptr;
  s.open = nullptr;
  // The box held the game's input while it was open.
  IO_Clear();
}

// Each walk of the request list while the dialog is open.
void Wait(HTTP_REQ_CONTEXT* entry) {
  auto* d = static_cast<DIALOG_REQ_CONTEXT*>(entry);
  DialogUIRequest r;
  bool ok = false;
  if (DialogUI_Step(&r, &ok)) Answer(d, r, ok);
}

// Opens the oldest pending dialog (from the request-list walk) beside the
// game; one answered at once gets its answer now.
void Show(HTTP_REQ_CONTEXT* entry) {
  auto* d = static_cast<DIALOG_REQ_CONTEXT*>(entry);
  DialogUIRequest r = UIRequest(d);
  bool ok = false;
  // Set before the start, so that Answer can clear it whether the answer comes at once or at a
  // later pass.
  s.open = d;
  if (DialogUI_Start(&r, &ok)) {
    Answer(d, r, ok);
    return;
  }
  // Replaces Show, so the next pass polls the open box instead of opening it again.
  d->stepCallback = Wait;
}

// With A pending, adding B gives the list B, A. B has a successor, so nothing is armed; Finish
// arms B once A's map is made. A request that finds the list empty is armed here.
int32_t Queue(DialogKind kind, const char* caption, const char* message, const char* def) {
  Window_LeaveFullscreen();
  auto* d = new DIALOG_REQ_CONTEXT(kind, caption, message, def);
  d->nextPending = s.pending;
  s.pending = d;
  if (!d->nextPending) Dialog_ShowNext();
  return d->id;
}

const char* FileDialog(bool save, const char* filter, const char* name, const char* directory, const char* title) {
  DialogFileRequest r;
  r.save = save;
  r.filter = Text(filter);
  r.name = Text(name);
  r.directory = Text(directory);
  r.title = Text(title);
  std::string chosen;
  // The terminator must fit in the 260 bytes too; a path that is too long gives null just as a
  // cancelled dialog does.
  if (!DialogUI_ChooseFile(r, &chosen) || chosen.size() >= sizeof s.fileName) return nullptr;
  std::memcpy(s.fileName, chosen.c_str(), chosen.size() + 1);
  // The buffer is shared: the next chosen file overwrites it and Dialog_Reset clears it.
  return s.fileName;
}

}  // namespace

void Dialog_SetCaption(const char* caption) { kept.caption = Text(caption); }

// The pointer belongs to the window or to kept.caption, so a caller copies it before either
// changes, as Dialog_ShowMessage does.
const char* Dialog_Caption() {
  const char* window = Window_GetCaption();
  return window && *window ? window : kept.caption.c_str();
}

void Dialog_ShowMessage(const char* text) {
  DialogUIRequest r;
  r.kind = DIALOG_UI_MESSAGE;
  r.caption = Dialog_Caption();
  r.message = Text(text);
  DialogUI_Run(&r);
}

bool Dialog_ShowQuestion(const char* caption, const char* message) {
  Window_LeaveFullscreen();
  DialogUIRequest r;
  r.kind = DIALOG_UI_QUESTION;
  r.caption = Text(caption);
  r.message = Text(message);
  return DialogUI_Run(&r);
}

bool Dialog_GetString(const char* caption, const char* message, const char* def, char** text) {
  Window_LeaveFullscreen();
  DialogUIRequest r;
  r.kind = DIALOG_UI_TEXT;
  r.caption = Text(caption);
  r.message = Text(message);
  r.text = Default(def);
  if (!DialogUI_Run(&r)) return false;
  DialogText_Cut(&r.text, DIALOG_TEXT_MAX);
  // r.text is a copy made earlier, so def may be the old *text itself.
  MemoryManager_Free(*text);
  *text = String_Duplicate(r.text.c_str());
  return true;
}

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogKind kind_, const char* caption_, const char* message_,
                                       const char* def_)
    : HTTP_REQ_CONTEXT(nullptr, 0, Result, nullptr, nullptr), kind(kind_) {
  // Copied because the box may open long after the script's call has returned.
  caption = String_Duplicate(caption_);
  message = String_Duplicate(message_);
  def = String_Duplicate(def_);
  flags = 1;
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
  // A request freed before its answer (the end of the run) leaves the
  // pending list too, and closes its box.
  if (s.open == this) {
    DialogUI_Abandon();
    s.open = nullptr;
  }
  // A request already unlinked by Finish or Dialog_Reset is not found, and the walk changes
  // nothing. One still listed must go, or Dialog_ShowNext would follow a freed pointer.
  for (DIALOG_REQ_CONTEXT** link = &s.pending; *link; link = &(*link)->nextPending) {
    if (*link == this) {
      *link = nextPending;
      break;
    }
  }
  MemoryManager_Free(caption);
  MemoryManager_Free(message);
  MemoryManager_Free(def);
  MemoryManager_Free(passwordDef);
}

int32_t Dialog_GetStringAsync(const char* caption, const char* message, const char* def) {
  return Queue(DIALOG_TEXT, caption, message, def);
}

int32_t Dialog_ShowQuestionAsync(const char* caption, const char* message) {
  return Queue(DIALOG_QUESTION, caption, message, nullptr);
}

int32_t Dialog_ShowMessageAsync(const char* caption, const char* message) {
  return Queue(DIALOG_MESSAGE, caption, message, nullptr);
}

int32_t Dialog_GetLoginAsync(const char* userDefault, const char* passwordDefault) {
  Window_LeaveFullscreen();
  auto* d = new DIALOG_REQ_CONTEXT(DIALOG_LOGIN, nullptr, nullptr, userDefault);
  // The constructor takes one default, so the password's is added here; Show reads it at a later
  // pass.
  d->passwordDef = String_Duplicate(passwordDefault);
  d->nextPending = s.pending;
  s.pending = d;
  if (!d->nextPending) Dialog_ShowNext();
  return d->id;
}

void Dialog_ShowNext() {
  DIALOG_REQ_CONTEXT* oldest = s.pending;
  while (oldest && oldest->nextPending) oldest = oldest->nextPending;
  // A finished request stays listed until its Result runs, and arming it again would reopen its
  // box. Queue calls this for a lone entry and Finish after unlinking, so the oldest is normally
  // one not opened yet.
  if (oldest && oldest->state != ASYNC_STATE_FINISHED) oldest->stepCallback = Show;
}

void Dialog_SetResult(int32_t id, int32_t status, const char* text) {
  HTTP_REQ_CONTEXT* e = FindRequest(id);
  if (!e) return;
  const size_t n = text ? std::strlen(text) : 0;
  e->status = status;
  SetData(e, text ? text : "", n);
  // Counts the terminator, unlike the login answer, where received is the name's length.
  e->received = int32_t(n + 1);
  e->state = ASYNC_STATE_FINISHED;
}

void Dialog_SetLoginResult(int32_t id, int32_t nameLength, const char* text) {
  HTTP_REQ_CONTEXT* e = FindRequest(id);
  if (!e) return;
  const size_t n = text ? std::strlen(text) : 0;
  // A length outside the text falls back to 0, and the answer counts as cancelled.
  if (nameLength < 0 || size_t(nameLength) > n) nameLength = 0;
  SetData(e, text ? text : "", n);
  e->state = ASYNC_STATE_FINISHED;
  e->status = nameLength;
  e->received = nameLength;
  if (nameLength != 0) {
    e->data[nameLength] = 0;  // the separator ends the name
    // For "Ann#pw" with length 3 the status is 4, the offset at which the password starts.
    e->status = nameLength + 1;
  }
}

void Dialog_Reset() {
  if (s.open) DialogUI_Abandon();
  // The entries stay on the request list, which frees them.
  while (DIALOG_REQ_CONTEXT* d = s.pending) {
    // Unchained one by one, so an entry that lives on holds no pointer to another that may be
    // freed first.
    s.pending = d->nextPending;
    d->nextPending = nullptr;
  }
  // Clearing open matters as well: the request's destructor then does not abandon the box a second
  // time.
  s = {};
}

const char* Dialog_OpenFileName(const char* filter, const char* name, const char* directory, const char* title) {
  return FileDialog(false, filter, name, directory, title);
}

const char* Dialog_SaveFileName(const char* filter, const char* name, const char* directory, const char* title) {
  return FileDialog(true, filter, name, directory, title);
}

void Dialog_ShowInfo() {}
void Dialog_ShowVideo(const char*, bool, bool) {}

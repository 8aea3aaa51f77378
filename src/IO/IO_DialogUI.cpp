#include "IO/IO_DialogUI.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Base/Base_UTF8.h"
#include "Value/Value_Error.h"
#include "IO/IO_DialogAnswers.h"
#include "IO/IO_DialogBox.h"
#include "IO/IO_DialogFont.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Overlay.h"
#include "IO/LoadSave_Path.h"
#include "Platform/Platform_FileChooser.h"
#include "Platform/Platform_MessageBox.h"
#include "Platform/Platform_Services.h"
#include "Platform/Platform_Window.h"

namespace {

// The longest chosen file name handed to the scripts, in bytes.
constexpr size_t FILE_NAME_MAX = 259;

const char* KindName(DialogUIKind kind) {
  switch (kind) {
    case DIALOG_UI_MESSAGE: return "message";
    case DIALOG_UI_QUESTION: return "question";
    case DIALOG_UI_TEXT: return "text prompt";
    default: return "login form";
  }
}

// A dialog nobody can answer: waiting would hang the run, so it fails.
void Unanswered(const char* what, const std::string& prompt) {
  char text[CODE_ERROR_TEXT_SIZE];
  std::snprintf(text, sizeof text, "No answer for the %s \"%s\" in a headless run (see -dialogs)", what,
                prompt.c_str());
  // The error form writes the report to standard error itself.
  if (!Code_ShowErrors) std::fprintf(stderr, "%s\n", text);
  Code_Error_Report(text, true);
}

// Line breaks as the boxes take them: CR LF and a lone CR (what "#" became)
// as LF.
std::string Lines(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

bool IsYes(const std::string& a) {
  return a == "1" || a == "y" || a == "Y" || a == "yes" || a == "Yes" || a == "YES";
}

bool FromAnswers(DialogUIRequest* r, bool* ok) {
  std::string a;
  const bool hasDefault = r->kind == DIALOG_UI_TEXT || r->kind == DIALOG_UI_LOGIN;
  if (!DialogAnswers_Take(KindName(r->kind), r->message.c_str(), hasDefault ? r->text.c_str() : nullptr, &a))
    return false;
  switch (r->kind) {
    case DIALOG_UI_MESSAGE: *ok = true; break;
    case DIALOG_UI_QUESTION: *ok = IsYes(a); break;
    case DIALOG_UI_TEXT:
      *ok = a != DIALOG_ANSWER_CANCEL;
      if (*ok) r->text = a;
      break;
    case DIALOG_UI_LOGIN: {
      *ok = a != DIALOG_ANSWER_CANCEL;
      if (!*ok) break;
      const size_t tab = a.find('\t');
      r->text = a.substr(0, tab);
      r->password = tab == std::string::npos ? "" : a.substr(tab + 1);
      break;
    }
  }
  return true;
}

// The runner's own box for every kind.
DialogBox MakeBox(const DialogUIRequest* r) {
  DialogBox box;
  box.caption = r->caption;
  box.message = r->message;
  switch (r->kind) {
    case DIALOG_UI_MESSAGE: box.buttons = {"OK"}; break;
    case DIALOG_UI_QUESTION:
      box.buttons = {"Yes", "No"};
      box.cancelButton = 1;
      break;
    case DIALOG_UI_TEXT:
      box.fields.push_back({"", r->text, false});
      box.buttons = {"OK", "Cancel"};
      box.cancelButton = 1;
      break;
    case DIALOG_UI_LOGIN:
      box.caption = "Login";
      box.fields.push_back({"Username", r->text, false});
      box.fields.push_back({"Password", r->password, true});
      box.buttons = {"OK", "Cancel"};
      box.cancelButton = 1;
      break;
  }
  return box;
}

// The entries of a box answered with OK.
void TakeEntries(const DialogBox& box, DialogUIRequest* r) {
  if (!box.fields.empty()) r->text = box.fields[0].text;
  if (box.fields.size() > 1) r->password = box.fields[1].text;
}

bool WithBox(DialogUIRequest* r) {
  DialogBox box = MakeBox(r);
  const bool ok = DialogBox_Run(&box) == 0;
  if (ok) TakeEntries(box, r);
  return ok;
}

bool DrawableUpTo(const std::string& text, uint32_t last) {
  const char* p = text.c_str();
  while (*p)
    if (UTF8_Decode(&p) > last) return false;
  return true;
}

// Whether the system box draws every character of both texts as written
// (on X11 it draws none so: the runner's own box shows them).
bool SystemBoxFits(const std::string& caption, const std::string& text) {
  const uint32_t last = Platform_SystemBoxLastCharacter();
  return last > 0 && DrawableUpTo(caption, last) && DrawableUpTo(text, last);
}

// "Text|*.txt;*.text|All|*.*" as filters; "*.*" is every file.
std::vector<FileChooserFilter> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileChooserFilter> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileChooserFilter f;
    f.name = parts[i];
    size_t s = 0;
    const std::string& p = parts[i + 1];
    while (s <= p.size()) {
      size_t semi = p.find(';', s);
      if (semi == std::string::npos) semi = p.size();
      std::string one = p.substr(s, semi - s);
      if (one == "*.*") one = "*";
      if (!one.empty()) f.patterns.push_back(one);
      s = semi + 1;
    }
    if (!f.name.empty() || !f.patterns.empty()) out.push_back(f);
  }
  return out;
}

bool HasExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

enum class Answer { kChosen, kCancelled, kTooLong };

// The answer as the scripts get it: a full path of at most 259 bytes, with
// the save dialog's default extension. A longer one is given back in
// *chosen as kTooLong, for the dialog to say so and ask again.
Answer Finish(const DialogFileRequest& r, std::string answer, std::string* chosen) {
  if (answer.empty() || answer == DIALOG_ANSWER_CANCEL) return Answer::kCancelled;
  std::string cwd, full;
  FilePath_CurrentDirectory(&cwd);
  if (!FilePath_Full(answer.c_str(), &cwd, &full)) return Answer::kCancelled;
  const std::string ext = r.save ? DialogUI_DefaultExtension(r.filter) : "";
  if (!ext.empty() && !HasExtension(full)) full += "." + ext;
  *chosen = full;
  return full.size() > FILE_NAME_MAX ? Answer::kTooLong : Answer::kChosen;
}

std::string InitialPath(const DialogFileRequest& r) {
  if (r.directory.empty()) return r.name;
  std::string dir = FilePath_WithSlashes(r.directory.c_str());
  if (r.name.empty()) return dir.back() == '/' ? dir : dir + "/";
  return FilePath_Join(dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir, r.name);
}

// The runner's own path prompt, when the desktop has no file chooser.
bool PathPrompt(const DialogFileRequest& r, std::string* answer) {
  DialogBox box;
  box.caption = !r.title.empty() ? r.title : r.save ? "Save file" : "Open file";
  std::string patterns;
  for (const FileChooserFilter& f : ParseFilter(r.filter)) patterns += (patterns.empty() ? "" : "\n") + f.name;
  box.message = std::string(r.save ? "File to save" : "File to open") + (patterns.empty() ? "" : ":\n" + patterns);
  box.fields.push_back({"", InitialPath(r), false});
  box.buttons = {"OK", "Cancel"};
  box.cancelButton = 1;
  if (!r.save) {
    box.onButton = [](int button, DialogBox* b) {
      if (button != 0) return true;
      std::string cwd, full;
      FilePath_CurrentDirectory(&cwd);
      FILE* f = FilePath_Full(b->fields[0].text.c_str(), &cwd, &full) ? std::fopen(full.c_str(), "rb") : nullptr;
      if (f) std::fclose(f);
      if (!f) b->message = "There is no file \"" + b->fields[0].text + "\".";
      return f != nullptr;
    };
  }
  if (DialogBox_Run(&box) != 0) return false;
  *answer = box.fields[0].text;
  return true;
}

// A scripted answer that waits ("after N steps: "): a modal box is shown in
// the game window for N frames (at most 60: each is the same picture)
// before the answer takes it, as a person would see it before answering.
void ShowBeforeAnswer(const DialogUIRequest* r) {
  const int frames = DialogAnswers_Available() ? std::min(DialogAnswers_NextDelay(), 60) : 0;
  if (frames <= 0 || !Window_Handles.window || !WindowOverlay_Available()) return;
  DialogBox box = MakeBox(r);
  box.scriptedFrames = frames;
  DialogBox_Run(&box);
}

}  // namespace

bool DialogUI_Run(DialogUIRequest* r) {
  r->message = Lines(r->message);
  bool ok = false;
  ShowBeforeAnswer(r);
  if (FromAnswers(r, &ok)) return ok;
  if (!Platform_HasDisplay()) {
    Unanswered(KindName(r->kind), r->message);
    return false;
  }
  if ((r->kind == DIALOG_UI_MESSAGE || r->kind == DIALOG_UI_QUESTION) && SystemBoxFits(r->caption, r->message)) {
    static const char* const kOk[] = {"OK"};
    static const char* const kYesNo[] = {"Yes", "No"};
    const bool question = r->kind == DIALOG_UI_QUESTION;
    const int pressed = Platform_SystemBox(r->caption.c_str(), r->message.c_str(), question ? kYesNo : kOk,
                                           question ? 2 : 1, 0, question ? 1 : 0,
                                           question ? PLATFORM_BOX_WARNING : PLATFORM_BOX_INFORMATION);
    if (pressed >= 0) return pressed == 0;
  }
  return WithBox(r);
}

std::string DialogUI_DefaultExtension(const std::string& filter) {
  const size_t bar = filter.find('|');
  if (bar == std::string::npos) return "";
  const size_t dot = filter.find('.', bar + 1);
  if (dot == std::string::npos) return "";
  const size_t end = filter.find_first_of(";|", dot + 1);
  std::string ext = filter.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
  // "*.*" and "*.t*" name no one extension.
  if (ext.empty() || ext.find_first_of("*?") != std::string::npos) return "";
  // The dot must belong to the first pattern.
  if (filter.find_first_of(";|", bar + 1) < dot) return "";
  return ext;
}

namespace {

// One turn of the file dialog: the answer, or the chooser's, or the path
// prompt's.
Answer ChooseOnce(const DialogFileRequest& r, std::string* chosen) {
  const char* what = r.save ? "save dialog" : "open dialog";
  const std::string prompt = !r.title.empty() ? r.title : r.filter;
  std::string answer;
  if (DialogAnswers_Take(what, prompt.c_str(), InitialPath(r).c_str(), &answer)) return Finish(r, answer, chosen);
  if (!Platform_HasDisplay()) {
    Unanswered(what, prompt);
    return Answer::kCancelled;
  }
  switch (Platform_ChooseFile(r.save, ParseFilter(r.filter), InitialPath(r), r.title, &answer)) {
    case FILE_CHOOSER_CHOSEN: return Finish(r, answer, chosen);
    case FILE_CHOOSER_CANCELLED: return Answer::kCancelled;
    case FILE_CHOOSER_MISSING: break;
  }
  return PathPrompt(r, &answer) ? Finish(r, answer, chosen) : Answer::kCancelled;
}

}  // namespace

// A name the scripts cannot be given (259 bytes at most) is not a cancel:
// the dialog says it is too long and asks again, as the system's dialog
// does when its name field overflows.
bool DialogUI_ChooseFile(const DialogFileRequest& r, std::string* chosen) {
  for (;;) {
    std::string full;
    const Answer a = ChooseOnce(r, &full);
    if (a == Answer::kChosen) {
      *chosen = full;
      return true;
    }
    if (a == Answer::kCancelled) return false;
    DialogUIRequest tooLong;
    tooLong.kind = DIALOG_UI_MESSAGE;
    tooLong.caption = !r.title.empty() ? r.title : r.save ? "Save file" : "Open file";
    tooLong.message = "The file name is too long: " + std::to_string(full.size()) + " bytes, and a file name here holds at most " +
                      std::to_string(FILE_NAME_MAX) + ". Choose a shorter name.\n" + full;
    DialogUI_Run(&tooLong);
  }
}

namespace {

enum { ERROR_COPY, ERROR_CLEAR, ERROR_ABORT, ERROR_IGNORE };

// A button of the error form: Copy puts the text on the clipboard, Clear
// empties the view and drops the text from the next Copy; both leave the
// form open. True for Abort and Ignore, which close it.
bool ErrorAction(int button, std::string* shown, bool* cleared) {
  if (button == ERROR_COPY && !*cleared && !shown->empty()) Platform_ClipboardSetText(shown->c_str());
  if (button == ERROR_CLEAR) {
    *shown = " ";
    *cleared = true;
  }
  return button == ERROR_ABORT || button == ERROR_IGNORE;
}

std::vector<std::string> ErrorButtons(bool ignoreAllowed) {
  std::vector<std::string> labels = {"Copy", "Clear", "Abort"};
  if (ignoreAllowed) labels.push_back("Ignore");
  return labels;
}

}  // namespace

DialogBox DialogUI_ErrorBox(const char* text, bool ignoreAllowed, bool* cleared) {
  *cleared = false;
  DialogBox box;
  box.caption = "Code Error";
  box.message = Lines(text ? text : "");
  box.buttons = ErrorButtons(ignoreAllowed);
  box.defaultButton = ERROR_COPY;
  box.cancelButton = ERROR_ABORT;  // closing the form
  box.onButton = [cleared](int button, DialogBox* b) { return ErrorAction(button, &b->message, cleared); };
  return box;
}

int DialogUI_ErrorForm(const char* text, bool ignoreAllowed, bool* cleared) {
  *cleared = false;
  std::string shown = Lines(text ? text : "");
  const char* next = DialogAnswers_Peek();
  if (next && (std::strcmp(next, "abort") == 0 || std::strcmp(next, "ignore") == 0)) {
    std::string a;
    DialogAnswers_Take("error form", "Code Error", nullptr, &a);
    std::fprintf(stderr, "%s\n", shown.c_str());
    return a == "ignore" && ignoreAllowed ? 0 : 1;
  }
  if (!Platform_HasDisplay()) {
    std::fprintf(stderr, "%s\n", shown.c_str());
    return 1;
  }
  if (SystemBoxFits("Code Error", shown)) {
    const std::vector<std::string> labels = ErrorButtons(ignoreAllowed);
    std::vector<const char*> buttons;
    for (const std::string& l : labels) buttons.push_back(l.c_str());
    for (;;) {
      const int pressed = Platform_SystemBox("Code Error", shown.c_str(), buttons.data(), int(buttons.size()),
                                             ERROR_COPY, ERROR_ABORT, PLATFORM_BOX_ERROR);
      if (pressed < 0) break;
      if (ErrorAction(pressed, &shown, cleared)) return pressed == ERROR_ABORT ? 1 : 0;
    }
  }
  DialogBox box = DialogUI_ErrorBox(shown.c_str(), ignoreAllowed, cleared);
  return DialogBox_Run(&box) == ERROR_IGNORE ? 0 : 1;
}

// ---- Beside the game ----------------------------------------------------------------

namespace {

// The asynchronous dialog open beside the game.
struct Modeless {
  DialogUIRequest request;
  DialogBox box;
  int stepsLeft = -1;  // scripted: the steps until the answer; -1 a person answers
  int pressed = -1;
  bool textWasOn = false;
};
struct State {
  std::unique_ptr<Modeless> modeless;
  std::vector<uint32_t> pixels;
};
State s;

bool WindowSize(int* width, int* height) {
  if (!Window_Handles.window) return false;
  SDL_GetWindowSize(Window_Handles.window, width, height);
  return *width > 0 && *height > 0;
}

// The box takes the keyboard and the mouse while it is open; the window's
// own events (size, focus, close) still reach the game.
bool Capture(const SDL_Event& e) {
  if (!s.modeless) return false;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: {
      int w = 0, h = 0, pressed = -1;
      if (WindowSize(&w, &h) && s.modeless->pressed < 0 && DialogBox_HandleEvent(&s.modeless->box, e, w, h, &pressed))
        s.modeless->pressed = pressed;
      return true;
    }
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: return true;
    default: return false;
  }
}

// Drawn over every frame just before it is shown, the frame dimmed around it.
void DrawOver() {
  int w = 0, h = 0;
  if (!s.modeless || !WindowSize(&w, &h)) return;
  DialogBox_Render(s.modeless->box, w, h, &s.pixels, DIALOG_BOX_VEIL);
  WindowOverlay_Draw(s.pixels.data(), w, h);
}

void Close() {
  if (!s.modeless) return;
  if (!s.modeless->textWasOn) SDL_StopTextInput();
  Window_SetInputHook(&WindowInputHooks::capture, nullptr);
  Graphics_SetHook(&GraphicsHooks::beforePresent, nullptr);
  s = {};
}

}  // namespace

bool DialogUI_Start(DialogUIRequest* r, bool* ok) {
  Close();
  r->message = Lines(r->message);
  const bool scripted = DialogAnswers_Available();
  const int delay = scripted ? DialogAnswers_NextDelay() : 0;
  if (scripted && delay == 0) return FromAnswers(r, ok);
  if (!scripted && !Platform_HasDisplay()) {
    Unanswered(KindName(r->kind), r->message);
    *ok = false;
    return true;
  }
  s.modeless = std::make_unique<Modeless>();
  s.modeless->request = *r;
  s.modeless->box = MakeBox(r);
  s.modeless->box.focus = s.modeless->box.fields.empty() ? s.modeless->box.defaultButton : 0;
  s.modeless->stepsLeft = scripted ? delay : -1;
  s.modeless->textWasOn = SDL_IsTextInputActive();
  SDL_StartTextInput();
  Window_SetInputHook(&WindowInputHooks::capture, Capture);
  Graphics_SetHook(&GraphicsHooks::beforePresent, DrawOver);
  return false;
}

bool DialogUI_Step(DialogUIRequest* r, bool* ok) {
  if (!s.modeless) return false;
  Modeless& m = *s.modeless;
  if (m.stepsLeft > 0) {
    if (--m.stepsLeft > 0) return false;
    *r = m.request;
    *ok = false;
    FromAnswers(r, ok);
  } else if (m.pressed >= 0) {
    *r = m.request;
    *ok = m.pressed == 0;
    if (*ok) TakeEntries(m.box, r);
  } else {
    return false;
  }
  Close();
  return true;
}

bool DialogUI_IsOpen() { return s.modeless != nullptr; }

void DialogUI_Abandon() { Close(); }

/*
 * Turns script calls into dialogs. Arguments become text through TextOf or RoundedTextOf, Breaks
 * converts "#" where line breaks are wanted, and the Dialog_ functions do the showing. The modal
 * handlers wait for the answer inside a DebuggerServed scope, while the asynchronous ones return
 * the number the dialog layer gives them. A handler that stores a default result first can return
 * early on bad arguments and still leave a defined value. The built-ins without effect are rows of
 * kStubs, all served by F_Stub, which looks up its row by the name being called.
 */
#include "Function/Function_Dialog.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Debug/Debug_Remote.h"
#include "IO/IO_Dialog.h"
#include "IO/IO_DialogAnswers.h"
#include "IO/IO_Input.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Header.h"

namespace {

bool IsNumber(const ScriptValue& v) {
  const uint32_t k = v.Kind();
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64;
}
// Callers check IsNumber first, because the default branch reads the real member whatever the kind
// is. A 64-bit integer beyond 2^53 can lose its lowest digits in the double.
double NumberOf(const ScriptValue& v) {
  switch (v.Kind()) {
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return double(v.v64);
    default: return v.real;
  }
}

// "#" as a line break ("\#" a plain "#").
std::string Breaks(std::string text) {
  std::vector<char> buf(text.begin(), text.end());
  // String_HashToNewline edits a C string in place, so it gets a writable, terminated copy. The
  // return value is built from that C string and ends at its first null character, which matters
  // when "\#" shrinks to "#".
  buf.push_back('\0');
  String_HashToNewline(buf.data());
  return buf.data();
}

// A text argument as it is, or a number in the given format; false for a
// string without text and any other kind (a missing text).
bool TextOf(const ScriptValue& v, const char* realFormat, std::string* out) {
  if (v.Kind() == VALUE_STRING) {
    // A null text counts as missing, but an empty one is a valid text and still shows a dialog.
    if (!v.str) return false;
    *out = v.str;
    return true;
  }
  if (!IsNumber(v)) return false;
  char buf[64];
  const double d = NumberOf(v);
  // A given format applies to whole numbers too: 3 becomes "3.00" with "%.2f", but "3" when no
  // format is given.
  if (realFormat) {
    std::snprintf(buf, sizeof buf, realFormat, d);
  } else if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
    // The 9.2e18 limit lies below 2^63 (about 9.223e18), so the cast to int64_t cannot overflow.
    // Larger values, infinities and NaN take the branch below.
    std::snprintf(buf, sizeof buf, "%" PRId64, int64_t(d));  // a whole number: "%d"
  } else {
    // 2.5 becomes "2.50". A huge value such as 1e100 needs more characters than the buffer has,
    // and snprintf then keeps the first 63 and terminates them.
    std::snprintf(buf, sizeof buf, "%.2f", d);
  }
  *out = buf;
  return true;
}
// A number rounded and formatted "%d".
bool RoundedTextOf(const ScriptValue& v, std::string* out) {
  // Strings are not parsed or rounded, so a default of "abc" reaches the prompt unchanged.
  if (v.Kind() == VALUE_STRING) return TextOf(v, nullptr, out);
  if (!IsNumber(v)) return false;
  *out = std::to_string(Real_RoundToInt32(NumberOf(v)));
  return true;
}

// Demands exactly count arguments, all of string kind. A string with a null text still passes,
// which is why callers read the texts through Str.
bool BothTexts(int argc, const ScriptValue* args, int count) {
  if (argc != count) return false;
  for (int i = 0; i < count; ++i)
    if (args[i].Kind() != VALUE_STRING) return false;
  return true;
}
const char* Str(const ScriptValue& v) { return v.str ? v.str : ""; }

// ---- Modal --------------------------------------------------------------------------

// While a modal dialog holds the main thread, a connected debugger is served
// from a thread of its own.
class DebuggerServed {
 public:
  // The connection is sampled once and remembered, so the destructor stops the thread exactly when
  // the constructor started it, even if the debugger connects or leaves while the dialog is open.
  DebuggerServed() : m_on(Debug_IsConnected()) {
    if (m_on) Debug_StartServiceThread();
  }
  ~DebuggerServed() {
    if (m_on) Debug_StopServiceThread();
  }
  // A copy would stop the service thread a second time when destroyed.
  DebuggerServed(const DebuggerServed&) = delete;
  DebuggerServed& operator=(const DebuggerServed&) = delete;

 private:
  bool m_on;
};

BUILTIN(F_ShowMessage) {
  // The result stays 1 even when the argument has no text and no dialog appears.
  Value_SetReal(result, 1);
  std::string text;
  if (argc >= 1 && TextOf(args[0], nullptr, &text)) {
    DebuggerServed served;
    Dialog_ShowMessage(Breaks(text).c_str());
  }
  // By now the scope above has closed and the service thread has been told to stop. This also runs
  // when nothing was shown.
  IO_Clear();
}

BUILTIN(F_ShowQuestion) {
  Value_SetReal(result, 0);
  std::string text;
  if (argc >= 1 && TextOf(args[0], nullptr, &text)) {
    DebuggerServed served;
    Value_SetReal(result, Dialog_ShowQuestion(Dialog_Caption(), Breaks(text).c_str()) ? 1 : 0);
  }
  IO_Clear();
}

BUILTIN(F_GetString) {
  // Stored before the checks, so a bad call and an unanswered dialog both give an empty string.
  Value_SetString(result, "");
  std::string message, def;
  // The two arguments format numbers differently: 5 reads "5" in the message but "5.00" as the
  // default answer.
  if (argc < 2 || !TextOf(args[0], nullptr, &message) || !TextOf(args[1], "%.2f", &def)) return;
  // Starts as null, so the code after the dialog reads a defined pointer even if the dialog stores
  // nothing.
  char* text = nullptr;
  bool answered;
  {
    DebuggerServed served;
    answered = Dialog_GetString(Dialog_Caption(), Breaks(message).c_str(), Breaks(def).c_str(), &text);
  }
  if (answered)
    Value_SetString(result, text ? text : "");
  // Comes after Value_SetString has read the text, and runs for unanswered dialogs too.
  MemoryManager_Free(text);
  IO_Clear();
}

BUILTIN(F_GetInteger) {
  Value_SetReal(result, 0);
  std::string message, def;
  // A numeric default is rounded before it is shown, so 2.7 is offered as "3".
  if (argc < 2 || !TextOf(args[0], nullptr, &message) || !RoundedTextOf(args[1], &def)) return;
  char* text = nullptr;
  bool answered;
  {
    DebuggerServed served;
    answered = Dialog_GetString(Dialog_Caption(), message.c_str(), def.c_str(), &text);
  }
  if (answered) {
    // strtod keeps a typed fraction ("2.5" gives 2.5), stops at the first character that does not
    // fit ("12abc" gives 12) and yields 0 when it finds no number.
    Value_SetReal(result, std::strtod(text ? text : "", nullptr));
  } else if (IsNumber(args[1])) {
    // Without an answer the script gets the default in the same rounded form the dialog showed.
    Value_SetReal(result, Real_RoundToInt32(NumberOf(args[1])));
  } else {
    // RoundedTextOf let only numbers and strings with a text through, so this is a string. It is
    // parsed like an answer: "7" gives 7.
    Value_SetReal(result, std::strtod(Str(args[1]), nullptr));
  }
  MemoryManager_Free(text);
  IO_Clear();
}

// ---- Asynchronous ---------------------------------------------------------------------

BUILTIN(F_ShowMessageAsync) {
  // Stands only when there is no text to show; otherwise the dialog layer's return value replaces
  // it.
  Value_SetReal(result, 1);
  std::string text;
  if (argc >= 1 && TextOf(args[0], nullptr, &text))
    Value_SetReal(result, Dialog_ShowMessageAsync(Dialog_Caption(), Breaks(text).c_str()));
  IO_Clear();
}

BUILTIN(F_ShowQuestionAsync) {
  Value_SetReal(result, 0);
  std::string text;
  if (argc >= 1 && TextOf(args[0], nullptr, &text))
    Value_SetReal(result, Dialog_ShowQuestionAsync(Dialog_Caption(), Breaks(text).c_str()));
  IO_Clear();
}

BUILTIN(F_GetStringAsync) {
  Value_SetReal(result, 0);
  std::string message, def;
  if (argc < 2 || !TextOf(args[0], nullptr, &message) || !RoundedTextOf(args[1], &def)) return;
  // This routine also serves get_integer_async, so both names round a numeric default: 2.7 is
  // offered as "3", where the modal get_string offers "2.70".
  Value_SetReal(result, Dialog_GetStringAsync(Dialog_Caption(), Breaks(message).c_str(), Breaks(def).c_str()));
}

BUILTIN(F_GetLoginAsync) {
  if (!BothTexts(argc, args, 2)) return;
  Value_SetReal(result, Dialog_GetLoginAsync(Str(args[0]), Str(args[1])));
}

BUILTIN(F_ShowError) {
  if (argc < 2) return;
  std::string text;
  // A failed conversion leaves the text empty, and the error is still reported.
  TextOf(args[0], nullptr, &text);
  // The second argument counts as true from 0.5 upwards.
  Code_Error_Report(text.c_str(), Arg_GetReal(args, 1) >= 0.5);
}

// ---- Files ----------------------------------------------------------------------------

// The chosen name is granted to the file rules: reading for an open
// dialog, writing for a save dialog.
void FileResult(ScriptValue* result, const char* chosen, void (*grant)(const char*, bool)) {
  // A null name means no file was chosen: nothing is granted and the script receives an empty
  // string.
  if (chosen) grant(chosen, false);
  Value_SetString(result, chosen ? chosen : "");
  IO_Clear();
}

// get_open_filename and get_save_filename (filter, name) and their _ext
// forms (filter, name, folder, title): only with texts.
template <bool kSave, int kArgs>
BUILTIN(F_FileDialog) {
  Value_SetString(result, "");
  // A wrong count or kind leaves the empty result and opens no dialog. Passing this check is what
  // makes args[0] to args[kArgs - 1] valid below.
  if (!BothTexts(argc, args, kArgs)) return;
  // The two-argument forms have no args[2] or args[3], so they pass null for folder and title.
  const char* folder = kArgs == 4 ? Str(args[2]) : nullptr;
  const char* title = kArgs == 4 ? Str(args[3]) : nullptr;
  const char* chosen = kSave ? Dialog_SaveFileName(Str(args[0]), Str(args[1]), folder, title)
                             : Dialog_OpenFileName(Str(args[0]), Str(args[1]), folder, title);
  // The same kSave that picked the dialog picks the grant, so the two must stay in step.
  FileResult(result, chosen, kSave ? LoadSave_GrantSave : LoadSave_GrantOpen);
}

// ---- Accepted without effect --------------------------------------------------------------

enum StubResult { STUB_UNDEFINED, STUB_ZERO, STUB_ONE, STUB_EMPTY };
// Registration takes name and argc from a row and F_Stub takes the rest, so a new row is all a new
// stub needs.
struct Stub {
  const char* name;
  int argc;
  const char* console;  // written on the debug console; null: nothing
  StubResult result;
  bool clears;  // IO_Clear afterwards
};

// The table must be constexpr because the entries are generated from it at compile time. Names
// have to be unique, since F_Stub stops at the first match and would never reach a second row.
constexpr Stub kStubs[] = {
    {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted\n", STUB_ONE, true},
    {"show_menu", 2, "show_menu(str,default) not implemented.\n", STUB_ZERO, true},
    {"show_menu_pos", 4, "show_menu_pos(X,Y,str,default) not implemented.\n", STUB_ZERO, true},
    {"get_color", 1, "get_color(def) is not implemented\n", STUB_ZERO, true},
    {"get_directory", 1, "get_directory(dname) not implemented.\n", STUB_EMPTY, true},
    {"get_directory_alt", 2, "get_directory_alt(capt,root) not implemented.\n", STUB_EMPTY, true},
    {"show_info", 0, "show_info(str) not supported\n", STUB_UNDEFINED, true},
    {"load_info", 1, "load_info(str) not supported\n", STUB_ZERO, false},
    {"message_background", 1, "message_background(back) not impleneted\n", STUB_UNDEFINED, false},
    {"message_button", 1, "message_button(spr) not impleneted\n", STUB_UNDEFINED, false},
    {"message_alpha", 1, "message_alpha(alpha) not impleneted\n", STUB_UNDEFINED, false},
    {"message_text_font", 4, "message_text_font(name,size,color,style) not impleneted\n", STUB_UNDEFINED, false},
    {"message_button_font", 4, "message_button_font(name,size,color,style) not impleneted\n", STUB_UNDEFINED,
     false},
    {"message_input_font", 4, "message_input_font(name,size,color,style) not impleneted\n", STUB_UNDEFINED, false},
    {"message_mouse_color", 1, "message_mouse_color(col) not impleneted\n", STUB_UNDEFINED, false},
    {"message_input_color", 1, "message_input_color(col) not impleneted\n", STUB_UNDEFINED, false},
    {"message_position", 2, "message_position(x,y) not impleneted\n", STUB_UNDEFINED, false},
    {"message_size", 2, "message_size(w,h)not impleneted\n", STUB_UNDEFINED, false},
    {"message_caption", 2, "message_caption(show,str) not impleneted\n", STUB_UNDEFINED, false},
    // The splash and show built-ins show nothing here.
    {"splash_set_caption", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_fullscreen", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_border", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_adapt", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_top", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_main", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_cursor", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_interrupt", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_stop_key", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_stop_mouse", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_size", 2, nullptr, STUB_UNDEFINED, false},
    {"splash_set_color", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_set_scale", 1, nullptr, STUB_UNDEFINED, false},
    {"splash_show_video", 2, nullptr, STUB_UNDEFINED, true},
    {"splash_show_image", 2, nullptr, STUB_UNDEFINED, true},
    {"splash_show_text", 2, nullptr, STUB_UNDEFINED, true},
    {"show_image", 3, nullptr, STUB_UNDEFINED, true},
    {"show_video", 3, nullptr, STUB_UNDEFINED, true},
    {"show_text", 4, nullptr, STUB_UNDEFINED, true},
};

// One routine serves every stub: it finds its row by the built-in being called.
BUILTIN(F_Stub) {
  // Relies on Code_CurrentBuiltin pointing at the entry being called. If it is null, no row
  // matches and the call does nothing.
  const char* name = Code_CurrentBuiltin ? Code_CurrentBuiltin->name : nullptr;
  for (const Stub& s : kStubs) {
    // The std::string makes this a comparison of characters rather than of pointers.
    if (!name || std::string(name) != s.name) continue;
    if (s.console) dbg_csol.Output("%s", s.console);
    switch (s.result) {
      case STUB_ZERO: Value_SetReal(result, 0); break;
      case STUB_ONE: Value_SetReal(result, 1); break;
      case STUB_EMPTY: Value_SetString(result, ""); break;
      // The result is left as the caller passed it in.
      case STUB_UNDEFINED: break;
    }
    if (s.clears) IO_Clear();
    return;
  }
}

}  // namespace

void Function_Dialog_Register() {
  Dialog_SetCaption(Run_DisplayName);
  DialogAnswers_LoadForRun(Run_Args.dialogAnswersFile);
  // Static storage keeps the table alive after this function returns, so pointers to its rows stay
  // valid.
  static const BuiltinEntry entries[] = {
      {"show_message", F_ShowMessage, 1},
      {"show_question", F_ShowQuestion, 1},
      {"get_string", F_GetString, 2},
      {"get_integer", F_GetInteger, 2},
      {"show_message_async", F_ShowMessageAsync, 1},
      {"show_question_async", F_ShowQuestionAsync, 1},
      {"get_string_async", F_GetStringAsync, 2},
      {"get_integer_async", F_GetStringAsync, 2},
      {"get_login_async", F_GetLoginAsync, 2},
      {"show_error", F_ShowError, 2},
      {"get_open_filename", F_FileDialog<false, 2>, 2},
      {"get_save_filename", F_FileDialog<true, 2>, 2},
      {"get_open_filename_ext", F_FileDialog<false, 4>, 4},
      {"get_save_filename_ext", F_FileDialog<true, 4>, 4},
  };
  Code_Function_AddAll(entries);
  // Makes one entry per kStubs row, with the count taken from the table's size. They all share
  // F_Stub, so only the name tells them apart at call time.
  static constexpr auto kEntries = Code_Function_Rows<std::size(kStubs)>(
      [](auto i) { return BuiltinEntry{kStubs[i].name, F_Stub, kStubs[i].argc}; });
  Code_Function_AddAll(kEntries);
}

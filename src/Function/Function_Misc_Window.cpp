// The window, priority and clipboard built-ins: set_program_priority,
// set_application_title, clipboard_*, window_handle and window_device.
#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Function/Function_Misc.h"
#include "Platform/Platform_Services.h"
#include "Platform/Platform_Window.h"

namespace {

// Nothing happens without an argument. A fractional argument is rounded before it reaches the
// platform call.
BUILTIN(F_SetProgramPriority) {
  if (argc < 1) return;
  Platform_SetProgramPriority(Arg_GetIntRounded(args, 0));
}

// Any other kind of argument leaves the caption alone. A string without text still counts and sets
// an empty caption, because its null pointer is replaced by "" first.
BUILTIN(F_SetApplicationTitle) {
  if (argc < 1 || args[0].Kind() != VALUE_STRING) return;
  Window_SetCaption(args[0].str ? args[0].str : "", true);
}

BUILTIN(F_ClipboardHasText) {
  Value_SetReal(result, Platform_ClipboardHasText() ? 1.0 : 0.0);
}

// A string without text when the clipboard holds none.
BUILTIN(F_ClipboardGetText) {
  Value_SetStringOwned(result, Platform_ClipboardGetText());
}

BUILTIN(F_ClipboardSetText) {
  // The kind is tested before str is read, so a real takes the same path as a missing argument.
  const char* text = argc >= 1 && args[0].Kind() == VALUE_STRING ? args[0].str : nullptr;
  // Null and empty text are both refused with 0, so a script cannot empty the clipboard this way.
  if (!text || !*text) {
    Value_SetReal(result, 0.0);
    return;
  }
  Platform_ClipboardSetText(text);
}

BUILTIN(F_WindowHandle) {
  // Read from Window_Handles at each call and handed out as a pointer value, not a real.
  Value_SetPointer(result, Window_Handles.window);
}

BUILTIN(F_WindowDevice) {
  Value_SetPointer(result, Window_Handles.device);
}

}  // namespace

void Function_Misc_RegisterWindow() {
  static const BuiltinEntry entries[] = {
      {"set_program_priority", F_SetProgramPriority, 1},
      {"set_application_title", F_SetApplicationTitle, 1},
      {"clipboard_has_text", F_ClipboardHasText, 0},
      {"clipboard_get_text", F_ClipboardGetText, 0},
      {"clipboard_set_text", F_ClipboardSetText, 1},
      {"window_handle", F_WindowHandle, 0},
      {"window_device", F_WindowDevice, 0},
  };
  Code_Function_AddAll(entries);
}

// Virtual keys and the per-device mouse built-ins, over the input hooks
// (IO/IO_ServiceInput.h).
#include <cmath>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Service_Internal.h"
#include "Function/Function_Service.h"
#include "Platform/Platform_Window.h"

namespace {

// ---- Virtual keys ---------------------------------------------------------------------

bool AllReals(int argc, const ScriptValue* args, int count) {
  // The count is tested before the loop so that args[i] exists for each i read: virtual_key_add
  // called with four arguments stops here and does not reach for args[4]. The first failure is
  // reported and the rest are not looked at.
  if (argc != count) {
    Code_Error_Report("Illegal argument count", false);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (args[i].Kind() != VALUE_REAL) {
      Code_Error_Report("Illegal argument type", false);
      return false;
    }
  }
  return true;
}

BUILTIN(F_VirtualKeyAdd) {
  // Set before the checks, so each early return below leaves 0, a value that is not a valid
  // handle.
  Value_SetReal(result, 0.0);
  if (!AllReals(argc, args, 5)) return;
  // A negative slot means none is free. The script then gets 0 with no report, unlike the wrong
  // arguments above.
  const int slot = Services_Input()->findFreeVirtualButton();
  if (slot < 0) return;
  ServiceVirtualKey k;
  k.left = Arg_GetInt(args, 0);
  k.top = Arg_GetInt(args, 1);
  k.width = Arg_GetInt(args, 2);
  k.height = Arg_GetInt(args, 3);
  k.key = Arg_GetInt(args, 4);
  Services_Input()->fillVirtualButton(slot, k);
  // Handles are the slot plus one, which keeps 0 free to mean failure: slot 0 is handed out as 1.
  // HandleSlot takes the one off again, so the two must change together.
  Value_SetReal(result, slot + 1);
}

// The slot of a handle argument; -1 after the report.
int HandleSlot(int argc, const ScriptValue* args) {
  if (!AllReals(argc, args, 1)) return -1;
  // Widened to 64 bits before the subtraction, so the lowest 32-bit integer cannot overflow and
  // wrap round to a large slot. Handle 1 gives slot 0; handle 0 gives -1 and is refused below.
  const int64_t slot = static_cast<int64_t>(Arg_GetInt(args, 0)) - 1;
  if (slot < 0 || slot >= VIRTUAL_KEY_SLOTS) {
    Code_Error_Report("Illegal virtual key handle", false);
    return -1;
  }
  return static_cast<int>(slot);
}

BUILTIN(F_VirtualKeyDelete) {
  Value_SetReal(result, 0.0);
  const int slot = HandleSlot(argc, args);
  // HandleSlot tests the range and not whether the slot is in use, so a valid number reaches the
  // hook even when no key was added there.
  if (slot >= 0) Services_Input()->freeVirtualButton(slot);
}

BUILTIN(F_VirtualKeyShow) {
  Value_SetReal(result, 0.0);
  const int slot = HandleSlot(argc, args);
  const ServiceInputHooks* input = Services_Input();
  // The hook takes the whole flag word, so the current flags are read first and the visible bit is
  // added to them; passing the bit alone would drop the others.
  if (slot >= 0) input->setVirtualButtonFlags(slot, input->virtualButtonFlags(slot) | VIRTUAL_KEY_VISIBLE);
}

BUILTIN(F_VirtualKeyHide) {
  Value_SetReal(result, 0.0);
  const int slot = HandleSlot(argc, args);
  const ServiceInputHooks* input = Services_Input();
  if (slot >= 0) {
    // Clears the visible bit and keeps the rest. The operators ~ and & work on promoted integers,
    // so the cast brings the result back to the 16 bits of the flag word.
    input->setVirtualButtonFlags(slot, static_cast<uint16_t>(input->virtualButtonFlags(slot) & ~VIRTUAL_KEY_VISIBLE));
  }
}

// ---- Per-device mouse ------------------------------------------------------------------

bool ValidDevice(int device) { return device >= 0 && device < MOUSE_DEVICES; }

// Button -1: any of 1..3 has the flag; 0: none has it; 1..3: that button.
double ButtonCheck(int argc, const ScriptValue* args, MouseFlag which) {
  // Too few arguments give 0 without a report, and leave before args[1] is read.
  if (argc < 2) return 0.0;
  const int device = Arg_GetIntRounded(args, 0);
  const int button = Arg_GetIntRounded(args, 1);
  if (!ValidDevice(device)) return 0.0;
  bool any = false;
  // The || stops asking the hook once a button has the flag. With just button 2 down, -1 then
  // answers 1 and 0 answers 0.
  for (int b = 1; b <= 3; ++b) any = any || Services_Input()->mouseFlag(which, b, device);
  switch (button) {
    case -1: return any ? 1.0 : 0.0;
    case 0: return any ? 0.0 : 1.0;
    case 1:
    case 2:
    case 3: return Services_Input()->mouseFlag(which, button, device) ? 1.0 : 0.0;
    default: return 0.0;
  }
}

BUILTIN(F_DeviceMouseCheckButton) { Value_SetReal(result, ButtonCheck(argc, args, MOUSE_DOWN)); }
BUILTIN(F_DeviceMouseCheckButtonPressed) { Value_SetReal(result, ButtonCheck(argc, args, MOUSE_PRESSED)); }
BUILTIN(F_DeviceMouseCheckButtonReleased) { Value_SetReal(result, ButtonCheck(argc, args, MOUSE_RELEASED)); }

BUILTIN(F_DeviceMouseX) {
  // A call without the argument means device 0. A number outside the device range gives 0 and does
  // not reach the hook.
  const int device = argc >= 1 ? Arg_GetIntRounded(args, 0) : 0;
  Value_SetReal(result, ValidDevice(device) ? Services_Input()->roomX(device) : 0.0f);
}
BUILTIN(F_DeviceMouseY) {
  const int device = argc >= 1 ? Arg_GetIntRounded(args, 0) : 0;
  Value_SetReal(result, ValidDevice(device) ? Services_Input()->roomY(device) : 0.0f);
}
BUILTIN(F_DeviceMouseRawX) {
  // The raw position takes its device through Arg_GetInt, where the room position uses
  // Arg_GetIntRounded, so a fractional device number need not select the same device in both.
  const int device = argc >= 1 ? Arg_GetInt(args, 0) : 0;
  Value_SetReal(result, ValidDevice(device) ? Services_Input()->deviceX(device) : 0);
}
BUILTIN(F_DeviceMouseRawY) {
  const int device = argc >= 1 ? Arg_GetInt(args, 0) : 0;
  Value_SetReal(result, ValidDevice(device) ? Services_Input()->deviceY(device) : 0);
}

// ---- Window to GUI coordinates -----------------------------------------------------------

void ToGui(ScriptValue* result, int argc, const ScriptValue* args, bool vertical, const char* message) {
  // The call goes on after the message. With no argument, or a first one that is not a real,
  // device 0 is used; with two arguments the first still selects the device.
  if (argc != 1 || args[0].Kind() != VALUE_REAL) Code_Error_Show(message, false);
  const int device = argc >= 1 && args[0].Kind() == VALUE_REAL ? Real_ToInt32(args[0].real) : 0;
  if (!ValidDevice(device)) return;
  int left, top, right, bottom;
  Services_AppSurfaceRect(&left, &top, &right, &bottom);
  const float origin = static_cast<float>(vertical ? top : left);
  const float window = static_cast<float>(vertical ? Window_ClientSize.height : Window_ClientSize.width);
  const float gui = static_cast<float>(vertical ? GUI_Settings.height : GUI_Settings.width);
  float scale;
  if (gui < 0.0f) {
    scale = 1.0f;  // no GUI size: window pixels
  } else {
    // Takes the margin to be equal on both sides. With a window of 1000, an origin of 100 and a
    // GUI of 400, the span is 800 and the scale 0.5.
    const float span = window - 2.0f * origin;
    // Margins that fill the window leave a span of 0; the scale of 0 avoids the division and makes
    // the answer 0.
    scale = span != 0.0f ? gui / span : 0.0f;
  }
  const float pointer = static_cast<float>(vertical ? Services_Input()->deviceY(device) : Services_Input()->deviceX(device));
  // Both terms are scaled, so the surface edge maps to 0: with the numbers above, pointer 500
  // gives 250 - 50 = 200. Left of the surface the answer is negative, pointer 50 giving -25, and
  // floor rounds it down, not towards zero.
  Value_SetReal(result, std::floor(pointer * scale - origin * scale));
}

BUILTIN(F_DeviceMouseXToGui) { ToGui(result, argc, args, false, "Too few arguments to device_mouse_x_to_gui()"); }
BUILTIN(F_DeviceMouseYToGui) { ToGui(result, argc, args, true, "Too few arguments to device_mouse_y_to_gui()"); }

}  // namespace

// Paired names share one routine and one count, so a change to a routine reaches both. The counts
// must agree with what the routines demand at run time, such as the exact 5 that F_VirtualKeyAdd
// passes to AllReals.
void Function_Service_RegisterInput() {
  Services_ClearInputStandIn();
  // Each under its own name, then under the name older games call it by.
  static const BuiltinEntry entries[] = {
      {"virtual_key_add", F_VirtualKeyAdd, 5},
      {"Vexa_AddVirtualKey", F_VirtualKeyAdd, 5},
      {"virtual_key_delete", F_VirtualKeyDelete, 1},
      {"Vexa_DeleteVirtualKey", F_VirtualKeyDelete, 1},
      {"virtual_key_show", F_VirtualKeyShow, 1},
      {"Vexa_ShowVirtualKey", F_VirtualKeyShow, 1},
      {"virtual_key_hide", F_VirtualKeyHide, 1},
      {"Vexa_HideVirtualKey", F_VirtualKeyHide, 1},
      {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},
      {"Vexa_MouseCheckButton", F_DeviceMouseCheckButton, 2},
      {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},
      {"Vexa_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2},
      {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2},
      {"Vexa_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2},
      {"device_mouse_x", F_DeviceMouseX, 1},
      {"Vexa_MouseX", F_DeviceMouseX, 1},
      {"device_mouse_y", F_DeviceMouseY, 1},
      {"Vexa_MouseY", F_DeviceMouseY, 1},
      {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
      {"Vexa_MouseXRaw", F_DeviceMouseRawX, 1},
      {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
      {"Vexa_MouseYRaw", F_DeviceMouseRawY, 1},
      // One entry each, called with or without the device (the routine reports
      // a missing device itself).
      {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 0, 0, 1},
      {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 0, 0, 1},
  };
  Code_Function_AddAll(entries);
}

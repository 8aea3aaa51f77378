// Keyboard, mouse and joystick built-ins.
#include "Function/Function_Interaction.h"

#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "IO/IO_Joystick.h"
#include "Object/Object_Variables.h"
#include "Platform/Platform_Window.h"
#include "Platform/Timing.h"
#include "Session/Session_State.h"
#include "IO/IO_Services.h"
#include "IO/IO_InputInternal.h"
#include "Variable/Variable_Names.h"

namespace {

// Arguments are read as numbers without a type check; missing ones read 0.
double Num(int argc, const ScriptValue* args, int n) { return n < argc ? Variable_NumberOf(&args[n]) : 0.0; }
// Used for most key and button numbers, so a computed 2.7 means 3.
int32_t Rounded(int argc, const ScriptValue* args, int n) { return Real_RoundToInt32(Num(argc, args, n)); }
// Drops the fraction instead, so 2.7 means 2; choose between the two with care, as scripts can see
// the difference.
int32_t Truncated(int argc, const ScriptValue* args, int n) { return Real_ToInt32(Num(argc, args, n)); }
// Script truth values are the reals 1 and 0.
void Flag(ScriptValue* result, bool on) { Value_SetReal(result, on ? 1.0 : 0.0); }

// Waiting stops once the window has nothing more to give: no window, a
// recording being replayed, or the user closing the window.
bool PumpWhileWaiting() {
  if (!Window_Exists() || IO_PlayingBack()) return false;
  if (!Window_ProcessMessages()) {
    // Closing the window during a wait must end the whole run, not just the wait, so the running
    // flag is cleared as well.
    Run_SetRunning(false);
    return false;
  }
  return true;
}

// ---- Keyboard ----------------------------------------------------------------------------------

BUILTIN(F_KeyboardCheck) { Flag(result, IO_KeyCheck(KEY_DOWN, Rounded(argc, args, 0))); }
BUILTIN(F_KeyboardCheckPressed) { Flag(result, IO_KeyCheck(KEY_PRESSED, Rounded(argc, args, 0))); }
BUILTIN(F_KeyboardCheckReleased) { Flag(result, IO_KeyCheck(KEY_RELEASED, Rounded(argc, args, 0))); }
// Asks the window about the key at this moment, while the three checks above read the state kept
// by IO.
BUILTIN(F_KeyboardCheckDirect) { Flag(result, Window_KeyHeldNow(Truncated(argc, args, 0))); }
// The key is given to the window and not written into the key state here; the same holds for the
// release below.
BUILTIN(F_KeyboardKeyPress) { Window_PostKey(Rounded(argc, args, 0), true); }
BUILTIN(F_KeyboardKeyRelease) { Window_PostKey(Rounded(argc, args, 0), false); }
BUILTIN(F_KeyboardGetNumlock) { Flag(result, Window_GetNumLock()); }
BUILTIN(F_KeyboardSetNumlock) {
  // Numbers from 0.5 up mean on. The lock is set only when it differs from what is wanted.
  const bool want = Num(argc, args, 0) >= 0.5;
  if (Window_GetNumLock() != want) Window_SetNumLock(want);
}
BUILTIN(F_KeyboardSetMap) { IO_SetKeyMap(Rounded(argc, args, 0), Rounded(argc, args, 1)); }
BUILTIN(F_KeyboardGetMap) { Value_SetReal(result, IO_MapKey(Rounded(argc, args, 0))); }
BUILTIN(F_KeyboardUnsetMap) { IO_ResetKeyMap(); }
BUILTIN(F_KeyboardClear) {
  // The pump only fills the live state (no step runs inside it), so a
  // key-down already queued is taken and then cleared.
  ProcessMessages();
  IO_ClearKey(Rounded(argc, args, 0));
}
// Blocks the script until a new key goes down or PumpWhileWaiting gives up. The last key is reset
// first, so a key from before the wait is not left standing.
BUILTIN(F_KeyboardWait) {
  IO_SetLastKey(0);
  // The wait compares a running count and not key states, so a key pressed and released within one
  // pump is still noticed.
  const uint32_t before = IO_LiveKeyDownCount();
  while (IO_LiveKeyDownCount() == before && PumpWhileWaiting()) {
    // Checked again right after the pump, so that a key that has just arrived ends the wait
    // without another sleep.
    if (IO_LiveKeyDownCount() != before) break;
    // Without this pause the loop would keep a processor busy while nothing happens.
    Timing_Sleep(50000);
  }
}

// ---- Mouse ---------------------------------------------------------------------------------------

BUILTIN(F_MouseCheckButton) { Flag(result, IO_MouseCheck(KEY_DOWN, Rounded(argc, args, 0), 0)); }
BUILTIN(F_MouseCheckButtonPressed) { Flag(result, IO_MouseCheck(KEY_PRESSED, Rounded(argc, args, 0), 0)); }
BUILTIN(F_MouseCheckButtonReleased) { Flag(result, IO_MouseCheck(KEY_RELEASED, Rounded(argc, args, 0), 0)); }
BUILTIN(F_MouseWheelUp) { Flag(result, IO_MouseWheelUp(0)); }
BUILTIN(F_MouseWheelDown) { Flag(result, IO_MouseWheelDown(0)); }
BUILTIN(F_MouseClear) {
  // Messages are taken first, so a button press still in the queue is cleared too and does not
  // turn up later.
  ProcessMessages();
  // The value -1 clears buttons 1 to 3; any other value clears just that one button.
  if (Truncated(argc, args, 0) == -1) {
    for (int32_t b = 1; b <= 3; ++b) IO_ClearMouseButton(b, 0);
  } else {
    IO_ClearMouseButton(Rounded(argc, args, 0), 0);
  }
}
// Works as keyboard_wait does, with the count of button presses: remember the count, pump, and
// leave as soon as it has changed.
BUILTIN(F_MouseWait) {
  IO_ForgetLastButton(0);
  const uint32_t before = IO_LiveButtonDownCount();
  while (IO_LiveButtonDownCount() == before && PumpWhileWaiting()) {
    if (IO_LiveButtonDownCount() != before) break;
    Timing_Sleep(50000);
  }
}
BUILTIN(F_IoClear) {
  // Pumped before clearing for the same reason as in mouse_clear: input already queued would
  // otherwise survive.
  ProcessMessages();
  IO_Clear();
}
// Lets a script that loops for a long time take in new input, since the pump fills the live state
// without running a step.
BUILTIN(F_IoHandle) { ProcessMessages(); }
// For names that are accepted but have no effect here; the result is left as it was.
BUILTIN(F_Nothing) {}

// ---- Joysticks -------------------------------------------------------------------------------------

// The value exactly 2 is the second joystick, anything else the first.
int32_t Stick(int argc, const ScriptValue* args) { return Num(argc, args, 0) == 2.0 ? 2 : 1; }

BUILTIN(F_JoystickExists) { Flag(result, Joystick_Exists(Stick(argc, args))); }
BUILTIN(F_JoystickName) { Value_SetString(result, Joystick_Name(Stick(argc, args))); }
BUILTIN(F_JoystickAxes) { Value_SetReal(result, Joystick_AxisCount(Stick(argc, args))); }
BUILTIN(F_JoystickButtons) { Value_SetReal(result, Joystick_ButtonCount(Stick(argc, args))); }
BUILTIN(F_JoystickHasPov) { Flag(result, Joystick_HasPov(Stick(argc, args))); }
// The stick comes first and the button second, and the button number is rounded.
BUILTIN(F_JoystickCheckButton) { Flag(result, Joystick_Button(Stick(argc, args), Rounded(argc, args, 1))); }
// One function serves six names: the axis is fixed where the name is registered, and the script
// passes only the stick. "joystick_zpos", for example, reads axis 2.
template <int Axis>
BUILTIN(F_JoystickAxis) {
  Value_SetReal(result, Joystick_Axis(Stick(argc, args), Axis));
}
BUILTIN(F_JoystickPov) { Value_SetReal(result, Joystick_Pov(Stick(argc, args))); }
BUILTIN(F_JoystickDirection) {
  // Drops the fraction before comparing, so 2.9 picks the second joystick here, while Stick would
  // pick the first.
  Value_SetReal(result, Joystick_Direction(Truncated(argc, args, 0) == 2 ? 2 : 1));
}

// ---- Variables -------------------------------------------------------------------------------------

bool GetMouseX(CObjInstance*, int32_t, ScriptValue* out) {
  // The position is fetched as a pair on each read, and this getter keeps only x. The instance and
  // array index play no part, since the mouse is the same for all instances.
  float x = 0, y = 0;
  IO_MouseRoomPosition(&x, &y);
  Value_SetReal(out, x);
  return true;
}
bool GetMouseY(CObjInstance*, int32_t, ScriptValue* out) {
  float x = 0, y = 0;
  IO_MouseRoomPosition(&x, &y);
  Value_SetReal(out, y);
  return true;
}

}  // namespace

// Axis numbers 0 to 5 are tied to their names in this table, so the order of the template
// arguments matters. Two names lead to F_Nothing and so can be called without effect.
void Function_Interaction_Register() {
  static const BuiltinEntry entries[] = {
      {"keyboard_check", F_KeyboardCheck, 1},
      {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
      {"keyboard_check_released", F_KeyboardCheckReleased, 1},
      {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
      {"keyboard_key_press", F_KeyboardKeyPress, 1},
      {"keyboard_key_release", F_KeyboardKeyRelease, 1},
      {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
      {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
      {"keyboard_set_map", F_KeyboardSetMap, 2},
      {"keyboard_get_map", F_KeyboardGetMap, 1},
      {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
      {"keyboard_clear", F_KeyboardClear, 1},
      {"keyboard_wait", F_KeyboardWait, 0},
      {"mouse_check_button", F_MouseCheckButton, 1},
      {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
      {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
      {"mouse_wheel_up", F_MouseWheelUp, 0},
      {"mouse_wheel_down", F_MouseWheelDown, 0},
      {"mouse_clear", F_MouseClear, 1},
      {"mouse_wait", F_MouseWait, 0},
      {"io_clear", F_IoClear, 0},
      {"io_handle", F_IoHandle, 0},
      {"device_mouse_dbclick_enable", F_Nothing, 0},
      {"browser_input_capture", F_Nothing, 1},
      {"joystick_exists", F_JoystickExists, 1},
      {"joystick_name", F_JoystickName, 1},
      {"joystick_axes", F_JoystickAxes, 1},
      {"joystick_buttons", F_JoystickButtons, 1},
      {"joystick_has_pov", F_JoystickHasPov, 1},
      {"joystick_check_button", F_JoystickCheckButton, 2},
      {"joystick_xpos", F_JoystickAxis<0>, 1},
      {"joystick_ypos", F_JoystickAxis<1>, 1},
      {"joystick_zpos", F_JoystickAxis<2>, 1},
      {"joystick_rpos", F_JoystickAxis<3>, 1},
      {"joystick_upos", F_JoystickAxis<4>, 1},
      {"joystick_vpos", F_JoystickAxis<5>, 1},
      {"joystick_pov", F_JoystickPov, 1},
      {"joystick_direction", F_JoystickDirection, 1},
  };
  Code_Function_AddAll(entries);
}

// Registered apart from the functions, because these names are read as variables. Each row gives a
// getter and nothing else, so the value is worked out at every read and not stored.
void Function_Interaction_RegisterVariables() {
  static constexpr BuiltinVariableEntry rows[] = {
      {"mouse_x", GetMouseX},
      {"mouse_y", GetMouseY},
  };
  Variable_BuiltIn_AddAll(rows);
}

// Gamepad built-ins. Each sets its result to 0 (the description to an empty
// text) first, checks its argument count, and answers for a device outside
// the pad list with that default.
#include "Function/Function_Gamepad.h"

#include <cstdio>

#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"
#include "IO/IO_Gamepad.h"
#include "Object/Object_Variables.h"
#include "Platform/Console.h"

namespace {

// Connects the script gamepad functions to the pad objects of the back end. A call rounds its
// device argument to find the pad, translates a button or axis constant into the pad's own index,
// and lets the pad give the answer. Thresholds and dead zones are stored in the pad, so a setter
// changes what the getter for the same device returns. The only state kept here is a flag that
// limits the missing-support line to one writing; registration clears it and then starts the back
// end.
struct State {
  bool warned = false;  // the missing-support line was written
};
State s;

double Num(const ScriptValue* args, int n) { return Variable_NumberOf(&args[n]); }

// The count must match exactly; extra arguments are refused too. Callers return on false before
// they read args, because Num indexes the array without a check.
bool Count(int argc, int need) {
  if (argc == need) return true;
  Code_Error_Show("Wrong number of arguments to function or script.", false);
  return false;
}

// The pad of the rounded device argument, or null.
Gamepad* Pad(const ScriptValue* args) { return Gamepad_Get(Real_RoundToInt32(Num(args, 0))); }

// Callers run this before they check the argument count, so the line appears even when the call
// itself is then refused.
void WarnUnsupported() {
  if (Gamepad_Supported() || s.warned) return;
  s.warned = true;
  dbg_csol.Output("!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

// Script constants 32768 and up to index words of the pad.
int32_t Translate(int32_t value) {
  // Smaller numbers pass through unchanged, so a script can name a pad index directly, such as 0.
  if (value < 32768) return value;
  // The position in the table is the constant minus 32769: 32769 gives 12, 32781 gives 0 and 32784
  // gives 3. The order of the entries must follow the order of the constants.
  static const int32_t kButtons[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};  // gp_face1..gp_padr
  if (value >= 32769 && value <= 32784) return kButtons[value - 32769];
  // For the vertical axes the negate flag travels in the same integer as the axis index, so
  // AxisValue receives both in one argument.
  switch (value) {
    case 32785: return 0;                   // gp_axislh
    case 32786: return 1 | GAMEPAD_NEGATE;  // gp_axislv: down positive
    case 32787: return 2;                   // gp_axisrh
    case 32788: return 3 | GAMEPAD_NEGATE;  // gp_axisrv
    // 32768 itself and everything above 32788 end here and count as index 0.
    default: return 0;
  }
}
// Reads the second argument, so it may run only after a count check of at least 2.
int32_t Index(const ScriptValue* args) { return Translate(Real_RoundToInt32(Num(args, 1))); }

BUILTIN(F_IsSupported) {
  Value_SetReal(result, 0);
  if (Count(argc, 0)) Value_SetReal(result, Gamepad_Supported() ? 1 : 0);
}
BUILTIN(F_DeviceCount) {
  Value_SetReal(result, 0);
  if (Count(argc, 0)) Value_SetReal(result, Gamepad_Count());
}
BUILTIN(F_IsConnected) {
  Value_SetReal(result, 0);
  if (!Count(argc, 1)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->connected ? 1 : 0);
}
BUILTIN(F_Description) {
  Value_SetString(result, "");
  if (!Count(argc, 1)) return;
  if (Gamepad* p = Pad(args)) Value_SetString(result, p->description);
}
BUILTIN(F_GetThreshold) {
  Value_SetReal(result, 0);
  if (!Count(argc, 1)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->threshold);
}
BUILTIN(F_SetThreshold) {
  Value_SetReal(result, 0);
  if (!Count(argc, 2)) return;
  const double v = Num(args, 1);
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. The
  // ends 0 and 1 are accepted.
  if (!(v >= 0.0 && v <= 1.0)) {
    Code_Error_Show("Button threshold is outside the accepted range", false);
    return;
  }
  // The value is checked before the pad is looked up, so a bad threshold is reported even for an
  // unknown device.
  if (Gamepad* p = Pad(args)) p->threshold = static_cast<float>(v);
}
BUILTIN(F_GetDeadzone) {
  Value_SetReal(result, 0);
  if (!Count(argc, 1)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->deadZone);
}
BUILTIN(F_SetDeadzone) {
  Value_SetReal(result, 0);
  if (!Count(argc, 2)) return;
  const double v = Num(args, 1);
  // The same NaN-proof test as for the threshold; a refused value leaves the pad's dead zone as it
  // was.
  if (!(v >= 0.0 && v <= 1.0)) {
    Code_Error_Show("Axis dead zone is outside the accepted range", false);
    return;
  }
  if (Gamepad* p = Pad(args)) p->deadZone = static_cast<float>(v);
}
BUILTIN(F_ButtonCount) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 1)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->ButtonCount());
}
BUILTIN(F_AxisCount) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 1)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->AxisCount());
}

// One body serves the down, pressed and released checks. The pad method is a template argument, so
// each use is a plain function of its own that fits the registration table.
template <bool (Gamepad::*Test)(int32_t) const>
BUILTIN(F_ButtonTest) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 2)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, (p->*Test)(Index(args)) ? 1 : 0);
}
BUILTIN(F_ButtonValue) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 2)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->ButtonValue(Index(args)));
}
BUILTIN(F_AxisValue) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 2)) return;
  if (Gamepad* p = Pad(args)) Value_SetReal(result, p->AxisValue(Index(args)));
}
BUILTIN(F_SetVibration) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 3)) return;
  if (Gamepad* p = Pad(args)) p->SetVibration(static_cast<float>(Num(args, 1)), static_cast<float>(Num(args, 2)));
}
BUILTIN(F_SetColour) {
  Value_SetReal(result, 0);
  WarnUnsupported();
  if (!Count(argc, 2)) return;
  // The pad is looked up only to check the device: for an unknown one, no line is written.
  if (!Pad(args)) return;
  // Going through 64 bits keeps the low 32 bits of a colour above the signed 32-bit range, such as
  // 4278190335 (0xFF0000FF).
  const uint32_t c = static_cast<uint32_t>(Real_ToInt64(Num(args, 1)));
  // Swaps the first and third bytes and drops the top one: 0x332211 becomes 0x112233, and the line
  // then shows 0x1112233.
  const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  dbg_csol.Output("setting pad color to 0x%x\n", 0x01000000u | rgb);
}

}  // namespace

void Function_Gamepad_Register() {
  // Registering again also lets the missing-support line be written once more.
  s = {};
  static const BuiltinEntry entries[] = {
      {"gamepad_is_supported", F_IsSupported, 0},
      {"gamepad_get_device_count", F_DeviceCount, 0},
      {"gamepad_is_connected", F_IsConnected, 1},
      {"gamepad_get_description", F_Description, 1},
      {"gamepad_get_button_threshold", F_GetThreshold, 1},
      {"gamepad_set_button_threshold", F_SetThreshold, 2},
      {"gamepad_get_axis_deadzone", F_GetDeadzone, 1},
      {"gamepad_set_axis_deadzone", F_SetDeadzone, 2},
      {"gamepad_button_count", F_ButtonCount, 1},
      {"gamepad_button_check", F_ButtonTest<&Gamepad::ButtonDown>, 2},
      {"gamepad_button_check_pressed", F_ButtonTest<&Gamepad::ButtonPressed>, 2},
      {"gamepad_button_check_released", F_ButtonTest<&Gamepad::ButtonReleased>, 2},
      {"gamepad_button_value", F_ButtonValue, 2},
      {"gamepad_axis_count", F_AxisCount, 1},
      {"gamepad_axis_value", F_AxisValue, 2},
      {"gamepad_set_vibration", F_SetVibration, 3},
      {"gamepad_set_color", F_SetColour, 2},
      {"gamepad_set_colour", F_SetColour, 2},
  };
  Code_Function_AddAll(entries);
  Gamepad_Start();
}

// The controllers' key map: the 33 fields with their defaults, the one key
// table all controllers share, the per-step reader of the twelve key states
// from two keyboard sets or joystick 1, and the joystick transitions.
#include "Characters/Chars_KeyMap.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace chars {

namespace {

struct Field {
  int32_t slot;
  double value;
};

// Key map fields by index (the first argument of KeySet) with their defaults.
const Field kFields[kKeyFieldCount] = {
    {instance::ctrlMode, 1},
    {instance::keymouse_left, 65},  {instance::keymouse_right, 68}, {instance::keymouse_up, 87},
    {instance::keymouse_down, 83},  {instance::keymouse_b1, 67},    {instance::keymouse_b2, 32},
    {instance::keymouse_b3, 82},    {instance::keymouse_b4, 82},    {instance::keymouse_b5, 17},
    {instance::keymouse_b6, 8},     {instance::keymouse_decide, 13}, {instance::keymouse_cancel, 46},
    {instance::key_left, 37},       {instance::key_right, 39},      {instance::key_up, 38},
    {instance::key_down, 40},       {instance::key_b1, 90},         {instance::key_b2, 88},
    {instance::key_b3, 67},         {instance::key_b4, 86},         {instance::key_b5, 17},
    {instance::key_b6, 8},          {instance::key_decide, 13},     {instance::key_cancel, 46},
    {instance::joy_b1, 1},          {instance::joy_b2, 2},          {instance::joy_b3, 3},
    {instance::joy_b4, 4},          {instance::joy_b5, 5},          {instance::joy_b6, 6},
    {instance::joy_decide, 1},      {instance::joy_cancel, 2},
};

}  // namespace

const int32_t kKeyStates[12] = {instance::left, instance::right, instance::up,     instance::down,
                                instance::b1,   instance::b2,    instance::b3,     instance::b4,
                                instance::b5,   instance::b6,    instance::decide, instance::cancel};

double JoyOnKey(double state) {
  const int32_t s = ToInt(state);
  return (s == 1 || s == 2) ? KEY_PRESS : KEY_PUSH;
}

double JoyOffKey(double state) {
  const int32_t s = ToInt(state);
  return (s == 1 || s == 2) ? KEY_RELEASE : KEY_NONE;
}

bool StickOn(double reading, double direction) { return Eq(Round(reading), direction); }

void KeySet(CObjInstance* me, const ScriptValue& index, const ScriptValue& value) {
  const int32_t i = ToInt(index);
  if (i < 0 || i >= kKeyFieldCount) return;
  Slot(me, kFields[i].slot) = value;
}

}  // namespace chars

CVX_SCRIPT(KeySet) {
  chars::KeySet(*self, Argument(argc, args, 0), Argument(argc, args, 1));
  return res;
}

CVX_SCRIPT(KeyMapSet) {
  CObjInstance* me = *self;
  for (int32_t i = 0; i < kKeyFieldCount; ++i) Slot(me, kFields[i].slot) = kFields[i].value;
  for (int32_t i = 0; i < 32; ++i) Elem(Global(global::key), i) = Slot(me, kFields[i + 1].slot);
  Slot(me, instance::controllMode) = Slot(me, instance::ctrlMode);
  for (int32_t i = 0; i < 12; ++i) Builtin(self, other, vxf_keyboard_clear, Read(Global(global::key), i));
  for (int32_t s : kKeyStates) Slot(me, s) = KEY_NONE;
  return res;
}

CVX_SCRIPT(Joy_Onkey) { return Return(res, JoyOnKey(Num(Argument(argc, args, 0)))); }
CVX_SCRIPT(Joy_Offkey) { return Return(res, JoyOffKey(Num(Argument(argc, args, 0)))); }

CVX_SCRIPT(KeyMapGet) {
  CObjInstance* me = *self;
  const int32_t mode = ToInt(Slot(me, instance::controllMode));
  if (mode == 0 || mode == 1) {
    const int32_t base = mode == 1 ? 12 : 0;
    double code[12];
    for (int i = 0; i < 12; ++i) code[i] = Num(Read(Global(global::key), base + i));
    for (int i = 0; i < 12; ++i)
      Slot(me, kKeyStates[i]) = Truth(Builtin(self, other, vxf_keyboard_check, code[i])) ? KEY_PRESS : KEY_NONE;
    for (int i = 0; i < 12; ++i)
      if (Truth(Builtin(self, other, vxf_keyboard_check_pressed, code[i]))) Slot(me, kKeyStates[i]) = KEY_PUSH;
    for (int i = 0; i < 12; ++i)
      if (Truth(Builtin(self, other, vxf_keyboard_check_released, code[i]))) Slot(me, kKeyStates[i]) = KEY_RELEASE;
    return res;
  }
  if (mode != 2) return res;
  const double x = Round(Num(Builtin(self, other, vxf_joystick_xpos, 1)));
  const double y = Round(Num(Builtin(self, other, vxf_joystick_ypos, 1)));
  bool on[12];
  on[0] = StickOn(x, -1);
  on[1] = StickOn(x, 1);
  on[2] = StickOn(y, -1);
  on[3] = StickOn(y, 1);
  for (int j = 0; j < 8; ++j) {
    const double b = Round(Num(Builtin(self, other, vxf_joystick_check_button, 1, Read(Global(global::key), 24 + j))));
    on[4 + j] = b > 0.5;
  }
  for (int i = 0; i < 12; ++i) {
    const double prev = Num(Slot(me, kKeyStates[i]));
    Slot(me, kKeyStates[i]) = on[i] ? JoyOnKey(prev) : JoyOffKey(prev);
  }
  return res;
}

// The controllers' key map: the 33 fields with their defaults, the one key
// table all controllers share, the per-step reader of the twelve key states
// from two keyboard sets or joystick 1, and the joystick transitions.
#include "Characters/Chars_KeyMap.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace chars {

namespace {

// A key released in this step: the fourth key state, which has no constant of
// the game's own (the other three are c_KEY_NONE, c_KEY_PRESS, c_KEY_PUSH).
constexpr double kKeyReleased = 3;

// Pairs a controller slot with its default; the position in kFields is the index KeySet takes.
struct Field {
  int32_t slot;
  double value;
};

// Key map fields by index (the first argument of KeySet) with their defaults.
const Field kFields[kKeyFieldCount] = {
    {instance::ctrlMode, 1},
    {instance::keymouse_left, Ord('A')},  {instance::keymouse_right, Ord('D')}, {instance::keymouse_up, Ord('W')},
    {instance::keymouse_down, Ord('S')},  {instance::keymouse_b1, Ord('C')},    {instance::keymouse_b2, vxc_vk_space},
    {instance::keymouse_b3, Ord('R')},    {instance::keymouse_b4, Ord('R')},    {instance::keymouse_b5, vxc_vk_control},
    {instance::keymouse_b6, vxc_vk_backspace},     {instance::keymouse_decide, vxc_vk_enter}, {instance::keymouse_cancel, vxc_vk_delete},
    {instance::key_left, vxc_vk_left},       {instance::key_right, vxc_vk_right},      {instance::key_up, vxc_vk_up},
    {instance::key_down, vxc_vk_down},       {instance::key_b1, Ord('Z')},         {instance::key_b2, Ord('X')},
    {instance::key_b3, Ord('C')},         {instance::key_b4, Ord('V')},         {instance::key_b5, vxc_vk_control},
    {instance::key_b6, vxc_vk_backspace},          {instance::key_decide, vxc_vk_enter},     {instance::key_cancel, vxc_vk_delete},
    {instance::joy_b1, 1},          {instance::joy_b2, 2},          {instance::joy_b3, 3},
    {instance::joy_b4, 4},          {instance::joy_b5, 5},          {instance::joy_b6, 6},
    {instance::joy_decide, 1},      {instance::joy_cancel, 2},
};

}  // namespace

// KeyMapGet relies on this order: each keyboard set in the key table lists its twelve codes the
// same way, and the eight joystick buttons follow it from b1 on.
const int32_t kKeyStates[12] = {instance::left, instance::right, instance::up,     instance::down,
                                instance::b1,   instance::b2,    instance::b3,     instance::b4,
                                instance::b5,   instance::b6,    instance::decide, instance::cancel};

// States 1 and 2 count as already down and become a hold; anything else, including a release in
// the step before, starts a new push.
double JoyOnKey(double state) {
  const int32_t s = ToInt(state);
  return (s == 1 || s == 2) ? c_KEY_PRESS : c_KEY_PUSH;
}

// The release state lasts one step: 1 or 2 gives 3, and 3 then gives c_KEY_NONE.
double JoyOffKey(double state) {
  const int32_t s = ToInt(state);
  return (s == 1 || s == 2) ? kKeyReleased : c_KEY_NONE;
}

// Round takes a half to the even neighbour, so 0.5 gives 0 and does not count, while 0.6 gives 1
// and does.
bool StickOn(double reading, double direction) { return Eq(Round(reading), direction); }

// Changes the controller's own field only; the shared key table and controllMode, which KeyMapGet
// reads, stay as they are. Truncation lets -0.7 through as index 0.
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

// Restores every default before copying to the shared table, so values set earlier through KeySet
// are lost. The controller base calls this on creation, which rewrites the table for all
// controllers.
CVX_SCRIPT(KeyMapSet) {
  CObjInstance* me = *self;
  for (int32_t i = 0; i < kKeyFieldCount; ++i) Slot(me, kFields[i].slot) = kFields[i].value;
  // The shift by one skips ctrlMode: elements 0 to 11 hold the keymouse set, 12 to 23 the key set
  // and 24 to 31 the joystick buttons.
  for (int32_t i = 0; i < 32; ++i) Elem(Global(global::key), i) = Slot(me, kFields[i + 1].slot);
  Slot(me, instance::controllMode) = Slot(me, instance::ctrlMode);
  // Clears the keys of the first set only, elements 0 to 11.
  for (int32_t i = 0; i < 12; ++i) Builtin(self, other, vxf_keyboard_clear, Read(Global(global::key), i));
  for (int32_t s : kKeyStates) Slot(me, s) = c_KEY_NONE;
  return res;
}

CVX_SCRIPT(Joy_Onkey) { return Return(res, JoyOnKey(Num(Argument(argc, args, 0)))); }
CVX_SCRIPT(Joy_Offkey) { return Return(res, JoyOffKey(Num(Argument(argc, args, 0)))); }

// Modes 0 and 1 read a keyboard set and 2 reads the joystick; any other mode leaves the states of
// the previous step in place.
CVX_SCRIPT(KeyMapGet) {
  CObjInstance* me = *self;
  const int32_t mode = ToInt(Slot(me, instance::controllMode));
  if (mode == 0 || mode == 1) {
    // The default mode 1 starts at element 12, the key set.
    const int32_t base = mode == 1 ? 12 : 0;
    double code[12];
    for (int i = 0; i < 12; ++i) code[i] = Num(Read(Global(global::key), base + i));
    for (int i = 0; i < 12; ++i)
      Slot(me, kKeyStates[i]) = Truth(Builtin(self, other, vxf_keyboard_check, code[i])) ? c_KEY_PRESS : c_KEY_NONE;
    for (int i = 0; i < 12; ++i)
      if (Truth(Builtin(self, other, vxf_keyboard_check_pressed, code[i]))) Slot(me, kKeyStates[i]) = c_KEY_PUSH;
    // The three passes overwrite one another, so a release wins over a push and a push over a
    // hold: a key pressed and let go within one step ends as released.
    for (int i = 0; i < 12; ++i)
      if (Truth(Builtin(self, other, vxf_keyboard_check_released, code[i]))) Slot(me, kKeyStates[i]) = kKeyReleased;
    return res;
  }
  if (mode != 2) return res;
  const double x = Round(Num(Builtin(self, other, vxf_joystick_xpos, 1)));
  const double y = Round(Num(Builtin(self, other, vxf_joystick_ypos, 1)));
  // Filled in the order of kKeyStates, as the last loop pairs the two by index.
  bool on[12];
  on[0] = StickOn(x, -1);
  on[1] = StickOn(x, 1);
  on[2] = StickOn(y, -1);
  on[3] = StickOn(y, 1);
  for (int j = 0; j < 8; ++j) {
    // Element 24 + j belongs to state 4 + j, so j = 0 is b1 and j = 6 is decide. By default both
    // use button 1, and one press sets both.
    const double b = Round(Num(Builtin(self, other, vxf_joystick_check_button, 1, Read(Global(global::key), 24 + j))));
    on[4 + j] = b > 0.5;
  }
  for (int i = 0; i < 12; ++i) {
    // The joystick is only read as up or down, so the state kept from the last step is what tells
    // a push from a hold.
    const double prev = Num(Slot(me, kKeyStates[i]));
    Slot(me, kKeyStates[i]) = on[i] ? JoyOnKey(prev) : JoyOffKey(prev);
  }
  return res;
}

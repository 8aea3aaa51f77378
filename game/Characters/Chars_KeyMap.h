#pragma once
// The key map of the controllers (fields, defaults, the shared key table)
// and the key-state transitions, for the controller events and the tests.
#include "Characters/Chars_Common.h"

namespace chars {

constexpr int32_t kKeyFieldCount = 33;
// The twelve key-state slots in their order: left, right, up, down, b1-b6, decide, cancel.
extern const int32_t kKeyStates[12];

// The next state of a joystick input that is down (JoyOnKey) or up (JoyOffKey).
double JoyOnKey(double state);
double JoyOffKey(double state);
// A stick reading counts in a direction (-1 or 1) when it rounds to it.
bool StickOn(double reading, double direction);
// KeySet(index, value) on a controller: index truncated, 0 to 32, else nothing.
void KeySet(CObjInstance* me, const ScriptValue& index, const ScriptValue& value);

}  // namespace chars

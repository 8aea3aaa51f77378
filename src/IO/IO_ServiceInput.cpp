#include "IO/IO_ServiceInput.h"

namespace {

// ---- Stand-in: a virtual-button table and ten devices that were never fed ----------

struct StandInButton {
  uint16_t flags;
  int32_t left, top, right, bottom, width, height, key;
};
struct State {
  StandInButton buttons[VIRTUAL_KEY_SLOTS] = {};
};
State s;

int StandInFindFree() {
  for (int i = 0; i < VIRTUAL_KEY_SLOTS; ++i) {
    if (s.buttons[i].flags == 0) return i;
  }
  return -1;
}
// The slot is used as given and must lie in 0..127, as one from StandInFindFree does once its -1
// is ruled out. The sums are made in 64 bits because a large left plus width could overflow an
// int32_t. Setting the flags marks the slot taken and not visible.
void StandInFill(int slot, const ServiceVirtualKey& k) {
  StandInButton& b = s.buttons[slot];
  b.left = k.left;
  b.top = k.top;
  b.width = k.width;
  b.height = k.height;
  b.right = static_cast<int32_t>(static_cast<int64_t>(k.left) + k.width);
  b.bottom = static_cast<int32_t>(static_cast<int64_t>(k.top) + k.height);
  b.key = k.key;
  b.flags = VIRTUAL_KEY_IN_USE;
}
uint16_t StandInFlags(int slot) { return s.buttons[slot].flags; }
void StandInSetFlags(int slot, uint16_t flags) { s.buttons[slot].flags = flags; }
void StandInFree(int slot) { s.buttons[slot].flags = 0; }
bool StandInMouseFlag(MouseFlag, int, int) { return false; }
int StandInDevice(int) { return 0; }
float StandInRoom(int) { return 0.0f; }

// One function serves both device axes and one both room axes, since each answers 0.
const ServiceInputHooks kStandIn = {StandInFindFree,  StandInFill,   StandInFlags,  StandInSetFlags,
                                    StandInFree,      StandInMouseFlag, StandInDevice, StandInDevice,
                                    StandInRoom,      StandInRoom};
// The hooks installed at start-up outlive a restart.
struct Kept {
  const ServiceInputHooks* input = &kStandIn;
};
Kept kept;

}  // namespace

void Services_InstallInput(const ServiceInputHooks* hooks) { kept.input = hooks ? hooks : &kStandIn; }
const ServiceInputHooks* Services_Input() { return kept.input; }

// Only the buttons are emptied; the installed hooks stay in place.
void Services_ClearInputStandIn() {
  s = {};
}

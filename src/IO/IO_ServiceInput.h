#pragma once
// What the virtual-key and device built-ins need of the input state: the
// hook set, its stand-in and the installed set. The stand-in keeps a
// virtual-button table of its own and ten devices that were never fed, so
// the built-ins work before the input area installs its hooks (IO_Init).
#include <cstdint>

constexpr int VIRTUAL_KEY_SLOTS = 128;
constexpr int MOUSE_DEVICES = 10;
constexpr uint16_t VIRTUAL_KEY_IN_USE = 1;
constexpr uint16_t VIRTUAL_KEY_VISIBLE = 2;

struct ServiceVirtualKey {
  int32_t left, top, width, height, key;
};
enum MouseFlag { MOUSE_DOWN = 0, MOUSE_PRESSED = 1, MOUSE_RELEASED = 2 };

struct ServiceInputHooks {
  int (*findFreeVirtualButton)();  // a slot whose flags are 0, or -1
  // Fills a slot: the rectangle (right and bottom from the size), the key,
  // u, v and mouse button 0, flags in use and not visible.
  void (*fillVirtualButton)(int slot, const ServiceVirtualKey& key);
  uint16_t (*virtualButtonFlags)(int slot);
  void (*setVirtualButtonFlags)(int slot, uint16_t flags);
  void (*freeVirtualButton)(int slot);
  // The step flag of button 1..3 of device 0..9.
  bool (*mouseFlag)(MouseFlag which, int button, int device);
  // The device's pointer in window client coordinates.
  int (*deviceX)(int device);
  int (*deviceY)(int device);
  // The device's pointer mapped through the views into the room.
  float (*roomX)(int device);
  float (*roomY)(int device);
};
void Services_InstallInput(const ServiceInputHooks* hooks);  // null: the stand-in
const ServiceInputHooks* Services_Input();
// Empties the stand-in's virtual-button table (the built-ins' registration).
void Services_ClearInputStandIn();

#pragma once
// The two copies of the input state, shared by the files of the input area
// (snapshot, recording, virtual buttons). Everything else goes through the
// accessors of IO_InputState.h.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

constexpr int IO_KEY_COUNT = 256;
constexpr int IO_DEVICE_COUNT = 10;
constexpr int IO_BUTTON_COUNT = 3;                       // per device: 1 left, 2 right, 3 middle
constexpr int IO_STRING_UNITS = 1025;                    // UTF-16 units with the terminator
constexpr int IO_STRING_MAX = IO_STRING_UNITS - 1;       // typed units kept
constexpr int IO_POINTER_COUNT = 128;

struct PointerRecord {
  int32_t flags;  // bit 31 set while held
  int32_t x, y;   // window client coordinates
  bool operator==(const PointerRecord&) const = default;
};

// Written by the window as messages arrive; the mouse is device 0 only.
struct InputLive {
  uint8_t keyDown[IO_KEY_COUNT];
  uint8_t keyPressed[IO_KEY_COUNT];
  uint8_t keyReleased[IO_KEY_COUNT];
  uint8_t wheelUp, wheelDown;
  int32_t lastKey, currentKey, previousKey;
  uint16_t lastChar;
  uint16_t string[IO_STRING_UNITS];
  uint8_t mouseDown[IO_BUTTON_COUNT];
  uint8_t mousePressed[IO_BUTTON_COUNT];
  uint8_t mouseReleased[IO_BUTTON_COUNT];
  int32_t currentButton, lastButton;
  int32_t x, y;
  PointerRecord pointers[IO_POINTER_COUNT];
  bool operator==(const InputLive&) const = default;
};

// What a step reads; mouse entries are (device x 3 + button - 1).
struct InputStep {
  uint8_t keyDown[IO_KEY_COUNT];
  uint8_t keyPressed[IO_KEY_COUNT];
  uint8_t keyReleased[IO_KEY_COUNT];
  int32_t lastKey, currentKey;
  uint16_t lastChar;
  uint16_t string[IO_STRING_UNITS];
  uint8_t mouseDown[IO_DEVICE_COUNT * IO_BUTTON_COUNT];
  uint8_t mousePressed[IO_DEVICE_COUNT * IO_BUTTON_COUNT];
  uint8_t mouseReleased[IO_DEVICE_COUNT * IO_BUTTON_COUNT];
  int32_t currentButton[IO_DEVICE_COUNT];
  int32_t lastButton[IO_DEVICE_COUNT];
  uint8_t wheelUp[IO_DEVICE_COUNT];
  uint8_t wheelDown[IO_DEVICE_COUNT];
  int32_t deviceX[IO_DEVICE_COUNT];
  int32_t deviceY[IO_DEVICE_COUNT];
  int32_t recordedX, recordedY;
  int32_t cursorX, cursorY;
  PointerRecord pointers[IO_POINTER_COUNT];
  uint32_t virtualMask;
  bool operator==(const InputStep&) const = default;
};

// Both copies and the units in the keyboard string (one counter for both).
// Each input file binds IO_Live and IO_Step to its fields in its unnamed
// namespace (VX_OWN); a restart gives the record back fresh.
struct InputRecord {
  InputLive live{};
  InputStep step{};
  int32_t stringLength = 0;
  bool operator==(const InputRecord&) const = default;
};
extern AreaState<InputRecord, "IO"> IO_Input;

inline bool IO_ValidKey(int32_t k) { return k >= 0 && k < IO_KEY_COUNT; }
inline bool IO_ValidButton(int32_t b) { return b >= 1 && b <= IO_BUTTON_COUNT; }
inline bool IO_ValidDevice(int32_t d) { return d >= 0 && d < IO_DEVICE_COUNT; }
inline int IO_MouseSlot(int32_t button, int32_t device) { return device * IO_BUTTON_COUNT + button - 1; }

// What the virtual-key and device built-ins read (IO_VirtualButtons.cpp).
struct ServiceInputHooks;
extern const ServiceInputHooks IO_ServiceHooks;

// The step's per-step flags cleared (start of every step).
void IO_ClearStepFlags();
// Live to step, as the start of a step takes it.
void IO_TakeSnapshot();
// After playback ends: live input carries on from the last replayed step.
void IO_ResumeLive();

// Recording (IO_Record.cpp): the next recorded step into the step state
// (false at the end), the step state written as the next record, and
// whether the last record has been played.
bool IO_ReadRecordedStep();
void IO_WriteRecordedStep();
bool IO_PlaybackFinished();

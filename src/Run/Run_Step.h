#pragma once
// One step of the game: the input phase, the event passes in their order,
// the particle update, the draw pass and the scroll pass. After every pass
// the pending-work pass runs, and the step ends at once when a room change
// has become pending.
#include <cstdint>

#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "Platform/Platform_AreaState.h"

// Runs one step.
void DoAStep();

// The passes, each over the objects that have the event (ascending object
// index) and each object's own instances in the order they were added,
// skipping removed and deactivated instances and those made during the
// pass.
void HandleStep(int32_t number);  // 0 step, 1 begin step, 2 end step
void HandleAlarm();
void HandleKeyboard();
void HandleJoystick();
void HandleMouse();
void HandleAsync();
// Raises other event n (only 60-64, 67 and 69-75) in every instance whose
// object has it; instances made meanwhile are skipped. The asynchronous
// request list's dispatcher.
void Async_DispatchEvent(int event);
// Saves every active instance's position and advances its animation
// (image_index += image_speed; wrapping past the last frame raises
// animation end). True when an active instance has a path.
bool Step_AdvanceInstances();

// Where the passes read the input: the input area's step state by default;
// tests put their own in.
struct StepInputHooks {
  bool (*keyDown)(int32_t key) = IO_KeyDown;
  bool (*keyPressed)(int32_t key) = IO_KeyPressed;
  bool (*keyReleased)(int32_t key) = IO_KeyReleased;
  bool (*mouseDown)(int32_t button, int32_t device) = IO_MouseButtonDown;
  bool (*mousePressed)(int32_t button, int32_t device) = IO_MouseButtonPressed;
  bool (*mouseReleased)(int32_t button, int32_t device) = IO_MouseButtonReleased;
  bool (*wheelUp)(int32_t device) = IO_MouseWheelUp;
  bool (*wheelDown)(int32_t device) = IO_MouseWheelDown;
  bool (*mouseRoomPosition)(float* x, float* y) = IO_MouseRoomPosition;
  int32_t (*joystickDirection)(int32_t joystick) = Joystick_Direction;  // keypad code, 101 centred
  bool (*joystickButton)(int32_t joystick, int32_t button) = Joystick_CheckButton;
  bool operator==(const StepInputHooks&) const = default;
};
extern AreaState<StepInputHooks, "Run"> Run_StepInput;
inline constexpr const StepInputHooks& Step_Input = *Run_StepInput;
void Step_SetInput(const StepInputHooks& hooks);
void Step_ResetInput();  // back to the input area's state

// Kept through a restart: the last step's time reads on until the next step.
struct RunStepKept {
  // The step's clock: the time between this step and the last, microseconds.
  int64_t deltaTime = 0;
  // Set when the game is to pause while its window is not active.
  bool needsActiveWindow = false;
  bool operator==(const RunStepKept&) const = default;
};
extern AreaState<RunStepKept, "Run"> Run_StepState;
inline constexpr const int64_t& Step_DeltaTime = Run_StepState->deltaTime;
inline constexpr const bool& Step_NeedsActiveWindow = Run_StepState->needsActiveWindow;
// Back to the state of a new run.
void Step_Reset();

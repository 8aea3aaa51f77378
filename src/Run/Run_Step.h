#pragma once
// One step of the game: the input phase, the event passes in their order,
// the particle update, the draw pass and the scroll pass. After every pass
// the pending-work pass runs, and the step ends at once when a room change
// has become pending.
#include <cstdint>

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
  bool (*keyDown)(int32_t key);
  bool (*keyPressed)(int32_t key);
  bool (*keyReleased)(int32_t key);
  bool (*mouseDown)(int32_t button, int32_t device);
  bool (*mousePressed)(int32_t button, int32_t device);
  bool (*mouseReleased)(int32_t button, int32_t device);
  bool (*wheelUp)(int32_t device);
  bool (*wheelDown)(int32_t device);
  bool (*mouseRoomPosition)(float* x, float* y);
  int32_t (*joystickDirection)(int32_t joystick);  // keypad code, 101 centred
  bool (*joystickButton)(int32_t joystick, int32_t button);
};
extern StepInputHooks Step_Input;
void Step_SetInput(const StepInputHooks& hooks);
void Step_ResetInput();  // back to the input area's state

// The step's clock: the time between this step and the last, microseconds.
extern int64_t Step_DeltaTime;
// Set when the game is to pause while its window is not active.
extern bool Step_NeedsActiveWindow;
// Back to the state of a new run.
void Step_Reset();

#include "Run/Run_Step.h"

#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Function/Function_Service.h"
#include "Room/Room_ViewDraw.h"
#include "Room/Room_Draw.h"
#include "IAP/IAP_Main.h"
#include "IO/IO_Async.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "Networking/Networking_Main.h"
#include "Object/Object_EventPass.h"
#include "Object/Object_InstancePool.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Particle/Particle_Main.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Main.h"
#include "Run/Run_Loop.h"
#include "Steam/Steam_Main.h"

AreaState<RunStepKept, "Run"> Run_StepState;
AreaState<StepInputHooks, "Run"> Run_StepInput;

namespace {
struct State {
  int64_t lastStep = 0;  // the clock at the last step; 0 before the first
};
State s;
}  // namespace

void Step_SetInput(const StepInputHooks& hooks) { VX_OWN(Run_StepInput) = hooks; }
void Step_ResetInput() { VX_OWN(Run_StepInput) = {}; }

bool Step_AdvanceInstances() {
  bool anyPath = false;
  if (!Run_Room) return false;
  uint64_t pass = Instance_BeginPass();
  // When no object has the animation-end event none runs in this pass, so
  // nothing can give one to an object before the pass is over.
  const bool anyAnimationEnd =
      !Object_EventListsCurrent() || Object_EventList(EVENT_OTHER, OTHER_ANIMATION_END).count > 0;
  // The frame count of the sprite the last instance had: most instances
  // share their sprites. Only an event can change a sprite, so it is asked
  // again after each.
  int32_t lastSprite = -1, lastFrames = 0;
  bool known = false;
  // Instances an animation-end event makes join the list and are passed
  // over by their serial; nothing is freed while the walk runs.
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) {
    InstancePool_PrefetchAhead(i);
    if (!i->Live() || Instance_MadeAfter(i, pass)) continue;
    i->xprevious = i->x;
    i->yprevious = i->y;
    if (i->pathIndex >= 0) anyPath = true;
    if (!known || i->spriteIndex != lastSprite) {
      lastSprite = i->spriteIndex;
      lastFrames = i->GetImageNumber();
      known = true;
    }
    const int32_t frames = lastFrames;
    i->imageIndex += i->imageSpeed;
    if (frames <= 0) continue;  // without a sprite the index only counts
    bool wrapped = false;
    if (i->imageIndex >= float(frames)) {
      i->imageIndex -= float(frames);
      wrapped = true;
    } else if (i->imageIndex < 0) {
      i->imageIndex += float(frames);
      wrapped = true;
    }
    if (wrapped && anyAnimationEnd) {
      Event_Perform(i, i, EVENT_OTHER, OTHER_ANIMATION_END);
      known = false;
    }
  }
  return anyPath;
}

void HandleStep(int32_t number) { Event_PerformAll(EVENT_STEP, number); }

void HandleAlarm() {
  uint64_t pass = Instance_BeginPass();
  for (int32_t n = 0; n < INSTANCE_ALARM_COUNT; ++n)
    Object_ForEachWithEvent(EVENT_ALARM, n, [&](CGameObject* o) {
      for (int32_t i = 0; i < o->m_instances.Count(); ++i) {
        CObjInstance* inst = o->m_instances.At(i);
        if (!inst->Live() || Instance_MadeAfter(inst, pass) || inst->alarms[n] < 0) continue;
        // 0 counts down to -1 (off) without firing.
        if (--inst->alarms[n] == 0) Event_Perform(inst, inst, EVENT_ALARM, n);
      }
    });
}

void HandleKeyboard() {
  uint64_t pass = Instance_BeginPass();
  bool anyDown = false, anyPressed = false, anyReleased = false;
  for (int32_t key = 8; key <= 255; ++key) {
    bool down = Step_Input.keyDown(key), pressed = Step_Input.keyPressed(key),
         released = Step_Input.keyReleased(key);
    if (down || pressed) {
      anyDown = true;
      Event_PerformAllInPass(EVENT_KEYBOARD, key, pass);
    }
    if (pressed) {
      anyPressed = true;
      Event_PerformAllInPass(EVENT_KEYPRESS, key, pass);
    }
    if (released) {
      anyReleased = true;
      Event_PerformAllInPass(EVENT_KEYRELEASE, key, pass);
    }
  }
  Event_PerformAllInPass(EVENT_KEYBOARD, anyDown ? 1 : 0, pass);
  Event_PerformAllInPass(EVENT_KEYPRESS, anyPressed ? 1 : 0, pass);
  Event_PerformAllInPass(EVENT_KEYRELEASE, anyReleased ? 1 : 0, pass);
}

void HandleJoystick() {
  uint64_t pass = Instance_BeginPass();
  for (int32_t j = 1; j <= 2; ++j) {
    const int32_t base = j == 1 ? 16 : 31;  // left, right, up, down, then buttons 1..8 from base + 5
    int32_t dir = Step_Input.joystickDirection(j);
    bool left = dir == 97 || dir == 100 || dir == 103;
    bool right = dir == 99 || dir == 102 || dir == 105;
    bool up = dir >= 103 && dir <= 105;
    bool down = dir >= 97 && dir <= 99;
    if (left) Event_PerformAllInPass(EVENT_MOUSE, base, pass);
    if (right) Event_PerformAllInPass(EVENT_MOUSE, base + 1, pass);
    if (up) Event_PerformAllInPass(EVENT_MOUSE, base + 2, pass);
    if (down) Event_PerformAllInPass(EVENT_MOUSE, base + 3, pass);
    for (int32_t b = 1; b <= 8; ++b)
      if (Step_Input.joystickButton(j, b)) Event_PerformAllInPass(EVENT_MOUSE, base + 4 + b, pass);
  }
}

void HandleMouse() {
  uint64_t pass = Instance_BeginPass();
  bool down[4] = {}, pressed[4] = {}, released[4] = {};
  bool anyDown = false;
  for (int32_t b = 1; b <= 3; ++b) {
    down[b] = Step_Input.mouseDown(b, 0);
    pressed[b] = Step_Input.mousePressed(b, 0);
    released[b] = Step_Input.mouseReleased(b, 0);
    anyDown = anyDown || down[b];
  }
  float mx = 0, my = 0;
  const bool havePosition = Step_Input.mouseRoomPosition(&mx, &my);
  auto over = [&](CObjInstance* i) { return havePosition && i->CollisionPoint(mx, my, true); };
  // Events 0-2 left/right/middle held, 3 none, 4-6 pressed, 7-9 released:
  // on the instances under the mouse. (Mouse buttons 1 left, 2 right, 3
  // middle.)
  for (int32_t b = 1; b <= 3; ++b)
    if (down[b]) Event_PerformAllIf(EVENT_MOUSE, b - 1, pass, over);
  if (!anyDown) Event_PerformAllIf(EVENT_MOUSE, 3, pass, over);
  for (int32_t b = 1; b <= 3; ++b)
    if (pressed[b]) Event_PerformAllIf(EVENT_MOUSE, 3 + b, pass, over);
  for (int32_t b = 1; b <= 3; ++b)
    if (released[b]) Event_PerformAllIf(EVENT_MOUSE, 6 + b, pass, over);
  // Enter and leave: against where the mouse was at the last pass.
  Event_PerformAllIf(EVENT_MOUSE, 10, pass, [&](CObjInstance* i) { return !i->mouseOver && over(i); });
  Event_PerformAllIf(EVENT_MOUSE, 11, pass, [&](CObjInstance* i) { return i->mouseOver && !over(i); });
  for (int32_t n = 10; n <= 11; ++n)
    Object_ForEachWithEvent(EVENT_MOUSE, n, [&](CGameObject* o) {
      for (int32_t i = 0; i < o->m_instances.Count(); ++i) o->m_instances.At(i)->mouseOver = over(o->m_instances.At(i));
    });
  // Global button events, wherever the mouse is.
  for (int32_t b = 1; b <= 3; ++b) {
    if (down[b]) Event_PerformAllInPass(EVENT_MOUSE, 49 + b, pass);
    if (pressed[b]) Event_PerformAllInPass(EVENT_MOUSE, 52 + b, pass);
    if (released[b]) Event_PerformAllInPass(EVENT_MOUSE, 55 + b, pass);
  }
  if (Step_Input.wheelUp(0)) Event_PerformAllInPass(EVENT_MOUSE, 60, pass);
  if (Step_Input.wheelDown(0)) Event_PerformAllInPass(EVENT_MOUSE, 61, pass);
}

void Async_DispatchEvent(int event) {
  // The IAP (66) and network (68) events are raised by their own areas.
  bool handled = (event >= ASYNC_EVENT_IMAGE && event <= ASYNC_EVENT_UNNAMED) || event == ASYNC_EVENT_CLOUD ||
                 (event >= ASYNC_EVENT_STEAM && event <= ASYNC_EVENT_SYSTEM);
  if (handled) Event_PerformAll(EVENT_OTHER, event);
}

void HandleAsync() {
  IAP_ProcessEvents();
  Async_ProcessRequests();
  Services_RunScriptCallbacks();
  Services_LocalNotificationsStep();
}

namespace {
// One of the step's phases as a timing marker of the overlay (closed on
// every way out of the phase).
class PhaseMarker {
 public:
  PhaseMarker(uint32_t colour, const char* label) { DebugOverlay_PushMarker(colour, label); }
  ~PhaseMarker() { DebugOverlay_PopMarker(); }
  PhaseMarker(const PhaseMarker&) = delete;
  PhaseMarker& operator=(const PhaseMarker&) = delete;
};

// The pending-work pass as a timed section.
bool TimedUpdateActiveLists() {
  ProfilerScope section(PROFILER_UPDATE_ACTIVE_LISTS);
  return UpdateActiveLists();
}
template <class Pass>
auto Timed(int section, Pass pass) {
  ProfilerScope timed(section);
  return pass();
}

// Input, then the update passes; false when a pending room change ended the
// step.
bool UpdatePhase() {
  PhaseMarker marker(0xFF0000FFu, "Update");
  bool anyPath = Step_AdvanceInstances();
  if (TimedUpdateActiveLists()) return false;
  Timed(PROFILER_HANDLE_STEP, [] { HandleStep(STEP_BEGIN); });
  if (TimedUpdateActiveLists()) return false;
  Network_Poll();
  Steam_Tick();
  HandleTimelines();
  if (TimedUpdateActiveLists()) return false;
  Timed(PROFILER_HANDLE_ALARM, [] { HandleAlarm(); });
  if (TimedUpdateActiveLists()) return false;
  HandleKeyboard();
  if (TimedUpdateActiveLists()) return false;
  HandleJoystick();
  if (TimedUpdateActiveLists()) return false;
  Timed(PROFILER_HANDLE_MOUSE, [] { HandleMouse(); });
  if (TimedUpdateActiveLists()) return false;
  Timed(PROFILER_HANDLE_STEP, [] { HandleStep(STEP_NORMAL); });
  if (TimedUpdateActiveLists()) return false;
  bool physicsMoved = Timed(PROFILER_HANDLE_INSTANCE_MOVEMENT, [&] { return HandleInstanceMovement(anyPath); });
  if (TimedUpdateActiveLists()) return false;
  Timed(PROFILER_HANDLE_OTHER, [] { HandleOther(); });
  if (TimedUpdateActiveLists()) return false;
  HandleAsync();
  if (TimedUpdateActiveLists()) return false;
  if (!physicsMoved && !(Run_Room && Run_Room->m_world)) {
    Timed(PROFILER_HANDLE_COLLISION, [] { HandleCollision(); });
    if (TimedUpdateActiveLists()) return false;
  }
  Timed(PROFILER_HANDLE_STEP, [] { HandleStep(STEP_END); });
  if (TimedUpdateActiveLists()) return false;
  ParticleSystem_UpdateAll();
  return true;
}
}  // namespace

void DoAStep() {
  const int64_t now = Loop_Clock.now();
  VX_OWN(Run_StepState).deltaTime = s.lastStep ? now - s.lastStep : 0;
  s.lastStep = now;

  {
    PhaseMarker marker(0xFF00FF00u, "IO&Vexa");
    IO_StartFrame();
    Services_Step();
  }
  if (Step_NeedsActiveWindow && Window_Exists() && !Window_HasFocus()) return;

  // Update. After every pass the pending-work pass; a pending room change
  // ends the step there.
  if (!UpdatePhase()) return;

  // Draw: removed instances are gone first.
  {
    PhaseMarker marker(0xFF00FFFFu, "Draw");
    Room_FreeRemovedInstances();
    if (DrawFlag) Draw_Room();
  }

  // Scroll.
  PhaseMarker marker(0xFF008080u, "Scroll");
  Room_Scroll();
}

void Step_Reset() { s = {}; }

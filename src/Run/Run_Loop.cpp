#include "Run/Run_Loop.h"

#include "Value/Value_Error.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_VM.h"
#include "Room/Room_Draw.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "IO/IO_Input.h"
#include "Object/Object_Motion.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Session/Session_State.h"
#include "Run/Run_Step.h"
#include "Sound/Sound_Main.h"

AreaState<LoopClock, "Run"> Run_LoopClock;
AreaState<RunLoopEnd, "Run"> Run_LoopEnd;

namespace {
constexpr int64_t MICROS_PER_SECOND = 1000000;
struct State {
  int64_t lastFrame = 0;
  bool haveLastFrame = false;
  int64_t fpsSecond = -1;  // the clock second being counted
  bool fpsWhole = false;   // that second began before the loop did: partial
  int32_t framesThisSecond = 0;
};
State s;
}  // namespace

void Loop_SetClock(LoopClock clock) { VX_OWN(Run_LoopClock) = clock; }
void Loop_ResetClock() { VX_OWN(Run_LoopClock) = {}; }

void Loop_Reset() {
  s = {};
  Run_SetFps(0);
  VX_OWN(Run_LoopEnd) = {};
  Loop_SetFrameWait(true);
}

int64_t Loop_FrameInterval() {
  int32_t speed = Run_Room ? Run_Room->m_speed : 60;
  if (speed < 1) speed = 1;
  return MICROS_PER_SECOND / speed;
}

void Run_RoomSwitch() {
  // After a fatal error the run ends: code that goes on after the report
  // (compiled code runs until it returns) cannot turn the end into a game
  // end, a restart or a room change.
  const int target = Value_Error_RunAborted() ? ROOM_ABORT : New_Room;
  if (target == ROOM_NONE) return;
  if (target >= 0) {
    if (!Room_Exists(target)) {
      Run_ClearRoomRequest();
      Code_Error_Report("room_goto: the room does not exist", false);
      return;
    }
    // The room's end and start events run: nothing is pending any more.
    Run_ClearRoomRequest();
    EndRoom();
    StartRoom(target, false);
    return;
  }
  switch (target) {
    case ROOM_END_GAME:
      Run_SetRunning(false);
      VX_OWN(Run_LoopEnd).reason = RUN_END_GAME;
      break;
    case ROOM_RESTART:
      Run_SetRunning(false);
      VX_OWN(Run_LoopEnd).reason = RUN_END_RESTART;
      break;
    case ROOM_LOAD_GAME:
      Run_ClearRoomRequest();
      IO_Clear();
      if (!Game_LoadPending()) dbg_csol.Output("Load game: there is no saved game to load\n");
      break;
    case ROOM_ABORT:
      Run_SetRunning(false);
      VX_OWN(Run_LoopEnd).reason = RUN_END_ABORT;
      break;
    default:
      Run_ClearRoomRequest();
      break;
  }
}

void Mainloop_Process() {
  Profiler_FrameStart();
  if (GameChange_Pending()) Run_RequestRoom(ROOM_ABORT);
  if (Loop_FrameWait) {
    // The profiler's own cost of the last frame is not the game's.
    const int64_t overhead = Profiler_Sampling ? Profiler_LastOverhead : 0;
    int64_t wait = s.haveLastFrame ? Loop_FrameInterval() - (Loop_Clock.now() - s.lastFrame - overhead) : 0;
    if (wait > MICROS_PER_SECOND) wait = MICROS_PER_SECOND;
    ProfilerScope sync(PROFILER_ROOM_SPEED_SYNC);
    if (wait > 0) Loop_Clock.sleep(wait);
  }
  s.lastFrame = Loop_Clock.now();
  s.haveLastFrame = true;
  const int64_t second = s.lastFrame / MICROS_PER_SECOND;
  if (second != s.fpsSecond) {
    // The second the loop started in was not whole: fps stays 0 through it.
    Run_SetFps(s.fpsWhole ? s.framesThisSecond : 0);
    s.fpsWhole = s.fpsSecond >= 0;
    s.framesThisSecond = 0;
    s.fpsSecond = second;
  }
  if (!Run_Running) {
    Profiler_FrameEnd();
    return;
  }
  SoundTick();
  if (!Debug_Paused) {
    const bool framed = Graphics_DeviceExists && GraphicsDevice_StartFrame();
    Profiler_BeginStep();
    DoAStep();
    Profiler_EndStep();
    IO_DrawVirtualButtons();
    if (framed) {
      GraphicsDevice_EndFrame(DrawFlag);
      TexturePage_MakeDecoded();
    }
    Run_RoomSwitch();
  }
  ++s.framesThisSecond;
  Profiler_FrameEnd();
  Debug_Poll();
}

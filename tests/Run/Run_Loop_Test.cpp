// The frame tick and the step, without a window: pacing through an injected
// clock, fps, the order of the passes in a step, a room change that ends
// the step, and what each pending room code does at the end of a frame.
#include <gtest/gtest.h>

#include "IO/IO_Async.h"
#include "Object/Object_GameFixture.h"
#include "Session/Session_State.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// ---- The clock --------------------------------------------------------------------

int64_t s_now = 0;
// Holds the length of each wait the loop asked for, in microseconds, so a test can tell no wait at
// all (empty) from a wait of a given length.
std::vector<int64_t> s_sleeps;
int64_t FakeNow() { return s_now; }
// Moves the fake clock on by exactly the time asked for, so a wait ends on time without any real
// delay. If s_now stood still here, all frames would seem to start at one moment.
void FakeSleep(int64_t micros) {
  s_sleeps.push_back(micros);
  s_now += micros;
}

class PacingTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    s_now = 5000000;
    s_sleeps.clear();
    Loop_SetClock({FakeNow, FakeSleep});
    Run_SetRunning(true);
  }
  void TearDown() override {
    // The room is detached before it is deleted, so the runner is not left pointing at freed
    // memory. In a test that never set a speed m_room is null and the delete does nothing.
    Run_SetRoom(nullptr);
    delete m_room;
    GameFixture::TearDown();
  }
  // Creates the room on the first call and reuses it afterwards. It is handed to the runner every
  // time, because a test may have set the room to null in between.
  void SetRoomSpeed(int32_t speed) {
    if (!m_room) m_room = new CGameRoom;
    m_room->m_speed = speed;
    Run_SetRoom(m_room);
  }
  // The frame start times of n ticks.
  std::vector<int64_t> Frames(int n) {
    std::vector<int64_t> starts;
    for (int i = 0; i < n; ++i) {
      Mainloop_Process();
      // Only FakeSleep moves the clock during a tick, so the time read after it is also the time
      // at which its wait ended.
      starts.push_back(s_now);
    }
    return starts;
  }
  CGameRoom* m_room = nullptr;
};

TEST_F(PacingTest, FramesAreOneMillionOverTheRoomSpeedApart) {
  struct Case {
    int32_t speed;  // 0 here means: no room
    bool room;
    int64_t interval;
  };
  // The division drops the remainder: 1,000,000 / 30 gives 33,333. Speeds of zero or less count as
  // 1, a missing room as 60, and a speed above a million leaves an interval of 0.
  const Case cases[] = {{30, true, 33333}, {60, true, 16666}, {1, true, 1000000}, {0, true, 1000000},
                        {-7, true, 1000000}, {0, false, 16666}, {3000000, true, 0}};
  for (const Case& c : cases) {
    Loop_Reset();
    if (c.room) {
      SetRoomSpeed(c.speed);
    } else {
      Run_SetRoom(nullptr);
    }
    EXPECT_EQ(Loop_FrameInterval(), c.interval) << c.speed;
    std::vector<int64_t> f = Frames(4);
    for (size_t i = 1; i < f.size(); ++i) EXPECT_EQ(f[i] - f[i - 1], c.interval) << c.speed;
  }
}

TEST_F(PacingTest, TheWaitIsClampedAndWorkCountsAgainstIt) {
  SetRoomSpeed(10);  // 100,000 between frames
  Frames(1);
  s_now += 30000;  // a frame's work took 30 ms
  s_sleeps.clear();
  Frames(1);
  // 100,000 between frames less the 30,000 already spent on work leaves 70,000 to wait.
  EXPECT_EQ(s_sleeps, (std::vector<int64_t>{70000}));
  s_now += 250000;  // longer than a frame: no wait
  s_sleeps.clear();
  Frames(1);
  EXPECT_TRUE(s_sleeps.empty());
  s_now -= 7000000;  // the clock went back: never more than a second
  s_sleeps.clear();
  Frames(1);
  // The next frame was due 100,000 after the last, and the clock now reads 7,000,000 before it:
  // 7,100,000 remain, of which only 1,000,000 is slept.
  EXPECT_EQ(s_sleeps, (std::vector<int64_t>{1000000}));
  Loop_SetFrameWait(false);
  s_sleeps.clear();
  Frames(3);
  EXPECT_TRUE(s_sleeps.empty());
}

TEST_F(PacingTest, FpsCountsTheFramesOfThePreviousWholeSecond) {
  SetRoomSpeed(30);
  s_now = 500000;
  int32_t before = -1;
  while (s_now < 2000000) {
    Mainloop_Process();
    // The tick that reaches 2,000,000 already publishes the new count, so it is kept out of
    // before.
    if (s_now < 2000000) before = Run_Fps;
  }
  EXPECT_EQ(before, 0);  // the partial first second and the one after it read 0
  // With frames at 500,000 + n * 33,333, those from 1,033,328 (n = 16) to 1,999,985 (n = 45) lie
  // in the second being counted, which makes 30.
  EXPECT_EQ(Run_Fps, 30);
}

// ---- A step ------------------------------------------------------------------------------

LinkTable s_l;
// Object indices, which must follow the order of the AddObject calls in SetUp.
enum : int32_t { LOG, GO, LATE };
// Each event defined with this macro also needs its type and number in objLog's list in SetUp:
// Step, 1 here is {3, 1} there.
#define LOG_EVENT(word, number, text) \
  CVX_EVENT_IN(s_l, objLog, word, number) { LogEvent(text); }
LOG_EVENT(Other, 7, "AnimationEnd")
LOG_EVENT(Step, 1, "BeginStep")
LOG_EVENT(Alarm, 0, "Alarm0")
LOG_EVENT(Alarm, 1, "Alarm1")
LOG_EVENT(Keyboard, 65, "Keyboard65")
LOG_EVENT(KeyPress, 65, "KeyPress65")
LOG_EVENT(Keyboard, 1, "KeyboardAny")
LOG_EVENT(KeyRelease, 0, "KeyReleaseNone")
LOG_EVENT(Mouse, 16, "Joystick1Left")
LOG_EVENT(Mouse, 21, "Joystick1Button1")
LOG_EVENT(Mouse, 50, "GlobalLeft")
LOG_EVENT(Mouse, 60, "WheelUp")
LOG_EVENT(Step, 0, "Step")
LOG_EVENT(Other, 65, "Async65")
LOG_EVENT(Step, 2, "EndStep")
LOG_EVENT(Other, 5, "RoomEnd")
LOG_EVENT(Other, 3, "GameEnd")
CVX_EVENT_IN(s_l, objLog, Other, 62) {
  // Reads async_load from inside the event, as a script would, so the log shows which map the
  // event was given.
  ScriptValue v = Value_MakeUndefined();
  Variable_GetValue(*self, Variable_BuiltIn_Find("async_load"), ARRAY_INDEX_NONE, &v);
  LogEvent("Async62 map=" + std::to_string(int(v.real)));
}
int s_goWhat = 0;  // what objGo's step asks for
CVX_EVENT_IN(s_l, objGo, Step, 0) {
  LogEvent("Go.Step");
  if (s_goWhat == 1) Run_RequestRoom(1);
  if (s_goWhat == 2) Game_RequestEnd();
  if (s_goWhat == 3) Game_RequestRestart();
  if (s_goWhat == 4) Run_RequestRoom(ROOM_LOAD_GAME);
  if (s_goWhat == 5) Code_Error_Report("it broke", true);
}
CVX_EVENT_IN(s_l, objLate, Step, 0) { LogEvent("Late.Step"); }
CVX_EVENT_IN(s_l, objLate, Step, 2) { LogEvent("Late.EndStep"); }

// Key 65 is both held and newly pressed in every step. KeyDown(1) is false, yet KeyboardAny is
// still raised, because the step works it out from the other keys.
bool KeyDown(int32_t k) { return k == 65; }
bool KeyPressed(int32_t k) { return k == 65; }
bool MouseDown(int32_t b, int32_t d) { return b == 1 && d == 0; }
bool WheelUp(int32_t) { return true; }
// Direction 100 on joystick 1 is what raises Mouse 16, logged as Joystick1Left; its button 1
// raises Mouse 21.
int32_t JoystickDirection(int32_t j) { return j == 1 ? 100 : 101; }
bool JoystickButton(int32_t j, int32_t b) { return j == 1 && b == 1; }

class StepTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    s_goWhat = 0;
    vxbuilder::GameDef g;
    AddObject(g, "objLog", -1,
              {{7, 7}, {3, 1}, {2, 0}, {2, 1}, {5, 65}, {9, 65}, {5, 1}, {10, 0}, {6, 16}, {6, 21}, {6, 50}, {6, 60},
               {3, 0}, {7, 62}, {7, 65}, {3, 2}, {7, 5}, {7, 3}});
    AddObject(g, "objGo", -1, {{3, 0}});
    AddObject(g, "objLate", -1, {{3, 0}, {3, 2}});
    // The instances run in this order within a pass, so GO acts after LOG and before LATE, and a
    // missing Late.Step shows that the pass was cut short. The empty rmTwo has index 1, the room
    // that s_goWhat 1 asks for.
    AddRoom(g, "rmOne", {{0, 0, LOG, 0, ""}, {0, 0, GO, 0, ""}, {0, 0, LATE, 0, ""}});
    AddRoom(g, "rmTwo", {});
    vxbuilder::SpriteDef two;  // two frames: the animation wraps
    two.name = "sprTwo";
    two.frames = {vxbuilder::Image::Blank(4, 4, 0xFF0000FF), vxbuilder::Image::Blank(4, 4, 0xFF00FF00)};
    g.sprites.push_back(two);
    g.objects[LOG]->sprite = 0;
    Start(g, s_l);
    log = Instance_Find(Object_Get(LOG)->m_instances.At(0)->id);
    // Starts from a copy of the current hooks, so those not replaced below stay as they were.
    StepInputHooks input = Step_Input;
    input.keyDown = KeyDown;
    input.keyPressed = KeyPressed;
    input.mouseDown = MouseDown;
    input.wheelUp = WheelUp;
    input.joystickDirection = JoystickDirection;
    input.joystickButton = JoystickButton;
    Step_SetInput(input);
    Loop_SetFrameWait(false);
    Run_SetRunning(true);
  }
  void TearDown() override {
    DS_FreeAll();
    GameFixture::TearDown();
  }
  CObjInstance* log = nullptr;
};

TEST_F(StepTest, TheStepRunsItsPassesInOrder) {
  log->imageIndex = 1;  // the next advance wraps
  log->SetAlarm(0, 1);  // fires in this step
  log->SetAlarm(1, 0);  // counts down to -1 without firing
  int32_t map = DsMap_Create();
  Async_CreateEventWithMap(map, 62);
  // objLog does have a handler for Other 65, so the absence of Async65 from the log shows that the
  // queued entry was not raised.
  Async_CreateEventWithMap(DsMap_Create(), 65);  // no event for 65
  EventLog().clear();
  DoAStep();
  using Log = std::vector<std::string>;
  EXPECT_EQ(EventLog(), (Log{"AnimationEnd", "BeginStep", "Alarm0", "Keyboard65", "KeyPress65", "KeyboardAny",
                             "KeyReleaseNone", "Joystick1Left", "Joystick1Button1", "GlobalLeft", "WheelUp", "Step",
                             "Go.Step", "Late.Step", "Async62 map=" + std::to_string(map), "EndStep",
                             "Late.EndStep"}));
  EXPECT_EQ(log->GetAlarm(0), 0);
  EXPECT_EQ(log->GetAlarm(1), -1);
  // The image went from 1 to 2, the number of frames, and wrapped to 0, which is what raised
  // AnimationEnd.
  EXPECT_EQ(log->imageIndex, 0);
  EXPECT_EQ(AsyncLoadIndex, -1);
}

TEST_F(StepTest, ARoomChangeEndsTheStepAfterItsPass) {
  s_goWhat = 1;
  EventLog().clear();
  // A whole tick is needed rather than DoAStep, since the pending room is dealt with at the end of
  // the frame.
  Mainloop_Process();
  // The step pass stops holding events once the change is pending; no end
  // step; then room end and the new room.
  using Log = std::vector<std::string>;
  EXPECT_EQ(EventLog(), (Log{"BeginStep", "Keyboard65", "KeyPress65", "KeyboardAny", "KeyReleaseNone",
                             "Joystick1Left", "Joystick1Button1", "GlobalLeft", "WheelUp", "Step", "Go.Step",
                             "RoomEnd"}));
  EXPECT_EQ(Run_RoomIndex, 1);
  EXPECT_TRUE(Run_Running);
}

TEST_F(StepTest, PendingRoomCodesAtTheEndOfTheFrame) {
  struct Case {
    int what;
    bool running;
    RunEndReason reason;
  };
  // The fatal error comes last on purpose: the checks after the loop rely on the state it leaves
  // behind.
  const Case cases[] = {
      {2, false, RUN_END_GAME}, {3, false, RUN_END_RESTART}, {4, true, RUN_END_NONE}, {5, false, RUN_END_ABORT}};
  for (const Case& c : cases) {
    // The cases share one started game, so the pending room, the error and the end reason of the
    // previous case must be cleared before the next.
    Run_State_Reset();
    Value_Error_Reset();
    Loop_Reset();  // no end reason yet
    Loop_SetFrameWait(false);
    Run_SetRunning(true);
    s_goWhat = c.what;
    Mainloop_Process();
    EXPECT_EQ(Run_Running, c.running) << c.what;
    EXPECT_EQ(Run_EndReason, c.reason) << c.what;
    if (c.what == 4) {
      EXPECT_EQ(New_Room, ROOM_NONE);  // loaded (nothing saved here), the game goes on
      EXPECT_NE(debug.find("Load game: there is no saved game to load"), std::string::npos);
    }
  }
  // After a fatal error nothing replaces the end of the run.
  Game_RequestRestart();
  Run_RequestRoom(1);
  // The abort code set by the error stays, although a restart and room 1 were both requested after
  // it.
  EXPECT_EQ(New_Room, ROOM_ABORT);
}

TEST_F(StepTest, EndGameRunsRoomEndAndGameEndButNotAfterAFatalError) {
  EventLog().clear();
  EndGame();
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"RoomEnd", "GameEnd"}));
  EXPECT_EQ(Run_Room, nullptr);
  EXPECT_EQ(Instance_Count(), 0);
}

TEST_F(StepTest, NoEventsRunAtTheEndAfterAFatalError) {
  Code_Error_Report("fatal", true);
  // Cleared after the report, so that only what EndGame raises could appear in the log.
  EventLog().clear();
  EndGame();
  EXPECT_TRUE(EventLog().empty());
}

}  // namespace

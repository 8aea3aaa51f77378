// The keyboard, key-press, key-release and mouse events of a step, raised
// from SDL events through the input state's snapshot.
#include <SDL.h>

#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "Object/Object_GameFixture.h"
#include "Platform/Platform_Window.h"
#include "Session/Session_State.h"

namespace {

LinkTable s_l;
enum : int32_t { OBJ_A, OBJ_B };
#define LOG_EVENT(object, word, number, text) \
  CVX_EVENT_IN(s_l, object, word, number) { LogEvent(text); }
LOG_EVENT(objA, Keyboard, 65, "A.Keyboard65")
LOG_EVENT(objA, Keyboard, 66, "A.Keyboard66")
LOG_EVENT(objA, KeyPress, 65, "A.KeyPress65")
LOG_EVENT(objA, KeyPress, 66, "A.KeyPress66")
LOG_EVENT(objA, KeyRelease, 65, "A.KeyRelease65")
LOG_EVENT(objA, KeyRelease, 66, "A.KeyRelease66")
LOG_EVENT(objA, Keyboard, 0, "A.KeyboardNone")
LOG_EVENT(objA, Keyboard, 1, "A.KeyboardAny")
LOG_EVENT(objA, KeyPress, 1, "A.KeyPressAny")
LOG_EVENT(objA, KeyRelease, 0, "A.KeyReleaseNone")
LOG_EVENT(objA, KeyRelease, 1, "A.KeyReleaseAny")
LOG_EVENT(objA, Mouse, 0, "A.Left")
LOG_EVENT(objA, Mouse, 3, "A.NoButton")
LOG_EVENT(objA, Mouse, 4, "A.LeftPressed")
LOG_EVENT(objA, Mouse, 7, "A.LeftReleased")
LOG_EVENT(objA, Mouse, 50, "A.GlobalLeft")
LOG_EVENT(objA, Mouse, 53, "A.GlobalLeftPressed")
LOG_EVENT(objA, Mouse, 56, "A.GlobalLeftReleased")
LOG_EVENT(objA, Mouse, 60, "A.WheelUp")
LOG_EVENT(objA, Mouse, 61, "A.WheelDown")
LOG_EVENT(objA, Step, 0, "A.Step")
LOG_EVENT(objB, Keyboard, 65, "B.Keyboard65")
LOG_EVENT(objB, KeyPress, 65, "B.KeyPress65")

class InputPassTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    IO_ResetInputState();
    vxbuilder::GameDef g;
    vxbuilder::SpriteDef box;
    box.name = "sprBox";
    box.bboxMode = 1;
    box.frames.push_back(vxbuilder::Image::Blank(16, 16, 0xFFFFFFFFu));
    g.sprites.push_back(box);
    AddObject(g, "objA", -1,
              {{5, 65}, {5, 66}, {9, 65}, {9, 66}, {10, 65}, {10, 66}, {5, 0}, {5, 1}, {9, 1}, {10, 0}, {10, 1},
               {6, 0}, {6, 3}, {6, 4}, {6, 7}, {6, 50}, {6, 53}, {6, 56}, {6, 60}, {6, 61}, {3, 0}});
    AddObject(g, "objB", -1, {{5, 65}, {9, 65}});
    g.objects[OBJ_A]->sprite = 0;
    AddRoom(g, "rmOne", {{0, 0, OBJ_A, 0, ""}, {0, 0, OBJ_B, 0, ""}});
    Start(g, s_l);
    Run_SetRunning(true);
  }
  void TearDown() override {
    IO_ResetInputState();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    GameFixture::TearDown();
  }
  static void Push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = KMOD_NUM;
    return e;
  }
  static SDL_Event Button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // The pump as the frame loop runs it, then one step; its event log.
  std::vector<std::string> Step() {
    Window_ProcessMessages();
    EventLog().clear();
    DoAStep();
    return EventLog();
  }
};

using Log = std::vector<std::string>;

TEST_F(InputPassTest, KeyAndMouseEventsFollowThePassOrder) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 5;
  move.motion.y = 5;
  Push(move);
  Push(Key(SDL_SCANCODE_A, true));
  Push(Button(true, 5, 5));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  Push(wheel);
  // Keys by code, each key's keyboard event in every object before its
  // key-press event; the any/none events after all keys; then the mouse:
  // held, pressed and released over the instance, the global buttons, the
  // wheel; then the step.
  EXPECT_EQ(Step(), (Log{"A.Keyboard65", "B.Keyboard65", "A.KeyPress65", "B.KeyPress65", "A.KeyboardAny",
                         "A.KeyPressAny", "A.KeyReleaseNone", "A.Left", "A.LeftPressed", "A.GlobalLeft",
                         "A.GlobalLeftPressed", "A.WheelUp", "A.Step"}));
  // Held: no press events again.
  EXPECT_EQ(Step(), (Log{"A.Keyboard65", "B.Keyboard65", "A.KeyboardAny", "A.KeyReleaseNone", "A.Left",
                         "A.GlobalLeft", "A.Step"}));
  // A let go while B is tapped within the step (down and up before the
  // snapshot): B's keyboard and key-press events still fire, once; the
  // click ends.
  Push(Key(SDL_SCANCODE_A, false));
  Push(Key(SDL_SCANCODE_B, true));
  Push(Key(SDL_SCANCODE_B, false));
  Push(Button(false, 5, 5));
  EXPECT_EQ(Step(), (Log{"A.KeyRelease65", "A.Keyboard66", "A.KeyPress66", "A.KeyRelease66", "A.KeyboardAny",
                         "A.KeyPressAny", "A.KeyReleaseAny", "A.NoButton", "A.LeftReleased",
                         "A.GlobalLeftReleased", "A.Step"}));
  EXPECT_EQ(Step(), (Log{"A.KeyboardNone", "A.KeyReleaseNone", "A.NoButton", "A.Step"}));
}

}  // namespace

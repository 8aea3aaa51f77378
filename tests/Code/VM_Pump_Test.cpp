// A long bytecode loop keeps the window answering: while it spins, window
// messages posted from outside (a key press, then the window's close) are
// taken in by the branch counter's pump, so the key reaches the live input
// state and the run's end is seen when the loop returns, before any frame's
// own pump; nothing steps meanwhile.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "Game/Game_RunFixture.h"
#include "IO/IO_InputState.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_Loop.h"
#include "Script/Script_Main.h"

namespace {

LinkTable s_none;

class VMPumpTest : public GameRunTest {};

TEST_F(VMPumpTest, ALongLoopTakesInWindowMessagesWithoutStepping) {
  vxbuilder::GameDef g;
  vxbuilder::ObjectDef o;
  o.name = "objCounter";
  o.events.push_back({0, 0, g.AddCode("Object_objCounter_Create_0", std::string("n = 0;"))});
  o.events.push_back({3, 0, g.AddCode("Object_objCounter_Step_0", std::string("n += 1;"))});
  g.objects.push_back(o);
  g.scripts.push_back(vxbuilder::ScriptDef{
      "scrSpin",
      g.AddCode("Script_scrSpin", std::string("var t; t = get_timer(); while (get_timer() - t < 1200000) { x += 1; }"))});
  vxbuilder::RoomDef r;
  r.name = "rmPump";
  r.instances.push_back({0, 0, 0, 0, -1});
  g.rooms.push_back(r);
  ASSERT_TRUE(Start(g, s_none));
  ASSERT_TRUE(Step());
  CObjInstance* counter = First(0);
  ASSERT_NE(counter, nullptr);
  ASSERT_EQ(Real(counter, "n"), 1);

  const uint32_t keysBefore = IO_LiveKeyDownCount();
  std::thread window([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Window_PostKey(32, true);  // vk_space
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  ScriptValue result = Value_MakeUndefined();
  const bool ran = Script_Perform(0, counter, counter, 0, &result, nullptr);
  window.join();
  ASSERT_TRUE(ran && errors.empty()) << errors;
  EXPECT_GT(Real(counter, "x"), 4096);  // it did loop
  EXPECT_EQ(IO_LiveKeyDownCount(), keysBefore + 1);
  EXPECT_FALSE(Run_Running);            // the close was seen inside the loop
  EXPECT_EQ(Real(counter, "n"), 1);     // and no step ran there
  EXPECT_FALSE(Step());                 // the next frame ends the run
}

}  // namespace

// A long bytecode loop keeps the window answering: window messages posted
// from outside (a key press, then the window's close) are taken in by the
// branch counter's pump while it spins, so the key reaches the live input
// state and the run's end is seen when the loop returns, before any frame's
// own pump; nothing steps meanwhile. The loop runs a count of branches, many
// pumps' worth, so nothing depends on how fast it spins.
#include <SDL.h>

#include <thread>

#include "Game/Game_RunFixture.h"
#include "IO/IO_InputState.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_Loop.h"
#include "Script/Script_Main.h"
#include "Session/Session_State.h"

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
      g.AddCode("Script_scrSpin", std::string("repeat (65536) { x += 1; }"))});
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
  // Posted from another thread, waiting in the window's queue for a pump.
  std::thread window([] {
    Window_PostKey(32, true);  // vk_space
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  window.join();
  EXPECT_EQ(IO_LiveKeyDownCount(), keysBefore);
  ScriptValue result = Value_MakeUndefined();
  const bool ran = Script_Perform(0, counter, counter, 0, &result, nullptr);
  ASSERT_TRUE(ran && errors.empty()) << errors;
  EXPECT_EQ(Real(counter, "x"), 65536);  // it did loop
  EXPECT_EQ(IO_LiveKeyDownCount(), keysBefore + 1);
  EXPECT_FALSE(Run_Running);            // the close was seen inside the loop
  EXPECT_EQ(Real(counter, "n"), 1);     // and no step ran there
  EXPECT_FALSE(Step());                 // the next frame ends the run
}

}  // namespace

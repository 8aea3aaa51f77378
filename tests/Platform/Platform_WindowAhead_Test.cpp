// The GL driver loaded on a worker while the main thread goes on: the window
// and context made afterwards, the subsystems the load ahead holds given back
// with the window, and failures reported by the window's creation word for
// word as without the load ahead.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "IO/IO_Gamepad.h"
#include "Platform/Console.h"
#include "Platform/Platform_Window.h"

namespace {

// The window's creation with or without the load ahead; what it reported.
std::string CreateReport(bool ahead, bool* made) {
  std::string report;
  rel_csol.SetCapture(&report);
  if (ahead) {
    Window_StartVideo();
    Window_LoadDriverAhead();
  }
  *made = Window_Create(64, 48, "ahead", 0);
  rel_csol.SetCapture(nullptr);
  return report;
}

class VideoDriver {
 public:
  explicit VideoDriver(const char* name) {
    if (const char* old = std::getenv("SDL_VIDEODRIVER")) m_old = old;
    setenv("SDL_VIDEODRIVER", name, 1);
  }
  ~VideoDriver() { setenv("SDL_VIDEODRIVER", m_old.c_str(), 1); }

 private:
  std::string m_old = "offscreen";
};

}  // namespace

TEST(WindowAhead, WindowContextAndGamepadsThenEverythingGivenBack) {
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    Window_StartVideo();
    Window_LoadDriverAhead();
    Gamepad_Start();  // joins the load and counts the subsystem it started
    EXPECT_TRUE(Gamepad_Supported());
    ASSERT_TRUE(Window_Create(64, 48, "ahead", 0));
    EXPECT_EQ(Window_GetWidth(), 64);
    SDL_GLContext context = SDL_GL_CreateContext(Window_Handles.window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_GL_MakeCurrent(Window_Handles.window, context), 0);
    SDL_GL_DeleteContext(context);
    Gamepad_Stop();
    Window_Destroy();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK), 0u);
  }
}

TEST(WindowAhead, NoWindowMadeStillGivesBackItsHolds) {
  Window_StartVideo();
  Window_LoadDriverAhead();
  Window_Destroy();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0u);
}

TEST(WindowAhead, FailuresReadAsWithoutIt) {
  // No such video driver: the video system does not start. The dummy driver
  // starts but has no GL: the driver cannot load, and the window fails.
  for (const char* driver : {"no-such-driver", "dummy"}) {
    SCOPED_TRACE(driver);
    VideoDriver use(driver);
    bool madePlain = true, madeAhead = true;
    const std::string plain = CreateReport(false, &madePlain);
    Window_Destroy();
    const std::string ahead = CreateReport(true, &madeAhead);
    Window_Destroy();
    EXPECT_FALSE(madePlain);
    EXPECT_FALSE(madeAhead);
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(ahead, plain);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0u);
  }
}

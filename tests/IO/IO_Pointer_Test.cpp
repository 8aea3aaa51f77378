// The pointer in the room through a view and a scaled window (mouse_x and
// mouse_y), and virtual buttons held by the pointer.
#include <SDL.h>

#include "Base/IniFile.h"
#include "Buffer/Buffer_Class.h"
#include "Code/Code_Constant.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Service.h"
#include "Graphics/Graphics_RoomFake.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "Platform/Platform_Window.h"
#include "Variable/Variable_Names.h"

namespace {

class PointerTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    IO_ResetInputState();
    IO_InstallHooks();
    IO_CreateVirtualButtons();
    // A 160 x 80 room whose view 1 shows 32 x 16 room pixels at twice their
    // size in the middle of a 128 x 64 game image.
    RoomDrawInfo& r = room.info;
    r.width = 160;
    r.height = 80;
    r.viewsEnabled = true;
    r.views[0] = DrawViewRecord{true, 0, 0, 32, 64, 0, 0, 32, 64, 0};
    r.views[1] = DrawViewRecord{true, 100, 50, 32, 16, 32, 16, 64, 32, 0};
    room.Install();
  }
  void TearDown() override {
    IO_DestroyVirtualButtons();
    IO_ResetInputState();
    Window_SetInputHooks({});
    View_SetHook(&ViewHooks::pointer, nullptr);
    Services_InstallInput(nullptr);
    Variable_Names_Free();
    AppSurface_Reset();
    GUI_Reset();
    GraphicsDeviceTest::TearDown();
  }
  static double Variable(const char* name) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(Variable_BuiltIn_Find(name));
    EXPECT_NE(v, nullptr) << name;
    ScriptValue out = Value_MakeUndefined();
    if (v) v->get(nullptr, ARRAY_INDEX_NONE, &out);
    return out.real;
  }
  static void Step() {
    Window_ProcessMessages();
    IO_CopyPointerRecords();
    IO_StartFrame();
  }
  FakeRoom room;
};

TEST_F(PointerTest, MousePositionMapsThroughTheViewUnderIt) {
  Function_Interaction_RegisterVariables();
  ASSERT_TRUE(AppSurface_Prepare(128, 64));  // shown at half size, 16 pixels down
  struct Case {
    int x, y;
    double roomX, roomY;
  } cases[] = {
      {16, 24, 100, 50},  // view 1's corner
      {32, 32, 116, 58},  // its centre
      {2, 20, 4, 8},      // view 0, one game pixel to one room pixel
  };
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = c.x;
    e.motion.y = c.y;
    SDL_PushEvent(&e);
    Step();
    EXPECT_DOUBLE_EQ(Variable("mouse_x"), c.roomX) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(Variable("mouse_y"), c.roomY) << c.x << "," << c.y;
  }
  // The position is the step's: a move waiting for the next step is not seen.
  IO_InjectMouseMove(60, 40);
  EXPECT_DOUBLE_EQ(Variable("mouse_x"), 4);
}

TEST_F(PointerTest, AVirtualButtonActsAsItsKeyWhileThePointerHoldsIt) {
  const ServiceInputHooks* hooks = Services_Input();
  const int slot = hooks->findFreeVirtualButton();
  ASSERT_EQ(slot, 0);
  hooks->fillVirtualButton(slot, ServiceVirtualKey{0, 0, 10, 10, 65});
  // Slot 32 and beyond have no bit in the mask: they never answer.
  for (int i = 1; i <= 32; ++i) hooks->fillVirtualButton(hooks->findFreeVirtualButton(), ServiceVirtualKey{20, 20, 5, 5, 0});
  hooks->fillVirtualButton(32, ServiceVirtualKey{30, 30, 10, 10, 66});

  std::vector<std::string> seen;
  auto flags = [](int key) {
    std::string s;
    if (IO_KeyDown(key)) s += 'd';
    if (IO_KeyPressed(key)) s += 'p';
    if (IO_KeyReleased(key)) s += 'r';
    return s.empty() ? std::string("-") : s;
  };
  IO_InjectMouseMove(5, 5);
  IO_InjectMouseButton(1, true);
  for (int i = 0; i < 3; ++i) {
    Step();
    seen.push_back(flags(65));
  }
  IO_InjectMouseButton(1, false);
  Step();
  seen.push_back(flags(65));
  Step();
  seen.push_back(flags(65));
  EXPECT_EQ(seen, (std::vector<std::string>{"p", "d", "d", "r", "-"}));

  IO_InjectMouseMove(35, 35);
  IO_InjectMouseButton(1, true);
  Step();
  Step();
  EXPECT_FALSE(IO_KeyDown(66));
  EXPECT_FALSE(IO_KeyPressed(66));
  // A freed slot is taken again first.
  hooks->freeVirtualButton(3);
  EXPECT_EQ(hooks->findFreeVirtualButton(), 3);
  IO_FreeAllVirtualButtons();
  EXPECT_EQ(hooks->virtualButtonFlags(0), 0);
}

TEST_F(PointerTest, OptionsIniButtonsAndSavedGames) {
  IO_DestroyVirtualButtons();
  Code_Constant_Init();
  IniFile ini;
  ini.LoadFromString(
      "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=4\nTEXTURE=pad.png\n"
      "[IO_BUTTON_0]\nX=0\nY=0\nW=10\nH=10\nKEY=VK_LEFT\n"
      "[IO_BUTTON_1]\nX=20\nY=0\nW=10\nH=10\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
      "[IO_BUTTON_2]\nX=40\nY=0\nW=10\nH=10\nKEY=q\n"
      "[IO_BUTTON_3]\nX=60\nY=0\nW=10\nH=10\nKEY=VK_NOSUCHKEY\n");
  IO_ReadVirtualButtons(&ini);  // before "IO Init", as the game load does
  Code_Constant_Free();
  IO_CreateVirtualButtons();    // keeps the configured table
  struct Case {
    int x;
    bool key;
    int code;
  } cases[] = {{5, true, 37}, {25, false, 2}, {45, true, 'q'}};
  for (const Case& c : cases) {
    IO_InjectMouseMove(c.x, 5);
    IO_InjectMouseButton(1, true);
    Step();
    EXPECT_TRUE(c.key ? IO_KeyPressed(c.code) : IO_MouseButtonPressed(c.code, 0)) << c.x;
    IO_InjectMouseButton(1, false);
    Step();
  }
  EXPECT_EQ(Services_Input()->findFreeVirtualButton(), 4);

  // Saved and restored whole; a block without the marker changes nothing.
  Buffer_Standard saved(1024, 1, 1);
  IO_SaveVirtualButtons(&saved);
  IO_FreeAllVirtualButtons();
  saved.Seek(0, 0);
  EXPECT_TRUE(IO_RestoreVirtualButtons(&saved));
  EXPECT_EQ(Services_Input()->virtualButtonFlags(2), 1);
  EXPECT_EQ(Services_Input()->findFreeVirtualButton(), 4);
  Buffer_Standard other(64, 1, 1);
  ScriptValue v = Value_MakeReal(7);
  other.Write(BUFFER_S32, &v);
  other.Seek(0, 0);
  IO_FreeVirtualButton(2);
  EXPECT_FALSE(IO_RestoreVirtualButtons(&other));
  EXPECT_EQ(Services_Input()->virtualButtonFlags(2), 0);
}

}  // namespace

// Asynchronous dialogs beside the running game: a dialog answered "after N
// steps" stays open while the game steps and draws, its box drawn over the
// frame with the game showing through the veil around it; it holds the
// keyboard while open and gives it back after; the next dialog opens only
// after the first one's event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Game_RunFixture.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "IO/IO_DialogUI.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_Window.h"

namespace {

LinkTable s_none;

class DialogModelessTest : public GameRunTest {
 protected:
  // The game: asks a question and a name in its second step, counts its
  // steps and space presses, and notes the step each answer arrived in.
  bool StartAsking() {
    vxbuilder::GameDef g;
    g.header.windowWidth = 320;
    g.header.windowHeight = 240;
    vxbuilder::ObjectDef o;
    o.name = "objAsker";
    o.events.push_back({0, 0, g.AddCode("Object_objAsker_Create_0",
                                        std::string("n = 0; presses = 0; q = -1; s = -1; got_q = -1; got_s = -1; "
                                                    "status_q = -1; name = \"\";"))});
    o.events.push_back({3, 0, g.AddCode("Object_objAsker_Step_0", std::string(R"(
      n += 1;
      if (n == 2) { q = show_question_async("Go on?"); s = get_string_async("Name?", "Bob"); }
      if (keyboard_check_pressed(vk_space)) presses += 1;
    )"))});
    o.events.push_back({7, 63, g.AddCode("Object_objAsker_Other_63", std::string(R"(
      var i; i = ds_map_find_value(async_load, "id");
      if (i == q) { got_q = n; status_q = ds_map_find_value(async_load, "status"); }
      if (i == s) { got_s = n; name = ds_map_find_value(async_load, "result"); }
    )"))});
    g.objects.push_back(o);
    vxbuilder::RoomDef r;
    r.name = "rmAsk";
    r.width = 320;
    r.height = 240;
    r.colour = 0x0000FF;  // red
    r.instances.push_back({0, 0, 0, 0, -1});
    g.rooms.push_back(r);
    AnswerDialogs({"after 4 steps: yes", "after 3 steps: Alice"});
    return Start(g, s_none);
  }
  double Var(const char* name) { return Real(First(0), name); }
  // Red, green and blue of a pixel of the last frame shown.
  std::vector<int> Rgb(int x, int y) {
    const uint32_t p = Graphics_GetScreenPixel(x, y);
    return {int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255)};
  }
};

TEST_F(DialogModelessTest, TheGameRunsWhileADialogIsOpenAndGetsTheKeysBackAfter) {
  ASSERT_TRUE(StartAsking());
  ASSERT_TRUE(Step(2));
  // Open steps, the step each opened in, and what the frames showed.
  int openedAt = -1, presses = -1;
  bool boxDrawn = false, veiled = false;
  for (int i = 0; i < 20 && Running(); ++i) {
    if (DialogUI_IsOpen() && openedAt < 0) openedAt = int(Var("n"));
    if (DialogUI_IsOpen() && Var("got_q") < 0) {
      // While the question is open a space press goes to the box.
      KeyDown(32);
      ASSERT_TRUE(Step());
      KeyUp(32);
      const std::vector<int> centre = Rgb(160, 120), corner = Rgb(2, 230);
      boxDrawn = boxDrawn || (centre[0] > 200 && centre[1] > 200 && centre[2] > 200);
      veiled = veiled || (corner[0] > 100 && corner[0] < 160 && corner[1] < 20 && corner[2] < 20);
      presses = int(Var("presses"));
      continue;
    }
    ASSERT_TRUE(Step());
  }
  EXPECT_EQ(presses, 0) << "the open box took the key";
  EXPECT_TRUE(boxDrawn) << "the box over the frame";
  EXPECT_TRUE(veiled) << "the game's red frame through the veil";
  ASSERT_GE(openedAt, 2);
  // The game stepped on while each dialog waited its steps.
  EXPECT_EQ(Var("got_q"), openedAt + 4);
  EXPECT_EQ(Var("status_q"), 1);
  EXPECT_EQ(Var("got_s"), Var("got_q") + 3) << "the second opened after the first one's event";
  EXPECT_EQ(ValueText(Value(First(0), "name")), "Alice");
  EXPECT_NE(Var("q"), Var("s"));
  EXPECT_FALSE(DialogUI_IsOpen());
  // With the boxes gone the keys reach the game again, and the frame is whole.
  KeyDown(32);
  ASSERT_TRUE(Step());
  KeyUp(32);
  EXPECT_EQ(Var("presses"), 1);
  EXPECT_EQ(Rgb(2, 230), (std::vector<int>{255, 0, 0}));
}

}  // namespace

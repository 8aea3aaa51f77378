#pragma once
// The game with an empty first room (view 0 of 1280 x 720 on a green
// background, no start-up object), a mouse tracker named by MouseObject,
// and helpers that make widgets and read their fields between frames.
#include <string>
#include <vector>

#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Widgets/Widgets.h"

class WidgetTest : public GameRunTest {
 protected:
  static constexpr uint32_t kRoomColour = 0x008000;  // green, as a script colour

  // args are added to the command line (a "-playback" recording).
  bool StartWidgets(std::vector<std::string> args = {});
  // createUIElement, as an owner calls it.
  double Make(int32_t object, double parent, double x, double y, double width = game::c_NULL,
              double height = game::c_NULL);
  // Script calls with the tracker as the current instance.
  cvx::Local Run(ScriptFunction fn, const cvx::Local& a);
  cvx::Local Run(ScriptFunction fn, const cvx::Local& a, const cvx::Local& b);
  cvx::Local Run(ScriptFunction fn, const cvx::Local& a, const cvx::Local& b, const cvx::Local& c);

  CObjInstance* Of(double id);
  double F(double id, int32_t slot);                 // a field of the game's own
  std::string Text(double id, int32_t slot);
  void Set(double id, int32_t slot, const cvx::Local& v);
  double B(double id, const char* builtin);           // a built-in variable (x, depth, ...)
  void SetB(double id, const char* builtin, double v);
  // Moves the mouse (window pixels) and runs one frame.
  void MoveAndStep(int32_t x, int32_t y);
  void ClickAt(int32_t x, int32_t y);  // left button down at (x, y), one frame, up
  bool Alive(double id);

  double mouse = 0;  // the tracker's id
  CObjInstance* tracker = nullptr;
  CObjInstance* trackerOther = nullptr;
};

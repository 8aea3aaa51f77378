// The editor widgets in the running game: the widget tree's scripts, the
// mouse tracker, hover and its ties, click and focus timing, the windows'
// depth table and dragging. Every frame is stepped by hand with injected
// input; a frame's input is taken at the start of its step.
#include <set>
#include <sstream>
#include <vector>

#include "Game/Game_WidgetFixture.h"
#include "Game_Builtins.h"
#include "Object/Object_InstanceLife.h"

namespace {

using namespace cvx;
using namespace game;
using game::c_NULL;
namespace ob = game::object;
namespace iv = game::instance;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// ---- the widget tree ---------------------------------------------------------

TEST_F(WidgetTest, CreateUIElementSetsSizeAndParentAndLaysOutAtTheFirstEndStep) {
  ASSERT_TRUE(StartWidgets());
  const double w = Make(ob::objWindow, -4, 300, 200);
  struct Case {
    double width, height;
    double wantWidth, wantHeight;
  } cases[] = {
      {game::c_NULL, game::c_NULL, 64, 12},  // the button's defaults
      {game::c_NULL, 40, 64, 40},     // only the height given
      {0, game::c_NULL, 0, 12},       // 0 is a size, not NULL
  };
  std::vector<double> made;
  for (const Case& c : cases) {
    const double b = Make(ob::objButton, w, 5, 20, c.width, c.height);
    made.push_back(b);
    EXPECT_GE(b, 100000);
    EXPECT_EQ(F(b, iv::Width), c.wantWidth);
    EXPECT_EQ(F(b, iv::Height), c.wantHeight);
    EXPECT_EQ(F(b, iv::Parent), w);
    EXPECT_EQ(F(b, iv::PosX), 5);
    EXPECT_EQ(F(b, iv::PosY), 20);
    EXPECT_EQ(B(b, "x"), 5);  // not laid out before its end step
    EXPECT_EQ(B(b, "y"), 20);
  }
  const double root = Make(ob::objLabel, -4, 40, 50);
  EXPECT_EQ(F(root, iv::Width), 0);  // labels are 0 x 0
  EXPECT_EQ(Text(root, iv::Text), "--");
  ASSERT_TRUE(Step());
  for (double b : made) {
    EXPECT_EQ(B(b, "x"), 305);
    EXPECT_EQ(B(b, "y"), 220);
    EXPECT_EQ(B(b, "depth"), B(w, "depth") - 1);
  }
  EXPECT_EQ(B(root, "x"), 40);  // a root stays where it was made
  EXPECT_EQ(B(root, "y"), 50);
  // A bad object makes nothing, and the caller's own fields stay untouched.
  EXPECT_EQ(Make(9999, -4, 0, 0, 5, 5), -1);
  EXPECT_EQ(Real(tracker, "Parent"), 0);
  EXPECT_EQ(Real(tracker, "Width"), 0);
}

TEST_F(WidgetTest, GetChildElementsListsDirectChildrenOrNoone) {
  ASSERT_TRUE(StartWidgets());
  const double w = Make(ob::objWindow, -4, 0, 0);
  const double lonely = Make(ob::objButton, -4, 0, 0);
  const double a = Make(ob::objButton, w, 0, 0);
  const double b = Make(ob::objLabel, w, 0, 0);
  Make(ob::objLabel, a, 0, 0);  // a grandchild of w
  Local none = Run(cvx_Script_getChildElements, lonely);
  EXPECT_EQ(Num(Builtin(&tracker, &trackerOther, vxf_array_length_1d, none)), 1);
  EXPECT_EQ(Num(Read(none, 0)), -4);
  Local two = Run(cvx_Script_getChildElements, w);
  ASSERT_EQ(Num(Builtin(&tracker, &trackerOther, vxf_array_length_1d, two)), 2);
  const std::set<double> got = {Num(Read(two, 0)), Num(Read(two, 1))};  // in the with-block's order
  EXPECT_EQ(got, (std::set<double>{a, b}));
}

TEST_F(WidgetTest, SetImageThumbFitsTheSpriteOrReportsABadOne) {
  ASSERT_TRUE(StartWidgets());
  CObjInstance** s = &tracker;
  CObjInstance** o = &trackerOther;
  // A 64 x 32 sprite with its origin at (32, 16).
  Local surface = Builtin(s, o, vxf_surface_create, 64, 32);
  Local sprite = Builtin(s, o, vxf_sprite_create_from_surface, surface, 0, 0, 64, 32, 0, 0, 32, 16);
  Builtin(s, o, vxf_surface_free, surface);
  ASSERT_GE(Num(sprite), 0);
  const double image = Make(ob::objImage, -4, 7, 9);
  Run(cvx_Script_setImageThumb, image, sprite, 48);
  EXPECT_EQ(F(image, iv::Sprite), Num(sprite));
  EXPECT_EQ(B(image, "image_xscale"), 0.75);
  EXPECT_EQ(B(image, "image_yscale"), 0.75);
  EXPECT_EQ(F(image, iv::PosX), 24);
  EXPECT_EQ(F(image, iv::PosY), 12);
  // NULL: the smaller side of the widget.
  Set(image, iv::Width, 40);
  Set(image, iv::Height, 30);
  Run(cvx_Script_setImageThumb, image, sprite, game::c_NULL);
  EXPECT_DOUBLE_EQ(B(image, "image_xscale"), 30.0 / 64);
  EXPECT_TRUE(errors.empty()) << errors;
  // A sprite that does not exist: the fields as the queries give them, and
  // one non-fatal report.
  Run(cvx_Script_setImageThumb, image, -1, 32);
  EXPECT_EQ(F(image, iv::Sprite), -1);
  EXPECT_EQ(B(image, "image_xscale"), -32);
  EXPECT_EQ(F(image, iv::PosX), 32);
  EXPECT_EQ(F(image, iv::PosY), 32);
  EXPECT_NE(errors.find("Invalid Sprite :-1"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Invalid Sprite :-1"), errors.rfind("Invalid Sprite :-1"));
  EXPECT_TRUE(Step()) << errors;  // the game goes on
}

TEST_F(WidgetTest, DestroyingAWindowTearsDownItsSubtreeDepthFirst) {
  ASSERT_TRUE(StartWidgets());
  const double window = Make(ob::objWindow, -4, 0, 0);
  const double panel = Make(ob::objUIElement, window, 10, 20, 0, 0);
  std::vector<double> all = {panel};
  for (int r = 0; r < 2; ++r) {
    const double row = Make(ob::objButton, panel, 0, 20 + 56 * r);
    all.push_back(row);
    all.push_back(Make(ob::objLabel, row, 2, 2));
    all.push_back(Make(ob::objInputBox, row, 30, 2));
  }
  const double outsider = Make(ob::objButton, -4, 500, 500);
  ASSERT_TRUE(Step());
  errors.clear();  // the debug lines go to the user console
  Instance_Destroy(Of(window));
  // Depth-first: the panel, then each row followed by its two widgets
  // (siblings in the with-block's order).
  const std::vector<std::string> lines = Lines(errors);
  ASSERT_EQ(lines.size(), 7u) << errors;
  EXPECT_EQ(lines[0], "objUIElement:deleteChild");
  const std::set<std::string> pair = {"objLabel:deleteChild", "objInputBox:deleteChild"};
  for (size_t row : {1u, 4u}) {
    EXPECT_EQ(lines[row], "objButton:deleteChild");
    EXPECT_EQ((std::set<std::string>{lines[row + 1], lines[row + 2]}), pair);
  }
  for (double id : all) EXPECT_FALSE(Alive(id)) << id;
  EXPECT_TRUE(Alive(outsider));
  // A widget without children destroys nothing and writes nothing.
  errors.clear();
  Instance_Destroy(Of(outsider));
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(Step());
}

// ---- the mouse tracker -----------------------------------------------------

TEST_F(WidgetTest, TheTrackerMeasuresTheMouseInRoomAndViewUnits) {
  ASSERT_TRUE(StartWidgets());
  MoveAndStep(100, 50);
  EXPECT_EQ(B(mouse, "x"), 100);
  EXPECT_EQ(F(mouse, iv::move_x), 100);  // the first update measures from (0, 0)
  MoveAndStep(103, 48);
  EXPECT_EQ(F(mouse, iv::move_x), 3);
  EXPECT_EQ(F(mouse, iv::move_y), -2);
  EXPECT_EQ(F(mouse, iv::relative_move_x), 3);
  EXPECT_EQ(F(mouse, iv::relative_move_y), -2);
  EXPECT_EQ(F(mouse, iv::relative_x), 103);
  // A moved view: the relative position is taken from its corner.
  Var(tracker, vxv_view_xview, 0) = 40;
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(mouse, iv::move_x), 40);  // the room position moved with the view
  EXPECT_EQ(F(mouse, iv::relative_x), 103);
  EXPECT_EQ(F(mouse, iv::relative_move_x), 0);
  Var(tracker, vxv_view_xview, 0) = 0;
  ASSERT_TRUE(Step());
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(mouse, iv::move_x), 0);  // a still mouse
  EXPECT_EQ(F(mouse, iv::relative_move_y), 0);
  // Holding W blows one gust a step (the step's movement / 100); a gust
  // acts on the tiles near it in its own first step and goes.
  KeyDown('W');
  ASSERT_TRUE(Step(3));
  KeyUp('W');
  ASSERT_TRUE(Step());
  EXPECT_TRUE(Instances(ob::objWind).empty());
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// ---- hover -----------------------------------------------------------------

TEST_F(WidgetTest, HoverCoversTheWidgetsPixelsFromItsCorner) {
  ASSERT_TRUE(StartWidgets());
  const double b = Make(ob::objButton, -4, 100, 100);  // 64 x 12
  struct Case {
    int x, y;
    double over;
  } cases[] = {
      {100, 100, 1}, {163, 111, 1}, {130, 105, 1},  // the corner pixel, the last pixel, inside
      {99, 105, 0},  {164, 105, 0}, {130, 99, 0}, {130, 112, 0},
  };
  for (const Case& c : cases) {
    MoveAndStep(c.x, c.y);
    EXPECT_EQ(F(b, iv::isMouseOver), c.over) << c.x << "," << c.y;
  }
}

TEST_F(WidgetTest, TheFrontMostHoveredWidgetWinsAndTiesGoToTheEarliest) {
  ASSERT_TRUE(StartWidgets());
  const double first = Make(ob::objButton, -4, 100, 100);
  const double second = Make(ob::objButton, -4, 110, 100);  // same depth, overlapping
  const double window = Make(ob::objWindow, -4, 400, 100);
  const double inside = Make(ob::objButton, window, 10, 20);
  const double label = Make(ob::objLabel, window, 10, 20);  // 0 x 0 over the button
  ASSERT_TRUE(Step());  // laid out
  MoveAndStep(120, 105);
  EXPECT_EQ(F(first, iv::isMouseOver), 1);
  EXPECT_EQ(F(second, iv::isMouseOver), -4);
  MoveAndStep(420, 125);
  EXPECT_EQ(F(inside, iv::isMouseOver), 1);
  EXPECT_EQ(F(window, iv::isMouseOver), -4);
  EXPECT_EQ(F(label, iv::isMouseOver), 0);
  // Over empty space: nothing is hovered.
  MoveAndStep(900, 600);
  for (double id : {first, second, window, inside}) EXPECT_EQ(F(id, iv::isMouseOver), 0);
}

TEST_F(WidgetTest, HoverDividesTheViewRelativePositionByTheCameraZoom) {
  ASSERT_TRUE(StartWidgets());
  const double b = Make(ob::objButton, -4, 100, 100);
  // At zoom 0.5 the view shows 640 x 360 room pixels in the 1280 x 720 port:
  // the view-relative position divided by the zoom is the window position,
  // so the widgets stay where they are drawn in the window.
  const double camera = Create(0, 0, ob::objCamera);
  Set(camera, iv::Zoom, 0.5);
  MoveAndStep(90, 105);
  EXPECT_EQ(F(b, iv::isMouseOver), 0);
  MoveAndStep(120, 105);
  EXPECT_EQ(F(b, iv::isMouseOver), 1);
}

// ---- click and focus -------------------------------------------------------

TEST_F(WidgetTest, PressClickAndFocusFollowTheLeftButton) {
  ASSERT_TRUE(StartWidgets());
  const double b = Make(ob::objButton, -4, 100, 100);
  const double other = Make(ob::objButton, -4, 300, 100);
  MoveAndStep(110, 105);
  struct Frame {
    const char* what;
    int press;  // 1 down, -1 up, 0 nothing
    int x, y;
    double clicked, pressed, focus, otherFocus;
  } frames[] = {
      {.what = "press", .press = 1, .x = 110, .y = 105, .clicked = 1, .pressed = 1, .focus = 1, .otherFocus = 0},
      {.what = "held", .press = 0, .x = 110, .y = 105, .clicked = 0, .pressed = 1, .focus = 1, .otherFocus = 0},
      {.what = "dragged off", .press = 0, .x = 200, .y = 105, .clicked = 0, .pressed = 0, .focus = 1, .otherFocus = 0},
      {.what = "released", .press = -1, .x = 200, .y = 105, .clicked = 0, .pressed = 0, .focus = 1, .otherFocus = 0},
      {.what = "press on the other", .press = 1, .x = 310, .y = 105, .clicked = 0, .pressed = 0, .focus = 0,
       .otherFocus = 1},
      {.what = "released", .press = -1, .x = 310, .y = 105, .clicked = 0, .pressed = 0, .focus = 0, .otherFocus = 1},
      {.what = "press on empty space", .press = 1, .x = 700, .y = 500, .clicked = 0, .pressed = 0, .focus = 0,
       .otherFocus = 0},
  };
  for (const Frame& f : frames) {
    if (f.press > 0) MouseDown(1, f.x, f.y);
    else if (f.press < 0) MouseUp(1, f.x, f.y);
    else MouseMove(f.x, f.y);
    ASSERT_TRUE(Step());
    EXPECT_EQ(F(b, iv::isClicked), f.clicked) << f.what;
    EXPECT_EQ(F(b, iv::isPressed), f.pressed) << f.what;
    EXPECT_EQ(F(b, iv::isFocus), f.focus) << f.what;
    EXPECT_EQ(F(other, iv::isFocus), f.otherFocus) << f.what;
  }
}

TEST_F(WidgetTest, AvailabilityHidesAWindowAndThenItsSubtreeOneLevelPerStep) {
  ASSERT_TRUE(StartWidgets());
  const double window = Make(ob::objWindow, -4, 100, 100);
  const double button = Make(ob::objButton, window, 10, 20);
  const double label = Make(ob::objLabel, button, 2, 2);
  ASSERT_TRUE(Step());
  MouseMove(115, 125);
  Set(window, iv::Available, 0);
  ASSERT_TRUE(Step());
  EXPECT_EQ(B(window, "visible"), 0);
  EXPECT_EQ(B(button, "visible"), 1);
  EXPECT_EQ(F(button, iv::isMouseOver), 1);  // still visible, still hovered
  ASSERT_TRUE(Step());
  EXPECT_EQ(B(button, "visible"), 0);
  EXPECT_EQ(B(label, "visible"), 1);
  ASSERT_TRUE(Step());
  EXPECT_EQ(B(label, "visible"), 0);
  // Fractions below 1 count as off.
  Set(window, iv::Available, 0.9);
  ASSERT_TRUE(Step(3));
  EXPECT_EQ(B(window, "visible"), 0);
  Set(window, iv::Available, 1);
  ASSERT_TRUE(Step(3));
  for (double id : {window, button, label}) EXPECT_EQ(B(id, "visible"), 1);
}

// ---- windows ---------------------------------------------------------------

TEST_F(WidgetTest, WindowsStackAndAClickBringsOneToTheFront) {
  ASSERT_TRUE(StartWidgets());
  const double a = Make(ob::objWindow, -4, 0, 0, 100, 100);
  const double b = Make(ob::objWindow, -4, 200, 0, 100, 100);
  const double c = Make(ob::objWindow, -4, 400, 0, 100, 100);
  const double child = Make(ob::objButton, a, 10, 20);
  EXPECT_EQ(B(a, "depth"), -100100);
  EXPECT_EQ(B(b, "depth"), -100200);
  EXPECT_EQ(B(c, "depth"), -100300);
  ASSERT_TRUE(Step());
  EXPECT_EQ(B(child, "depth"), -100101);
  ClickAt(50, 80);  // a's own surface
  ASSERT_TRUE(Step());  // raised in its next step
  EXPECT_EQ(B(a, "depth"), -103000);
  EXPECT_EQ(B(b, "depth"), -100000);
  EXPECT_EQ(B(c, "depth"), -101000);
  EXPECT_EQ(B(child, "depth"), -103001);
  EXPECT_EQ(B(Make(ob::objWindow, -4, 600, 0), "depth"), -100400);
  // A press on the child leaves the window as it is.
  ClickAt(15, 25);
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(child, iv::isFocus), 1);
  EXPECT_EQ(F(a, iv::isFocus), -4);  // lost the hover to its child: reads false, the frame stays white
  EXPECT_EQ(B(a, "depth"), -103000);
  EXPECT_EQ(F(a, iv::PosX), 0);
}

TEST_F(WidgetTest, AWindowMadeAfterADestroyedOneSharesADepthAndTheEarlierWins) {
  ASSERT_TRUE(StartWidgets());
  const double a = Make(ob::objWindow, -4, 0, 0);
  const double b = Make(ob::objWindow, -4, 100, 100);
  Instance_Destroy(Of(a));
  const double c = Make(ob::objWindow, -4, 120, 120);
  EXPECT_EQ(B(c, "depth"), -100200);
  EXPECT_EQ(B(b, "depth"), -100200);
  MoveAndStep(200, 200);
  EXPECT_EQ(F(b, iv::isMouseOver), 1);
  EXPECT_EQ(F(c, iv::isMouseOver), -4);
}

TEST_F(WidgetTest, APressOnAWindowDragsItFromTheNextStepByTheZoomedMovement) {
  ASSERT_TRUE(StartWidgets());
  const double w = Make(ob::objWindow, -4, 100, 50);
  const double child = Make(ob::objButton, w, 10, 20);
  ASSERT_TRUE(Step());
  MouseDown(1, 200, 150);
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(w, iv::PosX), 100);  // the press step's movement is not applied
  MouseMove(210, 155);
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(w, iv::DragNow), 1);
  EXPECT_EQ(F(w, iv::PosX), 110);
  EXPECT_EQ(F(w, iv::PosY), 55);
  EXPECT_EQ(B(child, "x"), 120);  // the children follow in the same step
  // With the camera at zoom 2 a movement of (10, 5) moves it by (5, 2.5),
  // rounded to whole numbers (ties to even).
  const double camera = Create(0, 0, ob::objCamera);
  Set(camera, iv::Zoom, 2);
  Set(camera, iv::MaxZoom, 2);  // the camera keeps a zoom above the room's only up to MaxZoom
  MouseMove(220, 160);
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(w, iv::PosX), 115);
  EXPECT_EQ(F(w, iv::PosY), 58);  // 57.5
  // Released: the drag ends before any movement is applied.
  MouseUp(1, 300, 300);
  ASSERT_TRUE(Step());
  EXPECT_EQ(F(w, iv::DragNow), 0);
  EXPECT_EQ(F(w, iv::PosX), 115);
}

}  // namespace

// The end of the stage editor's step: the Launcher's three window buttons,
// Tab hiding and showing the tool windows, the global wind boxes and the
// game-camera box.
#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int kTab = 9;

// A Launcher button, the window it opens and the window's remembered flag.
struct WindowButton {
  // All three are slot ids on the editor. The first two slots hold widgets, the third a flag of 0
  // or 1.
  int32_t button, window, remembered;
};
constexpr WindowButton kButtons[] = {
    {instance::MapRoomInfoButton, instance::RoomInfoWindow, instance::RoomInfoWindow_LocalVisible},
    {instance::MapDetailInfoButton, instance::MapPartsInfoWindow, instance::MapPartsInfoWindow_LocalVisible},
    {instance::MapSpriteListButton, instance::MapSpriteListWindow, instance::MapSpriteListWindow_LocalVisible},
};

double Flipped(const ScriptValue& v) { return Gt(v, 0.5) ? 0 : 1; }

}  // namespace

void stageeditor::Launcher(CObjInstance** self, CObjInstance** other) {
  CObjInstance* editor = *self;
  for (const WindowButton& b : kButtons) {
    if (!Gt(SlotOf(Tgt(Slot(editor, b.button)), instance::isClicked), 0.5)) continue;
    const Tgt window = Slot(editor, b.window);
    SlotOf(window, instance::Available) = Flipped(SlotOf(window, instance::Available));
    Slot(editor, b.remembered) = Flipped(Slot(editor, b.remembered));
  }
  // Tab changes the windows but leaves the remembered flags alone, so a second press restores the
  // same set. With flags 1, 0, 1 the first Tab closes everything and the next reopens the first
  // and third windows.
  if (widgets::Pressed(self, other, kTab)) {
    Slot(editor, instance::VisibleWindow) = Flipped(Slot(editor, instance::VisibleWindow));
    const bool shown = Gt(Slot(editor, instance::VisibleWindow), 0.5);
    for (int i = 2; i >= 0; --i) {
      const WindowButton& b = kButtons[i];
      SlotOf(Tgt(Slot(editor, b.window)), instance::Available) = shown && Gt(Slot(editor, b.remembered), 0.5) ? 1 : 0;
    }
  }
  // Painted after the clicks and Tab have been handled, so the frames show the state of this step.
  for (const WindowButton& b : kButtons) {
    const bool open = Gt(SlotOf(Tgt(Slot(editor, b.window)), instance::Available), 0.5);
    SlotOf(Tgt(Slot(editor, b.button)), instance::BorderColor) = open ? vxc_c_red : vxc_c_white;
  }
  // The globals are written only when the call reports true; v carries nothing from one box to the
  // other.
  double v = 0;
  if (widgets::BindNumberBox(self, other, Num(Slot(editor, instance::GlobalWindXBox)), Num(Global(global::WindX)), 3, &v))
    Global(global::WindX) = v;
  if (widgets::BindNumberBox(self, other, Num(Slot(editor, instance::GlobalWindYBox)), Num(Global(global::WindY)), 3, &v))
    Global(global::WindY) = v;
  const bool follow = Gt(SlotOf(Tgt(Slot(editor, instance::IsGameCameraBox)), instance::Value), 0.5);
  // Written in every step, so a change of PlayerDoll reaches the cameras at once. Inside the loop
  // self is the camera, which is why the box is read through the saved editor pointer beforehand.
  for (With c(self, other, object::objCamera); c; c.Next())
    Slot(*self, instance::TARGET) = follow ? Num(Global(global::PlayerDoll)) : noone;
}

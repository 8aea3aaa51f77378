// The stage editor's controller: the editing state of one visit to the
// editor and the windows it builds (the Launcher shown, the three tool
// windows hidden until their Launcher button opens them).
#include "Stage/Stage_Common.h"
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

namespace {

// A button of the Launcher with its caption; x moves on by 36.
double LauncherButton(CObjInstance** self, CObjInstance** other, double launcher, double* x, double y,
                      const char* caption) {
  const double button = widgets::CreateUIElement(self, other, object::objButton, launcher, *x, y, 32, 24);
  *x += 36;
  const double label = widgets::CreateUIElement(self, other, object::objLabel, button, 4, 4, 0, 0);
  SlotOf(label, instance::Text) = caption;
  return button;
}

// A hidden tool window at (at, at) with a title.
double ToolWindow(double at, double width, double height, const char* title) {
  const double window = Create(at, at, object::objWindow);
  SlotOf(window, instance::Width) = width;
  SlotOf(window, instance::Height) = height;
  SlotOf(window, instance::Title) = title;
  SlotOf(window, instance::Available) = 0;
  return window;
}

}  // namespace

CVX_EVENT(objMapEditor, Create, 0) {
  CObjInstance* me = *self;
  // 1-4. Nothing selected, nothing copied, no handle held, both kinds shown.
  Slot(me, instance::VisibleWindow) = 1;
  Slot(me, instance::SaveFlag) = 1;
  Slot(me, instance::OverlapIndex) = 0;
  Slot(me, instance::MouseMovedAfterClick) = 0;
  Slot(me, instance::RotateHandleObj) = noone;
  Slot(me, instance::RotateHandleX) = c_NULL;
  Slot(me, instance::RotateHandleY) = c_NULL;
  Slot(me, instance::ScaleHandleObj) = noone;
  Slot(me, instance::ScaleHandleX) = c_NULL;
  Slot(me, instance::ScaleHandleY) = c_NULL;
  Slot(me, instance::CopyBuffer) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::CopyOffsetX) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::CopyOffsetY) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::IsShowBlock) = 1;
  Slot(me, instance::IsShowTile) = 1;
  Slot(me, instance::SelectedObject) = Builtin(self, other, vxf_ds_list_create);
  // 5. The stage chosen before the room started.
  Slot(me, instance::EditTarget) = Call(cvx_Script_loadMapData, self, other, Global(global::LoadMapData));
  if (Eq(Slot(me, instance::EditTarget), noone)) Builtin(self, other, vxf_show_error, "mapdata is not found.", 1);
  // 6.
  Slot(me, instance::RoomInfoWindow_LocalVisible) = 0;
  Slot(me, instance::MapPartsInfoWindow_LocalVisible) = 0;
  Slot(me, instance::MapSpriteListWindow_LocalVisible) = 0;
  // 7. The Launcher: three buttons, the global wind row, the camera row.
  const double launcher = Create(16, 16, object::objWindow);
  SlotOf(launcher, instance::Width) = 160;
  SlotOf(launcher, instance::Height) = 96;
  SlotOf(launcher, instance::Title) = "Launcher";
  double x = 8, y = 24;
  Slot(me, instance::MapRoomInfoButton) = LauncherButton(self, other, launcher, &x, y, "背景");
  Slot(me, instance::MapDetailInfoButton) = LauncherButton(self, other, launcher, &x, y, "詳細");
  Slot(me, instance::MapSpriteListButton) = LauncherButton(self, other, launcher, &x, y, "画像");
  x = 8;
  y += 32;
  double label = widgets::CreateUIElement(self, other, object::objLabel, launcher, x, y, 4, 4);
  SlotOf(label, instance::Text) = "グローバル風";
  y += 20;
  Slot(me, instance::GlobalWindXBox) = widgets::CreateUIElement(self, other, object::objInputBox, label, 64, 0, 32);
  Slot(me, instance::GlobalWindYBox) = widgets::CreateUIElement(self, other, object::objInputBox, label, 100, 0, 32);
  for (int32_t box : {instance::GlobalWindXBox, instance::GlobalWindYBox})
    widgets::SetRange(Num(Slot(me, box)), stage::kWindRange.lo, stage::kWindRange.hi);
  label = widgets::CreateUIElement(self, other, object::objLabel, launcher, x, y);
  SlotOf(label, instance::Text) = "ゲームカメラ";
  Slot(me, instance::IsGameCameraBox) = widgets::CreateUIElement(self, other, object::objCheckBox, label, 72, 0);
  // 8. The image list.
  const double images = ToolWindow(50, 282, 100, "画像リスト");
  const double list = Create(10, 20, object::objMapSpriteList);
  SlotOf(list, instance::Parent) = images;
  SlotOf(list, instance::Width) = 265;
  Slot(me, instance::MapSpriteList) = list;
  Slot(me, instance::MapSpriteListWindow) = images;
  // 9. Element details (created with height 0).
  Slot(me, instance::MapPartsInfoWindow) = ToolWindow(82, 380, 0, "MapParts Information");
  SlotOf(Create(5, 20, object::objMapDetailWindow), instance::Parent) = Slot(me, instance::MapPartsInfoWindow);
  // 10. Room information.
  const double room = ToolWindow(114, 456, 464, "Room Information");
  SlotOf(Create(5, 20, object::objMapRoomInfo), instance::Parent) = room;
  Slot(me, instance::RoomInfoWindow) = room;
}

// The rig editor's controller: its set-up when rmDollEditor starts (the two
// rig prompts, the per-rig selection, the camera's target, the clipboard and
// the four windows) and what it frees when the room ends.
#include "Files/Files_Rig.h"
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;

// The rig folders lie under the data root, outside the runner's own file
// area: the file-system extension answers for them.
VX_USE_EXTENSION(FS_directory_exists);

namespace {

// Asks for a rig folder name until a rig is made or the answer is empty;
// the rig's id or noone. A name that would leave the rigs' folder is asked
// again, as a missing folder is.
double PromptRig(CObjInstance** self, CObjInstance** other, const char* prompt, int32_t nameSlot, double x, double y) {
  CObjInstance* me = *self;
  for (;;) {
    Slot(me, nameSlot) = Builtin(self, other, vxf_get_string, prompt, "");
    if (Eq(Slot(me, nameSlot), "")) return noone;
    if (!files::PlainName(files::Text(Slot(me, nameSlot)))) continue;
    Local dir = Add(Add(Global(global::rootDir), "/data/Doll/"), Slot(me, nameSlot));
    if (!Truth(Ext(self, other, vxe_FS_directory_exists, dir))) continue;
    Local made = Call(cvx_Script_createDollInstance, self, other, x, y, Local(Slot(me, nameSlot)));
    if (Gt(made, 0.5)) return Num(made);
  }
}

double Window(double x, double y, double width, const char* title) {
  double id = Create(x, y, object::objWindow);
  SlotOf(id, instance::Width) = width;
  SlotOf(id, instance::Title) = title;
  return id;
}

}  // namespace

CVX_EVENT(objDollEditor, Create, 0) {
  CObjInstance* me = *self;
  // 1-4. Nothing edited yet: noone, not the 0 that names the rig cache.
  Slot(me, instance::isPlay) = 0;
  Slot(me, instance::EditTargetFile) = "";
  Slot(me, instance::EditTargetList) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::EditTargetIndex) = 0;
  Slot(me, instance::EditTarget) = noone;
  Slot(me, instance::MainDoll) = noone;
  Slot(me, instance::BindDoll) = noone;
  // 5-6. The main rig, then the bound rig; the bound rig is edited when it is
  // the only one.
  Slot(me, instance::MainDoll) = PromptRig(self, other, "MainName", instance::MainName, 492, 224);
  if (Gt(Slot(me, instance::MainDoll), 0.5)) {
    Builtin(self, other, vxf_ds_list_add, Local(Slot(me, instance::EditTargetList)), Local(Slot(me, instance::MainDoll)));
    Slot(me, instance::EditTarget) = Slot(me, instance::MainDoll);
  }
  Slot(me, instance::BindDoll) = PromptRig(self, other, "BindName", instance::BindName, 392, 224);
  if (Gt(Slot(me, instance::BindDoll), 0.5)) {
    Builtin(self, other, vxf_ds_list_add, Local(Slot(me, instance::EditTargetList)), Local(Slot(me, instance::BindDoll)));
    if (!Gt(Slot(me, instance::MainDoll), 0.5)) Slot(me, instance::EditTarget) = Slot(me, instance::BindDoll);
  }
  // 7. One selection per rig.
  for (double i = 0; i < rigeditor::ListSize(self, other, Slot(me, instance::EditTargetList)); ++i) {
    Elem(Slot(me, instance::EditMotNum), i) = 0;
    Elem(Slot(me, instance::EditKeyNum), i) = 0;
    Elem(Slot(me, instance::EditPartNum), i) = 0;
  }
  // 8. The camera follows the edited rig.
  for (With w(self, other, object::objCamera); w; w.Next()) Slot(*self, instance::TARGET) = Slot(*other, instance::EditTarget);
  // 9. The clipboard, empty.
  Slot(me, instance::Clipboard) = Create(Num(Var(me, vxv_x)), Num(Var(me, vxv_y)), object::objDollData);
  SlotOf(Slot(me, instance::Clipboard), instance::isCopy) = 0;
  SlotOf(Slot(me, instance::Clipboard), instance::CopyCount) = 0;
  // 10. Display switches.
  Slot(me, instance::isRec) = 0;
  Slot(me, instance::recSurface) =
      Builtin(self, other, vxf_surface_create, Local(Var(me, vxv_view_wview, 0)), Local(Var(me, vxv_view_hview, 0)));
  Slot(me, instance::isDisplayBoundary) = 1;
  Slot(me, instance::IsInterpolation) = 0;
  // 11. "Motion Information", on a row cursor: 20, 36, 56, then 80.
  double cursor = 20;
  double info = Window(422, 50, 270, "Motion Information");
  widgets::CreateLabel(self, other, info, 5, cursor, "MotionNum:");
  Slot(me, instance::MotionNumValLabel) = widgets::CreateLabel(self, other, info, 70, cursor, "0");
  widgets::CreateLabel(self, other, info, 100, cursor, "SkipFrame:");
  Slot(me, instance::InputSkipFrame) = widgets::CreateUIElement(self, other, object::objInputBox, info, 155, cursor, 32);
  cursor += 16;
  widgets::CreateLabel(self, other, info, 5, cursor, "KeyFrame:");
  Slot(me, instance::KeyFrameValLabel) = widgets::CreateLabel(self, other, info, 70, cursor, "0");
  widgets::CreateLabel(self, other, info, 100, cursor, "KeyValue:");
  Slot(me, instance::Input) = widgets::CreateUIElement(self, other, object::objInputBox, info, 155, cursor, 32);
  // The step and the skip hold what the motion's base file keeps.
  widgets::SetRange(Num(Slot(me, instance::InputSkipFrame)), files::kSkipRange.lo, files::kSkipRange.hi);
  widgets::SetRange(Num(Slot(me, instance::Input)), files::kStepRange.lo, files::kStepRange.hi);
  Slot(me, instance::AddFrameButton) = widgets::CreateUIElement(self, other, object::objButton, info, 200, cursor, 32);
  widgets::CreateLabel(self, other, Num(Slot(me, instance::AddFrameButton)), 3, 0, "追加");
  cursor += 20;
  widgets::CreateUIElement(self, other, object::objKeyFrameBar, info, 10, cursor, 250);
  cursor += 24;
  SlotOf(info, instance::Height) = cursor;
  // The parts list, the image list and the key-value panel build their rows
  // from EditTarget in their create events.
  double parts = Window(707, 50, 270, "パーツリスト");
  double partsList = Create(10, 20, object::objPartsList);
  SlotOf(partsList, instance::Parent) = parts;
  SlotOf(partsList, instance::Width) = 250;
  double images = Window(985, 50, 282, "画像リスト");
  double imageList = Create(10, 20, object::objDollSpriteList);
  SlotOf(imageList, instance::Parent) = images;
  SlotOf(imageList, instance::Width) = 265;
  double values = Window(422, 150, 240, "Motion Parts Information");
  SlotOf(values, instance::Height) = 320;
  double panel = Create(5, 20, object::objMotionPartsInfo);
  SlotOf(panel, instance::Parent) = values;
}

// Room end: the clipboard (a persistent holder), the rig list and the
// recording surface go with the editor.
CVX_EVENT(objDollEditor, Other, 5) {
  CObjInstance* me = *self;
  for (With w(self, other, Slot(me, instance::Clipboard)); w; w.Next()) Destroy(self);
  Slot(me, instance::Clipboard) = noone;
  if (Truth(Builtin(self, other, vxf_ds_exists, Local(Slot(me, instance::EditTargetList)), 2)))
    Builtin(self, other, vxf_ds_list_destroy, Local(Slot(me, instance::EditTargetList)));
  Slot(me, instance::EditTargetList) = -1;
  if (Truth(Builtin(self, other, vxf_surface_exists, Local(Slot(me, instance::recSurface)))))
    Builtin(self, other, vxf_surface_free, Local(Slot(me, instance::recSurface)));
}

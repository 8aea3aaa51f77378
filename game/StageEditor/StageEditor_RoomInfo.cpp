// The room-information panel (objMapRoomInfo): the stage's size and scroll
// limits and the eight background layers' settings, each box bound to its
// value every step (the focused box writes, the others show).
#include <cmath>

#include "Stage/Stage_Common.h"
#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int kLayers = 8;
constexpr double kRowTop = 26, kRowPitch = 52;

using widgets::CreateUIElement;
double Label(CObjInstance** self, CObjInstance** other, double parent, double x, double y, double w,
             const char* text) {
  return widgets::CreateLabel(self, other, parent, x, y, text, w, 14);
}

bool Focused(const Tgt& box) { return Gt(SlotOf(box, instance::isFocus), 0.5); }
// The focused box writes once its text was edited (a check box at once);
// "12abc" reads 12 and an emptied box 0.
bool Writes(const Tgt& box, bool check) { return Focused(box) && (check || Truth(SlotOf(box, instance::Edited))); }
double RealOf(CObjInstance** self, CObjInstance** other, const Tgt& box) {
  return Num(Builtin(self, other, vxf_real, SlotOf(box, instance::Value)));
}

// A per-layer setting: the box array of the panel, and where its value lives.
struct LayerBinding {
  int32_t boxes;
  int32_t global;           // a per-layer global array of the game, or -1
  const LinkName* builtin;  // a background built-in, when global is -1
  bool check;       // a check box: the number itself is shown
  stage::FieldRange range;  // what the stage file holds of it (check boxes: unused)
};
const LayerBinding kLayerBindings[] = {
    {instance::PosXBox, global::background_offsetx, nullptr, false, stage::kBackOffsetRange},
    {instance::PosYBox, global::background_offsety, nullptr, false, stage::kBackOffsetRange},
    {instance::SpdXBox, -1, &vxv_background_hspeed, false, stage::kBackScaleRange},
    {instance::SpdYBox, -1, &vxv_background_vspeed, false, stage::kBackScaleRange},
    {instance::VisBox, -1, &vxv_background_visible, true, {}},
    {instance::ScaleXBox, -1, &vxv_background_xscale, false, stage::kBackScaleRange},
    {instance::ScaleYBox, -1, &vxv_background_yscale, false, stage::kBackScaleRange},
    {instance::WrapXBox, -1, &vxv_background_htiled, true, {}},
    {instance::WrapYBox, -1, &vxv_background_vtiled, true, {}},
    {instance::ForeBox, -1, &vxv_background_foreground, true, {}},
    {instance::ScrollXBox, global::background_scrollx, nullptr, false, stage::kBackScrollRange},
    {instance::ScrollYBox, global::background_scrolly, nullptr, false, stage::kBackScrollRange},
};

// The stage's own fields and their boxes.
struct StageBinding {
  int32_t box, field;
  stage::FieldRange range;
};
constexpr StageBinding kStage[] = {
    {instance::RoomSizeXBox, instance::StageWidth, stage::kStageSizeRange},
    {instance::RoomSizeYBox, instance::StageHeight, stage::kStageSizeRange},
    {instance::ScrollLimitXMinBox, instance::ScrollLimitXMin, stage::kScrollLimitRange},
    {instance::ScrollLimitXMaxBox, instance::ScrollLimitXMax, stage::kScrollLimitRange},
    {instance::ScrollLimitYMinBox, instance::ScrollLimitYMin, stage::kScrollLimitRange},
    {instance::ScrollLimitYMaxBox, instance::ScrollLimitYMax, stage::kScrollLimitRange},
};

double LayerValue(CObjInstance* me, const LayerBinding& b, int i) {
  if (b.global < 0) return Num(Var(me, *b.builtin, i));
  const ScriptValue& a = Global(b.global);
  if (a.Kind() != VALUE_ARRAY || i >= Num(Builtin(&me, &me, vxf_array_length_1d, a))) return 0;
  return Num(Read(a, i));
}
void SetLayerValue(CObjInstance* me, const LayerBinding& b, int i, double v) {
  if (b.global < 0) Var(me, *b.builtin, i) = v;
  else Elem(Global(b.global), i) = v;
}

// The image number of layer i: the focused box picks the stage's
// background by its place in the list; a number outside the list is
// refused (said when the box commits it).
void ImageNumber(CObjInstance** self, CObjInstance** other, CObjInstance* me, CObjInstance* data, int i,
                 const Local& thumbs) {
  const Tgt box = Read(Slot(me, instance::ImageBox), i);
  const Local image = Read(Slot(me, instance::Image), i);
  if (!stageeditor::Live(Num(Local(Read(Slot(me, instance::ImageBox), i))))) return;
  const Local backs = data ? Local(Slot(data, instance::BackSpriteData)) : Local(-1.0);
  const double n = data ? stageeditor::ListSize(self, other, backs) : 0;
  const double boxId = Num(Local(Read(Slot(me, instance::ImageBox), i)));
  const double v = RealOf(self, other, box);
  const bool valid = n > 0 && v >= 0 && v < n;
  // A committed number outside the list (Enter, or the focus leaving) is
  // said once; the layer keeps its image.
  // With no background in the list there is no range to name.
  if (!valid && widgets::BoxCommitted(boxId)) {
    if (n > 0) Builtin(self, other, vxf_show_message, Add(Add("画像番号は 0 から ", Str(n - 1)), " までです。"));
    else Builtin(self, other, vxf_show_message, "背景画像がありません。");
  }
  if (Focused(box)) {
    if (!Truth(SlotOf(box, instance::Edited)) || !valid) return;
    const double at = std::trunc(v);
    if (at < stageeditor::ListSize(self, other, thumbs))
      Call(cvx_Script_setImageThumb, self, other, image, stageeditor::ListAt(self, other, thumbs, at), c_NULL);
    Var(me, vxv_background_index, i) = stageeditor::ListAt(self, other, backs, at);
    Var(me, vxv_background_visible, i) = 1;
    return;
  }
  const double k = n > 0 ? Num(Builtin(self, other, vxf_ds_list_find_index, backs, Var(me, vxv_background_index, i))) : -1;
  if (k < 0) return;
  SlotOf(box, instance::Value) = k;
  if (k < stageeditor::ListSize(self, other, thumbs))
    Call(cvx_Script_setImageThumb, self, other, image, stageeditor::ListAt(self, other, thumbs, k), c_NULL);
}

}  // namespace

CVX_EVENT(objMapRoomInfo, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  const double id = me->id;
  namespace iv = instance;
  constexpr int32_t kBox = object::objInputBox, kCheck = object::objCheckBox;
  Slot(me, iv::Width) = 0;
  Slot(me, iv::Height) = 0;
  const double size = Label(self, other, id, 4, 6, 80, "ステージサイズ");
  Slot(me, iv::RoomSizeXBox) = CreateUIElement(self, other, kBox, size, 75, 0, 36);
  Slot(me, iv::RoomSizeYBox) = CreateUIElement(self, other, kBox, size, 115, 0, 36);
  const double limits = Label(self, other, Num(Slot(me, iv::RoomSizeYBox)), 50, 0, 80, "スクロール制限");
  const double lx = Label(self, other, limits, 75, 0, 80, "X");
  Slot(me, iv::ScrollLimitXMinBox) = CreateUIElement(self, other, kBox, lx, 16, 0, 36);
  Slot(me, iv::ScrollLimitXMaxBox) = CreateUIElement(self, other, kBox, lx, 56, 0, 36);
  const double ly = Label(self, other, Num(Slot(me, iv::ScrollLimitXMaxBox)), 45, 0, 80, "Y");
  Slot(me, iv::ScrollLimitYMinBox) = CreateUIElement(self, other, kBox, ly, 16, 0, 36);
  Slot(me, iv::ScrollLimitYMaxBox) = CreateUIElement(self, other, kBox, ly, 56, 0, 36);
  for (int i = 0; i < kLayers; ++i) {
    const double y = kRowTop + kRowPitch * i;
    const double base = CreateUIElement(self, other, object::objButton, id, 4, y, 430, 48);
    Elem(Slot(me, iv::BaseButton), i) = base;
    const double frame = CreateUIElement(self, other, object::objButton, base, 4, 4, 40, 40);
    Elem(Slot(me, iv::ImageButton), i) = frame;
    Elem(Slot(me, iv::Image), i) = CreateUIElement(self, other, object::objImage, frame, 0, 0, 40, 40);
    double l = Label(self, other, base, 52, 6, 24, "画像No");
    Elem(Slot(me, iv::ImageBox), i) = CreateUIElement(self, other, kBox, l, 42, 0, 10);
    l = Label(self, other, base, 114, 6, 64, "スクロール率");
    Elem(Slot(me, iv::ScrollXBox), i) = CreateUIElement(self, other, kBox, l, 65, 0, 28);
    Elem(Slot(me, iv::ScrollYBox), i) = CreateUIElement(self, other, kBox, l, 97, 0, 28);
    l = Label(self, other, base, 250, 6, 24, "反復");
    Elem(Slot(me, iv::WrapXBox), i) = CreateUIElement(self, other, kCheck, l, 30, 0);
    Elem(Slot(me, iv::WrapYBox), i) = CreateUIElement(self, other, kCheck, l, 46, 0);
    l = Label(self, other, base, 320, 6, 24, "前面");
    Elem(Slot(me, iv::ForeBox), i) = CreateUIElement(self, other, kCheck, l, 30, 0);
    l = Label(self, other, base, 380, 6, 26, "使用");
    Elem(Slot(me, iv::VisBox), i) = CreateUIElement(self, other, kCheck, l, 30, 0);
    l = Label(self, other, base, 52, 26, 24, "位置");
    Elem(Slot(me, iv::PosXBox), i) = CreateUIElement(self, other, kBox, l, 30, 0, 32);
    Elem(Slot(me, iv::PosYBox), i) = CreateUIElement(self, other, kBox, l, 66, 0, 32);
    l = Label(self, other, base, 156, 26, 26, "速度");
    Elem(Slot(me, iv::SpdXBox), i) = CreateUIElement(self, other, kBox, l, 30, 0, 24);
    Elem(Slot(me, iv::SpdYBox), i) = CreateUIElement(self, other, kBox, l, 60, 0, 24);
    Elem(Slot(me, iv::SpdResetButton), i) =
        widgets::CreateCaptioned(self, other, object::objButton, l, 90, 0, 48, c_NULL, "元に戻す");
    l = Label(self, other, base, 300, 26, 26, "拡大率");
    Elem(Slot(me, iv::ScaleXBox), i) = CreateUIElement(self, other, kBox, l, 40, 0, 24);
    Elem(Slot(me, iv::ScaleYBox), i) = CreateUIElement(self, other, kBox, l, 70, 0, 24);
    for (const LayerBinding& b : kLayerBindings)
      if (!b.check) widgets::SetRange(Num(Local(Read(Slot(me, b.boxes), i))), b.range.lo, b.range.hi);
  }
  // Each box holds what the stage file keeps of its field: a width of -100
  // or a limit past the file's field is refused as it is typed.
  for (const StageBinding& b : kStage) widgets::SetRange(Num(Slot(me, b.box)), b.range.lo, b.range.hi);
}

CVX_EVENT(objMapRoomInfo, Step, 0) {
  CObjInstance* me = *self;
  CObjInstance* data = stageeditor::Live(SlotOf(object::objMapEditor, instance::EditTarget));
  if (data) {
    for (const StageBinding& b : kStage) {
      const Tgt box = Slot(me, b.box);
      if (!stageeditor::Live(Num(Local(Slot(me, b.box))))) continue;
      if (Writes(box, false)) {
        if (widgets::InRange(box.id, RealOf(self, other, box))) Slot(data, b.field) = RealOf(self, other, box);
      } else if (!Focused(box)) {
        SlotOf(box, instance::Value) = Slot(data, b.field);
      }
    }
  }
  const Local thumbs = SlotOf(object::objMapSpriteList, instance::BackgroundAsSpriteList);
  for (int i = 0; i < kLayers; ++i) {
    ImageNumber(self, other, me, data, i, thumbs);
    for (const LayerBinding& b : kLayerBindings) {
      const Local id = Read(Slot(me, b.boxes), i);
      if (!stageeditor::Live(id)) continue;
      const Tgt box = id;
      if (Writes(box, b.check)) {
        if (b.check || widgets::InRange(box.id, RealOf(self, other, box))) SetLayerValue(me, b, i, RealOf(self, other, box));
      } else if (!Focused(box)) {
        SlotOf(box, instance::Value) = b.check ? Local(LayerValue(me, b, i)) : Str(LayerValue(me, b, i));
      }
    }
    if (Gt(SlotOf(Tgt(Read(Slot(me, instance::SpdResetButton), i)), instance::isClicked), 0.5)) {
      Elem(Global(global::background_spd_offsetx), i) = 0;
      Elem(Global(global::background_spd_offsety), i) = 0;
    }
  }
}

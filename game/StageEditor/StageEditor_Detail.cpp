// The element detail panel (objMapDetailWindow): its rows of boxes, and its
// step as one table of value bindings between the boxes and the first
// selected element, run in order every step; its end step holds tiles at
// their placed positions while "初期位置へ移動" is ticked.
#include <cmath>
#include <limits>
#include <vector>

#include "Stage/Stage_Common.h"
#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

// How a box and an element's field convert into each other.
enum class Kind {
  kFlag,      // check box: the field's number as it is
  kPlain,     // real() in, string() out
  kDecimals,  // real2() in, string2() out, with the binding's decimals
  kLayer,     // a layer number shown for the element's depth
  kBlend,     // check box: ticked for blend mode 1
  kOriginX,   // the x origin of the element's sprite
  kOriginY,   // the y origin
  kCornerRule // not a box: a corner with wind gets a rest and damping
};

constexpr double kEndless = std::numeric_limits<double>::infinity();

struct Binding {
  int32_t box;     // the panel's field holding the box (an array of four when corner >= 0)
  int corner;      // -1, or the corner 0..3 of the box array and of the element's array
  int32_t field;   // the element's own field, or a built-in variable when builtin
  bool builtin;
  Kind kind;
  int decimals;
  stage::FieldRange range = {-kEndless, kEndless};  // what the stage file holds of the field
};

// Every binding in the order the panel's step runs them.
const std::vector<Binding>& Bindings() {
  static const std::vector<Binding> table = [] {
    namespace iv = instance;
    using stage::TilePropertyRange;
    const stage::FieldRange hundredths = TilePropertyRange(100), thousandths = TilePropertyRange(1000);
    std::vector<Binding> t = {
        {iv::IsThroughBox, -1, iv::ThroughFloor, false, Kind::kFlag, 0},
        {iv::PosXBox, -1, iv::PosX, false, Kind::kPlain, 0, stage::kPositionRange},
        {iv::PosYBox, -1, iv::PosY, false, Kind::kPlain, 0, stage::kPositionRange},
        {iv::DrawOrderBox, -1, vxv_depth, true, Kind::kLayer, 0, stage::kLayerRange},
        {iv::RotateBox, -1, iv::Angle, false, Kind::kDecimals, 2, stage::kTurnRange},
        {iv::AnimSpdBox, -1, vxv_image_speed, true, Kind::kDecimals, 3, thousandths},
        {iv::ScaleXBox, -1, vxv_image_xscale, true, Kind::kDecimals, 2, stage::kTurnRange},
        {iv::ScaleYBox, -1, vxv_image_yscale, true, Kind::kDecimals, 2, stage::kTurnRange},
        {iv::SpeedXBox, -1, iv::SpdH, false, Kind::kDecimals, 2, hundredths},
        {iv::SpeedYBox, -1, iv::SpdV, false, Kind::kDecimals, 2, hundredths},
        {iv::RepeatXBox, -1, iv::RepeatH, false, Kind::kFlag, 0},
        {iv::RepeatYBox, -1, iv::RepeatV, false, Kind::kFlag, 0},
        {iv::ScrollXBox, -1, iv::ScrollX, false, Kind::kDecimals, 2, hundredths},
        {iv::ScrollYBox, -1, iv::ScrollY, false, Kind::kDecimals, 2, hundredths},
        {iv::SlowRateBox, -1, iv::SlowRate, false, Kind::kDecimals, 3, thousandths},
        {iv::IsLocalWindBox, -1, iv::IsLocalWind, false, Kind::kFlag, 0},
        {iv::IsGlobalWindBox, -1, iv::IsGlobalWind, false, Kind::kFlag, 0},
    };
    for (int c = 0; c < 4; ++c) {
      t.push_back({iv::WindRateBox, c, iv::WindTransAnimRate, false, Kind::kDecimals, 3, thousandths});
      t.push_back({iv::WindRestBox, c, iv::WindTransAnimRest, false, Kind::kDecimals, 3, thousandths});
      t.push_back({iv::WindDumpBox, c, iv::WindTransAnimDump, false, Kind::kDecimals, 3, thousandths});
      t.push_back({iv::WindRandBox, c, iv::WindTransAnimRand, false, Kind::kDecimals, 3, thousandths});
      t.push_back({-1, c, 0, false, Kind::kCornerRule, 0});
    }
    const std::vector<Binding> last = {
        {iv::WindRotRateBox, -1, iv::WindRotAnimRate, false, Kind::kDecimals, 3, thousandths},
        {iv::WindRotRestBox, -1, iv::WindRotAnimRest, false, Kind::kDecimals, 3, thousandths},
        {iv::WindRotDumpBox, -1, iv::WindRotAnimDump, false, Kind::kDecimals, 3, thousandths},
        {iv::WindRotRandBox, -1, iv::WindRotAnimRand, false, Kind::kDecimals, 3, thousandths},
        {iv::ParentBindRateBox, -1, iv::ParentBendRate, false, Kind::kDecimals, 3, thousandths},
        {iv::IsAddBlendModeBox, -1, iv::BlendMode, false, Kind::kBlend, 0},
        {iv::RotPosXBox, -1, 0, false, Kind::kOriginX, 0},
        {iv::RotPosYBox, -1, 0, false, Kind::kOriginY, 0},
    };
    t.insert(t.end(), last.begin(), last.end());
    return t;
  }();
  return table;
}

// The box of a binding (a widget id), or -4.
double BoxOf(CObjInstance* panel, const Binding& b) {
  if (b.corner < 0) return Num(Slot(panel, b.box));
  const ScriptValue& a = Slot(panel, b.box);
  if (a.Kind() != VALUE_ARRAY) return noone;
  return Num(Read(a, b.corner));
}

// An element's field of a binding as a number (0 where it has none).
double FieldOf(CObjInstance* el, const Binding& b) {
  if (b.builtin) return Num(Var(el, b.field));
  const ScriptValue& v = Slot(el, b.field);
  if (b.corner < 0) return v.Kind() == VALUE_UNDEFINED ? 0 : Num(v);
  if (v.Kind() != VALUE_ARRAY || b.corner >= Num(Builtin(&el, &el, vxf_array_length_1d, v))) return 0;
  return Num(Read(v, b.corner));
}

void SetField(CObjInstance* el, const Binding& b, double value) {
  if (b.builtin) Var(el, b.field) = value;
  else if (b.corner < 0) Slot(el, b.field) = value;
  else Elem(Slot(el, b.field), b.corner) = value;
}

bool Focused(const Tgt& box) { return Gt(SlotOf(box, instance::isFocus), 0.5); }
// An input box whose text was edited since it got the focus: its text is
// what the user means (a click into a box alone changes nothing).
bool Typed(const Tgt& box) { return Focused(box) && Truth(SlotOf(box, instance::Edited)); }
double RealOf(CObjInstance** self, CObjInstance** other, const Tgt& box) {
  return Num(Builtin(self, other, vxf_real, SlotOf(box, instance::Value)));
}

// A corner whose wind rate is above 0 gets a rest and a damping of 0.1
// where they are 0.
void CornerRule(CObjInstance* el, int c) {
  const Binding rate{0, c, instance::WindTransAnimRate, false, Kind::kCornerRule, 0};
  if (!(FieldOf(el, rate) > 1e-10)) return;
  for (int32_t f : {instance::WindTransAnimRest, instance::WindTransAnimDump}) {
    const Binding b{0, c, f, false, Kind::kCornerRule, 0};
    if (std::fabs(FieldOf(el, b)) <= 1e-10) SetField(el, b, 0.1);
  }
}

void Run(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* el, const Binding& b) {
  if (b.kind == Kind::kCornerRule) {
    CornerRule(el, b.corner);
    return;
  }
  CObjInstance* boxInst = stageeditor::Live(BoxOf(panel, b));
  if (!boxInst) return;
  const Tgt box = double(boxInst->id);
  const Local sprite = Var(el, vxv_sprite_index);
  double v = 0;
  switch (b.kind) {
    case Kind::kFlag:
      if (Focused(box)) SetField(el, b, RealOf(self, other, box));
      else SlotOf(box, instance::Value) = b.builtin ? Local(Var(el, b.field)) : Local(Slot(el, b.field));
      break;
    case Kind::kPlain:
      if (Typed(box) && widgets::InRange(box.id, RealOf(self, other, box))) SetField(el, b, RealOf(self, other, box));
      else if (!Focused(box)) SlotOf(box, instance::Value) = Str(FieldOf(el, b));
      break;
    case Kind::kDecimals:
      if (widgets::BindNumberBox(self, other, boxInst->id, FieldOf(el, b), b.decimals, &v)) SetField(el, b, v);
      break;
    case Kind::kLayer:
      // The layer the element is saved on; typing moves it there.
      if (Typed(box) && widgets::InRange(box.id, RealOf(self, other, box))) {
        v = RealOf(self, other, box);
        Slot(el, instance::Layer) = v;
        Var(el, vxv_depth) = Call(cvx_Script_layer_to_depth, self, other, v);
      } else if (!Focused(box)) {
        const ScriptValue& kept = Slot(el, instance::Layer);
        SlotOf(box, instance::Value) = kept.Kind() != VALUE_UNDEFINED
                                           ? Local(kept)
                                           : Call(cvx_Script_depth_to_layer, self, other, Var(el, vxv_depth));
      }
      break;
    case Kind::kBlend:
      if (Focused(box)) Slot(el, instance::BlendMode) = Gt(SlotOf(box, instance::Value), 0.5) ? 1 : 0;
      else SlotOf(box, instance::Value) = std::fabs(FieldOf(el, b) - 1) < 1e-10 ? 1 : 0;
      break;
    case Kind::kOriginX:
    case Kind::kOriginY: {
      const bool x = b.kind == Kind::kOriginX;
      if (Typed(box)) {
        const double ox = x ? RealOf(self, other, box) : Num(Builtin(self, other, vxf_sprite_get_xoffset, sprite));
        const double oy = x ? Num(Builtin(self, other, vxf_sprite_get_yoffset, sprite)) : RealOf(self, other, box);
        Builtin(self, other, vxf_sprite_set_offset, sprite, ox, oy);
      } else if (!Focused(box)) {
        SlotOf(box, instance::Value) = Builtin(self, other, x ? vxf_sprite_get_xoffset : vxf_sprite_get_yoffset, sprite);
      }
      break;
    }
    case Kind::kCornerRule:
      break;
  }
}

using widgets::CreateUIElement;

// A captioned row: the label at (x, y) in the panel; its boxes follow.
struct Field {
  int32_t slot;
  int32_t object;
  double x, width;
};
void RowOf(CObjInstance** self, CObjInstance** other, CObjInstance* panel, double x, double y, const char* caption,
           std::initializer_list<Field> fields) {
  const double label = widgets::CreateLabel(self, other, panel->id, x, y, caption);
  for (const Field& f : fields) Slot(panel, f.slot) = CreateUIElement(self, other, f.object, label, f.x, 0, f.width);
}

}  // namespace

int stageeditor::DetailBindingCount() { return int(Bindings().size()); }

CVX_EVENT(objMapDetailWindow, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  namespace iv = instance;
  constexpr int32_t kBox = object::objInputBox, kCheck = object::objCheckBox;
  constexpr double kDefault = c_NULL;
  Slot(me, iv::Width) = 0;
  Slot(me, iv::Height) = 0;
  double x = 8, y = 6;
  Slot(me, iv::ImageButton) = CreateUIElement(self, other, object::objButton, me->id, x, y, 160, 120);
  Slot(me, iv::Image) = CreateUIElement(self, other, object::objImage, Num(Slot(me, iv::ImageButton)), 0, 0);
  y += 130;
  RowOf(self, other, me, x, y, "回転基準位置(共通)", {{iv::RotPosXBox, kBox, 108, 24}, {iv::RotPosYBox, kBox, 136, 24}});
  y += 24;
  RowOf(self, other, me, x, y, "速度", {{iv::SpeedXBox, kBox, 90, 28}, {iv::SpeedYBox, kBox, 122, 28}});
  y += 20;
  RowOf(self, other, me, x, y, "画面外でリピート",
        {{iv::RepeatXBox, kCheck, 90, kDefault}, {iv::RepeatYBox, kCheck, 106, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "初期位置へ移動", {{iv::InitOffsetBox, kCheck, 90, kDefault}});
  y += 30;
  RowOf(self, other, me, x, y, "親子しなり", {{iv::ParentBindRateBox, kBox, 72, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "加算合成", {{iv::IsAddBlendModeBox, kCheck, 72, kDefault}});
  y += 20;
  x += 170;
  y = 6;
  RowOf(self, other, me, x, y, "下抜け", {{iv::IsThroughBox, kCheck, 72, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "位置", {{iv::PosXBox, kBox, 72, 24}, {iv::PosYBox, kBox, 100, 24}});
  y += 20;
  RowOf(self, other, me, x, y, "描画順", {{iv::DrawOrderBox, kBox, 72, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "角度", {{iv::RotateBox, kBox, 72, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "アニメ速度", {{iv::AnimSpdBox, kBox, 72, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "拡大率", {{iv::ScaleXBox, kBox, 72, 28}, {iv::ScaleYBox, kBox, 104, 28}});
  y += 20;
  RowOf(self, other, me, x, y, "スクロール率", {{iv::ScrollXBox, kBox, 72, 28}, {iv::ScrollYBox, kBox, 104, 28}});
  y += 24;
  RowOf(self, other, me, x, y, "ローカル風", {{iv::IsLocalWindBox, kCheck, 72, kDefault}});
  RowOf(self, other, me, x + 96, y, "グローバル風", {{iv::IsGlobalWindBox, kCheck, 72, kDefault}});
  y += 20;
  RowOf(self, other, me, x, y, "アニメ速度", {{iv::SlowRateBox, kBox, 72, 28}});
  y += 32;
  static const char* const kCorners[] = {"風左上", "風右上", "風左下", "風右下"};
  static const char* const kHeads[] = {"割合", "復元", "減衰", "散乱"};
  const int32_t columns[] = {iv::WindRateBox, iv::WindRestBox, iv::WindDumpBox, iv::WindRandBox};
  for (int i = 0; i < 4; ++i) {
    const double label = widgets::CreateLabel(self, other, me->id, x, y, kCorners[i]);
    for (int c = 0; c < 4; ++c) Elem(Slot(me, columns[c]), i) = CreateUIElement(self, other, kBox, label, 48 + 32 * c, 0, 28);
    if (i == 0)
      for (int c = 0; c < 4; ++c)
        widgets::CreateLabel(self, other, Num(Read(Slot(me, columns[c]), 0)), 0, -16, kHeads[c]);
    y += 20;
  }
  RowOf(self, other, me, x, y, "風回転",
        {{iv::WindRotRateBox, kBox, 48, 28}, {iv::WindRotRestBox, kBox, 80, 28}, {iv::WindRotDumpBox, kBox, 112, 28},
         {iv::WindRotRandBox, kBox, 144, 28}});
  // Each box holds what the stage file keeps of its field.
  for (const Binding& b : Bindings())
    if (b.kind != Kind::kCornerRule && std::isfinite(b.range.lo)) widgets::SetRange(BoxOf(me, b), b.range.lo, b.range.hi);
  for (With e(self, other, object::objMapEditor); e; e.Next())
    SlotOf(Tgt(Slot(*self, iv::MapPartsInfoWindow)), iv::Height) = y + 40;
  Slot(me, iv::PreSelectedObject) = noone;
}

CVX_EVENT(objMapDetailWindow, Step, 0) {
  CObjInstance* me = *self;
  const Tgt image = Slot(me, instance::Image);
  SlotOf(image, instance::Sprite) = sprite::sprNULL;
  // The first selected element, while it exists.
  double shown = noone;
  const Local list = SlotOf(object::objMapEditor, instance::SelectedObject);
  if (stageeditor::ListSize(self, other, list) > 0) shown = Num(stageeditor::ListAt(self, other, list, 0));
  CObjInstance* el = stageeditor::Live(shown);
  if (!el || !Exists(self, other, shown)) el = nullptr, shown = noone;
  // Another element: no box keeps the focus, so nothing typed for one
  // element reaches the next.
  if (!Eq(Local(shown), Slot(me, instance::PreSelectedObject)))
    for (const Binding& b : Bindings())
      if (CObjInstance* box = b.kind == Kind::kCornerRule ? nullptr : stageeditor::Live(BoxOf(me, b)))
        Slot(box, instance::isFocus) = 0;
  if (el) {
    // The thumbnail: the longer side no longer than the button's shorter
    // side nor the sprite's own shorter side.
    const Local sprite = Var(el, vxv_sprite_index);
    if (!Eq(sprite, 0)) {
      const Tgt button = Slot(me, instance::ImageButton);
      const double b = std::min(Num(SlotOf(button, instance::Height)), Num(SlotOf(button, instance::Width)));
      const double m = std::min(Num(Builtin(self, other, vxf_sprite_get_width, sprite)),
                                Num(Builtin(self, other, vxf_sprite_get_height, sprite)));
      Call(cvx_Script_setImageThumb, self, other, Local(Slot(me, instance::Image)), sprite, std::min(b, m));
    }
    for (const Binding& b : Bindings()) Run(self, other, me, el, b);
  }
  Slot(me, instance::PreSelectedObject) = shown;
}

CVX_EVENT(objMapDetailWindow, Step, 2) {
  if (!(Num(Builtin(self, other, vxf_real, SlotOf(Tgt(Slot(*self, instance::InitOffsetBox)), instance::Value))) > 0.5))
    return;
  for (With t(self, other, object::objTile); t; t.Next()) {
    Slot(*self, instance::SpdOffsetX) = 0;
    Slot(*self, instance::SpdOffsetY) = 0;
  }
}

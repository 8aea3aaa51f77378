// The key-frame value panel (objMotionPartsInfo): the 27 key values of the
// selected part at the current key frame, one widget each, the part's
// thumbnail and number, and the template commands. It follows the editor's
// selection itself and drops the input focus when the selection changes
// (unless Shift is held).
#include "Files/Files_Rig.h"
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

VX_USE_EXTENSION(FS_file_exists);

namespace {

constexpr int32_t kPanel = -1;     // the panel itself
constexpr int32_t kPrevious = -2;  // the widget made just before
constexpr double D = c_NULL;        // the widget's own size

struct Widget {
  int32_t field;  // the panel field that keeps it, -1 for none
  int32_t object;
  int32_t parent;  // kPanel, kPrevious or the field of a widget made earlier
  double x, y, w, h;
  const char* text;  // a label's text
};

using namespace instance;
constexpr int32_t B = object::objButton, L = object::objLabel, I = object::objInputBox, C = object::objCheckBox,
                  G = object::objImage;

// The 66 widgets in creation order: value column at 64, rows 16 apart, the
// template row followed by a free line.
const Widget kWidgets[] = {
    {ImageButton, B, kPanel, 135, 10, 48, 48, nullptr},
    {Image, G, ImageButton, 0, 0, D, D, nullptr},
    {PartsNumLabel, L, ImageButton, 0, -15, D, D, "No:-"},
    {AngleButton, B, kPanel, 0, 0, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "角度"},
    {AngleBox, I, kPanel, 64, 0, D, D, nullptr},
    {PosButton, B, kPanel, 0, 16, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "位置"},
    {PosXBox, I, kPanel, 64, 16, 24, D, nullptr},
    {PosYBox, I, kPanel, 94, 16, 24, D, nullptr},
    {DrawOrderButton, B, kPanel, 0, 32, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "描画順"},
    {DrawOrderBox, I, kPanel, 64, 32, D, D, nullptr},
    {AnimIndButton, B, kPanel, 0, 48, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "アニメコマNo."},
    {AnimIndBox, I, kPanel, 64, 48, D, D, nullptr},
    {AnimSpdButton, B, kPanel, 0, 64, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "アニメ速度"},
    {AnimSpdBox, I, kPanel, 64, 64, D, D, nullptr},
    {BlurButton, B, kPanel, 0, 80, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "ブラー精度"},
    {BlurBox, I, kPanel, 64, 80, D, D, nullptr},
    {ScaleButton, B, kPanel, 0, 96, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "拡大"},
    {ScaleX1Box, I, kPanel, 64, 96, 24, D, nullptr},
    {ScaleY1Box, I, kPanel, 94, 96, 24, D, nullptr},
    {ScaleX2Box, I, kPanel, 128, 96, 24, D, nullptr},
    {ScaleY2Box, I, kPanel, 158, 96, 24, D, nullptr},
    {ScaleX3Box, I, kPanel, 64, 112, 24, D, nullptr},
    {ScaleY3Box, I, kPanel, 94, 112, 24, D, nullptr},
    {ScaleX4Box, I, kPanel, 128, 112, 24, D, nullptr},
    {ScaleY4Box, I, kPanel, 158, 112, 24, D, nullptr},
    {ScaleAccuracyButton, B, kPanel, 0, 128, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "変形精度"},
    {ScaleAccuracyBox, I, kPanel, 64, 128, D, D, nullptr},
    {IsApplyTemplateButton, B, kPanel, 0, 144, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "テンプレ適用"},
    {IsApplyTemplateBox, C, kPanel, 64, 144, D, D, nullptr},
    {ApplyTemplateButton, B, IsApplyTemplateBox, 32, 0, 32, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "適用"},
    {AllApplyTemplateButton, B, ApplyTemplateButton, 48, 0, 32, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "全適用"},
    {IsRagDollButton, B, kPanel, 0, 176, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "ラグドール"},
    {IsRagDollBox, C, kPanel, 64, 176, D, D, nullptr},
    {RDMaxMinAngleButton, B, kPanel, 0, 192, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "角度制限"},
    {RDMinAngleBox, I, kPanel, 64, 192, 32, D, nullptr},
    {RDMaxAngleBox, I, kPanel, 100, 192, 32, D, nullptr},
    {RDMinAngleHardBox, I, kPanel, 144, 192, 32, D, nullptr},
    {RDMaxAngleHardBox, I, kPanel, 180, 192, 32, D, nullptr},
    {RDDumpButton, B, kPanel, 0, 208, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "ダンパ係数"},
    {RDDumpBox, I, kPanel, 64, 208, D, D, nullptr},
    {RDFricButton, B, kPanel, 0, 224, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "摩擦係数"},
    {RDFricBox, I, kPanel, 64, 224, D, D, nullptr},
    {RDNormalButton, B, kPanel, 0, 240, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "重力方向"},
    {RDNormalBox, I, kPanel, 64, 240, D, D, nullptr},
    {RDGravButton, B, kPanel, 0, 256, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "重力"},
    {RDGravBox, I, kPanel, 64, 256, D, D, nullptr},
    {RDLenButton, B, kPanel, 0, 272, 60, D, nullptr},
    {-1, L, kPrevious, 0, 0, D, D, "長さ"},
    {RDLenBox, I, kPanel, 64, 272, D, D, nullptr},
};

// The 27 value widgets and their key values, in the order the focus is taken
// and the values are bound.
const std::pair<int32_t, int32_t> kValues[kKeyValues] = {
    {AngleBox, mot_angle},
    {PosXBox, mot_posx},
    {PosYBox, mot_posy},
    {DrawOrderBox, mot_order},
    {AnimIndBox, mot_animInd},
    {AnimSpdBox, mot_animSpd},
    {BlurBox, mot_blur},
    {ScaleX1Box, mot_scaleX1},
    {ScaleY1Box, mot_scaleY1},
    {ScaleX2Box, mot_scaleX2},
    {ScaleY2Box, mot_scaleY2},
    {ScaleX3Box, mot_scaleX3},
    {ScaleY3Box, mot_scaleY3},
    {ScaleX4Box, mot_scaleX4},
    {ScaleY4Box, mot_scaleY4},
    {ScaleAccuracyBox, mot_scaleAccuracy},
    {IsApplyTemplateBox, mot_isApplyTemplate},
    {IsRagDollBox, mot_isRagDoll},
    {RDMinAngleBox, mot_ragDollAngMin},
    {RDMaxAngleBox, mot_ragDollAngMax},
    {RDMinAngleHardBox, mot_ragDollAngMinHard},
    {RDMaxAngleHardBox, mot_ragDollAngMaxHard},
    {RDDumpBox, mot_ragDollDump},
    {RDFricBox, mot_ragDollFric},
    {RDNormalBox, mot_ragDollNormal},
    {RDGravBox, mot_ragDollGrav},
    {RDLenBox, mot_ragDollLen},
};

// The rig's template applied at [m, k] to the parts below part p: its
// direct children, or with all set every part under it.
void ApplyTemplate(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* data, double p, double m,
                   double k, bool all) {
  Local name = Slot(data, instance::DollName);
  Local dir = Add(Literal("/data/Doll/"), name);
  if (!Truth(Ext(self, other, vxe_FS_file_exists, Add(Add(Global(global::rootDir), dir), "/template.dat")))) return;
  const double t = Create(Num(Var(panel, vxv_x)), Num(Var(panel, vxv_y)), object::objDollData);
  for (With w(self, other, t); w; w.Next()) {
    CObjInstance* tp = *self;
    Slot(tp, instance::DollName) = name;  // a refusal names the rig
    Slot(tp, instance::PartsList) = Builtin(self, other, vxf_ds_list_create);
    Slot(tp, instance::SpriteData) = Builtin(self, other, vxf_ds_list_create);
    for (double i = 0; i < ListSize(self, other, Slot(data, instance::PartsList)); ++i)
      Builtin(self, other, vxf_ds_list_add, Local(Slot(tp, instance::PartsList)),
              Create(Num(Var(tp, vxv_x)), Num(Var(tp, vxv_y)), object::objDollData));
    for (double i = 0; i < ListSize(self, other, Slot(data, instance::SpriteData)); ++i)
      Builtin(self, other, vxf_ds_list_add, Local(Slot(tp, instance::SpriteData)), noone);
    Call(cvx_Script_readDollPartData, self, other, Add(dir, "/chrpart.dat"));
    Call(cvx_Script_readMotionListData, self, other, dir, "template.dat");
  }
  // A template whose files were refused (reported) is not applied.
  if (files::Refused(files::Holder(Value_MakeReal(t)))) {
    files::DropHolder(self, other, Value_MakeReal(t), true, {instance::PartsList, instance::SpriteData});
    return;
  }
  Local children = Builtin(self, other, vxf_ds_list_create);
  Call(cvx_Script_getChildPartsIndex, self, other, children, static_cast<double>(data->id), p, all ? 1 : 0);
  Call(cvx_Script_applyTemplateDataToChildParts, self, other, static_cast<double>(data->id), children, t, p, m, k, 0);
  files::DropHolder(self, other, Value_MakeReal(t), true, {instance::PartsList, instance::SpriteData});
}

}  // namespace

CVX_EVENT(objMotionPartsInfo, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::PrePartNum) = 0;
  Slot(me, instance::PreMotNum) = 0;
  Slot(me, instance::PreKeyNum) = 0;
  Slot(me, instance::Width) = 0;
  Slot(me, instance::Height) = 0;
  double previous = me->id;
  for (const Widget& w : kWidgets) {
    const double parent = w.parent == kPanel      ? static_cast<double>(me->id)
                          : w.parent == kPrevious ? previous
                                                  : Num(Slot(me, w.parent));
    const double id = widgets::CreateUIElement(self, other, w.object, parent, w.x, w.y, w.w, w.h);
    if (w.text) SlotOf(id, instance::Text) = w.text;
    if (w.field >= 0) Slot(me, w.field) = id;
    previous = id;
  }
  // Each value box holds what its motion file can keep.
  for (auto [field, slot] : kValues) {
    const files::FieldRange range = files::MotionRange(files::MotionKey(slot));
    widgets::SetRange(Num(Slot(me, field)), range.lo, range.hi);
  }
}

CVX_EVENT(objMotionPartsInfo, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  // 1. The editor's selection and the parts panel's row count.
  CObjInstance* editor = Editor(self, other);
  if (!editor) return;
  const Selection at = Current(editor);
  double rows = -1;
  for (With w(self, other, object::objPartsList); w; w.Next()) rows = ListSize(self, other, Slot(*self, instance::PartInfoButton));
  CObjInstance* data = EditedData(editor);
  // 2. The template commands (one run when both buttons report a click).
  const bool one = Gt(SlotOf(Tgt(Slot(me, instance::ApplyTemplateButton)), instance::isClicked), 0.5);
  const bool all = Gt(SlotOf(Tgt(Slot(me, instance::AllApplyTemplateButton)), instance::isClicked), 0.5);
  if ((one || all) && data && at.Valid()) ApplyTemplate(self, other, me, data, at.part, at.motion, at.key, all);
  // 3. A new selection takes the focus from the value widgets.
  if (!Held(self, other, vxc_vk_shift) && (!Eq(Slot(me, instance::PrePartNum), at.part) || !Eq(Slot(me, instance::PreMotNum), at.motion) ||
                                 !Eq(Slot(me, instance::PreKeyNum), at.key))) {
    for (auto [field, slot] : kValues) SlotOf(Tgt(Slot(me, field)), instance::isFocus) = 0;
  }
  Slot(me, instance::PrePartNum) = at.part;
  Slot(me, instance::PreMotNum) = at.motion;
  Slot(me, instance::PreKeyNum) = at.key;
  // 4. The part's thumbnail, number and values.
  if (!data || !at.Valid() || !(at.part < rows)) return;
  CObjInstance* part = PartHolder(self, other, data, at.part);
  if (!part) return;
  const double sprite = Num(Slot(part, instance::Sprite));
  Tgt image = Slot(me, instance::Image);
  Call(cvx_Script_setImageThumb, self, other, static_cast<double>(image.id), sprite < 0 ? 0 : sprite, 48);
  VarOf(image, vxv_image_index) = ElemOr(Slot(part, instance::mot_animInd), at.motion, at.key, 0);
  SlotOf(Tgt(Slot(me, instance::PartsNumLabel)), instance::Text) = Add(Literal("No:"), Str(at.part));
  for (auto [field, slot] : kValues) {
    Tgt box = Slot(me, field);
    const bool check = Eq(VarOf(box, vxv_object_index), object::objCheckBox);
    if (Gt(SlotOf(box, instance::isFocus), 0.5)) {
      // A box written only once its text was typed in: a click alone never
      // rounds a stored value; a number its file cannot hold is not taken.
      const double typed = Num(Builtin(self, other, vxf_real, Local(SlotOf(box, instance::Value))));
      if (check || (Truth(SlotOf(box, instance::Edited)) && widgets::InRange(static_cast<double>(box.id), typed)))
        Elem(Slot(part, slot), at.motion, at.key) = typed;
    } else if (Has(Slot(part, slot), at.motion, at.key)) {
      SlotOf(box, instance::Value) = Read(Slot(part, slot), at.motion, at.key);
    }
  }
}

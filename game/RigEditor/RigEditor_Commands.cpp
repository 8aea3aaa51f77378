// The rig editor's clipboard of key values (Control+C, Control+V), its draw
// event (mask, posing, outlines) and its flip and scale keys.
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

namespace rigeditor {

// Every part's 27 values at the key frame go into the clipboard's buffers,
// element i for part i; CopyCount remembers how many parts this copy held.
void CopyKeyValues(CObjInstance** self, CObjInstance** other, const Selection& at) {
  CObjInstance* me = *self;
  CObjInstance* clip = Live(Slot(me, instance::Clipboard));
  CObjInstance* data = EditedData(me);
  if (!clip || !data || !at.Valid()) return;
  double n = 0;
  for (double i = 0; i < ListSize(self, other, Slot(data, instance::PartsList)); ++i, n = i) {
    CObjInstance* part = PartHolder(self, other, data, i);
    for (int32_t slot : kCopyOrder) {
      int32_t buffer = BufferOf(slot);
      Elem(Slot(clip, buffer), i) = part ? ElemOr(Slot(part, slot), at.motion, at.key, 0) : Local(0);
    }
  }
  Slot(clip, instance::isCopy) = 1;
  Slot(clip, instance::CopyCount) = n;
}

// The buffers back into the key frame, part by position, only for the
// positions the last copy held; with Shift the twelve placement values stay.
void PasteKeyValues(CObjInstance** self, CObjInstance** other, const Selection& at) {
  CObjInstance* me = *self;
  CObjInstance* clip = Live(Slot(me, instance::Clipboard));
  CObjInstance* data = EditedData(me);
  if (!clip || !Gt(Slot(clip, instance::isCopy), 0.5) || !data || !at.Valid()) return;
  const double copied = Num(Slot(clip, instance::CopyCount));
  for (double i = 0; i < ListSize(self, other, Slot(data, instance::PartsList)) && i < copied; ++i) {
    CObjInstance* part = PartHolder(self, other, data, i);
    if (!part) continue;
    for (int j = Held(self, other, vxc_vk_shift) ? 12 : 0; j < kKeyValues; ++j) {
      const int32_t slot = kPasteOrder[j];
      Local v = ElemOr(Slot(clip, BufferOf(slot)), i, 0);
      Elem(Slot(part, slot), at.motion, at.key) = v;
    }
  }
}

}  // namespace rigeditor

// The mask while C is held; then, unless playing or recording, every rig
// posed at its selected key frame and the edited rig's parts outlined.
CVX_EVENT(objDollEditor, Draw, 0) {
  CObjInstance* me = *self;
  const double selected = Current(me).part;
  if (CObjInstance* rig = EditedRig(me)) {
    CObjInstance* data = Live(Slot(rig, instance::Data));
    if (data && Held(self, other, Ord('C')))
      Builtin(self, other, vxf_draw_sprite, Local(Slot(data, instance::MaskSprite)), -1, Num(Var(rig, vxv_x)),
              Num(Var(rig, vxv_y)));
  }
  if (Gt(Slot(me, instance::isPlay), 0.5) || Gt(Slot(me, instance::isRec), 0.5)) return;
  const double edited = Num(Slot(me, instance::EditTargetIndex));
  for (double i = 0; i < ListSize(self, other, Slot(me, instance::EditTargetList)); ++i) {
    Local id = ListAt(self, other, Slot(me, instance::EditTargetList), i);
    CObjInstance* rig = Live(id);
    if (!rig) continue;
    const Selection at = SelectionOf(me, i);
    CObjInstance* data = Live(Slot(rig, instance::Data));
    if (!data || !Has(Slot(data, instance::mot_step), at.motion, at.key)) continue;
    const bool outline = i == edited && Gt(Slot(me, instance::isDisplayBoundary), 0.5);
    for (With w(self, other, id); w; w.Next()) {
      Call(cvx_Script_setupPartsDrawOrder, self, other);
      Call(cvx_Script_setAllPartsValue, self, other, id, at.motion, at.key);
      Call(cvx_Script_finalizePartPosition, self, other, id);
      if (!outline) continue;
      Local parts = Slot(*self, instance::PartsList);
      for (double j = 0; j < ListSize(self, other, parts); ++j)
        for (With p(self, other, ListAt(self, other, parts, j)); p; p.Next())
          Call(cvx_Script_draw_parts_outline, self, other, j == selected ? 1 : 0);
    }
  }
}

// F: the edited rig faces the other way (nothing without a live rig).
CVX_EVENT(objDollEditor, KeyPress, 70) {
  CObjInstance* rig = EditedRig(*self);
  if (!rig || !IsReal(Slot(rig, instance::Frip))) return;
  Slot(rig, instance::Frip) = -Num(Slot(rig, instance::Frip));
}

namespace {

void Rescale(CObjInstance** self, CObjInstance** other, double by) {
  CObjInstance* me = *self;
  for (double i = 0; i < ListSize(self, other, Slot(me, instance::EditTargetList)); ++i) {
    CObjInstance* rig = Live(ListAt(self, other, Slot(me, instance::EditTargetList), i));
    if (rig && IsReal(Slot(rig, instance::DollScale)))
      Slot(rig, instance::DollScale) = Num(Slot(rig, instance::DollScale)) + by;
  }
}

}  // namespace

// Page Up and Page Down: every loaded rig half a unit larger or smaller.
CVX_EVENT(objDollEditor, KeyPress, 33) { Rescale(self, other, 0.5); }
CVX_EVENT(objDollEditor, KeyPress, 34) { Rescale(self, other, -0.5); }

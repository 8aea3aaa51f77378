// The rig editor's shared reads: the selection, the edited rig and its data,
// the key-value orders and element reads that never stop the game.
#include <cmath>

#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;

namespace rigeditor {

// Position in this table is what ties a key value to its clipboard buffer: BufferOf finds a slot's
// index here and returns the buffer at the same index of kBuffers. An entry added, removed or
// moved here needs the same change there, or values are copied into another value's buffer.
const int32_t kCopyOrder[kKeyValues] = {
    instance::mot_posx,          instance::mot_posy,          instance::mot_angle,
    instance::mot_order,         instance::mot_scaleX1,       instance::mot_scaleY1,
    instance::mot_scaleX2,       instance::mot_scaleY2,       instance::mot_scaleX3,
    instance::mot_scaleY3,       instance::mot_scaleX4,       instance::mot_scaleY4,
    instance::mot_scaleAccuracy, instance::mot_animInd,       instance::mot_animSpd,
    instance::mot_blur,          instance::mot_isRagDoll,     instance::mot_ragDollAngMin,
    instance::mot_ragDollAngMax, instance::mot_ragDollAngMinHard, instance::mot_ragDollAngMaxHard,
    instance::mot_ragDollDump,   instance::mot_ragDollFric,   instance::mot_ragDollGrav,
    instance::mot_ragDollNormal, instance::mot_ragDollLen,    instance::mot_isApplyTemplate};

// The first twelve entries must stay the placement values, since a paste with Shift held starts at
// index 12. That is why mot_order, at index 3 in kCopyOrder, stands at index 12 here and is still
// pasted with Shift.
const int32_t kPasteOrder[kKeyValues] = {
    instance::mot_posx,          instance::mot_posy,          instance::mot_angle,
    instance::mot_scaleX1,       instance::mot_scaleY1,       instance::mot_scaleX2,
    instance::mot_scaleY2,       instance::mot_scaleX3,       instance::mot_scaleY3,
    instance::mot_scaleX4,       instance::mot_scaleY4,       instance::mot_scaleAccuracy,
    instance::mot_order,         instance::mot_animInd,       instance::mot_animSpd,
    instance::mot_blur,          instance::mot_isRagDoll,     instance::mot_ragDollAngMin,
    instance::mot_ragDollAngMax, instance::mot_ragDollAngMinHard, instance::mot_ragDollAngMaxHard,
    instance::mot_ragDollDump,   instance::mot_ragDollFric,   instance::mot_ragDollGrav,
    instance::mot_ragDollNormal, instance::mot_ragDollLen,    instance::mot_isApplyTemplate};

// Searches kCopyOrder for the slot. CopyKeyValues and PasteKeyValues use the result as a slot
// without testing for -1, so pass only slots listed there.
int32_t BufferOf(int32_t motSlot) {
  static const int32_t kBuffers[kKeyValues] = {
      instance::buf_posx,          instance::buf_posy,          instance::buf_angle,
      instance::buf_order,         instance::buf_scaleX1,       instance::buf_scaleY1,
      instance::buf_scaleX2,       instance::buf_scaleY2,       instance::buf_scaleX3,
      instance::buf_scaleY3,       instance::buf_scaleX4,       instance::buf_scaleY4,
      instance::buf_scaleAccuracy, instance::buf_animInd,       instance::buf_animSpd,
      instance::buf_blur,          instance::buf_isRagDoll,     instance::buf_ragDollAngMin,
      instance::buf_ragDollAngMax, instance::buf_ragDollAngMinHard, instance::buf_ragDollAngMaxHard,
      instance::buf_ragDollDump,   instance::buf_ragDollFric,   instance::buf_ragDollGrav,
      instance::buf_ragDollNormal, instance::buf_ragDollLen,    instance::buf_isApplyTemplate};
  for (int i = 0; i < kKeyValues; ++i)
    if (kCopyOrder[i] == motSlot) return kBuffers[i];
  return -1;
}

Local ElemOr(const ScriptValue& array, double i, double fallback) {
  Local out;
  // Written as !(i >= 0) so that a NaN index also takes the fallback, as a negative one does.
  if (!(i >= 0) || array.Kind() != VALUE_ARRAY || !Value_GetArrayElement(out.Place(), &array, Index(i))) out = fallback;
  return out;
}

Local ElemOr(const ScriptValue& array, double i, double j, double fallback) {
  Local out;
  // The column is held below 32000, the row limit of GameMaker's two-dimensional arrays, before
  // the pair becomes one index.
  if (!(i >= 0) || !(j >= 0) || j >= 32000 || array.Kind() != VALUE_ARRAY ||
      !Value_GetArrayElement(out.Place(), &array, Index(i, j)))
    out = fallback;
  return out;
}

// Tells a missing element from a stored one that happens to equal a fallback, which ElemOr can't.
// The draw event uses it to pass over rigs whose selected key frame doesn't exist.
bool Has(const ScriptValue& array, double i, double j) {
  Local out;
  return i >= 0 && j >= 0 && j < 32000 && array.Kind() == VALUE_ARRAY &&
         Value_GetArrayElement(out.Place(), &array, Index(i, j));
}

// The three arrays run parallel to EditTargetList, so one index serves them all. A null editor or
// a missing entry leaves -1, which makes Valid() false.
Selection SelectionOf(CObjInstance* editor, double index) {
  Selection s;
  if (!editor) return s;
  s.motion = Num(ElemOr(Slot(editor, instance::EditMotNum), index, -1));
  s.key = Num(ElemOr(Slot(editor, instance::EditKeyNum), index, -1));
  s.part = Num(ElemOr(Slot(editor, instance::EditPartNum), index, -1));
  return s;
}

// Accepts a null editor, so the result of Editor() can be passed on untested.
CObjInstance* EditedRig(CObjInstance* editor) {
  return editor ? Live(Slot(editor, instance::EditTarget)) : nullptr;
}

CObjInstance* EditedData(CObjInstance* editor) {
  CObjInstance* rig = EditedRig(editor);
  return rig ? Live(Slot(rig, instance::Data)) : nullptr;
}

// The range is tested before the list is read; a list entry that is no longer live also gives
// null.
CObjInstance* PartHolder(CObjInstance** self, CObjInstance** other, CObjInstance* data, double i) {
  if (!data || !(i >= 0) || i >= ListSize(self, other, Slot(data, instance::PartsList))) return nullptr;
  return Live(ListAt(self, other, Slot(data, instance::PartsList), i));
}

CObjInstance* Editor(CObjInstance** self, CObjInstance** other) {
  CObjInstance* found = nullptr;
  for (With w(self, other, object::objDollEditor); w; w.Next()) {
    // Taken inside the loop, where *self is the editor instance.
    found = *self;
    break;
  }
  return found;
}

// Only the chain above the new parent is walked. With part 1 under 0 and part 2 under 1, putting 0
// under 2 visits 2, 1, 0 and is refused; putting 2 under 0 visits 0, then -1, and is allowed. A
// part as its own parent is refused at the first step.
bool ParentKeepsTree(CObjInstance** self, CObjInstance** other, CObjInstance* data, double part, double parent) {
  if (!data) return false;
  const double n = ListSize(self, other, Slot(data, instance::PartsList));
  // Walk up from the new parent: reaching the part closes a cycle. Numbers
  // are rounded as the part list's look-up rounds them (ParentIndex).
  double at = ParentIndex(parent);
  // The guard ends the walk after n + 1 steps if the stored links already hold a cycle that
  // doesn't include the part.
  for (int guard = 0; at >= 0 && at < n && guard <= n; ++guard) {
    if (at == ParentIndex(part)) return false;
    CObjInstance* holder = PartHolder(self, other, data, at);
    if (!holder) return true;
    at = ParentIndex(Num(Slot(holder, instance::Parent)));
  }
  return true;
}

void RebuildProcessOrder(CObjInstance** self, CObjInstance** other, CObjInstance* rig) {
  if (!rig) return;
  // createProcessList only adds to the list, and parts already in it keep their place, so without
  // clearing a changed parent would not move its part.
  Builtin(self, other, vxf_ds_list_clear, Local(Slot(rig, instance::ProcessOrderList)));
  Call(cvx_Script_createProcessList, self, other, static_cast<double>(rig->id), Local(Slot(rig, instance::ProcessOrderList)));
}

}  // namespace rigeditor

// The selection scripts of the stage editor (selectBlock,
// selectAllChildBlock) and the copy of one stage element with every field
// the editor lets the user set (copyMapElement).
#include <set>

#include "StageEditor/StageEditor.h"

using namespace cvx;
using namespace game;

namespace {

bool InSelection(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double id) {
  return Num(Builtin(self, other, vxf_ds_list_find_index, list, id)) >= 0;
}

// The element, then its descendant tiles depth first. visited keeps a
// cyclic chain (a stage file can hold one) from recursing forever; an
// element already selected is not appended again, so a drag moves it once.
void SelectWithChildren(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double element,
                        std::set<double>* visited) {
  if (!stageeditor::Live(element) || !visited->insert(element).second) return;
  if (!InSelection(self, other, list, element)) Builtin(self, other, vxf_ds_list_add, list, element);
  std::vector<double> children;
  for (With t(self, other, object::objTile); t; t.Next())
    if (Eq(Slot(*self, instance::ParentBlock), element)) children.push_back(Num(Var(*self, vxv_id)));
  for (double child : children) SelectWithChildren(self, other, list, child, visited);
}

// Fields every element's copy carries, then those only a tile's carries
// (single values, then the per-corner arrays of four).
constexpr int32_t kEveryElement[] = {instance::PosX,  instance::PosY,   instance::Angle, instance::RepeatH,
                                     instance::RepeatV, instance::ScrollX, instance::ScrollY, instance::SpdH,
                                     instance::SpdV,  instance::ThroughFloor};
constexpr int32_t kTileFirst[] = {instance::OffsetX,    instance::OffsetY,      instance::SpdOffsetX,
                                  instance::SpdOffsetY, instance::IsGlobalWind, instance::IsLocalWind};
constexpr int32_t kTileCorners[] = {instance::WindTransAnimRate,    instance::WindTransAnimRest,
                                    instance::WindTransAnimDump,    instance::WindTransAnimRand,
                                    instance::CornerPosX,           instance::CornerPosY,
                                    instance::WindTransAnimOffsetX, instance::WindTransAnimOffsetY,
                                    instance::WindTransAnimSpdX,    instance::WindTransAnimSpdY};
constexpr int32_t kTileMiddle[] = {instance::WindRotAnimRate,   instance::WindRotAnimRest, instance::WindRotAnimDump,
                                   instance::WindRotAnimRand,   instance::WindRotAnimOffset, instance::WindRotAnimSpd,
                                   instance::SlowRate,          instance::CurrentGlobalWindX,
                                   instance::CurrentGlobalWindY};
constexpr int32_t kTileWinds[] = {instance::CurrentLocalWindX, instance::CurrentLocalWindY};
constexpr int32_t kTileLast[] = {instance::ParentBlockDir, instance::ParentBlockDis, instance::ParentBendRate};

// Element i of an array field, 0 where the source has none.
Local CornerOf(CObjInstance* src, int32_t slot, int i) {
  const ScriptValue& a = Slot(src, slot);
  if (a.Kind() != VALUE_ARRAY || i >= Num(Builtin(&src, &src, vxf_array_length_1d, a))) return Local(0.0);
  return Read(a, i);
}

}  // namespace

// (element): adds it to the editor's selection unless it is there.
CVX_SCRIPT(selectBlock) {
  const Local element = Argument(argc, args, 0);
  const Local list = SlotOf(object::objMapEditor, instance::SelectedObject);
  if (!InSelection(self, other, list, Num(element))) Builtin(self, other, vxf_ds_list_add, list, element);
  return res;
}

// (element): the element and every tile below it in the parent links.
CVX_SCRIPT(selectAllChildBlock) {
  const Local list = SlotOf(object::objMapEditor, instance::SelectedObject);
  std::set<double> visited;
  SelectWithChildren(self, other, list, Num(Argument(argc, args, 0)), &visited);
  return res;
}

// (element): the id of a copy of the element (noone when there is none).
// The copy's create event puts the stage fields back to their defaults
// (and lists a tile), then the editor-set fields are carried over.
CVX_SCRIPT(copyMapElement) {
  double result = noone;
  for (With w(self, other, Tgt(Argument(argc, args, 0))); w; w.Next()) {
    CObjInstance* src = *self;
    CObjInstance* dst = stageeditor::Live(Num(Builtin(self, other, vxf_instance_copy, 1)));
    if (!dst) continue;
    for (int32_t s : kEveryElement) Slot(dst, s) = Slot(src, s);
    if (src->objectIndex == object::objTile) {
      for (int32_t s : kTileFirst) Slot(dst, s) = Slot(src, s);
      for (int i = 0; i < 4; ++i)
        for (int32_t s : kTileCorners) Elem(Slot(dst, s), i) = CornerOf(src, s, i);
      for (int32_t s : kTileMiddle) Slot(dst, s) = Slot(src, s);
      for (int i = 0; i < 4; ++i)
        for (int32_t s : kTileWinds) Elem(Slot(dst, s), i) = CornerOf(src, s, i);
      for (int32_t s : kTileLast) Slot(dst, s) = Slot(src, s);
    }
    result = dst->id;
  }
  return Return(res, result);
}

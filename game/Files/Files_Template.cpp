// Motion templates: poses kept as motions of the rig ("template.dat", the
// motion-list format), key 0 of template motion t being pose t. A part that
// is not a base-body part takes, where its mot_isApplyTemplate is set, the
// pose that its template root's mot_animInd selects.
#include <cmath>

#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

namespace {

// The values a pose gives, in the order they are copied; the angle only
// when asked.
constexpr int kPoseKeys[26] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 19, 20, 21, 22, 25};

CObjInstance* PartAt(CObjInstance** self, CObjInstance** other, CObjInstance* holder, double i) {
  return holder ? files::Holder(files::ListAt(self, other, Slot(holder, instance::PartsList), i)) : nullptr;
}

// Element [i, j] of an array value; 0 outside it (the array read rule).
Local ElementOr0(const ScriptValue& array, double i, double j) {
  Local out;
  if (array.Kind() != VALUE_ARRAY || !Value_GetArrayElement(out.Place(), &array, Index(i, j))) out = 0;
  return out;
}

}  // namespace

// applyTemplateData(rig, template)
CVX_SCRIPT(applyTemplateData) {
  CObjInstance* rig = files::Holder(Argument(argc, args, 0));
  if (!rig) return res;
  const double parts = files::ListSize(self, other, Slot(rig, instance::PartsList));
  // 1. Template roots: the nearest base-body part above, else the top of
  // the chain. A chain is followed at most once through every part, so a
  // loop of parents ends.
  for (double i = 0; i < parts; ++i) {
    CObjInstance* p = PartAt(self, other, rig, i);
    if (!p) continue;
    if (Num(Slot(p, instance::IsBaseDoll)) > 0.5) {
      Slot(p, instance::TemplateRoot) = noone;
      continue;
    }
    CObjInstance* c = p;
    for (double steps = 0; steps < parts; ++steps) {
      if (Lt(Slot(c, instance::Parent), 0)) break;
      CObjInstance* up = PartAt(self, other, rig, Num(Slot(c, instance::Parent)));
      if (!up) break;
      c = up;
      if (Num(Slot(c, instance::IsBaseDoll)) > 0.5) break;
    }
    Slot(p, instance::TemplateRoot) = c->id;
  }
  // 2. Every part at every key of every motion.
  const ScriptValue& steps = Slot(rig, instance::mot_step);
  const double motions = Num(Builtin(self, other, vxf_array_height_2d, Local(steps)));
  for (double m = 0; m < motions; ++m) {
    const double keys = files::RowLength(self, other, Slot(rig, instance::mot_step), m);
    for (double k = 0; k < keys; ++k)
      for (double i = 0; i < parts; ++i)
        Call(cvx_Script_applyTemplateDataImpl, self, other, Argument(argc, args, 0), Argument(argc, args, 1), i, m, k, 1);
  }
  return res;
}

// applyTemplateDataImpl(rig, template, part, m, k, angle): 1 when the part
// took a pose at [m, k].
CVX_SCRIPT(applyTemplateDataImpl) {
  const double i = Num(Argument(argc, args, 2)), m = Num(Argument(argc, args, 3)), k = Num(Argument(argc, args, 4));
  // 1.
  CObjInstance* rp = PartAt(self, other, files::Holder(Argument(argc, args, 0)), i);
  CObjInstance* tp = PartAt(self, other, files::Holder(Argument(argc, args, 1)), i);
  if (!rp || !tp) return Return(res, 0);
  // 2. No root, or not at this key.
  if (Eq(Slot(rp, instance::TemplateRoot), noone) ||
      !(Num(ElementOr0(Slot(rp, instance::mot_isApplyTemplate), m, k)) > 0.5))
    return Return(res, 0);
  CObjInstance* root = files::Holder(Slot(rp, instance::TemplateRoot));
  // 3. The pose the root selects; a template without poses gives none.
  const double poses = Num(Builtin(self, other, vxf_array_height_2d, Local(Slot(tp, instance::mot_posx))));
  if (!root || poses <= 0) return Return(res, 0);
  Local ind = ElementOr0(Slot(root, instance::mot_animInd), m, k);
  // A negative index counts back from the last pose.
  double t = std::trunc(ind.Value().Kind() == VALUE_REAL ? Mod(ind.Value().real, poses) : 0);
  if (t < 0) t += poses;
  if (!(t >= 0 && t < poses)) t = 0;
  // 4. Every value of the pose (the angle when asked).
  const bool angle = Num(Argument(argc, args, 5)) > 0.5;
  for (int key : kPoseKeys) {
    if (key == 2 && !angle) continue;
    Elem(Slot(rp, files::MotionSlot(key)), m, k) = ElementOr0(Slot(tp, files::MotionSlot(key)), t, 0);
  }
  return Return(res, 1);
}

// applyTemplateDataToChildParts(rig, list, template, root part, m, k, angle):
// the pose of the root part applied to the listed parts; the list is destroyed.
CVX_SCRIPT(applyTemplateDataToChildParts) {
  CObjInstance* rig = files::Holder(Argument(argc, args, 0));
  const ScriptValue& list = Argument(argc, args, 1);
  const double m = Num(Argument(argc, args, 4)), k = Num(Argument(argc, args, 5));
  if (rig) {
    Local root = files::ListAt(self, other, Slot(rig, instance::PartsList), Num(Argument(argc, args, 3)));
    for (double j = 0; j < files::ListSize(self, other, list); ++j) {
      const double c = Num(files::ListAt(self, other, list, j));
      CObjInstance* part = PartAt(self, other, rig, c);
      if (!part) continue;
      Local keptRoot = Slot(part, instance::TemplateRoot);
      Local keptApply = ElementOr0(Slot(part, instance::mot_isApplyTemplate), m, k);
      Slot(part, instance::TemplateRoot) = root;
      Elem(Slot(part, instance::mot_isApplyTemplate), m, k) = 1;
      Call(cvx_Script_applyTemplateDataImpl, self, other, Argument(argc, args, 0), Argument(argc, args, 2), c, m, k,
           Argument(argc, args, 6));
      Slot(part, instance::TemplateRoot) = keptRoot;
      Elem(Slot(part, instance::mot_isApplyTemplate), m, k) = keptApply;
    }
  }
  Builtin(self, other, vxf_ds_list_destroy, list);
  return res;
}

// getChildPartsIndex(list, rig, parent, recurse): the parts below a part,
// each once, depth first when recursing.
CVX_SCRIPT(getChildPartsIndex) {
  const ScriptValue& list = Argument(argc, args, 0);
  CObjInstance* rig = files::Holder(Argument(argc, args, 1));
  if (!rig) return res;
  const ScriptValue& parent = Argument(argc, args, 2);
  const bool recurse = Num(Argument(argc, args, 3)) > 0.5;
  for (double i = 0; i < files::ListSize(self, other, Slot(rig, instance::PartsList)); ++i) {
    CObjInstance* part = PartAt(self, other, rig, i);
    if (!part || !Eq(Slot(part, instance::Parent), parent)) continue;
    if (Num(Builtin(self, other, vxf_ds_list_find_index, list, i)) >= 0) continue;
    Builtin(self, other, vxf_ds_list_add, list, i);
    if (recurse) Call(cvx_Script_getChildPartsIndex, self, other, list, Argument(argc, args, 1), i, 1);
  }
  return res;
}

namespace files {

void LoadTemplate(CObjInstance** self, CObjInstance** other) {
  CObjInstance* rig = *self;
  Local dir = Add(Literal("/data/Doll/"), Slot(rig, instance::DollName));
  // 1. No "template.dat": no template.
  if (!FileExists(self, other, RootPath(Add(dir, "/template.dat")))) return;
  // 2-3. The template holder: one part holder per part of the rig, a
  // placeholder per image, the rig's part file and the template motions.
  Local holder = Create(rig->x, rig->y, object::objDollData);
  CObjInstance* t = Holder(holder);
  if (!t) return;
  Slot(t, instance::DollName) = Slot(rig, instance::DollName);  // a refusal names the rig
  Slot(t, instance::PartsList) = Builtin(self, other, vxf_ds_list_create);
  Slot(t, instance::SpriteData) = Builtin(self, other, vxf_ds_list_create);
  for (double i = 0; i < ListSize(self, other, Slot(rig, instance::PartsList)); ++i)
    Builtin(self, other, vxf_ds_list_add, Slot(t, instance::PartsList), Create(t->x, t->y, object::objDollData));
  for (double i = 0; i < ListSize(self, other, Slot(rig, instance::SpriteData)); ++i)
    Builtin(self, other, vxf_ds_list_add, Slot(t, instance::SpriteData), noone);
  for (With w(self, other, holder); w; w.Next()) {
    Call(cvx_Script_readDollPartData, self, other, Add(dir, "/chrpart.dat"));
    Call(cvx_Script_readMotionListData, self, other, dir, "template.dat");
  }
  // 4. A template whose files were refused (reported) is not applied.
  if (!Refused(t)) Call(cvx_Script_applyTemplateData, self, other, rig->id, holder);
  // 5. The template's part holders, its lists, and the holder.
  DropHolder(self, other, holder, true, {instance::PartsList, instance::SpriteData});
}

}  // namespace files

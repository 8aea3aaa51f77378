// Part placement: the drawn values from the pose, the placement of every
// part on its parent in process order, the draw order, and the process
// order itself (every parent before its children).
#include <algorithm>

#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int32_t kScales[8] = {instance::ScaleX1, instance::ScaleY1, instance::ScaleX2, instance::ScaleY2,
                                instance::ScaleX3, instance::ScaleY3, instance::ScaleX4, instance::ScaleY4};
constexpr int32_t kDrawScales[8] = {instance::DrawScaleX1, instance::DrawScaleY1, instance::DrawScaleX2,
                                    instance::DrawScaleY2, instance::DrawScaleX3, instance::DrawScaleY3,
                                    instance::DrawScaleX4, instance::DrawScaleY4};

// The parts whose createProcessListFunc is running, innermost last: a
// parent already on it closes a cycle.
std::vector<double> g_chain;

}  // namespace

// applyDrawParam(part), as the part: angle and offset taken over, corner
// scales optionally times the parent's drawn ones.
CVX_SCRIPT(applyDrawParam) {
  for (With w(self, other, Argument(argc, args, 0)); w; w.Next()) {
    CObjInstance* me = *self;
    Slot(me, instance::DrawAngle) = Slot(me, instance::Angle);
    Slot(me, instance::DrawPosX) = Slot(me, instance::PosX);
    Slot(me, instance::DrawPosY) = Slot(me, instance::PosY);
    // A flagged part without a parent instance (Parent -1 or a lost parent)
    // keeps its own scales, as a root does.
    CObjInstance* parent = nullptr;
    if (ToInt(Slot(me, instance::IsApplyParentScale)) >= 1 && Ne(Slot(me, instance::Parent), noone))
      parent = Live(Slot(me, instance::ParentInstance));
    for (int n = 0; n < 8; ++n) {
      const double s = Num(Slot(me, kScales[n]));
      Slot(me, kDrawScales[n]) = parent ? s * Num(Slot(parent, kDrawScales[n])) : s;
    }
  }
  return res;
}

// finalizePartPosition(rig), as the rig: every part in process order placed
// on its parent's (or the rig's) pivot and angle, facing and scale applied;
// a limp part's angle taken from its mass points.
CVX_SCRIPT(finalizePartPosition) {
  for (With r(self, other, Argument(argc, args, 0)); r; r.Next()) {
    CObjInstance* doll = *self;
    Local parts = Slot(doll, instance::PartsList);
    Local order = Slot(doll, instance::ProcessOrderList);
    for (double i = 0; i < rig::ListSize(self, other, order); ++i) {
      for (With w(self, other, rig::ListAt(self, other, order, i)); w; w.Next()) {
        CObjInstance* me = *self;
        // 1-3. The base and its angle.
        const double a0 = me->imageAngle;
        CObjInstance* base = doll;
        double bx = doll->x, by = doll->y;
        if (Ne(Slot(me, instance::Parent), noone)) {
          Local b = rig::SafeList(self, other, parts, Num(Slot(me, instance::Parent)));
          if (CObjInstance* parent = Live(b); parent && Exists(self, other, b)) {
            base = parent;
            bx = Num(Slot(base, instance::CurrentPosX));
            by = Num(Slot(base, instance::CurrentPosY));
          }
        }
        const double theta = base->imageAngle;
        // 4-8. The pivot.
        Slot(me, instance::PreviousPosX) = Slot(me, instance::CurrentPosX);
        Slot(me, instance::PreviousPosY) = Slot(me, instance::CurrentPosY);
        const double rate = Num(Slot(me, instance::ParentOffsetRate));
        const double ox = Num(Slot(me, instance::DrawPosX)) * rate, oy = Num(Slot(me, instance::DrawPosY)) * rate;
        const double f = Num(Slot(doll, instance::Frip)), s = Num(Slot(doll, instance::DollScale));
        const float sx = static_cast<float>(rig::LenX(self, other, ox, theta)) +
                         static_cast<float>(rig::LenX(self, other, oy, theta - 90));
        const float sy = static_cast<float>(rig::LenY(self, other, ox, theta)) +
                         static_cast<float>(rig::LenY(self, other, oy, theta - 90));
        Slot(me, instance::CurrentPosX) = bx + f * s * static_cast<double>(sx);
        Slot(me, instance::CurrentPosY) = by + s * static_cast<double>(sy);
        // 9-10.
        Var(me, vxv_image_angle) = Num(Slot(me, instance::DrawAngle)) + theta;
        Var(me, vxv_x) = Slot(me, instance::CurrentPosX);
        Var(me, vxv_y) = Slot(me, instance::CurrentPosY);
        // 11. A limp part hangs along its mass points.
        if (Truth(Slot(me, instance::IsRagDoll))) {
          Tgt p = Slot(me, instance::RagDollPoint), t = Slot(me, instance::RagDollPointTip);
          const double d = rig::PointDirection(self, other, Num(SlotOf(p, instance::PosX)), Num(SlotOf(p, instance::PosY)),
                                               Num(SlotOf(t, instance::PosX)), Num(SlotOf(t, instance::PosY)));
          Slot(me, instance::Angle) = d - theta;
          if (Eq(Mod(Num(Slot(doll, instance::MotionSkipFrameCounter)), Num(Slot(doll, instance::MotionSkipFrame))), 0))
            Slot(me, instance::DrawAngle) = Slot(me, instance::Angle);
          const double a = Num(Slot(me, instance::DrawAngle)) + theta;
          const double g = Num(Slot(me, instance::DrawGravityDir));
          Var(me, vxv_image_angle) = (f > 0.5 ? a : rig::AngleRev(self, other, a)) - g;
        }
        // 12.
        Slot(me, instance::AngleSpeed) = me->imageAngle - a0;
      }
    }
  }
  return res;
}

// setupPartsDrawOrder(), as the rig: each part's depth from its parent part
// (Parent above 0.5) or the rig, less its DrawOrder.
CVX_SCRIPT(setupPartsDrawOrder) {
  Local parts = Slot(*self, instance::PartsList);
  for (double i = 0; i < rig::ListSize(self, other, parts); ++i) {
    for (With w(self, other, rig::ListAt(self, other, parts, i)); w; w.Next()) {
      CObjInstance* me = *self;
      Tgt root = Slot(me, instance::Root);
      double base = Num(VarOf(root, vxv_depth));
      if (Gt(Slot(me, instance::Parent), 0.5)) {
        // A parent index outside the list takes the rig's depth.
        Local p = rig::SafeList(self, other, SlotOf(root, instance::PartsList), Num(Slot(me, instance::Parent)));
        if (CObjInstance* parent = Live(p)) base = parent->depth;
      }
      Var(me, vxv_depth) = base - Num(Slot(me, instance::DrawOrder));
    }
  }
  return res;
}

// createProcessListFunc(part, parts, out), as the part: its parent's chain
// first, then the part right after its parent (a root at the end). A parent
// link that leads back into the chain being built is not followed, so the
// parts of a cycle stay out of the order and the caller's size check fails.
CVX_SCRIPT(createProcessListFunc) {
  Local parts = Argument(argc, args, 1), out = Argument(argc, args, 2);
  for (With w(self, other, Argument(argc, args, 0)); w; w.Next()) {
    const double id = (*self)->id;
    g_chain.push_back(id);
    Local p = rig::SafeList(self, other, parts, Num(Slot(*self, instance::Parent)));
    if (Gt(p, 0.5)) {
      if (std::find(g_chain.begin(), g_chain.end(), Num(p)) == g_chain.end())
        Call(cvx_Script_createProcessListFunc, self, other, p, parts, out);
      const double k = Num(Builtin(self, other, vxf_ds_list_find_index, out, p));
      if (Num(Builtin(self, other, vxf_ds_list_find_index, out, id)) < 0 && k >= 0)
        Builtin(self, other, vxf_ds_list_insert, out, k + 1, id);
    } else if (Num(Builtin(self, other, vxf_ds_list_find_index, out, id)) < 0) {
      Builtin(self, other, vxf_ds_list_add, out, id);
    }
    g_chain.pop_back();
  }
  return res;
}

// createProcessList(rig, out), as the rig: every part of PartsList through
// createProcessListFunc; out is not cleared.
CVX_SCRIPT(createProcessList) {
  Local out = Argument(argc, args, 1);
  for (With r(self, other, Argument(argc, args, 0)); r; r.Next()) {
    Local parts = Slot(*self, instance::PartsList);
    for (double i = 0; i < rig::ListSize(self, other, parts); ++i) {
      for (With w(self, other, rig::ListAt(self, other, parts, i)); w; w.Next())
        Call(cvx_Script_createProcessListFunc, self, other, (*self)->id, parts, out);
    }
  }
  return res;
}

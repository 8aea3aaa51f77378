// The rig editor's step: one table of handlers run in order. The snapshot of
// the selection taken at the start serves the wheel, the clipboard and the
// drag; the navigation writes the selection and the last handler reads it
// again. While playback runs the step ends after the wheel.
#include <algorithm>
#include <cmath>

#include "Files/Files_Rig.h"
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;
using namespace rigeditor;

// The values one run of the step keeps from handler to handler. The keys of
// rig switching and navigation are taken at the start: a save's dialog
// (step 7) clears every key state, and Control+S still moves on to the next
// key frame after it.
struct rigeditor::StepState {
  double editorId = noone;
  Selection at;
  bool pressed[256] = {};
};

namespace {

constexpr char kStepKeys[] = {'D', 'Q', 'W', 'A', 'S', 'Z', 'X'};

void Toggle(CObjInstance* me, int32_t slot) { Slot(me, slot) = Gt(Slot(me, slot), 0.5) ? 0 : 1; }

// 1. The snapshot; the edited rig stands still under the runner's motion.
bool SetUp(CObjInstance** self, CObjInstance** other, StepState& st) {
  CObjInstance* me = *self;
  st.editorId = me->id;
  st.at = Current(me);
  for (char key : kStepKeys) st.pressed[int(key)] = Pressed(self, other, Ord(key));
  if (CObjInstance* rig = EditedRig(me)) {
    Var(rig, vxv_gravity) = 0;
    Var(rig, vxv_speed) = 0;
  }
  Slot(me, instance::isRec) = Held(self, other, vxc_vk_control) && Num(Slot(me, instance::isPlay)) >= 1 ? 1 : 0;
  return true;
}

// 2-4. Display toggles and playback.
bool ToggleOutlines(CObjInstance** self, CObjInstance** other, StepState&) {
  if (Pressed(self, other, Ord('O'))) Toggle(*self, instance::isDisplayBoundary);
  return true;
}
bool ToggleInterpolation(CObjInstance** self, CObjInstance** other, StepState&) {
  if (Pressed(self, other, Ord('I'))) Toggle(*self, instance::IsInterpolation);
  return true;
}
bool TogglePlay(CObjInstance** self, CObjInstance** other, StepState&) {
  if (Pressed(self, other, vxc_vk_space)) Toggle(*self, instance::isPlay);
  return true;
}

// 5. The edited rig's interpolation, and the wheel on the selected part's
// image index (never part 0, never below 0, never past what the motion file
// holds).
bool InterpolationAndWheel(CObjInstance** self, CObjInstance** other, StepState& st) {
  CObjInstance* me = *self;
  CObjInstance* rig = EditedRig(me);
  if (!rig) return true;
  Slot(rig, instance::DrawInterpolation) = Slot(me, instance::IsInterpolation);
  const Selection& at = st.at;
  if (!(at.part > 0) || !at.Valid()) return true;
  CObjInstance* part = PartHolder(self, other, EditedData(me), at.part);
  if (!part || !Has(Slot(part, instance::mot_animInd), at.motion, at.key)) return true;
  double v = Num(Read(Slot(part, instance::mot_animInd), at.motion, at.key));
  if (Truth(Builtin(self, other, vxf_mouse_wheel_up))) v += 1;
  if (Truth(Builtin(self, other, vxf_mouse_wheel_down))) v -= 1;
  const files::FieldRange held = files::MotionRange(files::MotionKey(instance::mot_animInd));
  Elem(Slot(part, instance::mot_animInd), at.motion, at.key) = files::Within(v, {std::max(0.0, held.lo), held.hi});
  return true;
}

// 6. Playback ends the step here.
bool PlaybackGate(CObjInstance** self, CObjInstance**, StepState&) { return !Gt(Slot(*self, instance::isPlay), 0.5); }

// 7. Control: save, copy, paste, each tested on its own.
bool ControlCommands(CObjInstance** self, CObjInstance** other, StepState& st) {
  if (!Held(self, other, vxc_vk_control)) return true;
  if (Pressed(self, other, Ord('S'))) {
    if (Held(self, other, vxc_vk_shift)) Call(cvx_Script_saveDollData, self, other);
    else Call(cvx_Script_saveMotionData, self, other);
  }
  if (Pressed(self, other, Ord('C'))) CopyKeyValues(self, other, st.at);
  if (Pressed(self, other, Ord('V'))) PasteKeyValues(self, other, st.at);
  return true;
}

// 8. Alt and the left button over no widget: turn the selected part, or
// with Control move it, by the pointer's movement; each value stops at the
// ends of what its motion field holds, as a typed one does.
bool Drag(CObjInstance** self, CObjInstance** other, StepState& st) {
  if (!Held(self, other, vxc_vk_alt) || !Truth(Builtin(self, other, vxf_mouse_check_button, vxc_mb_left))) return true;
  bool free = true;
  for (With w(self, other, object::objUIElement); w; w.Next())
    if (Gt(Slot(*self, instance::isMouseOver), 0.5)) free = false;
  const Selection& at = st.at;
  if (!free || !at.Valid()) return true;
  CObjInstance* part = PartHolder(self, other, EditedData(*self), at.part);
  if (!part) return true;
  const double dx = Num(SlotOf(object::objMouse, instance::move_x));
  const double dy = Num(SlotOf(object::objMouse, instance::move_y));
  auto moveBy = [&](int32_t slot, double d) {
    const double v = Num(ElemOr(Slot(part, slot), at.motion, at.key, 0)) + d;
    Elem(Slot(part, slot), at.motion, at.key) = files::Within(v, files::MotionRange(files::MotionKey(slot)));
  };
  if (Held(self, other, vxc_vk_control)) {
    moveBy(instance::mot_posx, dx);
    moveBy(instance::mot_posy, dy);
  } else {
    moveBy(instance::mot_angle, dy);
  }
  return true;
}

// 9. D: the next rig of the list; both list panels rebuild their rows.
bool SwitchRig(CObjInstance** self, CObjInstance** other, StepState& st) {
  CObjInstance* me = *self;
  if (!st.pressed[int('D')]) return true;
  const double n = ListSize(self, other, Slot(me, instance::EditTargetList));
  if (n < 1) return true;
  double i = Num(Slot(me, instance::EditTargetIndex)) + 1;
  if (i > n - 1) i = 0;
  Slot(me, instance::EditTargetIndex) = i;
  Slot(me, instance::EditTarget) = ListAt(self, other, Slot(me, instance::EditTargetList), i);
  for (int32_t panel : {object::objPartsList, object::objDollSpriteList}) {
    for (With w(self, other, panel); w; w.Next()) {
      EventUser(self, other, ToInt(Slot(*self, instance::RELEASE_EVENT)));
      EventUser(self, other, ToInt(Slot(*self, instance::LOAD_EVENT)));
    }
  }
  return true;
}

// clamp(v, 0, count - 1) with the upper bound last: -1 for an empty range.
double ClampRange(double v, double count) { return std::min(std::max(v, 0.0), count - 1); }

// 10. Q/W, A/S, Z/X on the edited rig, each kept in its range.
bool Navigate(CObjInstance** self, CObjInstance** other, StepState& st) {
  CObjInstance* me = *self;
  CObjInstance* rig = EditedRig(me);
  if (!rig) return true;
  CObjInstance* data = Live(Slot(rig, instance::Data));
  if (!data) {
    Builtin(self, other, vxf_show_error, "Data not found.", 1);
    return true;
  }
  const double i = Num(Slot(me, instance::EditTargetIndex));
  Local steps = Slot(data, instance::mot_step);
  const double motions = Num(Builtin(self, other, vxf_array_height_2d, steps));
  double m = Num(ElemOr(Slot(me, instance::EditMotNum), i, 0));
  if (st.pressed[int('Q')]) m -= 1;
  if (st.pressed[int('W')]) m += 1;
  m = ClampRange(m, motions);
  Elem(Slot(me, instance::EditMotNum), i) = m;
  const double keys = m >= 0 ? Num(Builtin(self, other, vxf_array_length_2d, steps, m)) : 0;
  double k = Num(ElemOr(Slot(me, instance::EditKeyNum), i, 0));
  if (st.pressed[int('A')]) k -= 1;
  if (st.pressed[int('S')]) k += 1;
  Elem(Slot(me, instance::EditKeyNum), i) = ClampRange(k, keys);
  double p = Num(ElemOr(Slot(me, instance::EditPartNum), i, 0));
  if (st.pressed[int('Z')]) p -= 1;
  if (st.pressed[int('X')]) p += 1;
  Elem(Slot(me, instance::EditPartNum), i) = ClampRange(p, Num(Slot(data, instance::PartsNum)));
  return true;
}

// 11. Every rig held on its own selected key frame.
bool PoseWalk(CObjInstance** self, CObjInstance** other, StepState&) {
  CObjInstance* me = *self;
  for (double i = 0; i < ListSize(self, other, Slot(me, instance::EditTargetList)); ++i) {
    CObjInstance* rig = Live(ListAt(self, other, Slot(me, instance::EditTargetList), i));
    if (!rig) continue;
    const Selection at = SelectionOf(me, i);
    CObjInstance* data = Live(Slot(rig, instance::Data));
    if (!data || !Has(Slot(data, instance::mot_step), at.motion, at.key)) continue;
    Slot(rig, instance::Step) = Read(Slot(data, instance::mot_step), at.motion, at.key);
    for (With w(self, other, static_cast<double>(rig->id)); w; w.Next()) {
      Call(cvx_Script_changeMotion, self, other, at.motion, at.key, 1);
      Slot(*self, instance::MotionSkipFrameCounter) = 0;
      Slot(*self, instance::IsUpdateDrawParam) = 1;
    }
  }
  return true;
}

// One key-frame box: shows the stored value while it has no focus; an Enter
// in it (Decide with the focus kept) gives the typed number, when the base
// file can hold it (the box refuses the keys that would pass its range).
double KeyBox(CObjInstance** self, CObjInstance** other, double box, double shown) {
  if (!Gt(SlotOf(box, instance::isFocus), 0.5)) SlotOf(box, instance::Value) = Builtin(self, other, vxf_string, shown);
  if (Gt(SlotOf(box, instance::Decide), 0.5) && Gt(SlotOf(box, instance::isFocus), 0.5)) {
    const double v = Num(Builtin(self, other, vxf_real, Local(SlotOf(box, instance::Value))));
    return widgets::InRange(box, v) ? v : -1;
  }
  return -1;
}

// 12. The labels, the key frame's step and skip boxes, the add button and
// the write-back of a committed step or skip.
bool KeyFields(CObjInstance** self, CObjInstance** other, StepState& st) {
  CObjInstance* me = *self;
  st.editorId = me->id;
  st.at = Current(me);
  const double m = st.at.motion, k = st.at.key;
  SlotOf(Slot(me, instance::MotionNumValLabel), instance::Text) = m;
  SlotOf(Slot(me, instance::KeyFrameValLabel), instance::Text) = k;
  CObjInstance* data = EditedData(me);
  double step = -1, skip = -1;
  if (data && Has(Slot(data, instance::mot_step), m, k)) {
    step = Num(Read(Slot(data, instance::mot_step), m, k));
    skip = Num(ElemOr(Slot(data, instance::mot_skip), m, k, -1));
  }
  const double newStep = KeyBox(self, other, Num(Slot(me, instance::Input)), step);
  const double newSkip = KeyBox(self, other, Num(Slot(me, instance::InputSkipFrame)), skip);
  // The add button appends to the current motion (motion 0 of a rig without
  // motions) and leaves the selection where it is.
  if (data && Gt(SlotOf(Slot(me, instance::AddFrameButton), instance::isClicked), 0.5)) {
    const double am = std::max(m, 0.0);
    const double n = Num(Builtin(self, other, vxf_array_length_2d, Local(Slot(data, instance::mot_step)), am));
    // A key frame more than the rig files hold is refused (a save could not keep it).
    if (n >= files::kMostKeys) {
      files::ShowMessage(self, other, "キーフレームは256個までのため、追加しませんでした。");
    } else {
      Elem(Slot(data, instance::mot_step), am, n) = n != 0 ? Num(Read(Slot(data, instance::mot_step), am, n - 1)) + 1 : 0;
      Elem(Slot(data, instance::mot_skip), am, n) = 1;
      for (double i = 0; i < ListSize(self, other, Slot(data, instance::PartsList)); ++i)
        for (With w(self, other, ListAt(self, other, Slot(data, instance::PartsList), i)); w; w.Next())
          Call(cvx_Script_setDefPartMotionDataValue, self, other, am, n, i);
    }
  }
  if (data && m >= 0 && k >= 0) {
    if (newStep >= -1e-10) Elem(Slot(data, instance::mot_step), m, k) = newStep;
    if (newSkip >= -1e-10) Elem(Slot(data, instance::mot_skip), m, k) = newSkip;
  }
  return true;
}

const StepHandler kHandlers[] = {
    {"set-up", SetUp},
    {"O: outlines", ToggleOutlines},
    {"I: interpolation", ToggleInterpolation},
    {"Space: playback", TogglePlay},
    {"interpolation copy and wheel", InterpolationAndWheel},
    {"playback gate", PlaybackGate},
    {"Control: save, copy, paste", ControlCommands},
    {"Alt: drag", Drag},
    {"D: next rig", SwitchRig},
    {"Q/W, A/S, Z/X: navigation", Navigate},
    {"pose walk", PoseWalk},
    {"labels, key fields, add key frame", KeyFields},
};

}  // namespace

namespace rigeditor {

const StepHandler* StepHandlers(int* count) {
  *count = static_cast<int>(sizeof kHandlers / sizeof kHandlers[0]);
  return kHandlers;
}

}  // namespace rigeditor

CVX_EVENT(objDollEditor, Step, 0) {
  StepState st;
  for (const StepHandler& h : kHandlers)
    if (!h.run(self, other, st)) return;
}

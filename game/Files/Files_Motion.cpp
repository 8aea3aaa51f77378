// A rig's motions: the list "motion.dat" (one motion name a line), and per
// motion a base file (".motbase": the timing of each key) and a part file
// (".motpart": 27 values per key and part), both in the rig-file frame.
// Every value is a [motion, key] element of a two-dimensional array.
#include <cmath>
#include <vector>

#include "Files/Files_GameRigs.h"
#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_bin_close);
VX_USE_EXTENSION(FS_file_text_open_read);
VX_USE_EXTENSION(FS_file_text_eoln);
VX_USE_EXTENSION(FS_file_text_eof);
VX_USE_EXTENSION(FS_file_text_read_string);
VX_USE_EXTENSION(FS_file_text_readln);
VX_USE_EXTENSION(FS_file_text_close);

namespace files {

int32_t MotionSlot(int key) {
  static const int32_t kSlots[27] = {
      instance::mot_posx,          instance::mot_posy,          instance::mot_angle,         instance::mot_order,
      instance::mot_scaleX1,       instance::mot_scaleY1,       instance::mot_scaleX2,       instance::mot_scaleY2,
      instance::mot_scaleX3,       instance::mot_scaleY3,       instance::mot_scaleX4,       instance::mot_scaleY4,
      instance::mot_scaleAccuracy, instance::mot_animInd,       instance::mot_animSpd,       instance::mot_blur,
      instance::mot_isRagDoll,     instance::mot_ragDollAngMin, instance::mot_ragDollAngMax, instance::mot_ragDollDump,
      instance::mot_ragDollFric,   instance::mot_ragDollNormal, instance::mot_ragDollGrav,   instance::mot_ragDollAngMinHard,
      instance::mot_ragDollAngMaxHard, instance::mot_ragDollLen, instance::mot_isApplyTemplate};
  return key >= 0 && key < 27 ? kSlots[key] : -1;
}

int MotionKey(int32_t slot) {
  for (int key = 0; key < 27; ++key)
    if (MotionSlot(key) == slot) return key;
  return -1;
}

// The list has no count of its own, so a list cut at a line end reads as a
// shorter whole one: what it must hold is what the game's code plays.
void CheckPlayedMotions(CObjInstance** self, CObjInstance** other, CObjInstance* rig, const ScriptValue& list) {
  const chars::DrivenRig* driven = chars::DrivenRigNamed(Text(Slot(rig, instance::DollName)));
  if (!driven) return;
  const int listed = int(Num(Builtin(self, other, vxf_array_height_2d, Local(Slot(rig, instance::mot_step)))));
  if (listed >= driven->count) return;
  std::string missing;
  for (int m = listed; m < driven->count; ++m)
    missing += std::string(m > listed ? ", " : "") + InstanceSlotNames[driven->motions[m]];
  RefuseRig(self, other, rig, list,
            "it lists " + std::to_string(listed) + " motions; the game plays " + std::to_string(driven->count) +
                " from this rig, and " + missing + " " + (driven->count - listed > 1 ? "are" : "is") + " missing");
}

}  // namespace files

// setDefPartMotionDataValue(m, k, order), in the scope of a part holder.
CVX_SCRIPT(setDefPartMotionDataValue) {
  const double m = std::trunc(Num(Argument(argc, args, 0)));
  const double k = std::trunc(Num(Argument(argc, args, 1)));
  for (int key = 0; key < 27; ++key) {
    if (key == 3) Elem(Slot(*self, files::MotionSlot(key)), m, k) = Argument(argc, args, 2);
    else Elem(Slot(*self, files::MotionSlot(key)), m, k) = files::kMotionDefault[key];
  }
  return res;
}

// readMotionListData(dir, list name), in the scope of a rig data holder (or
// a template holder): a missing list, a list that names no motion on its
// first line, or a motion with a file missing refuses the holder's load.
CVX_SCRIPT(readMotionListData) {
  CObjInstance* me = *self;
  const ScriptValue& dir = Argument(argc, args, 0);
  // 1. A missing list.
  Local relative = Add(Add(dir, "/"), Argument(argc, args, 1));
  Local full = files::RootPath(relative);
  if (!files::FileExists(self, other, full)) {
    files::RefuseRig(self, other, me, relative, "the motion list is missing");
    return Return(res, 0);
  }
  // 2.
  Local file = Ext(self, other, vxe_FS_file_text_open_read, full);
  double m = 0;
  // 3. One motion a line, up to the first empty line or the end.
  while (!(Num(Ext(self, other, vxe_FS_file_text_eoln, file)) > 0.5) &&
         !(Num(Ext(self, other, vxe_FS_file_text_eof, file)) > 0.5)) {
    Local name = Ext(self, other, vxe_FS_file_text_read_string, file);
    name = Builtin(self, other, vxf_string_replace_all, name, "\\", "/");
    name = Builtin(self, other, vxf_string_replace, name, "\r\n", "");
    // A motion name stays inside the rig's folder, as picture names do.
    if (!files::NameInside(files::Text(name), false)) {
      files::RefuseRig(self, other, me, relative, "motion name \"" + files::Text(name) + "\" leaves the rig's folder");
      break;
    }
    // The name is kept: a save of the whole rig writes the motion under it.
    Elem(Slot(me, instance::MotionNames), m) = name;
    Call(cvx_Script_readMotionData, self, other, Add(Add(dir, "/"), name), m);
    Ext(self, other, vxe_FS_file_text_readln, file);
    m = m + 1;
    if (files::Refused(me)) break;
  }
  // Every rig plays motion 0: a list without it leaves nothing to play.
  if (m == 0) files::RefuseRig(self, other, me, relative, "the motion list names no motion on its first line");
  // 4.
  files::Trace(self, other, "done.");
  Ext(self, other, vxe_FS_file_text_close, file);
  return res;
}

// readMotionData(stem, m): the base file, then the part file (not after a
// refused base file).
CVX_SCRIPT(readMotionData) {
  const ScriptValue& stem = Argument(argc, args, 0);
  const ScriptValue& m = Argument(argc, args, 1);
  files::Trace(self, other, Add(Add(Add(Add(Literal("readMotionData("), Str(stem)), ","), Str(m)), ")"));
  Call(cvx_Script_readMotionBaseData, self, other, Add(stem, ".motbase"), m);
  if (!files::Refused(*self)) Call(cvx_Script_readMotionPartData, self, other, Add(stem, ".motpart"), m);
  return res;
}

// readMotionBaseData(path, m), in the scope of the rig data holder.
CVX_SCRIPT(readMotionBaseData) {
  CObjInstance* me = *self;
  const double m = Num(Argument(argc, args, 1));
  // 1-2, 5. Open, size, version.
  Local file;
  double size = 0;
  if (!files::FrameOpen(self, other, Argument(argc, args, 0), nullptr, &file, &size)) {
    files::RefuseRig(self, other, me, Argument(argc, args, 0), "the motion file is missing");
    return Return(res, 0);
  }
  // 3-4. Seen marks; keys 0 and 1 are always there.
  std::vector<bool> stepSeen(1000, false), skipSeen(1000, false);
  Elem(Slot(me, instance::mot_step), m, 0) = 0;
  Elem(Slot(me, instance::mot_step), m, 1) = 1;
  Elem(Slot(me, instance::mot_skip), m, 0) = 1;
  Elem(Slot(me, instance::mot_skip), m, 1) = 1;
  stepSeen[0] = stepSeen[1] = skipSeen[0] = skipSeen[1] = true;
  // 6. Tag, key number, value.
  for (double counter = 1; counter < size; ++counter) {
    Local tag = files::ReadValue(self, other, file, 0);
    if (Eq(tag, files::kFrameEnd)) break;
    const double k = files::ReadNumber(self, other, file, 0);
    const bool marked = k >= 0 && k < 1000;
    switch (ToInt(tag)) {
      case 1:
        Elem(Slot(me, instance::mot_skip), m, k) = files::ReadValue(self, other, file, 0);
        if (marked) skipSeen[size_t(k)] = true;
        break;
      case 0:
        Elem(Slot(me, instance::mot_step), m, k) = files::ReadValue(self, other, file, 1);
        if (marked) stepSeen[size_t(k)] = true;
        break;
      default: break;  // nothing more: the next byte is the next tag
    }
  }
  // 7.
  Ext(self, other, vxe_FS_file_bin_close, file);
  // 8. The gaps: step 0, skip 1.
  const double keys = files::RowLength(self, other, Slot(me, instance::mot_step), m);
  for (double k = 0; k < keys; ++k) {
    if (k >= 1000 || !stepSeen[size_t(k)]) Elem(Slot(me, instance::mot_step), m, k) = 0;
    if (k >= 1000 || !skipSeen[size_t(k)]) Elem(Slot(me, instance::mot_skip), m, k) = 1;
  }
  return res;
}

// readMotionPartData(path, m), in the scope of the rig data holder.
CVX_SCRIPT(readMotionPartData) {
  CObjInstance* me = *self;
  const double m = Num(Argument(argc, args, 1));
  // 1-2, 4. Open, size, version.
  Local file;
  double size = 0;
  if (!files::FrameOpen(self, other, Argument(argc, args, 0), nullptr, &file, &size)) {
    files::RefuseRig(self, other, me, Argument(argc, args, 0), "the motion file is missing");
    return Return(res, 0);
  }
  // 3. Every part at every key starts from the defaults (keys outer, parts inner).
  const double keys = files::RowLength(self, other, Slot(me, instance::mot_step), m);
  const double parts = files::ListSize(self, other, Slot(me, instance::PartsList));
  for (double k = 0; k < keys; ++k)
    for (double i = 0; i < parts; ++i)
      for (With w(self, other, files::ListAt(self, other, Slot(me, instance::PartsList), i)); w; w.Next())
        Call(cvx_Script_setDefPartMotionDataValue, self, other, m, k, i);
  // 5. Value key, part number, key number, value.
  for (double counter = 1; counter < size; ++counter) {
    Local valueKey = files::ReadValue(self, other, file, 0);
    if (Eq(valueKey, files::kFrameEnd)) break;
    const double number = files::ReadNumber(self, other, file, 0);
    const double k = files::ReadNumber(self, other, file, 0);
    const int key = ToInt(valueKey);
    if (key < 0 || key > 26) continue;  // nothing more: the next byte is the next value key
    Local value = files::ReadValue(self, other, file, files::kMotionSelector[key]);
    // A part number outside the list names no holder: the value is dropped.
    CObjInstance* part = number >= 0 && number < files::ListSize(self, other, Slot(me, instance::PartsList))
                             ? files::Holder(files::ListAt(self, other, Slot(me, instance::PartsList), number))
                             : nullptr;
    if (!part) continue;
    if (files::kMotionTimes100[key]) Elem(Slot(part, files::MotionSlot(key)), m, k) = Num(value) / 100;
    else Elem(Slot(part, files::MotionSlot(key)), m, k) = value;
  }
  // 6.
  Ext(self, other, vxe_FS_file_bin_close, file);
  return res;
}

// The rig editor's save of the motion being edited: its base file where the
// user chooses and its part file beside it, every kept part at every key.
#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_write_byte);
VX_USE_EXTENSION(FS_file_bin_close);

// writeMotionBaseElem(file, tag, key number, value, selector)
CVX_SCRIPT(writeMotionBaseElem) {
  const ScriptValue& file = Argument(argc, args, 0);
  files::WriteValue(self, other, file, Argument(argc, args, 1), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 2), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 3), ToInt(Argument(argc, args, 4)));
  return res;
}

// writeMotionPartElem(file, value key, part number, key number, value, selector)
CVX_SCRIPT(writeMotionPartElem) {
  const ScriptValue& file = Argument(argc, args, 0);
  files::WriteValue(self, other, file, Argument(argc, args, 1), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 2), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 3), 0);
  files::WriteValue(self, other, file, Argument(argc, args, 4), ToInt(Argument(argc, args, 5)));
  return res;
}

// saveMotionData(), run by the rig editor.
CVX_SCRIPT(saveMotionData) {
  // 1.
  if (!Exists(self, other, object::objDollEditor)) return Return(res, 0);
  // 2. The motion being edited for the editor's current rig.
  Tgt editor = object::objDollEditor;
  const double m = Num(Read(SlotOf(editor, instance::EditMotNum), Num(SlotOf(editor, instance::EditTargetIndex))));
  // 3. The file name; an empty answer writes nothing.
  Local path = files::SaveFileName(self, other, "Motion Base File|*.motbase", "");
  if (Eq(path, "")) return Return(res, 0);
  // 4-6, through a temporary folder: a failed save replaces nothing. Into
  // the rig's own folder the parts are numbered as its part file there has
  // them, also after a delete or a move not yet saved with the rig: the
  // motion agrees with the rig on disk (the rig's save renumbers them all).
  Local target = SlotOf(editor, instance::EditTarget);
  std::vector<double> numbering;
  if (CObjInstance* data = Live(SlotOf(Tgt(target), instance::Data)))
    numbering = files::MotionNumbering(self, other, data, path);
  const std::string part = files::Text(Builtin(self, other, vxf_filename_change_ext,
                                               Builtin(self, other, vxf_filename_name, path), ".motpart"));
  const bool saved = files::SaveThroughTemporary(self, other, path, {part}, [&](const ScriptValue& temp) {
    return files::WriteMotion(self, other, temp, m, target, &numbering);
  });
  // 7.
  return Return(res, saved ? 1 : 0);
}

namespace files {

bool WriteMotion(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, double m,
                 const ScriptValue& editTarget, const std::vector<double>* numbering) {
  // More keys or parts than their numbers' bytes hold are not written (they
  // would come back over the first ones).
  double keys = 0;
  std::vector<double> holders;
  {
    Tgt data = SlotOf(editTarget, instance::Data);
    keys = RowLength(self, other, SlotOf(data, instance::mot_step), m);
    if (numbering) holders = *numbering;
    else if (CObjInstance* rig = Live(SlotOf(editTarget, instance::Data))) holders = KeptParts(self, other, rig);
  }
  const double kept = double(holders.size());
  if (keys > kMostKeys || kept > kMostParts) {
    Trace(self, other, Add(Add(Add(Add(Literal("not saved: "), Str(keys)), " keys, "), Str(kept)), " parts"));
    return false;
  }
  Local partPath = Add(Add(Builtin(self, other, vxf_filename_dir, chosen), "/"),
                       Builtin(self, other, vxf_filename_change_ext, Builtin(self, other, vxf_filename_name, chosen), ".motpart"));
  // 4. The base file: the timing of every key.
  Local base = Ext(self, other, vxe_FS_file_bin_open, chosen, 1);
  for (With target(self, other, editTarget); target; target.Next()) {
    for (With data(self, other, Slot(*self, instance::Data)); data; data.Next()) {
      CObjInstance* rig = *self;
      WriteValue(self, other, base, 0, 1);
      for (double k = 0; k < RowLength(self, other, Slot(rig, instance::mot_step), m); ++k) {
        double key = k;
        if (!ByteField(self, other, k, "key number", &key)) continue;
        Call(cvx_Script_writeMotionBaseElem, self, other, base, 0, key, Read(Slot(rig, instance::mot_step), m, k), 1);
        Call(cvx_Script_writeMotionBaseElem, self, other, base, 1, key, Read(Slot(rig, instance::mot_skip), m, k), 0);
      }
    }
  }
  Ext(self, other, vxe_FS_file_bin_write_byte, base, kFrameEnd);
  if (!Closed(self, other, base, chosen, false)) return false;
  // 5-6. The part file: per key, every kept part's 27 values in the writer's order.
  Local part = Ext(self, other, vxe_FS_file_bin_open, partPath, 1);
  for (With target(self, other, editTarget); target; target.Next()) {
    for (With data(self, other, Slot(*self, instance::Data)); data; data.Next()) {
      CObjInstance* rig = *self;
      WriteValue(self, other, part, 0, 1);
      for (double k = 0; k < RowLength(self, other, Slot(rig, instance::mot_step), m); ++k) {
        double key = k;
        if (!ByteField(self, other, k, "key number", &key)) continue;
        for (size_t n = 0; n < holders.size(); ++n) {
          CObjInstance* holder = Holder(Local(holders[n]));
          double number = double(n);
          if (holder && ByteField(self, other, double(n), "part number", &number)) {
            for (int valueKey : kMotionWriteOrder) {
              Local value = Read(Slot(holder, MotionSlot(valueKey)), m, k);
              if (kMotionTimes100[valueKey]) value = Num(value) * 100;
              Call(cvx_Script_writeMotionPartElem, self, other, part, valueKey, number, key, value,
                   kMotionSelector[valueKey]);
            }
          }
        }
      }
    }
  }
  Ext(self, other, vxe_FS_file_bin_write_byte, part, kFrameEnd);
  return Closed(self, other, part, partPath, false);
}

}  // namespace files

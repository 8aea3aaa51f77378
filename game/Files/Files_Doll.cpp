// A rig's folder under the data root ("/data/Doll/" + name): the creation of
// its rig data holder, the loading order of its files, and the rig editor's
// save of a whole rig.
#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_directory_exists);

// createDollData(name): a new rig data holder filled from the rig's folder,
// or noone when there is no such folder.
CVX_SCRIPT(createDollData) {
  const ScriptValue& name = Argument(argc, args, 0);
  // 1.
  files::Trace(self, other, Add(Add(Literal("createDollData("), Str(name)), ")"));
  // 2. The holder, at the caller's position.
  Local holder = Create((*self)->x, (*self)->y, object::objDollData);
  // 3. Its lists, then the rig's files.
  Local found = 0;
  for (With w(self, other, holder); w; w.Next()) {
    Slot(*self, instance::PartsList) = Builtin(self, other, vxf_ds_list_create);
    Slot(*self, instance::ProcessOrderList) = Builtin(self, other, vxf_ds_list_create);
    found = Call(cvx_Script_readDollData, self, other, name);
  }
  // 4. No folder: the holder and its lists go again.
  if (Num(found) == 0) {
    files::DropHolder(self, other, holder, true, {instance::PartsList, instance::ProcessOrderList});
    return Return(res, noone);
  }
  return Return(res, holder);
}

// readDollData(name), in the scope of a rig data holder whose PartsList exists.
CVX_SCRIPT(readDollData) {
  CObjInstance* me = *self;
  const ScriptValue& name = Argument(argc, args, 0);
  // A rig name is one folder name: nothing that leaves the rigs' folder.
  if (!files::PlainName(files::Text(name))) {
    files::Trace(self, other, Add(Add(Literal("refused rig name \""), Str(name)), "\""));
    return Return(res, 0);
  }
  // 1-2. The name and the folder, with "/" separators.
  Slot(me, instance::DollName) = name;
  Slot(me, instance::DollDirectory) = Builtin(self, other, vxf_string_replace_all,
                                              files::RootPath(Add(Literal("/data/Doll/"), Slot(me, instance::DollName))), "\\", "/");
  // 3. No folder, no rig (and no message).
  if (!(Num(Ext(self, other, vxe_FS_directory_exists, Slot(me, instance::DollDirectory))) > 0.5)) return Return(res, 0);
  Local dir = Add(Literal("/data/Doll/"), Slot(me, instance::DollName));
  // 4. The images first: the other files refer to them by position.
  Call(cvx_Script_readImageData, self, other, dir);
  // 5-6. The rig's and the parts' values.
  Call(cvx_Script_readDollBaseData, self, other, Add(dir, "/chrbase.dat"));
  Call(cvx_Script_readDollPartData, self, other, Add(dir, "/chrpart.dat"));
  // 7. The motions.
  Call(cvx_Script_readMotionListData, self, other, dir, "motion.dat");
  // 8. The template, when the rig has one.
  files::LoadTemplate(self, other);
  // 9. Missing files were reported by their readers.
  return Return(res, 1);
}

// saveDollData(), in the scope of the rig editor: the base file where the
// user chooses, the part file and the image list beside it; 1 when saved,
// 0 for a cancelled dialog or a failed write.
CVX_SCRIPT(saveDollData) {
  // 1.
  if (!Exists(self, other, object::objDollEditor)) return Return(res, 0);
  // 3. The file name; an empty answer writes nothing.
  Local chosen = files::SaveFileName(self, other, "Doll Base File|chrbase.dat", "chrbase.dat");
  if (Eq(chosen, "")) return Return(res, 0);
  // 2, 4-6, through a temporary folder: a failed save replaces nothing.
  Local target = Slot(*self, instance::EditTarget);
  const bool saved = files::SaveThroughTemporary(self, other, chosen, {"chrpart.dat", "image.dat"},
                                                 [&](const ScriptValue& temp) { files::WriteDoll(self, other, temp, target); });
  // 7.
  return Return(res, saved ? 1 : 0);
}

namespace files {

void WriteDoll(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const ScriptValue& editTarget) {
  // 2. The parts that are kept.
  double kept = 0;
  {
    Tgt data = SlotOf(editTarget, instance::Data);
    Local parts = SlotOf(data, instance::PartsList);
    for (double i = 0; i < ListSize(self, other, parts); ++i) kept += PartDeleted(self, other, i) ? 0 : 1;
  }
  Local dir = Builtin(self, other, vxf_filename_dir, chosen);
  // 4-6. In the scope of the edited rig, then of its rig data holder.
  for (With target(self, other, editTarget); target; target.Next()) {
    for (With data(self, other, Slot(*self, instance::Data)); data; data.Next()) {
      WriteDollBaseFile(self, other, chosen, kept);
      WriteDollPartFile(self, other, Add(dir, "/chrpart.dat"));
      WriteImageList(self, other, chosen);
    }
  }
}

void DropHolder(CObjInstance** self, CObjInstance** other, const ScriptValue& id, bool parts,
                std::initializer_list<int32_t> lists) {
  CObjInstance* holder = Holder(id);
  if (!holder) return;
  if (parts) {
    Local list = Slot(holder, game::instance::PartsList);
    for (double i = 0; i < ListSize(self, other, list); ++i)
      for (With w(self, other, ListAt(self, other, list, i)); w; w.Next()) Destroy(self);
  }
  for (int32_t slot : lists) Builtin(self, other, vxf_ds_list_destroy, Local(Slot(holder, slot)));
  for (With w(self, other, id); w; w.Next()) Destroy(self);
}

}  // namespace files

// A rig's folder under the data root ("/data/Doll/" + name): the creation of
// its rig data holder, the loading order of its files, and the rig editor's
// save of a whole rig.
#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_directory_exists);

// createDollData(name): a new rig data holder filled from the rig's folder,
// or noone when the rig's load was refused (no such folder, a missing or
// damaged file): the half-made holder, its parts, lists and pictures go.
CVX_SCRIPT(createDollData) {
  const ScriptValue& name = Argument(argc, args, 0);
  // 1.
  files::Trace(self, other, Add(Add(Literal("createDollData("), Str(name)), ")"));
  // 2. The holder, at the caller's position.
  Local holder = Create((*self)->x, (*self)->y, object::objDollData);
  files::ForgetRefusal(files::Holder(holder));
  // 3. Its lists, then the rig's files.
  Local found = 0;
  for (With w(self, other, holder); w; w.Next()) {
    Slot(*self, instance::PartsList) = Builtin(self, other, vxf_ds_list_create);
    Slot(*self, instance::ProcessOrderList) = Builtin(self, other, vxf_ds_list_create);
    Slot(*self, instance::SpriteData) = noone;  // made by the image list's reader
    Slot(*self, instance::SpriteFileNameData) = noone;
    found = Call(cvx_Script_readDollData, self, other, name);
  }
  // 4. Refused: the holder goes again with all it made.
  if (Num(found) == 0) {
    files::DropPictures(self, other, holder);
    files::DropHolder(self, other, holder, true,
                      {instance::PartsList, instance::ProcessOrderList, instance::SpriteData, instance::SpriteFileNameData});
    return Return(res, noone);
  }
  return Return(res, holder);
}

// readDollData(name), in the scope of a rig data holder whose PartsList
// exists: 1 when the rig loaded, 0 when its load was refused (reported).
CVX_SCRIPT(readDollData) {
  CObjInstance* me = *self;
  const ScriptValue& name = Argument(argc, args, 0);
  // A rig name is one folder name: nothing that leaves the rigs' folder.
  if (!files::PlainName(files::Text(name))) {
    Slot(me, instance::DollName) = name;
    files::RefuseRig(self, other, me, Add(Literal("/data/Doll/"), Str(name)), "not one plain folder name");
    return Return(res, 0);
  }
  // 1-2. The name and the folder, with "/" separators.
  Slot(me, instance::DollName) = name;
  Slot(me, instance::DollDirectory) = Builtin(self, other, vxf_string_replace_all,
                                              files::RootPath(Add(Literal("/data/Doll/"), Slot(me, instance::DollName))), "\\", "/");
  Local dir = Add(Literal("/data/Doll/"), Slot(me, instance::DollName));
  // 3. No folder, no rig.
  if (!(Num(Ext(self, other, vxe_FS_directory_exists, Slot(me, instance::DollDirectory))) > 0.5)) {
    files::RefuseRig(self, other, me, dir, "no such folder");
    return Return(res, 0);
  }
  // 4. The images first: the other files refer to them by position.
  Call(cvx_Script_readImageData, self, other, dir);
  // 5-6. The rig's and the parts' values.
  if (!files::Refused(me)) Call(cvx_Script_readDollBaseData, self, other, Add(dir, "/chrbase.dat"));
  if (!files::Refused(me)) Call(cvx_Script_readDollPartData, self, other, Add(dir, "/chrpart.dat"));
  // 7. The motions.
  if (!files::Refused(me)) Call(cvx_Script_readMotionListData, self, other, dir, "motion.dat");
  if (!files::Refused(me)) files::CheckPlayedMotions(self, other, me, Add(dir, "/motion.dat"));
  // 8. The template, when the rig has one.
  if (!files::Refused(me)) files::LoadTemplate(self, other);
  // 9. Missing files were reported by their readers; a refused rig is not
  // made. A loaded one notes how its folder's part file numbers its parts.
  if (!files::Refused(me)) files::NoteSavedParts(self, other, me, false);
  return Return(res, files::Refused(me) ? 0 : 1);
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
  // The set is the rig whole: with its pictures, and with every motion
  // when the motion files would no longer agree with the parts.
  Local target = Slot(*self, instance::EditTarget);
  files::RigSet set;
  if (!files::PlanRigSave(self, other, chosen, target, &set)) return Return(res, 0);
  std::vector<std::string> besides = {"chrpart.dat", "image.dat"};
  besides.insert(besides.end(), set.besides.begin(), set.besides.end());
  const bool saved = files::SaveThroughTemporary(self, other, chosen, besides, [&](const ScriptValue& temp) {
    return files::WriteDoll(self, other, temp, target, chosen) && files::WriteRigMotions(self, other, temp, target, set);
  });
  // The rig's own folder agrees with its parts again, and its part file
  // numbers the kept parts.
  if (saved && set.intoRigFolder) {
    if (CObjInstance* data = Live(SlotOf(Tgt(target), instance::Data))) {
      if (set.motions) Slot(data, instance::PartOrderChanged) = 0;
      files::NoteSavedParts(self, other, data, true);
    }
  }
  // 7.
  return Return(res, saved ? 1 : 0);
}

namespace files {

bool WriteDoll(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const ScriptValue& editTarget,
               const ScriptValue& pictures) {
  // 2. The parts that are kept; more than the part count's byte holds is
  // not written (it would come back as another count).
  double kept = 0;
  {
    Tgt data = SlotOf(editTarget, instance::Data);
    Local parts = SlotOf(data, instance::PartsList);
    for (double i = 0; i < ListSize(self, other, parts); ++i) kept += PartDeleted(self, other, i) ? 0 : 1;
  }
  if (kept > kMostParts) {
    Trace(self, other, Add(Add(Literal("not saved: "), Str(kept)), " parts"));
    return false;
  }
  Local dir = Builtin(self, other, vxf_filename_dir, chosen);
  // 4-6. In the scope of the edited rig, then of its rig data holder.
  for (With target(self, other, editTarget); target; target.Next()) {
    for (With data(self, other, Slot(*self, instance::Data)); data; data.Next()) {
      // The first file that fails stops the save (it is named).
      if (!WriteDollBaseFile(self, other, chosen, kept) || !WriteDollPartFile(self, other, Add(dir, "/chrpart.dat")) ||
          !WriteImageList(self, other, chosen, pictures))
        return false;
    }
  }
  return true;
}

void DropHolder(CObjInstance** self, CObjInstance** other, const ScriptValue& id, bool parts,
                std::initializer_list<int32_t> lists) {
  CObjInstance* holder = Holder(id);
  if (!holder) return;
  ForgetRefusal(holder);
  if (parts) {
    Local list = Slot(holder, game::instance::PartsList);
    for (double i = 0; i < ListSize(self, other, list); ++i)
      for (With w(self, other, ListAt(self, other, list, i)); w; w.Next()) Destroy(self);
  }
  // A list slot left noone (a load refused before its reader) is skipped.
  for (int32_t slot : lists) {
    Local list = Slot(holder, slot);
    if (list.Value().Kind() == VALUE_REAL && Num(list) >= 0) Builtin(self, other, vxf_ds_list_destroy, list);
  }
  for (With w(self, other, id); w; w.Next()) Destroy(self);
}

void DropPictures(CObjInstance** self, CObjInstance** other, const ScriptValue& id) {
  CObjInstance* holder = Holder(id);
  if (!holder) return;
  Local list = Slot(holder, game::instance::SpriteData);
  if (list.Value().Kind() != VALUE_REAL || Num(list) < 0) return;
  for (double i = 0; i < ListSize(self, other, list); ++i) {
    Local sprite = ListAt(self, other, list, i);
    if (Eq(sprite, game::sprite::sprNotFound) || !Truth(Builtin(self, other, vxf_sprite_exists, sprite))) continue;
    Builtin(self, other, vxf_sprite_delete, sprite);
  }
}

}  // namespace files

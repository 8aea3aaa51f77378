// What a whole rig's save writes besides its base, part and image list
// files, so that the saved folder holds a rig that opens whole: every
// motion (the motion files number parts by position) when parts were
// deleted or moved, or when the rig goes into another folder, with the
// motion list; and the pictures, from wherever the rig took them.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Files/Files_Rig.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_text_open_write);
VX_USE_EXTENSION(FS_file_text_write_string);
VX_USE_EXTENSION(FS_file_text_writeln);
VX_USE_EXTENSION(FS_file_text_close);

namespace files {

namespace {

namespace fs = std::filesystem;

std::string Slashed(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

// The same folder, links and ".." resolved.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code e1, e2;
  const fs::path x = fs::weakly_canonical(a, e1), y = fs::weakly_canonical(b, e2);
  return !e1 && !e2 && x == y;
}

// path lies in folder or below it (links and ".." resolved).
bool InsideFolder(const std::string& path, const std::string& folder) {
  std::error_code e1, e2;
  const fs::path p = fs::weakly_canonical(path, e1), f = fs::weakly_canonical(folder, e2);
  if (e1 || e2 || f.empty()) return false;
  auto at = p.begin();
  for (auto part = f.begin(); part != f.end(); ++part, ++at) {
    if (part->empty() && std::next(part) == f.end()) break;  // a trailing separator
    if (at == p.end() || *at != *part) return false;
  }
  return true;
}

// A stored picture name ("/parts/arm.spr") with another ending.
std::string WithEnding(const std::string& name, const char* ending) {
  const fs::path p(Slashed(name));
  return fs::path(p).replace_extension(ending).string();
}

}  // namespace

PictureSource PictureFrom(const std::string& name, const std::string& chosenDir, const std::string& rigDir) {
  std::error_code ec;
  for (const std::string& dir : {chosenDir, rigDir}) {
    const std::string png = Slashed(dir) + WithEnding(name, ".png");
    if (fs::is_regular_file(png, ec)) return {png, true};
  }
  const std::string spr = Slashed(rigDir) + WithEnding(name, ".spr");
  if (fs::is_regular_file(spr, ec)) return {spr, false};
  return {};
}

std::vector<double> KeptParts(CObjInstance** self, CObjInstance** other, CObjInstance* data) {
  std::vector<double> kept;
  Local parts = Slot(data, instance::PartsList);
  for (double i = 0; i < ListSize(self, other, parts); ++i)
    if (!PartDeleted(self, other, i)) kept.push_back(Num(ListAt(self, other, parts, i)));
  return kept;
}

// SavedParts holds the count, then the holders by part number.
void NoteSavedParts(CObjInstance** self, CObjInstance** other, CObjInstance* data, bool keptOnly) {
  std::vector<double> parts;
  if (keptOnly) {
    parts = KeptParts(self, other, data);
  } else {
    Local list = Slot(data, instance::PartsList);
    for (double i = 0; i < ListSize(self, other, list); ++i) parts.push_back(Num(ListAt(self, other, list, i)));
  }
  Slot(data, instance::SavedParts) = 0;
  Elem(Slot(data, instance::SavedParts), double(parts.size())) = 0;  // the whole array at once
  Elem(Slot(data, instance::SavedParts), 0) = double(parts.size());
  for (size_t n = 0; n < parts.size(); ++n) Elem(Slot(data, instance::SavedParts), double(n + 1)) = parts[n];
}

std::vector<double> SavedParts(CObjInstance* data, bool* known) {
  std::vector<double> parts;
  const ScriptValue& saved = Slot(data, instance::SavedParts);
  *known = saved.Kind() == VALUE_ARRAY;
  if (!*known) return parts;
  const double n = Num(Read(saved, 0));
  for (double i = 0; i < n; ++i) parts.push_back(Num(Read(saved, i + 1)));
  return parts;
}

std::vector<double> MotionNumbering(CObjInstance** self, CObjInstance** other, CObjInstance* data,
                                    const ScriptValue& chosen) {
  std::vector<double> kept = KeptParts(self, other, data);
  bool known = false;
  std::vector<double> numbering = SavedParts(data, &known);
  const std::string chosenDir = fs::path(Slashed(Text(chosen))).parent_path().string();
  if (!known || !InsideFolder(chosenDir, Slashed(Text(Slot(data, instance::DollDirectory))))) return kept;
  for (double id : kept)
    if (std::find(numbering.begin(), numbering.end(), id) == numbering.end()) numbering.push_back(id);
  return numbering;
}

bool PlanRigSave(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const ScriptValue& editTarget,
                 RigSet* set) {
  Tgt target = editTarget;
  CObjInstance* data = Live(SlotOf(target, instance::Data));
  if (!data) return true;  // nothing to write: the writers refuse
  const std::string chosenDir = fs::path(Slashed(Text(chosen))).parent_path().string();
  const std::string rigDir = Text(Slot(data, instance::DollDirectory));
  // The pictures: each one the rig shows must come from somewhere.
  Local sprites = Slot(data, instance::SpriteData), names = Slot(data, instance::SpriteFileNameData);
  for (double i = 0; i < ListSize(self, other, sprites); ++i) {
    const std::string name = Text(ListAt(self, other, names, i));
    Local sprite = ListAt(self, other, sprites, i);
    if (!StoredPictureName(name) || Eq(sprite, sprite::sprNotFound) ||
        !Truth(Builtin(self, other, vxf_sprite_exists, sprite)))
      continue;  // a picture the rig did not have is not brought along
    if (PictureFrom(name, chosenDir, rigDir).path.empty()) {
      ShowMessage(self, other,
                  Local(("画像ファイルが見つからないため、保存しませんでした。\n" + Slashed(rigDir) + WithEnding(name, ".png"))
                            .c_str()));
      return false;
    }
    set->besides.push_back(WithEnding(name, ".spr").substr(1));
  }
  // The motions: written again when the part numbers they hold change
  // (parts deleted or moved), or when the rig goes into another folder.
  Local parts = Slot(data, instance::PartsList);
  bool deleted = false;
  for (double i = 0; i < ListSize(self, other, parts); ++i) deleted = deleted || PartDeleted(self, other, i);
  // The rig's own part file, as loaded or last saved: kept parts that no
  // longer begin with its numbering (a part unmarked since) renumber too.
  bool numbered = false;
  const std::vector<double> saved = SavedParts(data, &numbered), kept = KeptParts(self, other, data);
  const bool renumbered = numbered && (kept.size() < saved.size() || !std::equal(saved.begin(), saved.end(), kept.begin()));
  set->motions =
      deleted || renumbered || Truth(Slot(data, instance::PartOrderChanged)) || !SameFolder(chosenDir, rigDir);
  set->intoRigFolder = SameFolder(chosenDir, rigDir);
  if (!set->motions) return true;
  const double motions = Num(Builtin(self, other, vxf_array_height_2d, Local(Slot(data, instance::mot_step))));
  const ScriptValue& known = Slot(data, instance::MotionNames);
  for (double m = 0; m < motions; ++m) {
    Local name;
    if (known.Kind() == VALUE_ARRAY) Value_GetArrayElement(name.Place(), &known, Index(m));
    const std::string text = Slashed(Text(name));
    if (!NameInside(text, false)) {
      ShowMessage(self, other, "モーションの名前がわからないため、保存しませんでした。\nモーションを Ctrl+S で一つずつ保存してください。");
      return false;
    }
    set->names.push_back(text);
    set->besides.push_back(text + ".motbase");
    set->besides.push_back(text + ".motpart");
  }
  set->besides.push_back("motion.dat");
  return true;
}

bool WriteRigMotions(CObjInstance** self, CObjInstance** other, const ScriptValue& temporaryChosen,
                     const ScriptValue& editTarget, const RigSet& set) {
  if (!set.motions) return true;
  const fs::path dir = fs::path(Slashed(Text(temporaryChosen))).parent_path();
  Local list = Ext(self, other, vxe_FS_file_text_open_write, Local((dir / "motion.dat").string().c_str()));
  for (size_t m = 0; m < set.names.size(); ++m) {
    std::error_code ec;
    const fs::path base = dir / (set.names[m] + ".motbase");
    fs::create_directories(base.parent_path(), ec);
    if (!WriteMotion(self, other, Local(base.string().c_str()), double(m), editTarget)) {
      Ext(self, other, vxe_FS_file_text_close, list);
      return false;
    }
    Ext(self, other, vxe_FS_file_text_write_string, list, Local(set.names[m].c_str()));
    Ext(self, other, vxe_FS_file_text_writeln, list);
  }
  // The list is one file of the set: a failed close fails the save.
  return Closed(self, other, list, Local((dir / "motion.dat").string().c_str()), true);
}

}  // namespace files

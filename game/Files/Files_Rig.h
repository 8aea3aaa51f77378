#pragma once
// The rig data holder's file steps that the rig load and the rig editor's
// save share, and the motion value slots by value key.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Files_Common.h"
#include "Files/Files_Format.h"
#include "Object/Object_InstanceLife.h"

namespace files {

// The part holder or rig data holder an id names; null for anything else
// (undefined, noone, an object index).
inline CObjInstance* Holder(const ScriptValue& id) {
  CObjInstance* inst = Live(id);
  return inst && inst->objectIndex == game::object::objDollData ? inst : nullptr;
}

// The instance slot of each motion value key 0 to 26, and the key of a
// motion slot (-1 for another slot).
int32_t MotionSlot(int key);
int MotionKey(int32_t slot);

// What the editable fields of the rig files hold (the writers' selectors
// and factors): a key frame's step (2 bytes) and skip (1 byte), a part's
// offset rate (4 bytes, times 10000), and each motion value.
constexpr FieldRange kStepRange = RangeOf(1);
constexpr FieldRange kSkipRange = RangeOf(0);
constexpr FieldRange kOffsetRateRange = RangeOf(2, 10000);

// The writers of a rig's files, run in the scope of its rig data holder
// (saveDollData): the base file with the number of kept parts, the part
// file without the parts the editor marks deleted, and the image list at
// chosenPath's folder with each picture (the PNG of its name beside
// pictures, the file the user chose) scrambled beside it.
// Each gives false, with the file noted (NoteFailedFile), when a file could
// not be written.
bool WriteDollBaseFile(CObjInstance** self, CObjInstance** other, const ScriptValue& path, double keptParts);
bool WriteDollPartFile(CObjInstance** self, CObjInstance** other, const ScriptValue& path);
bool WriteImageList(CObjInstance** self, CObjInstance** other, const ScriptValue& chosenPath, const ScriptValue& pictures);

// The rig editor's saves after their dialogs: a whole rig (base file at
// the chosen path, part file and image list beside it, the pictures taken
// from beside pictures), and motion m (base file at the chosen path, part
// file beside it), both from the rig data holder in the Data of the edited
// rig.
// Each gives false, and writes nothing, for a rig the format cannot hold
// (more than kMostParts kept parts, more than kMostKeys keys in the motion),
// and false when a file could not be written (noted, NoteFailedFile).
bool WriteDoll(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const ScriptValue& editTarget,
               const ScriptValue& pictures);
// numbering, when given, names the part holder written as each part number
// (an id that names no holder writes nothing under its number); without it
// every kept part is written, numbered in the list's order.
bool WriteMotion(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, double m,
                 const ScriptValue& editTarget, const std::vector<double>* numbering = nullptr);
// The part holders of a rig data holder that a save keeps (not marked
// deleted), in the list's order: the numbering of the part file a save
// writes.
std::vector<double> KeptParts(CObjInstance** self, CObjInstance** other, CObjInstance* data);
// The numbering of the part file in the rig's own folder (SavedParts: the
// holders by part number, as the rig was loaded or last saved there), so
// that a motion saved on its own into that folder agrees with it: noted at
// the load (every part) and after a whole rig's save into the folder (the
// kept parts). known is false for a rig never read from or saved into it.
void NoteSavedParts(CObjInstance** self, CObjInstance** other, CObjInstance* data, bool keptOnly);
std::vector<double> SavedParts(CObjInstance* data, bool* known);
// The numbering for motion saved on its own at chosen: into the rig's own
// folder (or below it), that of its part file there, the parts added since
// numbered after it (the reader drops a number the part file does not have;
// the rig's save numbers them so); elsewhere, the kept parts'.
std::vector<double> MotionNumbering(CObjInstance** self, CObjInstance** other, CObjInstance* data,
                                    const ScriptValue& chosen);
// A whole rig's save, planned before anything is written: the files of
// the set besides the base file (relative to its folder), and whether the
// motions come along. They do when parts are marked deleted or were moved
// (PartOrderChanged: the motion files number parts by position), when the
// kept parts no longer begin with the numbering of the rig's own part file
// (SavedParts; a part unmarked after a save), and when the rig goes into a
// folder other than its own, with the motion list and
// the names the rig's list gave its motions (MotionNames). Each picture the
// rig shows comes from PictureFrom. False, after a message naming what is
// missing, when the saved folder could not hold the rig whole.
struct RigSet {
  std::vector<std::string> besides;
  bool motions = false;
  std::vector<std::string> names;  // by motion number
  bool intoRigFolder = false;
};
bool PlanRigSave(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const ScriptValue& editTarget,
                 RigSet* set);
// The motion list and every motion of the set, beside temporaryChosen.
bool WriteRigMotions(CObjInstance** self, CObjInstance** other, const ScriptValue& temporaryChosen,
                     const ScriptValue& editTarget, const RigSet& set);
// Where a save takes a picture of the image list (a stored name,
// "/parts/arm.spr"): the PNG beside the chosen file, else the rig's own
// folder's PNG (scrambled on the way), else its scrambled file (copied as
// it is); an empty path when there is none.
struct PictureSource {
  std::string path;
  bool scramble = false;
};
PictureSource PictureFrom(const std::string& name, const std::string& chosenDir, const std::string& rigDir);

// What the rig files hold: key numbers are one byte (keys 0 to 255), and so
// is the base file's part count (at most 255 parts).
constexpr double kMostKeys = 256;
constexpr double kMostParts = 255;

// An editor's save of several files as one set, made in a fresh folder
// beside the chosen file: write gets the chosen name inside that folder;
// once the chosen file and every file named in besides are there, all the
// files written (those of subfolders too) move to the same places beside the
// chosen name through the runner's file road, as one set (all new or all
// old, also after a kill between the renames: the next start finishes it).
// When write gives false, a file is missing or the move fails nothing is
// replaced, a message (failureText, the file that failed, and the reason
// when one is known) is shown and the result is false. A writer that fails
// on a file says which (NoteFailedFile). Below the project folder (rootDir)
// no link that leads out of it is followed, and a file its owner made
// read-only is not replaced.
bool SaveSet(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen, const std::vector<std::string>& besides,
             const char* failureText, const std::function<bool(const ScriptValue& temporaryChosen)>& write);
// The rig editor's form: the message "保存に失敗しました。" and the file.
bool SaveThroughTemporary(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen,
                          const std::vector<std::string>& besides,
                          const std::function<bool(const ScriptValue& temporaryChosen)>& write);
// The file a writer of the set being written could not write.
void NoteFailedFile(const ScriptValue& path);
// Copies a file by the file road (below the project folder no link out of
// it is read or written); false when it cannot be read or written whole.
bool CopyWithin(const std::string& from, const std::string& to);
// The project folder (rootDir, lexical) when path lies in it, else "".
std::string ProjectArea(const std::string& path);

// A rig's load refused: a reader that finds one of the rig's files missing
// or damaged calls RefuseRig with the rig data holder being read, the file
// (below the data root) and what is wrong. The first refusal of a holder
// reports one non-fatal error naming the rig and the file (kRigRefused, then
// the details); the holder is marked, readDollData stops and gives 0, and
// createDollData drops the half-made holder, so the rig is refused whole.
// The same refusal (rig, file and what) is reported once while the rig
// cache lives: every later load of that rig is refused in silence.
constexpr const char* kRigRefused = "キャラデータのロードに失敗しています";
void RefuseRig(CObjInstance** self, CObjInstance** other, CObjInstance* rig, const ScriptValue& file,
               const std::string& what);
bool Refused(const CObjInstance* rig);
// Forgets a holder's refusal (when it is dropped or made anew).
void ForgetRefusal(const CObjInstance* rig);
// Forgets the refusals reported (a new rig cache: a new run).
void ForgetReportedRefusals();

// After the motion list "list" of the rig data holder rig: a rig the game's
// code drives (chars::DrivenRigNamed) whose list holds fewer motions than
// the game plays from it is refused, naming the motions it lacks.
void CheckPlayedMotions(CObjInstance** self, CObjInstance** other, CObjInstance* rig, const ScriptValue& list);

// A rig's template, read into a temporary holder, applied and dropped
// (in the scope of the rig data holder, after its motions).
void LoadTemplate(CObjInstance** self, CObjInstance** other);

// Destroys a holder, the lists in the given slots (which it must have made)
// and, when parts is set, the part holders of its PartsList.
void DropHolder(CObjInstance** self, CObjInstance** other, const ScriptValue& id, bool parts,
                std::initializer_list<int32_t> lists);
// Deletes the sprites a rig data holder's image list made (not sprNotFound),
// for a holder dropped before anything drew them.
void DropPictures(CObjInstance** self, CObjInstance** other, const ScriptValue& id);

}  // namespace files

#pragma once
// What the game's file scripts share: the trace line, the player messages,
// the checks that keep rig and picture names inside the game's folders, and
// the byte-field rule of the rig writers.
#include <cstdint>
#include <string>
#include <utility>

#include "Game_Names.h"
#include "Run/Run_GameCode.h"

namespace files {

using namespace cvx;

// outputDebugMessage(text).
void Trace(CObjInstance** self, CObjInstance** other, const ScriptValue& text);
inline void Trace(CObjInstance** self, CObjInstance** other, const char* text) { Trace(self, other, Literal(text)); }
// show_message(text).
void ShowMessage(CObjInstance** self, CObjInstance** other, const ScriptValue& text);
inline void ShowMessage(CObjInstance** self, CObjInstance** other, const char* text) {
  ShowMessage(self, other, Literal(text));
}
// The editors' saves that a process now gone left unfinished in the project
// folder (rootDir) finished or removed, and what the repairs at this start
// did (the save area's too) told in one message (Files_SaveTemp.cpp).
void RepairProjectSaves(CObjInstance** self, CObjInstance** other);
// get_save_filename(filter, name).
Local SaveFileName(CObjInstance** self, CObjInstance** other, const char* filter, const char* name);

// rootDir + relative path.
Local RootPath(const ScriptValue& relative);
inline Local RootPath(const char* relative) { return RootPath(Literal(relative)); }

// A rig name is one plain folder name: not empty, no "/" or "\", not "." or
// "..".
bool PlainName(const std::string& name);
// A name a rig or stage file holds for a file of its own folder, that stays
// inside that folder: one or more plain names (PlainName, no ":" of a drive)
// joined by "/" or "\"; with lead, after exactly one leading separator
// ("/parts/arm.spr"), without, with none ("walk", "sub/walk").
bool NameInside(const std::string& name, bool lead);
// A stored picture name of an image list: NameInside with the lead.
inline bool StoredPictureName(const std::string& name) { return NameInside(name, true); }
std::string Text(const ScriptValue& v);
// The part of path below folder: path must start with folder followed by
// "/" (folder may end with it), so "Hero2/x.png" is not below "Hero"; ""
// when it is not below. Both are compared with "/" separators.
std::string BelowFolder(const std::string& path, const std::string& folder);
// A name relative to a game folder that stays inside it: not empty, not
// absolute (no leading separator, no drive), no ".." part.
bool RelativeInside(const std::string& name);

// The folder the unscrambling loader writes its temporary copies to: wanted
// when it is a folder this user can write; otherwise a
// private folder of the user's own (made once with owner-only rights in the
// runtime or cache folder, removed when the process ends), with *why saying
// so.
std::string UsableTempDir(const std::string& wanted, std::string* why);

// A value the rig writers store in one byte (selector 0): -1 (a failed find)
// leaves the element out (false); anything else outside 0..255 keeps its
// low 8 bits with a trace line naming what.
bool ByteField(CObjInstance** self, CObjInstance** other, double value, const char* what, double* out);

// Whether the rig editor marks the part at position i deleted: the row i of
// the parts list panel's PartInfoButton has a DeleteButton whose
// BorderColor is 255 (any objPartsList instance counts).
bool PartDeleted(CObjInstance** self, CObjInstance** other, double i);

// ds_list_size / ds_list_find_value as numbers and values.
double ListSize(CObjInstance** self, CObjInstance** other, const ScriptValue& list);
Local ListAt(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double i);
// array_length_2d(a, row) of a slot value.
double RowLength(CObjInstance** self, CObjInstance** other, const ScriptValue& array, double row);

// Closes a file the game wrote (FS_file_bin_close or FS_file_text_close):
// true when everything written is in the file; false, with the file noted
// for the set's message (NoteFailedFile), otherwise (also for a failed open).
bool Closed(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const ScriptValue& path, bool text);

// FS_file_exists on a full path, true above 0.5.
bool FileExists(CObjInstance** self, CObjInstance** other, const ScriptValue& full);

// The largest rig, motion, stage and list file the game reads (16 MiB) and
// the largest scrambled picture (4 MiB): the game's own are a few
// kilobytes, and each is read whole and a byte at a time. A picture of the
// game covers at most its 1280 x 720 view: even uncompressed at 32 bits
// (3.5 MiB) it fits, 64 times the largest one today (64 KB); a larger one
// would only freeze the game while it is unscrambled on the main thread.
constexpr uint64_t kDataFileLimit = uint64_t{16} << 20;
constexpr uint64_t kPictureLimit = uint64_t{4} << 20;
// What keeps a name from being read as a file of at most limit bytes: "" when
// it is a regular file within the limit, or when nothing is there (the
// caller's own missing-file road); otherwise "not a regular file" (a folder,
// a device, a FIFO, a link to one) or "N bytes, larger than the M a ... may
// be". Links to regular files are followed.
std::string Unfit(const ScriptValue& full, uint64_t limit);
// The rig-file frame's start for a path below the data root: a missing file
// shows the message and gives false; otherwise the file is opened for
// reading, its size taken and the version word read and printed. A null
// missing shows nothing (the caller refuses the rig instead). A file that
// is there but damaged (cut, or of a version this game does not write)
// refuses the holder in whose scope it is read (RefuseRig) and gives false.
bool FrameOpen(CObjInstance** self, CObjInstance** other, const ScriptValue& relative, const char* missing, Local* file,
               double* size);
// readBinaryValue(file, selector) as a value and as a number.
Local ReadValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, int selector);
inline double ReadNumber(CObjInstance** self, CObjInstance** other, const ScriptValue& file, int selector) {
  return Num(ReadValue(self, other, file, selector));
}
// writeBinaryValue(file, value, selector).
void WriteValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const ScriptValue& value,
                int selector);
inline void WriteValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, double value, int selector) {
  WriteValue(self, other, file, Value_MakeReal(value), selector);
}

}  // namespace files

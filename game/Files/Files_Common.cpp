/*
 * Wraps the script, builtin and extension calls that the file code shares, tests names and paths,
 * and checks frame files before they are read. FrameOpen joins most of these: it builds the full
 * path, tests the kind and size of the file, then its existence, then reads it through once for
 * damage, and only then opens it for the caller. The tests run in that order because each relies
 * on the one before. Refusals go to RefuseRig with the current instance, so the scope a reader
 * runs in matters.
 */
#include "Files/Files_Common.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "Files/Files_Format.h"
#include "Files/Files_Rig.h"

namespace files {

using namespace game;

VX_USE_EXTENSION(FS_file_exists);
VX_USE_EXTENSION(FS_file_bin_open);
VX_USE_EXTENSION(FS_file_bin_size);
VX_USE_EXTENSION(FS_file_bin_read_byte);
VX_USE_EXTENSION(FS_file_bin_close);
VX_USE_EXTENSION(FS_file_text_close);

void Trace(CObjInstance** self, CObjInstance** other, const ScriptValue& text) {
  Call(cvx_Script_outputDebugMessage, self, other, text);
}

void ShowMessage(CObjInstance** self, CObjInstance** other, const ScriptValue& text) {
  Builtin(self, other, vxf_show_message, text);
}

Local SaveFileName(CObjInstance** self, CObjInstance** other, const char* filter, const char* name) {
  return Builtin(self, other, vxf_get_save_filename, filter, name);
}

// The two strings are simply joined; no separator is added between them.
Local RootPath(const ScriptValue& relative) { return Add(Global(global::rootDir), relative); }

// A null string pointer becomes "", since building a std::string from null is undefined.
std::string Text(const ScriptValue& v) {
  if (v.Kind() == VALUE_STRING) return v.str ? v.str : "";
  Local s = Str(v);
  return s.Value().str ? s.Value().str : "";
}

bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Every part between slashes must be a plain name without a colon, so "a/b" passes while "a//b",
// "a/" and "a/../b" fail. With lead the name must begin with a slash, which is skipped before the
// parts are tested.
bool NameInside(const std::string& name, bool lead) {
  size_t start = 0;
  if (lead) {
    if (name.empty() || (name[0] != '/' && name[0] != '\\')) return false;
    start = 1;
  }
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!PlainName(part) || part.find(':') != std::string::npos) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string BelowFolder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return "";
  // The prefix ends in a slash so that "/data2/x" does not count as below "/data". The comparison
  // is by text and expects forward slashes; the folder itself gives "".
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return "";
  return path.substr(prefix.size());
}

// Looser than NameInside: empty parts and "." are accepted, and only a part that is exactly ".."
// is refused, so "a..b" passes.
bool RelativeInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    if (name.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// A value of -1 stands for a missing field: the result is false and *out is left untouched.
// Anything else gives true, even when it had to be altered to fit.
bool ByteField(CObjInstance** self, CObjInstance** other, double value, const char* what, double* out) {
  if (value == -1) {
    Trace(self, other, Add(Add(Literal("left out: "), what), " not found"));
    return false;
  }
  *out = value;
  // Written as a negated range test so that NaN, which fails every comparison, also lands here and
  // becomes 0. Other values keep their low eight bits: 300 becomes 44 and -2 becomes 254.
  if (!(value >= 0 && value <= 255)) {
    int64_t whole = std::isfinite(value) && std::fabs(value) < 9.0e18 ? int64_t(value) : 0;
    *out = double(whole & 255);
    Trace(self, other, Add(Add(Add(Add(Literal("out of a byte: "), what), " "), Str(value)),
                           Add(Literal(" kept as "), Str(*out))));
  }
  return true;
}

bool PartDeleted(CObjInstance** self, CObjInstance** other, double i) {
  bool deleted = false;
  for (With w(self, other, object::objPartsList); w; w.Next()) {
    Local row = ListAt(self, other, Slot(*self, instance::PartInfoButton), i);
    // An index past the end of the list gives no real number, so the kind is tested before the
    // value is used as an instance.
    if (row.Value().Kind() != VALUE_REAL || !Exists(self, other, row)) continue;
    Local button = SlotOf(row, instance::DeleteButton);
    if (button.Value().Kind() != VALUE_REAL || !Exists(self, other, button)) continue;
    // The delete button's border colour is itself the mark; no separate flag is read. One marked
    // row in any open list is enough.
    if (Eq(SlotOf(button, instance::BorderColor), 255)) deleted = true;
  }
  return deleted;
}

double ListSize(CObjInstance** self, CObjInstance** other, const ScriptValue& list) {
  return Num(Builtin(self, other, vxf_ds_list_size, list));
}

Local ListAt(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double i) {
  return Builtin(self, other, vxf_ds_list_find_value, list, i);
}

double RowLength(CObjInstance** self, CObjInstance** other, const ScriptValue& array, double row) {
  return Num(Builtin(self, other, vxf_array_length_2d, array, row));
}

// Text and binary handles have separate close calls, so the caller must say which kind it holds. A
// failed close is noted under the path as well as returned.
bool Closed(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const ScriptValue& path, bool text) {
  const bool ok = Num(Ext(self, other, text ? vxe_FS_file_text_close : vxe_FS_file_bin_close, file)) > 0.5;
  if (!ok) NoteFailedFile(path);
  return ok;
}

bool FileExists(CObjInstance** self, CObjInstance** other, const ScriptValue& full) {
  return Num(Ext(self, other, vxe_FS_file_exists, full)) > 0.5;
}

// Gives the reason a file must not be read, or "" if it may be. A missing file also gives "", so
// callers test existence themselves. A size equal to the limit passes.
std::string Unfit(const ScriptValue& full, uint64_t limit) {
  std::string path = Text(full);
  for (char& c : path) c = c == '\\' ? '/' : c;
  std::error_code ec;
  // The link itself is looked at first, without following it, so a link whose target is gone
  // counts as present and is then reported as not a regular file.
  const std::filesystem::file_status link = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(link)) return "";
  const std::filesystem::file_status target = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(target)) return "not a regular file";
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return "not a regular file";
  if (size > limit)
    return std::to_string(size) + " bytes, larger than the " + std::to_string(limit) + " such a file may be";
  return "";
}

// What is wrong with a frame file's bytes as a whole, or "": the version
// word (the only one this game writes is 0) and the end byte close it; a
// file cut anywhere loses its end byte, and values read past the end would
// be the reader's zeros.
std::string FrameDamage(CObjInstance** self, CObjInstance** other, const ScriptValue& full) {
  Local file = Ext(self, other, vxe_FS_file_bin_open, full, 0);
  const double size = Num(Ext(self, other, vxe_FS_file_bin_size, file));
  double first = 0, second = 0, last = 0;
  for (double i = 0; i < size; ++i) {
    const double byte = Num(Ext(self, other, vxe_FS_file_bin_read_byte, file));
    if (i == 0) first = byte;
    if (i == 1) second = byte;
    last = byte;
  }
  // Closed before any verdict, so no return below leaves the handle open.
  Ext(self, other, vxe_FS_file_bin_close, file);
  // This has to come before the version test: in an empty file both version bytes are still 0 and
  // would pass for version 0.
  if (size < 3) return "cut short: too short to hold a version and an end byte";
  const int64_t version = int64_t(first) * 256 + int64_t(second);
  if (version != 0) return "version " + std::to_string(version) + " is not one this game reads";
  if (last != kFrameEnd) return "cut short: it does not end with its end byte";
  return "";
}

// On true the caller owns the open handle and must close it; on false neither *file nor *size is
// set. A null missing makes an absent file fail without a message.
bool FrameOpen(CObjInstance** self, CObjInstance** other, const ScriptValue& relative, const char* missing, Local* file,
               double* size) {
  Local full = RootPath(relative);
  // Not a plain file (a link to a device, a folder) or far too large: as
  // damaged, never read.
  if (const std::string unfit = Unfit(full, kDataFileLimit); !unfit.empty()) {
    RefuseRig(self, other, *self, relative, unfit);
    return false;
  }
  if (!FileExists(self, other, full)) {
    if (missing) ShowMessage(self, other, missing);
    return false;
  }
  // A damaged file refuses the holder being read (the readers run in its scope).
  const std::string damage = FrameDamage(self, other, full);
  if (!damage.empty()) {
    RefuseRig(self, other, *self, relative, damage);
    return false;
  }
  *file = Ext(self, other, vxe_FS_file_bin_open, full, 0);
  *size = Num(Ext(self, other, vxe_FS_file_bin_size, *file));
  // This read also moves the position past the two version bytes, so the caller starts at the
  // data. *size still counts those two bytes.
  Local version = ReadValue(self, other, *file, 1);
  Trace(self, other, Add(Literal("MotionDataVersion:"), Str(version)));
  return true;
}

// Selectors 0, 1 and 2 read one, two and four unsigned bytes; 3, 4 and 5 read the same widths with
// a bias taken off. Any other selector reads nothing and gives c_NULL.
Local ReadValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, int selector) {
  return Call(cvx_Script_readBinaryValue, self, other, file, selector);
}

void WriteValue(CObjInstance** self, CObjInstance** other, const ScriptValue& file, const ScriptValue& value,
                int selector) {
  Call(cvx_Script_writeBinaryValue, self, other, file, value, selector);
}

}  // namespace files

// The record of a set of files moving in, the forms of the road's own names,
// and the repair of one set from its record at the next start. A record is
// read from a place a game could once write, so it is taken as hostile: only
// what a set of this road can have written is acted on.
#include "Platform/Platform_FileSetRecord.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Platform/Platform_FileRoadWalk.h"

namespace fileroad {

namespace {

// Writes a SetRecord as text, reads it back, checks it against the area and process it claims, and
// acts on it. RepairSet drives the rest: ParseRecord takes the text apart, RecordRefusal tests the
// names in it, Look compares them with what is on the disk, and only then is anything renamed or
// removed. A set in state "writing" is dropped, one in state "moving" is carried to its end. The
// record goes last, so a repair that is cut short can be run again.
bool Digits(const std::string& s) {
  // Twenty digits can still exceed 64 bits, so callers that convert set a tighter limit first: 9
  // in Take, 19 for the key.
  return !s.empty() && s.size() <= 20 && s.find_first_not_of("0123456789") == std::string::npos;
}

// ---- The record's text: lines of fields, each field "length:bytes" ----------------

void Field(std::string* out, const std::string& s) { *out += " " + std::to_string(s.size()) + ":" + s; }

// Keeps a reference, so the text must outlive the cursor. A failed Take may already have consumed
// its leading space, so a parse that fails is given up, not resumed.
struct Cursor {
  const std::string& t;
  size_t at = 0;
  bool Word(const char* w) {
    const size_t n = std::strlen(w);
    // at never passes t.size(), where compare would throw. Near the end compare sees a shorter
    // piece and reports a mismatch.
    if (t.compare(at, n, w) != 0) return false;
    at += n;
    return true;
  }
  // The length comes first, so the bytes may hold spaces, colons or newlines: from " 3:a b" the
  // digits are "3" and out gets "a b".
  bool Take(std::string* out) {
    if (!Word(" ")) return false;
    const size_t colon = t.find(':', at);
    if (colon == std::string::npos || colon == at || colon - at > 9) return false;
    const std::string digits = t.substr(at, colon - at);
    if (!Digits(digits)) return false;
    const size_t n = std::stoul(digits);
    // colon lies inside t, so the subtraction cannot wrap; a length that runs past the text is
    // refused.
    if (n > t.size() - colon - 1) return false;
    *out = t.substr(colon + 1, n);
    at = colon + 1 + n;
    return true;
  }
};

}  // namespace

int Look(const std::string& path, const std::string& area, struct stat* st) {
  Place p;
  FileRoadError err;
  // Only a walk stopped by a link gives -1; other failures count as missing.
  if (!Walk(path, area, false, false, &p, &err)) return err.link ? -1 : 0;
  if (p.leaf.empty()) return -1;  // the area itself
  return fstatat(p.dir, p.leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : 0;
}

// An empty path is allowed because an entry's kept name may be empty. An empty leaf means the area
// itself, which is left alone.
void RemovePath(const std::string& path, const std::string& area) {
  if (path.empty()) return;
  FileRoadError err;
  Place p;
  if (Walk(path, area, false, false, &p, &err) && !p.leaf.empty()) RemoveTree(p.dir, p.leaf);
}

bool ReadRecord(const std::string& path, const std::string& area, std::string* text) {
  struct stat st;
  const int fd = FileRoad_OpenRead(path, area, nullptr, &st);
  if (fd < 0) return false;
  // The size is tested before reading and again after each piece, because the file may grow
  // meanwhile.
  bool ok = st.st_size >= 0 && size_t(st.st_size) <= kRecordMost;
  char piece[4096];
  ssize_t n = 0;
  while (ok && (n = read(fd, piece, sizeof piece)) > 0) {
    text->append(piece, size_t(n));
    ok = text->size() <= kRecordMost;
  }
  close(fd);
  // n is 0 only at the true end of the file; a read error leaves -1. On false, text may already
  // hold part of the file.
  return ok && n == 0;
}

// The order and spelling here must match ParseRecord word for word. A set still being written has
// key 0, stored as "key 1:0".
std::string RecordText(const SetRecord& r) {
  std::string t = "vxset 2\nstate ";
  t += r.moving ? "moving" : "writing";
  t += "\nscratch";
  Field(&t, r.scratch);
  t += "\nkey";
  Field(&t, std::to_string(r.key));
  t += "\n";
  for (const FileSet::Entry& e : r.entries) {
    t += "entry";
    Field(&t, e.written);
    Field(&t, e.target);
    Field(&t, e.kept);
    t += "\n";
  }
  return t + "end\n";
}

// Fills r as it goes and never sets moving back to false, so r must be fresh, and after false its
// contents mean nothing.
bool ParseRecord(const std::string& text, SetRecord* r) {
  Cursor c{text};
  if (!c.Word("vxset 2\nstate ")) return false;
  if (c.Word("moving")) r->moving = true;
  else if (!c.Word("writing")) return false;
  std::string key;
  // An inode number fits 19 digits; more would not convert.
  if (!c.Word("\nscratch") || !c.Take(&r->scratch) || !c.Word("\nkey") || !c.Take(&key) || !Digits(key) ||
      key.size() > 19 || !c.Word("\n"))
    return false;
  r->key = std::stoull(key);
  while (c.Word("entry")) {
    FileSet::Entry e;
    if (!c.Take(&e.written) || !c.Take(&e.target) || !c.Take(&e.kept) || !c.Word("\n")) return false;
    r->entries.push_back(std::move(e));
  }
  // Both the end line and the exact end of the text are required, so a record cut short or with
  // bytes after it fails.
  return c.Word("end\n") && c.at == text.size();
}

// "/a/b" gives "/a"; "/a" and a name without a slash both give "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mark and id are kept whole and the leaf gives way: with a NAME_MAX of 255 and a 10-byte
// tail, the first 245 bytes stay. RecordRefusal rebuilds kept names with this, so a change here
// changes which records it accepts.
std::string Beside(const std::string& leaf, const char* mark, long pid) {
  const std::string tail = std::string(mark) + std::to_string(pid);
  const size_t room = NAME_MAX > tail.size() ? NAME_MAX - tail.size() : 0;
  return (leaf.size() > room ? leaf.substr(0, room) : leaf) + tail;
}

std::string ScratchName(long pid, int n) {
  return std::string(kScratchStart) + FILEROAD_TEMP_MARK + std::to_string(pid) + "." + std::to_string(n);
}

std::string RecordRefusal(const SetRecord& r, const std::string& given, long pid) {
  const std::string area = FileRoad_Lexical(given);
  if (area.empty() || area == "/") return "it belongs to no area";
  // A path passes only if FileRoad_Lexical leaves it unchanged, so the prefix tests below compare
  // paths of one form.
  auto lexical = [](const std::string& p) { return !p.empty() && FileRoad_Lexical(p) == p; };
  if (!lexical(r.scratch) || r.scratch == area || !FileRoad_Inside(r.scratch, area))
    return "its scratch folder " + r.scratch + " is not inside " + area;
  const std::string leaf = LeafOf(r.scratch);
  const std::string start = std::string(kScratchStart) + FILEROAD_TEMP_MARK + std::to_string(pid) + ".";
  if (leaf.compare(0, start.size(), start) != 0 || !Digits(leaf.substr(start.size())) || leaf.size() - start.size() > 9)
    return "its scratch folder " + r.scratch + " is not one that process " + std::to_string(pid) + " makes";
  if (!r.moving) return r.entries.empty() && r.key == 0 ? "" : "a set still being written names no files";
  if (r.entries.empty() || r.key == 0) return "a moving set names its files and its scratch folder";
  const std::string folder = FolderOf(r.scratch);
  for (const FileSet::Entry& e : r.entries) {
    const std::string inside = r.scratch + "/";
    // The name must be longer than the prefix, or the scratch folder itself would pass as a new
    // file.
    if (e.written.size() <= inside.size() || e.written.compare(0, inside.size(), inside) != 0 || !lexical(e.written) ||
        FileRoad_OwnPath(e.written, r.scratch))
      return "the new file " + e.written + " is not inside its scratch folder";
    // The target mirrors the path within the scratch folder: "sub/a" below a scratch folder in
    // "/g" may only go to "/g/sub/a".
    if (e.target != folder + "/" + e.written.substr(inside.size()))
      return "the target " + e.target + " is not beside its scratch folder";
    if (!e.kept.empty() && e.kept != FolderOf(e.target) + "/" + Beside(LeafOf(e.target), FILEROAD_KEPT_MARK, pid))
      return "the old file's name " + e.kept + " is not one that process " + std::to_string(pid) + " makes";
  }
  return "";
}

bool RepairSet(const std::string& path, const std::string& text, const std::string& given, long pid,
               const std::function<void(const SetRepairNote&)>& say) {
  auto tell = [&](SetRepairNote::Kind kind, const std::string& line, std::vector<std::string> files = {}) {
    if (say) say(SetRepairNote{kind, line, std::move(files)});
  };
  auto refuse = [&](const std::string& why) {
    tell(SetRepairNote::kRefused, "A record of an unfinished save is refused and nothing it names is touched: " + path +
                                      ": " + why);
    return false;
  };
  const std::string area = FileRoad_Lexical(given);
  SetRecord r;
  if (!ParseRecord(text, &r)) return refuse("it is not a record this program writes");
  const std::string why = RecordRefusal(r, area, pid);
  if (!why.empty()) return refuse(why);
  if (!r.moving) {
    // Stopped while writing: nothing was moved in, the old files stand.
    RemovePath(r.scratch, area);
    // If the run stops before this line, the next one finds the scratch folder missing and simply
    // drops the record.
    FileRoad_Remove(path, area, nullptr);
    tell(SetRepairNote::kRemoved,
         "Removed an unfinished save that was stopped before its files were moved in: " + r.scratch,
         {FolderOf(r.scratch)});
    return true;
  }
  // The set's own scratch folder (made with the inode number the record
  // keeps) or none, every new file still there a plain file: else the
  // record was not written for what lies here.
  struct stat st;
  const int scratch = Look(r.scratch, area, &st);
  // A missing scratch folder is accepted: an earlier repair may have stopped after removing it,
  // with only the record left to clear.
  if (scratch < 0 || (scratch > 0 && (!S_ISDIR(st.st_mode) || st.st_ino != r.key)))
    return refuse("its scratch folder " + r.scratch + " is not the one its save made");
  std::vector<bool> waiting(r.entries.size(), false);
  for (size_t i = 0; i < r.entries.size(); ++i) {
    // A new file that is missing counts as already moved in. The whole list is checked before the
    // first rename, so a refusal leaves the set untouched.
    const int there = scratch > 0 ? Look(r.entries[i].written, area, &st) : 0;
    if (there < 0 || (there > 0 && !S_ISREG(st.st_mode)))
      return refuse("the new file " + r.entries[i].written + " is not a plain file");
    waiting[i] = there > 0;
  }
  // Stopped between the renames: every new file that is still waiting
  // moves in, so the whole set is the new one.
  std::string list;
  std::vector<std::string> targets;
  for (size_t i = 0; i < r.entries.size(); ++i) {
    const FileSet::Entry& e = r.entries[i];
    FileRoadError err;
    // Renames already done stay done. The next run finds those files no longer waiting and goes on
    // with the others.
    if (waiting[i] && !FileRoad_Rename(e.written, e.target, area, &err)) {
      tell(SetRepairNote::kFailed,
           "An unfinished save could not be finished (tried again at the next start): " + e.target + ": " + err.Reason(),
           {e.target});
      return false;
    }
    list += (list.empty() ? "" : ", ") + e.target;
    targets.push_back(e.target);
  }
  // The old files go only after every rename has succeeded.
  for (const FileSet::Entry& e : r.entries) RemovePath(e.kept, area);
  RemovePath(r.scratch, area);
  FileRoad_Remove(path, area, nullptr);
  tell(SetRepairNote::kFinished, "Finished a save that was stopped between its renames; the new files are in place: " + list,
       std::move(targets));
  return true;
}

}  // namespace fileroad

// ---- The road's own names --------------------------------------------------------------

bool FileRoad_OwnName(const std::string& name) {
  if (name == FILEROAD_SET_RECORDS) return true;
  for (const char* mark : {FILEROAD_TEMP_MARK, FILEROAD_KEPT_MARK}) {
    const size_t n = std::strlen(mark);
    // The search steps on by one, so a mark without a digit behind it does not hide a later one
    // that has it.
    for (size_t at = name.find(mark); at != std::string::npos; at = name.find(mark, at + 1))
      if (at + n < name.size() && name[at + n] >= '0' && name[at + n] <= '9') return true;
  }
  return false;
}

bool FileRoad_OwnPath(const std::string& path, const std::string& place) {
  size_t from = 0;
  // The steps of place itself are not judged, only those below it.
  if (!place.empty() && place != "/" && FileRoad_Inside(path, place)) from = place.size();
  while (from < path.size()) {
    if (path[from] == '/') {
      ++from;
      continue;
    }
    size_t end = path.find('/', from);
    if (end == std::string::npos) end = path.size();
    if (FileRoad_OwnName(path.substr(from, end - from))) return true;
    from = end;
  }
  return false;
}

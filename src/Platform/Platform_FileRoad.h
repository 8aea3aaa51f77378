#pragma once
// The one road every file is read and written by.
//
// Writing never puts bad bytes in place of good ones: a file is written to
// a temporary file beside it (FILEROAD_TEMP_MARK in its name), every write,
// the sync and the close are checked, and only then is it renamed over the
// target and the folder synced. On any failure the target keeps its old
// bytes, the temporary goes, and the caller gets the reason. A target its
// owner cannot write (mode 444, say) is not replaced.
//
// Links: a path is resolved one step at a time below an area (a folder, or
// "" for none). A link is followed only while it stays inside the area; one
// that leads out (an absolute target elsewhere, ".." past the area) refuses
// the path, so nothing is read or written outside the area through a link.
// With no area links are followed as the system follows them. The last
// step is always opened without following, so a link swapped in meanwhile
// fails the open instead of leading elsewhere.
//
// Several files can be moved in as one set (FileSet): all new or all old,
// also when the process is killed between the renames (the set's record
// lets the next start finish it, FileRoad_RecoverSets).
//
// This file depends on nothing of the runner (the game's file libraries
// are built with it too). Paths are absolute, "/" separated; they are made
// lexical ("." and ".." steps applied to the text) before anything else.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The mark in the name of a file being written: target name, the mark, the
// process id (and ".n" when that name is taken). A file or folder with it
// whose process is gone is a leftover (FileRoad_SweepStale).
constexpr const char* FILEROAD_TEMP_MARK = ".vxsave-partial.";
// The mark of an old file kept aside while its set moves in: target name,
// the mark, the process id.
constexpr const char* FILEROAD_KEPT_MARK = ".vxsave-old.";
// The folder of an area that holds the records of its sets (FileSet).
constexpr const char* FILEROAD_SET_RECORDS = ".vxsets";

// Whether one step of a path is a name of the road's own: the records'
// folder, or a name carrying the mark of a temporary or of a kept old
// file. Such names are the road's alone (the save area's rules refuse
// them to the game), so what the repair at start finds there is its own.
bool FileRoad_OwnName(const std::string& name);
// Whether a step of path below place (every step, for a path not below
// place) is one of the road's own.
bool FileRoad_OwnPath(const std::string& path, const std::string& place);

// Why a call failed: the file concerned and the system's error number, or a
// reason of the road's own (a link out of the area).
struct FileRoadError {
  std::string path;
  int code = 0;     // errno; 0 when why says it
  std::string why;  // the road's own reason, or ""
  bool link = false;  // refused because a link leads out of the area
  bool Failed() const { return code != 0 || !why.empty(); }
  // why, else the system's text for code.
  std::string Reason() const;
  void Set(const std::string& file, int errorNumber, const char* own = nullptr);
};

// The lexical full form of an absolute path: empty, "." and ".." steps
// applied to the text, no trailing "/" (the root is "/"). "" for a path
// that is not absolute.
std::string FileRoad_Lexical(const std::string& path);
// True when path (lexical) is area or lies below it, at a separator.
bool FileRoad_Inside(const std::string& path, const std::string& area);

// ---- Reading ---------------------------------------------------------------------

// The one place files are opened for reading: a plain file only (a FIFO, a
// device or a folder is refused at once, without blocking), by the road's
// rules for links. The descriptor (close-on-exec, blocking), or -1 with the
// reason in *err. *st, when given, is the open file's status.
int FileRoad_OpenRead(const std::string& path, const std::string& area, FileRoadError* err,
                      struct stat* st = nullptr);
// The status of what path names (a link inside the area as its target; the
// last step never as a link). False when it is missing or refused.
bool FileRoad_Stat(const std::string& path, const std::string& area, struct stat* st, FileRoadError* err);
// A folder opened for listing (O_RDONLY | O_DIRECTORY), or -1.
int FileRoad_OpenFolder(const std::string& path, const std::string& area, FileRoadError* err);
// The real place path names, links resolved by the road's rules: the
// folders as walked and the last name. False when refused or a folder on
// the way is missing.
bool FileRoad_RealPath(const std::string& path, const std::string& area, std::string* real, FileRoadError* err);

// ---- Writing ---------------------------------------------------------------------

// One file written through a temporary file beside it.
class FileWriter {
 public:
  enum Flags : unsigned {
    kMakeFolders = 1,  // make the folders the path needs (below the area)
    kKeepOld = 2,      // start with the target's bytes (appending)
  };
  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();  // an unfinished file is abandoned (Abort)

  // Resolves path, checks that the target can be replaced (a plain file its
  // owner may write, or none) and creates the temporary file. False, with
  // Error() said, when that cannot work: a read-only folder, a name too
  // long, a link out of the area, a folder or read-only file in the way.
  bool Begin(const std::string& path, const std::string& area, unsigned flags = 0);
  // Appends bytes to the temporary file; false (and every later call false)
  // when a write fails.
  bool Write(const void* data, size_t size);
  // Syncs and closes the temporary file and renames it over the target,
  // then syncs the folder. False, with the target untouched and the
  // temporary removed, on any failure.
  bool Commit();
  // Syncs and closes the temporary file and leaves it there (a set moves it
  // in). False, with the temporary removed, on any failure.
  bool Finish();
  // Removes the temporary file; the target stays as it was.
  void Abort();

  const FileRoadError& Error() const { return m_error; }
  bool Failed() const { return m_error.Failed(); }
  // The target's path as walked (links resolved) and the temporary's.
  const std::string& Target() const { return m_target; }
  const std::string& Temporary() const { return m_tempPath; }

 private:
  bool Fail(int code, const char* own = nullptr);
  bool Close();
  int m_dir = -1;
  int m_fd = -1;
  std::string m_leaf, m_temp, m_target, m_tempPath, m_given;
  bool m_replace = false;  // a target exists
  mode_t m_mode = 0;
  FileRoadError m_error;
};

// A whole file written by the road; false with *err on failure.
bool FileRoad_Write(const std::string& path, const std::string& area, const void* data, size_t size, unsigned flags,
                    FileRoadError* err);
// Makes a folder and the folders above it that are missing, below the area.
bool FileRoad_MakeFolders(const std::string& path, const std::string& area, FileRoadError* err);
// Renames a name (the last step of from is not followed: a link moves as a
// link) to another, both below the area. The target is taken as a writer
// takes it (a link inside the area is followed, one out of it refuses); a
// read-only target is not replaced.
bool FileRoad_Rename(const std::string& from, const std::string& to, const std::string& area, FileRoadError* err);
// Removes a file or link (never a folder) below the area.
bool FileRoad_Remove(const std::string& path, const std::string& area, FileRoadError* err);

// ---- Sets ------------------------------------------------------------------------

// Several files moved in as one, every one below one area (the save area or
// a project folder). Begin makes a scratch folder in the folder of the
// targets, where the new files are written; Commit then records the move in
// the set's record (in the area's FILEROAD_SET_RECORDS folder), keeps the
// old files aside, renames every new file over its target, and drops the
// record and the old files. A failure before the last rename puts every old
// file back; a process killed during the renames leaves the record, from
// which the next start finishes the move (FileRoad_RecoverSets): all new or
// all old, never a mix.
class FileSet {
 public:
  FileSet() = default;
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;
  ~FileSet();  // an uncommitted set's written files are removed

  // Starts the set: its record "being written" first (so that a process
  // killed before Commit leaves nothing the next start does not clear),
  // then its scratch folder in folder (below area; made in the real folder,
  // links resolved). An empty area keeps no record: a set killed between
  // its renames then stays mixed. Sets of this process left unfinished in
  // the area are finished first. False with Error() when the record or the
  // scratch cannot be made.
  bool Begin(const std::string& area, const std::string& folder);
  // The scratch folder (a full path), "" before Begin.
  const std::string& Scratch() const { return m_scratch; }
  // One file of the set: the finished file at relative below the scratch
  // folder replaces the file at relative below the scratch folder's own.
  void Add(const std::string& relative);
  // Moves every file in; false with Error() naming the file that failed,
  // every target then as it was, unless Unfinished().
  bool Commit();
  // After a failed Commit: the renames were stopped and could not be
  // undone (a file system gone read-only, say). With a record the set's
  // record stays and the next start moves the rest in, so that the set is
  // the new one (Unfinished); without one the set stays mixed.
  bool Stopped() const { return m_stopped; }
  bool Unfinished() const { return m_stopped && !m_record.empty(); }
  // Removes the written files and the scratch; no target changes.
  void Abort();
  const FileRoadError& Error() const { return m_error; }

  struct Entry {
    std::string written, target, kept;
  };

 private:
  bool WriteRecord(bool moving, unsigned long long key);
  bool DropRecord();  // false when the record stays
  std::string m_record, m_area, m_scratch;
  std::vector<Entry> m_entries;
  bool m_done = true, m_stopped = false;
  FileRoadError m_error;
};

// What the repair of one set did, for the debug console and the user.
struct SetRepairNote {
  enum Kind {
    kFinished,  // it was moving: the rest was moved in, the set is the new one
    kRemoved,   // it was being written: its scratch went, the old set stands
    kFailed,    // it could not be finished now (tried again at the next start)
    kRefused,   // not a record this road can have written: nothing was touched
    kUnread,    // the records' folder is not a plain folder: not read
  } kind;
  std::string line;                // the whole line for the debug console
  std::vector<std::string> files;  // finished: the targets; removed: the folder
                                   // saved into; failed: the target that failed
};

// Finishes the sets of area that processes now gone left half-moved (their
// records in area's FILEROAD_SET_RECORDS folder, read only when that is a
// plain folder): a set that was moving is moved in whole, one that was still
// being written is removed. Only what a set of this road can have written is
// acted on (its scratch folder of the road's form, its files inside it, their
// targets beside it, the kept old files of the road's form, every path inside
// area, the scratch folder the very one the set made); any other record is
// refused whole and left, nothing it names touched. Each set is told to
// say() once. The number of sets repaired.
int FileRoad_RecoverSets(const std::string& area, const std::function<void(const SetRepairNote&)>& say);
// Removes the temporary files and folders (FILEROAD_TEMP_MARK names) of
// processes that are gone, in folder and its folders down to depth; links
// are not followed. Each removal is told to say(). Their number.
int FileRoad_SweepStale(const std::string& folder, int depth, const std::function<void(const std::string&)>& say);

// Test hooks: with VX_FILESET_KILL_AFTER=n in the environment the process
// kills itself (SIGKILL) after n renames of a set's Commit, as a crash
// between the renames would; with VX_FILESET_STOP_AFTER=n it stops itself
// (SIGSTOP) there, so that a test can change the file system under it.
constexpr const char* FILESET_KILL_AFTER = "VX_FILESET_KILL_AFTER";
constexpr const char* FILESET_STOP_AFTER = "VX_FILESET_STOP_AFTER";

#pragma once
// Inside the file road's sets (Platform_FileSet*.cpp): the record a set
// keeps while it moves in, the forms of its names, and the repair of one
// set from its record.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Platform_FileRoad.h"

namespace fileroad {

// A scratch folder's name: this, FILEROAD_TEMP_MARK, the process id, ".",
// a number.
constexpr const char* kScratchStart = ".set";
constexpr const char* kRecordEnding = ".vxset";

// A set's record: what the next start needs to finish or drop the set.
struct SetRecord {
  bool moving = false;
  std::string scratch;
  unsigned long long key = 0;  // the scratch folder's inode number (moving)
  std::vector<FileSet::Entry> entries;
};

std::string RecordText(const SetRecord& record);
bool ParseRecord(const std::string& text, SetRecord* record);

std::string FolderOf(const std::string& path);
std::string LeafOf(const std::string& path);
// A name beside leaf: leaf, mark and the process id, cut at the front of
// leaf to fit a name's limit.
std::string Beside(const std::string& leaf, const char* mark, long pid);
// The scratch folder name of process pid, number n.
std::string ScratchName(long pid, int n);
// Why record is not one that a set of process pid below area can have
// written; "" when it is.
std::string RecordRefusal(const SetRecord& record, const std::string& area, long pid);

// The largest record read (a set of a few thousand files).
constexpr size_t kRecordMost = size_t{4} << 20;
// A record's text read by the road below area; false when it is missing,
// not a plain file or too large.
bool ReadRecord(const std::string& path, const std::string& area, std::string* text);
// Removes what path names (a file, or a folder and all in it), below area.
void RemovePath(const std::string& path, const std::string& area);
// What a path names below area, the last step not followed: 1 with *st,
// 0 when it is missing, -1 when a link on the way leads out of the area.
int Look(const std::string& path, const std::string& area, struct stat* st);

// Finishes or drops the set of the record at path (its text given, already
// read), below area, written by process pid; says what it did. True when
// nothing is left of the set (finished, removed); false when it failed or was
// refused (the record then stays).
bool RepairSet(const std::string& path, const std::string& text, const std::string& area, long pid,
               const std::function<void(const SetRepairNote&)>& say);

}  // namespace fileroad

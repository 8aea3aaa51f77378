#pragma once
// Unpacking zip archives into the save area.
#include <cstdint>

// The bounds of one unpacking. An archive is made by someone else: what it
// declares is not trusted, only the bytes its entries really give.
// At most this many bytes are written by one unpacking, and never more than
// the free space of the save area's file system less a reserve.
constexpr uint64_t UNZIP_TOTAL_LIMIT = uint64_t(1) << 30;       // 1 GiB
constexpr uint64_t UNZIP_FREE_SPACE_RESERVE = uint64_t(64) << 20;  // 64 MiB left free
// An entry may give at most this many times its packed size (deflate cannot
// pass about 1,030; a bomb's entries do); entries up to the allowance are not held to it.
constexpr uint64_t UNZIP_RATIO_LIMIT = 2000;
constexpr uint64_t UNZIP_RATIO_ALLOWANCE = uint64_t(1) << 20;  // 1 MiB
// An archive of more entries is refused before anything is written.
constexpr int64_t UNZIP_ENTRY_LIMIT = 10000;
// Entries are read and written in pieces of this size, never whole.
constexpr uint32_t UNZIP_CHUNK = 64 * 1024;

// Writes every entry of non-zero size of the archive (a full path) to
// folder + "/" + the entry's name through the save-area writer. Entries whose
// names are absolute or hold a ".." step are skipped, so an archive cannot
// write outside the folder. "Unable to open %s for decompression" and 0 when
// the archive cannot be opened; otherwise the archive's number of entries.
// An archive that passes one of the bounds above stops with a runtime
// message and gives 0: the entries written before stay, what was written of
// the unfinished entry is removed.
int Command_Unzip(const char* archive, const char* folder);

// Tests only: the total bound in place of UNZIP_TOTAL_LIMIT (0 restores it).
void Unzip_SetTotalLimit(uint64_t bytes);

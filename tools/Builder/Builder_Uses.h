#pragma once
// Which built-in records each source file of the game, the tests and the
// benchmarks names, for the header of its own that the build gives it
// (VX_FILE_USES, which Game_Builtins.h includes): a new built-in, or a
// file's first use of one, then changes only the headers of the files that
// name it, and only they are compiled again.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Builder/Builder_Names.h"

namespace vxbuilder {

// One scanned file: its path as the build names it ("game/Flow/Flow_Title.cpp",
// "/"-separated, relative to the source tree) and its text.
struct SourceText {
  std::string path;
  std::string text;
};

// For each .cpp and .inc file: the vxf_ and vxv_ names it mentions, with
// those of every scanned file it includes in quotes, directly or through
// other included files. An include is looked up beside the including file,
// then below each root ("game", "tests", "bench": the folders the game, the
// tests and the benchmarks include from); one that names no scanned file
// (a runner or system header) adds nothing.
std::map<std::string, std::set<std::string>> Builder_FileUses(const std::vector<SourceText>& files,
                                                              const std::vector<std::string>& roots);

// The header of the records one file names: the built-in functions (of the
// type that carries their range) and variables among names; a name that is
// no built-in (a comment's vxf_NAME) is left out.
std::string Builder_UsesHeader(const std::string& file, const std::set<std::string>& names,
                               const std::vector<std::string>& functions, const ArgRanges& ranges,
                               const std::vector<std::string>& variables);

}  // namespace vxbuilder

#pragma once
// What both file-system libraries share: path text and whole-file copies.
// Each library keeps its own folders; nothing here holds state.
#include <string>

// The exported entry points: plain C names, everything else hidden.
#define FS_EXPORT extern "C" __attribute__((visibility("default")))

namespace fs {

// "\" becomes "/", and every %NAME% is replaced by the environment's NAME
// (also tried in capitals). %LOCALAPPDATA% and %APPDATA% without such a
// variable are the user's data folder ($XDG_DATA_HOME when absolute, else
// $HOME/.local/share), where the runner keeps its save areas. An unknown
// reference stays as it is.
std::string Expand(const char* text);
// A path made full against base (when the path is relative and base is not
// empty), after Expand.
std::string Resolve(const char* path, const std::string& base);
// The folder text with exactly one trailing "/" (empty stays empty).
std::string AsFolder(const std::string& folder);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
// Copies a regular file whole through the file road (the target replaced
// only once the copy is complete; below toArea no link out of it is
// followed); false when it cannot be read or written.
bool CopyFile(const std::string& from, const std::string& to, const std::string& toArea = "");
// The ending of a path from its last "." in its last part ("" when none).
std::string Ending(const std::string& path);

// A real as the scripts read it: true above 0.5.
inline bool Truthy(double v) { return v > 0.5; }

}  // namespace fs

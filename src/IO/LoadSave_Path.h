#pragma once
// Path text helpers of the save-area rules. Paths inside the runner are
// UTF-8 with "/" separators; a script's "\" is a separator too and becomes
// "/" before any file-system call. All results are bounded std::strings.
#include <string>

// Every "\" of text as "/".
std::string FilePath_WithSlashes(const char* text);
// The process's current directory without a trailing "/" ("" for the root);
// false when the system cannot tell (a deleted folder).
bool FilePath_CurrentDirectory(std::string* out);
// The full path of name: made absolute against base (when it is relative),
// "." and empty steps dropped and ".." steps applied lexically, as the
// system's full-path expansion does; no trailing "/" (the root is "/").
// False for an empty name, or a relative name without a base.
bool FilePath_Full(const char* name, const std::string* base, std::string* out);
// A folder in the form the places are kept: full, without a trailing "/",
// so that the root is "". Empty when folder is null or empty.
std::string FilePath_Place(const char* folder);
// True when path is place itself or lies below it: the match must end at a
// separator, so "/a/bc" is not inside "/a/b". place "" (the root) holds
// every absolute path.
bool FilePath_IsInside(const std::string& path, const std::string& place);
// The rest of path after place, without its leading "/" ("" for place
// itself). Only for a path that FilePath_IsInside(place).
std::string FilePath_After(const std::string& path, const std::string& place);
// place + "/" + rest, or place alone for an empty rest.
std::string FilePath_Join(const std::string& place, const std::string& rest);

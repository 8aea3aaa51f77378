#pragma once
// The tree the EXTN chunk is read into: packages of files, files of
// functions and constants. Texts are owned copies; an absent text is empty.
#include <cstdint>
#include <string>
#include <vector>

// File kinds of the data file.
constexpr int32_t EXTENSION_FILE_LIBRARY = 1;
constexpr int32_t EXTENSION_FILE_SCRIPT = 2;
constexpr int32_t EXTENSION_FILE_OTHER = 4;
// Argument and result kinds of the data file.
constexpr int32_t EXTENSION_KIND_STRING = 1;
constexpr int32_t EXTENSION_KIND_REAL = 2;
// The calling-convention code of a caller-cleans entry point.
constexpr int32_t EXTENSION_CONVENTION_CDECL = 12;
constexpr int EXTENSION_MAX_ARGS = 16;

struct CExtensionConstant {
  std::string name, value;
};

struct CExtensionFunction {
  std::string name;          // what scripts call it by
  std::string externalName;  // the library's entry point
  int32_t kind = 0;          // calling-convention code
  int32_t id = 0;
  bool idValid = false;      // false: an id outside 0..EXTENSION_MAX_ID, never used
  int32_t argCount = -1;
  int32_t argKinds[EXTENSION_MAX_ARGS];  // the first 16 kinds; the rest are dropped
  int32_t resultKind = EXTENSION_KIND_REAL;
  std::string code;          // a script file's function: its code text until prepared

  CExtensionFunction() {
    for (int32_t& k : argKinds) k = EXTENSION_KIND_REAL;
  }
  int32_t ArgKind(int i) const { return i >= 0 && i < EXTENSION_MAX_ARGS ? argKinds[i] : EXTENSION_KIND_REAL; }
};

struct CExtensionFile {
  std::string fileName;
  int32_t kind = 0;
  std::string initName, finalName;  // empty: none
  std::vector<CExtensionFunction> functions;
  std::vector<CExtensionConstant> constants;
};

struct CExtensionPackage {
  std::string folderName, name, className;
  std::vector<CExtensionFile> files;
};

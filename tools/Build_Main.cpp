// vx_build: writes a game's data file and its C++ names from its JSON
// description, and the shared link records of the runner's built-ins.
//   vx_build DESCRIPTION.json [-o DATA.win] [--header NAMES.h] [--namespace NS]
//            [--depfile DEPS.d] [--assets DIR]
// DIR holds generated content (pictures, sounds) that the description names.
//   vx_build --builtins FOLDER/BASENAME [--uses ROOT]...
// writes BASENAME.h and BASENAME.cpp; with --uses (roots relative to the
// working folder: game, tests, bench), the header declares no record and
// FOLDER/uses/ROOT/PATH.h the records each .cpp and .inc file names, which
// the header includes as VX_FILE_USES (Builder/Builder_Uses.h).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Builder/Builder_Json.h"
#include "Builder/Builder_Names.h"
#include "Builder/Builder_Uses.h"
#include "Platform/Console.h"
#include "Platform/Platform_FileRoad.h"

namespace {

// Through the file road (a temporary, checked writes, sync, rename), the
// folders it needs made: a build stopped midway leaves no half file.
bool WriteFile(const std::string& path, const void* data, size_t size) {
  const std::string full = std::filesystem::absolute(path).lexically_normal().string();
  FileRoadError error;
  if (FileRoad_Write(full, "", data, size, FileWriter::kMakeFolders, &error)) return true;
  std::fprintf(stderr, "vx_build: %s: %s\n", full.c_str(), error.Reason().c_str());
  return false;
}

// Rewritten only when it changes, so that the game is not recompiled for nothing.
bool WriteIfChanged(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  if (before == text) return true;
  if (WriteFile(path, text.data(), text.size())) return true;
  std::fprintf(stderr, "vx_build: cannot write %s\n", path.c_str());
  return false;
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Every .cpp, .h and .inc file under the roots (paths relative to the
// working folder, where the build runs this).
bool ReadSources(const std::vector<std::string>& roots, std::vector<vxbuilder::SourceText>* files) {
  for (const std::string& root : roots) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
      std::ifstream in(it->path(), std::ios::binary);
      files->push_back({it->path().generic_string(),
                        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    if (error) {
      std::fprintf(stderr, "vx_build: cannot read %s\n", root.c_str());
      return false;
    }
  }
  return true;
}

// BASENAME.h and BASENAME.cpp; with roots, the header declares no record and
// FOLDER/uses/<file>.h holds the records each .cpp and .inc file under the
// roots names.
int WriteBuiltins(const std::string& base, const std::vector<std::string>& roots) {
  dbg_csol.SetEchoToStdout(false);
  std::vector<std::string> functions, variables;
  vxbuilder::RuntimeConstants constants;
  vxbuilder::ArgRanges ranges;
  vxbuilder::Builder_RuntimeNames(&functions, &variables, &constants, &ranges);
  std::string header, source;
  vxbuilder::Builder_BuiltinNames(functions, variables, BaseName(base) + ".h", &header, &source, constants, ranges,
                                  !roots.empty());
  if (!WriteIfChanged(base + ".h", header) || !WriteIfChanged(base + ".cpp", source)) return 1;
  std::vector<vxbuilder::SourceText> files;
  if (!ReadSources(roots, &files)) return 1;
  const std::string folder = base.substr(0, base.find_last_of('/') + 1) + "uses/";
  for (const auto& [file, names] : vxbuilder::Builder_FileUses(files, roots))
    if (!WriteIfChanged(folder + file + ".h",
                        vxbuilder::Builder_UsesHeader(file, names, functions, ranges, variables)))
      return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, header, depfile, builtins, assets, ns = "game";
  std::vector<std::string> uses;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--uses" && i + 1 < argc) {
      uses.push_back(argv[++i]);
    } else if ((a == "-o" || a == "--header" || a == "--depfile" || a == "--namespace" || a == "--builtins" ||
         a == "--assets") &&
        i + 1 < argc) {
      (a == "-o"            ? output
       : a == "--header"    ? header
       : a == "--depfile"   ? depfile
       : a == "--namespace" ? ns
       : a == "--assets"    ? assets
                            : builtins) = argv[++i];
    } else if (!a.empty() && a[0] != '-' && input.empty()) {
      input = a;
    } else {
      std::fprintf(stderr, "vx_build: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (!builtins.empty() && input.empty()) return WriteBuiltins(builtins, uses);
  if (input.empty() || (output.empty() && header.empty())) {
    std::fprintf(stderr,
                 "usage: vx_build DESCRIPTION.json [-o DATA.win] [--header NAMES.h] [--namespace NS] "
                 "[--depfile DEPS.d] [--assets DIR]\n       vx_build --builtins FOLDER/BASENAME [--uses ROOT]...\n");
    return 2;
  }
  vxbuilder::GameDef game;
  std::vector<std::string> inputs;
  std::string error;
  if (!vxbuilder::Builder_ReadJson(input, &game, &inputs, &error, assets)) {
    std::fprintf(stderr, "vx_build: %s\n", error.c_str());
    return 1;
  }
  std::string names;
  vxbuilder::NamesOptions options;
  options.source = BaseName(input);
  options.ns = ns;
  if (!header.empty() && !vxbuilder::Builder_NamesHeader(game, options, &names, &error)) {
    std::fprintf(stderr, "vx_build: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  if (!output.empty()) {
    std::vector<uint8_t> bytes;
    game.bytecode = true;  // code with source goes into the file compiled as well
    if (!vxbuilder::Builder_Write(game, &bytes, &error)) {
      std::fprintf(stderr, "vx_build: %s\n", error.c_str());
      return 1;
    }
    if (!WriteFile(output, bytes.data(), bytes.size())) {
      std::fprintf(stderr, "vx_build: cannot write %s\n", output.c_str());
      return 1;
    }
  }
  if (!header.empty() && !WriteIfChanged(header, names)) return 1;
  if (!depfile.empty()) {
    std::string deps = (output.empty() ? header : output) + ":";
    for (const std::string& in : inputs) deps += " \\\n  " + in;
    deps += "\n";
    if (!WriteFile(depfile, deps.data(), deps.size())) return 1;
  }
  return 0;
}

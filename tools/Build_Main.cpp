// vx_build: writes a game's data file and its C++ names from its JSON
// description, and the shared link records of the runner's built-ins.
//   vx_build DESCRIPTION.json [-o DATA.win] [--header NAMES.h] [--namespace NS]
//            [--depfile DEPS.d] [--assets DIR]
// DIR holds generated content (pictures, sounds) that the description names.
//   vx_build --builtins FOLDER/BASENAME [--uses FOLDER]...
// writes BASENAME.h and BASENAME.cpp; with --uses, the header declares only
// the records that the sources under those folders name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Builder/Builder_Json.h"
#include "Builder/Builder_Names.h"
#include "Platform/Console.h"

namespace {

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(f);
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

// The vxf_ and vxv_ names that the sources under the folders mention.
bool ScanUses(const std::vector<std::string>& folders, std::set<std::string>* used) {
  for (const std::string& folder : folders) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
      std::ifstream in(it->path(), std::ios::binary);
      vxbuilder::Builder_UsedNames(
          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), used);
    }
    if (error) {
      std::fprintf(stderr, "vx_build: cannot read %s\n", folder.c_str());
      return false;
    }
  }
  return true;
}

int WriteBuiltins(const std::string& base, const std::vector<std::string>& uses) {
  dbg_csol.SetEchoToStdout(false);
  std::vector<std::string> functions, variables;
  vxbuilder::RuntimeConstants constants;
  vxbuilder::ArgRanges ranges;
  vxbuilder::Builder_RuntimeNames(&functions, &variables, &constants, &ranges);
  std::set<std::string> used;
  if (!ScanUses(uses, &used)) return 1;
  std::string header, source;
  vxbuilder::Builder_BuiltinNames(functions, variables, BaseName(base) + ".h", &header, &source, constants, ranges,
                                  uses.empty() ? nullptr : &used);
  return WriteIfChanged(base + ".h", header) && WriteIfChanged(base + ".cpp", source) ? 0 : 1;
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
                 "[--depfile DEPS.d] [--assets DIR]\n       vx_build --builtins FOLDER/BASENAME [--uses FOLDER]...\n");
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

// vx_build: writes a game's data file from its JSON description.
//   vx_build DESCRIPTION.json -o DATA.win [--header SLOTS.h] [--depfile DEPS.d] [--assets DIR]
// DIR holds generated content (pictures, sounds) that the description names.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Builder/Builder_Json.h"

static bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(f);
}

int main(int argc, char** argv) {
  std::string input, output, header, depfile, assets;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if ((a == "-o" || a == "--header" || a == "--depfile" || a == "--assets") && i + 1 < argc) {
      (a == "-o" ? output : a == "--header" ? header : a == "--assets" ? assets : depfile) = argv[++i];
    } else if (!a.empty() && a[0] != '-' && input.empty()) {
      input = a;
    } else {
      std::fprintf(stderr, "vx_build: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    std::fprintf(stderr, "usage: vx_build DESCRIPTION.json -o DATA.win [--header SLOTS.h] [--depfile DEPS.d] [--assets DIR]\n");
    return 2;
  }
  vxbuilder::GameDef game;
  std::vector<std::string> inputs;
  std::string error;
  std::vector<uint8_t> bytes;
  if (!vxbuilder::Builder_ReadJson(input, &game, &inputs, &error, assets) || !vxbuilder::Builder_Write(game, &bytes, &error)) {
    std::fprintf(stderr, "vx_build: %s\n", error.c_str());
    return 1;
  }
  if (!WriteFile(output, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "vx_build: cannot write %s\n", output.c_str());
    return 1;
  }
  if (!header.empty()) {
    std::string text = vxbuilder::Builder_SlotHeader(game, input.substr(input.find_last_of('/') + 1));
    // Rewritten only when it changes, so that the game is not recompiled for nothing.
    std::ifstream old(header, std::ios::binary);
    std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before != text && !WriteFile(header, text.data(), text.size())) {
      std::fprintf(stderr, "vx_build: cannot write %s\n", header.c_str());
      return 1;
    }
  }
  if (!depfile.empty()) {
    std::string deps = output + ":";
    for (const std::string& in : inputs) deps += " \\\n  " + in;
    deps += "\n";
    if (!WriteFile(depfile, deps.data(), deps.size())) return 1;
  }
  return 0;
}

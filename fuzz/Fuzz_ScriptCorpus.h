#pragma once
// Texts to seed the script fuzz targets with: every unit of the script
// tests' corpus (tests/Code/Scripts/*.script, split at their "@@ " lines),
// and, for the compiler's target, the game's own code in pieces (C++ that
// reads as the scripts do: statements, calls, conditions, loops).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct FuzzSeedText {
  std::string name;  // a file name for the seed
  std::string text;
};

inline std::string FuzzSeed_Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::filesystem::path> FuzzSeed_Files(const std::string& folder, const std::string& ending) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().string().ends_with(ending)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// The units of the corpus's scripts.
inline std::vector<FuzzSeedText> FuzzSeed_ScriptUnits(const std::string& folder) {
  std::vector<FuzzSeedText> units;
  for (const auto& path : FuzzSeed_Files(folder, ".script")) {
    const std::string text = FuzzSeed_Read(path), stem = path.stem().string();
    std::string unit;
    int n = 0;
    auto flush = [&] {
      if (unit.find_first_not_of(" \t\r\n") != std::string::npos)
        units.push_back({stem + "_" + std::to_string(n++), unit});
      unit.clear();
    };
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(at, end - at);
      if (line.rfind("@@ ", 0) == 0) flush();
      else unit += line;
      at = end;
    }
    flush();
  }
  return units;
}

// The game's own code in pieces of about 40 lines, cut at empty lines.
inline std::vector<FuzzSeedText> FuzzSeed_GameCode(const std::string& folder) {
  std::vector<FuzzSeedText> pieces;
  for (const auto& path : FuzzSeed_Files(folder, ".cpp")) {
    const std::string text = FuzzSeed_Read(path), stem = path.stem().string();
    std::string piece;
    int lines = 0, n = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(at, end - at);
      piece += line;
      ++lines;
      if ((lines >= 40 && line.find_first_not_of(" \t\r\n") == std::string::npos) || end == text.size()) {
        pieces.push_back({stem + "_" + std::to_string(n++), piece});
        piece.clear();
        lines = 0;
      }
      at = end;
    }
  }
  return pieces;
}

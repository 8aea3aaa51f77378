#pragma once
// Helpers of the font and text tests: stand-in sprites for sprite fonts
// (with a record of what they were asked to draw), a temporary game folder
// holding a font file, and loading a builder-made game's FONT chunk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Buffer/Buffer_Files.h"
#include "Builder/Builder_Font.h"
#include "Builder/Builder_Game.h"
#include "Font/Font_Sprite.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"

namespace fonttest {

inline const std::string kDejaVu = std::string(vxbuilder::kSystemFontFolder) + "/DejaVuSans.ttf";

// One stand-in sprite: its size, frames and, optionally, the pixel box of
// each frame (as page entries or as bounds).
struct Sprite {
  Sprite(int w = 8, int h = 10, int n = 1, bool withPages = false, std::vector<TPageEntry> e = {},
         std::vector<std::vector<int>> b = {})
      : width(w), height(h), frames(n), pages(withPages), entries(std::move(e)), boxes(std::move(b)) {}
  int width, height, frames;
  bool pages;                           // frames come with page entries
  std::vector<TPageEntry> entries;      // used when pages
  std::vector<std::vector<int>> boxes;  // left, top, right, bottom, used otherwise
};

struct DrawCall {
  int sprite, frame;
  float x, y, xscale, yscale, angle;
  uint32_t colour;  // colour 1 for the general form
  float alpha;
  bool general;
};

inline std::vector<Sprite>& Sprites() {
  static std::vector<Sprite> s;
  return s;
}
inline std::vector<DrawCall>& Calls() {
  static std::vector<DrawCall> c;
  return c;
}

inline void InstallSprites() {
  FontSpriteAccess a;
  a.exists = [](int i) { return i >= 0 && i < int(Sprites().size()); };
  a.frameCount = [](int i) { return Sprites()[size_t(i)].frames; };
  a.width = [](int i) { return Sprites()[size_t(i)].width; };
  a.height = [](int i) { return Sprites()[size_t(i)].height; };
  a.framePage = [](int i, int f) -> const TPageEntry* {
    const Sprite& s = Sprites()[size_t(i)];
    return s.pages ? &s.entries[size_t(f)] : nullptr;
  };
  a.frameBounds = [](int i, int f, int* l, int* t, int* r, int* b) {
    const std::vector<int>& box = Sprites()[size_t(i)].boxes[size_t(f)];
    *l = box[0], *t = box[1], *r = box[2], *b = box[3];
  };
  a.draw = [](int i, int f, float x, float y, float xs, float ys, float angle, uint32_t c, float alpha) {
    Calls().push_back({i, f, x, y, xs, ys, angle, c, alpha, false});
  };
  a.drawGeneral = [](int i, int f, float, float, float, float, float x, float y, float xs, float ys, float angle,
                     uint32_t c1, uint32_t, uint32_t, uint32_t, float alpha) {
    Calls().push_back({i, f, x, y, xs, ys, angle, c1, alpha, true});
  };
  Font_SetSpriteAccess(&a);
  Calls().clear();
}

// A game folder of its own (tests run in parallel) holding the given files;
// reads go to it through the buffer file layer.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/vx_font_XXXXXX";
    if (mkdtemp(pattern)) m_path = pattern;
    // The stand-in file system whose roots these are: a game run earlier in
    // the process leaves its own installed.
    BufferFiles_Install(nullptr);
    BufferFiles_SetRoots(m_path.c_str(), m_path.c_str());
  }
  ~TempFolder() {
    BufferFiles_SetRoots(nullptr, nullptr);
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  void Copy(const std::string& from, const std::string& name) {
    std::filesystem::copy_file(from, m_path + "/" + name, std::filesystem::copy_options::overwrite_existing);
  }
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((m_path + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Builds the game, opens its data file and runs the chunk dispatcher.
inline void LoadGame(const vxbuilder::GameDef& game) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_Write(game, &bytes, &error)) << error;
  char* why = nullptr;
  ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "fonts.win", &why)) << (why ? why : "");
  ASSERT_TRUE(LoadGameData(&error)) << error;
}

}  // namespace fonttest

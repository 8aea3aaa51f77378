#pragma once
// Texture atlases in the atlas text format: pages (an image name followed by
// "key: value" lines) and the named regions on them (a name followed by
// indented "key: value" lines). Blank lines separate pages.
//
// Page keys: size, format, filter, repeat, pma (only size is used). Region
// keys: xy and size, or bounds (x, y, width, height); orig and offset, or
// offsets (x, y, original width, original height); rotate (true, false or
// 90); index. Unknown keys are skipped.
#include <cstddef>
#include <string>
#include <vector>

namespace skel {

struct AtlasPage {
  std::string name;
  int width = 0, height = 0;  // from "size", or from the image when it has none
  int texture = -1;           // set by the page loader; -1 none
};

struct AtlasRegion {
  std::string name;
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;  // on the page, unrotated size
  int originalWidth = 0, originalHeight = 0, offsetX = 0, offsetY = 0;
  bool rotate = false;  // stored turned a quarter clockwise on the page
  int index = -1;
  float u = 0, v = 0, u2 = 0, v2 = 0;  // the page rectangle as texture fractions
};

// Gives a page its texture (and may set its size). Returns false to refuse
// the atlas.
using AtlasPageLoader = bool (*)(AtlasPage* page, void* context);

struct Atlas {
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;
  const AtlasRegion* Find(const std::string& name) const;
};

// Reads an atlas text. Every page goes through the loader (when given) once
// read; then every region must lie on its page. False with a message in
// *error for a malformed text.
bool Atlas_Read(const char* text, size_t length, Atlas* out, std::string* error, AtlasPageLoader loader,
                void* context);

}  // namespace skel

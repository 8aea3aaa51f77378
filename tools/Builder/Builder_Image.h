#pragma once
// RGBA images for the builder: PNG reading and writing through libpng, and
// packing images into texture pages.
#include <cstdint>
#include <string>
#include <vector>

namespace vxbuilder {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

  static Image Blank(int w, int h, uint32_t rgbaColour = 0);
  uint8_t Alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

bool Image_LoadPng(const std::string& path, Image* out, std::string* error);
bool Image_DecodePng(const uint8_t* data, size_t size, Image* out, std::string* error);
bool Image_EncodePng(const Image& image, std::vector<uint8_t>* out, std::string* error);

// Where an image went on the pages.
struct PackedRect {
  int page, x, y;
};

// Shelf packing of images (tallest first) onto pages of pageSize x pageSize,
// with padding pixels between images. An image larger than a page gets a
// page of its own, as large as it needs, and so does an image whose ownPage
// entry is set (a texture that repeats must wrap within its own picture).
// Images of a group (a number per image, 0 when not given) other than 0 go
// on pages of their own, packed closely with padding around every image, so
// that what one screen draws is a small page that decodes and uploads
// apart; the images of group 0 keep the places they would have if every
// image were packed together. Pages are cut to what they use in powers of
// two, keeping the padding below and to the right of every image that
// shares its page. Returns the page images, group 0's first.
std::vector<Image> Image_Pack(const std::vector<const Image*>& images, int pageSize, int padding,
                              std::vector<PackedRect>* places, const std::vector<bool>* ownPage = nullptr,
                              const std::vector<int>* group = nullptr);

}  // namespace vxbuilder

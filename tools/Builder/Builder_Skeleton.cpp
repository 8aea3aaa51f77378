/*
 * Packs a skeleton sprite's JSON, atlas and PNG into one block of bytes, decoding the image just
 * to check it and to learn its size.
 */
#include "Builder/Builder_Skeleton.h"

#include "Builder/Builder_Image.h"
#include "Sprite/Sprite_Skeleton.h"

namespace vxbuilder {

bool Skeleton_TypedData(const std::vector<uint8_t>& json, const std::vector<uint8_t>& atlas,
                        const std::vector<uint8_t>& png, std::vector<uint8_t>* out, std::string* error) {
  Image page;
  // Decoding comes before the clear, so a bad image leaves out as it was.
  if (!Image_DecodePng(png.data(), png.size(), &page, error)) return false;
  out->clear();
  auto word = [out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  word(static_cast<uint32_t>(json.size()));
  word(static_cast<uint32_t>(atlas.size()));
  word(static_cast<uint32_t>(png.size()));
  word(static_cast<uint32_t>(page.width));
  word(static_cast<uint32_t>(page.height));
  // Kept as an offset because the insert may move the vector's storage; the scramble then changes
  // this text alone, in place.
  const size_t at = out->size();
  out->insert(out->end(), json.begin(), json.end());
  Skeleton_Scramble(out->data() + at, json.size());
  const size_t at2 = out->size();
  out->insert(out->end(), atlas.begin(), atlas.end());
  Skeleton_Scramble(out->data() + at2, atlas.size());
  out->insert(out->end(), png.begin(), png.end());
  return true;
}

}  // namespace vxbuilder

#pragma once
// Skeleton sprites for the data file: the skeleton JSON text, the atlas text
// and the one page image become the typed data of a type-2 sprite entry.
#include <cstdint>
#include <string>
#include <vector>

namespace vxbuilder {

// Five words (JSON length, atlas length, image length, page width, page
// height), the two texts scrambled, then the PNG bytes. False when the
// image does not decode.
bool Skeleton_TypedData(const std::vector<uint8_t>& json, const std::vector<uint8_t>& atlas,
                        const std::vector<uint8_t>& png, std::vector<uint8_t>* out, std::string* error);

}  // namespace vxbuilder

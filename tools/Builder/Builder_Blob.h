#pragma once
// A chunk body under construction: bytes plus the places that hold offsets
// not known until the whole file is laid out (a text of the string chunk, a
// texture-page entry, or a place inside the same chunk).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vxbuilder {

enum class RelocKind { Local, Text, Page };

struct Reloc {
  uint32_t at;     // position in the blob of the u32 to patch
  RelocKind kind;
  uint32_t value;  // local offset, text id or page-entry index
};

class Blob {
 public:
  uint32_t Size() const { return uint32_t(bytes.size()); }
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void S16(int16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void S32(int32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Align(uint32_t a = 4) {
    while (bytes.size() % a) bytes.push_back(0);
  }
  // A u32 to be filled later; returns its position.
  uint32_t Reserve() {
    uint32_t at = Size();
    U32(0);
    return at;
  }
  void Patch(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
  // Offsets resolved at layout.
  void LocalRef(uint32_t local) { relocs.push_back({Reserve(), RelocKind::Local, local}); }
  void SetLocalRef(uint32_t at, uint32_t local) { relocs.push_back({at, RelocKind::Local, local}); }
  void TextRef(uint32_t textId) { relocs.push_back({Reserve(), RelocKind::Text, textId}); }
  void PageRef(int32_t page) {
    if (page < 0)
      U32(0);
    else
      relocs.push_back({Reserve(), RelocKind::Page, uint32_t(page)});
  }

  std::vector<uint8_t> bytes;
  std::vector<Reloc> relocs;
};

}  // namespace vxbuilder

#pragma once
// The game data file as loaded: one "FORM" image of tagged chunks. This layer
// only knows the container; every offset, length and count in it is checked
// against the image before anything reads it, so a damaged or hostile file
// is refused with a message instead of being read out of bounds.
//
// Layout (all little-endian): "FORM", u32 size of what follows, then chunks
// of {4-byte tag, u32 body size, body}. Offsets inside the file count from
// the "F" of "FORM"; 0 stands for "none". docs/data-file.md has every chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the data file is read in place as little-endian");

constexpr uint32_t DataTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}
// The tag as printable text (non-printable bytes become '?').
std::string DataTag_Text(uint32_t tag);

struct DataChunk {
  uint32_t tag;
  uint32_t body;  // offset of the body from the start of the image
  uint32_t size;  // body size in bytes
};

// A loaded data-file image and its chunk list. The image is not owned.
class DataImage {
 public:
  // Parses the container. False with *error set when the image is not a
  // well-formed FORM: too short, wrong magic, a size past the end, a chunk
  // header or body that does not fit, or a tag given twice.
  bool Open(const uint8_t* base, size_t size, std::string* error);

  const uint8_t* Base() const { return m_base; }
  uint32_t Size() const { return m_size; }
  const std::vector<DataChunk>& Chunks() const { return m_chunks; }
  const DataChunk* Find(uint32_t tag) const;

  // True when [offset, offset + length) lies inside the image (no overflow).
  bool Has(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }
  // Plain reads; the caller has checked the range.
  uint32_t U32(uint32_t offset) const {
    uint32_t v;
    std::memcpy(&v, m_base + offset, 4);
    return v;
  }
  int32_t S32(uint32_t offset) const { return int32_t(U32(offset)); }
  float F32(uint32_t offset) const {
    float v;
    std::memcpy(&v, m_base + offset, 4);
    return v;
  }
  // The text at a checked text reference (see DataCheck_Text).
  const char* Text(uint32_t offset) const { return offset ? reinterpret_cast<const char*>(m_base + offset) : nullptr; }

 private:
  const uint8_t* m_base = nullptr;
  uint32_t m_size = 0;
  std::vector<DataChunk> m_chunks;
};

// The largest image the loader accepts (offsets are 32-bit).
constexpr size_t DATA_FILE_MAX_SIZE = 0xFFFFFFF0u;

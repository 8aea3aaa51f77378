/*
 * Checks the container of a data file held in memory and builds the chunk list that Find searches
 * by tag. Open walks the chunks front to back, each body size telling where the next header
 * starts, and stops at the first fault with a message. What the bodies hold is not looked at here.
 */
#include "Data/Data_File.h"

#include <cstdio>

std::string DataTag_Text(uint32_t tag) {
  std::string s(4, '?');
  for (int i = 0; i < 4; i++) {
    // The lowest byte is the first character, so 0x4D524F46 reads "FORM".
    unsigned char c = (unsigned char)(tag >> (8 * i));
    if (c >= 0x20 && c < 0x7F) s[i] = char(c);
  }
  return s;
}

static bool Fail(std::string* error, const char* fmt, unsigned long a = 0, unsigned long b = 0) {
  if (error) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b);
    *error = text;
  }
  return false;
}

bool DataImage::Open(const uint8_t* base, size_t size, std::string* error) {
  m_base = base;
  m_size = 0;
  m_chunks.clear();
  if (!base || size < 8) return Fail(error, "the file is too short to be a data file (%lu bytes)", (unsigned long)size);
  if (size > DATA_FILE_MAX_SIZE) return Fail(error, "the file is too large (%lu bytes)", (unsigned long)size);
  if (std::memcmp(base, "FORM", 4) != 0) return Fail(error, "the file does not begin with FORM");
  uint32_t formSize;
  std::memcpy(&formSize, base + 4, 4);
  // Summed in 64 bits: a size of 0xFFFFFFFC plus 8 would wrap to 4 in 32 bits and pass.
  if (uint64_t(formSize) + 8 > size)
    return Fail(error, "the FORM size %lu runs past the end of the file (%lu bytes): the file is truncated",
                (unsigned long)formSize, (unsigned long)size);
  // Bytes after the FORM are not part of the data; offsets may not reach them.
  m_size = formSize + 8;
  uint32_t at = 8;
  while (at < m_size) {
    if (m_size - at < 8) return Fail(error, "a chunk header at offset %lu is cut off by the end of the FORM", at);
    uint32_t tag = U32(at), body = U32(at + 4);
    // The test above leaves at least 8 bytes, so this subtraction can't wrap. With m_size 100 and
    // at 80, a body may have up to 12 bytes.
    if (body > m_size - at - 8) {
      std::string t = DataTag_Text(tag);
      if (error) {
        char text[256];
        std::snprintf(text, sizeof text, "chunk %s at offset %u says %u bytes but only %u remain: the file is truncated",
                      t.c_str(), at, body, m_size - at - 8);
        *error = text;
      }
      return false;
    }
    if (Find(tag)) {
      if (error) *error = "chunk " + DataTag_Text(tag) + " appears twice";
      return false;
    }
    m_chunks.push_back(DataChunk{tag, at + 8, body});
    at += 8 + body;
  }
  return true;
}

const DataChunk* DataImage::Find(uint32_t tag) const {
  for (const DataChunk& c : m_chunks)
    if (c.tag == tag) return &c;
  return nullptr;
}

/*
 * Compares the sizes a WAV or AU image states in its headers with the number of bytes really
 * there. Sound_CheckFile calls Sound_FileWhole, which picks a walker by the first four bytes; the
 * first failed test ends the check, and its reason travels through the why pointer into the
 * console message. Nothing is kept between calls.
 */
#include "Sound/Sound_FileCheck.h"

#include <cstring>

#include "Platform/Console.h"

namespace {

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment.
// RIFF fields are little-endian, AU fields big-endian.
uint32_t U32LE(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t U32BE(const uint8_t* p) { return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24; }

bool Fail(const char** why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// The chunks are walked as the library walks them: each header, its size,
// and the pad byte after an odd size, until "data".
bool WavWhole(const uint8_t* bytes, size_t size, const char** why) {
  if (size < 12) return Fail(why, "the RIFF header is cut short");
  if (std::memcmp(bytes + 8, "WAVE", 4) != 0) return Fail(why, "not a WAVE file");
  // The RIFF size leaves out its own 8 header bytes: a 44-byte file states 36. The sum is 64-bit
  // so that a size near 0xFFFFFFFF cannot wrap and pass.
  if (uint64_t(U32LE(bytes + 4)) + 8 > size) return Fail(why, "the RIFF size is past the end of the file");
  bool format = false;
  uint64_t at = 12;
  for (;;) {
    if (at + 8 > size) return Fail(why, format ? "there is no \"data\" chunk" : "there is no \"fmt \" chunk");
    const uint8_t* chunk = bytes + at;
    const uint64_t length = U32LE(chunk + 4);
    if (at + 8 + length > size) return Fail(why, "a chunk's size is past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return Fail(why, "the \"fmt \" chunk is shorter than 16 bytes");
      format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return Fail(why, "the \"data\" chunk comes before \"fmt \"");
      return true;
    }
    // A chunk of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
}

bool AuWhole(const uint8_t* bytes, size_t size, const char** why) {
  constexpr uint32_t kHeader = 24;
  if (size < kHeader) return Fail(why, "the AU header is cut short");
  const uint32_t offset = U32BE(bytes + 4), length = U32BE(bytes + 8);
  if (offset < kHeader || offset > size) return Fail(why, "the data offset is outside the file");
  // 0xFFFFFFFF is the AU format's mark for an unknown data size, so it is accepted without a range
  // test.
  if (length != 0xFFFFFFFFu && uint64_t(offset) + length > size) return Fail(why, "the data size is past the end of the file");
  return true;
}

}  // namespace

bool Sound_FileWhole(const uint8_t* bytes, size_t size, const char** why) {
  if (!bytes || size < 4) return Fail(why, "too short to be a sound file");
  if (std::memcmp(bytes, "RIFF", 4) == 0) return WavWhole(bytes, size, why);
  if (std::memcmp(bytes, ".snd", 4) == 0) return AuWhole(bytes, size, why);
  return true;
}

bool Sound_CheckFile(const uint8_t* bytes, size_t size, const char* name) {
  const char* why = "";
  if (Sound_FileWhole(bytes, size, &why)) return true;
  rel_csol.Output("Sound: %s is damaged (%s); it is not loaded\n", name && *name ? name : "a sound", why);
  return false;
}

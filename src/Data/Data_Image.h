#pragma once
// The loaded game data file: its address and size, its path, and in-place
// reads for the chunk readers. Every reader runs after the image passed its
// checks (Data_ChunkCheck.h), so the offsets it follows are inside the image.
#include <cstdint>
#include <cstring>

#include "Data/Data_File.h"
#include "Platform/Platform_AreaState.h"

struct DataImageState {
  // The address every data-file offset is added to; null before loading.
  const uint8_t* base = nullptr;
  uint32_t size = 0;
  // The path of the data file (the executable's path for linked data); managed.
  char* path = nullptr;
  bool operator==(const DataImageState&) const = default;
};
extern AreaState<DataImageState, "Data"> Data_Image;
// Counts the images taken into use, so that whoever keeps addresses inside
// one can tell it from a later image at the same address: it counts on for
// the whole process.
struct DataImageKept {
  uint32_t serial = 0;
  bool operator==(const DataImageKept&) const = default;
};
extern AreaState<DataImageKept, "Data"> Data_ImageKept;

inline constexpr const uint8_t* const& DataFileBase = Data_Image->base;
inline constexpr const uint32_t& DataFileSize = Data_Image->size;
inline constexpr char* const& DataFilePath = Data_Image->path;
inline constexpr const uint32_t& DataFileSerial = Data_ImageKept->serial;
// The checked container of the loaded image.
const DataImage& DataFile_Image();

inline uint32_t DataFile_U32(uint32_t offset) {
  uint32_t v;
  std::memcpy(&v, DataFileBase + offset, 4);
  return v;
}
inline int32_t DataFile_S32(uint32_t offset) { return int32_t(DataFile_U32(offset)); }
inline float DataFile_F32(uint32_t offset) {
  float v;
  std::memcpy(&v, DataFileBase + offset, 4);
  return v;
}
// The text at a text reference; null for offset 0.
inline const char* DataFile_Text(uint32_t offset) {
  return offset ? reinterpret_cast<const char*>(DataFileBase + offset) : nullptr;
}
// The in-place address of an offset; null for offset 0.
inline const void* DataFile_At(uint32_t offset) { return offset ? DataFileBase + offset : nullptr; }

// Takes a copy of image bytes (so that loading may write into it) as the
// loaded data file, opens and checks it. False with *error naming what is
// wrong; nothing is kept then.
bool DataFile_Use(const uint8_t* bytes, size_t size, const char* path, char** error);
// Forgets the loaded image and frees the copy.
void DataFile_Release();

// The string chunk: entry i is the offset of text i (0 when none).
bool Strings_Load(const uint8_t* body, uint32_t size);
int32_t Strings_Count();
// The data file's table of string offsets (after its count word), or null.
const void* Strings_Table();
const char* Strings_Get(int32_t index);  // null outside the table or for an empty entry

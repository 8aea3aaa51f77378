#pragma once
// Structural checks of every chunk the runner reads, run once on a freshly
// opened image before any reader sees it. After they pass, every offset,
// count and text reference that a reader follows is known to lie inside the
// image (texts are NUL-terminated entries of STRG, page entries are entries
// of TPAG, code indices name CODE entries), so readers read in place without
// checking again. Chunks of unknown tags are not looked at.
#include <string>

#include "Platform/Platform_AreaState.h"

#include "Data/Data_File.h"

// True when the image is sound; otherwise false with *error naming the chunk,
// the entry and what is wrong.
bool DataCheck_All(const DataImage& image, std::string* error);

// The header's format number (byte 1 of its first word); 0 without a header.
uint32_t DataCheck_FormatNumber(const DataImage& image);

// What a reader that refuses its chunk may say about why (which entry, what
// fault); the dispatcher clears it before each reader and adds it to the
// refusal's text.
struct DataChunkCheck {
  std::string refusalReason;
  bool operator==(const DataChunkCheck&) const = default;
};
extern AreaState<DataChunkCheck, "Data"> Data_ChunkCheck;
inline constexpr const std::string& Chunk_RefusalReason = Data_ChunkCheck->refusalReason;
void Chunk_SetRefusalReason(const std::string& why);
void Chunk_ClearRefusalReason();

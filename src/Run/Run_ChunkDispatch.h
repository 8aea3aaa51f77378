#pragma once
// The chunk dispatcher: one table sends each tag of the data file to the
// reader of the subsystem that owns it.
#include <cstdint>
#include <string>

#include "Data/Data_ChunkCheck.h"
#include "Data/Data_File.h"

// A chunk reader: the body in the loaded image and its size. The image has
// passed its checks, so the reader may follow every offset it finds.
using ChunkReader = bool (*)(const uint8_t* body, uint32_t size);

enum ChunkWhen : uint8_t {
  CHUNK_ALWAYS,
  CHUNK_NEW_AUDIO,  // only with the newer audio system (options flag)
  CHUNK_OLD_AUDIO,  // only with the older one
};

struct ChunkRoute {
  uint32_t tag;
  const char* owner;   // who reads it, for the debug console
  ChunkReader reader;  // null while the owner does not exist yet
  ChunkWhen when;
};

// Chunk_RefusalReason: what a refusing reader says (Data_ChunkCheck.h).

// The route of a tag with the given audio system; null for a tag nobody reads.
// Tests may swap a route's reader.
ChunkRoute* Chunk_FindRoute(uint32_t tag, bool newAudio);

// "initialise everything!": every resource table is reset, then each chunk
// goes to its owner (texts, header, options and code first, so that the
// others can use them; then in file order). Unknown tags are skipped, and so
// are tags whose owner has no reader yet, each with a debug-console line.
// False with *error when a reader fails.
bool LoadGameData(std::string* error);

#pragma once
// What a game's header and options say (the audio system, the option flags,
// the Steam id), taken the loader's way: a small game written by the
// builder is taken into use and its header and options chunks are read.
// The image stays in use, since the texts read from it point into it;
// Data_Reset lets it go.
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Header.h"
#include "Data/Data_Image.h"
#include "Platform/MemoryManager.h"

// False (with why) when the builder or the checks refuse the game.
inline bool UseGameHeader(const vxbuilder::GameDef& game, std::string* why = nullptr) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!vxbuilder::Builder_Write(game, &bytes, &error)) {
    if (why) *why = error;
    return false;
  }
  char* refused = nullptr;
  if (!DataFile_Use(bytes.data(), bytes.size(), "header.win", &refused)) {
    if (why) *why = refused ? refused : "refused";
    MemoryManager_Free(refused);
    return false;
  }
  const DataImage& image = DataFile_Image();
  const DataChunk* header = image.Find(datafile::TAG_GEN8);
  const DataChunk* options = image.Find(datafile::TAG_OPTN);
  if (!header || !options) {
    if (why) *why = "no header or options chunk";
    return false;
  }
  return Header_Load(DataFileBase + header->body, header->size) &&
         Options_Read(DataFileBase + options->body, options->size);
}

// The audio system of the options chunk: the newer one or the older one.
inline bool UseAudioSystemOfOptions(bool newAudio) {
  vxbuilder::GameDef game;
  game.options.flags = newAudio ? datafile::OPTN_FLAG_NEW_AUDIO : 0;
  return UseGameHeader(game);
}

// The Steam application id of the header (0: none).
inline bool UseSteamAppId(int32_t id) {
  vxbuilder::GameDef game;
  game.header.steamAppId = id;
  return UseGameHeader(game);
}

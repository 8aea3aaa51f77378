#pragma once
// Sound entries of builder-made games, for the tests that load a data file.
#include <string>

#include "Builder/Builder_Game.h"

inline vxbuilder::SoundDef Sound(const char* name, int32_t kind, int32_t audio, int32_t group = 0, float volume = 1.0f) {
  vxbuilder::SoundDef s;
  s.name = name;
  s.kind = kind;
  s.audio = audio;
  s.group = group;
  s.volume = volume;
  s.file = std::string(name) + ".wav";
  return s;
}

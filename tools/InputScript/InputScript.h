#pragma once
// Input scripts: a readable list of key, text and mouse actions per step,
// turned into the input recording that "-playback" replays. The format is
// described in docs/input-scripts.md.
#include <string>

namespace vxinput {

// Writes the recording of script to path. Key names are looked up among the
// runner's built-in constants (vk_*), so the constant table must be loaded
// (Code_Constant_Init). It drives the runner's input state to make the
// records and empties it again afterwards, so write scripts before a run
// starts, not while one is going. False with "line N: why" in *error when
// the script cannot be read or the file cannot be written.
bool InputScript_Write(const std::string& script, const std::string& path, std::string* error);

}  // namespace vxinput

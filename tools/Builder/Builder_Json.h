#pragma once
// The game description: a JSON file (read with json-c) naming the game's
// resources, with image, sound and shader files beside it. docs/data-file.md
// describes the keys.
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"

namespace vxbuilder {

// Reads a description into game. Relative file names are taken from the
// description's folder, or from assets (the folder of generated content)
// when they are not there; every file read is added to inputs (for build
// dependencies). False with *error naming the key or file that is wrong.
bool Builder_ReadJson(const std::string& path, GameDef* game, std::vector<std::string>* inputs, std::string* error,
                      const std::string& assets = std::string());
bool Builder_ReadJsonText(const std::string& text, const std::string& folder, GameDef* game,
                          std::vector<std::string>* inputs, std::string* error,
                          const std::string& assets = std::string());

}  // namespace vxbuilder

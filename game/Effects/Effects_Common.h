#pragma once
// What the effect scripts share: the layer, the game's names and the values
// the scripts write as constants.
#include <cmath>

#include "Game_Names.h"
#include "Run/Run_GameCode.h"

namespace effects {

constexpr double kNull = -99999;      // the game's "no value" argument
constexpr double kWhite = 16777215;   // c_white as a script colour

}  // namespace effects

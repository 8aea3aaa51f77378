#pragma once
// What the effect scripts share: the layer, the game's names and the values
// the scripts write as constants.
#include <cmath>

#include "Game_Names.h"
#include "Run/Run_GameCode.h"

namespace effects {


}  // namespace effects

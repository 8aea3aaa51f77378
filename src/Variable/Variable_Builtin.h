#pragma once
// The numbers some global built-in variables read, kept here so that the
// areas writing them need nothing above the variables. Each area registers
// its own built-in variables into the variables' table
// (`Variable_BuiltIn_AddAll`, one table of rows per file): motion, paths and timelines
// (Motion_Variables.h), physics (Physics_Variables.h), the global ones
// (Run_GlobalVariables.h), identity, flags, depth, alarms and the image
// (Object_Variables.h), rooms, views and backgrounds (Room_Variables.h).
//
// Setters read the written value as a number, so undefined and strings
// write 0; integers are rounded to the nearest (halves to even).
#include <cstdint>

#include "Platform/Platform_AreaState.h"

struct VariableNumbers {
  // The score that the score variable reads and writes (and the highscore
  // table enters).
  double score = 0;
  // iap_data: the number the purchase processing stored last; -1 at start.
  int32_t iapData = -1;
  // fps_real: the frame rate the debug overlay measures.
  double fps = 0;
  bool operator==(const VariableNumbers&) const = default;
};
extern AreaState<VariableNumbers, "Variable"> Variable_Numbers;
inline constexpr const double& Run_Score = Variable_Numbers->score;
inline constexpr const int32_t& IAP_DataIndex = Variable_Numbers->iapData;
inline constexpr const double& DebugOverlay_Fps = Variable_Numbers->fps;

// The writers of the areas that own these numbers' meaning (inline: the
// overlay stores its rate every frame). Variable_Reset puts back a new
// run's values (0, -1, 0).
inline void Run_SetScore(double score) { Variable_Numbers.Mut<"Variable">().score = score; }
inline void IAP_SetDataIndex(int32_t map) { Variable_Numbers.Mut<"Variable">().iapData = map; }
inline void DebugOverlay_SetFps(double fps) { Variable_Numbers.Mut<"Variable">().fps = fps; }

#pragma once
// The game itself, started inside a benchmark from its description and the
// content the build makes: its compiled scripts bound by name, the frame
// wait off, errors on the consoles only.
#include <cstdint>
#include <string>
#include <vector>

#include "Builder/Builder_Json.h"
#include "Game_Builtins.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Loop.h"
#include "Run/Run_Main.h"
#include "Session/Session_State.h"

struct BenchGame {
  std::vector<uint8_t> data;
  std::vector<std::string> globals, instances;
  std::vector<const char*> globalPtrs, instancePtrs;
  GameLink link{};
  bool running = false;

  // Builds the game and starts its first room; false when it cannot.
  bool Start() {
    vxbuilder::GameDef game;
    std::vector<std::string> inputs;
    std::string error;
    if (!vxbuilder::Builder_ReadJson(VX_GAME_DESCRIPTION, &game, &inputs, &error, VX_GAME_CONTENT_DIR) ||
        !vxbuilder::Builder_Write(game, &data, &error))
      return false;
    LinkTable& table = Game_LinkTable();
    if (!table.shared) table.shared = &Game_BuiltinNames();
    globals = game.globalSlots;
    instances = game.instanceSlots;
    for (const std::string& n : globals) globalPtrs.push_back(n.c_str());
    for (const std::string& n : instances) instancePtrs.push_back(n.c_str());
    link = GameLink{data.data(), data.size(), int32_t(globals.size()), int32_t(instances.size()), globalPtrs.data(),
                    instancePtrs.data(), &table};
    static const char* const kTokens[] = {"vx_bench", "-noerrors"};
    CommandLine_SetTokens(2, kTokens);
    running = Run_TurnStart(&link);
    // Starting a run resets the loop to wait out each frame at the room's
    // speed; the benchmarks time the work alone.
    Loop_SetFrameWait(false);
    return running;
  }
};

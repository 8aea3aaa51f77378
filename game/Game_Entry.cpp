// The game executable: the runner with the game's link record. The data file
// is embedded (Game_Data.S); Game_Names.h is generated from the same
// description, so the slot numbering cannot differ from the data's.
#include <cstdint>

#include "Game_Names.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Main.h"

extern "C" const uint8_t vx_game_data[];
extern "C" const uint8_t vx_game_data_end[];

int main(int argc, char** argv) {
  Game_LinkTable().shared = &Game_BuiltinNames();
  GameLink link{vx_game_data,          uint64_t(vx_game_data_end - vx_game_data),
                game::GlobalSlotCount, game::InstanceSlotCount,
                game::GlobalSlotNames, game::InstanceSlotNames,
                &Game_LinkTable()};
  return Run_Main(argc, argv, &link);
}

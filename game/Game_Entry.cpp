// The game executable: the runner with the game's link record. The data file
// is embedded (Game_Data.S); Game_Slots.h is generated from the same
// description, so the slot numbering cannot differ from the data's.
#include <cstdint>

#include "Game_Slots.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Main.h"

extern "C" const uint8_t vx_game_data[];
extern "C" const uint8_t vx_game_data_end[];

int main(int argc, char** argv) {
  GameLink link{vx_game_data,       uint64_t(vx_game_data_end - vx_game_data),
                slot::GlobalCount,  slot::InstanceCount,
                slot::GlobalNames,  slot::InstanceNames,
                &Game_LinkTable()};
  return Run_Main(argc, argv, &link);
}

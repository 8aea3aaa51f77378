#pragma once
// The game's stage: the stage file the title starts, below the stages'
// folder "data/Map" of the data root (develop mode's stage prompt starts
// there too).
namespace flow {

constexpr const char* kGameStageFolder = "TestStage";
constexpr const char* kGameStageName = "Area01.dat";
// Folder and name as the stage loader takes them.
constexpr const char* kGameStage = "TestStage/Area01.dat";

}  // namespace flow

// The game itself, from its description and its compiled functions, under
// the fixture: every code entry and name binds and the first frames run.
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Run/Run_Link.h"

namespace {

class GameStartTest : public GameRunTest {};

TEST_F(GameStartTest, TheGameStartsAndRunsFrames) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  EXPECT_EQ(game::GlobalSlotCount, Link_GlobalSlotCount);
  EXPECT_TRUE(Step(3)) << debug << errors;
  EXPECT_EQ(End(), 0) << errors;
}

}  // namespace

// The game itself, from its description and its compiled functions, under
// the fixture: every code entry and name binds and the first frames run.
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Run/Run_Link.h"

namespace {

class GameStartTest : public GameRunTest {};

TEST_F(GameStartTest, TheGameStartsAndRunsFrames) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  EXPECT_EQ(game::GlobalSlotCount, Link_GlobalSlotCount);
  EXPECT_TRUE(Step(3)) << debug << errors;
  EXPECT_EQ(End(), 0) << errors;
}

// The first room is the title room: its start-up object, placed in the
// room, and the title, made by the room's creation code.
TEST_F(GameStartTest, TheFirstRoomHoldsTheStartUpObjectAndTheTitle) {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  EXPECT_EQ(Room_Find("rmInit"), 0);
  EXPECT_EQ(Instances(game::object::objInit).size(), 1u);
  EXPECT_EQ(Instances(game::object::objVarnuTitle).size(), 1u);
  EXPECT_EQ(Real(First(game::object::objVarnuTitle), "depth"), 1000);
  EXPECT_TRUE(Step(2)) << debug << errors;
  EXPECT_EQ(End(), 0) << errors;
}

}  // namespace

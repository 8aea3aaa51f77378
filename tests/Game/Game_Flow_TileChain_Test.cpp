// Long chains of linked tiles, loaded from a stage file as the game loads
// one: whatever the order of the tile list (children before their parents
// or after them), every tile of a 200-tile chain is placed from its parent
// as the tile update places it root first, and the game goes on.
#include <cmath>
#include <vector>

#include "Game/Game_StageFixture.h"
#include "Game/Game_TileChain.h"

namespace {

using namespace game;

class GameTileChainTest : public GameStageTest {};

TEST_F(GameTileChainTest, AChainOf200TilesBendsAlikeInEitherOrder) {
  MakeStageFolder("0,0", "1,0,0");
  for (bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst ? "children first" : "parents first");
    for (CObjInstance* t : Tiles()) Instance_Destroy(t);
    ASSERT_TRUE(Step(1));
    const TileChain chain(200, childFirst);
    LoadStage(chain.Stage());
    ASSERT_EQ(Tiles().size(), 200u);
    // Two steps: the root turns between them, and the chain with it.
    ASSERT_TRUE(Step(1)) << Failures();
    cvx::Slot(Tiles()[chain.Root()], instance::Angle) = 30;
    ASSERT_TRUE(Step(1)) << Failures();
    EXPECT_EQ(chain.Mismatch(Tiles()), "");
  }
  EXPECT_EQ(Failures(), "");
}

}  // namespace

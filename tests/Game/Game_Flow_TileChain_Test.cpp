// Long chains of linked tiles, loaded from a stage file as the game and the
// stage editor load one: whatever the order of the tile list (children
// before their parents or after them), every tile of a 200-tile chain is
// placed from its parent as the tile update places it root first, and the
// game (or the editor, with its unsaved work) goes on.
#include <cmath>
#include <vector>

#include "Game/Game_StageEditorFixture.h"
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

class StageEditorTileChainTest : public StageEditorTest {};

TEST_F(StageEditorTileChainTest, TheEditorRunsAChainOf200TilesInEitherOrder) {
  for (bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst ? "children first" : "parents first");
    const TileChain chain(200, childFirst);
    const std::vector<uint8_t> stage = chain.Stage();
    Picture("data/Map/T/t.spr", 32, 16, 0xFF0000FFu, true);
    Write("data/Map/T/C.dat", std::string(stage.begin(), stage.end()));
    Write("data/Map/T/C_mask.sprlist", "");
    Write("data/Map/T/C_tile.sprlist", "1,0,0,T/t.spr\r\n");
    Write("data/Map/T/C_back.sprlist", "");
    if (childFirst) { ASSERT_TRUE(StartWidgetsForStages()) << errors; }
    cvx::Global(global::rootDir) = folder.c_str();
    cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
    Write("tmp/.keep", "");
    cvx::Global(global::LoadMapData) = "T/C.dat";
    for (CObjInstance* t : Instances(object::objTile)) Instance_Destroy(t);
    if (editor && Alive(editor)) {
      Set(editor, instance::SaveFlag, 0);
      Instance_Destroy(Of(editor));
    }
    editor = cvx::Create(0, 0, object::objMapEditor);
    ASSERT_TRUE(Settle()) << errors;
    ASSERT_EQ(Instances(object::objTile).size(), 200u);
    cvx::Slot(Instances(object::objTile)[size_t(chain.Root())], instance::Angle) = 30;
    ASSERT_TRUE(Step(1)) << errors;
    EXPECT_EQ(chain.Mismatch(Instances(object::objTile)), "");
  }
}

}  // namespace

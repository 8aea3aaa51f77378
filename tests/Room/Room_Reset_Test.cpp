// The rooms' and timelines' resets: back to the state before a game was
// loaded, except the draw flag, which a restarted game finds as it left it.
#include <gtest/gtest.h>

#include "Room/Room_Draw.h"
#include "Room/Room_LayerRows.h"
#include "Room/Room_Main.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

TEST(RoomReset, EveryPartGoesBackButTheDrawFlag) {
  Room_ResetTileIds(TILE_ID_FIRST + 500);
  LayerRows_SetEnabled(false);
  Room_SetDrawFlag(false);
  TimeLine_NoteStarted();
  Room_Reset();
  TimeLine_Reset();
  EXPECT_EQ(Room_LastTileId, TILE_ID_FIRST - 1);
  EXPECT_TRUE(LayerRows_Enabled);
  EXPECT_EQ(LayerRows_BandedDraws + LayerRows_UnblendedDraws, 0);
  EXPECT_EQ(Room_Count(), 0);
  EXPECT_EQ(Run_RoomIndex, -1);
  EXPECT_FALSE(DrawFlag) << "a restarted game keeps the draw flag it set";
  EXPECT_FALSE(TimeLine_AnyStarted);
  EXPECT_EQ(TimeLine_Count(), 0);
  Room_SetDrawFlag(true);
}

}  // namespace

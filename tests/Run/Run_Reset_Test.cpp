// A game's restart (the table of area resets, as each turn starts) gives the
// records of the areas it resets back as fresh ones. Each record is compared
// whole against a fresh one, so a field added later is held to this without
// the test naming it; what a restart keeps is in records of its own.
#include <gtest/gtest.h>

#include "Data/Data_ChunkCheck.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Folders.h"
#include "Data/Data_Header.h"
#include "Data/Data_Image.h"
#include "Run/DataFile_Fixture.h"
#include "Run/Run_Reset.h"
#include "Session/Session_State.h"
#include "Value/Value_Error.h"
#include "Value/Value_Main.h"

namespace {

// Every record a restart resets, fresh or not.
struct Fresh {
  bool session, valueError, valueCompare, header, folders, chunkCheck, image;
};
Fresh Now() {
  return {*Session_Run == SessionRunState{}, *Value_ErrorState == ValueErrorState{},
          *Value_Compare == ValueCompare{}, *Data_Header == DataHeader{}, *Data_Folders == DataFolders{},
          *Data_ChunkCheck == DataChunkCheck{}, *Data_Image == DataImageState{}};
}

TEST(AreaResets, ARestartGivesEveryResetRecordBackWhole) {
  // A game loaded and played a little: each record changed through its
  // area's functions.
  std::vector<uint8_t> bytes = BuildTestGame();
  ASSERT_FALSE(bytes.empty());
  char* why = nullptr;
  ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "restart.win", &why)) << why;
  const DataImage& img = DataFile_Image();
  ASSERT_TRUE(Header_Load(DataFileBase + img.Find(datafile::TAG_GEN8)->body, img.Find(datafile::TAG_GEN8)->size));
  const uint32_t serial = Data_ImageKept->serial;
  Run_RequestRoom(3);
  Run_PostQuit();
  Run_SetRunning(true);
  Run_SetFps(30);
  Loop_SetFrameWait(false);
  Value_Error_SetShowErrors(false);
  Value_Error_SetExitTargetMode(true);
  Value_Error_SetSuppressed(true);
  Value_Error_SetLast("an error");
  ASSERT_TRUE(Compare_SetEpsilon(0.25));
  Chunk_SetRefusalReason("refused");
  Data_SetWorkingDirectory("/tmp/restart/");
  const bool portraitOnly[4] = {false, false, true, true};
  Options_SetOrientations(portraitOnly);
  const Fresh before = Now();
  EXPECT_FALSE(before.session || before.valueError || before.valueCompare || before.header || before.folders ||
               before.chunkCheck || before.image);

  Run_ResetAreas();
  const Fresh after = Now();
  EXPECT_TRUE(after.session);
  EXPECT_TRUE(after.valueError);
  EXPECT_TRUE(after.valueCompare);
  EXPECT_TRUE(after.header);
  EXPECT_TRUE(after.folders);
  EXPECT_TRUE(after.chunkCheck);
  EXPECT_TRUE(after.image);
  // The data file's serial is kept: a later image is told from this one.
  EXPECT_EQ(Data_ImageKept->serial, serial);
}

}  // namespace

// A game's restart (the table of area resets) and the code group's areas:
// the scripts' table goes back empty, and the built-ins' settings, which a
// restart keeps, stay as the game left them until the tests' own reset.
#include <gtest/gtest.h>

#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"
#include "Function/Function_Action.h"
#include "Function/Function_Date.h"
#include "Function/Function_Matrix.h"
#include "Function/Function_Misc.h"
#include "Function/Function_TestSupport.h"
#include "Run/DataFile_Fixture.h"
#include "Run/Run_Reset.h"
#include "Script/Script_Main.h"

namespace {

class CodeGroupReset : public BuiltinTest {
 protected:
  // The test game's data file in use and the named chunk read by reader.
  void LoadChunk(uint32_t tag, bool (*reader)(const uint8_t*, uint32_t)) {
    const DataImage& img = DataFile_Image();
    const auto* chunk = img.Find(tag);
    ASSERT_NE(chunk, nullptr);
    ASSERT_TRUE(reader(DataFileBase + chunk->body, chunk->size));
  }
  std::vector<uint8_t> bytes = BuildTestGame();
};

TEST_F(CodeGroupReset, ARestartGivesTheGroupsResetRecordsBackWhole) {
  // A game loaded and played a little: each record changed through its
  // area's functions.
  ASSERT_FALSE(bytes.empty());
  char* why = nullptr;
  ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "restart.win", &why)) << why;
  LoadChunk(datafile::TAG_CODE, Code_Load);
  LoadChunk(datafile::TAG_SCPT, Script_Load);
  ASSERT_GT(Script_Count(), 0);
  ASSERT_GE(Script_Find("scrAdd"), 0);
  Function_Misc_Register();
  Function_Matrix_Register();
  Real("date_set_timezone", {1});  // UTC
  Action_SetRelative(true);
  Call("frustum_build", {});  // of the device's matrices as they are
  const FunctionAction action = *Function_Action;
  const FunctionDate date = *Function_Date;
  const FunctionFrustum frustum = *Function_Frustum;
  EXPECT_FALSE(action == FunctionAction{});
  EXPECT_FALSE(date == FunctionDate{});
  EXPECT_FALSE(frustum == FunctionFrustum{});

  Run_ResetAreas();
  // The scripts' file record holds tables that own blocks (no ==): what
  // shows of it, the count and the names, is that of a fresh one.
  EXPECT_EQ(Script_Count(), 0);
  EXPECT_EQ(Script_Find("scrAdd"), -1);
  // The built-ins' settings outlive a restart, whole.
  EXPECT_TRUE(*Function_Action == action);
  EXPECT_TRUE(*Function_Date == date);
  EXPECT_TRUE(*Function_Frustum == frustum);
  // The tests' reset gives them back fresh.
  Function_Reset();
  Frustum_Reset();
  EXPECT_TRUE(*Function_Action == FunctionAction{});
  EXPECT_TRUE(*Function_Date == FunctionDate{});
  EXPECT_TRUE(*Function_Frustum == FunctionFrustum{});
}

}  // namespace

// The files and input area's one reset: what a game left in each part is
// gone afterwards, and what the area keeps for the process is kept.
#include <gtest/gtest.h>

#include <cstring>

#include "IO/IO_Async.h"
#include "IO/IO_FileTable.h"
#include "IO/IO_Highscore.h"
#include "IO/IO_Ini.h"
#include "IO/IO_Input.h"
#include "IO/IO_InputState.h"
#include "IO/IO_Reset.h"
#include "IO/IO_Sandbox.h"
#include "IO/LoadSave.h"
#include "IO/LoadSave_Stream.h"

namespace {

int g_freed = 0;
void CountFree(HTTP_REQ_CONTEXT*) { ++g_freed; }

TEST(IOReset, WhatAGameLeftIsGoneAndTheRequestIdsKeepCounting) {
  IO_SetKeyboardString("typed");
  IO_SetKeyMap(65, 66);
  IO_SetMouseButton(1, 0);
  Highscore_SetNobody("nobody here");
  Highscore_Add("best", 100);
  IO_Ini_OpenFromString("[game]\nlevel=3\n");
  LoadSave_GrantOpen("/tmp/granted.txt", false);
  LoadSave_GrantSave("/tmp/granted", true);
  IO_CreateVirtualButtons();
  g_freed = 0;
  new HTTP_REQ_CONTEXT("http://127.0.0.1/", 0, nullptr, CountFree, nullptr);
  const int32_t idBefore = Async_TakeId();

  IO_Reset();

  EXPECT_STREQ(IO_GetKeyboardString(), "");
  EXPECT_EQ(IO_MapKey(65), 65);
  EXPECT_EQ(IO_GetMouseButton(0), 0);
  EXPECT_STREQ(Highscore_Name(1), "<nobody>");
  EXPECT_EQ(Highscore_Value(1), 0);
  EXPECT_EQ(Highscore_LastPosition(), -1);
  EXPECT_FALSE(Highscore_Changed());
  EXPECT_EQ(IO_Ini_Current(), nullptr);
  EXPECT_EQ(LoadSave_OpenList, nullptr);
  EXPECT_EQ(LoadSave_SaveList, nullptr);
  EXPECT_EQ(IO_FindFreeVirtualButton(), -1);  // the table is gone with the run
  EXPECT_EQ(Async_RequestList, nullptr);
  EXPECT_EQ(g_freed, 1);  // the entry's own free ran
  EXPECT_GT(Async_TakeId(), idBefore);
}

}  // namespace

namespace {

// The scripts' files a game left open go without being written: the files
// on disk keep what they had.
TEST(IOReset, OpenFilesAreFreedUnwritten) {
  Sandbox box;
  Sandbox::Write(box.save + "/kept.bin", "old");
  const std::string bin = box.save + "/kept.bin", text = box.save + "/new.txt";
  LoadSaveStream* b = LoadSave_fopen(bin.c_str(), "wb");
  LoadSaveStream* t = LoadSave_fopen(text.c_str(), "wt");
  ASSERT_TRUE(b && t);
  LoadSave_fwrite("new", 1, 3, b);
  LoadSave_fwrite("line", 1, 4, t);
  const int binSlot = IO_FileBin_FindFree();
  IO_FileBin_Occupy(binSlot, bin.c_str(), 1, b);
  const int textSlot = IO_FileText_FindFree();
  IO_FileText_Occupy(textSlot, text.c_str(), t, TEXT_WRITE);

  IO_Reset();

  EXPECT_EQ(IO_FileBin_Slot(binSlot), nullptr);
  EXPECT_EQ(IO_FileText_State(textSlot), TEXT_FREE);
  EXPECT_EQ(Sandbox::Read(box.save + "/kept.bin"), "old");
  EXPECT_FALSE(Sandbox::Exists(box.save + "/new.txt"));
  EXPECT_EQ(IO_FileBin_FindFree(), 1);
  EXPECT_EQ(IO_FileText_FindFree(), 1);
}

}  // namespace

// A game's restart (the table of area resets) and the code group's areas:
// the code area's records and the scripts' table come back as fresh ones
// (each record compared whole, so a field added later is held to this), and
// what they keep (the machine's pools and cells' generation, the built-ins'
// settings) stays as the game left it.
#include <gtest/gtest.h>

#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/VM_BlockRun.h"
#include "Code/VM_Call.h"
#include "Code/VM_Exec.h"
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

bool g_sampling = false;
void NoBegin(int, int) {}
void NoEnd() {}
void NoHook(VMFrame*) {}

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
  const int32_t scrAdd = Script_Find("scrAdd");
  ASSERT_GE(scrAdd, 0);
  // The script compiled and run (units, compile count, argument ids, call
  // targets, cells), then the machine's switches as the debugger and a
  // watch leave them.
  Script_Prepare();
  ScriptValue args[2] = {Value_MakeReal(2), Value_MakeReal(3)};
  ScriptValue sum = Value_MakeUndefined();
  ASSERT_TRUE(Script_Perform(scrAdd, nullptr, nullptr, 2, &sum, args));
  ReleaseValue(&sum);
  Code_SetOldExec(true);
  Code_SetNativeScripts(true);
  Code_SetPendingError("an error");
  VM_SetTrace(true);
  VM_SetListing(true);
  VM_SetBranchCount(77);
  VM_SetDebugHook(true, NoHook);
  VM_SetProfiler(VMProfilerHooks{&g_sampling, NoBegin, NoEnd});
  VM_CutOff();
  VM_ForgetCallTargets();
  const uint64_t cellGeneration = VM_CellGeneration;
  Function_Misc_Register();
  Function_Matrix_Register();
  Real("date_set_timezone", {1});  // UTC
  Action_SetRelative(true);
  Call("frustum_build", {});  // of the device's matrices as they are
  EXPECT_FALSE(*Code_Units == CodeUnits{});
  EXPECT_FALSE(*Code_Builtins == CodeBuiltins{});
  EXPECT_FALSE(*Code_Native == CodeNative{});
  EXPECT_FALSE(*Code_Compile == CodeCompile{});
  EXPECT_FALSE(*Code_Pending == CodePending{});
  EXPECT_FALSE(*Code_Machine == CodeMachine{});
  EXPECT_FALSE(*Code_Arguments == CodeArguments{});
  EXPECT_NE(Code_CallTargets->generation, CodeCallTargets{}.generation);
  const FunctionAction action = *Function_Action;
  const FunctionDate date = *Function_Date;
  const FunctionFrustum frustum = *Function_Frustum;
  EXPECT_FALSE(action == FunctionAction{});
  EXPECT_FALSE(date == FunctionDate{});
  EXPECT_FALSE(frustum == FunctionFrustum{});

  Run_ResetAreas();
  EXPECT_TRUE(*Code_Units == CodeUnits{});
  EXPECT_TRUE(*Code_Builtins == CodeBuiltins{});
  EXPECT_TRUE(*Code_Native == CodeNative{});
  EXPECT_TRUE(*Code_Compile == CodeCompile{});
  EXPECT_TRUE(*Code_Pending == CodePending{});
  CodeMachine machine;
  machine.debugActive = VM_Plain();  // the plain way is kept, and runs word by word
  EXPECT_TRUE(*Code_Machine == machine);
  EXPECT_TRUE(*Code_Arguments == CodeArguments{});
  // The call targets hold code pointers and names (no ==): the generation
  // and every entry as a fresh cache has them.
  EXPECT_EQ(Code_CallTargets->generation, CodeCallTargets{}.generation);
  for (const VMCallTarget& t : Code_CallTargets->targets) EXPECT_EQ(t.generation, 0u);
  // The cells' generation only counts on: a block's cells of a generation
  // before the restart are never taken for this one's.
  EXPECT_GE(VM_CellGeneration, cellGeneration);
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

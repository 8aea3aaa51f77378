// A game's restart (the table of area resets) gives the files and input
// area's shared records back as fresh ones, each compared whole, so a field
// added later is held to this without the test naming it; the request ids,
// kept for the process, count on. The debugger's state outlives a restart;
// its own reset (tests) gives its shared record back whole.
#include <gtest/gtest.h>

#include "Debug/Debug_Remote.h"
#include "IO/IO_Async.h"
#include "IO/IO_InputInternal.h"
#include "IO/IO_InputState.h"
#include "IO/LoadSave.h"
#include "Run/Run_Reset.h"

namespace {

struct Fresh {
  bool async, input, grants;
};
Fresh Now() {
  return {*IO_Async == AsyncList{}, *IO_Input == InputRecord{}, *IO_LoadSave == LoadSaveGrants{}};
}

TEST(AreaResets, ARestartGivesTheFilesAndInputRecordsBackWhole) {
  // What a game leaves: a request waiting, keys and buttons held and a typed
  // string, names granted by file dialogs.
  new HTTP_REQ_CONTEXT("http://127.0.0.1/", 0, nullptr, nullptr, nullptr);
  Async_SetLoadIndex(5);  // a delivery cut short by the restart
  IO_OnKeyDown(65, false);
  IO_OnMouseDown(1, 10, 20);
  IO_SetKeyboardString("typed");
  IO_SetMouseButton(1, 0);
  LoadSave_GrantOpen("/tmp/restart/opened.txt", false);
  LoadSave_GrantSave("/tmp/restart/saved", true);
  const int32_t nextId = Async_NextId;
  const Fresh before = Now();
  EXPECT_FALSE(before.async || before.input || before.grants);

  Run_ResetAreas();
  const Fresh after = Now();
  EXPECT_TRUE(after.async);
  EXPECT_TRUE(after.input);
  EXPECT_TRUE(after.grants);
  // An old request's event never matches a new one: the ids count on (the
  // request above took one).
  EXPECT_GT(nextId, 0);
  EXPECT_EQ(Async_NextId, nextId);
}

TEST(AreaResets, TheDebuggersStateOutlivesARestartAndItsResetGivesItBackWhole) {
  // A break asked for and frames counted, as a debugger's requests and the
  // polls of a running game leave them.
  Debug_RequestBreak();
  Debug_CountFrame(30.0);
  const DebugRemoteShared before = *Debug_Remote;
  ASSERT_FALSE(before == DebugRemoteShared{});

  Run_ResetAreas();
  EXPECT_TRUE(*Debug_Remote == before);

  Debug_Reset();
  EXPECT_TRUE(*Debug_Remote == DebugRemoteShared{});
}

}  // namespace

// The game fixture's steps (Object_GameFixture.h), kept out of the header so
// that its includers do not include the run-state words it resets.
#include "Object/Object_GameFixture.h"

#include "Session/Session_State.h"

void GameFixture::SetUp() {
  rel_csol.SetEchoToStdout(false);
  rel_csol.SetCapture(&errors);
  dbg_csol.SetEchoToStdout(false);
  dbg_csol.SetCapture(&debug);
  Run_ResetAreas();  // as a run starts
  Value_Error_SetExitTargetMode(true);  // a fatal runtime error reports and returns
  Run_RegisterVariables();
  Run_InstallServices();
  Run_ResetDraws();  // as a run starts: the game's draws do not depend on the tests before
  EventLog().clear();
}

void GameFixture::TearDown() {
  // What the run's services installed goes with the areas' resets (the
  // error reporter's hooks with Value's): later tests with no game must
  // not get the error dialog (which aborts headless) or this game's save
  // area.
  Run_ResetAreas();
  Async_SetDispatcher(nullptr);
  Object_RemoveTargetServices();
  Session_Reset();
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
  dbg_csol.SetCapture(nullptr);
  dbg_csol.SetEchoToStdout(true);
}

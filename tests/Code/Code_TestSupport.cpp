// The runtime-core tests' fixture (Code_TestSupport.h).
#include "Code/Code_TestSupport.h"

#include "Code/Code_Record.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Session/Session_State.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_State.h"

void CoreTest::SetUp() {
  rel_csol.SetEchoToStdout(false);
  rel_csol.SetCapture(&log);
  // Whatever an earlier test in this process left (a run that ended, a
  // game's switches, the variable names a compiled program or a loaded
  // game registered) is not this test's start.
  Value_Reset();
  Code_Reset();
  Variable_Reset();
  Session_Reset();
  Value_Error_Reset();
  Value_Error_FreeForm();
  Run_State_Reset();
  Value_Error_SetExitTargetMode(true);  // Runtime_Error reports and returns
  baselineBlocks = MemoryManager_Stats().liveBlocks;
}

void CoreTest::TearDown() {
  // A fatal report ends "the run": the next test in this process starts
  // a fresh one (the interpreter stops at once in an ended run).
  Value_Reset();
  Code_Reset();
  Session_Reset();
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
}

void CoreTest::ClearErrors() {
  log.clear();
  Value_Error_Reset();
  Run_State_Reset();
}

int64_t CoreTest::LiveBlocksSinceSetUp() {
  Value_Error_SetLast(nullptr);
  Value_Error_FreeForm();
  return MemoryManager_Stats().liveBlocks - baselineBlocks;
}

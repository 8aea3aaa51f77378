#pragma once
// Shared pieces of the runtime-core tests: a fixture that captures the
// error log and keeps fatal errors from ending the test process (they end
// the game instead, as with an exit target), and small value makers.
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Record.h"
#include "Value/Value_Error.h"
#include "Value/Value_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Session/Session_State.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rel_csol.SetEchoToStdout(false);
    rel_csol.SetCapture(&log);
    // Whatever an earlier test in this process left (a run that ended, a
    // game's switches) is not this test's start.
    Value_Reset();
    Code_Reset();
    Session_Reset();
    Value_Error_Reset();
    Value_Error_FreeForm();
    Run_State_Reset();
    Value_Error_SetExitTargetMode(true);  // Runtime_Error reports and returns
    baselineBlocks = MemoryManager_Stats().liveBlocks;
  }
  void TearDown() override {
    // A fatal report ends "the run": the next test in this process starts
    // a fresh one (the interpreter stops at once in an ended run).
    Value_Reset();
    Code_Reset();
    Session_Reset();
    rel_csol.SetCapture(nullptr);
    rel_csol.SetEchoToStdout(true);
  }
  // Clears what the last report left, for the next case of a table.
  void ClearErrors() {
    log.clear();
    Value_Error_Reset();
    Run_State_Reset();
  }
  // Blocks made since SetUp and still held (the last error and its form aside).
  int64_t LiveBlocksSinceSetUp() {
    Value_Error_SetLast(nullptr);
    Value_Error_FreeForm();
    return MemoryManager_Stats().liveBlocks - baselineBlocks;
  }

  std::string log;
  int64_t baselineBlocks = 0;
};

// An owned string value; release it with ReleaseValue.
inline ScriptValue MakeString(const char* text) {
  ScriptValue v = Value_MakeUndefined();
  Value_SetString(&v, text);
  return v;
}

// Whether the log holds a report ("ERROR!!! :: ...") carrying text.
inline bool LogHas(const std::string& log, const std::string& text) {
  return log.find("ERROR!!! :: ") != std::string::npos && log.find(text) != std::string::npos;
}

#pragma once
// Shared pieces of the runtime-core tests: a fixture that captures the
// error log and keeps fatal errors from ending the test process (they end
// the game instead, as with an exit target), and small value makers. The
// fixture's steps are in Code_TestSupport.cpp, so that its includers do not
// include the run-state words it resets (Session/Session_State.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Code/Code_Record.h"
#include "Value/Value_Error.h"
#include "Value/Value_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Clears what the last report left, for the next case of a table.
  void ClearErrors();
  // Blocks made since SetUp and still held (the last error and its form aside).
  int64_t LiveBlocksSinceSetUp();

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

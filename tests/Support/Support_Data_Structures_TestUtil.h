#pragma once
// Shared by the data-structure tests: a fixture that captures reported errors
// and the user console and checks that every block the structures took is
// given back, and a value holder that releases what it owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Value/Value_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"

// A script value that releases itself.
struct Val {
  ScriptValue v = Value_MakeUndefined();
  Val() = default;
  explicit Val(double d) { Value_SetReal(&v, d); }
  explicit Val(const char* text) { Value_SetString(&v, text); }
  Val(const Val& o) { Value_Copy(&v, &o.v); }
  Val& operator=(const Val& o) {
    Value_Copy(&v, &o.v);
    return *this;
  }
  ~Val() { ReleaseValue(&v); }
  ScriptValue* operator&() { return &v; }
  const ScriptValue* operator&() const { return &v; }
  static Val Int64(int64_t i) {
    Val r;
    Value_SetInt64(&r.v, i);
    return r;
  }
  static Val Int32(int32_t i) {
    Val r;
    Value_SetInt32(&r.v, i);
    return r;
  }
  static Val NoText() {
    Val r;
    Value_SetString(&r.v, nullptr);
    return r;
  }
};

inline bool IsReal(const ScriptValue* v, double d) { return v && v->kind == VALUE_REAL && v->real == d; }
inline bool IsText(const ScriptValue* v, const char* s) {
  return v && v->kind == VALUE_STRING && v->str && std::string(v->str) == s;
}

class DsTest : public ::testing::Test {
 protected:
  static std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
  }
  static std::vector<bool>& Fatal() {
    static std::vector<bool> fatal;
    return fatal;
  }
  static void Capture(const char* text, bool fatal) {
    Errors().push_back(text);
    Fatal().push_back(fatal);
  }

  void SetUp() override {
    Errors().clear();
    Fatal().clear();
    DS_SetErrorReporter(Capture);
    rel_csol.SetEchoToStdout(false);
    rel_csol.SetCapture(&console);
    DS_FreeAll();  // the structures (and tables) of whatever ran before are not this test's
    baseline = MemoryManager_Stats().liveBlocks;
    badBaseline = MemoryManager_Stats().badBlocks;
  }
  void TearDown() override {
    DS_FreeAll();
    DS_SetErrorReporter(nullptr);
    rel_csol.SetCapture(nullptr);
    rel_csol.SetEchoToStdout(true);
    EXPECT_EQ(MemoryManager_Stats().liveBlocks, baseline) << "blocks left behind";
    EXPECT_EQ(MemoryManager_Stats().badBlocks, badBaseline) << "bad blocks freed";
  }
  // Errors reported since the last call, cleared.
  std::vector<std::string> TakeErrors() {
    std::vector<std::string> e;
    e.swap(Errors());
    Fatal().clear();
    return e;
  }

  std::string console;
  int64_t baseline = 0;
  int64_t badBaseline = 0;  // the count is for the whole process
};

inline const std::vector<std::string> kNoStructure{DS_ERROR_NO_STRUCTURE};

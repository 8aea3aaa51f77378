#pragma once
// Calls built-ins by name the way compiled code does (through
// VM_CallBuiltin), for the built-in family tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_TestSupport.h"

class BuiltinTest : public CoreTest {
 protected:
  void TearDown() override {
    Code_Function_Free();
    CoreTest::TearDown();
  }
  // The result of name(args...); args are borrowed, the result is owned by
  // the fixture and released at the next call.
  const ScriptValue& Call(const char* name, std::initializer_list<ScriptValue> args) {
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue> values(args);
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result;
  }
  double Real(const char* name, std::initializer_list<double> reals) {
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    EXPECT_EQ(m_result.Kind(), VALUE_REAL) << name;
    return m_result.real;
  }
  ~BuiltinTest() override { ReleaseValue(&m_result); }

  ScriptValue m_result = Value_MakeUndefined();
};

/*
 * Lets tests call the file built-ins by name with a mix of text and numbers, inside a sandbox. Run
 * turns each argument into a script value, makes the call and releases the values; Text and Number
 * also check the kind of the result.
 */
#pragma once
// The file-family built-in tests: built-ins called by name with text and
// number arguments, inside a file sandbox with the family registered.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Function/Function_File.h"
#include "Function/Function_TestSupport.h"
#include "IO/IO_Sandbox.h"
#include "Support/Support_Data_Structures.h"

class FileBuiltinTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_File_Register();
  }
  void TearDown() override {
    Function_File_Shutdown();
    DS_FreeAll();
    BuiltinTest::TearDown();
  }

  struct Arg {
    Arg(const char* t) : text(t) {}               // NOLINT
    Arg(const std::string& t) : text(t.c_str()) {}  // NOLINT
    Arg(double d) : number(d) {}                  // NOLINT
    Arg(int i) : number(i) {}                     // NOLINT
    // Null marks a number. The pointer is borrowed, so the string behind it must live until the
    // call returns, as a temporary in the argument list does.
    const char* text = nullptr;
    double number = 0;
  };
  const ScriptValue& Run(const char* name, std::initializer_list<Arg> args = {}) {
    std::vector<ScriptValue> values;
    for (const Arg& a : args) values.push_back(a.text ? MakeString(a.text) : Value_MakeReal(a.number));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    for (ScriptValue& v : values) ReleaseValue(&v);
    // Overwritten by the next Run, so copy what is needed first.
    return m_result;
  }
  std::string Text(const char* name, std::initializer_list<Arg> args = {}) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.Kind() == VALUE_STRING && r.str ? r.str : "";
  }
  double Number(const char* name, std::initializer_list<Arg> args = {}) {
    const ScriptValue& r = Run(name, args);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.Kind() == VALUE_REAL ? r.real : -999;
  }

  Sandbox box;
};

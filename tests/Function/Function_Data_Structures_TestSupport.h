#pragma once
// A fixture for the data-structure built-in tests: the family registered,
// values that the fixture keeps alive, and every structure freed after.
#include <string>
#include <vector>

#include "Function/Function_Data_Structures.h"
#include "Function/Function_TestSupport.h"
#include "Session/Session_ReleaseMode.h"
#include "Support/Support_Data_Structures.h"

class DsBuiltinTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Data_Structures_Register();
  }
  void TearDown() override {
    DS_FreeAll();
    Run_SetReleaseMode(true);
    DS_SetPrecision(1e-8);
    Function_Data_Structures_SetSecureMapRoutines(nullptr, nullptr);
    DS_SetErrorReporter(nullptr);
    for (ScriptValue& v : owned) ReleaseValue(&v);
    BuiltinTest::TearDown();
  }

  static ScriptValue N(double d) { return Value_MakeReal(d); }
  // A string argument; the fixture releases it.
  ScriptValue S(const char* text) {
    owned.push_back(MakeString(text));
    return owned.back();
  }
  // The result as text ("<undefined>", "<no text>", a number or the string).
  static std::string Show(const ScriptValue& v) {
    switch (v.kind) {
      case VALUE_UNDEFINED: return "<undefined>";
      case VALUE_STRING: return v.str ? v.str : "<no text>";
      case VALUE_REAL: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v.real);
        return buf;
      }
      default: return "<kind " + std::to_string(v.kind) + ">";
    }
  }
  std::string ShowCall(const char* name, std::initializer_list<ScriptValue> args) { return Show(Call(name, args)); }
  // The text a write built-in gives, kept past the next call.
  std::string Written(const char* name, double handle) {
    const ScriptValue& r = Call(name, {N(handle)});
    return r.kind == VALUE_STRING && r.str ? r.str : "<none>";
  }
  bool NoErrors() const { return log.empty(); }

  std::vector<ScriptValue> owned;
};

#pragma once
// A running game whose skeleton built-ins are called as an instance calls
// them, with the values they answer and the maps they fill read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Object/Object_GameFixture.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_Map.h"

class SkeletonCalls : public GameFixture {
 protected:
  static ScriptValue S(const char* text) {
    ScriptValue v = Value_MakeUndefined();
    Value_SetString(&v, text);
    return v;
  }
  static ScriptValue R(double d) { return Value_MakeReal(d); }
  void TearDown() override {
    ReleaseValue(&result);
    Value_Error_SetShowErrors(true);
    DS_FreeAll();
    Code_Function_Free();
    GameFixture::TearDown();
  }
  // name(args) with self as the calling instance; the arguments are taken.
  const ScriptValue& Call(CObjInstance* self, const char* name, std::vector<ScriptValue> args) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : args) ptrs.push_back(&v);
    ReleaseValue(&result);
    result = Value_MakeUndefined();
    VM_CallBuiltin(self, self, &result, static_cast<int>(ptrs.size()), index, ptrs.data());
    for (ScriptValue& v : args) ReleaseValue(&v);
    return result;
  }
  double Real(CObjInstance* self, const char* name, std::vector<ScriptValue> args) {
    const ScriptValue& r = Call(self, name, std::move(args));
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
  std::string Text(CObjInstance* self, const char* name, std::vector<ScriptValue> args) {
    const ScriptValue& r = Call(self, name, std::move(args));
    EXPECT_EQ(r.Kind(), VALUE_STRING) << name;
    return r.Kind() == VALUE_STRING && r.str ? r.str : "";
  }
  // Whether the last runtime error or the debug console holds the text;
  // either is cleared.
  bool Said(const std::string& text) {
    const bool found = (Code_LastError && std::string(Code_LastError).find(text) != std::string::npos) ||
                       debug.find(text) != std::string::npos;
    Value_Error_SetLast(nullptr);
    debug.clear();
    return found;
  }
  double MapReal(int32_t map, const char* key) {
    ScriptValue k = S(key);
    const DsMapEntry* e = DsMap_Get(map)->Find(&k);
    ReleaseValue(&k);
    return e && e->value.Kind() == VALUE_REAL ? e->value.real : -12345;
  }
  std::string MapText(int32_t map, const char* key) {
    ScriptValue k = S(key);
    const DsMapEntry* e = DsMap_Get(map)->Find(&k);
    ReleaseValue(&k);
    return e && e->value.Kind() == VALUE_STRING && e->value.str ? e->value.str : "?";
  }
  ScriptValue result = Value_MakeUndefined();
};

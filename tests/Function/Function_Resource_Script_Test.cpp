// script_execute and the script and asset lookups over a loaded game whose
// scripts run on the tree interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Function/Function_Resource.h"
#include "Function/Function_String.h"
#include "Function/Function_TestSupport.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Run/Run_Header.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Instance.h"

namespace {

// Each test builds a small game in memory, loads it and calls built-ins by name through the VM's
// dispatcher. The set-up registers the built-ins and turns on old-style execution and native
// scripts before it writes and loads the game, then prepares the scripts. CallAs supplies an
// instance for calls that run script code, while plain lookups go through the base fixture's
// helpers. Results land in the shared m_result and reported errors in log, so a test reads or
// clears them before its next step. TearDown switches the modes off again and frees what was
// loaded.
class ScriptBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_RegisterScript();
    Function_Resource_RegisterAsset();
    Variable_Arguments_Register();
    Function_String_Register();
    Code_SetOldExec(true);
    Code_SetNativeScripts(true);  // script_execute names the built-in
    using namespace vxbuilder;
    GameDef g;
    g.header.name = "ScriptTest";
    const char* sources[][2] = {
        {"scrCount", "return argument_count;"},
        {"scrLast", "return argument14;"},
        {"scrJoin", "return string(argument0) + argument1;"},
        {"scrFail", "d = 0; return 5 div d;"},
        {"objShared", "return 0;"},  // a script named as an object would be
    };
    for (const auto& s : sources) {
      // The order of the table fixes the script indices the tests rely on: scrCount 0, scrLast 1,
      // scrJoin 2, scrFail 3 and objShared 4, so 5 is the first index without a script.
      const int32_t code = g.AddCode(std::string("Script_") + s[0], std::string(s[1]));
      g.scripts.push_back(ScriptDef{s[0], code});
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Builder_Write(g, &bytes, &error)) << error;
    char* why = nullptr;
    // A failed ASSERT leaves SetUp at once and skips the test body, but TearDown still runs. The
    // check on why keeps a null pointer out of the stream.
    ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "test.win", &why)) << (why ? why : "");
    ASSERT_TRUE(LoadGameData(&error)) << error;
    Script_Prepare();
    ASSERT_TRUE(log.empty()) << log;
  }
  void TearDown() override {
    Code_SetOldExec(false);
    Code_SetNativeScripts(false);
    Variable_Instance_FreeHead(&m_head);
    Variable_Arguments_Clear();
    // AssetLookups installs an object finder that outlives its test unless it is removed here.
    Code_Constant_SetResourceFinder(RESOURCE_OBJECT, nullptr);
    Script_Free();
    Code_Free();
    DataFile_Release();
    Header_Reset();
    BuiltinTest::TearDown();
  }
  // name(args...) with a live self instance, as interpreted code needs one.
  const ScriptValue& CallAs(const char* name, std::vector<ScriptValue> values) {
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    // The pointers are taken once values is complete; adding to it afterwards could move its
    // elements and leave them dangling.
    for (ScriptValue& v : values) ptrs.push_back(&v);
    // Only the head of an instance exists here, so code run with this self must not touch any
    // field beyond it.
    CObjInstance* self = reinterpret_cast<CObjInstance*>(&m_head);
    VM_CallBuiltin(self, self, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    // The reference names m_result itself, so the next call overwrites what an earlier caller
    // still holds.
    return m_result;
  }
  InstanceHead m_head = {nullptr, nullptr};
};

TEST_F(ScriptBuiltins, ExecutePassesAtMostFifteenArguments) {
  std::vector<ScriptValue> args{Value_MakeReal(Script_Find("scrCount"))};
  // With the script index in front, 21 values are passed; 15 of the 20 that follow the index reach
  // the script.
  for (int i = 1; i <= 20; ++i) args.push_back(Value_MakeReal(i));
  EXPECT_EQ(CallAs("script_execute", args).real, 15);
  args[0] = Value_MakeReal(Script_Find("scrLast"));
  EXPECT_EQ(CallAs("script_execute", args).real, 15);  // argument14 is the 15th after the index

  // Strings reach the script as copies; the slots are restored afterwards.
  Value_SetString(&Script_Arguments[0], "outer");
  // The slot and the count now look as they would inside an outer script call with one argument,
  // which the nested call has to leave intact.
  Script_ArgumentCount = 1;
  ScriptValue text = MakeString("x");
  const ScriptValue& joined = CallAs("script_execute", {Value_MakeReal(Script_Find("scrJoin")), Value_MakeReal(7), text});
  ASSERT_EQ(joined.Kind(), VALUE_STRING);
  EXPECT_STREQ(joined.str, "7x");
  EXPECT_STREQ(Script_Arguments[0].str, "outer");
  EXPECT_EQ(Script_ArgumentCount, 1);
  ReleaseValue(&text);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(ScriptBuiltins, ExecuteRefusesAndReportsErrorsAfterTheRun) {
  ScriptValue name = MakeString("0");
  // The text "0" is not taken as index 0, although a script has that index.
  EXPECT_EQ(CallAs("script_execute", {name}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(LogHas(log, "Trying to execute non-existing script.")) << log;
  // The next two cases expect the same message, so without clearing the log an earlier report
  // would satisfy them.
  ClearErrors();
  CallAs("script_execute", {Value_MakeReal(99)});
  EXPECT_TRUE(LogHas(log, "Trying to execute non-existing script.")) << log;
  ClearErrors();
  CallAs("script_execute", {});
  EXPECT_TRUE(LogHas(log, "Trying to execute non-existing script.")) << log;
  ClearErrors();

  CallAs("script_execute", {Value_MakeReal(Script_Find("scrFail"))});
  EXPECT_TRUE(LogHas(log, "In script scrFail")) << log;
  EXPECT_TRUE(LogHas(log, "Division by 0.")) << log;
  // The error has been reported by the time the call returns, and neither the pending flag nor an
  // aborted run is left behind.
  EXPECT_FALSE(Code_PendingError);
  EXPECT_FALSE(Value_Error_RunAborted());  // the game goes on
  ReleaseValue(&name);
}

TEST_F(ScriptBuiltins, NamesTextsAndExistence) {
  EXPECT_EQ(Real("script_exists", {1.7}), 1);  // truncated
  EXPECT_EQ(Real("script_exists", {5}), 0);
  EXPECT_EQ(Real("script_exists", {-1}), 0);
  EXPECT_STREQ(Call("script_get_name", {Value_MakeReal(1.5)}).str, "scrJoin");  // rounded, halves to even
  EXPECT_STREQ(Call("script_name", {Value_MakeReal(9)}).str, "<undefined>");
  EXPECT_STREQ(Call("script_get_text", {Value_MakeReal(0)}).str, "return argument_count;");
  const ScriptValue& none = Call("script_get_text", {Value_MakeReal(9)});
  // An unknown index gives an empty string, not an undefined value; the kind is checked before str
  // is read.
  ASSERT_EQ(none.Kind(), VALUE_STRING);
  EXPECT_STREQ(none.str, "");
  ScriptValue text = MakeString("1");
  EXPECT_EQ(Call("script_exists", {}).Kind(), VALUE_UNDEFINED);  // too few arguments: reported
  EXPECT_TRUE(LogHas(log, "Illegal argument count")) << log;
  ClearErrors();
  Call("script_exists", {text});
  EXPECT_TRUE(LogHas(log, "script_exists argument 1 incorrect type expecting a Number")) << log;
  ReleaseValue(&text);
}

// Stands in for the object table: objShared is object 3, which differs from its script index 4, so
// the result shows which table answered.
int FindSharedObject(const char* name) { return std::string(name) == "objShared" ? 3 : -1; }

TEST_F(ScriptBuiltins, AssetLookups) {
  ScriptValue join = MakeString("scrJoin"), shared = MakeString("objShared"), none = MakeString("nothing");
  EXPECT_EQ(Call("asset_get_index", {join}).real, 2);
  EXPECT_EQ(Call("asset_get_type", {join}).real, 6);
  EXPECT_EQ(Call("asset_get_type", {none}).real, -1);
  EXPECT_EQ(Call("asset_get_index", {none}).real, -1);
  EXPECT_EQ(Call("asset_get_type", {join, join}).real, -1);  // exactly one string
  EXPECT_EQ(Call("asset_get_type", {Value_MakeReal(2)}).real, -1);
  EXPECT_EQ(Call("asset_get_index", {Value_MakeReal(2)}).real, -1);
  // A name that an object and a script share is the object's.
  EXPECT_EQ(Call("asset_get_type", {shared}).real, 6);
  // Until this line no object finder is set and objShared is found as a script, type 6. Afterwards
  // the object wins, with type 0 and index 3.
  Code_Constant_SetResourceFinder(RESOURCE_OBJECT, FindSharedObject);
  EXPECT_EQ(Call("asset_get_type", {shared}).real, 0);
  EXPECT_EQ(Call("asset_get_index", {shared}).real, 3);
  EXPECT_TRUE(log.empty()) << log;
  for (ScriptValue* v : {&join, &shared, &none}) ReleaseValue(v);
}

}  // namespace

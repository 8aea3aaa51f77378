/*
 * Checks the table of callable functions and the calls made through it: registration, lookup by
 * name, argument counts, then calls to built-ins, scripts and extension functions. One index space
 * covers all kinds, with scripts and extension functions set apart by base offsets, so a lookup
 * result tells which call path it belongs to. The stubs answer only for a few fixed names and ids
 * and are installed through global hooks. The call tests share one theme: the callee works on
 * copies, and the result's former value is gone even when the callee sets nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_TestSupport.h"
#include "Variable/Variable_Arguments.h"

namespace {

// A built-in that scribbles on every argument it gets and sets no result
// unless asked.
void F_Scribble(ScriptValue* result, CObjInstance*, CObjInstance*, int argc, ScriptValue* args) {
  for (int i = 0; i < argc; ++i) {
    // Writes into the text itself before replacing the value: if the buffer were shared with the
    // caller, its "keep" would turn into "#eep".
    if (args[i].Kind() == VALUE_STRING && args[i].str) args[i].str[0] = '#';
    Value_SetReal(&args[i], 12345);
  }
  if (argc == 0) Value_SetString(result, "made");
}

// Two separate empty routines let one name be registered twice with different routines and
// argument counts.
void F_Nothing(ScriptValue*, CObjInstance*, CObjInstance*, int, ScriptValue*) {}
void F_Other(ScriptValue*, CObjInstance*, CObjInstance*, int, ScriptValue*) {}

// Both lookups know "scrMove", as 7 here and as 9 among the extensions, so the index found shows
// which was asked first.
int FindScript(const char* name) { return std::strcmp(name, "scrMove") == 0 ? 7 : -1; }
int FindExtension(const char* name) {
  return std::strcmp(name, "FS_file_exists") == 0 ? 3 : std::strcmp(name, "scrMove") == 0 ? 9 : -1;
}
int ExtensionArgCount(int id) { return id == 3 ? 1 : FUNCTION_NO_ARGC; }

}  // namespace

class FunctionTable : public CoreTest {
 protected:
  // The table, the hooks and the native-scripts flag are global and would carry over into the next
  // test. The extension caller is not cleared here; the test that installs it must do so.
  void TearDown() override {
    Code_Function_Free();
    Code_Function_SetScriptLookup(nullptr);
    Code_Function_SetExtensionLookup(nullptr, nullptr);
    Code_SetNativeScripts(false);
    VM_SetScriptRunner(nullptr);
    CoreTest::TearDown();
  }
};

TEST_F(FunctionTable, AddGrowsInStepsAndAliasesAreSeparateEntries) {
  // Add returns the new number of entries, so the entry's index is one less than the result.
  EXPECT_EQ(Code_Function_Add("first", F_Nothing, 2), 1);
  EXPECT_EQ(Code_Function_Add("alias", F_Nothing, 2), 2);
  EXPECT_EQ(Code_Function_Add("first", F_Other, 0), 3);  // a second entry of one name
  for (int i = 0; i < 1200; ++i) Code_Function_Add(("f" + std::to_string(i)).c_str(), F_Nothing, -1);
  EXPECT_EQ(Code_Function_Count, 1203);
  EXPECT_EQ(Code_Function_Table[0].calls, -1);
  int index;
  ASSERT_TRUE(Code_Function_Find("first", &index));
  EXPECT_EQ(index, 0);  // lookups find the first entry
  ASSERT_TRUE(Code_Function_Find("f1199", &index));
  // Three entries come before "f0", so "f1199" stands at 3 + 1199 = 1202.
  EXPECT_EQ(index, 1202);
  EXPECT_STREQ(Code_Function_Get(1202)->name, "f1199");
}

TEST_F(FunctionTable, FindSearchesScriptsExtensionsScriptExecuteThenBuiltins) {
  Code_Function_Add("scrMove", F_Nothing, 1);
  Code_Function_Add("FS_file_exists", F_Nothing, 1);
  Code_Function_Add("sin", F_Nothing, 1);
  Code_Function_SetScriptLookup(FindScript);
  Code_Function_SetExtensionLookup(FindExtension, ExtensionArgCount);
  struct Case {
    const char* name;
    bool found;
    int index;
  } cases[] = {
      {"scrMove", true, FUNCTION_SCRIPT_BASE + 7},
      {"FS_file_exists", true, FUNCTION_EXTENSION_BASE + 3},
      {"script_execute", true, FUNCTION_SCRIPT_EXECUTE},
      {"sin", true, 2},
      {"SIN", false, -1},  // exact names only
      {"", false, -1},
      {nullptr, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    // No case expects 55, so a failed lookup must itself write -1 into the index.
    int index = 55;
    EXPECT_EQ(Code_Function_Find(c.name, &index), c.found);
    EXPECT_EQ(index, c.index);
  }
  // Natively compiled games call the built-in script_execute instead.
  Code_SetNativeScripts(true);
  int index;
  // No built-in of this name is registered here, so with the special index switched off the search
  // finds nothing.
  EXPECT_FALSE(Code_Function_Find("script_execute", &index));
  EXPECT_EQ(index, -1);
}

TEST_F(FunctionTable, ArgumentCountsAcrossTheIndexSpace) {
  Code_Function_Add("two", F_Nothing, 2);
  Code_Function_Add("any", F_Nothing, BUILTIN_ANY_ARGC);
  Code_Function_SetExtensionLookup(FindExtension, ExtensionArgCount);
  struct Case {
    int index, argc;
  } cases[] = {
      {0, 2}, {1, -1}, {2, FUNCTION_NO_ARGC}, {-5, FUNCTION_NO_ARGC}, {99999, FUNCTION_NO_ARGC},
      {FUNCTION_SCRIPT_BASE, -1}, {FUNCTION_SCRIPT_EXECUTE, -1}, {FUNCTION_EXTENSION_BASE + 3, 1},
      {FUNCTION_EXTENSION_BASE + 4, FUNCTION_NO_ARGC},
  };
  // With two built-ins registered, index 2 is the first past the end. Extension indexes lose their
  // base before the count is asked: base + 3 gives id 3 and one argument, while id 4 is unknown to
  // the stub.
  for (const Case& c : cases) EXPECT_EQ(Code_Function_GetArgCount(c.index), c.argc) << c.index;
}

// The routine gets copies: whatever it does to them, the caller's values
// stay as they were.
TEST_F(FunctionTable, CallBuiltinPassesCopiesAndReleasesTheResultFirst) {
  Code_Function_Add("scribble", F_Scribble, -1);
  Code_Function_Add("nothing", F_Nothing, -1);
  // Counted after registration because the table's own memory stays allocated; the values made
  // below must all be gone at the end.
  int64_t tableBlocks = LiveBlocksSinceSetUp();
  ScriptValue text = MakeString("keep");
  ScriptValue number = Value_MakeReal(3);
  ScriptValue* args[] = {&text, &number};
  // Starts as a string so that a call which overwrites the result without releasing it shows up in
  // the final block count.
  ScriptValue res = MakeString("previous");

  EXPECT_EQ(VM_CallBuiltin(nullptr, nullptr, &res, 2, 0, args), &res);
  EXPECT_STREQ(text.str, "keep");
  EXPECT_EQ(text.Kind(), VALUE_STRING);
  EXPECT_EQ(number.real, 3);
  EXPECT_EQ(res.Kind(), VALUE_UNDEFINED);  // the routine set nothing

  VM_CallBuiltin(nullptr, nullptr, &res, 0, 0, nullptr);
  EXPECT_STREQ(res.str, "made");
  // Function 1 sets no result, so the "made" of the call before must not survive.
  VM_CallBuiltin(nullptr, nullptr, &res, 0, 1, nullptr);
  EXPECT_EQ(res.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Code_CurrentBuiltin, nullptr);
  ReleaseValue(&text);
  ReleaseValue(&res);
  EXPECT_EQ(LiveBlocksSinceSetUp(), tableBlocks);
}

TEST_F(FunctionTable, CallingAnUnknownBuiltinIsAnError) {
  ScriptValue res = Value_MakeReal(1);
  VM_CallBuiltin(nullptr, nullptr, &res, 0, 3, nullptr);
  EXPECT_EQ(res.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(LogHas(log, "call to unknown built-in function 3"));
}

namespace {
int g_seenArgc = -1;
int g_seenCountDuring = -1;
bool RunScript(int script, CObjInstance*, CObjInstance*, ScriptValue* result, int argc, ScriptValue** args) {
  // Refusing every other id is how the runner reports that a script does not exist.
  if (script != 4) return false;
  g_seenArgc = argc;
  g_seenCountDuring = Script_ArgumentCount;
  if (argc > 0) Value_SetReal(args[0], 0);  // a copy: the caller never sees it
  if (argc > 1) Value_Copy(result, args[1]);
  return true;
}
}  // namespace

TEST_F(FunctionTable, CallScriptReleasesTheResultAndRestoresTheArgumentCount) {
  VM_SetScriptRunner(RunScript);
  // Stands for the count of a script already running, which the nested call must put back after
  // showing its own count of 2.
  Script_ArgumentCount = 9;
  ScriptValue a = Value_MakeReal(1);
  ScriptValue b = MakeString("back");
  ScriptValue* args[] = {&a, &b};
  ScriptValue res = MakeString("old");
  VM_CallScript(4, nullptr, nullptr, &res, 2, args);
  EXPECT_EQ(g_seenArgc, 2);
  EXPECT_EQ(g_seenCountDuring, 2);
  EXPECT_EQ(Script_ArgumentCount, 9);
  EXPECT_EQ(a.real, 1);
  ASSERT_EQ(res.Kind(), VALUE_STRING);
  EXPECT_STREQ(res.str, "back");

  // A script that returns nothing gives undefined.
  VM_CallScript(4, nullptr, nullptr, &res, 1, args);
  // With one argument RunScript leaves the result alone, so "back" from the first call must have
  // been cleared before the script ran.
  EXPECT_EQ(res.Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(log.empty());

  VM_CallScript(5, nullptr, nullptr, &res, 0, nullptr);
  EXPECT_TRUE(LogHas(log, "call to non-existent script"));
  ReleaseValue(&b);
}

namespace {
int g_extensionId = -1;
void CallExtension(int id, CObjInstance*, CObjInstance*, ScriptValue* result, int argc, ScriptValue* args) {
  g_extensionId = id;
  if (argc > 0) Value_Copy(result, &args[0]);
}
}  // namespace

TEST_F(FunctionTable, CallExtensionFunctionHandsCopiesToTheInstalledCaller) {
  ScriptValue res = MakeString("old");
  ScriptValue a = MakeString("arg");
  ScriptValue* args[] = {&a};
  VM_CallExtensionFunction(nullptr, nullptr, &res, 1, FUNCTION_EXTENSION_BASE + 2, args);
  EXPECT_EQ(res.Kind(), VALUE_UNDEFINED);  // nothing installed: nothing called
  VM_SetExtensionCaller(CallExtension);
  VM_CallExtensionFunction(nullptr, nullptr, &res, 1, FUNCTION_EXTENSION_BASE + 2, args);
  VM_SetExtensionCaller(nullptr);
  // The caller receives the id without the base: base + 2 arrives as 2.
  EXPECT_EQ(g_extensionId, 2);
  EXPECT_STREQ(res.str, "arg");
  ReleaseValue(&res);
  ReleaseValue(&a);
}

// External library calls through a library the project builds: every
// argument shape and result kind, sharing and unloading, the refusals, and
// the external built-ins' checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "Data/Data_Folders.h"
#include "Data/Data_TestHeader.h"
#include "Function/Function_Misc.h"
#include "Function/Function_TestSupport.h"
#include "Platform/Platform_Library.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_Header.h"
#include "Extension/Extension_Library.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Drives the external-call table with a shared library built for the tests. Define turns a string
// of kind letters into the flags DLL_Define takes, and the index it returns goes to DLL_Call,
// which leaves the outcome in a ScriptValue. Definitions, the loaded library and the command-line
// switches are shared by the whole process, so they are reset after a test. ExternalBuiltinTest
// covers the same route through the registered built-ins.
const char* const kLib = VX_EXT_TEST_LIBRARY;

// Arguments that own their texts.
struct Args {
  std::vector<ScriptValue> v;
  Args(std::initializer_list<ScriptValue> values) : v(values) {}
  ~Args() {
    for (ScriptValue& a : v) ReleaseValue(&a);
  }
};
ScriptValue R(double d) { return Value_MakeReal(d); }
ScriptValue S(const char* t) { return MakeString(t); }

class ExternalTest : public BuiltinTest {
 protected:
  // m_out is released only in the destructor, which runs after this has unloaded the library. That
  // works because a text result is a copy and not a pointer into library memory.
  void TearDown() override {
    DLL_FreeAll();
    CommandLine_Reset();  // no "-ext"
    BuiltinTest::TearDown();
  }
  // Defines entry with the given string flags ("srs": string, real, string).
  int Define(const char* entry, const char* kinds, bool resultString, const char* lib = kLib) {
    int n = int(std::string(kinds).size());
    // The extra element keeps the vector non-empty when kinds is "", so data() points at real
    // storage for an entry without arguments. "srs" becomes 1, 0, 1 and the spare 0.
    std::vector<int> flags(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) flags[size_t(i)] = kinds[i] == 's';
    return DLL_Define(lib, entry, 0, n, flags.data(), resultString);
  }
  ScriptValue m_out = Value_MakeUndefined();
  ~ExternalTest() override { ReleaseValue(&m_out); }
  // Passes the number of values in args, not the declared number, so tests can call with a wrong
  // count. The reference returned is to m_out, which the next call overwrites.
  const ScriptValue& CallDef(int index, Args& args) {
    DLL_Call(index, int(args.v.size()), args.v.data(), &m_out);
    return m_out;
  }
};

TEST_F(ExternalTest, EveryArgumentShapeAndResultKindReachesTheEntryWhole) {
  struct Case {
    const char* entry;
    const char* kinds;
    bool resultString;
    std::vector<ScriptValue> (*args)();
    double real;       // expected real result
    const char* text;  // expected text result (resultString)
  };
  // The expected numbers show which argument went where. The accented letter takes two bytes, so
  // str_len counts 6 and not 5. real_then_string gives 3 * 1000 + 4 = 3004, string_then_real 5 *
  // 1000 + 2 = 5002, and mixed4 has one digit per argument, a text giving its length: 1, 2, 3, 3
  // makes 1233. The empty third text of concat4 must still leave its place between two bars.
  const Case cases[] = {
      {"zero_args", "", false, [] { return std::vector<ScriptValue>{}; }, 42, nullptr},
      {"one_real", "r", false, [] { return std::vector<ScriptValue>{R(-2.25)}; }, -4.5, nullptr},
      {"str_len", "s", false, [] { return std::vector<ScriptValue>{S("h\xC3\xA9llo")}; }, 6, nullptr},
      {"real_then_string", "rs", false, [] { return std::vector<ScriptValue>{R(3), S("abcd")}; }, 3004, nullptr},
      {"string_then_real", "sr", false, [] { return std::vector<ScriptValue>{S("ab"), R(5)}; }, 5002, nullptr},
      {"real_to_text", "r", true, [] { return std::vector<ScriptValue>{R(1.5)}; }, 0, "<1.5>"},
      {"concat4", "ssss", true, [] { return std::vector<ScriptValue>{S("a"), S("bb"), S(""), S("d")}; }, 0,
       "a|bb||d"},
      {"mixed4", "rsrs", false, [] { return std::vector<ScriptValue>{R(1), S("xy"), R(3), S("zzz")}; }, 1233,
       nullptr},
      {"text5", "rrrrr", true, [] { return std::vector<ScriptValue>{R(1), R(2), R(3), R(4), R(5)}; }, 0,
       "1,2,3,4,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    int index = Define(c.entry, c.kinds, c.resultString);
    ASSERT_GE(index, 0);
    std::vector<ScriptValue> args = c.args();
    DLL_Call(index, int(args.size()), args.data(), &m_out);
    for (ScriptValue& a : args) ReleaseValue(&a);
    if (c.resultString) {
      ASSERT_EQ(m_out.Kind(), VALUE_STRING);
      EXPECT_STREQ(m_out.str, c.text);
    } else {
      ASSERT_EQ(m_out.Kind(), VALUE_REAL);
      EXPECT_EQ(m_out.real, c.real);
    }
  }
}

TEST_F(ExternalTest, SixteenRealsArriveInOrder) {
  int index = Define("sum16", "rrrrrrrrrrrrrrrr", false);
  ASSERT_GE(index, 0);
  // The fifteen ones add up to 32767 and the last argument adds 98304, 131071 in all. Were the 3
  // to arrive one place early, the sum would be 98303.
  Args args{R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(1), R(3)};
  EXPECT_EQ(CallDef(index, args).real, 32767.0 + 3 * 32768.0);  // weights 1, 2, 4 ... 32768
}

TEST_F(ExternalTest, StringResultIsACopyAndANullTextIsAStringWithoutText) {
  int text = Define("real_to_text", "r", true);
  Args one{R(7)};
  // A result of its own, kept across the second call: if it pointed into the library's buffer, it
  // would read "<8>" by then.
  ScriptValue first = Value_MakeUndefined();
  DLL_Call(text, 1, one.v.data(), &first);
  Args two{R(8)};
  CallDef(text, two);  // the library reuses its buffer
  EXPECT_STREQ(first.str, "<7>");
  EXPECT_STREQ(m_out.str, "<8>");
  ReleaseValue(&first);
  Args none{};
  CallDef(Define("null_text", "", true), none);
  EXPECT_EQ(m_out.Kind(), VALUE_STRING);
  // A null text keeps the string kind, so code that reads a string result must check str before
  // using it.
  EXPECT_EQ(m_out.str, nullptr);
}

TEST_F(ExternalTest, DeclaredKindsWinOverTheValuesKinds) {
  int len = Define("str_len", "s", false);
  int twice = Define("one_real", "r", false);
  ScriptValue array = Value_MakeUndefined();
  double reals[] = {1};
  ScriptArray_FromReals(&array, 1, reals);
  struct Case {
    int index;
    ScriptValue value;
    double expect;
  } cases[] = {
      {len, R(123456789), 0},           // a real where a string is declared: ""
      {len, Value_MakeUndefined(), 0},  // undefined: ""
      {len, array, 0},
      {twice, S("12"), 0},  // a string where a real is declared: 0.0
      {twice, array, 0},
  };
  for (Case& c : cases) {
    DLL_Call(c.index, 1, &c.value, &m_out);
    EXPECT_EQ(m_out.real, c.expect);
  }
  ScriptValue integer = Value_MakeUndefined();
  Value_SetInt64(&integer, 21);
  DLL_Call(twice, 1, &integer, &m_out);
  EXPECT_EQ(m_out.real, 42);  // integers are numbers
  // Row 3 holds the one text made in the table. The array stands in two rows but is released once,
  // through its own variable.
  ReleaseValue(&cases[3].value);
  ReleaseValue(&array);
}

TEST_F(ExternalTest, WrongCountFreedLibraryAndNoDefinitionGiveRealZero) {
  int index = Define("one_real", "r", false);
  Args two{R(1), R(2)};
  EXPECT_EQ(CallDef(index, two).real, 0);
  Args one{R(1)};
  EXPECT_EQ(CallDef(-1, one).real, 0);
  EXPECT_EQ(CallDef(99, one).real, 0);
  EXPECT_EQ(CallDef(index, one).real, 2);
}

TEST_F(ExternalTest, ExtSwitchMakesEveryCallGiveRealZeroEvenForTextResults) {
  int twice = Define("one_real", "r", false);
  int text = Define("real_to_text", "r", true);
  // The switch is set after both definitions were made, so the test shows that it takes effect
  // when a call happens.
  const char* tokens[] = {"vx_tests", "-ext"};
  CommandLine_SetTokens(2, tokens);
  CommandLine_Parse();
  Args one{R(4)};
  EXPECT_EQ(CallDef(twice, one).Kind(), VALUE_REAL);
  EXPECT_EQ(m_out.real, 0);
  EXPECT_EQ(CallDef(text, one).Kind(), VALUE_REAL);
  EXPECT_EQ(m_out.real, 0);
}

TEST_F(ExternalTest, OneModulePerPathFreedOnceAndLoadedAgainByANewDefinition) {
  ASSERT_FALSE(Library_IsLoaded(kLib));
  int a = Define("one_real", "r", false);
  int b = Define("zero_args", "", false);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(Library_IsLoaded(kLib));
  DLL_Free(kLib);
  // One load, one unload: nothing of it is left in the process.
  EXPECT_FALSE(Library_IsLoaded(kLib));
  EXPECT_FALSE(DLL_IsLoaded(a));
  Args none{};
  // The index outlives the library: calling it gives 0 and does not jump to an address that is no
  // longer mapped.
  EXPECT_EQ(CallDef(b, none).real, 0);
  DLL_Free(kLib);  // a second free frees nothing
  int c = Define("zero_args", "", false);
  EXPECT_EQ(CallDef(c, none).real, 42);
  EXPECT_EQ(CallDef(b, none).real, 0);  // the old definition stays unbound
}

TEST_F(ExternalTest, TheDllSpellingFindsTheSharedLibraryAndFreesIt) {
  std::string dll = std::string(kLib).substr(0, std::string(kLib).size() - 3) + ".dll";
  int index = Define("zero_args", "", false, dll.c_str());
  ASSERT_GE(index, 0);
  EXPECT_STREQ(DLL_LibraryPath(index), kLib);
  DLL_Free(dll.c_str());
  EXPECT_FALSE(Library_IsLoaded(kLib));
}

TEST_F(ExternalTest, RefusalsLeaveNothingLoaded) {
  EXPECT_EQ(Define("zero_args", "", false, "/nonexistent/NoSuch.dll"), -1);
  EXPECT_EQ(Define("no_such_entry", "", false), -1);
  EXPECT_FALSE(Library_IsLoaded(kLib));  // a library whose entry is missing is not kept
  // One above the limit of 16. The library does have this entry, so the refusal comes from the
  // count.
  EXPECT_EQ(Define("sum16", "rrrrrrrrrrrrrrrrr", false), -1);  // 17 arguments
  EXPECT_EQ(Define("text5", "rrrrs", false), -1);              // a string among 5
  EXPECT_EQ(DLL_Count(), 0);
}

TEST_F(ExternalTest, RegisterCallbacksHandsOverTheRunnersServicesAtEachDefinition) {
  int count = Define("handover_count", "", false);
  // Nothing calls this index. Defining the entry is what triggers the handover, so the two
  // definitions bring handover_count to 2.
  int hand = Define("MyRegisterCallbacksEx", "", false);
  Define("MyRegisterCallbacksEx", "", false);
  ASSERT_GE(hand, 0);
  Args none{};
  EXPECT_EQ(CallDef(count, none).real, 2);
  // The library builds this map through the services it was handed and returns its index. Finding
  // "score" under that index in the runner's own table shows that both sides work on the same
  // maps.
  double map = CallDef(Define("make_map", "", false), none).real;
  ASSERT_GE(map, 0);
  ScriptValue key = MakeString("score");
  CDS_Map* m = DsMap_Get(int32_t(map));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Find(&key), nullptr);
  EXPECT_EQ(m->Find(&key)->value.real, 7);
  ReleaseValue(&key);
  DsMap_FreeAll();
}

// ---- The built-ins ----------------------------------------------------------------

class ExternalBuiltinTest : public ExternalTest {
 protected:
  void SetUp() override {
    ExternalTest::SetUp();
    Data_Reset();  // no header: the Steam switch is off without "-steam"
    Function_External_Register();
  }
  void TearDown() override {
    Data_Reset();
    ExternalTest::TearDown();
  }
};

TEST_F(ExternalBuiltinTest, DefineChecksItsArgumentsInOrder) {
  // The fifth value is the argument count and one kind per argument follows it, 1 for a string.
  // Each row gets past the checks that stop the rows above it. Row two announces 2 arguments but
  // gives only one kind.
  struct Case {
    std::vector<ScriptValue> (*args)();
    const char* message;  // null: accepted
  } cases[] = {
      {[] { return std::vector<ScriptValue>{S(kLib), S("one_real"), R(0), R(0)}; },
       "Wrong number of arguments to external_define()"},
      {[] { return std::vector<ScriptValue>{S(kLib), S("real_then_string"), R(0), R(0), R(2), R(0)}; },
       "Wrong number of arguments to external_define()"},
      {[] {
         // 17 arguments announced and 17 kinds given, 22 values in all, so the values agree with
         // the count and only the limit of 16 can refuse them.
         std::vector<ScriptValue> v{S(kLib), S("sum16"), R(0), R(0), R(17)};
         for (int i = 0; i < 17; ++i) v.push_back(R(0));
         return v;
       },
       "DLL functions can have at most 16 arguments"},
      {[] { return std::vector<ScriptValue>{S(kLib), S("text5"), R(0), R(1), R(5), R(0), R(0), R(0), R(0), R(1)}; },
       "DLL functions with more than 4 arguments cannot have string arguments"},
      {[] { return std::vector<ScriptValue>{S(kLib), S("no_such_entry"), R(0), R(0), R(0)}; },
       "Error defining an external function."},
  };
  for (Case& c : cases) {
    // Empties the log, so that a message left by the row before cannot satisfy this one.
    ClearErrors();
    std::vector<ScriptValue> args = c.args();
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& a : args) ptrs.push_back(&a);
    int index;
    ASSERT_TRUE(Code_Function_Find("external_define", &index));
    VM_CallBuiltin(nullptr, nullptr, &m_result, int(ptrs.size()), index, ptrs.data());
    for (ScriptValue& a : args) ReleaseValue(&a);
    EXPECT_TRUE(LogHas(log, c.message)) << c.message << "\n" << log;
  }
}

TEST_F(ExternalBuiltinTest, DefineAndCallThroughTheBuiltins) {
  ScriptValue lib = S(kLib), name = S("real_then_string"), text = S("xyz");
  const ScriptValue& def = Call("external_define", {lib, name, R(0), R(0), R(2), R(0), R(1)});
  ASSERT_EQ(def.Kind(), VALUE_REAL);
  double index = def.real;
  ASSERT_GE(index, 0);
  EXPECT_EQ(Call("external_call", {R(index), R(2), text}).real, 2003);
  EXPECT_EQ(Call("external_call2", {R(index), R(2), text}).real, 2003);
  EXPECT_EQ(Call("external_call", {R(index), R(2)}).real, 0);  // a different count
  ScriptValue five = S("text5");
  // This short form takes no count or kinds; the 1 asks for a text result.
  double five_index = Call("external_define5", {lib, five, R(1)}).real;
  EXPECT_STREQ(Call("external_call5", {R(five_index), R(1), R(2), R(3), R(4), R(5)}).str, "1,2,3,4,5");
  Call("external_free", {lib});
  EXPECT_EQ(Call("external_call2", {R(index), R(2), text}).real, 0);
  double value;
  EXPECT_TRUE(Code_Constant_Find("dll_stdcall", &value));
  ReleaseValue(&lib);
  ReleaseValue(&name);
  ReleaseValue(&text);
  ReleaseValue(&five);
}

// The switch of the header (0x1000) and the one of the command line.
TEST(ExternalSteamSwitch, TheBuiltinsAreNotRegisteredWhileTheSwitchIsOn) {
  vxbuilder::GameDef noExternals;
  noExternals.header.optionFlags = datafile::OPTION_NO_EXTERNALS;
  ASSERT_TRUE(UseGameHeader(noExternals));
  Function_External_Register();
  int index;
  EXPECT_FALSE(Code_Function_Find("external_define", &index));
  // Removes the built-ins between steps, so that each lookup sees only what the latest
  // registration added.
  Code_Function_Free();

  const char* tokens[] = {"vx_tests", "-steam"};
  CommandLine_SetTokens(2, tokens);
  CommandLine_Parse();
  // A header without the option, so only "-steam" can keep the built-ins out in this step.
  ASSERT_TRUE(UseGameHeader(vxbuilder::GameDef{}));
  Function_External_Register();
  EXPECT_FALSE(Code_Function_Find("external_define", &index));
  Code_Function_Free();

  // With both switches off the same name is found, which shows that the two failed lookups came
  // from the switches.
  CommandLine_Reset();
  Data_Reset();
  Function_External_Register();
  EXPECT_TRUE(Code_Function_Find("external_define", &index));
  Code_Function_Free();
}

}  // namespace

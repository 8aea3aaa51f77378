// Extension packages from a builder-made EXTN chunk and from one laid out
// entry by entry: loading, preparing (the dropped folder, ids, one load per
// library), calls by
// function index, and initialisation and finalisation in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>

#include "Code/Code_Call.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_TestSupport.h"
#include "Extension/Extension_TestSupport.h"
#include "Extension/Extension_Main.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Arguments.h"
#include "Platform/Platform_Library.h"
#include "Run/Run_Link.h"
#include "Run/Run_Load.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_TestSupport.h"
#include "Extension/Extension_Library.h"

namespace {

using namespace vxbuilder;

LinkTable s_gameNames;  // names that game code takes from the file library
VX_USE_EXTENSION_IN(s_gameNames, FS_file_exists);
VX_USE_EXTENSION_IN(s_gameNames, FS_unique_fname);

const std::string kLib = VX_EXT_TEST_LIBRARY;
// The data file lies beside the library, so the library is "beside the game".
const std::string kDataPath = kLib.substr(0, kLib.find_last_of('/') + 1) + "fixture.win";

GameDef Game() {
  GameDef g = SpriteTest_Game();
  ExtPackageDef dropped;
  dropped.folder = "VexaGames";
  dropped.name = "Dropped";
  ExtFileDef df;
  df.fileName = "ExtTest.dll";
  df.functions = {ExtTest_Function("dropped_fn", "zero_args", 40)};
  dropped.files.push_back(df);
  g.extensions.push_back(dropped);

  ExtPackageDef pkg;
  pkg.name = "TestPkg";
  ExtFileDef lib;
  lib.fileName = "ExtTest.dll";
  lib.init = "ext_init_a";
  lib.final = "ext_final_a";
  lib.functions = {ExtTest_Function("ext_twice", "one_real", 1, {2}),
                   ExtTest_Function("ext_concat", "concat4", 2, {1, 1, 1, 1}, 1),
                   ExtTest_Function("ext_init_a", "init_a", 3),
                   ExtTest_Function("ext_final_a", "final_a", 4),
                   ExtTest_Function("ext_noted", "noted", 5, {}, 1),
                   ExtTest_Function("ext_missing", "no_such_entry", 6),
                   ExtTest_Function("ext_bad_id", "zero_args", -5),
                   ExtTest_Function("ext_huge_id", "zero_args", EXTENSION_MAX_ID + 1)};
  ExtFileDef other;
  other.fileName = "Other.ext";
  other.kind = 4;
  other.functions = {ExtTest_Function("ext_other", "whatever", 7)};
  ExtFileDef second;  // the same library from a second file entry
  second.fileName = "ExtTest.dll";
  second.init = "ext_init_b";
  second.functions = {ExtTest_Function("ext_init_b", "init_b", 9)};
  ExtFileDef script;  // its initialisation is a game script
  script.fileName = "Scripts.ext";
  script.kind = 2;
  script.init = "scr_setup";
  second.functions.push_back(ExtTest_Function("ext_note", "note", 10, {1}));
  g.scripts.push_back(ScriptDef{"scr_setup", g.AddCode("Script_scr_setup", std::string("ext_note(\"S\");"))});
  pkg.files = {lib, other, second, script};
  g.extensions.push_back(pkg);
  return g;
}

class ExtensionTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    RunnerUnloadGame();  // the game folder is made afresh from our data path
  }
  void TearDown() override {
    m_game.reset();
    Extension_Free();
    DLL_FreeAll();
    Code_Function_Free();
    RunnerUnloadGame();
    CoreTest::TearDown();
  }
  void Load(const GameDef& g) {
    m_game = std::make_unique<LoadedGame>(SpriteTest_Build(g), kDataPath.c_str());
    ASSERT_TRUE(m_game->ok) << m_game->error;
  }
  ScriptValue CallIndex(int index, std::vector<ScriptValue> args) {
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& a : args) ptrs.push_back(&a);
    ScriptValue result = Value_MakeUndefined();
    VM_CallExtensionFunction(nullptr, nullptr, &result, int(ptrs.size()), index, ptrs.data());
    for (ScriptValue& a : args) ReleaseValue(&a);
    return result;
  }
  std::unique_ptr<LoadedGame> m_game;
};

// The EXTN body of a built game laid out afresh, field by field as the
// chunk is described, in another order (functions, then files, then
// packages, then 16 bytes the reader never uses): the texts stay where the
// builder put them in the string chunk. The chunk keeps its size.
void RelayExtensionChunk(std::vector<uint8_t>& bytes) {
  const uint32_t body = SpriteTest_Body(bytes, "EXTN");
  ASSERT_NE(body, 0u);
  uint32_t size;
  std::memcpy(&size, &bytes[body - 4], 4);
  auto u32 = [&](uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  };
  struct Fn { std::vector<uint32_t> words; };  // name, id, kind, result, external, A, kinds
  struct File { uint32_t texts[3]; uint32_t kind; std::vector<Fn> fns; };
  struct Package { uint32_t texts[3]; std::vector<File> files; };
  std::vector<Package> packages;
  for (uint32_t n = u32(body), p = 0; p < n; ++p) {
    const uint32_t pe = u32(body + 4 + 4 * p);
    ASSERT_NE(pe, 0u);
    Package pkg{{u32(pe), u32(pe + 4), u32(pe + 8)}, {}};
    for (uint32_t f = 0, files = u32(pe + 12); f < files; ++f) {
      const uint32_t fe = u32(pe + 16 + 4 * f);
      File file{{u32(fe), u32(fe + 4), u32(fe + 8)}, u32(fe + 12), {}};
      for (uint32_t k = 0, fns = u32(fe + 16); k < fns; ++k) {
        const uint32_t fn = u32(fe + 20 + 4 * k);
        Fn entry;
        for (uint32_t w = 0; w < 6 + u32(fn + 20); ++w) entry.words.push_back(u32(fn + 4 * w));
        file.fns.push_back(entry);
      }
      pkg.files.push_back(file);
    }
    packages.push_back(pkg);
  }
  std::vector<uint32_t> out(1 + packages.size());  // words; offsets filled in as entries are placed
  out[0] = uint32_t(packages.size());
  auto here = [&] { return body + 4 * uint32_t(out.size()); };
  std::vector<std::vector<std::vector<uint32_t>>> fnAt(packages.size());
  for (size_t p = 0; p < packages.size(); ++p)
    for (const File& file : packages[p].files) {
      fnAt[p].emplace_back();
      for (const Fn& fn : file.fns) {
        fnAt[p].back().push_back(here());
        out.insert(out.end(), fn.words.begin(), fn.words.end());
      }
    }
  std::vector<std::vector<uint32_t>> fileAt(packages.size());
  for (size_t p = 0; p < packages.size(); ++p)
    for (size_t f = 0; f < packages[p].files.size(); ++f) {
      const File& file = packages[p].files[f];
      fileAt[p].push_back(here());
      out.insert(out.end(), {file.texts[0], file.texts[1], file.texts[2], file.kind, uint32_t(file.fns.size())});
      out.insert(out.end(), fnAt[p][f].begin(), fnAt[p][f].end());
    }
  for (size_t p = 0; p < packages.size(); ++p) {
    out[1 + p] = here();
    const Package& pkg = packages[p];
    out.insert(out.end(), {pkg.texts[0], pkg.texts[1], pkg.texts[2], uint32_t(pkg.files.size())});
    out.insert(out.end(), fileAt[p].begin(), fileAt[p].end());
  }
  out.insert(out.end(), 4, 0xEEEEEEEEu);
  ASSERT_LE(4 * out.size(), size);
  std::fill(bytes.begin() + body, bytes.begin() + body + size, 0);
  std::memcpy(&bytes[body], out.data(), 4 * out.size());
}

TEST_F(ExtensionTest, AChunkLaidOutAsDescribedIsReadWhole) {
  std::vector<uint8_t> bytes = SpriteTest_Build(Game());
  RelayExtensionChunk(bytes);
  m_game = std::make_unique<LoadedGame>(bytes, kDataPath.c_str());
  ASSERT_TRUE(m_game->ok) << m_game->error;
  ASSERT_EQ(Extension_PackageCount(), 2);
  const CExtensionPackage* pkg = Extension_Package(1);
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(pkg->name, "TestPkg");
  ASSERT_EQ(pkg->files.size(), 4u);
  const char* files[] = {"ExtTest.dll", "Other.ext", "ExtTest.dll", "Scripts.ext"};
  const size_t counts[] = {8, 1, 2, 0};
  for (size_t f = 0; f < 4; ++f) {
    EXPECT_EQ(pkg->files[f].fileName, files[f]) << f;
    EXPECT_EQ(pkg->files[f].functions.size(), counts[f]) << f;
    EXPECT_TRUE(pkg->files[f].constants.empty()) << f;
  }
  EXPECT_EQ(pkg->files[0].finalName, "ext_final_a");
  EXPECT_EQ(pkg->files[0].initName, "ext_init_a");
  EXPECT_EQ(pkg->files[3].initName, "scr_setup");
  EXPECT_EQ(Extension_FindFunction("ext_concat"), 2);
  EXPECT_EQ(Extension_GetArgCount(2), 4);
  EXPECT_EQ(pkg->files[0].functions[1].ArgKind(3), EXTENSION_KIND_STRING);
  EXPECT_EQ(pkg->files[0].functions[1].resultKind, EXTENSION_KIND_STRING);
  EXPECT_EQ(Extension_FindFunction("ext_note"), 10);  // the last function of a later file
  EXPECT_EQ(Extension_FindFunction("ext_other"), 7);
}

TEST_F(ExtensionTest, PreparedPackagesDropTheFolderAndResolveIds) {
  Load(Game());
  ASSERT_EQ(Extension_PackageCount(), 2);
  EXPECT_EQ(Extension_FindFunction("dropped_fn"), 40);  // bound names see it until preparation
  ASSERT_TRUE(Extension_Prepare());
  EXPECT_EQ(Extension_Package(0), nullptr);
  EXPECT_EQ(Extension_FindFunction("dropped_fn"), -1);

  // Ids: the bad ones are skipped, the largest good one sizes the tables.
  EXPECT_EQ(Extension_FindFunction("ext_bad_id"), -1);
  EXPECT_EQ(Extension_FindFunction("ext_huge_id"), -1);
  EXPECT_EQ(Extension_FindFunction("EXT_TWICE"), -1);  // names compare exactly
  EXPECT_EQ(Extension_MaxId(), 10);
  EXPECT_EQ(Extension_CallKind(7), EXTENSION_CALL_NONE);
  EXPECT_EQ(Extension_CallKind(8), EXTENSION_CALL_LIBRARY);  // an id nobody owns
  EXPECT_EQ(Extension_Definition(8), -1);
  EXPECT_EQ(Extension_Definition(6), -1);  // its entry point is missing
  EXPECT_EQ(Extension_GetArgCount(2), 4);
  EXPECT_EQ(Extension_GetArgCount(70), FUNCTION_NO_ARGC);

  // Every definition of the library shares one resolved path and module.
  for (int id : {1, 2, 3, 9}) {
    ASSERT_GE(Extension_Definition(id), 0) << id;
    EXPECT_EQ(std::string(DLL_LibraryPath(Extension_Definition(id))), kLib);
  }
  EXPECT_TRUE(Library_IsLoaded(kLib.c_str()));
  DLL_Free(kLib.c_str());
  EXPECT_FALSE(Library_IsLoaded(kLib.c_str()));  // one load, so one unload
}

TEST_F(ExtensionTest, CallsByFunctionIndexReachTheLibraryOrNothing) {
  Load(Game());
  ASSERT_TRUE(Extension_Prepare());
  int index;
  ASSERT_TRUE(Code_Function_Find("ext_twice", &index));
  EXPECT_EQ(index, FUNCTION_EXTENSION_BASE + 1);
  EXPECT_EQ(Code_Function_GetArgCount(index), 1);
  ScriptValue r = CallIndex(index, {Value_MakeReal(21)});
  EXPECT_EQ(r.real, 42);
  r = CallIndex(FUNCTION_EXTENSION_BASE + 2, {MakeString("a"), MakeString("b"), MakeString("c"), MakeString("d")});
  ASSERT_EQ(r.Kind(), VALUE_STRING);
  EXPECT_STREQ(r.str, "a|b|c|d");
  ReleaseValue(&r);
  r = CallIndex(FUNCTION_EXTENSION_BASE + 6, {});  // no definition
  EXPECT_EQ(r.Kind(), VALUE_REAL);
  EXPECT_EQ(r.real, 0);
  // An index past every table calls nothing.
  r = CallIndex(FUNCTION_EXTENSION_BASE + 5000, {Value_MakeReal(1)});
  EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
  ScriptValue kept = Value_MakeReal(5);
  EXPECT_TRUE(Extension_Call(7, 0, nullptr, &kept));  // an "other" file leaves the result
  EXPECT_EQ(kept.real, 5);
  EXPECT_FALSE(Extension_Call(-1, 0, nullptr, &kept));
}

TEST_F(ExtensionTest, InitialisationAndFinalisationRunInFileOrder) {
  Load(Game());
  ASSERT_TRUE(Extension_Prepare());
  Code_SetOldExec(true);  // the script runs from its source
  Script_Prepare();
  bool initialised = Extension_Initialise();
  Code_SetOldExec(false);
  ASSERT_TRUE(initialised) << log;
  ASSERT_TRUE(Extension_Finalise());
  ScriptValue r = CallIndex(FUNCTION_EXTENSION_BASE + 5, {});
  EXPECT_STREQ(r.str, "ABSa");  // library, library, script; then the finalisation
  ReleaseValue(&r);
}

TEST_F(ExtensionTest, AnInitialisationFunctionOfAnotherPackageIsNotFound) {
  GameDef g = Game();
  g.extensions.push_back(ExtTest_Package("Third", "ExtTest.dll", {ExtTest_Function("third_fn", "zero_args", 12)}));
  g.extensions[1].files[3].init = "third_fn";
  Load(g);
  ASSERT_TRUE(Extension_Prepare());
  EXPECT_FALSE(Extension_Initialise());
  EXPECT_TRUE(LogHas(log, "Could not locate initialization function third_fn")) << log;
}

TEST_F(ExtensionTest, AMissingLibraryLeavesItsFunctionsGivingZeroAndTheGameGoesOn) {
  GameDef g = SpriteTest_Game();
  g.extensions.push_back(ExtTest_Package("Gone", "NoSuchLibrary.dll",
                                         {ExtTest_Function("gone_fn", "zero_args", 1),
                                          ExtTest_Function("gone_final", "final_a", 2)}));
  g.extensions.back().files[0].final = "gone_final";
  Load(g);
  ASSERT_TRUE(Extension_Prepare());
  EXPECT_EQ(Extension_Definition(1), -1);
  ScriptValue r = CallIndex(FUNCTION_EXTENSION_BASE + 1, {});
  EXPECT_EQ(r.real, 0);
  EXPECT_TRUE(Extension_Finalise());
}

TEST_F(ExtensionTest, TheGamesFileFunctionsBindByName) {
  std::ifstream f(VX_GAME_DATA_PATH, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  m_game = std::make_unique<LoadedGame>(bytes, kDataPath.c_str());
  ASSERT_TRUE(m_game->ok) << m_game->error;
  std::string bindLog;
  dbg_csol.SetCapture(&bindLog);
  GameLink link{nullptr, 0, 0, 0, nullptr, nullptr, &s_gameNames};
  Link_Bind(&link);
  dbg_csol.SetCapture(nullptr);
  EXPECT_EQ(vxe_FS_file_exists.value, FUNCTION_EXTENSION_BASE + 1);
  EXPECT_EQ(vxe_FS_unique_fname.value, FUNCTION_EXTENSION_BASE + 62);
  // The table binds no compiled code: only the code entries of the game's
  // scripts may be reported, never an extension name.
  std::istringstream lines(bindLog);
  for (std::string line; std::getline(lines, line);)
    if (line.find("FS_") != std::string::npos) { EXPECT_NE(line.find("Link: code entry"), std::string::npos) << line; }
}

}  // namespace

namespace {

// A package of one library function and a script file whose functions get
// their code text before preparation; a script that calls one.
GameDef ScriptGame() {
  GameDef g = SpriteTest_Game();
  ExtPackageDef pkg;
  pkg.name = "ScriptPkg";
  ExtFileDef lib;
  lib.fileName = "ExtTest.dll";
  lib.functions = {ExtTest_Function("ext_twice", "one_real", 1, {2})};
  ExtFileDef code;
  code.fileName = "Code.gml";
  code.kind = 2;
  code.functions = {ExtTest_Function("ext_sum", "", 20, {2, 2}), ExtTest_Function("ext_tag", "", 21, {1}, 1),
                    ExtTest_Function("ext_plain", "", 23), ExtTest_Function("ext_fail", "", 24)};
  pkg.files = {lib, code};
  g.extensions.push_back(pkg);
  g.scripts.push_back(ScriptDef{"scr_use", g.AddCode("Script_scr_use", std::string("return ext_sum(1, 2) + argument0;"))});
  return g;
}

// Script-file functions run their code on the bytecode machine and on the
// interpreter (-oldexec), called from scripts and through the compiled
// scripts' call service, with their arguments in the global slots (the
// unused ones 0) and the caller's slots back afterwards.
TEST_F(ExtensionTest, ScriptFileFunctionsRunTheirCodeOnEitherEngine) {
  Variable_Arguments_Register();
  for (const bool oldExec : {false, true}) {
    SCOPED_TRACE(oldExec ? "-oldexec" : "bytecode");
    Code_SetOldExec(oldExec);
    Load(ScriptGame());
    ASSERT_TRUE(Extension_SetCode("ext_sum", "return argument0 + argument1 * 10 + argument2 * 100;"));
    ASSERT_TRUE(Extension_SetCode("ext_tag", "return \"<\" + argument0 + \">\";"));
    ASSERT_TRUE(Extension_SetCode("ext_fail", "return 1;"));
    EXPECT_FALSE(Extension_SetCode("ext_twice", "return 0;")) << "a library function takes no code";
    ASSERT_TRUE(Extension_Prepare());
    Script_Prepare();
    EXPECT_EQ(Extension_CallKind(20), EXTENSION_CALL_SCRIPT);
    EXPECT_EQ(Extension_CallKind(23), EXTENSION_CALL_LIBRARY) << "no code text: its calls give 0";
    EXPECT_EQ(Extension_Definition(23), -1);

    auto* self = new CObjInstance(0, 0, 100001, 0, false);
    ScriptValue result = Value_MakeUndefined();
    ReleaseValue(&Script_Arguments[0]);
    Script_Arguments[0] = Value_MakeReal(7);  // the script's own argument
    ASSERT_TRUE(Script_Perform(Script_Find("scr_use"), self, self, 1, &result, nullptr)) << log;
    EXPECT_EQ(result.real, 1 + 20 + 7) << "argument0 of the script came back after the call";
    ReleaseValue(&result);
    Script_Arguments[2] = Value_MakeReal(5);
    // The compiled scripts' call service.
    auto call = [&](int id, std::vector<ScriptValue> args) {
      std::vector<ScriptValue*> ptrs;
      for (ScriptValue& a : args) ptrs.push_back(&a);
      ScriptValue out = Value_MakeUndefined();
      VM_CallExtensionFunction(self, self, &out, int(ptrs.size()), FUNCTION_EXTENSION_BASE + id, ptrs.data());
      for (ScriptValue& a : args) ReleaseValue(&a);
      return out;
    };
    ScriptValue r = call(20, {Value_MakeReal(3), Value_MakeReal(4)});
    EXPECT_EQ(r.real, 43) << "slot 2 is 0 for a call of two";
    EXPECT_EQ(Script_Arguments[2].real, 5);
    r = call(21, {MakeString("x")});
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(r.str, "<x>");
    ReleaseValue(&r);
    // The plain calls do not run script code.
    ScriptValue kept = Value_MakeReal(9);
    EXPECT_FALSE(Extension_Call(20, 0, nullptr, &kept));
    EXPECT_FALSE(Extension_CallById(FUNCTION_EXTENSION_BASE + 20, 0, nullptr, &kept));
    EXPECT_EQ(kept.real, 9);
    // A run that fails says which function failed (here the interpreter's,
    // which refuses to run without an instance).
    if (oldExec) {
      ClearErrors();
      EXPECT_FALSE(Extension_CallFromCode(24, nullptr, nullptr, 0, nullptr, &result));
      ASSERT_NE(Code_LastError, nullptr);
      EXPECT_EQ(std::string(Code_LastError).rfind("In extension function ext_fail: \n", 0), 0u) << Code_LastError;
      ASSERT_EQ(result.Kind(), VALUE_STRING);
      EXPECT_STREQ(result.str, "ERROR");
    }
    ReleaseValue(&result);
    delete self;
    m_game.reset();
    Extension_Free();
    RunnerUnloadGame();
    ClearErrors();
  }
  Code_SetOldExec(false);
}

TEST_F(ExtensionTest, ACompileErrorInAScriptFileFunctionStopsThePreparation) {
  Load(ScriptGame());
  ASSERT_TRUE(Extension_SetCode("ext_tag", "return (;"));
  EXPECT_FALSE(Extension_Prepare());
  EXPECT_TRUE(LogHas(log, "COMPILATION ERROR in extension package ScriptPkg\n")) << log;
}

}  // namespace

// Loading a builder-made game, dispatching its chunks and binding the
// compiled code's names; scripts and code records run through the bindings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Code/Code_Record.h"
#include "Platform/Console.h"
#include "Run/DataFile_Fixture.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Run/Run_Header.h"
#include "Run/Run_Link.h"
#include "Code/Code_Call.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Names.h"
#include "Script/Script_Main.h"

namespace {

LinkTable s_table;  // the compiled code of the test game
int s_creates = 0, s_steps = 0, s_roomCodes = 0, s_instanceCodes = 0;

CVX_EVENT_IN(s_table, objPlayer, Create, 0) { s_creates++; }
CVX_EVENT_IN(s_table, objPlayer, Step, 0) { s_steps++; }
CVX_ROOM_CREATE_IN(s_table, rmStart) { s_roomCodes++; }
CVX_ROOMCC_CREATE_IN(s_table, rmStart, 0) { s_instanceCodes++; }
CVX_SCRIPT_IN(s_table, scrAdd) {
  Value_SetReal(res, args[0]->real + args[1]->real);
  return res;
}
VX_USE_FUNCTION_IN(s_table, show_debug_message);
VX_USE_SCRIPT_IN(s_table, scrAdd);
VX_USE_VARIABLE_IN(s_table, hp_user);
VX_USE_BUILTIN_VARIABLE_IN(s_table, x);

const char* const kGlobals[] = {"score", "lives"};
const char* const kInstances[] = {"hp"};

bool FakeFunctions(const char* name, int* index) {
  *index = std::strcmp(name, "show_debug_message") == 0 ? 7 : -1;
  return *index >= 0;
}
int FakeVariables(const char* name) { return std::strcmp(name, "x") == 0 ? 3 : 100000; }

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Link_SetResolver({FakeFunctions, FakeVariables});
    dbg_csol.SetCapture(&m_log);
    Code_SetOldExec(true);  // the test game's script carries source
  }
  void TearDown() override {
    Code_SetOldExec(false);
    Link_ResetResolver();
    dbg_csol.SetCapture(nullptr);
    Script_Free();
    Code_Free();
    DataFile_Release();
    Header_Reset();
  }
  // Builds game, loads it and binds it with the link; the number of problems.
  int Load(const vxbuilder::GameDef& game, const GameLink* link) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(vxbuilder::Builder_Write(game, &bytes, &error)) << error;
    char* why = nullptr;
    EXPECT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "test.win", &why)) << (why ? why : "");
    EXPECT_TRUE(LoadGameData(&error)) << error;
    return Link_Bind(link);
  }
  GameLink Link() { return GameLink{nullptr, 0, 2, 1, kGlobals, kInstances, &s_table}; }
  std::string m_log;
};

TEST_F(LinkTest, EveryNameOfTheTestGameBinds) {
  GameLink link = Link();
  ASSERT_EQ(Load(TestGame(), &link), 0) << m_log;
  EXPECT_EQ(vxf_show_debug_message.value, 7);
  EXPECT_EQ(vxs_scrAdd.value, 0);
  EXPECT_EQ(vxv_x.value, 3);
  EXPECT_EQ(vxv_hp_user.value, 100000);
  EXPECT_EQ(Link_GlobalSlotCount, 2);
  EXPECT_EQ(Link_InstanceSlotCount, 1);

  // Header and options reached their readers through the dispatcher.
  EXPECT_STREQ(Run_DisplayName, "Test Game");
  EXPECT_EQ(Run_SteamAppId, 4321);
  EXPECT_TRUE(Run_NewAudio);
  EXPECT_EQ(Options_VersionMajor, 3);
  EXPECT_EQ(Options_VersionMinor, 7);
  ASSERT_EQ(Options_ConstantCount(), 2);
  const char *name, *value;
  Options_Constant(1, &name, &value);
  EXPECT_STREQ(name, "TITLE");
  EXPECT_STREQ(value, "\"hello\"");

  // Code records: one per entry, newest first, each bound.
  ASSERT_EQ(Code_Count, 5);
  EXPECT_EQ(Code_List->m_index, 4);
  EXPECT_STREQ(Code_Get(0)->m_name, "Object_objPlayer_Create_0");
  EXPECT_EQ(Code_Get(5), nullptr);
  ScriptValue res = Value_MakeUndefined();
  s_creates = 0;
  EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_Get(0), &res));
  EXPECT_EQ(s_creates, 1);
  EXPECT_STREQ(CCode::GetText(Code_Get(3)), "return argument0 + argument1;");

  // Scripts.
  EXPECT_EQ(Script_Count(), 1);
  EXPECT_STREQ(Script_GetName(0), "scrAdd");
  EXPECT_STREQ(Script_GetName(1), "<undefined>");
  EXPECT_EQ(Script_Find("scrAdd"), 0);
  EXPECT_EQ(Script_Find("nope"), -1);
  ScriptValue args[2] = {Value_MakeReal(2), Value_MakeReal(40)};
  EXPECT_TRUE(Script_Perform(0, nullptr, nullptr, 2, &res, args));
  EXPECT_EQ(res.real, 42);
  ScriptValue* ptrs[2] = {&args[1], &args[1]};
  Value_SetString(&res, "old");  // released by the call service
  VM_CallScript(0, nullptr, nullptr, &res, 2, ptrs);
  EXPECT_EQ(res.Kind(), VALUE_REAL);
  EXPECT_EQ(res.real, 80);
  EXPECT_FALSE(Script_Perform(5, nullptr, nullptr, 0, &res, nullptr));
  EXPECT_TRUE(Code_PendingError);
  EXPECT_EQ(std::string(Code_LastError).rfind("In script <undefined>:\n", 0), 0u) << Code_LastError;
  ReleaseValue(&res);
}

TEST_F(LinkTest, MissingAndUnknownNamesAreReportedAtLoad) {
  vxbuilder::GameDef game = TestGame();
  game.objects[0]->events.push_back({8, 0, game.AddCode("Object_objPlayer_Draw_0")});  // nothing compiled
  game.code[1]->name = "Object_objGone_Step_0";  // the Step_0 function now matches nothing
  game.instanceSlots = {"health"};
  game.scripts[0]->name = "scrRenamed";
  GameLink link = Link();
  VX_USE_FUNCTION_IN(s_table, no_such_function);  // a record registered after the others
  int problems = Load(game, &link);
  const char* expected[] = {
      "code entry 5 has no source and no compiled function cvx_Object_objPlayer_Draw_0",
      "code entry 1 has no source and no compiled function cvx_Object_objGone_Step_0",
      "compiled function cvx_Object_objPlayer_Step_0 matches no code entry",
      "instance slot 0 is \"health\" in the data file but \"hp\" in the compiled code",
      "unknown function no_such_function",
      "unknown script scrAdd",
  };
  for (const char* e : expected) EXPECT_NE(m_log.find(e), std::string::npos) << e << "\n" << m_log;
  EXPECT_EQ(problems, int(std::size(expected)));
  s_table.functions = s_table.functions->next;  // drop the local record again
}

TEST_F(LinkTest, ASlotNamedLikeABuiltInVariableIsRefused) {
  vxbuilder::GameDef game = TestGame();
  game.globalSlots = {"score", "x"};
  game.instanceSlots = {"x"};
  const char* const globals[] = {"score", "x"};
  const char* const instances[] = {"x"};
  GameLink link{nullptr, 0, 2, 1, globals, instances, &s_table};
  EXPECT_EQ(Load(game, &link), 2) << m_log;
  EXPECT_NE(m_log.find("global slot 1 \"x\" is a built-in variable"), std::string::npos) << m_log;
  EXPECT_NE(m_log.find("instance slot 0 \"x\" is a built-in variable"), std::string::npos) << m_log;
}

TEST_F(LinkTest, TheBareRunnerReportsCodeWithoutSource) {
  vxbuilder::GameDef game = TestGame();
  game.globalSlots.clear();
  game.instanceSlots.clear();
  EXPECT_EQ(Load(game, nullptr), 4) << m_log;  // every entry but the script with source
  EXPECT_NE(m_log.find("cvx_RoomCC_rmStart_0_Create"), std::string::npos);
}

// Source without a compiled function is bound to nothing and compiled at
// load: only the entries without source are reported.
TEST_F(LinkTest, SourceWithoutCompiledFunctionRunsAsBytecode) {
  Code_SetOldExec(false);
  vxbuilder::GameDef game = TestGame();
  game.globalSlots.clear();
  game.instanceSlots.clear();
  EXPECT_EQ(Load(game, nullptr), 4) << m_log;
  EXPECT_EQ(m_log.find("Script_scrAdd"), std::string::npos) << m_log;
}

// A name is bound to the kind its record asks for; another kind refuses the
// start, whatever the name finder found first.
LinkTable s_kindTable;
VX_USE_FUNCTION_IN(s_kindTable, scrAdd);            // a script, used as a built-in
VX_USE_EXTENSION_IN(s_kindTable, show_debug_message);  // a built-in, used as an extension
VX_USE_EXTENSION_IN(s_kindTable, FS_file_exists);   // an extension, as asked
namespace kinds {
CVX_EVENT_IN(s_kindTable, objPlayer, Create, 0) {}
CVX_EVENT_IN(s_kindTable, objPlayer, Step, 0) {}
CVX_ROOM_CREATE_IN(s_kindTable, rmStart) {}
CVX_ROOMCC_CREATE_IN(s_kindTable, rmStart, 0) {}
}  // namespace kinds

bool KindFunctions(const char* name, int* index) {
  *index = std::strcmp(name, "scrAdd") == 0               ? FUNCTION_SCRIPT_BASE
           : std::strcmp(name, "show_debug_message") == 0 ? 7
           : std::strcmp(name, "FS_file_exists") == 0     ? FUNCTION_EXTENSION_BASE + 2
                                                          : -1;
  return *index >= 0;
}

TEST_F(LinkTest, EachNameBindsOnlyToItsKind) {
  Link_SetResolver({KindFunctions, FakeVariables});
  GameLink link{nullptr, 0, 2, 1, kGlobals, kInstances, &s_kindTable};
  EXPECT_EQ(Load(TestGame(), &link), 2) << m_log;
  EXPECT_NE(m_log.find("scrAdd is used as a built-in function but names a script"), std::string::npos) << m_log;
  EXPECT_NE(m_log.find("show_debug_message is used as an extension function but names a built-in function"),
            std::string::npos)
      << m_log;
  EXPECT_EQ(vxf_scrAdd.value, -1);
  EXPECT_EQ(vxe_FS_file_exists.value, FUNCTION_EXTENSION_BASE + 2);
  EXPECT_EQ(int32_t(vxe_FS_file_exists), FUNCTION_EXTENSION_BASE + 2);  // reads as its index
}

TEST_F(LinkTest, DispatcherRoutesEachTagAndSkipsUnknownOnes) {
  static int seen = 0;
  static uint32_t seenSize = 0;
  ChunkRoute* sprites = Chunk_FindRoute(datafile::TAG_SPRT, true);
  ASSERT_NE(sprites, nullptr);
  ChunkReader saved = sprites->reader;
  sprites->reader = [](const uint8_t* body, uint32_t size) {
    seen++;
    seenSize = size;
    return body == DataFileBase + DataFile_Image().Find(datafile::TAG_SPRT)->body;
  };
  vxbuilder::GameDef game = TestGame();
  game.extraChunks.push_back({"ZZZZ", {1, 2, 3, 4}});
  GameLink link = Link();
  EXPECT_EQ(Load(game, &link), 0);
  sprites->reader = saved;
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(seenSize, DataFile_Image().Find(datafile::TAG_SPRT)->size);
  EXPECT_NE(m_log.find("chunk ZZZZ skipped"), std::string::npos) << m_log;

  // The audio flag picks the reader of the sound chunks; the older system has none for AGRP.
  EXPECT_STREQ(Chunk_FindRoute(datafile::TAG_SOND, true)->owner, "audio");
  EXPECT_STREQ(Chunk_FindRoute(datafile::TAG_SOND, false)->owner, "sounds (older system)");
  EXPECT_EQ(Chunk_FindRoute(datafile::TAG_AGRP, false), nullptr);
  EXPECT_EQ(Chunk_FindRoute(datafile::TAG_FUNC, true), nullptr);
}

// Binding through the runtime core's own tables.
LinkTable s_coreTable;
VX_USE_FUNCTION_IN(s_coreTable, link_test_builtin);
VX_USE_VARIABLE_IN(s_coreTable, enemy_count);
namespace second {  // the same compiled functions, entered in the second table
CVX_EVENT_IN(s_coreTable, objPlayer, Create, 0) {}
CVX_EVENT_IN(s_coreTable, objPlayer, Step, 0) {}
CVX_ROOM_CREATE_IN(s_coreTable, rmStart) {}
CVX_ROOMCC_CREATE_IN(s_coreTable, rmStart, 0) {}
}  // namespace second

TEST_F(LinkTest, CoreTablesBindFunctionsScriptsVariablesSlotsAndConstants) {
  Link_ResetResolver();  // the core's function finder and variable table
  Code_Function_Add("link_test_builtin", [](ScriptValue*, CObjInstance*, CObjInstance*, int, ScriptValue*) {}, 0);
  int builtin = -1;
  ASSERT_TRUE(Code_Function_Find("link_test_builtin", &builtin));
  GameLink link{nullptr, 0, 2, 1, kGlobals, kInstances, &s_coreTable};
  ASSERT_EQ(Load(TestGame(), &link), 0) << m_log;
  EXPECT_EQ(vxf_link_test_builtin.value, builtin);
  EXPECT_GE(vxv_enemy_count.value, 100000);
  // The global slots reach the variables of their names.
  EXPECT_EQ(Global_SlotCount, 2);
  EXPECT_EQ(Variable_Global_SlotOf(Code_Variable_FindOrAdd("lives")), 1);
  // The options chunk's constants are defined by the preparation step.
  ASSERT_TRUE(Code_Constant_Prepare());
  double grid = 0;
  EXPECT_TRUE(Code_Constant_Find("GRID", &grid));
  EXPECT_EQ(grid, 16);
  Variable_Global_Free();
}

TEST_F(LinkTest, EventWordsNameEveryEventType) {
  const char* words[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard",
                         "Mouse", "Other", "Draw", "KeyPress", "KeyRelease", "Reserved"};
  for (int t = 0; t < LINK_EVENT_TYPES; t++) EXPECT_STREQ(Link_EventWord(t), words[t]);
  EXPECT_EQ(Link_EventWord(12), nullptr);
  EXPECT_EQ(Link_EventWord(-1), nullptr);
}

}  // namespace

/*
 * Checks the table of named constants: built-in values, constants added or defined from text, and
 * game constants queued until a prepare step defines them. Two lookups are compared throughout:
 * one ignores case and returns a number, the other needs the exact name, asks the resource finders
 * first and fills a script value. The fixture builds the table before each test and frees it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Code/Code_Constant.h"
#include "Code/Code_TestSupport.h"

namespace {
int FindObject(const char* name) { return std::strcmp(name, "objPlayer") == 0 ? 3 : -1; }
// Also answers to objPlayer, with 99, so a lookup that asked sprites before objects would show up
// as 99 instead of 3.
int FindSprite(const char* name) {
  return std::strcmp(name, "sprPlayer") == 0 ? 11 : std::strcmp(name, "objPlayer") == 0 ? 99 : -1;
}
// Shares its name with the built-in colour constant, so 2 means the room was found and 255 the
// constant.
int FindRoom(const char* name) { return std::strcmp(name, "c_red") == 0 ? 2 : -1; }
}  // namespace

class Constants : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Code_Constant_Init();
  }
  void TearDown() override {
    Code_Constant_Free();
    // Finders are set per resource kind; clearing each one keeps a test's finders from reaching
    // the next test.
    for (int k = 0; k < RESOURCE_KIND_COUNT; ++k) Code_Constant_SetResourceFinder(ResourceKind(k), nullptr);
    CoreTest::TearDown();
  }
};

TEST_F(Constants, BuiltinValuesFoundWithoutRegardToCase) {
  struct Case {
    const char* name;
    double value;
  } cases[] = {
      {"noone", -4},       {"c_red", 255},      {"c_lime", 65280},     {"c_white", 16777215},
      {"c_black", 0},      {"vk_shift", 16},    {"VK_LEFT", 37},       {"Mb_Left", 1},
      {"ds_type_map", 1},  {"ds_type_priority", 6}, {"timezone_utc", 1}, {"ty_string", 1},
      {"ev_gui", 64},      {"pt_shape_snow", 13}, {"ef_snow", 11},    {"phy_joint_motor_speed", 7},
      {"phy_joint_angle", 8}, {"phy_debug_render_collision_pairs", 64}, {"ov_achievements", 5},
      {"lb_disp_time_ms", 3}, {"ugc_match_ControllerBindings", 11},
  };
  for (const Case& c : cases) {
    // No row expects this value, so a lookup that reports success without writing its output
    // fails.
    double v = -1234;
    EXPECT_TRUE(Code_Constant_Find(c.name, &v)) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  double v;
  EXPECT_FALSE(Code_Constant_Find("dll_cdecl", &v));  // only with the external built-ins
  Code_Constant_AddCallConventions();
  EXPECT_TRUE(Code_Constant_Find("dll_stdcall", &v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(Code_Constant_Find("not_a_constant", &v));
}

TEST_F(Constants, TheNewestConstantOfANameWins) {
  Code_Constant_Add("Speed", 1);
  Code_Constant_Add("speed", 2);
  double v;
  ASSERT_TRUE(Code_Constant_Find("SPEED", &v));
  EXPECT_EQ(v, 2);
  ScriptValue r = Value_MakeUndefined();
  // Both spellings stay in the table: the exact lookup still reaches the older entry, 1, where the
  // caseless one gave 2.
  ASSERT_TRUE(Code_Constant_ResolveName("Speed", &r));  // exact name
  EXPECT_EQ(r.real, 1);
}

TEST_F(Constants, DefineReadsNumbersTextsAndNames) {
  struct Case {
    const char* name;
    const char* text;
    uint32_t kind;
    double real;
    const char* str;
  } cases[] = {
      {"NULL", "-99999", VALUE_REAL, -99999, nullptr},
      {"HEX", "$FF", VALUE_REAL, 255, nullptr},
      {"HEX2", " 0x10 ", VALUE_REAL, 16, nullptr},
      {"HALF", ".5", VALUE_REAL, 0.5, nullptr},
      {"TITLE", "\"Vexa\"", VALUE_STRING, 0, "Vexa"},
      {"ALIAS", "c_red", VALUE_REAL, 255, nullptr},
      {"OTHERNULL", "NULL", VALUE_REAL, -99999, nullptr},
      {"RAW", "a + b", VALUE_STRING, 0, "a + b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row order matters: OTHERNULL gets -99999 only because NULL was defined by an earlier row.
    // Text that is neither a number, a quoted string nor a known name, such as a + b, is kept as a
    // string.
    EXPECT_TRUE(Code_Constant_Define(c.name, c.text));
    ScriptValue v = Value_MakeUndefined();
    ASSERT_TRUE(Code_Constant_ResolveName(c.name, &v));
    ASSERT_EQ(v.Kind(), c.kind);
    if (c.kind == VALUE_REAL) {
      EXPECT_EQ(v.real, c.real);
    } else {
      EXPECT_STREQ(v.str, c.str);
    }
    ReleaseValue(&v);
  }
  EXPECT_TRUE(log.empty());
  for (const char* bad : {"9lives", "has space", "", "dash-ed"}) {
    ClearErrors();
    EXPECT_FALSE(Code_Constant_Define(bad, "1"));
    EXPECT_TRUE(LogHas(log, std::string("Constant name ") + bad + " is not valid.")) << log;
    EXPECT_FALSE(Value_Error_RunAborted());
  }
}

TEST_F(Constants, ResolveNameTriesResourcesInOrderThenConstants) {
  Code_Constant_SetResourceFinder(RESOURCE_ROOM, FindRoom);
  Code_Constant_SetResourceFinder(RESOURCE_SPRITE, FindSprite);
  Code_Constant_SetResourceFinder(RESOURCE_OBJECT, FindObject);
  ScriptValue v = Value_MakeUndefined();
  ASSERT_TRUE(Code_Constant_ResolveName("objPlayer", &v));
  EXPECT_EQ(v.real, 3);  // objects before sprites
  ASSERT_TRUE(Code_Constant_ResolveName("sprPlayer", &v));
  EXPECT_EQ(v.real, 11);
  ASSERT_TRUE(Code_Constant_ResolveName("c_red", &v));
  EXPECT_EQ(v.real, 2);  // a resource hides a constant of its name
  ASSERT_TRUE(Code_Constant_ResolveName("noone", &v));
  EXPECT_EQ(v.real, -4);
  ScriptValue untouched = MakeString("same");
  // Unlike the caseless lookup, this one refuses NOONE although noone exists. A failed lookup must
  // leave the output alone, or the string it holds would be lost.
  EXPECT_FALSE(Code_Constant_ResolveName("NOONE", &untouched));
  EXPECT_FALSE(Code_Constant_ResolveName("unknown_name", &untouched));
  EXPECT_STREQ(untouched.str, "same");
  ReleaseValue(&untouched);
}

TEST_F(Constants, PrepareDefinesTheQueuedGameConstants) {
  Code_Constant_Queue("TEAM_RED", "1");
  Code_Constant_Queue("bad name", "2");
  // Refers to a constant queued before it, so the queue has to be worked through in order:
  // TEAM_RED becomes 1, the bad name is refused without stopping the rest, and TEAM_BLUE then
  // takes the 1.
  Code_Constant_Queue("TEAM_BLUE", "TEAM_RED");
  EXPECT_FALSE(Code_Constant_Prepare());  // one was refused
  ScriptValue v = Value_MakeUndefined();
  ASSERT_TRUE(Code_Constant_ResolveName("TEAM_BLUE", &v));
  EXPECT_EQ(v.real, 1);
  EXPECT_TRUE(Code_Constant_Prepare());  // the queue is empty now
}

// The path, timeline and font resource built-ins over a loaded game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Font/Font_Main.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "Path/Path_Main.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_TestSupport.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

// Path, timeline and font built-ins are called by name on a loaded game that has one path, one
// timeline and a two-frame sprite to make fonts from. The tests edit these tables step by step, so
// later expectations depend on earlier calls in the same test. Script errors collect in log, while
// the debug console is captured in m_debug for notices that are not errors.
class TableResources : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_Register();
    dbg_csol.SetEchoToStdout(false);
    // The console keeps a pointer to m_debug, so TearDown has to take it away before the fixture
    // is destroyed.
    dbg_csol.SetCapture(&m_debug);
    vxbuilder::GameDef g = SpriteTest_Game();
    vxbuilder::PathDef path;
    path.name = "pthLine";
    path.closed = 0;
    // Each point is x, y and speed. The segment is 50 long, as 30 and 40 are the sides of a 3-4-5
    // triangle; halfway along, x is 15 and the speed is 75, midway between 100 and 50.
    path.points = {{0, 0, 100}, {30, 40, 50}};
    g.paths.push_back(path);
    const int32_t code = g.AddCode("Timeline_tlSteps_0");
    vxbuilder::TimeLineDef tl;
    tl.name = "tlSteps";
    // The three moments, at steps 0, 10 and 25, share one code entry.
    tl.moments = {{0, code}, {10, code}, {25, code}};
    g.timelines.push_back(tl);
    vxbuilder::SpriteDef letters;
    letters.name = "sprLetters";
    letters.frames = {SpriteTest_Image(6, 8, 0xFFFFFFFF), SpriteTest_Image(6, 8, 0xFFFFFFFF)};
    g.sprites.push_back(letters);
    m_game = std::make_unique<LoadedGame>(g);
    ASSERT_TRUE(m_game->ok) << m_game->error;
  }
  void TearDown() override {
    Font_Free();
    TimeLine_Reset();
    Path_Free();
    m_game.reset();
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    BuiltinTest::TearDown();
  }
  // Returns the raw value, so a test can check the kind of a result that is not a number, or
  // ignore it. The reference is to m_result and lasts only until the next call.
  const ScriptValue& Do(const char* name, std::initializer_list<double> reals) {
    std::vector<ScriptValue> values;
    for (double d : reals) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return m_result;
  }
  std::unique_ptr<LoadedGame> m_game;
  std::string m_debug;
};

TEST_F(TableResources, Paths) {
  EXPECT_EQ(Real("path_get_number", {0}), 2);
  EXPECT_EQ(Real("path_get_length", {0}), 50);
  EXPECT_EQ(Real("path_get_closed", {0}), 0);
  EXPECT_EQ(Real("path_get_point_x", {0, 1}), 30);
  EXPECT_EQ(Real("path_get_point_speed", {0, 7}), 0);  // a default point outside
  EXPECT_EQ(Real("path_get_x", {0, 0.5}), 15);
  EXPECT_EQ(Real("path_get_speed", {0, 0.5}), 75);
  EXPECT_EQ(Real("path_get_point_y", {3, 0}), -1);  // no such path

  Do("path_set_precision", {0, 12});
  EXPECT_EQ(Real("path_get_precision", {0}), 8);  // clamped
  // Doubles the two points to (0,0), (30,40), (0,0), (30,40). Point 3 therefore has x = 30, and 35
  // after the shift by 5.
  Do("path_append", {0, 0});                       // the path after itself
  EXPECT_EQ(Real("path_get_number", {0}), 4);
  Do("path_shift", {0, 5, 0});
  EXPECT_EQ(Real("path_get_point_x", {0, 3}), 35);

  const double copy = Real("path_duplicate", {0});
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(Real("path_get_number", {copy}), 4);
  const double added = Real("path_add", {});
  // The default name ends in the new path's index: 2, after the original and its copy.
  EXPECT_STREQ(Call("path_get_name", {Value_MakeReal(added)}).str, "__newpath2");
  EXPECT_EQ(Real("path_delete", {copy}), 1);
  EXPECT_TRUE(log.empty()) << log;

  // Assigning a path to itself counts as an error.
  Do("path_assign", {0, 0});
  EXPECT_TRUE(LogHas(log, "Error assigning a path.")) << log;
  ClearErrors();
  // The copy was deleted above, so its index now names no path; it serves as the missing source
  // here and as the missing destination below.
  Do("path_append", {0, copy});
  EXPECT_TRUE(LogHas(log, "Appending a non-existing path.")) << log;
  ClearErrors();
  Do("path_append", {copy, 0});
  EXPECT_TRUE(LogHas(log, "Appending to non-existing path.")) << log;
}

TEST_F(TableResources, Timelines) {
  EXPECT_EQ(Real("timeline_size", {0}), 3);
  EXPECT_EQ(Real("timeline_max_moment", {0}), 25);
  // Moments are found by their step: 10 is already there, so the count stays at 3, while 40 below
  // adds a fourth.
  Do("timeline_moment_add_script", {0, 10, 4});  // the moment at 10 takes the script
  EXPECT_EQ(Real("timeline_size", {0}), 3);
  Do("timeline_moment_add_script", {0, 40, 4});  // a new moment
  EXPECT_EQ(Real("timeline_size", {0}), 4);
  EXPECT_EQ(Real("timeline_max_moment", {0}), 40);
  // Removes the moment itself, leaving 0, 10 and 40.
  Do("timeline_moment_clear", {0, 25});
  EXPECT_EQ(Real("timeline_size", {0}), 3);
  Do("timeline_clear", {0});
  EXPECT_EQ(Real("timeline_size", {0}), 0);
  EXPECT_EQ(Real("timeline_max_moment", {0}), 0);
  ScriptValue code = MakeString("x = 1");
  Call("timeline_moment_add", {Value_MakeReal(0), Value_MakeReal(5), code});
  // 43 is the length of the message with its line end. Only the tail is compared, as m_debug has
  // been collecting since SetUp.
  EXPECT_EQ(m_debug.substr(m_debug.size() - 43), "timeline_moment_add :: deprecated function\n");
  ReleaseValue(&code);

  const double added = Real("timeline_add", {});
  EXPECT_STREQ(Call("timeline_get_name", {Value_MakeReal(added)}).str, "__newtimeline1");
  EXPECT_EQ(Real("timeline_delete", {added}), 1);
  // A deleted timeline gives an undefined size without an error, as the empty log below shows;
  // deleting it again does report one.
  EXPECT_EQ(Do("timeline_size", {added}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(log.empty()) << log;
  EXPECT_EQ(Real("timeline_delete", {added}), 0);
  EXPECT_TRUE(LogHas(log, "Trying to delete non-existing timeline.")) << log;
}

TEST_F(TableResources, FontsFromSprites) {
  ScriptValue ab = MakeString("AB");
  // The string assigns characters to frames in order: A to the first frame of sprite 0 and B to
  // the second.
  const double font = Call("font_add_sprite_ext", {Value_MakeReal(0), ab, Value_MakeReal(1), Value_MakeReal(1)}).real;
  EXPECT_EQ(font, 0);
  EXPECT_EQ(Real("font_get_first", {font}), 32);
  EXPECT_EQ(Real("font_get_last", {font}), 35);  // the added space, A and B
  const ScriptValue& face = Call("font_get_fontname", {Value_MakeReal(font)});
  ASSERT_EQ(face.Kind(), VALUE_STRING);
  // A font made from a sprite has no face name, and the built-in returns an empty string for it.
  EXPECT_STREQ(face.str, "");
  EXPECT_EQ(Real("font_exists", {font}), 1);
  EXPECT_TRUE(log.empty()) << log;

  Call("font_add_sprite", {Value_MakeReal(9), Value_MakeReal(32), Value_MakeReal(1), Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Trying to create font from non-existing sprite.")) << log;
  ClearErrors();
  // The failed replacement returns 0 and leaves the font in its slot, so the next one can succeed
  // on the same index.
  EXPECT_EQ(Real("font_replace_sprite", {font, 9, 32, 1, 1}), 0);
  EXPECT_TRUE(LogHas(log, "Trying to replace font from non-existing sprite.")) << log;
  ClearErrors();
  EXPECT_EQ(Real("font_replace_sprite", {font, 0, 65, 0, 0}), 1);
  EXPECT_STREQ(Call("font_get_name", {Value_MakeReal(font)}).str, "__newfont0");  // the slot keeps its name
  EXPECT_EQ(Real("font_delete", {font}), 1);
  EXPECT_EQ(Real("font_delete", {font}), 0);
  EXPECT_TRUE(LogHas(log, "Trying to delete non-existing font.")) << log;
  ReleaseValue(&ab);
}

}  // namespace

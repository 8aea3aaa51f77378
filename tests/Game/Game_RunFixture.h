#pragma once
// A whole game run inside a test: a description (a GameDef, or a JSON file
// read by the builder) and a link table go through the main routine's
// start-up with an offscreen window; the test then steps it frame by frame
// without the frame wait, injects input, queues dialog answers and reads
// variables by name. The shared link records of the built-ins are bound
// with the table.
//
//   class MyTest : public GameRunTest {};
//   TEST_F(MyTest, Walks) {
//     ASSERT_TRUE(StartFile(VX_TEST_SOURCE_DIR "/Game/data/fixture.json", s_table));
//     KeyDown(39);            // vk_right, seen by the next step
//     Step(3);
//     EXPECT_EQ(Real(First(fixture::object::objFixtureMover), "x"), 22);
//     EXPECT_EQ(GlobalReal("points"), 30);
//   }
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Code/Code_Compiled.h"
#include "Run/Run_GameLink.h"

struct CObjInstance;

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the game and starts it (the first room has started, no frame has
  // run). args are added to the command line. False, with a test failure
  // naming the reason, when the game cannot be built or does not start.
  bool Start(const vxbuilder::GameDef& game, LinkTable& table, std::vector<std::string> args = {});
  bool StartFile(const std::string& descriptionPath, LinkTable& table, std::vector<std::string> args = {});
  // Runs frames (step, draw, present, message pump); false once the run has
  // ended (game end, a restart, a fatal error, the window closed:
  // Run_EndReason tells which). A restart is not run.
  bool Step(int frames = 1);
  bool Running() const;
  // Ends the run (room end, game end, shutdown) and gives the exit code;
  // TearDown ends a run that is still going.
  int End();

  // Input through the input layer's entry points, which hand the window's
  // event handler the SDL event a real window would get; the next step
  // takes it in.
  void KeyDown(int32_t key);  // the scripts' key codes (vk_*, ord("A"))
  void KeyUp(int32_t key);
  void Type(const char* utf8);
  void MouseMove(int32_t x, int32_t y);  // window coordinates
  void MouseDown(int32_t button, int32_t x, int32_t y);  // 1 left, 2 right, 3 middle, moved there first
  void MouseUp(int32_t button, int32_t x, int32_t y);
  void Wheel(int32_t delta);  // above 0 up, below 0 down

  // The answers the next dialogs get, one per dialog in order (see
  // IO_DialogAnswers.h for what a line means to each dialog); before Start
  // or during the run. A dialog without an answer is a fatal error.
  void AnswerDialogs(std::initializer_list<std::string> answers);

  // Live instances of an object (and its descendants), in creation order.
  std::vector<CObjInstance*> Instances(int32_t object);
  CObjInstance* First(int32_t object);  // null when there is none
  // Variables by name: an instance's (built-in or its own) and the game's
  // globals (a built-in global such as room_speed reads through any
  // instance); index reads an array element.
  cvx::Local Value(CObjInstance* inst, const char* name, int32_t index = ARRAY_INDEX_NONE);
  cvx::Local Global(const char* name, int32_t index = ARRAY_INDEX_NONE);
  double Real(CObjInstance* inst, const char* name, int32_t index = ARRAY_INDEX_NONE);
  double GlobalReal(const char* name, int32_t index = ARRAY_INDEX_NONE);
  std::string GlobalText(const char* name, int32_t index = ARRAY_INDEX_NONE);

  std::string debug;   // the debug console of the run
  std::string errors;  // the user console: error reports
  std::string folder;  // a temporary folder of the test, removed at the end

 private:
  std::vector<uint8_t> m_data;
  std::vector<std::string> m_globalNames, m_instanceNames;
  std::vector<const char*> m_globalPtrs, m_instancePtrs;
  GameLink m_link{};
  bool m_started = false;
  bool m_ended = false;
};

// The text of a value (strings as they are, numbers as the runner prints them).
std::string ValueText(const ScriptValue& v);

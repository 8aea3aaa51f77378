// The runner running interpreted room code that moves instances: built-in
// variables of motion written by scripts, friction in the motion pass, an
// alarm, and place_meeting and place_free against a solid wall, until the
// game ends itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Builder/Builder_Game.h"
#include "Run/Run_Process.h"

namespace {

std::vector<uint8_t> MotionGame() {
  vxbuilder::GameDef g;
  g.header.displayName = "Motion Game";
  vxbuilder::SpriteDef s;
  s.name = "sprBox";
  s.bboxMode = 1;
  s.frames.push_back(vxbuilder::Image::Blank(8, 8, 0xFFFFFFFFu));
  g.sprites.push_back(s);
  vxbuilder::ObjectDef ball;
  ball.name = "objBall";
  ball.sprite = 0;
  ball.events.push_back({0, 0, g.AddCode("Object_objBall_Create_0", std::string("hspeed = 3; friction = 0.5; alarm[0] = 2;"))});
  ball.events.push_back({2, 0, g.AddCode("Object_objBall_Alarm_0", std::string("show_debug_message(\"alarm at \" + string(x * 10));"))});
  ball.events.push_back(
      {3, 0, g.AddCode("Object_objBall_Step_0",
                       std::string("show_debug_message(\"step \" + string(x * 10) + \" \" + string(speed * 10) + \" meet \" + "
                                   "string(place_meeting(x + 4, y, objWall)) + \" free \" + string(place_free(x + 4, y)));"
                                   "if (speed == 0) game_end();"))});
  g.objects.push_back(ball);
  vxbuilder::ObjectDef wall;
  wall.name = "objWall";
  wall.sprite = 0;
  wall.flags |= 1;  // solid
  g.objects.push_back(wall);
  vxbuilder::RoomDef r;
  r.name = "rmMotion";
  r.instances.push_back({0, 0, 0, 0, -1});
  r.instances.push_back({16, 0, 1, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

TEST(RunnerMotion, InterpretedCodeMovesAndCollides) {
  char dir[] = "/tmp/vx_motion_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/game.win";
  const std::vector<uint8_t> game = MotionGame();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(game.data()), std::streamsize(game.size()));
  ProcessResult r = RunProgram(std::string(VX_RUNNER_PATH) + " -game " + path + " -oldexec");
  std::system((std::string("rm -rf ") + dir).c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Friction takes 0.5 a step off the speed after each step event; the
  // wall's box begins at 16, the ball is 8 wide and looks 4 ahead.
  // At 4.5 place_meeting rounds 8.5 down (box 8..15, clear of the wall)
  // while place_free takes it as given (box 9..16, on the wall).
  const char* const lines[] = {"step 0 30 meet 0 free 1",  "alarm at 25",
                               "step 25 25 meet 0 free 1", "step 45 20 meet 0 free 0",
                               "step 60 15 meet 1 free 0", "step 70 10 meet 1 free 0",
                               "step 75 5 meet 1 free 0",  "step 75 0 meet 1 free 0"};
  size_t last = 0;
  for (const char* line : lines) {
    const size_t at = r.output.find(std::string(line) + "\n");
    ASSERT_NE(at, std::string::npos) << line << "\n" << r.output;
    EXPECT_GE(at, last) << line;
    last = at;
  }
}

}  // namespace

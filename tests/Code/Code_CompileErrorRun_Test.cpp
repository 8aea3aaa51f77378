// A game whose code carries source only, run on the tree interpreter
// ("-oldexec"): a unit that fails to compile is reported once, at load; its
// runs add no second report.
#include "Game/Game_RunFixture.h"

namespace {

LinkTable s_none;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CompileErrorRun : public GameRunTest {};

TEST_F(CompileErrorRun, ACompileErrorIsReportedOnceAndItsRunsAddNothing) {
  vxbuilder::GameDef g;
  g.header.displayName = "Broken code";
  vxbuilder::ObjectDef o;
  o.name = "objBroken";
  o.events = {{0, 0, g.AddCode("Object_objBroken_Create_0", std::string("x = ;"))},
              {3, 0, g.AddCode("Object_objBroken_Step_0", std::string("y = 2;"))}};
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rmBroken";
  r.instances.push_back({0, 0, 0, 0, -1});
  g.rooms.push_back(r);
  ASSERT_TRUE(Start(g, s_none, {"-oldexec", "-noerrors"}));
  ASSERT_TRUE(Step(3));
  const std::string all = errors + debug;
  EXPECT_EQ(Count(all, "COMPILATION ERROR"), 1u) << all;
  EXPECT_EQ(Count(all, "Executing non-compiled code"), 0u) << all;
}

}  // namespace

#include "Game/Chars_TestSupport.h"

#include "Code/Code_Error.h"

using namespace cvx;
using namespace game;

std::vector<std::string> CharsTest::s_log;

void CharsTest::TearDown() {
  chars::g_trace = nullptr;
  s_log.clear();
  GameRunTest::TearDown();
  Code_ExitTargetMode = false;
}

void CharsTest::Begin() {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  Code_ExitTargetMode = true;  // a fatal error reports and returns, so the test can read it
  caller = Make(0, 0, object::objRadar);
  ASSERT_NE(caller, nullptr);
  // The title would start the stage at the first key (the camera wakes
  // what lies in its view): it goes.
  for (CObjInstance* t : Instances(object::objVarnuTitle)) Instance_Destroy(t);
  std::vector<double> room;
  {
    CObjInstance* s = caller;
    CObjInstance* o = caller;
    for (With w(&s, &o, -3); w; w.Next())
      if (s != caller && s->objectIndex != object::objCamera) room.push_back(s->id);
  }
  for (double id : room) Fn(vxf_instance_deactivate_object, id);
  // The camera stays: the shakes and slow motion work on it.
  if (!First(object::objCamera)) Make(0, 0, object::objCamera);
  cvx::Global(global::TimeSpeed) = 1;
  cvx::Global(global::ForceGameOver) = 0;
  cvx::Global(global::PlayerDoll) = -4;
}

CObjInstance* CharsTest::Make(double x, double y, int32_t object) {
  return Instance_Find(Instance_Create(static_cast<float>(x), static_cast<float>(y), object));
}

CObjInstance* CharsTest::Block(double x, double y, double w, double h, bool through) {
  CObjInstance* b = Make(x, y, object::objBlock);
  Var(b, vxv_image_xscale) = w / 32;
  Var(b, vxv_image_yscale) = h / 32;
  Slot(b, instance::ThroughFloor) = through ? 1 : 0;
  Slot(b, instance::PosX) = x;  // a stage block keeps to its base position
  Slot(b, instance::PosY) = y;
  return b;
}

void CharsTest::Listen() {
  s_log.clear();
  chars::g_trace = [](const std::string& line) { s_log.push_back(line); };
}

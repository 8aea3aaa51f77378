/*
 * Starts the real game for a test, switches off what the room brought, and lets single events run
 * on instances put into a known state. Begin has to come first, since it loads the game and makes
 * the caller instance. After that AtRest or Put sets the state, Listen opens the shared log, and
 * the event's trace lines collect there until the trace hook is cleared.
 */
#include "Game/Chars_TestSupport.h"

#include "Value/Value_Error.h"

using namespace cvx;
using namespace game;

// Static, so the trace hook's lambda can append to it without capturing the fixture.
std::vector<std::string> CharsTest::s_log;

void CharsTest::TearDown() {
  chars::g_trace = nullptr;
  s_log.clear();
  GameRunTest::TearDown();
  Value_Error_SetExitTargetMode(false);
}

void CharsTest::Begin() {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  Value_Error_SetExitTargetMode(true);  // a fatal error reports and returns, so the test can read it
  caller = Make(0, 0, object::objRadar);
  ASSERT_NE(caller, nullptr);
  // The title would start the stage at the first key (the camera wakes
  // what lies in its view): it goes.
  for (CObjInstance* t : Instances(object::objVarnuTitle)) Instance_Destroy(t);
  // The ids are gathered first and switched off after the walk, so the set being walked does not
  // change under it.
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

// Size is given in pixels and stored as a scale of 32: a width of 64 becomes an xscale of 2.
CObjInstance* CharsTest::Block(double x, double y, double w, double h, bool through) {
  CObjInstance* b = Make(x, y, object::objBlock);
  Var(b, vxv_image_xscale) = w / 32;
  Var(b, vxv_image_yscale) = h / 32;
  Slot(b, instance::ThroughFloor) = through ? 1 : 0;
  Slot(b, instance::PosX) = x;  // a stage block keeps to its base position
  Slot(b, instance::PosY) = y;
  return b;
}

void CharsTest::AtRest(CObjInstance* r, double x, double y, double frip, double motion, double key, double keyFrame) {
  Var(r, vxv_x) = x;
  Var(r, vxv_y) = y;
  Slot(r, instance::Frip) = frip;
  Slot(r, instance::MotNum) = motion;
  Slot(r, instance::KeyNum) = key;
  Slot(r, instance::KeyFrame) = keyFrame;
  Slot(r, instance::MotionEnd) = 0;
  // With -1 a step goes on to its motion cases; at 0 the test enemy's step stops after the frame
  // part.
  Slot(r, instance::ChangeMotCount) = -1;
  Slot(r, instance::isAir) = 0;
  Slot(r, instance::xspeed) = 0;
  Slot(r, instance::yspeed) = 0;
}

void CharsTest::Listen() {
  s_log.clear();
  chars::g_trace = [](const std::string& line) { s_log.push_back(line); };
}

void CharsControllerTest::Bind(int32_t controller) {
  Begin();
  rig = Make(500, 300, object::objRadar);
  ctrl = Make(500, 300, controller);
  // The target and the operation flag are set before event 15 runs, so the event finds them in
  // place.
  Slot(ctrl, instance::CtrlTarget) = rig->id;
  Slot(ctrl, instance::IsOperation) = 1;
  User(ctrl, 15);
}

void CharsControllerTest::User(CObjInstance* inst, int n) {
  CObjInstance* s = inst;
  CObjInstance* o = inst;
  EventUser(&s, &o, n);
}

void CharsControllerTest::Put(double motion, double key, double keyFrame) {
  AtRest(rig, 500, 300, 1, motion, key, keyFrame);
  Slot(rig, instance::Combo) = 0;
  // Requests left by an earlier case would otherwise pass for results of the next one.
  for (int32_t r : {instance::ReservedMotNum, instance::ReservedKeyNum, instance::ReservedKeyDiff})
    Slot(rig, r) = game::c_NULL;
  for (int32_t k : {instance::left, instance::right, instance::up, instance::down, instance::b1}) Slot(ctrl, k) = 0;
  Slot(ctrl, instance::DoubleLeft) = 0;
  Slot(ctrl, instance::DoubleRight) = 0;
  Slot(ctrl, instance::JumpCounter) = 0;
}

CharsControllerTest::Log CharsControllerTest::Traced(int event) {
  Listen();
  User(ctrl, event);
  // Copied out because the next Listen empties the shared log.
  Log out = s_log;
  chars::g_trace = nullptr;
  return out;
}


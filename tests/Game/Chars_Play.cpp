/*
 * Builds the scene the character tests play in. BeginWithRigs comes first, as it sets the content
 * folder and the floor that Rig and Player rely on. Player then links a rig and a controller to
 * each other by id.
 */
#include "Game/Chars_Play.h"

#include <cstdlib>

#include "Game/Game_RigBuild.h"

using namespace cvx;
using namespace game;

void CharsPlayTest::BeginWithRigs() {
  Begin();
  CObjInstance* cache = Instance_Find(ToInt(cvx::Global(global::DollCacheObject)));
  if (cache) Fn(vxf_instance_activate_object, cache->id);
  RigBuild_Globals();
  cvx::Global(global::rootDir) = VX_GAME_CONTENT_DIR;
  cvx::Global(global::tempDir) = (folder + "/tmp").c_str();  // the pictures' unscrambled copies
  std::system(("mkdir -p '" + folder + "/tmp'").c_str());
  Block(-64, kFloor, 1408, 64);
}

CObjInstance* CharsPlayTest::Rig(double x, double team, const char* name) {
  CObjInstance* r = Instance_Find(ToInt(Run(cvx_Script_createDollInstance, nullptr, x, kFloor - 40, name)));
  EXPECT_NE(r, nullptr) << name << "\n" << errors;
  if (r) Slot(r, instance::Team) = team;
  return r;
}

CObjInstance* CharsPlayTest::Player(double x, const char* name, int32_t controller) {
  CObjInstance* rig = Rig(x, 1, name);
  if (!rig) return nullptr;
  cvx::Global(global::PlayerDoll) = rig->id;
  CObjInstance* c = Make(rig->x, rig->y, controller);
  Slot(rig, instance::Controller) = c->id;
  Slot(c, instance::CtrlTarget) = rig->id;
  Slot(c, instance::IsOperation) = 1;
  CObjInstance* s = c;
  CObjInstance* o = c;
  // The set-up event comes last: it reaches the rig through CtrlTarget and stores nothing without
  // one.
  EventUser(&s, &o, 15);
  return rig;
}

/*
 * Runs a started game for rig tests and lets them call its scripts directly. Begin must come
 * first: it creates the m_any instance that script, builtin and rig-building calls run as. MakeRig
 * then caches a rig's data, CreateRig builds an instance from it by name, and Update advances it.
 */
#include "Game/Game_RigFixture.h"

#include "Value/Value_Error.h"
#include "Object/Object_InstanceLife.h"

using namespace cvx;
using namespace game;

void RigTest::TearDown() {
  GameRunTest::TearDown();
  // The mode is not held by the fixture, so left on it would carry over into later tests in the
  // same process.
  Value_Error_SetExitTargetMode(false);
}

void RigTest::Begin() {
  ASSERT_TRUE(StartFile(VX_GAME_DESCRIPTION, Game_LinkTable()));
  Value_Error_SetExitTargetMode(true);
  m_any = Instance_Find(Instance_Create(0, 0, object::objRadar));
  ASSERT_NE(m_any, nullptr);
  RigBuild_Globals();
}

void RigTest::ClearRoom() {
  // Gathered first and destroyed afterwards, so that the walk over the instances is not disturbed
  // by removals.
  std::vector<CObjInstance*> others;
  Instance_ForEach([&](CObjInstance* inst) {
    if (!inst->removed && inst != m_any && inst->objectIndex != object::objDollCache) others.push_back(inst);
  });
  for (CObjInstance* inst : others) Instance_Destroy(inst);
}

CObjInstance* RigTest::MakeRig(const std::string& name, const std::vector<PartDef>& parts,
                               const std::vector<std::vector<double>>& keyTimes) {
  return RigBuild_Make(m_any, name, parts, keyTimes);
}

void RigTest::SetKey(CObjInstance* data, int part, int motion, int key, const KeyValues& values) {
  RigBuild_SetKey(m_any, data, part, motion, key, values);
}

double RigTest::CreateRig(double x, double y, const std::string& name) {
  // The null self makes Run fall back to m_any.
  return Num(Run(cvx_Script_createDollInstance, nullptr, x, y, name.c_str()));
}

CObjInstance* RigTest::Rig(double id) { return Instance_Find(ToInt(id)); }

CObjInstance* RigTest::Part(CObjInstance* rig, int i) {
  return Instance_Find(ToInt(Fn(vxf_ds_list_find_value, Slot(rig, instance::PartsList), i)));
}

std::vector<double> RigTest::List(const ScriptValue& list) {
  std::vector<double> out;
  const double n = Num(Fn(vxf_ds_list_size, list));
  for (double i = 0; i < n; ++i) out.push_back(Num(Fn(vxf_ds_list_find_value, list, i)));
  return out;
}

void RigTest::Update(CObjInstance* rig) {
  Slot(rig, instance::StepDone) = 0;
  CObjInstance* s = rig;
  CObjInstance* o = rig;
  EventUser(&s, &o, 0);
}

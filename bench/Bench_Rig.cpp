// The rig scripts per frame: 50 rigs of 15 parts (a chain of parts, the last
// five limp, a looping motion of three keys) in the started game. The update
// (user event 0: motion, rag-doll, placement, draw order) and the parts'
// Draw events are timed apart; the draw includes handing the vertices to the
// batch. Run with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Builder/Builder_Json.h"
#include "Game/Game_RigBuild.h"
#include "Game_Builtins.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Loop.h"
#include "Run/Run_Main.h"
#include "Session/Session_State.h"

namespace {

using namespace cvx;
using namespace game;

constexpr int kRigs = 50, kParts = 15;

// The link holds bare pointers into the other members: the bytes of data and, through globalPtrs
// and instancePtrs, the characters of each name. Those vectors must not change once the link is
// built, and the scene has to live as long as the started game.
struct Scene {
  std::vector<uint8_t> data;
  std::vector<std::string> globals, instances;
  std::vector<const char*> globalPtrs, instancePtrs;
  GameLink link{};
  std::vector<CObjInstance*> rigs, parts;
  bool ok = false;
};

// Starts the game once for the benchmarks in this file. tried is set before any work, so a failed
// start is not repeated and later calls return nullptr; ok turns true only after the last rig is
// built.
Scene* Start() {
  static Scene scene;
  static bool tried = false;
  if (tried) return scene.ok ? &scene : nullptr;
  tried = true;
  vxbuilder::GameDef game;
  std::vector<std::string> inputs;
  std::string error;
  if (!vxbuilder::Builder_ReadJson(VX_GAME_DESCRIPTION, &game, &inputs, &error, VX_GAME_CONTENT_DIR) ||
      !vxbuilder::Builder_Write(game, &scene.data, &error))
    return nullptr;
  LinkTable& table = Game_LinkTable();
  if (!table.shared) table.shared = &Game_BuiltinNames();
  scene.globals = game.globalSlots;
  scene.instances = game.instanceSlots;
  // The pointers are taken from the scene's own copies of the names, because game is a local that
  // ends with this call.
  for (const std::string& n : scene.globals) scene.globalPtrs.push_back(n.c_str());
  for (const std::string& n : scene.instances) scene.instancePtrs.push_back(n.c_str());
  scene.link = GameLink{scene.data.data(), scene.data.size(), int32_t(scene.globals.size()),
                        int32_t(scene.instances.size()), scene.globalPtrs.data(), scene.instancePtrs.data(), &table};
  const char* tokens[] = {"vx_bench", "-noerrors"};
  CommandLine_SetTokens(2, tokens);
  if (!Run_TurnStart(&scene.link)) return nullptr;
  Loop_SetFrameWait(false);
  // This one instance serves as self and other for the building calls below; it is no part of a
  // rig.
  CObjInstance* any = Instance_Find(Instance_Create(0, 0, object::objRadar));
  RigBuild_Globals();
  std::vector<RigPartDef> parts(kParts);
  // Part 0 gets -4 in place of a parent, and part i hangs on part i - 1, so part 14 ends a single
  // chain.
  for (int i = 0; i < kParts; ++i) parts[i] = {i == 0 ? -4.0 : double(i - 1), double(sprite::sprMask), 0.5, 0};
  CObjInstance* data = RigBuild_Make(any, "bench", parts, {{0, 10, 20}});
  for (int i = 0; i < kParts; ++i) {
    // The middle key alone carries the offset and the angle, so the motion departs from its first
    // key and comes back. The limp flag goes on the first key: i >= 10 picks parts 10 to 14.
    RigBuild_SetKey(any, data, i, 0, 1, {{instance::mot_posx, 8}, {instance::mot_angle, 20}});
    RigBuild_SetKey(any, data, i, 0, 0, {{instance::mot_isRagDoll, i >= 10 ? 1 : 0}});
  }
  for (int r = 0; r < kRigs; ++r) {
    CObjInstance* s = any;
    CObjInstance* o = any;
    // The script takes the addresses of s and o, so each rig gets fresh copies and any stays as it
    // was. The rigs stand 24 apart, from x = 40 to 40 + 24 * 49 = 1216.
    CObjInstance* rig = Instance_Find(ToInt(Call(cvx_Script_createDollInstance, &s, &o, 40.0 + 24 * r, 300.0, "bench")));
    if (!rig) return nullptr;
    scene.rigs.push_back(rig);
    Local list = Slot(rig, instance::PartsList);
    for (int i = 0; i < kParts; ++i)
      scene.parts.push_back(Instance_Find(ToInt(Builtin(&s, &o, vxf_ds_list_find_value, list, i))));
  }
  scene.ok = true;
  return &scene;
}

void BM_RigUpdate50x15(benchmark::State& state) {
  Scene* scene = Start();
  if (!scene) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) {
    for (CObjInstance* rig : scene->rigs) {
      // Cleared before every event, so each frame begins with the same value whatever the last one
      // left there.
      Slot(rig, instance::StepDone) = 0;
      Event_User(rig, rig, 0);
    }
  }
  // One iteration is one frame of all 50 rigs, so the item rate reads as frames per second, not
  // rigs.
  state.SetItemsProcessed(state.iterations());  // frames
}
BENCHMARK(BM_RigUpdate50x15)->Unit(benchmark::kMillisecond);

void BM_RigDraw50x15(benchmark::State& state) {
  Scene* scene = Start();
  if (!scene) {
    state.SkipWithError("the game did not start");
    return;
  }
  // The events are raised directly, 50 * 15 = 750 an iteration, with no update between them: each
  // iteration draws the pose the rigs already have.
  for (auto _ : state)
    for (CObjInstance* part : scene->parts) Event_Perform(part, part, EVENT_DRAW, 0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RigDraw50x15)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The parts' quads alone (draw_parts), without the per-part shader set and
// reset, which flush the batch to the device each time.
void BM_RigDrawQuads50x15(benchmark::State& state) {
  Scene* scene = Start();
  if (!scene) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state)
    for (CObjInstance* part : scene->parts) {
      // Fresh copies for each part, since the script is handed their addresses.
      CObjInstance* s = part;
      CObjInstance* o = part;
      Call(cvx_Script_draw_parts, &s, &o);
    }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RigDrawQuads50x15)->Unit(benchmark::kMillisecond);

}  // namespace

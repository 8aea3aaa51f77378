// Skeleton sprites per frame: 100 poses of a 30-bone skeleton (a spine of
// ten, two arms reaching for targets through two-bone IK constraints, legs,
// a tail) with a skinned mesh over the spine and a region on every other
// bone, each advanced one frame of its looping animation, posed and its
// attachments sent to the batch; the frame flushed and presented. A second
// run poses without drawing. Runs on whatever GL the machine gives
// (offscreen llvmpipe when no display is set).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_Window.h"
#include "Skeleton/Skeleton_Json.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

constexpr int kPoses = 100;

// The region names are used again in SkeletonText: "part" is the attachment of the plain slots and
// "skin" the path of the mesh. Renaming one here means renaming it there.
const char kAtlas[] = "page.png\nsize: 64, 64\npart\n  xy: 0, 0\n  size: 16, 16\nskin\n  xy: 16, 0\n  size: 32, 32\n";

// The skeleton's JSON text: 30 bones, two IK constraints, a skinned strip of
// 22 vertices over the spine, regions, and one animation of Bezier keys.
std::string SkeletonText() {
  // The root is written without a comma, so every bone added later can put one in front of itself.
  // The order of the calls fixes the bone indices that the mesh uses: root is 0 and spine0 to
  // spine9 are 1 to 10, so nothing may be added between them.
  std::string bones = "{ \"name\": \"root\" }", slots, skin, keys;
  auto bone = [&](const std::string& name, const std::string& parent, float x, float y, float rotation) {
    bones += ", { \"name\": \"" + name + "\", \"parent\": \"" + parent + "\", \"length\": 12, \"x\": " +
             std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"rotation\": " + std::to_string(rotation) + " }";
  };
  // The first bone turns 90 degrees from the root and each later one 4 more, so spine9 stands at
  // 90 + 9 * 4 = 126 before animation.
  for (int i = 0; i < 10; ++i) bone("spine" + std::to_string(i), i ? "spine" + std::to_string(i - 1) : "root", i ? 12 : 0, 0, i ? 4 : 90);
  for (const char* side : {"l", "r"}) {
    const std::string s = side;
    bone("upper" + s, "spine7", 6, s == "l" ? 6 : -6, s == "l" ? 120 : -120);
    bone("lower" + s, "upper" + s, 12, 0, 10);
    bone("hand" + s, "lower" + s, 12, 0, 0);
    // The goal hangs on the root, not on the arm, so the arm's own movement does not carry its
    // target along.
    bone("goal" + s, "root", s == "l" ? -30 : 30, 90, 0);
    bone("thigh" + s, "root", s == "l" ? -6 : 6, 0, -90);
    bone("shin" + s, "thigh" + s, 12, 0, 0);
  }
  for (int i = 0; i < 6; ++i) bone("tail" + std::to_string(i), i ? "tail" + std::to_string(i - 1) : "root", i ? 8 : 0, -4, i ? 8 : 200);
  // 1 + 10 + 12 + 6 = 29 bones so far; one more loose on the root.
  bone("hat", "spine9", 12, 0, 0);
  // The skinned strip: two vertices beside each of eleven joints, each
  // hanging on the joint's bone and the one before.
  std::string vertices, uvs, triangles;
  for (int j = 0; j <= 10; ++j) {
    // a is the bone before the joint and b the bone at it. Joint 1 gives a = 1 and b = 2; the ends
    // have only one bone, so joint 0 gives 1 and 1, and joint 10 gives 10 and 10.
    const int b = 1 + std::min(j, 9), a = j ? 1 + std::min(j - 1, 9) : 1;
    for (int side = 0; side < 2; ++side) {
      const float y = side ? -5.0f : 5.0f;
      if (!vertices.empty()) vertices += ", ";
      // A vertex is its bone count, then bone, x, y and weight for each. The positions are in each
      // bone's own space, so both must name the same spot: joint 3 lies at x = 12 on bone 3 and at
      // x = 0 on bone 4. Joint 10 is the tip of the last bone, hence 12 in both.
      vertices += "2, " + std::to_string(a) + ", " + std::to_string(j == 0 ? 0 : 12) + ", " + std::to_string(y) +
                  ", 0.5, " + std::to_string(b) + ", " + std::to_string(j == 10 ? 12 : 0) + ", " + std::to_string(y) +
                  ", 0.5";
      if (!uvs.empty()) uvs += ", ";
      uvs += std::to_string(side) + ", " + std::to_string(j / 10.0f);
    }
    if (j < 10) {
      if (!triangles.empty()) triangles += ", ";
      // Joint j owns vertices 2j and 2j + 1, and two triangles join them to the next pair. The
      // last strip piece, j = 9, uses 18, 19, 20 and 19, 21, 20, which ends at the last of the 22
      // vertices.
      const int v = j * 2;
      triangles += std::to_string(v) + ", " + std::to_string(v + 1) + ", " + std::to_string(v + 2) + ", " +
                   std::to_string(v + 1) + ", " + std::to_string(v + 3) + ", " + std::to_string(v + 2);
    }
  }
  slots = "{ \"name\": \"strip\", \"bone\": \"root\", \"attachment\": \"strip\" }";
  skin = "\"strip\": { \"strip\": { \"type\": \"skinnedmesh\", \"path\": \"skin\", \"uvs\": [ " + uvs +
         " ], \"triangles\": [ " + triangles + " ], \"vertices\": [ " + vertices + " ] } }";
  const char* parts[] = {"spine1", "spine3", "spine5", "spine7", "spine9", "upperl", "lowerl", "upperr",
                         "lowerr", "thighl", "shinl",  "thighr", "shinr",  "tail1",  "tail3",  "hat"};
  for (const char* p : parts) {
    // Slot, bone and skin entry share one name, so an entry in the list must be the name of an
    // existing bone.
    slots += std::string(", { \"name\": \"") + p + "\", \"bone\": \"" + p + "\", \"attachment\": \"part\" }";
    skin += std::string(", \"") + p + "\": { \"part\": { \"x\": 6, \"width\": 12, \"height\": 8 } }";
  }
  // Goes on every key but the last of a timeline, which has no later key to ease towards.
  const std::string curve = ", \"curve\": [ 0.25, 0, 0.75, 1 ]";
  // The first and last keys are equal, so the loop closes without a jump. The middle angle is 6 -
  // i: 6 degrees at spine0, 0 at spine6, -3 at spine9.
  for (int i = 0; i < 10; ++i)
    keys += std::string(i ? ", " : "") + "\"spine" + std::to_string(i) + "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0" +
            curve + " }, { \"time\": 0.5, \"angle\": " + std::to_string(6 - i) + curve + " }, { \"time\": 1, \"angle\": 0 } ] }";
  // Moving the goals makes the IK constraints solve for a new reach as the animation runs; the arm
  // bones have no keys of their own.
  for (const char* side : {"l", "r"})
    keys += std::string(", \"goal") + side + "\": { \"translate\": [ { \"time\": 0, \"x\": 0, \"y\": 0" + curve +
            " }, { \"time\": 0.5, \"x\": 10, \"y\": -20" + curve + " }, { \"time\": 1, \"x\": 0, \"y\": 0 } ] }";
  for (int i = 0; i < 6; ++i)
    keys += ", \"tail" + std::to_string(i) + "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0" + curve +
            " }, { \"time\": 0.5, \"angle\": 15" + curve + " }, { \"time\": 1, \"angle\": 0 } ] }";
  return "{ \"bones\": [ " + bones + " ], \"slots\": [ " + slots +
         " ], \"ik\": [ { \"name\": \"reachl\", \"bones\": [ \"upperl\", \"lowerl\" ], \"target\": \"goall\" },"
         " { \"name\": \"reachr\", \"bones\": [ \"upperr\", \"lowerr\" ], \"target\": \"goalr\", \"bendPositive\": false } ],"
         " \"skins\": { \"default\": { " + skin + " } }, \"animations\": { \"idle\": { \"bones\": { " + keys + " } } } }";
}

// Gives the atlas page a plain white texture made in memory, so page.png need not exist. The 64 x
// 64 must agree with the page size in kAtlas.
bool WhitePage(skel::AtlasPage* page, void*) {
  std::vector<uint32_t> px(64 * 64, 0xFFFFFFFFu);
  page->texture = Texture_CreateFromPixels(64, 64, px.data(), px.size() * 4);
  return true;
}

// The poses are built on a pointer to sprite, so a scene must stay where it is. Members are
// destroyed in reverse order, which ends the poses before the sprite.
struct Scene {
  CSkeletonSprite sprite;
  std::vector<std::unique_ptr<CSkeletonInstance>> poses;
  std::string error;
  bool Make() {
    sprite.atlas = std::make_unique<skel::Atlas>();
    // The atlas comes first because the skeleton reader is given it; the - 1 leaves out the text's
    // closing zero.
    if (!skel::Atlas_Read(kAtlas, sizeof kAtlas - 1, sprite.atlas.get(), &error, WhitePage, nullptr)) return false;
    const std::string text = SkeletonText();
    sprite.data = skel::Json_ReadSkeleton(text.data(), text.size(), *sprite.atlas, &error);
    if (!sprite.data) return false;
    sprite.reader = true;
    // Guards the benchmark's size against edits to SkeletonText; the comma expression stores the
    // message and returns false.
    if (sprite.data->bones.size() != 30) return error = "not 30 bones", false;
    for (int i = 0; i < kPoses; ++i) poses.push_back(std::make_unique<CSkeletonInstance>(&sprite));
    return true;
  }
};

void Run(benchmark::State& state, bool draw) {
  // Has to come before the window is created. The last argument, 0, keeps a driver the caller has
  // already chosen.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!Window_Create(640, 480, "bench", 0) || !GraphicsDevice_Init()) {
    state.SkipWithError("no window or GL 3.3 device");
    return;
  }
  {
    // The inner block ends the scene, and with it the atlas whose page has a texture, before the
    // device is shut down.
    Scene scene;
    if (!scene.Make()) {
      state.SkipWithError(scene.error.c_str());
    } else {
      int frame = 0;
      for (auto _ : state) {
        ++frame;
        if (draw) {
          GraphicsDevice_StartFrame();
          Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
        }
        for (int i = 0; i < kPoses; ++i) {
          CSkeletonInstance& pose = *scene.poses[static_cast<size_t>(i)];
          // Adding i puts each pose at a different point of the animation. The grid is ten by ten:
          // pose 37 is in column 7, row 3, at x = 30 + 420 = 450 and y = 60 + 135 = 195.
          pose.Pose(frame + i, 30.0f + 60 * (i % 10), 60.0f + 45 * (i / 10), 1, 1, 0, nullptr);
          if (draw) pose.SendAttachments(0xFFFFFF, 1);
        }
        if (draw) GraphicsDevice_EndFrame(true);
      }
      state.counters["poses/s"] =
          benchmark::Counter(static_cast<double>(state.iterations()) * kPoses, benchmark::Counter::kIsRate);
    }
  }
  GraphicsDevice_Shutdown();
  Window_Destroy();
}

}  // namespace

static void BM_SkeletonsPosedAndDrawn(benchmark::State& state) { Run(state, true); }
static void BM_SkeletonsPosedOnly(benchmark::State& state) { Run(state, false); }
// Wall time is measured, so work done on other threads or waited for counts in the time and in the
// poses per second.
BENCHMARK(BM_SkeletonsPosedAndDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkeletonsPosedOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

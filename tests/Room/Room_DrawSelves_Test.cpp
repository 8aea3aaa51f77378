// The room's draw walk draws instances without a draw event through a run
// that keeps the sprite, frame, tint and turn of the one before. A room full
// of instances in a table of states (frames in and out of range, scales,
// mirrors, turns, tints, positions on and near pixel centres and off the
// target, missing and vector sprites, hidden instances, tiles and draw
// events between them, one event changing a later instance's sprite) is
// drawn with the run and without it, under several device states, and the
// batches, the pixels, the events and the counts must be the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_GUI.h"
#include "Room/Room_ViewDraw.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Object/Object_GameFixture.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"
#include "Sprite/Sprite_Draw.h"

namespace {

LinkTable s_runs;
enum : int32_t { PLAIN, DRAWN, NO_SPRITE };
enum : int32_t { SPR_RGB, SPR_BIG, SPR_QUARTERS, SPR_VECTOR, SPR_TEXELS };
CObjInstance* s_victim = nullptr;  // its sprite changes when an instance of DRAWN draws

// Draws itself a pixel to the right and gives the victim another sprite: the
// instances after it must see the change.
CVX_EVENT_IN(s_runs, objDrawn, Draw, 0) {
  CObjInstance* inst = *self;
  LogEvent(Tag("Draw", inst));
  SpriteDraw(Sprite_Data(inst->spriteIndex), 0, inst->x + 1.0f, inst->y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
  if (s_victim) s_victim->spriteIndex = SPR_TEXELS;
}

constexpr int kSide = 64;

vxbuilder::Image Pattern(int w, int h, uint32_t seed) {
  vxbuilder::Image im = vxbuilder::Image::Blank(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) + seed;
      const uint32_t rgba = ((x + y) % 3 == 0 ? 0xFF000000u : (v & 0xFF000000u)) | (v & 0x00FFFFFFu);
      std::memcpy(&im.rgba[(static_cast<size_t>(y) * w + x) * 4], &rgba, 4);
    }
  return im;
}

// One instance of the table.
struct State {
  int32_t object, sprite;
  float x, y, index, xscale, yscale, angle;
  uint32_t blend;
  float alpha, depth;
  bool visible;
};

// Positions: whole, quarters, the tie on a pixel centre, near ties, far off
// the target and across its edges.
constexpr float kFractions[] = {0.0f, 0.25f, 0.5f, 0.499f, 0.501f, 0.4999f, 0.75f, 0.99f, 0.50107f, 0.4985f};
constexpr float kIndices[] = {0, 1, 2.7f, -1, -4.5f, 5, 1e10f, 0.999f};
constexpr float kScales[] = {1, 1, 1, 2, -1, 0.5f, 1.5f, 0, 3, 1};
constexpr float kAngles[] = {0, 0, 0, 0, 90, 30, -0.0f, 360, 0, 180};
constexpr float kAlphas[] = {1, 1, 0.5f, 0, 2, 1};
constexpr uint32_t kBlends[] = {0xFFFFFF, 0xFFFFFF, 0x80C0FF, 0x000000};
constexpr float kDepths[] = {10, 10, 10, 5, 5, 0, 0, -3, -3, -3, -3};

std::vector<State> Table() {
  std::vector<State> t;
  for (int k = 0; k < 120; ++k) {
    State s{};
    s.object = k % 17 == 5 ? DRAWN : k % 29 == 7 ? NO_SPRITE : PLAIN;
    s.sprite = k % 13 == 3 ? SPR_VECTOR : k % 19 == 4 ? 99 : k % 7 == 1 ? SPR_QUARTERS : k % 11 == 2 ? SPR_BIG
               : k % 5 == 0 ? SPR_TEXELS : SPR_RGB;
    if (s.object == NO_SPRITE) s.sprite = -1;
    s.x = static_cast<float>((k * 13) % 80 - 10) + kFractions[k % 10];
    s.y = static_cast<float>((k * 29) % 80 - 10) + kFractions[(k * 3 + 1) % 10];
    if (k % 23 == 9) s.x = -1000.5f;  // culled
    s.index = kIndices[k % 8];
    s.xscale = kScales[k % 10];
    s.yscale = kScales[(k / 3) % 10];
    s.angle = kAngles[(k / 2) % 10];
    s.blend = kBlends[(k / 4) % 4];
    s.alpha = kAlphas[(k / 5) % 6];
    s.depth = kDepths[(k * 7) % 11];
    s.visible = k % 31 != 6;
    if (k % 3 == 0) {  // the common case: unscaled, unturned, clear of the pixel centres
      s.xscale = s.yscale = 1;
      s.angle = 0;
      s.x = std::floor(s.x) + 0.25f * static_cast<float>(k % 4);
      s.y = std::floor(s.y) + 0.125f * static_cast<float>(k % 7);
    }
    t.push_back(s);
  }
  return t;
}

struct Drawn {
  std::vector<uint8_t> batches;  // kind, stride, texture and vertices of every batch
  std::vector<uint32_t> pixels;
  std::vector<std::string> events;
  int64_t points = 0, drawCalls = 0;
};
Drawn* s_drawn = nullptr;

class RoomDrawSelvesTest : public GameFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window_Create(kSide, kSide, "draw runs test", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    vxbuilder::SpriteDef rgb;
    rgb.name = "sprRGB";
    rgb.frames = {Pattern(4, 4, 1), Pattern(4, 4, 2), Pattern(4, 4, 3)};
    g.sprites.push_back(rgb);
    vxbuilder::SpriteDef big;
    big.name = "sprBig";
    big.frames = {Pattern(32, 32, 4)};
    big.originX = big.originY = 16;
    g.sprites.push_back(big);
    vxbuilder::SpriteDef quarters;
    quarters.name = "sprQuarters";
    quarters.frames = {Pattern(8, 8, 5), Pattern(8, 8, 6)};
    quarters.originX = 4;
    quarters.originY = 3;
    g.sprites.push_back(quarters);
    vxbuilder::SpriteDef vector;
    vector.name = "sprVector";
    vector.width = vector.height = 16;
    vector.typeWord = 1;
    g.sprites.push_back(vector);
    vxbuilder::SpriteDef texels;
    texels.name = "sprTexels";
    texels.frames = {Pattern(5, 5, 7)};
    texels.originX = 2;
    g.sprites.push_back(texels);
    vxbuilder::BackgroundDef tiles;
    tiles.name = "bgTiles";
    tiles.image = Pattern(8, 8, 8);
    g.backgrounds.push_back(tiles);
    // With the parameter, one object has a draw event (so each instance is
    // asked for it); without, none has.
    AddObject(g, "objPlain", -1, {}, 2);
    if (GetParam())
      AddObject(g, "objDrawn", -1, {{8, 0}}, 2);
    else
      AddObject(g, "objDrawn", -1, {}, 2);
    AddObject(g, "objNone", -1, {}, 2);
    AddRoom(g, "rmRuns", {});
    vxbuilder::RoomDef& r = *g.rooms[0];
    r.width = r.height = kSide;
    r.colour = 0x203040;
    // Tiles between the instances' depths, one at a depth instances have.
    r.tiles = {{3, 4, 0, 0, 0, 8, 8, 7, 0, 1, 1, 0xFFFFFF, 1}, {20, 30, 0, 2, 2, 6, 6, 0, 0, 1, 1, 0x80FF80, 0.5f},
               {40, 8, 0, 0, 0, 8, 8, -3, 0, 2, 1, 0xFFFFFF, 1}};
    r.views.resize(8);
    r.views[0] = {true, 0, 0, 32, 32, 0, 0, kSide, kSide, 0, 0, -1, -1, -1};
    Start(g, s_runs);
    saved = RoomDraw_Hooks.drawSelves;
    for (const State& s : Table()) instances.push_back(Make(s.object, s.x, s.y));
    s_victim = instances[40];
    Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int kind, const GraphicsTexture* texture, int stride, const void* data, int count) {
      std::vector<uint8_t>& b = s_drawn->batches;
      const int64_t head[3] = {kind, stride, static_cast<int64_t>(reinterpret_cast<uintptr_t>(texture))};
      b.insert(b.end(), reinterpret_cast<const uint8_t*>(head), reinterpret_cast<const uint8_t*>(head + 3));
      b.insert(b.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + int64_t(stride) * count);
    });
  }
  void TearDown() override {
    Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
    s_victim = nullptr;
    Graphics_SetPointSprites(true);
    Graphics_EnableCornerId(false);
    Graphics_SetCullingOff(false);
    if (Graphics_3DMode) D3D_SetMode(false);
    GameFixture::TearDown();
    AppSurface_Reset();
    GUI_Reset();
    GraphicsDevice_Shutdown();
    Window_Destroy();
  }
  // Every instance as the table has it.
  void Reset() {
    const std::vector<State> table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
      const State& s = table[i];
      CObjInstance* inst = instances[i];
      inst->spriteIndex = s.sprite;
      inst->x = s.x;
      inst->y = s.y;
      inst->imageIndex = s.index;
      inst->imageXscale = s.xscale;
      inst->imageYscale = s.yscale;
      inst->imageAngle = s.angle;
      inst->imageBlend = s.blend;
      inst->imageAlpha = s.alpha;
      inst->visible = s.visible;
      Instance_SetDepth(inst, s.depth);
    }
    UpdateActiveLists();
  }
  Drawn DrawFrame(bool runs) {
    Drawn d;
    s_drawn = &d;
    Reset();
    EventLog().clear();
    RoomDraw_SetHook(&RoomDrawHooks::drawSelves, runs ? saved : nullptr);
    const int64_t points = Graphics_PointSpritesWritten, calls = Graphics_DrawCalls;
    EXPECT_TRUE(GraphicsDevice_StartFrame());
    Draw_Room();
    GraphicsFlush();
    int w = kSide, h = kSide;
    uint32_t* px = Graphics_ReadScreenPixels(kSide, kSide, 0, 0, &w, &h);
    if (px) d.pixels.assign(px, px + static_cast<size_t>(w) * h);
    MemoryManager_Free(px);
    GraphicsDevice_EndFrame(false);
    d.events = EventLog();
    d.points = Graphics_PointSpritesWritten - points;
    d.drawCalls = Graphics_DrawCalls - calls;
    RoomDraw_SetHook(&RoomDrawHooks::drawSelves, saved);
    s_drawn = nullptr;
    return d;
  }
  std::vector<CObjInstance*> instances;
  CObjInstance* (*saved)(CObjInstance*, const DrawRunBounds&, bool) = nullptr;
};

enum Look { PLAIN_2D, NO_POINTS, VIEW_SCALED, DEPTH_3D, NO_CULLING, CORNER_IDS, LOOK_COUNT };
const char* const kLooks[] = {"plain", "no points", "scaled view", "3D", "no culling", "corner ids"};

void SetLook(int look, bool on) {
  switch (look) {
    case NO_POINTS: Graphics_SetPointSprites(!on); break;
    case VIEW_SCALED: Run_Room->m_viewsEnabled = on; break;
    case DEPTH_3D: D3D_SetMode(on); break;
    case NO_CULLING: Graphics_SetCullingOff(on); break;
    case CORNER_IDS: Graphics_EnableCornerId(on); break;
    default: break;
  }
}

}  // namespace

TEST_P(RoomDrawSelvesTest, RunsDrawWhatEachInstanceDrawsAlone) {
  ASSERT_NE(saved, nullptr);
  for (int look = 0; look < LOOK_COUNT; ++look) {
    SCOPED_TRACE(kLooks[look]);
    SetLook(look, true);
    const Drawn alone = DrawFrame(false), run = DrawFrame(true);
    SetLook(look, false);
    ASSERT_FALSE(alone.pixels.empty());
    EXPECT_GT(alone.batches.size(), 1000u);
    EXPECT_TRUE(alone.batches == run.batches);
    int differ = 0, first = -1;
    for (size_t i = 0; i < alone.pixels.size() && i < run.pixels.size(); ++i)
      if (alone.pixels[i] != run.pixels[i] && differ++ == 0) first = static_cast<int>(i);
    EXPECT_EQ(differ, 0) << "first at (" << first % kSide << ", " << first / kSide << ")";
    EXPECT_EQ(alone.events, run.events);
    EXPECT_EQ(alone.points, run.points);
    EXPECT_EQ(alone.drawCalls, run.drawCalls);
    if (GetParam()) {
      EXPECT_FALSE(alone.events.empty());
    }
    if (look == PLAIN_2D) {
      EXPECT_GT(run.points, 12);  // the table has points to make
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DrawEvents, RoomDrawSelvesTest, testing::Bool());

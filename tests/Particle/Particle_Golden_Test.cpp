// On the device: each ready-made effect kind against a golden image
// (tests/Particle/golden; VX_UPDATE_GOLDEN=1 rewrites them), and particle
// systems interleaved by depth with a room's instances.
#include <functional>
#include <string>

#include "Base/Base_Random.h"
#include "Graphics/Graphics_RoomFake.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Draws particles on the device and judges the pixels read back from the screen. One test steps
// each effect and compares it with a golden image; the other draws a whole room and checks single
// pixels where systems and instances overlap. The shape textures are made once the device fixture
// is up and destroyed before it goes down. The room is a member of the fixture, so Run_Room must
// stop pointing at it before the fixture ends.
class ParticleGolden : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Particle_Free();
    Effect_Reset();
    Particle_CreateShapeTextures();
    Random_Seed(2026);
    savedRoom = Run_Room;
    room.m_width = kWidth;
    room.m_height = kHeight;
    room.m_speed = 30;
    Run_SetRoom(&room);
  }
  void TearDown() override {
    Run_SetRoom(savedRoom);
    Particle_Free();
    Effect_Reset();
    Particle_DestroyShapeTextures();
    GraphicsDeviceTest::TearDown();
  }
  CGameRoom room;
  CGameRoom* savedRoom = nullptr;
};

struct EffectCase {
  int kind;
  const char* name;
  int size;
  int steps;
  uint32_t colour;
};

TEST_F(ParticleGolden, EachEffectKindDrawsItsPicture) {
  const EffectCase cases[] = {
      {EF_EXPLOSION, "explosion", 0, 4, 0x2080FF}, {EF_RING, "ring", 0, 5, 0xFFC040},
      {EF_ELLIPSE, "ellipse", 0, 4, 0x40FF40},     {EF_FIREWORK, "firework", 0, 6, 0x4040FF},
      {EF_SMOKE, "smoke", 1, 3, 0xC0C0C0},         {EF_SMOKEUP, "smokeup", 0, 3, 0xC0C0C0},
      {EF_STAR, "star", 1, 2, 0x00FFFF},           {EF_SPARK, "spark", 1, 2, 0xFFFFFF},
      {EF_FLARE, "flare", 1, 2, 0x80FFFF},         {EF_CLOUD, "cloud", 0, 50, 0xFFFFFF},
      {EF_RAIN, "rain", 2, 6, 0xFFFFFF},           {EF_SNOW, "snow", 2, 15, 0xFFFFFF},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Effect_Clear();
    // Seeding again for each kind keeps its picture independent of the cases before it, so adding
    // or moving a case leaves the other golden images valid.
    Random_Seed(2026);
    Effect_Create(true, c.kind, 32, 32, c.size, c.colour);
    // Rain and snow fall over the room: made every step, as games make them.
    const bool weather = c.kind == EF_RAIN || c.kind == EF_SNOW;
    // Weather is made once before the loop and once per step, so rain with 6 steps is made 7
    // times, 9 drops each time.
    for (int i = 0; i < c.steps; ++i) {
      ParticleSystem_UpdateAll();
      if (weather) Effect_Create(true, c.kind, 32, 32, c.size, c.colour);
    }
    // If every particle had died by now the picture would be black, and a rewritten golden image
    // would record that without complaint.
    ASSERT_GT(ParticleSystem_Count(Effect_BelowSystem()), 0);
    BeginBlackFrame();
    ParticleSystem_Draw(Effect_BelowSystem());
    // The order matters: flush the drawing, read the screen, and only then end the frame.
    GraphicsFlush();
    const std::vector<uint32_t> s = ReadScreen();
    GraphicsDevice_EndFrame(false);
    ExpectMatchesGolden(std::string("effect_") + c.name, s, kWidth, kHeight, 3, "Particle/golden");
  }
}

// Script colours (red in the low byte).
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF, kMagenta = 0xFF00FF;

// Makes a solid rectangle from the white texture tinted with the colour, so the fake instances
// need no sprites.
void Fill(float x, float y, float w, float h, uint32_t colour) {
  Texture_DrawExt(Graphics_WhiteTextureIndex, 0, 0, x, y, w, h, 0, colour, 1.0f);
}

TEST_F(ParticleGolden, SystemsDrawAmongInstancesByDepth) {
  FakeRoom fake;
  fake.info.width = kWidth;
  fake.info.height = kHeight;
  auto draws = [](std::function<void()> f) { return std::vector<std::pair<int, std::function<void()>>>{{0, f}}; };
  // Instance depths 10, 0 and -10 alternate with system depths 5 and -5. Drawing all systems
  // before or after all instances would therefore get at least one of the pixels below wrong.
  fake.instances = {
      {"A", 10, true, draws([] { Fill(0, 0, 64, 64, kRed); }), nullptr},
      {"B", 0, true, draws([] { Fill(20, 20, 8, 8, kBlue); }), nullptr},
      {"C", -10, true, draws([] { Fill(44, 44, 4, 4, kMagenta); }), nullptr},
  };
  fake.Install();
  // Nothing here draws the two systems by hand; Draw_TheRoom reaches them through these hooks.
  Particle_InstallDrawHooks();
  // A solid 16 x 16 square at depth 5 and another at -5.
  const int32_t t = ParticleType_Create();
  ParticleType_Shape(t, PT_SHAPE_SQUARE);
  ParticleType_Size(t, 0.25f, 0.25f, 0, 0);
  const int32_t mid = ParticleSystem_Create(), front = ParticleSystem_Create();
  ParticleSystem_Depth(mid, 5);
  ParticleSystem_Depth(front, -5);
  // The square is centred on its point, so this one covers 8 to 24 and the next 32 to 48. That
  // overlaps B at (22, 22) and C at (45, 45).
  ParticleSystem_CreateParticlesColour(mid, 16, 16, t, kGreen, 1);
  ParticleSystem_CreateParticlesColour(front, 40, 40, t, kYellow, 1);

  BeginBlackFrame();
  Draw_TheRoom(-1);
  GraphicsFlush();
  const std::vector<uint32_t> s = ReadScreen();
  GraphicsDevice_EndFrame(false);
  // Pixels read back hold red in the high colour byte, so kRed, 0x0000FF, returns as 0xFFFF0000
  // with full alpha.
  EXPECT_EQ(Pixel(s, 2, 2), 0xFFFF0000u);    // A alone
  EXPECT_EQ(Pixel(s, 10, 10), 0xFF00FF00u);  // the depth-5 system over A
  EXPECT_EQ(Pixel(s, 22, 22), 0xFF0000FFu);  // B over it
  EXPECT_EQ(Pixel(s, 36, 36), 0xFFFFFF00u);  // the depth -5 system over B's depth
  EXPECT_EQ(Pixel(s, 45, 45), 0xFFFF00FFu);  // C over it
  EXPECT_EQ(fake.Log(), "A0 B0 C0");
}

}  // namespace

// Golden images of the effects over the stage's colour: a hit effect, a smoke
// puff, a trail and the motion blur (VX_UPDATE_GOLDEN=1 rewrites them in
// tests/Game/golden).
#include <cmath>

#include "Game/Effects_TestSupport.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

void cvx_Object_objParticleEmitter_Draw_0(CObjInstance** self, CObjInstance** other);

namespace {

using namespace cvx;
using namespace game;

constexpr int kSize = 160;

class EffectsGoldenTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    StartGame();
  }
  void Expect(const char* name, const std::vector<uint32_t>& pixels) {
    ExpectMatchesGolden(name, pixels, kSize, kSize, 3, "Game/golden");
  }
};

TEST_F(EffectsGoldenTest, HitEffect) {
  Run(cvx_Script_CommonAttackHitEffect, 80, 80);
  ASSERT_TRUE(Step(5));
  Expect("hit_effect", Snapshot(kSize, kSize, [&] {
           for (CObjInstance* g : Instances(object::objParticleEmitter)) {
             CObjInstance* self = g;
             CObjInstance* other = g;
             cvx_Object_objParticleEmitter_Draw_0(&self, &other);
           }
         }));
  EXPECT_EQ(errors, "");
}

TEST_F(EffectsGoldenTest, SmokePuff) {
  CObjInstance* puff = Instance_Find(int32_t(Create(80, 84, object::objSmoke)));
  Var(puff, vxv_vspeed) = -1;
  ASSERT_TRUE(Step(4));
  Expect("smoke_puff", Snapshot(kSize, kSize, [&] {
           CObjInstance* self = puff;
           CObjInstance* other = puff;
           Builtin(&self, &other, vxf_draw_self);
         }));
  EXPECT_EQ(errors, "");
}

// A magic bullet's trail: length 16 along a wave, the bullet's settings.
TEST_F(EffectsGoldenTest, Trail) {
  Run(cvx_Script_trail_init);
  for (int k = 0; k <= 20; ++k) {
    Var(caller, vxv_x) = 10 + 7 * k;
    Var(caller, vxv_y) = 80 + 40 * std::sin(k * 0.35);
    Run(cvx_Script_trail_calculate, 16);
  }
  Expect("trail", Snapshot(kSize, kSize, [&] {
           CObjInstance* self = caller;
           CObjInstance* other = caller;
           Builtin(&self, &other, vxf_draw_set_blend_mode, 1);
           Run(cvx_Script_draw_trail_ext, 32, 16777215, sprite::sprNemMiniLaser, 0, 1);
           Builtin(&self, &other, vxf_draw_set_blend_mode, 0);
         }));
  EXPECT_EQ(errors, "");
}

// A slash blurred along a movement and a turn, beside a ring blurred along
// a movement only.
TEST_F(EffectsGoldenTest, MotionBlur) {
  Expect("motion_blur", Snapshot(kSize, kSize, [&] {
           Run(cvx_Script_draw_sprite_blur, sprite::sprSlash, 0, 70, 70, 0.8, 0.8, 0, 16777215, 1, 30, 200, 60);
           Run(cvx_Script_draw_sprite_blur, sprite::sprRing, 0, 110, 120, 0.4, 0.4, 0, 4235519, 1, 40, 180, 0);
         }));
  EXPECT_EQ(errors, "");
}

}  // namespace

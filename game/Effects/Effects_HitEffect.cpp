// The flash where a blow lands: a growing, fading ring and a spray of small
// sparks, two particle groups at the attacker's depth.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

// CommonAttackHitEffect(x, y)
CVX_SCRIPT(CommonAttackHitEffect) {
  const Local x = Argument(argc, args, 0), y = Argument(argc, args, 1);
  const double depth = Num(Var(*self, vxv_depth));
  const double none = c_NULL;

  // Three copies start at the same spot, each with its own life of 5 to 20 steps, so they grow and
  // fade at different rates.
  Local ring = Call(cvx_Script_createParticle, self, other, x, y, sprite::sprRing, 3, 5, 20);
  Call(cvx_Script_setParticleSpeedAndDirection, self, other, ring, 0, 0, 0, 0);
  // The c_NULL in the y places makes each particle use its x scale on both axes. The factor set
  // next runs from 1 towards 2, so a ring picked at 0.5 grows from 0.5 towards 1.
  Call(cvx_Script_setParticleScale, self, other, ring, 0.5, 0.6, none, none);
  Call(cvx_Script_setParticleScaleDiff, self, other, ring, 1, 2);
  Call(cvx_Script_setParticleBlend, self, other, ring, vxc_c_white, 4235519, 1);
  Call(cvx_Script_setParticleAlpha, self, other, ring, 1, 0);
  // createParticle gives the group no depth of its own, so the attacker's is set from outside.
  VarOf(Tgt(ring), vxv_depth) = depth;

  Local sparks = Call(cvx_Script_createParticle, self, other, x, y, sprite::sprParticleLight, 40, 10, 20);
  Call(cvx_Script_setParticleSpeedAndDirection, self, other, sparks, 5, 10, 0, 360);
  Call(cvx_Script_setParticleScale, self, other, sparks, 0.02, 0.1, none, none);
  Call(cvx_Script_setParticleBlend, self, other, sparks, 255, 65535, 1);
  Call(cvx_Script_setParticleAlpha, self, other, sparks, 1, 0);
  Call(cvx_Script_setParticleScaleDiff, self, other, sparks, 1, 0);
  VarOf(Tgt(sparks), vxv_depth) = depth;
  return res;
}

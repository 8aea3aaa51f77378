// Drawing particle systems: shapes go straight into the vertex batch as two
// textured triangles each (one batch for a run of one shape and one blend
// mode), sprites through the sprite draw; and the three depth operations
// through which the room draw interleaves systems with instances and tiles.
#include <cmath>
#include <cstdint>

#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Particle/Particle_Core.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Main.h"

namespace {
inline float F(double d) { return static_cast<float>(d); }
// Serves as the starting value and as the answer "no system found" in the two depth searches, so a
// system at this depth or lower is not found by them.
constexpr float kNoDepth = -1e9f;

// The shapes' textures live with the device, from start-up to shutdown: a
// restart keeps them.
struct Kept {
  GraphicsTexture* shapeTextures[PT_SHAPE_COUNT] = {};
};
Kept kept;

// A triangle wave from -1 through 1 over 16 steps.
float DrawWiggle(int64_t phase) {
  int64_t m = phase % 16;
  // The remainder takes the sign of the phase, so a negative one is moved up into 0 to 15.
  if (m < 0) m += 16;
  const float w = F(static_cast<double>(m) * 0.25);
  // Phase 0 gives -1, phase 4 gives 0, phase 8 gives the peak of 1, and phase 12 folds 3 back to 1
  // and gives 0.
  return (w > 2.0f ? 4.0f - w : w) - 1.0f;
}

void PutShape(const Particle& p, const ParticleType& t, float ox, float oy, float angle, float size) {
  Vertex24* v = static_cast<Vertex24*>(VertexBatch_AllocQuads(kept.shapeTextures[t.shape], 24, 1));
  // Without room in the batch the shape is skipped and the particle itself is unaffected.
  if (!v) return;
  // The centre drops its fraction towards zero (10.7 becomes 10, -3.7 becomes -3), while the
  // corner offsets added later keep theirs.
  const float X = F(std::trunc(static_cast<double>(p.x) + ox));
  const float Y = F(std::trunc(static_cast<double>(p.y) + oy));
  const float sx = F(static_cast<double>(t.xScale) * size), sy = F(static_cast<double>(t.yScale) * size);
  // At scale 1 and size 1 the quad reaches 32 units each way from the centre, 64 across.
  const float l = -32.0f * sx, r = 32.0f * sx, top = -32.0f * sy, bottom = 32.0f * sy;
  const float z = Graphics_Depth2D;
  const uint32_t c = Colour_MakeARGB(p.colour, Colour_AlphaToByte(p.alpha));
  float cx[4] = {l, r, r, l}, cy[4] = {top, top, bottom, bottom};
  // Next to no rotation leaves the corners as they are and saves the sine and cosine.
  if (!(std::fabs(angle) < 0.01f)) {
    const float rad = F(angle * 0.01745329238474369);
    const float S = std::sin(rad), C = std::cos(rad);
    for (int k = 0; k < 4; ++k) {
      // Both coordinates are copied first because cx[k] is overwritten before cy[k] is worked out
      // from it. Y grows downwards, so a positive angle turns counter-clockwise: at 90 degrees the
      // offset (32, 0) becomes (0, -32).
      const float dx = cx[k], dy = cy[k];
      cx[k] = C * dx + S * dy;
      cy[k] = -S * dx + C * dy;
    }
  }
  // Left top, right top, right bottom, left bottom.
  static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
  for (int n = 0; n < 4; ++n) v[n] = Vertex24{X + cx[n], Y + cy[n], z, c, kU[n], kV[n]};
}
}  // namespace

void Particle_CreateShapeTextures() {
  for (int k = 0; k < PT_SHAPE_COUNT; ++k)
    if (!kept.shapeTextures[k]) kept.shapeTextures[k] = Texture_CreateEmbedded(k + 1);
}

void Particle_DestroyShapeTextures() {
  for (GraphicsTexture*& tex : kept.shapeTextures) {
    if (tex) Texture_Destroy(tex);
    tex = nullptr;
  }
}

void ParticleSystem_Draw(int32_t system) {
  const ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps) return;
  // Read before and written back after the particles, so that a change made while drawing does not
  // outlast this call.
  const bool interpolation = Graphics_GetInterpolation();
  // Backwards, five particles run from index 4 down to the end mark -1. With no particles first
  // equals end either way, and the loop does not start.
  if (ps->oldToNew)
    ParticleSystem_DrawParticles(system, 0, ps->particleCount, 1);
  else
    ParticleSystem_DrawParticles(system, ps->particleCount - 1, -1, -1);
  Graphics_SetInterpolation(interpolation);
}

void ParticleSystem_DrawParticles(int32_t system, int32_t first, int32_t end, int32_t step) {
  const ParticleSystem* ps = ParticleSystem_Get(system);
  if (!ps || (step != 1 && step != -1)) return;
  const float ox = ps->x, oy = ps->y;
  bool additive = false;
  int32_t lastType = -1;
  const ParticleType* t = nullptr;
  // The end is exclusive, and the index is also checked against the table, so a caller's range may
  // overshoot without reading outside the particles.
  for (int32_t i = first; i != end && i >= 0 && i < ps->particleCount; i += step) {
    const Particle& p = ps->particles[i];
    // Ends the whole run, not just this particle. Below this point life is at least 1, which the
    // stretched animation needs as its divisor.
    if (p.life < 1) break;
    // The type is looked up again when the number changes, so neighbours of one type share a
    // lookup. A null result is remembered too.
    if (p.type != lastType) {
      lastType = p.type;
      t = ParticleType_Get(p.type);
    }
    if (!t) continue;  // its type was destroyed; the next update removes it
    const CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Data(t->sprite) : nullptr;
    int frame = 0;
    if (sprite) {
      const int32_t frames = sprite->m_frameCount;
      if (frames < 1) break;
      // Stretching spreads the frames over the life: 8 frames at age 15 of 30 give frame 4, plus
      // the start frame. The product is taken in 64 bits, and the result is not wrapped to the
      // frame count here.
      if (!t->animate)
        frame = p.startFrame;
      else if (t->stretch)
        frame = static_cast<int>(static_cast<int64_t>(frames) * p.age / p.life + p.startFrame);
      else
        frame = static_cast<int>(static_cast<int64_t>(p.startFrame) + p.age);
    } else if (t->shape < 0 || t->shape >= PT_SHAPE_COUNT) {
      // PutShape indexes the texture table with the shape unchecked, so this test has to come
      // before it.
      break;
    }
    float angle = p.orientation, size = p.size;
    if (t->orientationRelative) angle = F(static_cast<double>(angle) + p.direction);
    // The angle's wave uses twice the seed and the size's wave uses it once, so the two usually
    // differ in phase: at age 0 and seed 4 the size wave stands at 0 and the angle wave at 1. Both
    // change local copies, not the particle.
    if (t->orientationWiggle != 0.0f)
      angle = F(static_cast<double>(angle) +
                static_cast<double>(t->orientationWiggle) * DrawWiggle(p.age + 2 * static_cast<int64_t>(p.seed)));
    if (t->sizeWiggle != 0.0f)
      size = F(static_cast<double>(size) +
               static_cast<double>(t->sizeWiggle) * DrawWiggle(p.age + static_cast<int64_t>(p.seed)));
    // The blend mode is set on a change alone, to keep runs of one mode together. The walk starts
    // out assuming mode 0.
    if (t->additive != additive) {
      additive = t->additive;
      Graphics_SetBlendMode(additive ? 1 : 0);
    }
    if (sprite)
      SpriteDraw(sprite, frame, F(static_cast<double>(p.x) + ox), F(static_cast<double>(p.y) + oy),
                 F(static_cast<double>(t->xScale) * size), F(static_cast<double>(t->yScale) * size), angle,
                 p.colour, p.alpha);
    else
      PutShape(p, *t, ox, oy, angle, size);
  }
  // Reached by the early breaks as well, so additive blending does not leak into what is drawn
  // next.
  Graphics_SetBlendMode(0);
}

float ParticleSystem_MaxDepth() {
  float best = kNoDepth;
  for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
    const ParticleSystem* ps = ParticleSystem_Get(i);
    if (ps && ps->automaticDraw && ps->depth > best) best = ps->depth;
  }
  return best;
}

// Strictly below, so feeding the answer back in steps down through the depths: with systems at
// 100, 0 and -50, 100 leads to 0, 0 to -50, and -50 to kNoDepth.
float ParticleSystem_NextDepthBelow(float depth) {
  float best = kNoDepth;
  for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
    const ParticleSystem* ps = ParticleSystem_Get(i);
    if (ps && ps->automaticDraw && ps->depth > best && ps->depth < depth) best = ps->depth;
  }
  return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
  for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
    const ParticleSystem* ps = ParticleSystem_Get(i);
    // Depths count as equal when less than 0.01 apart. Systems sharing a depth are drawn in index
    // order.
    if (ps && ps->automaticDraw && std::fabs(F(static_cast<double>(ps->depth) - depth)) < 0.01f)
      ParticleSystem_Draw(i);
  }
}

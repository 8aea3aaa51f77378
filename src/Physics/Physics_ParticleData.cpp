// Particle records into buffers, and particles drawn with a sprite frame
// as textured quads in one reservation of the vertex batch.
#include <cmath>

#include "Buffer/Buffer_Class.h"
#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Physics/Physics_ParticleWorld.h"
#include "Physics/Physics_Particles.h"
#include "Physics/Physics_World.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Copies the particle layer's per-particle arrays out in two ways: as packed records into a
// buffer, and as textured quads into the vertex batch. The layer works in metres, so both paths
// multiply by the reciprocal of the world's scale to get pixels. The group writer looks up a
// slot's index range and hands it to the range writer. The two public draw calls differ only in
// the Look they pass to one shared routine, which filters, reserves and fills.
float Inverse(const CPhysicsWorld* w) { return float(1.0 / double(w->scale)); }

void Put(IBuffer* b, int type, double v) {
  ScriptValue value = Value_MakeReal(v);
  b->Write(type, &value);
}

}  // namespace

// Records have no header or padding of their own: the chosen fields follow each other in flag
// order, so flags of 2 | 8 give three values per particle: x, y, colour.
void PhysicsWorld_WriteParticleData(CPhysicsWorld* w, IBuffer* buffer, uint32_t flags, int32_t start, int32_t end) {
  PhysicsParticleSystem* s = PhysicsParticles_Of(w);
  const int32_t n = s->Count();
  // end is exclusive and may equal n, but start must name an existing particle. With 10 particles,
  // 0 to 10 is accepted and 10 to 10 is refused.
  if (start < 0 || start >= n || end < start || end > n) return;
  // Read before the first write so it can be restored at the end. A caller writing two ranges in a
  // row must move the cursor itself, or the second overlays the first.
  const int32_t cursor = buffer->Seek(1, 0);
  const float inv = Inverse(w);
  for (int32_t i = start; i < end; ++i) {
    const size_t k = size_t(i);
    if (flags & 1) Put(buffer, BUFFER_U32, s->m_flags[k]);
    if (flags & 2) {
      Put(buffer, BUFFER_F32, Physics_Mul(s->m_position[k].x, inv));
      Put(buffer, BUFFER_F32, Physics_Mul(s->m_position[k].y, inv));
    }
    if (flags & 4) {
      Put(buffer, BUFFER_F32, Physics_Mul(s->m_velocity[k].x, inv));
      Put(buffer, BUFFER_F32, Physics_Mul(s->m_velocity[k].y, inv));
    }
    if (flags & 8) {
      const uint32_t c = s->m_colour[k];
      const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF, a = c >> 24;
      // Red and blue change places: 0x80332211 in the layer is written as 0x80112233.
      Put(buffer, BUFFER_U32, double(a << 24 | r << 16 | g << 8 | b));
    }
    if (flags & 16) Put(buffer, BUFFER_S32, s->m_category[k]);
  }
  buffer->Seek(0, cursor);
}

void PhysicsWorld_GetParticleGroupData(CPhysicsWorld* w, int32_t g, IBuffer* buffer, uint32_t flags) {
  PhysicsParticleSystem* s = PhysicsParticles_Of(w);
  if (g < 0 || size_t(g) >= s->slots.size() || !s->slots[size_t(g)]) return;
  const PhysicsParticleGroup* pg = s->slots[size_t(g)];
  PhysicsWorld_WriteParticleData(w, buffer, flags, pg->first, pg->last);
}

namespace {

// With ext false the scales, angle and argb are ignored and each particle shows its own colour;
// with ext true argb colours them all.
struct Look {
  bool ext;
  float xscale, yscale, angle;
  uint32_t argb;
};

void Draw(CPhysicsWorld* w, uint32_t mask, int32_t category, int32_t sprite, int32_t image, const Look& look) {
  CSprite* spr = Sprite_Data(sprite);
  if (!spr || !spr->m_frameEntries || spr->m_frameCount <= 0) return;
  // A frame outside the sprite wraps round its frames.
  int32_t frame = image % spr->m_frameCount;
  // The remainder keeps the sign of image: with 4 frames, -1 gives -1 and becomes 3.
  if (frame < 0) frame += spr->m_frameCount;
  TPageEntry* e = spr->m_frameEntries[frame];
  if (!e || !Texture_Exists(e->tp)) return;
  const TextureEntry* tex = Texture_GetEntry(e->tp);
  PhysicsParticleSystem* s = PhysicsParticles_Of(w);
  auto passes = [&](size_t i) {
    // A particle without flags passes whatever the mask, so a mask of 0 draws just those. Category
    // 0 accepts every category.
    return (s->m_flags[i] == 0 || (s->m_flags[i] & mask) != 0) && (category == 0 || s->m_category[i] == category);
  };
  int32_t passing = 0;
  for (int32_t i = 0; i < s->Count(); ++i) passing += passes(size_t(i));
  if (passing == 0) return;
  // This changes the sprite's own entry, not a copy, so the 1 remains after the call.
  if (e->cropWidth == 0) e->cropWidth = 1;
  if (e->cropHeight == 0) e->cropHeight = 1;
  const float ox = float(e->xoffset - spr->m_originX), oy = float(e->yoffset - spr->m_originY);
  float L = ox, T = oy, R = L + e->cropWidth, B = T + e->cropHeight;
  if (look.ext) {
    L = float(double(ox) * look.xscale);
    T = float(double(oy) * look.yscale);
    // Scaling is about the sprite's origin: ox of -6 and a width of 12 at xscale 2 span -12 to 12.
    // A negative scale mirrors the quad.
    R = float(double(L) + double(look.xscale) * e->cropWidth);
    B = float(double(T) + double(look.yscale) * e->cropHeight);
  }
  // The fill loop repeats the test used for counting, so it writes exactly the number of vertices
  // reserved here. Changing one test without the other would overrun or underfill the batch.
  auto* v = static_cast<Vertex24*>(Graphics_AllocVerts(PRIM_TRIANGLELIST, tex->texture, 24, 6 * passing));
  if (!v) return;
  const float u0 = float(double(e->x) * tex->uScale), u1 = float(double(e->x + e->w) * tex->uScale);
  const float v0 = float(double(e->y) * tex->vScale), v1 = float(double(e->y + e->h) * tex->vScale);
  const bool turned = look.ext && !(std::fabs(look.angle) < 0.001f);
  const float c = float(std::cos(look.angle)), sn = float(std::sin(look.angle));
  const float inv = Inverse(w), z = Graphics_Depth2D;
  const float cx[4] = {L, R, R, L}, cy[4] = {T, T, B, B}, cu[4] = {u0, u1, u1, u0}, cv[4] = {v0, v0, v1, v1};
  // Corners run top left, top right, bottom right, bottom left; the two triangles share the
  // diagonal from 0 to 2.
  static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
  for (int32_t i = 0; i < s->Count(); ++i) {
    if (!passes(size_t(i))) continue;
    const float px = Physics_Mul(s->m_position[size_t(i)].x, inv), py = Physics_Mul(s->m_position[size_t(i)].y, inv);
    uint32_t argb = look.argb;
    if (!look.ext) {
      const uint32_t col = s->m_colour[size_t(i)];
      const uint32_t a = col >> 24;
      uint32_t alpha = uint32_t(float(float(a) / 255.0f) * 255.0f);
      if (alpha > 255) alpha = 255;
      argb = alpha << 24 | (col & 0xFF) << 16 | ((col >> 8) & 0xFF) << 8 | ((col >> 16) & 0xFF);
    }
    for (int k = 0; k < 6; ++k) {
      const int n = kCorner[k];
      float x, y;
      if (turned) {
        // The angle is in radians. At pi/2 the offset (10, 0) becomes (0, -10), a
        // counter-clockwise turn where y points down.
        x = float(double(px) + double(cx[n] * c) + double(cy[n] * sn));
        y = float(double(py) - double(cx[n] * sn) + double(cy[n] * c));
      } else {
        x = float(double(px) + cx[n]);
        y = float(double(py) + cy[n]);
      }
      *v++ = Vertex24{x, y, z, argb, cu[n], cv[n]};
    }
  }
}

}  // namespace

void PhysicsWorld_DrawParticles(CPhysicsWorld* w, uint32_t mask, int32_t category, int32_t sprite, int32_t image) {
  Draw(w, mask, category, sprite, image, Look{false, 1, 1, 0, 0});
}

void PhysicsWorld_DrawParticlesExt(CPhysicsWorld* w, uint32_t mask, int32_t category, int32_t sprite,
                                   int32_t image, float xscale, float yscale, float angle, int32_t colour,
                                   float alpha) {
  double a = std::trunc(double(alpha) * 255.0);
  // The negated test also catches NaN, which a plain a < 0 would let through to the integer cast.
  if (!(a >= 0)) a = 0;
  if (a > 255) a = 255;
  const uint32_t col = uint32_t(colour);
  const uint32_t argb = uint32_t(a) << 24 | (col & 0xFF) << 16 | ((col >> 8) & 0xFF) << 8 | ((col >> 16) & 0xFF);
  Draw(w, mask, category, sprite, image, Look{true, xscale, yscale, angle, argb});
}

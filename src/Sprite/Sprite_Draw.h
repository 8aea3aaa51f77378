#pragma once
// Sprite drawing: one frame of a sprite put into the vertex batch through the
// texture-page drawers (sprites with page entries) or the whole-texture
// drawers (frames drawn from their own texture). Vector and skeleton sprites
// go to their own code (none yet: they draw nothing).
//
// Every operation takes the frame modulo the frame count (-1 is the last
// frame) and draws nothing for a sprite without frames. Positions and sizes
// are room pixels, angles degrees counter-clockwise, colours script colours
// (red in the low byte), alpha 0..1. When a drawer refuses (no entry, no such
// texture, a scale it does not take) the debug console gets "Error
// attempting to draw sprite <name>" and nothing else happens.
//
// The part, general, stretched, tiled and four-corner forms are methods of
// CSprite (Sprite_Class.h).
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_TPage.h"

class CSprite;
struct GraphicsTexture;

// The general draw: the frame placed with its origin at (x, y), scaled,
// turned and tinted. Culled against the visible rectangle (a square of half
// side max radius x the larger scale around (x, y)) unless 3D drawing or
// culling-off is on, or the sprite is a skeleton.
void SpriteDraw(const CSprite* sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha);
// The plain draw: unscaled, unturned, in white with the current draw alpha.
// Culled by the max radius unless a surface is the target, culling is off,
// or the sprite is a skeleton.
void SpriteDrawSimple(const CSprite* sprite, int frame, float x, float y);

// What a sub-image argument means to the drawing built-ins: its floor, or,
// when that is below 0, the floor of the calling instance's image_index.
int Sprite_SubImage(double subimage, float imageIndex);

// SpriteDraw for many sprites one after another (the room's default draw of
// its instances): each drawn exactly as SpriteDraw draws it, while what
// neighbours mostly share is worked out once and kept: the frame (its page
// entry's sides, texture and texture coordinates), the cull reach of the
// scale, the tint and the turn. What it keeps is read from the sprite, page
// and texture tables, so a run must not outlive a change to them: it lives
// while no code runs. Sprites of one frame are written to the batch a row at
// a time: Flush before anything else draws.
class SpriteDrawRun {
 public:
  SpriteDrawRun() = default;
  SpriteDrawRun(const SpriteDrawRun&) = delete;
  SpriteDrawRun& operator=(const SpriteDrawRun&) = delete;
  ~SpriteDrawRun() { Flush(); }

  // Draws as SpriteDraw would, or answers false, having drawn nothing (and
  // flushed), for what it leaves to SpriteDraw: no sprite, no frames, a
  // vector or skeleton sprite, frames drawn from whole textures, a frame
  // without entry or texture (whose error report SpriteDraw writes).
  __attribute__((always_inline)) bool Draw(const CSprite* sprite, int frame, float x, float y, float xscale,
                                           float yscale, float angle, uint32_t colour, float alpha) {
    if (sprite != m_sprite || frame != m_frame) [[unlikely]] {
      if (!Prepare(sprite, frame)) return false;
    }
    if (!Graphics_3DMode && !Graphics_CullingOff) {
      if (!m_reachKnown || Bits(xscale) != m_reachXscale || Bits(yscale) != m_reachYscale) [[unlikely]]
        Reach(xscale, yscale);
      if (!m_rectKnown || Graphics_VisibleRect.dirty) [[unlikely]]
        LearnRect();
      // MeetsVisibleRect's test, x and y side by side: the reach at least
      // (left - x, top - y) and (x - right, y - bottom).
      const __m128d at = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, y, x)), reach = _mm_set1_pd(m_reach);
      const __m128d meets = _mm_and_pd(_mm_cmpge_pd(reach, _mm_sub_pd(m_rectLow, at)),
                                       _mm_cmpge_pd(reach, _mm_sub_pd(at, m_rectHigh)));
      if (_mm_movemask_pd(meets) != 3) return true;
    }
    if (colour != m_tintColour || Bits(alpha) != m_tintAlpha) [[unlikely]]
      Tint(colour, alpha);
    if (Bits(angle) != m_turnAngle) [[unlikely]]
      Turn(angle);
    SpriteCorners& s = m_row[m_rowCount++];
    TPage_Corners(m_left, m_right, m_top, m_bottom, x, y, xscale, yscale, m_turn, s.p);
    s.colour = m_argb;
    // The batch takes each sprite's depth as it is written: in 3D, at once.
    if (m_rowCount == kRow || Graphics_3DMode) Flush();
    return true;
  }
  // Writes the sprites drawn so far into the batch.
  void Flush() {
    if (m_rowCount > 0) VertexBatch_WriteSprites(m_texture, m_u0, m_v0, m_u1, m_v1, m_row, m_rowCount);
    m_rowCount = 0;
  }
  // Flushes and forgets everything kept (after something else drew).
  void Forget() {
    Flush();
    m_sprite = nullptr;
    m_reachKnown = false;
    m_rectKnown = false;
  }

 private:
  static constexpr int kRow = 64;
  static uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  }
  bool Prepare(const CSprite* sprite, int frame);
  void Reach(float xscale, float yscale);
  void Tint(uint32_t colour, float alpha);
  void Turn(float angle);
  void LearnRect();

  const CSprite* m_sprite = nullptr;
  int m_frame = 0;
  GraphicsTexture* m_texture = nullptr;
  float m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;  // the target rectangle less the origin
  float m_u0 = 0, m_v0 = 0, m_u1 = 0, m_v1 = 0;
  double m_radius = 0;
  bool m_reachKnown = false;
  uint32_t m_reachXscale = 0, m_reachYscale = 0;
  double m_reach = 0;
  bool m_rectKnown = false;
  __m128d m_rectLow = {}, m_rectHigh = {};  // Graphics_VisibleRect: (left, top), (right, bottom)
  // White, opaque and unturned to begin with.
  uint32_t m_tintColour = 0xFFFFFFu, m_tintAlpha = 0x3F800000u, m_argb = 0xFFFFFFFFu;
  uint32_t m_turnAngle = 0;
  TPageTurn m_turn;
  int m_rowCount = 0;
  SpriteCorners m_row[kRow];
};

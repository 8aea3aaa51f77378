#pragma once
// Render and sampler states. The cache keeps the values asked for; they reach
// the device before the next draw (a change flushes the batch first).
#include <cstdint>
#include "Platform/Platform_AreaState.h"

// Engine render states (32 in all; the numbers are fixed, Serialise writes
// them in this order).
enum RenderStateId {
  RS_DEPTHTEST = 1,
  RS_DEPTHFUNC = 2,      // 1 never .. 8 always as the stencil functions; default 4
  RS_ZWRITE = 4,
  RS_SRCBLEND = 5,       // blend factors 1..11 (zero, one, src colour, inv src colour,
  RS_DESTBLEND = 6,      //   src alpha, inv src alpha, dest alpha, inv dest alpha,
  RS_BLENDOP = 7,        //   dest colour, inv dest colour, src alpha saturate); ops 1 add, 2 subtract, 3 rev subtract, 4 min, 5 max
  RS_CULLMODE = 8,       // 0 none, 1 clockwise, 2 counter-clockwise
  RS_ALPHATEST = 9,
  RS_ALPHAREF = 10,
  RS_ALPHAFUNC = 11,     // as the stencil functions
  RS_ALPHABLEND = 12,
  RS_FOG = 13,
  RS_FOGCOLOUR = 14,     // device colour
  RS_FOGSTART = 15,      // float bits
  RS_FOGEND = 16,        // float bits
  RS_SHADEMODE = 17,     // 1 flat, 2 gouraud
  RS_TEXTUREBLEND = 18,  // 1 modulate by vertex colour, 0 texture only
  RS_SEPARATEALPHA = 19,
  RS_SRCBLENDALPHA = 20,
  RS_LIGHTING = 21,
  RS_DESTBLENDALPHA = 22,
  RS_AMBIENT = 23,
  RS_COLOURWRITE = 24,   // bits 1 red, 2 green, 4 blue, 8 alpha
  RS_STENCIL = 25,
  RS_STENCILFAIL = 26,
  RS_STENCILZFAIL = 27,
  RS_STENCILPASS = 28,   // 1 keep, 2 zero, 3 replace, 4 incr sat, 5 decr sat, 6 invert, 7 incr, 8 decr
  RS_STENCILFUNC = 29,   // 1 never, 2 less, 3 equal, 4 less-equal, 5 greater, 6 not-equal, 7 greater-equal, other always
  RS_STENCILREF = 30,
  RS_STENCILMASK = 31,
  RS_COUNT = 32,
};

constexpr int SAMPLER_STAGES = 8;
enum SamplerStateKind {
  SS_FILTER = 0,    // 0 point, 1 linear
  SS_MIPFILTER = 1, // 0 none (kept for the record)
  SS_ADDRESSU = 2,  // 0 wrap, 1 clamp
  SS_ADDRESSV = 3,
  SS_COUNT = 4,
};

class RenderStateCache {
 public:
  RenderStateCache();
  uint32_t GetState(int state) const;
  void SetState(int state, uint32_t value);
  uint32_t GetSamplerState(int stage, int kind) const;
  void SetSamplerState(int stage, int kind, uint32_t value);
  // Marks every render state and every sampler state dirty and applies them.
  void ForceApply();
  // Sends what changed to the device (before each draw).
  void Apply();
  // The 32 render-state values as 32 little-endian words (128 bytes).
  void Serialise(void* out128) const;
  bool Dirty() const { return m_dirty; }

 private:
  uint32_t m_states[RS_COUNT];
  uint32_t m_applied[RS_COUNT];
  uint32_t m_samplers[SAMPLER_STAGES][SS_COUNT];
  uint32_t m_samplersApplied[SAMPLER_STAGES][SS_COUNT];
  bool m_dirty = true;
  bool m_forced = true;
};
// Kept through a restart, as the device is. Read anywhere through
// Graphics_States; changed through the functions below (the area's own
// files use its writable view, Graphics_API_Own.h).
extern AreaState<RenderStateCache, "Graphics_API"> Graphics_StatesKept;
inline constexpr const RenderStateCache& Graphics_States = *Graphics_StatesKept;
// A render state or a sampler state asked for (reaches the device before the
// next draw).
void Graphics_SetRenderState(int state, uint32_t value);
void Graphics_SetSamplerState(int stage, int kind, uint32_t value);
// Every render and sampler state sent to the device again, now.
void Graphics_ForceApplyRenderStates();
// The cache back to its first state: every state at its default, everything
// sent again before the next draw.
void Graphics_ResetRenderStates();

// Sends a render state to the device at once, bypassing the cache's
// comparison; keeps the last value for depth test, cull, fog and lighting.
void Graphics_ApplyRenderState(int state, uint32_t value);
uint32_t RenderState_LastApplied(int state);

// 0 normal, 1 add, 2 max, 3 subtract; anything else normal.
void Graphics_SetBlendMode(int mode);
void Graphics_SetBlendModeExt(int source, int dest);
void Graphics_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void Graphics_SetAlphaTest(bool on);
bool Graphics_GetAlphaTest();
void Graphics_SetAlphaTestRef(int ref);
int Graphics_GetAlphaTestRef();
void Graphics_SetInterpolation(bool linear);  // all eight stages
void Graphics_SetInterpolationExt(int stage, bool linear);
bool Graphics_GetInterpolation();
void Graphics_SetRepeat(bool repeat);  // all eight stages
void Graphics_SetRepeatExt(int stage, bool repeat);
void Graphics_SetTextureBlending(bool on);  // flushes first

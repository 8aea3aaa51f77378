/*
 * Keeps the render and sampler states asked for beside a copy of those last sent, and sends the
 * device only the differences. A setter that really changes a value flushes the batch, stores the
 * value and marks the cache dirty; RenderStateCache::Apply later compares, sends and clears the
 * mark. A separate record of applied values answers RenderState_LastApplied for four of the
 * states. The functions towards the end turn simple choices such as a blend mode into these state
 * values.
 */
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cstring>
#include <initializer_list>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_GL.h"

AreaState<RenderStateCache, "Graphics_API"> Graphics_StatesKept;

// A new cache starts dirty and forced, so the next Apply sends everything. The record behind
// RenderState_LastApplied keeps its old values until then.
void Graphics_ResetRenderStates() { StatesOwn = RenderStateCache{}; }
void Graphics_SetRenderState(int state, uint32_t value) { StatesOwn.SetState(state, value); }
void Graphics_SetSamplerState(int stage, int kind, uint32_t value) { StatesOwn.SetSamplerState(stage, kind, value); }
void Graphics_ForceApplyRenderStates() { StatesOwn.ForceApply(); }

namespace {
// Copies the bits without converting the number, so 1.0f becomes 0x3F800000 and fits a state word.
uint32_t FloatWord(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// The last value sent for depth test, cull, fog and lighting.
struct Kept {
  uint32_t lastApplied[RS_COUNT];
};
Kept kept;
}  // namespace

RenderStateCache::RenderStateCache() {
  // States not set below start at 0, which leaves depth test, culling, alpha test, fog, lighting
  // and stencil off.
  std::memset(m_states, 0, sizeof m_states);
  m_states[RS_DEPTHFUNC] = 4;
  m_states[RS_ZWRITE] = 1;
  m_states[RS_SRCBLEND] = 5;
  m_states[RS_DESTBLEND] = 6;
  m_states[RS_BLENDOP] = 1;
  m_states[RS_ALPHAFUNC] = 5;
  m_states[RS_ALPHABLEND] = 1;
  m_states[RS_FOGEND] = FloatWord(1.0f);
  m_states[RS_SHADEMODE] = 2;
  m_states[RS_TEXTUREBLEND] = 1;
  m_states[RS_SRCBLENDALPHA] = 2;
  m_states[RS_DESTBLENDALPHA] = 1;
  m_states[RS_COLOURWRITE] = 15;
  m_states[RS_STENCILFAIL] = 1;
  m_states[RS_STENCILZFAIL] = 1;
  m_states[RS_STENCILPASS] = 1;
  m_states[RS_STENCILFUNC] = 8;
  m_states[RS_STENCILMASK] = 0xFFFFFFFFu;
  // Both copies start equal, so a comparison alone would find nothing to send; m_forced makes the
  // first Apply send the defaults.
  std::memcpy(m_applied, m_states, sizeof m_states);
  for (auto& stage : m_samplers)
    for (uint32_t& v : stage) v = 0;  // point filtering, wrap
  std::memcpy(m_samplersApplied, m_samplers, sizeof m_samplers);
}

uint32_t RenderStateCache::GetState(int state) const {
  return state >= 0 && state < RS_COUNT ? m_states[state] : 0;
}

void RenderStateCache::SetState(int state, uint32_t value) {
  // Setting the value already held returns before the flush, so repeated calls do not break up the
  // batch.
  if (state < 0 || state >= RS_COUNT || m_states[state] == value) return;
  GraphicsFlush();  // what is batched was meant for the old state
  m_states[state] = value;
  m_dirty = true;
}

uint32_t RenderStateCache::GetSamplerState(int stage, int kind) const {
  if (stage < 0 || stage >= SAMPLER_STAGES || kind < 0 || kind >= SS_COUNT) return 0;
  return m_samplers[stage][kind];
}

void RenderStateCache::SetSamplerState(int stage, int kind, uint32_t value) {
  if (stage < 0 || stage >= SAMPLER_STAGES || kind < 0 || kind >= SS_COUNT) return;
  if (m_samplers[stage][kind] == value) return;
  // Has to come before the store, so that the batched primitives are drawn with the old sampler
  // value.
  GraphicsFlush();
  m_samplers[stage][kind] = value;
  m_dirty = true;
}

void RenderStateCache::ForceApply() {
  // Both flags are needed: without m_dirty Apply returns at once, and without m_forced it skips
  // values that match the last ones sent.
  m_forced = true;
  m_dirty = true;
  Apply();
}

void RenderStateCache::Apply() {
  if (!m_dirty) return;
  uint32_t mask = 0;
  // One bit for each state, so a change of RS_CULLMODE alone gives 0x100. The 32 states fill the
  // mask exactly; one more would need a wider type.
  for (int i = 0; i < RS_COUNT; ++i)
    if (m_forced || m_states[i] != m_applied[i]) mask |= 1u << i;
  // The mask can be 0 here, when only a sampler changed or a state was set and then set back.
  GLDevice_ApplyStates(m_states, mask);
  std::memcpy(m_applied, m_states, sizeof m_states);
  for (int s = 0; s < SAMPLER_STAGES; ++s)
    for (int k = 0; k < SS_COUNT; ++k)
      if (m_forced || m_samplers[s][k] != m_samplersApplied[s][k]) GLDevice_ApplySampler(s, k, m_samplers[s][k]);
  std::memcpy(m_samplersApplied, m_samplers, sizeof m_samplers);
  for (int id : {RS_DEPTHTEST, RS_CULLMODE, RS_FOG, RS_LIGHTING})
    if (mask & (1u << id)) kept.lastApplied[id] = m_states[id];
  m_dirty = false;
  m_forced = false;
}

// Writes the values asked for, whether or not they have been applied. Shifting out single bytes
// fixes the order on every machine: 0x01020304 is written as 04 03 02 01.
void RenderStateCache::Serialise(void* out128) const {
  auto* out = static_cast<uint8_t*>(out128);
  for (int i = 0; i < RS_COUNT; ++i) {
    const uint32_t v = m_states[i];
    out[i * 4 + 0] = static_cast<uint8_t>(v);
    out[i * 4 + 1] = static_cast<uint8_t>(v >> 8);
    out[i * 4 + 2] = static_cast<uint8_t>(v >> 16);
    out[i * 4 + 3] = static_cast<uint8_t>(v >> 24);
  }
}

void Graphics_ApplyRenderState(int state, uint32_t value) {
  if (state < 0 || state >= RS_COUNT) return;
  // This still goes through the cache: a value already held and applied is not sent again, while
  // Apply also sends any other changes that are waiting.
  StatesOwn.SetState(state, value);
  StatesOwn.Apply();
  kept.lastApplied[state] = value;
}

uint32_t RenderState_LastApplied(int state) {
  if (state == RS_DEPTHTEST || state == RS_CULLMODE || state == RS_FOG || state == RS_LIGHTING)
    return kept.lastApplied[state];
  // Other states answer with the value asked for, which may not have reached the device yet.
  return Graphics_States.GetState(state);
}

void Graphics_SetBlendMode(int mode) {
  uint32_t src = 5, dest = 6;  // source alpha, inverse source alpha
  switch (mode) {
    case 1: dest = 2; break;             // one
    case 2: dest = 4; break;             // inverse source colour
    // Leaves the destination times one minus the source colour: source 0.25 over destination 0.8
    // gives 0.6.
    case 3: src = 1; dest = 4; break;    // zero, inverse source colour
    default: break;
  }
  StatesOwn.SetState(RS_SRCBLEND, src);
  StatesOwn.SetState(RS_DESTBLEND, dest);
  // Operation and separate alpha are put back too, so nothing set earlier alters the chosen mode.
  StatesOwn.SetState(RS_BLENDOP, 1);
  StatesOwn.SetState(RS_SEPARATEALPHA, 0);
}

void Graphics_SetBlendModeExt(int source, int dest) {
  // A factor outside 1 to 11 leaves that side as it was. The blend operation is not touched,
  // unlike in Graphics_SetBlendMode.
  if (source >= 1 && source <= 11) StatesOwn.SetState(RS_SRCBLEND, static_cast<uint32_t>(source));
  if (dest >= 1 && dest <= 11) StatesOwn.SetState(RS_DESTBLEND, static_cast<uint32_t>(dest));
  StatesOwn.SetState(RS_SEPARATEALPHA, 0);
}

void Graphics_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
  // Red and alpha alone give 1 + 8 = 9.
  StatesOwn.SetState(RS_COLOURWRITE, (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void Graphics_SetAlphaTest(bool on) { StatesOwn.SetState(RS_ALPHATEST, on ? 1 : 0); }
bool Graphics_GetAlphaTest() { return Graphics_States.GetState(RS_ALPHATEST) != 0; }
void Graphics_SetAlphaTestRef(int ref) {
  // Clamped to a byte's range: -5 becomes 0 and 300 becomes 255.
  StatesOwn.SetState(RS_ALPHAREF, static_cast<uint32_t>(ref < 0 ? 0 : ref > 255 ? 255 : ref));
}
int Graphics_GetAlphaTestRef() { return static_cast<int>(Graphics_States.GetState(RS_ALPHAREF)); }

void Graphics_SetInterpolation(bool linear) {
  for (int s = 0; s < SAMPLER_STAGES; ++s) StatesOwn.SetSamplerState(s, SS_FILTER, linear ? 1 : 0);
}
void Graphics_SetInterpolationExt(int stage, bool linear) {
  StatesOwn.SetSamplerState(stage, SS_FILTER, linear ? 1 : 0);
}
// Reports stage 0 only, so a filter set on another stage does not show.
bool Graphics_GetInterpolation() { return Graphics_States.GetSamplerState(0, SS_FILTER) != 0; }

void Graphics_SetRepeat(bool repeat) {
  for (int s = 0; s < SAMPLER_STAGES; ++s) Graphics_SetRepeatExt(s, repeat);
}
void Graphics_SetRepeatExt(int stage, bool repeat) {
  // The stored value is the reverse of the flag: 0 wraps and 1 clamps. A stage out of range is
  // ignored by SetSamplerState.
  StatesOwn.SetSamplerState(stage, SS_ADDRESSU, repeat ? 0 : 1);
  StatesOwn.SetSamplerState(stage, SS_ADDRESSV, repeat ? 0 : 1);
}

void Graphics_SetTextureBlending(bool on) {
  // Flushes even when the value stays the same, where SetState would not.
  GraphicsFlush();
  StatesOwn.SetState(RS_TEXTUREBLEND, on ? 1 : 0);
}

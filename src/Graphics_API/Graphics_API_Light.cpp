/*
 * Holds light settings in two tables that no call here copies between. The shader setters write
 * straight into the shared record, dropping an index out of range. The device setters check the
 * index, then flush the batch and raise the version before they write, so a reader can compare
 * version numbers instead of light values. Defining a light leaves its enabled flag alone, so the
 * two calls may come in either order.
 */
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_Own.h"

#include "Graphics_API/Graphics_API_Batch.h"

AreaState<GraphicsShaderLights, "Graphics_API"> Graphics_ShaderLightsKept;

void Graphics_SetShaderLighting(bool on) { ShaderLightsOwn.lighting = on; }
void Graphics_SetShaderAmbient(uint32_t colour) { ShaderLightsOwn.ambient = colour; }
void Graphics_SetShaderLightEnabled(int index, bool on) {
  if (index >= 0 && index < GRAPHICS_LIGHT_COUNT) ShaderLightsOwn.enabled[index] = on;
}
void Graphics_SetShaderLight(int index, const ShaderLightEntry& entry) {
  if (index >= 0 && index < GRAPHICS_LIGHT_COUNT) ShaderLightsOwn.lights[index] = entry;
}

namespace {
struct Kept {
  DeviceLight lights[GRAPHICS_LIGHT_COUNT];
  uint32_t ambient = 0xFF000000u;
  uint32_t version = 1;
};
Kept kept;

bool Valid(int index) { return index >= 0 && index < GRAPHICS_LIGHT_COUNT; }

// Vertices already batched were meant for the old lights.
void Changed() {
  GraphicsFlush();
  ++kept.version;
}
}  // namespace

void D3D_LightDefineAmbient(uint32_t colour) {
  Changed();
  kept.ambient = colour;
}

void D3D_LightDefineDirection(int index, float dx, float dy, float dz, uint32_t colour) {
  if (!Valid(index)) return;
  Changed();
  DeviceLight& l = kept.lights[index];
  l.kind = LIGHT_DIRECTIONAL;
  l.x = dx;
  l.y = dy;
  l.z = dz;
  // Clears the range a point light may have left in this slot.
  l.range = 0;
  l.colour = colour;
}

void D3D_LightDefinePoint(int index, float x, float y, float z, float range, uint32_t colour) {
  if (!Valid(index)) return;
  Changed();
  DeviceLight& l = kept.lights[index];
  l.kind = LIGHT_POINT;
  l.x = x;
  l.y = y;
  l.z = z;
  l.range = range;
  l.colour = colour;
}

void D3D_LightEnable(int index, bool on) {
  if (!Valid(index)) return;
  Changed();
  kept.lights[index].enabled = on;
}

// A bad index yields light 0, so the reference is always valid; it shows later changes too.
const DeviceLight& D3D_GetLight(int index) { return kept.lights[Valid(index) ? index : 0]; }
uint32_t D3D_GetAmbient() { return kept.ambient; }
uint32_t D3D_LightsVersion() { return kept.version; }

void D3D_LightsReset() {
  for (DeviceLight& l : kept.lights) l = DeviceLight{};
  for (int i = 0; i < GRAPHICS_LIGHT_COUNT; ++i) {
    ShaderLightsOwn.lights[i] = ShaderLightEntry{};
    ShaderLightsOwn.enabled[i] = false;
  }
  ShaderLightsOwn.ambient = 0;
  ShaderLightsOwn.lighting = false;
  kept.ambient = 0xFF000000u;
  // Raised, not set back to 1, so a remembered number no longer matches after a reset.
  ++kept.version;
}

#include "Graphics_API/Graphics_API_Light.h"

#include "Graphics_API/Graphics_API_Batch.h"

ShaderLightEntry Graphics_ShaderLights[GRAPHICS_LIGHT_COUNT];
bool Graphics_ShaderLightEnabled[GRAPHICS_LIGHT_COUNT];
uint32_t Graphics_ShaderAmbient = 0;
bool Graphics_ShaderLighting = false;

void Graphics_SetShaderLighting(bool on) { Graphics_ShaderLighting = on; }
void Graphics_SetShaderAmbient(uint32_t colour) { Graphics_ShaderAmbient = colour; }
void Graphics_SetShaderLightEnabled(int index, bool on) {
  if (index >= 0 && index < GRAPHICS_LIGHT_COUNT) Graphics_ShaderLightEnabled[index] = on;
}
void Graphics_SetShaderLight(int index, const ShaderLightEntry& entry) {
  if (index >= 0 && index < GRAPHICS_LIGHT_COUNT) Graphics_ShaderLights[index] = entry;
}

namespace {
DeviceLight g_lights[GRAPHICS_LIGHT_COUNT];
uint32_t g_ambient = 0xFF000000u;
uint32_t g_version = 1;

bool Valid(int index) { return index >= 0 && index < GRAPHICS_LIGHT_COUNT; }

// Vertices already batched were meant for the old lights.
void Changed() {
  GraphicsFlush();
  ++g_version;
}
}  // namespace

void D3D_LightDefineAmbient(uint32_t colour) {
  Changed();
  g_ambient = colour;
}

void D3D_LightDefineDirection(int index, float dx, float dy, float dz, uint32_t colour) {
  if (!Valid(index)) return;
  Changed();
  DeviceLight& l = g_lights[index];
  l.kind = LIGHT_DIRECTIONAL;
  l.x = dx;
  l.y = dy;
  l.z = dz;
  l.range = 0;
  l.colour = colour;
}

void D3D_LightDefinePoint(int index, float x, float y, float z, float range, uint32_t colour) {
  if (!Valid(index)) return;
  Changed();
  DeviceLight& l = g_lights[index];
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
  g_lights[index].enabled = on;
}

const DeviceLight& D3D_GetLight(int index) { return g_lights[Valid(index) ? index : 0]; }
uint32_t D3D_GetAmbient() { return g_ambient; }
uint32_t D3D_LightsVersion() { return g_version; }

void D3D_LightsReset() {
  for (DeviceLight& l : g_lights) l = DeviceLight{};
  for (int i = 0; i < GRAPHICS_LIGHT_COUNT; ++i) {
    Graphics_ShaderLights[i] = ShaderLightEntry{};
    Graphics_ShaderLightEnabled[i] = false;
  }
  Graphics_ShaderAmbient = 0;
  Graphics_ShaderLighting = false;
  g_ambient = 0xFF000000u;
  ++g_version;
}

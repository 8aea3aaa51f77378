#pragma once
// The eight lights and the ambient colour of 3D drawing. Two tables: the
// shader table that the light built-ins write as the scripts' shaders read
// it (colour, direction towards the light, position with range), and the
// device lights that the lit program draws with.
#include <cstdint>
#include "Platform/Platform_AreaState.h"

constexpr int GRAPHICS_LIGHT_COUNT = 8;

struct ShaderLightEntry {
  float colour[4];     // red, green, blue, alpha 0..1
  float direction[4];  // (x, y, z, 1) towards a directional light, else 0
  float position[4];   // (x, y, z, range) of a point light, else 0
  bool operator==(const ShaderLightEntry&) const = default;
};
// The shader lights' table (kept through a restart, as the device is).
struct GraphicsShaderLights {
  ShaderLightEntry lights[GRAPHICS_LIGHT_COUNT] = {};
  bool enabled[GRAPHICS_LIGHT_COUNT] = {};
  uint32_t ambient = 0;  // script colour
  bool lighting = false;
  bool operator==(const GraphicsShaderLights&) const = default;
};
extern AreaState<GraphicsShaderLights, "Graphics_API"> Graphics_ShaderLightsKept;
inline constexpr const ShaderLightEntry (&Graphics_ShaderLights)[GRAPHICS_LIGHT_COUNT] = Graphics_ShaderLightsKept->lights;
inline constexpr const bool (&Graphics_ShaderLightEnabled)[GRAPHICS_LIGHT_COUNT] = Graphics_ShaderLightsKept->enabled;
inline constexpr const uint32_t& Graphics_ShaderAmbient = Graphics_ShaderLightsKept->ambient;
inline constexpr const bool& Graphics_ShaderLighting = Graphics_ShaderLightsKept->lighting;
// The light built-ins' writers of the shader table.
void Graphics_SetShaderLighting(bool on);
void Graphics_SetShaderAmbient(uint32_t colour);
void Graphics_SetShaderLightEnabled(int index, bool on);  // index 0..7
void Graphics_SetShaderLight(int index, const ShaderLightEntry& entry);  // index 0..7

enum DeviceLightKind { LIGHT_NONE = 0, LIGHT_DIRECTIONAL = 1, LIGHT_POINT = 2 };
struct DeviceLight {
  int kind = LIGHT_NONE;
  float x = 0, y = 0, z = 0;  // the direction the light travels, or its position
  float range = 0;
  uint32_t colour = 0;  // device colour
  bool enabled = false;
};

// Colours are device colours (alpha on top, then red, green, blue). An index
// outside 0..7 does nothing.
void D3D_LightDefineAmbient(uint32_t colour);
void D3D_LightDefineDirection(int index, float dx, float dy, float dz, uint32_t colour);
// Lit by 1 - (distance / range)^2, nothing beyond the range.
void D3D_LightDefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
void D3D_LightEnable(int index, bool on);
const DeviceLight& D3D_GetLight(int index);  // index 0..7
uint32_t D3D_GetAmbient();
// Counts every change of the device lights (the lit program re-sends them).
uint32_t D3D_LightsVersion();
// Back to no lights, black ambient (a new run).
void D3D_LightsReset();

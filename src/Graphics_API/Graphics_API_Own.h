#pragma once
// The device layer's writable views of its shared records, for the area's own
// files only: every other file reads them through the names their headers
// give (Graphics_DeviceExists, Graphics_States, ...) and changes them through
// the area's functions. All of it is kept through a restart: the device lives
// with the window.
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_PointSprite.h"
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"

inline GraphicsHooks& HooksOwn = Graphics_HooksKept.Mut<"Graphics_API">();
inline GraphicsDeviceState& DeviceOwn = Graphics_DeviceKept.Mut<"Graphics_API">();
inline GraphicsDepth2D& Depth2DOwn = Graphics_Depth2DKept.Mut<"Graphics_API">();
inline GraphicsShaderLights& ShaderLightsOwn = Graphics_ShaderLightsKept.Mut<"Graphics_API">();
inline ProjectionStateRecord& ProjectionOwn = Graphics_ProjectionKept.Mut<"Graphics_API">();
inline GraphicsPointSprites& PointSpritesOwn = Graphics_PointSpritesKept.Mut<"Graphics_API">();
inline PointSpriteMapping& MappingOwn = PointSprite_MappingKept.Mut<"Graphics_API">();
inline GraphicsOpenRecording& RecordingOwn = Graphics_RecordingKept.Mut<"Graphics_API">();
inline GraphicsBaseStage& BaseStageOwn = Graphics_BaseStageKept.Mut<"Graphics_API">();
inline AppSurfaceFlags& AppSurfaceOwn = AppSurface_FlagsKept.Mut<"Graphics_API">();
inline RenderStateCache& StatesOwn = Graphics_StatesKept.Mut<"Graphics_API">();

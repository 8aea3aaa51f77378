#pragma once
// The depth of 2D drawing and the 3D switches.
#include <cstdint>

// Sets the z of 2D vertices: clamped to -16000..16000, and 0 outside 3D mode.
void D3D_SetDepth(float z);
// 3D drawing on or off (flushes): depth test and z-write follow.
bool D3D_SetMode(bool on);
bool D3D_GetMode();
void D3D_SetHidden(bool on);       // depth test
void D3D_SetZWriteEnable(bool on);
void D3D_SetCulling(bool on);      // counter-clockwise faces dropped
void D3D_SetLighting(bool on);
void D3D_SetShading(bool smooth);
void D3D_SetFog(bool on, uint32_t colour, float start, float end);  // script colour
void D3D_SetPerspective(bool on);
// Projections: from a point looking at a point with an up direction.
void D3D_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                       float upY, float upZ);
void D3D_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                          float upY, float upZ, float angle, float aspect, float znear, float zfar);
// A 2D-style orthographic view of (x, y, w, h) turned by angle; turns culling off.
void D3D_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void D3D_SetProjectionPerspective(float x, float y, float width, float height, float angle);

// The world transform and its stack (50 entries).
void D3D_TransformSetIdentity();
void D3D_TransformSetTranslation(float x, float y, float z);
void D3D_TransformSetScaling(float x, float y, float z);
void D3D_TransformSetRotationX(float degrees);
void D3D_TransformSetRotationY(float degrees);
void D3D_TransformSetRotationZ(float degrees);
void D3D_TransformSetRotationAxis(float x, float y, float z, float degrees);
void D3D_TransformAddTranslation(float x, float y, float z);
void D3D_TransformAddScaling(float x, float y, float z);
void D3D_TransformAddRotationX(float degrees);
void D3D_TransformAddRotationY(float degrees);
void D3D_TransformAddRotationZ(float degrees);
void D3D_TransformAddRotationAxis(float x, float y, float z, float degrees);
void D3D_TransformStackClear();
bool D3D_TransformStackEmpty();
bool D3D_TransformStackPush();     // false when full
bool D3D_TransformStackPop();      // false when empty
bool D3D_TransformStackTop();      // false when empty
bool D3D_TransformStackDiscard();  // false when empty
void D3D_TransformVertex(float* x, float* y, float* z);

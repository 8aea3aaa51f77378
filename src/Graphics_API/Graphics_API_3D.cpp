/*
 * Turns 3D requests into device state: render states, the world, view and projection matrices, and
 * the z used for 2D drawing. The current world matrix is not mirrored here. Adding a transform,
 * pushing and transforming a vertex read it back from the device, so they build on whatever was
 * set last. The stack holds saved copies, and changing it by a push, discard or clear leaves the
 * world matrix as it was. Depth depends on the mode: 3D must be on before D3D_SetDepth can store
 * anything but 0.
 */
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Own.h"

#include <cmath>
#include <cstring>

#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"

namespace {
constexpr int kStackSize = 50;
struct Kept {
  Matrix stack[kStackSize];
  // Runs from 0 to kStackSize and is the index of the next free slot, so the top entry is at
  // stackCount - 1.
  int stackCount = 0;
  bool perspective = false;
};
Kept kept;

// Render states are stored as 32-bit words, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000, not 1.
uint32_t FloatWord(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

Matrix World() {
  Matrix m;
  Graphics_GetMatrix(MATRIX_WORLD, &m);
  return m;
}

void SetWorld(const Matrix& m) { Graphics_SetMatrix(MATRIX_WORLD, &m); }

// The new matrix is the right-hand factor and acts after what is already there: adding a
// translation by 10 and then a scaling by 2 takes x 1 to 22. Matrix_Multiply is given its output
// as an input here, so it must tolerate that.
void AddWorld(const Matrix& m) {
  Matrix w = World();
  Matrix_Multiply(&w, &w, &m);
  SetWorld(w);
}
}  // namespace

void D3D_SetDepth(float z) {
  // A depth given outside 3D mode is replaced by 0 rather than remembered, so switching the mode
  // on later does not bring it back.
  if (!Graphics_3DMode) {
    Depth2DOwn.z = 0.0f;
    return;
  }
  Depth2DOwn.z = z < -16000.0f ? -16000.0f : z > 16000.0f ? 16000.0f : z;
}

bool D3D_SetMode(bool on) {
  // Flushed before anything changes, so that vertices already batched are drawn under the mode
  // they were issued in.
  GraphicsFlush();
  DeviceOwn.mode3D = on;
  StatesOwn.SetState(RS_DEPTHTEST, on ? 1 : 0);
  StatesOwn.SetState(RS_ZWRITE, on ? 1 : 0);
  if (!on) Depth2DOwn.z = 0.0f;
  return true;
}

bool D3D_GetMode() { return Graphics_3DMode; }
// This and the z-write switch work apart from the mode, but the next D3D_SetMode call overwrites
// both.
void D3D_SetHidden(bool on) { StatesOwn.SetState(RS_DEPTHTEST, on ? 1 : 0); }
void D3D_SetZWriteEnable(bool on) { StatesOwn.SetState(RS_ZWRITE, on ? 1 : 0); }
void D3D_SetCulling(bool on) { StatesOwn.SetState(RS_CULLMODE, on ? 2 : 0); }
void D3D_SetLighting(bool on) { StatesOwn.SetState(RS_LIGHTING, on ? 1 : 0); }
void D3D_SetShading(bool smooth) { StatesOwn.SetState(RS_SHADEMODE, smooth ? 2 : 1); }

void D3D_SetFog(bool on, uint32_t colour, float start, float end) {
  StatesOwn.SetState(RS_FOG, on ? 1 : 0);
  StatesOwn.SetState(RS_FOGCOLOUR, Colour_MakeARGB(colour, 255));
  StatesOwn.SetState(RS_FOGSTART, FloatWord(start));
  StatesOwn.SetState(RS_FOGEND, FloatWord(end));
}

void D3D_SetPerspective(bool on) { kept.perspective = on; }

void D3D_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                          float upY, float upZ, float angle, float aspect, float znear, float zfar) {
  Matrix view, projection;
  Matrix_BuildLookAt(&view, fromX, fromY, fromZ, toX, toY, toZ, upX, upY, upZ);
  Matrix_BuildPerspectiveFov(&projection, angle, aspect, znear, zfar);
  Graphics_SetMatrix(MATRIX_VIEW, &view);
  Graphics_SetMatrix(MATRIX_PROJECTION, &projection);
  // Holds the same near and far distances as the projection matrix; the two must be changed
  // together.
  ProjectionOwn = {false, znear, zfar};
  Graphics_SetCullingOff(false);
}

void D3D_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                       float upY, float upZ) {
  // A viewport without height gets a square aspect instead of a division by zero. The cast comes
  // first, so 1280 x 720 gives about 1.78 and not 1.
  const float aspect = Graphics_ViewportSize.height > 0
                           ? static_cast<float>(Graphics_ViewportSize.width) / Graphics_ViewportSize.height
                           : 1.0f;
  D3D_SetProjectionExt(fromX, fromY, fromZ, toX, toY, toZ, upX, upY, upZ, 45.0f, aspect, 1.0f, 32000.0f);
}

void D3D_SetProjectionOrtho(float x, float y, float width, float height, float angle) {
  Viewport_SetView2D(x, y, width, height, angle);
  Graphics_SetCullingOff(true);
}

void D3D_SetProjectionPerspective(float x, float y, float width, float height, float angle) {
  // Done first, so that the matrices set below replace any view and projection this call sets.
  Viewport_SetView2D(x, y, width, height, angle);
  Matrix projection;
  Matrix_BuildPerspectiveFov(&projection, 60.0f, width / (height != 0.0f ? height : 1.0f), 1.0f, 32000.0f);
  // Keep the room rectangle filling the view at the 2D depth plane.
  const float d = static_cast<float>(height / 2.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0));
  // The 30 degrees are half of the 60 degree field of view. For a height of 480, d is 240 / 0.577,
  // about 415.7, and at that distance the field of view is exactly 480 units tall.
  Matrix view, toCentre, turn, back;
  Matrix_BuildTranslation(&toCentre, -(x + width * 0.5f), -(y + height * 0.5f), d);
  Matrix_BuildRotationZ(&turn, angle);
  Matrix_BuildScaling(&back, 1.0f, -1.0f, 1.0f);
  // Order matters: the rectangle's centre moves to the origin and d away, the turn then pivots on
  // that centre, and y is flipped last because room y grows downward.
  Matrix_Multiply(&view, &toCentre, &turn);
  Matrix_Multiply(&view, &view, &back);
  Graphics_SetMatrix(MATRIX_VIEW, &view);
  Graphics_SetMatrix(MATRIX_PROJECTION, &projection);
  ProjectionOwn = {false, 1.0f, 32000.0f};
  Graphics_SetCullingOff(false);
}

// Like the other Set calls, this replaces the world matrix and drops every transform added before.
void D3D_TransformSetIdentity() {
  Matrix m;
  Matrix_Identity(&m);
  SetWorld(m);
}

void D3D_TransformSetTranslation(float x, float y, float z) {
  Matrix m;
  Matrix_BuildTranslation(&m, x, y, z);
  SetWorld(m);
}

void D3D_TransformSetScaling(float x, float y, float z) {
  Matrix m;
  Matrix_BuildScaling(&m, x, y, z);
  SetWorld(m);
}

void D3D_TransformSetRotationX(float degrees) {
  Matrix m;
  Matrix_BuildRotationX(&m, degrees);
  SetWorld(m);
}

void D3D_TransformSetRotationY(float degrees) {
  Matrix m;
  Matrix_BuildRotationY(&m, degrees);
  SetWorld(m);
}

void D3D_TransformSetRotationZ(float degrees) {
  Matrix m;
  Matrix_BuildRotationZ(&m, degrees);
  SetWorld(m);
}

void D3D_TransformSetRotationAxis(float x, float y, float z, float degrees) {
  Matrix m;
  Matrix_BuildRotationAxis(&m, x, y, z, degrees);
  SetWorld(m);
}

void D3D_TransformAddTranslation(float x, float y, float z) {
  Matrix m;
  Matrix_BuildTranslation(&m, x, y, z);
  AddWorld(m);
}

void D3D_TransformAddScaling(float x, float y, float z) {
  Matrix m;
  Matrix_BuildScaling(&m, x, y, z);
  AddWorld(m);
}

void D3D_TransformAddRotationX(float degrees) {
  Matrix m;
  Matrix_BuildRotationX(&m, degrees);
  AddWorld(m);
}

void D3D_TransformAddRotationY(float degrees) {
  Matrix m;
  Matrix_BuildRotationY(&m, degrees);
  AddWorld(m);
}

void D3D_TransformAddRotationZ(float degrees) {
  Matrix m;
  Matrix_BuildRotationZ(&m, degrees);
  AddWorld(m);
}

void D3D_TransformAddRotationAxis(float x, float y, float z, float degrees) {
  Matrix m;
  Matrix_BuildRotationAxis(&m, x, y, z, degrees);
  AddWorld(m);
}

// Only the count is reset; later pushes overwrite the old entries.
void D3D_TransformStackClear() { kept.stackCount = 0; }
bool D3D_TransformStackEmpty() { return kept.stackCount == 0; }

// Saves a copy and leaves the world matrix in force. With all 50 slots used nothing is stored, so
// a caller that ignores false and still pops would restore an earlier entry.
bool D3D_TransformStackPush() {
  if (kept.stackCount >= kStackSize) return false;
  kept.stack[kept.stackCount++] = World();
  return true;
}

bool D3D_TransformStackPop() {
  if (kept.stackCount == 0) return false;
  // The decrement comes first because the count points past the top: with three entries it reads
  // index 2 and leaves two.
  SetWorld(kept.stack[--kept.stackCount]);
  return true;
}

// Restores the top entry but keeps it, so several objects can start from the same saved base.
bool D3D_TransformStackTop() {
  if (kept.stackCount == 0) return false;
  SetWorld(kept.stack[kept.stackCount - 1]);
  return true;
}

bool D3D_TransformStackDiscard() {
  if (kept.stackCount == 0) return false;
  --kept.stackCount;
  return true;
}

// Overwrites the three coordinates in place and applies the world matrix alone, without view or
// projection.
void D3D_TransformVertex(float* x, float* y, float* z) {
  const Matrix w = World();
  Matrix_TransformPoint(&w, x, y, z);
}

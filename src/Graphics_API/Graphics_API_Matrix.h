#pragma once
#include "Platform/Platform_AreaState.h"
// 4 x 4 single-precision matrices for row vectors: a point (x, y, z, 1) times
// the matrix, so Matrix_Multiply(out, a, b) = a x b applies a first, then b.
// Translation sits in the last row.

struct Matrix {
  float m[4][4];
  bool operator==(const Matrix&) const = default;
};

enum MatrixSlot { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2, MATRIX_COUNT = 3 };

void Matrix_Identity(Matrix* out);
// out may be a or b.
void Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b);
// Rotation about z by degrees: with y pointing down the screen a positive
// angle turns counter-clockwise as seen on the screen.
void Matrix_BuildRotationZ(Matrix* out, float degrees);
void Matrix_BuildRotationX(Matrix* out, float degrees);
void Matrix_BuildRotationY(Matrix* out, float degrees);
void Matrix_BuildRotationAxis(Matrix* out, float x, float y, float z, float degrees);
void Matrix_BuildTranslation(Matrix* out, float x, float y, float z);
void Matrix_BuildScaling(Matrix* out, float x, float y, float z);
// A centred orthographic projection of width x height onto the target, depth
// near..far to 0..1; a negative height turns y downwards.
void Matrix_BuildOrtho(Matrix* out, float width, float height, float znear, float zfar);
// A left-handed perspective projection with the given vertical field of view
// (degrees), aspect (width / height), depth near..far to 0..1.
void Matrix_BuildPerspectiveFov(Matrix* out, float fovDegrees, float aspect, float znear, float zfar);
// A left-handed view from a point towards another with an up direction.
void Matrix_BuildLookAt(Matrix* out, float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                        float upX, float upY, float upZ);
// (x, y, z, 1) times the matrix, divided by w when w is not 0 or 1.
void Matrix_TransformPoint(const Matrix* m, float* x, float* y, float* z);

// What the layer knows of the current projection.
struct ProjectionStateRecord {
  bool orthographic = true;
  float znear = 0.0f;
  float zfar = 32000.0f;
  bool operator==(const ProjectionStateRecord&) const = default;
};
extern AreaState<ProjectionStateRecord, "Graphics_API"> Graphics_ProjectionKept;
inline constexpr const ProjectionStateRecord& ProjectionState = *Graphics_ProjectionKept;

// The three matrices of the device. Setting one flushes the vertex batch and
// recomputes the combined matrix. Setting the projection also re-applies the
// draw state's position offsets of 1.0 (the layer's half-pixel rule).
void Graphics_GetMatrix(int slot, Matrix* out);
void Graphics_SetMatrix(int slot, const Matrix* in);
// world x view x projection, as the vertices are transformed.
const Matrix& Matrix_Combined();

#pragma once
// The matrix and frustum built-ins: the device's view, projection and world
// matrices as arrays of 16 reals, building and multiplying matrices, and a
// view frustum of six planes that spheres are tested against.
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Platform/Platform_AreaState.h"

void Function_Matrix_Register();

// The transform of a position, three rotations (degrees, negated: the
// rotation turns about y first, then x, then z) and three scales.
void Matrix_Build(Matrix* out, float x, float y, float z, float xrot, float yrot, float zrot, float xscale,
                  float yscale, float zscale);

// The six planes (a, b, c, d) of the frustum: a point is inside a plane when
// a x + b y + c z + d >= 0. Before the first build every plane is
// (-99999, -99999, -99999, 0), so every sphere is outside.
constexpr int FRUSTUM_PLANES = 6;
struct FunctionFrustum {
  float planes[FRUSTUM_PLANES][4] = {
      {-99999.0f, -99999.0f, -99999.0f, 0.0f}, {-99999.0f, -99999.0f, -99999.0f, 0.0f},
      {-99999.0f, -99999.0f, -99999.0f, 0.0f}, {-99999.0f, -99999.0f, -99999.0f, 0.0f},
      {-99999.0f, -99999.0f, -99999.0f, 0.0f}, {-99999.0f, -99999.0f, -99999.0f, 0.0f},
  };
  bool operator==(const FunctionFrustum&) const = default;
};
extern AreaState<FunctionFrustum, "Function"> Function_Frustum;
inline constexpr const float (&FrustumPlanes)[FRUSTUM_PLANES][4] = Function_Frustum->planes;
// Rebuilds the planes from view x projection, each normalised.
void Frustum_Build();
bool Frustum_TestSphere(double x, double y, double z, double radius);
// Back to the planes of process start.
void Frustum_Reset();

/*
 * Builds 4 x 4 transforms and keeps the view, projection and world matrices in one shared state.
 * The builders fill a matrix the caller owns and touch no state. Graphics_SetMatrix is the one way
 * into the slots: it flushes the batch, stores the copy, recomputes the combined product and marks
 * the transform dirty, so the combined matrix always agrees with the slots.
 */
#include "Graphics_API/Graphics_API_Matrix.h"

#include <cmath>
#include <cstring>

#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"

AreaState<ProjectionStateRecord, "Graphics_API"> Graphics_ProjectionKept;

namespace {
constexpr double kPi = 3.14159265358979323846;

struct MatrixState {
  Matrix slots[MATRIX_COUNT];
  Matrix combined;
  // Identity everywhere, so the combined matrix is already the product of the slots before the
  // first set.
  MatrixState() {
    for (Matrix& m : slots) Matrix_Identity(&m);
    Matrix_Identity(&combined);
  }
};
MatrixState& State() {
  static MatrixState s;
  return s;
}
}  // namespace

void Matrix_Identity(Matrix* out) {
  std::memset(out, 0, sizeof *out);
  for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
}

void Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b) {
  // Summed in a local, because writing into out directly would spoil a or b when they are the same
  // matrix.
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a->m[i][k] * b->m[k][j];
      r.m[i][j] = s;
    }
  *out = r;
}

void Matrix_BuildRotationZ(Matrix* out, float degrees) {
  // Negated for y pointing down: at 90 degrees c is 0 and s is -1, so the point (1, 0) goes to (0,
  // -1), up the screen.
  const double r = -degrees * kPi / 180.0;
  const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
  Matrix_Identity(out);
  out->m[0][0] = c;
  out->m[0][1] = s;
  out->m[1][0] = -s;
  out->m[1][1] = c;
}

void Matrix_BuildRotationX(Matrix* out, float degrees) {
  const double r = -degrees * kPi / 180.0;
  const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
  Matrix_Identity(out);
  out->m[1][1] = c;
  out->m[1][2] = s;
  out->m[2][1] = -s;
  out->m[2][2] = c;
}

void Matrix_BuildRotationY(Matrix* out, float degrees) {
  const double r = -degrees * kPi / 180.0;
  const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
  Matrix_Identity(out);
  out->m[0][0] = c;
  // The sine signs are the reverse of the other two axes, as the cyclic order runs z to x.
  out->m[0][2] = -s;
  out->m[2][0] = s;
  out->m[2][2] = c;
}

void Matrix_BuildRotationAxis(Matrix* out, float x, float y, float z, float degrees) {
  const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
  Matrix_Identity(out);
  // An axis of zero length has no direction, so the result stays the identity instead of dividing
  // by zero.
  if (len == 0.0) return;
  const double ux = x / len, uy = y / len, uz = z / len;
  const double r = -degrees * kPi / 180.0, c = std::cos(r), s = std::sin(r), t = 1.0 - c;
  // With the axis (0, 0, 1) this comes down to the matrix of Matrix_BuildRotationZ.
  const double m[3][3] = {{t * ux * ux + c, t * ux * uy + s * uz, t * ux * uz - s * uy},
                          {t * ux * uy - s * uz, t * uy * uy + c, t * uy * uz + s * ux},
                          {t * ux * uz + s * uy, t * uy * uz - s * ux, t * uz * uz + c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out->m[i][j] = static_cast<float>(m[i][j]);
}

void Matrix_BuildTranslation(Matrix* out, float x, float y, float z) {
  Matrix_Identity(out);
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
}

void Matrix_BuildScaling(Matrix* out, float x, float y, float z) {
  Matrix_Identity(out);
  out->m[0][0] = x;
  out->m[1][1] = y;
  out->m[2][2] = z;
}

void Matrix_BuildOrtho(Matrix* out, float width, float height, float znear, float zfar) {
  Matrix_Identity(out);
  // Half the width maps to 1: for width 640, x = 320 gives 1 and x = -320 gives -1. Width and
  // height must not be 0, and znear must differ from zfar.
  out->m[0][0] = 2.0f / width;
  out->m[1][1] = 2.0f / height;
  out->m[2][2] = 1.0f / (zfar - znear);
  out->m[3][2] = znear / (znear - zfar);
}

void Matrix_BuildPerspectiveFov(Matrix* out, float fovDegrees, float aspect, float znear, float zfar) {
  // Dividing by 360 rather than 180 takes half the angle: 90 degrees gives tan 45 = 1, so yscale
  // is 1.
  const double yscale = 1.0 / std::tan(fovDegrees * kPi / 360.0);
  std::memset(out, 0, sizeof *out);
  out->m[0][0] = static_cast<float>(yscale / aspect);
  out->m[1][1] = static_cast<float>(yscale);
  out->m[2][2] = zfar / (zfar - znear);
  // Puts the view depth into w, so the later divide shrinks what is far away. At znear the depth
  // is 0; at zfar it is zfar / zfar = 1.
  out->m[2][3] = 1.0f;
  out->m[3][2] = -znear * zfar / (zfar - znear);
}

void Matrix_BuildLookAt(Matrix* out, float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                        float upX, float upY, float upZ) {
  auto normalise = [](double v[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is. If both points coincide, or up is parallel to the view
    // direction, some axes stay zero and the matrix flattens space.
    if (l > 0) for (int i = 0; i < 3; ++i) v[i] /= l;
  };
  double zaxis[3] = {double(toX) - fromX, double(toY) - fromY, double(toZ) - fromZ};
  normalise(zaxis);
  double xaxis[3] = {upY * zaxis[2] - upZ * zaxis[1], upZ * zaxis[0] - upX * zaxis[2], upX * zaxis[1] - upY * zaxis[0]};
  normalise(xaxis);
  const double yaxis[3] = {zaxis[1] * xaxis[2] - zaxis[2] * xaxis[1], zaxis[2] * xaxis[0] - zaxis[0] * xaxis[2],
                           zaxis[0] * xaxis[1] - zaxis[1] * xaxis[0]};
  const double eye[3] = {fromX, fromY, fromZ};
  Matrix_Identity(out);
  for (int i = 0; i < 3; ++i) {
    out->m[i][0] = static_cast<float>(xaxis[i]);
    out->m[i][1] = static_cast<float>(yaxis[i]);
    out->m[i][2] = static_cast<float>(zaxis[i]);
  }
  // Negated, so that the eye point itself lands on the origin after the rotation.
  auto dot = [&](const double a[3]) { return -(a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]); };
  out->m[3][0] = static_cast<float>(dot(xaxis));
  out->m[3][1] = static_cast<float>(dot(yaxis));
  out->m[3][2] = static_cast<float>(dot(zaxis));
}

void Matrix_TransformPoint(const Matrix* m, float* x, float* y, float* z) {
  const float in[4] = {*x, *y, *z, 1.0f};
  float o[4];
  // The last row is added unscaled, since the input w is 1.
  for (int j = 0; j < 4; ++j) o[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + m->m[3][j];
  if (o[3] != 0.0f && o[3] != 1.0f) {
    o[0] /= o[3];
    o[1] /= o[3];
    o[2] /= o[3];
  }
  *x = o[0];
  *y = o[1];
  *z = o[2];
}

void Graphics_GetMatrix(int slot, Matrix* out) {
  // A bad slot leaves out untouched, so the caller keeps whatever it held.
  if (slot < 0 || slot >= MATRIX_COUNT || !out) return;
  *out = State().slots[slot];
}

void Graphics_SetMatrix(int slot, const Matrix* in) {
  if (slot < 0 || slot >= MATRIX_COUNT || !in) return;
  // Must come before the slot changes, so that batched vertices are still drawn with the old
  // matrices.
  GraphicsFlush();
  MatrixState& s = State();
  s.slots[slot] = *in;
  Matrix wv;
  Matrix_Multiply(&wv, &s.slots[MATRIX_WORLD], &s.slots[MATRIX_VIEW]);
  Matrix_Multiply(&s.combined, &wv, &s.slots[MATRIX_PROJECTION]);
  if (slot == MATRIX_PROJECTION) GraphicsDevice_ResetPositionOffsets();
  GraphicsDevice_MarkTransformDirty();
}

// The reference is to the live matrix: the next Graphics_SetMatrix changes what it shows, so copy
// it to keep a value.
const Matrix& Matrix_Combined() { return State().combined; }

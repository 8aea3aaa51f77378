// matrix_get, matrix_set, matrix_build, matrix_multiply, frustum_build and
// frustum_test_sphere. Every misuse here is fatal: a script that hands a
// wrong matrix around would otherwise draw with garbage transforms.
#include "Function/Function_Matrix.h"

#include <cmath>

#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

// The planes written by the last Frustum_Build. They are a snapshot: changing the view or
// projection matrix afterwards does not move them until the next build.
AreaState<FunctionFrustum, "Function"> Function_Frustum;

void Frustum_Reset() { VX_OWN(Function_Frustum) = {}; }

// Builds a transform for row vectors (point times matrix): rotation about y, then x, then z, then
// the scale, and last the translation.
void Matrix_Build(Matrix* out, float x, float y, float z, float xrot, float yrot, float zrot, float xscale,
                  float yscale, float zscale) {
  // Degrees to radians with the single-precision factor, negated.
  const float a = static_cast<float>(-(xrot * 0.01745329238474369));
  const float b = static_cast<float>(-(yrot * 0.01745329238474369));
  const float c = static_cast<float>(-(zrot * 0.01745329238474369));
  const float sx = std::sin(a), cx = std::cos(a);
  const float sy = std::sin(b), cy = std::cos(b);
  const float sz = std::sin(c), cz = std::cos(c);
  float(&m)[4][4] = out->m;
  // Each column carries one scale factor, so scaling acts along the axes after rotation. With zrot
  // 90 and xscale 2, the point (0, 1, 0) lands on (2, 0, 0).
  m[0][0] = (cy * cz - sy * sx * sz) * xscale;
  m[0][1] = (sy * sx * cz + cy * sz) * yscale;
  m[0][2] = -sy * cx * zscale;
  m[0][3] = 0.0f;
  m[1][0] = -cx * sz * xscale;
  m[1][1] = cx * cz * yscale;
  m[1][2] = sx * zscale;
  m[1][3] = 0.0f;
  m[2][0] = (cy * sx * sz + sy * cz) * xscale;
  m[2][1] = (sy * sz - cy * sx * cz) * yscale;
  m[2][2] = cy * cx * zscale;
  m[2][3] = 0.0f;
  // The translation sits in the last row, untouched by rotation and scale.
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
  m[3][3] = 1.0f;
}

void Frustum_Build() {
  Matrix view, projection, m;
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &projection);
  // View comes first, then projection, to match the row-vector convention. The product takes a
  // world point straight to clip space, so the planes taken from it are in world coordinates.
  Matrix_Multiply(&m, &view, &projection);
  const auto& e = m.m;
  // With row vectors, each clip coordinate is the point times one column, so the planes are sums
  // and differences of columns: left, right, top, bottom, near, far. Near is column 2 alone
  // because the depth range is 0 to w, not -w to w. A point on the inner side gives a positive
  // value.
  const float planes[FRUSTUM_PLANES][4] = {
      {e[0][0] + e[0][3], e[1][0] + e[1][3], e[2][0] + e[2][3], e[3][0] + e[3][3]},
      {e[0][3] - e[0][0], e[1][3] - e[1][0], e[2][3] - e[2][0], e[3][3] - e[3][0]},
      {e[0][3] - e[0][1], e[1][3] - e[1][1], e[2][3] - e[2][1], e[3][3] - e[3][1]},
      {e[0][1] + e[0][3], e[1][1] + e[1][3], e[2][1] + e[2][3], e[3][1] + e[3][3]},
      {e[0][2], e[1][2], e[2][2], e[3][2]},
      {e[0][3] - e[0][2], e[1][3] - e[1][2], e[2][3] - e[2][2], e[3][3] - e[3][2]},
  };
  for (int i = 0; i < FRUSTUM_PLANES; ++i) {
    const float* p = planes[i];
    // Dividing all four numbers by the length of the normal turns the plane value into a true
    // distance, which Frustum_TestSphere needs in order to add a radius to it.
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const float inv = 1.0f / len;
    for (int j = 0; j < 4; ++j) VX_OWN(Function_Frustum).planes[i][j] = p[j] * inv;
  }
}

bool Frustum_TestSphere(double x, double y, double z, double radius) {
  for (const auto& p : FrustumPlanes) {
    float s = static_cast<float>(p[1] * y + p[0] * x + p[2] * z);
    s = static_cast<float>(s + static_cast<double>(p[3]));
    s = static_cast<float>(s + radius);
    // A sum below 0 means the whole sphere lies behind this plane. At distance -3, radius 2 gives
    // -1 and fails, while radius 3 gives 0 and still counts as touching. True means no single
    // plane excludes the sphere.
    if (s < 0.0f) return false;
  }
  return true;
}

namespace {

// The flag true makes the report fatal. Callers still return right after it, so no routine goes on
// with a bad argument.
void Fatal(const char* text) { Code_Error_Report(text, true); }

// An element of a script's matrix: numbers by value, any other kind as 0.
double ElementValue(const ScriptValue& v) {
  switch (v.Kind()) {
    case VALUE_REAL: return v.real;
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return static_cast<double>(v.v64);
    default: return 0.0;
  }
}

// The first row of an array value when it holds exactly 16 elements.
const ScriptValue* MatrixRow(const ScriptValue& v) {
  // The pointer returned refers into the script's array and is not a copy. Null covers every wrong
  // shape, so callers need just one test before reading 16 elements.
  if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1 || !v.arr->rows) return nullptr;
  const ScriptArrayRow& row = v.arr->rows[0];
  return row.count == 16 && row.values ? row.values : nullptr;
}

void ReadMatrix(const ScriptValue* row, Matrix* out) {
  // Row by row: element 13 goes to row 3, column 1, the y translation. SetResultMatrix uses the
  // same order, and float to double and back is exact, so a matrix read and set again is
  // unchanged.
  for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(ElementValue(row[i]));
}

void SetResultMatrix(ScriptValue* result, const Matrix& m) {
  double values[16];
  for (int i = 0; i < 16; ++i) values[i] = m.m[i / 4][i % 4];
  ScriptArray_FromReals(result, 16, values);
}

// The matrix type of argument 0: a real truncated to 0..2; -1 after a report.
int MatrixType(const ScriptValue* args) {
  if (args[0].kind != VALUE_REAL) {
    Fatal("Illegal argument type");
    return -1;
  }
  const int32_t type = Real_ToInt32(args[0].real);
  // The range is checked here so that callers can pass the type straight to the graphics matrix
  // calls; any negative return means the error is already reported.
  if (type < 0 || type >= MATRIX_COUNT) {
    Fatal("Illegal matrix type");
    return -1;
  }
  return type;
}

BUILTIN(F_MatrixGet) {
  if (argc != 1) return Fatal("Illegal argument count");
  const int type = MatrixType(args);
  if (type < 0) return;
  Matrix m;
  Graphics_GetMatrix(type, &m);
  SetResultMatrix(result, m);
}

BUILTIN(F_MatrixSet) {
  if (argc != 2) return Fatal("Illegal argument count");
  if (args[1].Kind() != VALUE_ARRAY) return Fatal("Illegal argument type");
  const int type = MatrixType(args);
  if (type < 0) return;
  // Kind, type and shape are all checked before Graphics_SetMatrix, so a refused call leaves the
  // current matrix as it was.
  const ScriptValue* row = MatrixRow(args[1]);
  if (!row) return Fatal("Illegal matrix");
  Matrix m;
  ReadMatrix(row, &m);
  Graphics_SetMatrix(type, &m);
}

BUILTIN(F_MatrixBuild) {
  if (argc != 9) return Fatal("Illegal argument count or type");
  float v[9];
  // The order is position, rotation in degrees, then scale, three values each, matching the
  // parameters of Matrix_Build.
  for (int i = 0; i < 9; ++i) {
    if (args[i].kind != VALUE_REAL) return Fatal("Illegal argument type");
    v[i] = static_cast<float>(args[i].real);
  }
  Matrix m;
  Matrix_Build(&m, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
  SetResultMatrix(result, m);
}

BUILTIN(F_MatrixMultiply) {
  if (argc != 2) return Fatal("Illegal argument count");
  if (args[0].Kind() != VALUE_ARRAY || args[1].Kind() != VALUE_ARRAY) return Fatal("Illegal argument type");
  const ScriptValue* rowA = MatrixRow(args[0]);
  const ScriptValue* rowB = MatrixRow(args[1]);
  if (!rowA || !rowB) return Fatal("Illegal matrix");
  Matrix a, b, m;
  ReadMatrix(rowA, &a);
  ReadMatrix(rowB, &b);
  // The first argument is applied first to a point, so passing view and then projection gives the
  // same product as in Frustum_Build.
  Matrix_Multiply(&m, &a, &b);
  SetResultMatrix(result, m);
}

BUILTIN(F_FrustumBuild) {
  if (argc != 0) return Fatal("Illegal argument count or type");
  Frustum_Build();
  Value_SetReal(result, 0.0);
}

BUILTIN(F_FrustumTestSphere) {
  if (argc != 4) return Fatal("Illegal argument count");
  if (args[0].kind != VALUE_REAL) return Fatal("Illegal argument type");
  // Tests against the stored planes, so a script has to call frustum_build after moving the
  // camera.
  const bool inside = Frustum_TestSphere(args[0].real, ElementValue(args[1]), ElementValue(args[2]),
                                         ElementValue(args[3]));
  Value_SetReal(result, inside ? 1.0 : 0.0);
}


}  // namespace

void Function_Matrix_Register() {
  // The counts here repeat what each routine checks itself against argc, so a change to one must
  // be made in both places.
  static const BuiltinEntry entries[] = {
      {"matrix_get", F_MatrixGet, 1},
      {"matrix_set", F_MatrixSet, 2},
      {"matrix_build", F_MatrixBuild, 9},
      {"matrix_multiply", F_MatrixMultiply, 2},
      {"frustum_build", F_FrustumBuild, 0},
      {"frustum_test_sphere", F_FrustumTestSphere, 4},
  };
  Code_Function_AddAll(entries);
}

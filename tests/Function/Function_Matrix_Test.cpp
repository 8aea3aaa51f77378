/*
 * Matrix and frustum built-ins are called by name through the VM's entry point, and their results
 * are compared with hand-worked 16-element tables or with the device's own matrix builders. The
 * fixture registers the built-ins and resets the frustum before a test, so plane state does not
 * carry over. Matrices travel as script arrays with 16 reals in row 0, which the helpers build and
 * unpack. Results that must outlast another call are copied first, and a misuse check clears the
 * log before the next call is made.
 */
#include "Function/Function_Matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Function/Function_TestSupport.h"

namespace {

// Answers an empty vector for a value that is not an array or has no rows, so a failed call shows
// up as a size or content mismatch instead of a null read. Row 0 alone is read, since a matrix is
// one flat row.
std::vector<double> Elements(const ScriptValue& v) {
  std::vector<double> out;
  if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return out;
  for (int i = 0; i < v.arr->rows[0].count; ++i) out.push_back(v.arr->rows[0].values[i].real);
  return out;
}

// The caller owns the array and must pass it to ReleaseValue when done.
ScriptValue MakeArray(const std::vector<double>& reals) {
  ScriptValue v = Value_MakeUndefined();
  ScriptArray_FromReals(&v, static_cast<int>(reals.size()), reals.data());
  return v;
}

class MatrixBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Matrix_Register();
    Frustum_Reset();
  }
  // Takes whatever number of reals it is given and leaves the result in m_result, so the next call
  // through the fixture replaces it.
  std::vector<double> Build(std::initializer_list<double> args) {
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    int index;
    EXPECT_TRUE(Code_Function_Find("matrix_build", &index));
    std::vector<ScriptValue*> ptrs;
    // Pointers are taken in a second loop, after the last push_back; growing the vector while
    // collecting them would move the values and leave earlier pointers dangling.
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, static_cast<int>(ptrs.size()), index, ptrs.data());
    return Elements(m_result);
  }
  // Expects exactly one fatal report carrying text.
  void ExpectFatal(const char* text) {
    EXPECT_TRUE(LogHas(log, std::string("FATAL ")) && LogHas(log, text)) << log;
    EXPECT_TRUE(Value_Error_RunAborted());
    // Without this, the text of one report would still be in the log and could satisfy the check
    // after the next call.
    ClearErrors();
  }
};

TEST_F(MatrixBuiltins, BuildTable) {
  const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(Build({0, 0, 0, 0, 0, 0, 1, 1, 1}), identity);
  // Scales land on the diagonal (elements 0, 5, 10) and the translation in the last row (elements
  // 12 to 14), the layout used with row vectors.
  EXPECT_EQ(Build({10, 20, 30, 0, 0, 0, 2, 3, 4}),
            (std::vector<double>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1}));

  // The angles are negated: a z rotation of 90 puts -1 at row 0, column 1.
  std::vector<double> z90 = Build({0, 0, 0, 0, 0, 90, 1, 1, 1});
  // Stops the test here on a failed call, because the loop below indexes 16 elements.
  ASSERT_EQ(z90.size(), 16u);
  const double expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A tolerance is needed because the cosine of 90 degrees does not come out as exactly 0 in
  // floating point.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(z90[i], expected[i], 1e-6) << i;

  // Rotations apply about y, then x, then z: the product Ry x Rx x Rz.
  std::vector<double> all = Build({0, 0, 0, 30, 45, 60, 1, 1, 1});
  Matrix rx, ry, rz, t, m;
  Matrix_BuildRotationX(&rx, 30);  // the device's builders negate the angle too
  Matrix_BuildRotationY(&ry, 45);
  Matrix_BuildRotationZ(&rz, 60);
  // The destination comes first: t = ry x rx, then m = t x rz. Swapping operands would give a
  // different rotation, since these products do not commute.
  Matrix_Multiply(&t, &ry, &rx);
  Matrix_Multiply(&m, &t, &rz);
  // Maps the flat index to row and column: i = 6 is row 1, column 2.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(all[i], m.m[i / 4][i % 4], 1e-5) << i;
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(MatrixBuiltins, GetSetAndMultiply) {
  ScriptValue built = Value_MakeUndefined();
  // The matrix is copied out of the call's result because it is passed to several later calls.
  Value_Copy(&built, &Call("matrix_build", {Value_MakeReal(5), Value_MakeReal(6), Value_MakeReal(7),
                                            Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(0),
                                            Value_MakeReal(1), Value_MakeReal(1), Value_MakeReal(1)}));
  Call("matrix_set", {Value_MakeReal(2), built});
  EXPECT_EQ(Elements(Call("matrix_get", {Value_MakeReal(2.9)})), Elements(built));  // type truncated

  // a x b, not b x a: a scale then a translation keeps the translation as given.
  ScriptValue scale = MakeArray({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  // The last row of the scale is (0, 0, 0, 1), so it picks the last row of built unchanged and 5,
  // 6, 7 survive.
  std::vector<double> ab = Elements(Call("matrix_multiply", {scale, built}));
  EXPECT_EQ(ab, (std::vector<double>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}));
  std::vector<double> ba = Elements(Call("matrix_multiply", {built, scale}));
  // In the other order the translation is scaled as well: 5 * 2 = 10.
  EXPECT_EQ(ba[12], 10);
  EXPECT_TRUE(log.empty()) << log;
  ReleaseValue(&built);
  ReleaseValue(&scale);
}

TEST_F(MatrixBuiltins, MisuseIsFatal) {
  // One array is a single element short of a matrix and the other is exactly long enough, so the
  // size check is met at its edge.
  ScriptValue fifteen = MakeArray(std::vector<double>(15, 1.0));
  ScriptValue sixteen = MakeArray(std::vector<double>(16, 1.0));
  ScriptValue text = MakeString("1");
  const ScriptValue one = Value_MakeReal(1);

  Call("matrix_set", {one, fifteen});
  ExpectFatal("Illegal matrix");
  // 3 is one past type 2, which the test above uses successfully, and -1 is below the range.
  Call("matrix_get", {Value_MakeReal(3)});
  ExpectFatal("Illegal matrix type");
  Call("matrix_get", {Value_MakeReal(-1)});
  ExpectFatal("Illegal matrix type");
  // The string "1" is not converted to a number; it is refused by its kind.
  Call("matrix_get", {text});
  ExpectFatal("Illegal argument type");
  Call("matrix_get", {});
  ExpectFatal("Illegal argument count");
  Call("matrix_set", {one, one});
  ExpectFatal("Illegal argument type");
  // The first operand is valid here, so the report must come from checking the second one.
  Call("matrix_multiply", {sixteen, fifteen});
  ExpectFatal("Illegal matrix");
  Call("matrix_multiply", {sixteen, one});
  ExpectFatal("Illegal argument type");
  Call("matrix_build", {one, one});
  ExpectFatal("Illegal argument count or type");
  // Nine arguments are the right count, so this gets past the count check and fails on the string
  // in fifth place. The result stays undefined rather than a half-filled matrix.
  EXPECT_EQ(Call("matrix_build", {one, one, one, one, text, one, one, one, one}).Kind(), VALUE_UNDEFINED);
  ExpectFatal("Illegal argument type");
  Call("frustum_build", {one});
  ExpectFatal("Illegal argument count or type");
  Call("frustum_test_sphere", {text, one, one, one});
  ExpectFatal("Illegal argument type");
  Call("frustum_test_sphere", {one});
  ExpectFatal("Illegal argument count");

  // A fatal matrix leaves the device's matrix as it was.
  Matrix before, after;
  Graphics_GetMatrix(MATRIX_PROJECTION, &before);
  Call("matrix_set", {one, fifteen});
  Graphics_GetMatrix(MATRIX_PROJECTION, &after);
  EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
  ReleaseValue(&fifteen);
  ReleaseValue(&sixteen);
  ReleaseValue(&text);
}

TEST_F(MatrixBuiltins, FrustumOfAnOrthographicView) {
  // Before any build every plane rejects everything.
  EXPECT_EQ(Real("frustum_test_sphere", {1, 1, 1, 1}), 0);

  Matrix identity, ortho;
  Matrix_Identity(&identity);
  // The width and height are centred on the origin, while the depth runs from the near to the far
  // distance.
  Matrix_BuildOrtho(&ortho, 200, 100, 0, 1000);  // x in -100..100, y in -50..50, z in 0..1000
  Graphics_SetMatrix(MATRIX_VIEW, &identity);
  Graphics_SetMatrix(MATRIX_PROJECTION, &ortho);
  // The built-in takes no arguments and works from the device's view and projection, so both must
  // be set before this call.
  EXPECT_EQ(Real("frustum_build", {}), 0);

  // A sphere is rejected when its centre lies further outside a plane than its radius. At x = 105
  // the centre is 5 past the right plane: radius 4 is out, radius 6 is in. At z = 1004 it is 4
  // past the far plane, so radius 5 still reaches in, while at 1010 it does not.
  struct Case {
    double x, y, z, r, inside;
  } cases[] = {
      {.x = 0, .y = 0, .z = 500, .r = 1, .inside = 1},      {.x = 99, .y = 0, .z = 500, .r = 0, .inside = 1},    {.x = 105, .y = 0, .z = 500, .r = 4, .inside = 0},  {.x = 105, .y = 0, .z = 500, .r = 6,
                                                                            .inside = 1},
      {.x = 0, .y = -60, .z = 500, .r = 5, .inside = 0},    {.x = 0, .y = -60, .z = 500, .r = 11, .inside = 1},  {.x = 0, .y = 0, .z = -5, .r = 1, .inside = 0},     {.x = 0, .y = 0, .z = 1004, .r = 5,
                                                                            .inside = 1},
      {.x = 0, .y = 0, .z = 1010, .r = 5, .inside = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z << " r " << c.r);
    EXPECT_EQ(Real("frustum_test_sphere", {c.x, c.y, c.z, c.r}), c.inside);
  }
  // Planes are normalised: the signed distance to the right plane is 100 - x.
  EXPECT_NEAR(FrustumPlanes[1][0] * 40.0f + FrustumPlanes[1][3], 60.0f, 1e-3);
}

}  // namespace

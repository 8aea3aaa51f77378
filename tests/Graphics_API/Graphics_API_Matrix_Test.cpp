/*
 * Checks the matrix arithmetic on plain numbers, then how setting matrices acts on the device,
 * then the 3D depth and transform stack. The pure tests push a point through a built matrix and
 * compare coordinates. Only the device test opens a frame, since it watches the vertex batch and a
 * hook. The D3D tests change global state without a fixture, so each puts back what it changed.
 */
#include "Graphics_API/Graphics_API_Matrix.h"

#include <gtest/gtest.h>

#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API_TestSupport.h"

namespace {
void Transform(const Matrix& m, float x, float y, float* ox, float* oy) {
  float z = 0;
  *ox = x;
  *oy = y;
  Matrix_TransformPoint(&m, ox, oy, &z);
}
}  // namespace

TEST(Matrix, MultiplyAppliesTheLeftMatrixFirst) {
  Matrix move, scale, a, b;
  Matrix_BuildTranslation(&move, 10, 0, 0);
  Matrix_BuildScaling(&scale, 2, 2, 2);
  // For the point (1, 1), a gives x = (1 + 10) x 2 = 22, while b gives x = 1 x 2 + 10 = 12.
  Matrix_Multiply(&a, &move, &scale);  // move, then scale
  Matrix_Multiply(&b, &scale, &move);  // scale, then move
  float x, y;
  Transform(a, 1, 1, &x, &y);
  EXPECT_FLOAT_EQ(x, 22);
  EXPECT_FLOAT_EQ(y, 2);
  Transform(b, 1, 1, &x, &y);
  EXPECT_FLOAT_EQ(x, 12);
  // The output is also both inputs, so the product must not overwrite elements it still has to
  // read.
  Matrix_Multiply(&a, &a, &a);  // in place
  Transform(a, 0, 0, &x, &y);
  EXPECT_FLOAT_EQ(x, 60);  // (0 + 10) x 2 = 20, then (20 + 10) x 2
}

TEST(Matrix, RotationZTurnsCounterClockwiseOnAYDownScreen) {
  Matrix r;
  Matrix_BuildRotationZ(&r, 90);
  float x, y;
  Transform(r, 1, 0, &x, &y);
  EXPECT_NEAR(x, 0, 1e-6);
  EXPECT_NEAR(y, -1, 1e-6);  // up the screen
}

TEST(Matrix, OrthoIsCentredAndANegativeHeightTurnsYDown) {
  Matrix o;
  Matrix_BuildOrtho(&o, 100, -50, 0, 100);
  float x, y;
  // Half the width, 50 of 100, lands on the clip edge at 1; y is 25 / (-50 / 2) = -1.
  Transform(o, 50, 25, &x, &y);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, -1);
  float px = 0, py = 0, pz = 50;
  Matrix_TransformPoint(&o, &px, &py, &pz);
  EXPECT_FLOAT_EQ(pz, 0.5f);
}

namespace {
// The hook lambda captures nothing, so it reports through these.
int g_offsetCalls = 0;
float g_offset = 0;
}  // namespace

using MatrixDeviceTest = GraphicsDeviceTest;

TEST_F(MatrixDeviceTest, SettingFlushesAndTheProjectionAndClearRewriteTheOffsets) {
  Graphics_SetHook(&GraphicsHooks::setPositionOffsets, [](float x, float y) {
    ++g_offsetCalls;
    g_offset = x + y;
  });
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  // Zeroed after the frame starts, so offset calls made while starting it are not counted.
  g_offsetCalls = 0;
  Matrix m;
  Matrix_BuildTranslation(&m, 3, 4, 5);
  ASSERT_NE(Graphics_AllocVerts(PRIM_POINTLIST, nullptr, 16, 1), nullptr);
  Graphics_SetMatrix(MATRIX_WORLD, &m);
  EXPECT_EQ(VertexBatch_VertexCount(), 0);  // flushed
  EXPECT_EQ(g_offsetCalls, 0);
  Matrix got;
  Graphics_GetMatrix(MATRIX_WORLD, &got);
  // Translation sits in the fourth row, so [3][1] is the y of 4.
  EXPECT_FLOAT_EQ(got.m[3][1], 4);
  Graphics_SetMatrix(MATRIX_PROJECTION, &m);
  EXPECT_EQ(g_offsetCalls, 1);
  EXPECT_FLOAT_EQ(g_offset, 2.0f);
  Graphics_Clear(0, 1.0f, 0, 1);
  EXPECT_EQ(g_offsetCalls, 2);
  Graphics_SetMatrix(7, &m);  // no such slot: nothing
  EXPECT_EQ(g_offsetCalls, 2);
  GraphicsDevice_EndFrame(false);
  Graphics_ClearHooks();
}

TEST(D3D, DepthIsClampedAndZeroOutside3D) {
  D3D_SetMode(false);
  D3D_SetDepth(500);
  EXPECT_EQ(Graphics_Depth2D, 0.0f);
  D3D_SetMode(true);
  D3D_SetDepth(500);
  EXPECT_EQ(Graphics_Depth2D, 500.0f);
  D3D_SetDepth(20000);
  EXPECT_EQ(Graphics_Depth2D, 16000.0f);
  D3D_SetDepth(-20000);
  EXPECT_EQ(Graphics_Depth2D, -16000.0f);
  D3D_SetMode(false);
  EXPECT_EQ(Graphics_Depth2D, 0.0f);
}

TEST(D3D, TransformStackHoldsFiftyWorlds) {
  D3D_TransformStackClear();
  EXPECT_TRUE(D3D_TransformStackEmpty());
  EXPECT_FALSE(D3D_TransformStackPop());
  EXPECT_FALSE(D3D_TransformStackTop());
  EXPECT_FALSE(D3D_TransformStackDiscard());
  D3D_TransformSetTranslation(5, 0, 0);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(D3D_TransformStackPush()) << i;
  EXPECT_FALSE(D3D_TransformStackPush());
  D3D_TransformAddScaling(2, 2, 2);  // translate, then scale
  float x = 1, y = 0, z = 0;
  D3D_TransformVertex(&x, &y, &z);
  EXPECT_FLOAT_EQ(x, 12);
  // Top reloads the saved world without removing it, undoing the scaling: x = 1 + 5 = 6.
  EXPECT_TRUE(D3D_TransformStackTop());
  x = 1, y = 0, z = 0;
  D3D_TransformVertex(&x, &y, &z);
  EXPECT_FLOAT_EQ(x, 6);
  EXPECT_TRUE(D3D_TransformStackDiscard());
  EXPECT_TRUE(D3D_TransformStackPop());
  D3D_TransformStackClear();
  D3D_TransformSetIdentity();
}

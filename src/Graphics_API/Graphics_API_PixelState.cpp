#include "Graphics_API/Graphics_API_PixelState.h"

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"

namespace {

struct SavedState {
  Matrix projection, view;
  ProjectionStateRecord projectionState;
  uint32_t depthTest = 0, cullMode = 0, lighting = 0, fog = 0, alphaBlend = 1;
};
SavedState g_saved;

}  // namespace

void PixelState_Save() {
  g_saved.depthTest = RenderState_LastApplied(RS_DEPTHTEST);
  g_saved.cullMode = RenderState_LastApplied(RS_CULLMODE);
  g_saved.lighting = RenderState_LastApplied(RS_LIGHTING);
  g_saved.fog = RenderState_LastApplied(RS_FOG);
  // Kept as well, so that a game that turned blending off finds it off again.
  g_saved.alphaBlend = Graphics_States.GetState(RS_ALPHABLEND);
  Graphics_GetMatrix(MATRIX_PROJECTION, &g_saved.projection);
  Graphics_GetMatrix(MATRIX_VIEW, &g_saved.view);
  g_saved.projectionState = ProjectionState;

  // Whole half sizes: under GL's pixel centres the pixel grid then lines up
  // with integer coordinates, as everywhere else in the 2D drawing.
  const auto w = static_cast<float>(Graphics_BackBufferWidth), h = static_cast<float>(Graphics_BackBufferHeight);
  Matrix view, projection, world;
  Matrix_BuildTranslation(&view, -w * 0.5f, -h * 0.5f, 16000.0f);
  Matrix_BuildOrtho(&projection, w, -h, 1.0f, 32000.0f);
  Graphics_SetMatrix(MATRIX_VIEW, &view);
  Graphics_SetMatrix(MATRIX_PROJECTION, &projection);
  ProjectionState.orthographic = true;
  ProjectionState.znear = 1.0f;
  ProjectionState.zfar = 32000.0f;
  Graphics_ApplyRenderState(RS_CULLMODE, 0);
  Graphics_ApplyRenderState(RS_DEPTHTEST, 0);
  Graphics_ApplyRenderState(RS_LIGHTING, 0);
  Graphics_ApplyRenderState(RS_FOG, 0);
  Matrix_Identity(&world);
  Graphics_SetMatrix(MATRIX_WORLD, &world);
  Graphics_ApplyRenderState(RS_ALPHABLEND, 1);
}

void PixelState_Restore() {
  Texture_SetStage(Graphics_BaseTextureStage, nullptr);
  Graphics_ApplyRenderState(RS_ALPHABLEND, g_saved.alphaBlend);
  Graphics_ApplyRenderState(RS_CULLMODE, g_saved.cullMode);
  Graphics_ApplyRenderState(RS_DEPTHTEST, g_saved.depthTest);
  Graphics_ApplyRenderState(RS_LIGHTING, g_saved.lighting);
  Graphics_ApplyRenderState(RS_FOG, g_saved.fog);
  Graphics_SetMatrix(MATRIX_PROJECTION, &g_saved.projection);
  Graphics_SetMatrix(MATRIX_VIEW, &g_saved.view);
  // The projection record follows the matrix it describes.
  ProjectionState = g_saved.projectionState;
  Graphics_States.ForceApply();
}

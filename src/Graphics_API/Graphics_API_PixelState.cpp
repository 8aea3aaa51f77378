#include "Graphics_API/Graphics_API_PixelState.h"
#include "Graphics_API/Graphics_API_Own.h"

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
struct Kept {
  SavedState saved;
};
Kept kept;

}  // namespace

void PixelState_Save() {
  kept.saved.depthTest = RenderState_LastApplied(RS_DEPTHTEST);
  kept.saved.cullMode = RenderState_LastApplied(RS_CULLMODE);
  kept.saved.lighting = RenderState_LastApplied(RS_LIGHTING);
  kept.saved.fog = RenderState_LastApplied(RS_FOG);
  // Kept as well, so that a game that turned blending off finds it off again.
  kept.saved.alphaBlend = Graphics_States.GetState(RS_ALPHABLEND);
  Graphics_GetMatrix(MATRIX_PROJECTION, &kept.saved.projection);
  Graphics_GetMatrix(MATRIX_VIEW, &kept.saved.view);
  kept.saved.projectionState = ProjectionState;

  // Whole half sizes: under GL's pixel centres the pixel grid then lines up
  // with integer coordinates, as everywhere else in the 2D drawing.
  const auto w = static_cast<float>(Graphics_BackBufferWidth), h = static_cast<float>(Graphics_BackBufferHeight);
  Matrix view, projection, world;
  Matrix_BuildTranslation(&view, -w * 0.5f, -h * 0.5f, 16000.0f);
  Matrix_BuildOrtho(&projection, w, -h, 1.0f, 32000.0f);
  Graphics_SetMatrix(MATRIX_VIEW, &view);
  Graphics_SetMatrix(MATRIX_PROJECTION, &projection);
  ProjectionOwn.orthographic = true;
  ProjectionOwn.znear = 1.0f;
  ProjectionOwn.zfar = 32000.0f;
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
  Graphics_ApplyRenderState(RS_ALPHABLEND, kept.saved.alphaBlend);
  Graphics_ApplyRenderState(RS_CULLMODE, kept.saved.cullMode);
  Graphics_ApplyRenderState(RS_DEPTHTEST, kept.saved.depthTest);
  Graphics_ApplyRenderState(RS_LIGHTING, kept.saved.lighting);
  Graphics_ApplyRenderState(RS_FOG, kept.saved.fog);
  Graphics_SetMatrix(MATRIX_PROJECTION, &kept.saved.projection);
  Graphics_SetMatrix(MATRIX_VIEW, &kept.saved.view);
  // The projection record follows the matrix it describes.
  ProjectionOwn = kept.saved.projectionState;
  StatesOwn.ForceApply();
}

// Reads arbitrary bytes as vector sprite data, both with the reader alone and
// as a sprite loaded from a vector file: a refusal must leave nothing behind,
// and accepted data must hold only indices inside its arrays, which drawing
// tables and masks rely on.
#include <cstdint>
#include <cstdlib>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Vector.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every index an accepted shape holds names an element of its array.
void Walk(const VectorShapes* s) {
  for (int i = 0; i < s->itemCount; ++i) {
    const VectorItem& item = s->items[i];
    if (item.kind != VECTOR_ITEM_SHAPE) continue;
    for (int j = 0; j < item.styleSetCount; ++j) {
      const VectorStyleSet& set = item.styleSets[j];
      for (int f = 0; f < set.fillCount; ++f) {
        const VectorFill& fill = set.fills[f];
        if (fill.kind == VECTOR_FILL_GRADIENT) Vector_GradientColour(fill.gradient, 128);
        if (fill.kind == VECTOR_FILL_BITMAP && fill.bitmapItem >= 0)
          Check(fill.bitmapItem < i && s->items[fill.bitmapItem].kind == VECTOR_ITEM_BITMAP);
      }
      for (int c = 0; c < set.subshapeCount; ++c) {
        const VectorSubshape& sub = set.subshapes[c];
        Check(sub.fillStyle >= -1 && sub.fillStyle < set.fillCount);
        Check(sub.lineStyle >= -1 && sub.lineStyle < set.lineCount);
        for (int t = 0; t < 3 * sub.fillTriangleCount; ++t) Check(sub.fillTriangles[t] < sub.fillVertexCount);
        for (int t = 0; t < 3 * sub.lineTriangleCount; ++t) Check(sub.lineTriangles[t] < sub.lineVertexCount);
        for (int e = 0; e < 2 * sub.fringeEdgeCount; ++e) {
          Check(sub.fringeEdges[e] < sub.fillVertexCount);
          Check(sub.fringeEdges[e] < sub.fringeOffsetCount);
        }
        for (int e = 0; e < 2 * sub.lineFringeEdgeCount; ++e) {
          Check(sub.lineFringeEdges[e] < sub.lineVertexCount);
          Check(sub.lineFringeEdges[e] < sub.lineFringeOffsetCount);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    rel_csol.SetEchoToStdout(false);
    return true;
  }();
  (void)quiet;
  const int64_t before = MemoryManager_Stats().liveBlocks;
  char error[256];
  if (VectorShapes* s = Vector_Read(data, size, error, sizeof error)) {
    Walk(s);
    Vector_Free(s);
  }
  Check(MemoryManager_Stats().liveBlocks == before);
  {
    CSprite sprite;
    if (sprite.LoadVector(data, size, 0, 0, true)) {
      Check(sprite.m_maskCount == 0 || sprite.m_masks);
    }
  }
  return 0;
}

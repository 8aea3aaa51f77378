#pragma once
// Captures the vertex batch: every batch drawn (with or without a device)
// while a BatchCapture lives, vertices widened to 24 bytes.
#include <iosfwd>
#include <vector>

#include "Graphics_API/Graphics_API_Batch.h"

struct GraphicsTexture;

struct CapturedBatch {
  int kind;
  const GraphicsTexture* texture;
  int stride;
  std::vector<Vertex24> v;  // u and v are 0 for 16-byte vertices
};

class BatchCapture {
 public:
  BatchCapture();
  ~BatchCapture();
  BatchCapture(const BatchCapture&) = delete;
  BatchCapture& operator=(const BatchCapture&) = delete;
  // Flushes the open batch and hands over everything captured so far.
  std::vector<CapturedBatch> Take();
  // Take, expecting exactly one batch.
  CapturedBatch One();

 private:
  static void OnBatch(int kind, const GraphicsTexture* texture, int stride, const void* vertices, int count);
  static BatchCapture* s_current;
  std::vector<CapturedBatch> m_batches;
};

// A vertex's position and colour as one comparable value.
struct XYC {
  float x, y;
  uint32_t colour;
  bool operator==(const XYC&) const = default;
};
std::vector<XYC> Positions(const CapturedBatch& b);
void PrintTo(const XYC& p, std::ostream* os);

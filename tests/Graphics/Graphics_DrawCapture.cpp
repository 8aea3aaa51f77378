/*
 * Records each vertex batch as it is drawn, so that tests can compare exact vertices. A live
 * BatchCapture is reached by the static hook through s_current, which holds one object, so
 * captures must not overlap. Both ends flush: the constructor to keep earlier vertices out, Take
 * to bring the open batch in.
 */
#include "Graphics_DrawCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "Graphics_API/Graphics_API_Device.h"

BatchCapture* BatchCapture::s_current = nullptr;

BatchCapture::BatchCapture() {
  GraphicsFlush();
  s_current = this;
  Graphics_SetHook(&GraphicsHooks::batchDrawn, &BatchCapture::OnBatch);
}

BatchCapture::~BatchCapture() {
  Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
  s_current = nullptr;
}

void BatchCapture::OnBatch(int kind, const GraphicsTexture* texture, int stride, const void* vertices, int count) {
  if (!s_current) return;
  CapturedBatch b{kind, texture, stride, {}};
  const auto* bytes = static_cast<const uint8_t*>(vertices);
  for (int i = 0; i < count; ++i) {
    Vertex24 v{};
    // A 16-byte vertex ends where the next begins, so the copy stops there and the zeroed v
    // supplies the rest.
    std::memcpy(&v, bytes + static_cast<size_t>(i) * stride, stride == 16 ? 16 : 24);
    b.v.push_back(v);
  }
  s_current->m_batches.push_back(std::move(b));
}

std::vector<CapturedBatch> BatchCapture::Take() {
  GraphicsFlush();
  std::vector<CapturedBatch> out;
  out.swap(m_batches);
  return out;
}

CapturedBatch BatchCapture::One() {
  std::vector<CapturedBatch> all = Take();
  EXPECT_EQ(all.size(), 1u);
  if (all.empty()) return CapturedBatch{0, nullptr, 0, {}};
  return all.front();
}

std::vector<XYC> Positions(const CapturedBatch& b) {
  std::vector<XYC> out;
  for (const Vertex24& v : b.v) out.push_back({v.x, v.y, v.colour});
  return out;
}

void PrintTo(const XYC& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ", 0x" << std::hex << p.colour << std::dec << ")";
}

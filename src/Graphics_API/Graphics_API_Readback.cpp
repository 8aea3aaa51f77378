/*
 * Moves pixels between device textures, the back buffer and managed memory. Each rectangle
 * function clips what was asked to what exists, flushes the batch so that pending draws are
 * included, and then hands the clipped rectangle to a GLDevice call. Graphics_GrabScreenRect and
 * Graphics_GetScreenPixel both go through Graphics_ReadScreenPixels and free its block once they
 * have copied from it. The blocks returned by the other read functions belong to the caller.
 */
#include "Graphics_API/Graphics_API_Readback.h"

#include <algorithm>
#include <cstring>

#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

namespace {
// The size of what is drawn on now: the bound target or the back buffer.
void TargetSize(int* width, int* height) {
  if (GraphicsTexture* t = RenderTarget_Get(0)) {
    *width = t->width;
    *height = t->height;
  } else {
    *width = Graphics_BackBufferWidth;
    *height = Graphics_BackBufferHeight;
  }
}
}  // namespace

uint32_t* Graphics_ReadTexturePixels(GraphicsTexture* texture, int x, int y, int width, int height) {
  if (!texture || width <= 0 || height <= 0 || !Graphics_DeviceExists) return nullptr;
  GraphicsFlush();
  auto* out = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(width) * height * 4));
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, texture->width), y1 = std::min(y + height, texture->height);
  // The block keeps the size asked for, so a rectangle wholly outside the texture is not an error;
  // null is kept for bad arguments and failed reads.
  if (x1 <= x0 || y1 <= y0) return out;  // all outside: the zeroed block
  const int w = x1 - x0, h = y1 - y0;
  auto* part = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(w) * h * 4));
  if (!GLDevice_ReadPixels(texture, x0, y0, w, h, part)) {
    MEM_FREE(part);
    MEM_FREE(out);
    return nullptr;
  }
  // Shifts the clipped part to its place in the full block. With x = -2, width = 5 and a texture
  // 10 wide, x0 = 0 and w = 3, so each row is copied to columns 2 to 4 and columns 0 and 1 stay
  // zero.
  for (int row = 0; row < h; ++row)
    std::memcpy(out + static_cast<size_t>(row + y0 - y) * width + (x0 - x), part + static_cast<size_t>(row) * w,
                static_cast<size_t>(w) * 4);
  MEM_FREE(part);
  return out;
}

uint32_t* Graphics_GetTexturePixels(int texture, int left, int top, int width, int height) {
  return Graphics_ReadTexturePixels(Texture_GetDeviceTexture(texture), left, top, width, height);
}

uint32_t* Graphics_ReadScreenPixels(int screenWidth, int screenHeight, int x, int y, int* width, int* height) {
  if (!Graphics_DeviceExists || !width || !height) return nullptr;
  int targetW, targetH;
  TargetSize(&targetW, &targetH);
  const int limitW = std::min(screenWidth, targetW), limitH = std::min(screenHeight, targetH);
  // In 64 bits: a huge position or size (from NaN or infinity) must clamp
  // to the window, not overflow.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // With x = -10 and *width = 50 the right edge is 40, so 40 columns are read from column 0. The
  // part left of the screen is cut off, not padded as in Graphics_ReadTexturePixels.
  const int x1 = int(std::min<int64_t>(int64_t(x) + *width, limitW));
  const int y1 = int(std::min<int64_t>(int64_t(y) + *height, limitH));
  if (x1 <= x0 || y1 <= y0) return nullptr;
  GraphicsFlush();
  const int w = x1 - x0, h = y1 - y0;
  auto* out = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(w) * h * 4));
  // A null texture selects the current target. *width and *height are written only after this
  // succeeds, so on failure the caller's values are unchanged.
  if (!GLDevice_ReadPixels(nullptr, x0, y0, w, h, out)) {
    MEM_FREE(out);
    return nullptr;
  }
  *width = w;
  *height = h;
  return out;
}

TBitmap* Graphics_GrabScreenRect(int x, int y, int width, int height) {
  int w = width, h = height;
  // w and h come back as the clipped size, so the bitmap can be smaller than the rectangle asked
  // for.
  uint32_t* px = Graphics_ReadScreenPixels(Graphics_BackBufferWidth, Graphics_BackBufferHeight, x, y, &w, &h);
  if (!px) return nullptr;
  TBitmap* b = TBitmap_Create(w, h);
  std::memcpy(b->pixels, px, static_cast<size_t>(w) * h * 4);
  MEM_FREE(px);
  return b;
}

uint32_t Graphics_GetScreenPixel(int x, int y) {
  int w = 1, h = 1;
  int targetW, targetH;
  TargetSize(&targetW, &targetH);
  uint32_t* px = Graphics_ReadScreenPixels(targetW, targetH, x, y, &w, &h);
  if (!px) return 0;
  const uint32_t p = px[0];  // alpha, red, green, blue
  MEM_FREE(px);
  // Swaps red and blue and leaves alpha and green in place: 0xFF112233 becomes 0xFF332211.
  return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

bool Graphics_CopyTextureRect(GraphicsTexture* dest, int x, int y, GraphicsTexture* source, int left, int top,
                              int width, int height) {
  if (!dest || !source || !Graphics_DeviceExists) return false;
  // Clip against the source, then against the destination, moving both ends.
  if (left < 0) { x -= left; width += left; left = 0; }
  // With top = -3, y = 10 and height = 8 this gives top = 0, y = 13 and height = 5, so the
  // remaining rows still land where they would have without clipping.
  if (top < 0) { y -= top; height += top; top = 0; }
  width = std::min(width, source->width - left);
  height = std::min(height, source->height - top);
  // Moving left up by the amount width goes down keeps the right edge in the source, so the source
  // clipping above still holds.
  if (x < 0) { left -= x; width += x; x = 0; }
  if (y < 0) { top -= y; height += y; y = 0; }
  width = std::min(width, dest->width - x);
  height = std::min(height, dest->height - y);
  if (width <= 0 || height <= 0) return false;
  GraphicsFlush();
  return GLDevice_CopyTextureRect(dest, x, y, source, left, top, width, height);
}

bool BackBuffer_CopyFromTexture(GraphicsTexture* source, int x, int y) {
  // A texture bound as target 0 means that drawing does not go to the back buffer, so the copy is
  // refused.
  if (!source || !Graphics_DeviceExists || RenderTarget_Get(0)) return false;
  GraphicsFlush();
  return GLDevice_CopyToBackBuffer(source, x, y);
}

bool BackBuffer_IsLikeTexture() { return Graphics_DeviceExists && GLDevice_WindowLikeTexture(); }

bool BackBuffer_CopyToTexture(GraphicsTexture* dest, bool front) {
  if (!dest || !Graphics_DeviceExists) return false;
  GraphicsFlush();
  return GLDevice_CopyWindowToTexture(dest, front);
}

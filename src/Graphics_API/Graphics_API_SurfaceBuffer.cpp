// Gives the buffer built-ins (buffer_get_surface and the like) access to
// surface pixels and to the bytes of vertex buffers.
#include "Graphics_API/Graphics_API_SurfaceBuffer.h"

#include <cstring>

#include "Buffer/Buffer_Device.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_VertexBuffer.h"

namespace {

bool SurfaceSize(int surface, int* width, int* height) {
  if (!Surface_Exists(surface)) return false;
  *width = Surface_GetWidth(surface);
  *height = Surface_GetHeight(surface);
  return *width > 0 && *height > 0;
}

bool SurfaceRead(int surface, uint32_t* pixels) {
  AppSurface_Named(surface);
  int width = 0;
  int height = 0;
  if (!SurfaceSize(surface, &width, &height)) return false;
  TBitmap* bitmap = Surface_GetBitmap(surface, 0, 0, width, height);
  if (!bitmap) return false;
  std::memcpy(pixels, bitmap->pixels, sizeof(uint32_t) * static_cast<size_t>(width) * static_cast<size_t>(height));
  TBitmap_Free(bitmap);
  return true;
}

// A frozen buffer's bytes count as gone (they live on the device).
bool VertexSource(int index, BufferVertexSource* out) {
  const VertexBuffer* vb = VertexBuffer_Get(index);
  if (!vb) return false;
  const VertexFormat* f = VertexFormat_Get(vb->format);
  out->frozen = vb->frozen;
  out->data = vb->frozen ? nullptr : vb->data;
  out->vertexCount = vb->writing ? 0 : vb->vertexCount;
  out->stride = f ? f->stride : 0;
  return true;
}

const BufferDeviceAccess kAccess = {SurfaceSize, SurfaceRead, VertexSource};

}  // namespace

void Surface_InstallBufferAccess() { BufferDevice_Install(&kAccess); }

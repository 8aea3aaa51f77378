/*
 * Decodes the first image of a GIF held in memory into a 4-byte RGBA canvas that is handed to the
 * caller. giflib pulls its input through ReadGif, which walks a GifSource; the palette indices of
 * the decoded image are then looked up and placed on the canvas.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "Graphics/Graphics_Image.h"
#include "Platform/MemoryManager.h"

namespace {
struct GifSource {
  const uint8_t* bytes;
  size_t count;
  size_t pos;
};

int ReadGif(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  // Never reads past the end: with 4 bytes left, a request for 10 gets 4, and giflib takes the
  // short count as a failed read.
  const size_t take = std::min(static_cast<size_t>(n < 0 ? 0 : n), src->count - src->pos);
  std::memcpy(out, src->bytes + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}
}  // namespace

uint8_t* GIF_Decode(const void* bytes, size_t count, int* width, int* height) {
  if (!bytes || count < 6) return nullptr;
  GifSource src{static_cast<const uint8_t*>(bytes), count, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, ReadGif, &error);
  if (!gif) return nullptr;
  // Refuses an oversized canvas before the slurp below decodes the images.
  if (gif->SWidth > 0 && gif->SHeight > 0 && !Image_SizeAllowed(gif->SWidth, gif->SHeight)) {
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  // A damaged tail after the first image still gives that image.
  if (DGifSlurp(gif) != GIF_OK && gif->ImageCount < 1) {
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  const SavedImage& image = gif->SavedImages[0];
  const GifImageDesc& desc = image.ImageDesc;
  // The image's own palette takes precedence over the file's shared one.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  int w = gif->SWidth > 0 ? gif->SWidth : desc.Width;
  int h = gif->SHeight > 0 ? gif->SHeight : desc.Height;
  if (!map || !image.RasterBits || !Image_SizeAllowed(w, h)) {
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  GraphicsControlBlock gcb;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif, 0, &gcb);

  // Pixels outside the image's rectangle and transparent ones are not written below, so they
  // depend on this memory starting as zero.
  auto* pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(w) * h * 4));
  for (int y = 0; y < desc.Height; ++y) {
    // The image may cover only part of the canvas, or reach beyond it; rows and columns that fall
    // outside are skipped.
    const int py = desc.Top + y;
    if (py < 0 || py >= h) continue;
    for (int x = 0; x < desc.Width; ++x) {
      const int px = desc.Left + x;
      if (px < 0 || px >= w) continue;
      const int index = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
      uint8_t* out = pixels + (static_cast<size_t>(py) * w + px) * 4;
      if (index == gcb.TransparentColor || index >= map->ColorCount) continue;  // stays 0
      const GifColorType& c = map->Colors[index];
      out[0] = c.Red;
      out[1] = c.Green;
      out[2] = c.Blue;
      out[3] = 255;
    }
  }
  DGifCloseFile(gif, &error);
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

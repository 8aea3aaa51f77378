#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "Image/Image_File.h"
#include "Platform/MemoryManager.h"

namespace {
struct GifSource {
  const uint8_t* bytes;
  size_t count;
  size_t pos;
};

int ReadGif(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const size_t take = std::min(static_cast<size_t>(n < 0 ? 0 : n), src->count - src->pos);
  std::memcpy(out, src->bytes + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}

// Reads the records before the first image: a graphics control extension
// there gives its transparent index. False when the file ends first.
bool ReachFirstImage(GifFileType* gif, GraphicsControlBlock* gcb) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    for (bool first = true; block; first = false) {
      if (first && code == GRAPHICS_EXT_FUNC_CODE) DGifExtensionToGCB(block[0], block + 1, gcb);
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
  }
}

}  // namespace

// The raster is decoded row by row, not by the library's whole-file read:
// that one keeps a raster it allocates uncleared and fills only as far as
// the data goes, so a cut file would show heap bytes. Here the rows the data
// does not reach stay transparent; a file that gives no row is refused.
uint8_t* GIF_Decode(const void* bytes, size_t count, int* width, int* height) {
  if (!bytes || count < 6) return nullptr;
  GifSource src{static_cast<const uint8_t*>(bytes), count, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, ReadGif, &error);
  if (!gif) return nullptr;
  uint8_t* pixels = nullptr;
  uint8_t* line = nullptr;
  GraphicsControlBlock gcb;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  const bool screenAllowed = !(gif->SWidth > 0 && gif->SHeight > 0) || Image_SizeAllowed(gif->SWidth, gif->SHeight);
  if (screenAllowed && ReachFirstImage(gif, &gcb)) {
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int w = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    const int h = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    if (map && desc.Width > 0 && desc.Height > 0 && Image_SizeAllowed(w, h) &&
        Image_SizeAllowed(desc.Width, desc.Height)) {
      pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(w) * h * 4));
      line = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(desc.Width)));
      // The file's row order: four passes for an interlaced image.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      const int passes = desc.Interlace ? 4 : 1;
      int rows = 0;
      bool reading = true;
      for (int pass = 0; pass < passes && reading; ++pass) {
        for (int y = desc.Interlace ? kStart[pass] : 0; y < desc.Height; y += desc.Interlace ? kStep[pass] : 1) {
          if (DGifGetLine(gif, line, desc.Width) == GIF_ERROR) {
            reading = false;
            break;
          }
          ++rows;
          const int py = desc.Top + y;
          if (py < 0 || py >= h) continue;
          for (int x = 0; x < desc.Width; ++x) {
            const int px = desc.Left + x;
            if (px < 0 || px >= w) continue;
            const int index = line[x];
            if (index == gcb.TransparentColor || index >= map->ColorCount) continue;  // stays 0
            const GifColorType& c = map->Colors[index];
            uint8_t* out = pixels + (static_cast<size_t>(py) * w + px) * 4;
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            out[3] = 255;
          }
        }
      }
      if (rows == 0) {
        MEM_FREE(pixels);
        pixels = nullptr;
      } else {
        if (width) *width = w;
        if (height) *height = h;
      }
    }
  }
  MEM_FREE(line);
  DGifCloseFile(gif, &error);
  return pixels;
}

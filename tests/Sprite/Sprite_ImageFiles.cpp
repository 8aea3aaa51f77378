/*
 * Builds small picture files in memory from per-pixel functions, so loading code can be fed known
 * bytes. PNG and JPEG share one route: the fill function is sampled into ARGB words, these become
 * RGBA bytes, and an encoder compresses them. GIF skips that route, since its pixels are palette
 * indices, and collects its output through a write callback. Each builder copies or appends the
 * encoded bytes into the returned string, and the channel comparison then absorbs JPEG's losses.
 */
#include "Sprite/Sprite_ImageFiles.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <gif_lib.h>
#include <jpeglib.h>

#include "Image/Image_File.h"
#include "Platform/MemoryManager.h"

namespace {
std::vector<uint8_t> Rgba(int width, int height, PixelFill fill) {
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) argb[static_cast<size_t>(y) * width + x] = fill(x, y);
  std::vector<uint8_t> rgba(argb.size() * 4);
  Image_ARGBToRGBA(argb.data(), rgba.data(), argb.size());
  return rgba;
}

// giflib's output callback: UserData is the string pointer handed to EGifOpen. A result smaller
// than count would be taken as a failed write.
int GifWrite(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return count;
}
}  // namespace

std::string ImageFile_Png(int width, int height, PixelFill fill) {
  const std::vector<uint8_t> rgba = Rgba(width, height, fill);
  size_t size = 0;
  uint8_t* bytes = PNG_Encode(rgba.data(), width, height, &size);
  std::string out(reinterpret_cast<const char*>(bytes), size);
  // The encoder's buffer belongs to the memory manager, so it goes back there once the string
  // holds its own copy.
  MemoryManager_Free(bytes);
  return out;
}

std::string ImageFile_Jpeg(int width, int height, PixelFill fill, bool progressive) {
  const std::vector<uint8_t> rgba = Rgba(width, height, fill);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0, libjpeg mallocs the output itself; hence the plain free below,
  // after the copy.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and overwrite earlier settings, so quality and
  // progression must follow them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(info.next_scanline) * width * 4;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = src[x * 4 + c];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  free(buffer);
  return out;
}

std::string ImageFile_Gif(int width, int height, const std::vector<uint32_t>& palette, int (*index)(int x, int y),
                          int transparentIndex, bool interlaced) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  if (!gif) return out;
  // A GIF colour table holds a power of two colours, so 5 palette entries give a table of 8 with
  // the last 3 black.
  int colours = 2;
  while (colours < static_cast<int>(palette.size())) colours *= 2;
  std::vector<GifColorType> map(static_cast<size_t>(colours), GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size(); ++i)
    map[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                          static_cast<GifByteType>(palette[i])};
  ColorMapObject* colourMap = GifMakeMapObject(colours, map.data());
  // Transparency needs the 89a version, which must be chosen before the screen descriptor writes
  // the header.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, colourMap);
  if (transparentIndex >= 0) {
    const GifByteType control[4] = {0x01, 0, 0, static_cast<GifByteType>(transparentIndex)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
  std::vector<int> rows;
  if (interlaced) {
    // giflib writes lines in the order given, so the interlaced order is made here: 10 rows go out
    // as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) rows.push_back(y);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y : rows) {
    for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>(index(x, y));
    EGifPutLine(gif, line.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(colourMap);
  return out;
}

bool ImageFile_Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

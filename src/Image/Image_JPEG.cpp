// jpeglib.h needs size_t and FILE declared first.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// jerror.h after jpeglib.h: the warning codes.
#include <jerror.h>

#include "Image/Image_File.h"
#include "Platform/MemoryManager.h"

namespace {
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  // The first output row made after the data ran out, or -1.
  int endRow = -1;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// Warnings stay quiet; the end of the data is noted: the library goes on
// with made-up data from there.
void OnJpegMessage(j_common_ptr info, int level) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  if (level < 0 && error->mgr.msg_code == JWRN_JPEG_EOF && error->endRow < 0)
    error->endRow = info->is_decompressor
                        ? static_cast<int>(reinterpret_cast<j_decompress_ptr>(info)->output_scanline)
                        : 0;
}
}  // namespace

// A cut file: the rows from the one being decoded when the data ran out
// are left transparent (the library fills them with made-up data); a file
// whose data ends before the first row is refused.
uint8_t* JPEG_Decode(const void* bytes, size_t count, int* width, int* height) {
  if (!bytes || count < 4) return nullptr;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = OnJpegError;
  error.mgr.emit_message = OnJpegMessage;
  // Only plain data lives across the jump: the block is freed on failure.
  uint8_t* volatile pixels = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    MEM_FREE(pixels);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(count));
  jpeg_read_header(&info, TRUE);
  // Refused before the decoder makes its (possibly whole-image) buffers.
  if (!Image_SizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  if (!Image_SizeAllowed(w, h) || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(w) * h * 4));
  auto* row = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(w) * 3));
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1 || error.endRow >= 0) break;
    uint8_t* out = pixels + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      out[x * 4 + 0] = row[x * 3 + 0];
      out[x * 4 + 1] = row[x * 3 + 1];
      out[x * 4 + 2] = row[x * 3 + 2];
      out[x * 4 + 3] = 255;
    }
  }
  MEM_FREE(row);
  // Rows output before the data ran out came from real data; the rest stay
  // as the cleared block has them.
  const int kept = error.endRow >= 0 ? std::min(error.endRow, h) : h;
  if (info.output_scanline < info.output_height)
    jpeg_abort_decompress(&info);
  else
    jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (kept == 0) {
    MEM_FREE(pixels);
    return nullptr;
  }
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

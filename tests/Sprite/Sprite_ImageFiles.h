#pragma once
// Image files made in memory for the loading tests: PNG, JPEG and GIF bytes
// of pictures given as functions of (x, y).
#include <cstdint>
#include <string>
#include <vector>

// Pixels are ARGB words (alpha on top, then red, green, blue).
using PixelFill = uint32_t (*)(int x, int y);

std::string ImageFile_Png(int width, int height, PixelFill fill);
// Opaque; JPEG is lossy, so tests compare colours with a tolerance.
std::string ImageFile_Jpeg(int width, int height, PixelFill fill, bool progressive = false);
// An indexed picture: palette (at most 256 ARGB colours, alpha ignored) and
// an index per pixel; transparentIndex (or -1) is the transparent colour.
// Interlaced: the rows in the four passes' order.
std::string ImageFile_Gif(int width, int height, const std::vector<uint32_t>& palette,
                          int (*index)(int x, int y), int transparentIndex, bool interlaced = false);
// Whether two ARGB colours differ by at most tolerance in every channel.
bool ImageFile_Near(uint32_t a, uint32_t b, int tolerance);

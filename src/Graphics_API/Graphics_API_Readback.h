#pragma once
// Reading pixels back from textures and the screen. Pixels come as 32-bit
// words with alpha on top, then red, green, blue (bytes blue, green, red,
// alpha), rows top-down. Every read draws the open batch first.
#include <cstdint>

struct GraphicsTexture;
struct TBitmap;

// A new zero-filled managed block of width x height pixels holding that
// rectangle of the texture, clipped to it (pixel (i, j) of the block is
// texel (x + i, y + j)); null when the size is not positive or the read fails.
uint32_t* Graphics_ReadTexturePixels(GraphicsTexture* texture, int x, int y, int width, int height);
// The same for a texture-table entry.
uint32_t* Graphics_GetTexturePixels(int texture, int left, int top, int width, int height);
// That rectangle of the back buffer (or of the texture bound as target 0),
// clipped to the screen size given; the size read is written back. Null when
// nothing can be read.
uint32_t* Graphics_ReadScreenPixels(int screenWidth, int screenHeight, int x, int y, int* width, int* height);
// A new 32-bit TBitmap of that rectangle of the screen, or null.
TBitmap* Graphics_GrabScreenRect(int x, int y, int width, int height);
// One pixel of the screen as alpha << 24 | blue << 16 | green << 8 | red;
// 0 when it cannot be read.
uint32_t Graphics_GetScreenPixel(int x, int y);
// Copies a rectangle between textures, clipped at both ends.
bool Graphics_CopyTextureRect(GraphicsTexture* dest, int x, int y, GraphicsTexture* source, int left, int top,
                              int width, int height);
// Copies the whole texture pixel for pixel onto the back buffer, its top-left
// corner at x, y, whatever the render states say. False when the back buffer
// is not the target or the copy cannot be made (nothing is drawn then).
bool BackBuffer_CopyFromTexture(GraphicsTexture* source, int x, int y);
// Whether drawing into the back buffer gives the pixels drawing into a
// texture of its size would (same channels, one sample).
bool BackBuffer_IsLikeTexture();
// Copies the window's top-left corner onto the whole texture, pixel for pixel:
// the back buffer, or (front) what was shown last.
bool BackBuffer_CopyToTexture(GraphicsTexture* dest, bool front);

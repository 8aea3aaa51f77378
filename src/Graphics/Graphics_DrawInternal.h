#pragma once
// Vertex writing shared by the primitive drawer's files.
#include <cmath>
#include <cstdint>

#include "Image/Image_Colour.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"

namespace draw_internal {

inline float F(double d) { return static_cast<float>(d); }

// Shapes carry no texture.
inline Vertex16* Reserve16(int kind, int count) {
  return static_cast<Vertex16*>(Graphics_AllocVerts(kind, nullptr, 16, count));
}
inline Vertex24* Reserve24(int kind, int count) {
  return static_cast<Vertex24*>(Graphics_AllocVerts(kind, nullptr, 24, count));
}
inline void Put(Vertex16* v, double x, double y, uint32_t colour) { *v = {F(x), F(y), Graphics_Depth2D, colour}; }
inline void Put(Vertex24* v, double x, double y, uint32_t colour) {
  *v = {F(x), F(y), Graphics_Depth2D, colour, 0.0f, 0.0f};
}

// A script colour with the current alpha, as a device colour.
inline uint32_t WithAlpha(uint32_t colour) {
  return Colour_MakeARGB(colour, static_cast<uint32_t>(Draw_State.alpha));
}

// A whole number within the 32-bit integer range.
inline bool IsWhole(double v) { return v >= -2147483648.0 && v <= 2147483647.0 && v == std::floor(v); }
// 0.01 as a float, in double.
constexpr double kWholeRaise = static_cast<double>(0.01f);

}  // namespace draw_internal

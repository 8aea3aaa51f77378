/*
 * Repacks script colours as device colours, blends two script colours, and converts them to and
 * from hue, saturation and value bytes. Colour_ToARGB chains the two steps above it: alpha to a
 * byte, then the packing. Both HSV directions round through ClampChannel. Nothing is kept between
 * calls.
 */
#include "Image/Image_Colour.h"

#include <algorithm>
#include <cmath>

uint32_t Colour_AlphaToByte(float alpha) {
  if (!(alpha > 0.0f)) return 0;  // NaN counts as transparent
  if (alpha > 1.0f) alpha = 1.0f;
  // The cast drops the fraction, so alpha 0.5 (127.5) gives 127 and only 1.0 or more reaches 255.
  return static_cast<uint32_t>(static_cast<double>(alpha) * 255.0);
}

uint32_t Colour_MakeARGB(uint32_t colour, uint32_t alphaByte) {
  // Red and blue trade places: script red 0x0000FF with alpha 0x80 becomes 0x80FF0000.
  return ((alphaByte & 0xFFu) << 24) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) |
         ((colour >> 16) & 0xFFu);
}

uint32_t Colour_ToARGB(uint32_t colour, float alpha) {
  return Colour_MakeARGB(colour, Colour_AlphaToByte(alpha));
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, float t) {
  const double keep = static_cast<float>(1.0f - t);
  const double take = t;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double v = static_cast<double>((a >> shift) & 0xFFu) * keep +
               static_cast<double>((b >> shift) & 0xFFu) * take;
    // nearbyint follows the default rounding mode: halves go to even.
    auto channel = static_cast<int64_t>(std::nearbyint(v));
    // With t outside 0..1 the mask wraps the channel, it does not clamp: 0 and 200 at t = 2 make
    // 400, stored as 144.
    out |= (static_cast<uint32_t>(channel) & 0xFFu) << shift;
  }
  return out;
}

namespace {
uint32_t ClampChannel(double v) {
  double r = std::nearbyint(v);
  if (r < 0.0) r = 0.0;
  if (r > 255.0) r = 255.0;
  return static_cast<uint32_t>(r);
}
}  // namespace

uint32_t Colour_FromHSV(int hue, int saturation, int value) {
  const double h = (hue & 0xFF) * 6.0 / 255.0;  // sector 0..6
  const double s = (saturation & 0xFF) / 255.0;
  const double v = (value & 0xFF);
  int sector = static_cast<int>(std::floor(h));
  // Taken before sector 6 folds to 0, so hue 255 (h = 6) gets f = 0 and the same colour as hue 0.
  const double f = h - sector;
  if (sector >= 6) sector = 0;
  const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  return ClampChannel(r) | (ClampChannel(g) << 8) | (ClampChannel(b) << 16);
}

uint32_t Colour_PackHSV(int hue, int saturation, int value) {
  return Colour_FromHSV(hue, saturation, value);
}

void Colour_ToHSV(uint32_t colour, int* hue, int* saturation, int* value) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const int delta = mx - mn;
  double h = 0.0;
  if (delta > 0) {
    if (mx == r) h = static_cast<double>(g - b) / delta;
    else if (mx == g) h = 2.0 + static_cast<double>(b - r) / delta;
    else h = 4.0 + static_cast<double>(r - g) / delta;
    // Negative only when red is largest and blue exceeds green; a full turn brings it into 0..6.
    if (h < 0.0) h += 6.0;
  }
  // A hue just short of the full circle can round to 255: red 255 with blue 1 gives 254.8, which
  // the modulo folds to 0.
  if (hue) *hue = static_cast<int>(ClampChannel(h * 255.0 / 6.0)) % 255;
  if (saturation) *saturation = mx == 0 ? 0 : static_cast<int>(ClampChannel(delta * 255.0 / mx));
  if (value) *value = mx;
}

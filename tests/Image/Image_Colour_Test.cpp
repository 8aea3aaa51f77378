/*
 * Checks the colour arithmetic: packing into device words, alpha conversion, blending and HSV.
 * Colours carry red in the low byte and device words carry it in bits 16 to 23, so the expected
 * values show the swap. Rounding differs by function: alpha truncates, blending rounds halves to
 * even.
 */
#include "Image/Image_Colour.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Colour, DeviceColourPutsRedHighAndAlphaOnTop) {
  EXPECT_EQ(Colour_MakeARGB(0x00332211u, 0x80), 0x80112233u);
  EXPECT_EQ(Colour_MakeARGB(0xFF332211u, 0x180), 0x80112233u);  // extra bits ignored
  EXPECT_EQ(Colour_ToARGB(0x0000FFu, 1.0f), 0xFFFF0000u);
  EXPECT_EQ(Colour_ToARGB(0x0000FFu, 0.5f), 0x7FFF0000u);  // 127.5 truncated
}

// 0.999 x 255 = 254.7 gives 254, and a NaN must come out as 0.
TEST(Colour, AlphaToByteClampsAndTruncates) {
  struct Case {
    float alpha;
    uint32_t byte;
  } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.999f, 254}, {1.0f, 255}, {7.0f, 255}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(Colour_AlphaToByte(c.alpha), c.byte) << c.alpha;
}

TEST(Colour, MergeRoundsHalvesToEvenAndDropsAlpha) {
  EXPECT_EQ(Colour_Merge(0, 16777215, 0.5f), 8421504u);  // 127.5 -> 128
  // The red byte is 255 at both ends and stays; the other two become 127.5, rounded to 128.
  EXPECT_EQ(Colour_Merge(255, 16777215, 0.5f), 0x8080FFu);
  EXPECT_EQ(Colour_Merge(0x000001u, 0x000002u, 0.5f), 0x000002u);  // 1.5 -> 2
  EXPECT_EQ(Colour_Merge(0x000003u, 0x000002u, 0.5f), 0x000002u);  // 2.5 -> 2
  EXPECT_EQ(Colour_Merge(0xFF123456u, 0xFF123456u, 0.3f), 0x123456u);
  EXPECT_EQ(Colour_Merge(0x102030u, 0xFFFFFFu, 0.0f), 0x102030u);
  EXPECT_EQ(Colour_Merge(0x102030u, 0xA0B0C0u, 1.0f), 0xA0B0C0u);
}

TEST(Colour, HsvRoundTripAndPrimaries) {
  EXPECT_EQ(Colour_FromHSV(0, 255, 255), 0x0000FFu);    // red
  EXPECT_EQ(Colour_FromHSV(85, 255, 255), 0x00FF00u);   // green, a third of the circle
  EXPECT_EQ(Colour_FromHSV(170, 255, 255), 0xFF0000u);  // blue
  EXPECT_EQ(Colour_FromHSV(255, 255, 255), 0x0000FFu);  // the whole circle is red again
  EXPECT_EQ(Colour_FromHSV(123, 0, 200), 0xC8C8C8u);    // no saturation: grey
  EXPECT_EQ(Colour_PackHSV(0, 255, 128), 0x000080u);
  // Hue, saturation and value are held as whole numbers, so the way back may miss each channel by
  // up to 3.
  for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x808080u, 0x2040C0u, 0xFFFFFFu, 0u}) {
    int h, s, v;
    Colour_ToHSV(c, &h, &s, &v);
    const uint32_t back = Colour_FromHSV(h, s, v);
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR(static_cast<int>((back >> shift) & 0xFF), static_cast<int>((c >> shift) & 0xFF), 3) << std::hex << c;
  }
}

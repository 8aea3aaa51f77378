/*
 * Checks the PNG, JPEG and GIF decoders, the PNG writer and the bitmap loader against known
 * pixels. Fixture files are read whole into memory, decoded to four bytes a pixel in RGBA order,
 * compared with expected colours and released through PNG_Free, whichever decoder made the block.
 * Other tests feed in cut, junk or oversized input, built in memory or from the same fixtures, and
 * expect a null result.
 */
#include "Graphics/Graphics_Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "Graphics/Graphics_Bitmap.h"
#include "Sprite/Sprite_ImageFiles.h"
#include "Platform/MemoryManager.h"

namespace {
// A file that cannot be opened gives an empty vector rather than an error, so a caller has to
// check for emptiness to tell a missing fixture from a failed decode.
std::vector<uint8_t> ReadFixture(const char* name) {
  std::string path = std::string(VX_TEST_SOURCE_DIR) + "/Graphics/fixtures/" + name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgba {
  uint8_t r, g, b, a;
};

// Reads four bytes for each entry of want and has no length for px, so the block must hold at
// least that many pixels. The tolerance covers colour only; alpha must match exactly.
void ExpectPixels(const uint8_t* px, const std::vector<Rgba>& want, int tolerance = 0) {
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("pixel " + std::to_string(i));
    EXPECT_NEAR(px[i * 4 + 0], want[i].r, tolerance);
    EXPECT_NEAR(px[i * 4 + 1], want[i].g, tolerance);
    EXPECT_NEAR(px[i * 4 + 2], want[i].b, tolerance);
    EXPECT_EQ(px[i * 4 + 3], want[i].a);
  }
}
}  // namespace

// The pixels run row by row from the top, width x height of them: palette.png, 4 x 2, lists eight.
struct PngCase {
  const char* file;
  int width, height;
  std::vector<Rgba> pixels;
};

class PngDecode : public testing::TestWithParam<PngCase> {};

TEST_P(PngDecode, GivesTheExpectedRgba) {
  const PngCase& c = GetParam();
  std::vector<uint8_t> bytes = ReadFixture(c.file);
  ASSERT_FALSE(bytes.empty());
  int w = 0, h = 0;
  uint8_t* px = PNG_Load(bytes.data(), bytes.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  ExpectPixels(px, c.pixels);
  PNG_Free(px);

  // Decoded straight to words, alpha on top, the same pixels.
  uint32_t* words = PNG_LoadARGB(bytes.data(), bytes.size(), &w, &h);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
  // Converting the words back to bytes lets the same expected list and comparison serve both
  // decoders.
  std::vector<uint8_t> back(c.pixels.size() * 4);
  Image_ARGBToRGBA(words, back.data(), c.pixels.size());
  ExpectPixels(back.data(), c.pixels);
  PNG_Free(words);
}

INSTANTIATE_TEST_SUITE_P(
    Images, PngDecode,
    testing::Values(
        // Palette with tRNS: entry 3 half transparent, entry 4 clear.
        PngCase{"palette.png", 4, 2,
                {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128},
                 {0, 0, 0, 0}, {255, 255, 255, 128}, {0, 0, 255, 255}, {0, 255, 0, 255}}},
        PngCase{"grey.png", 4, 1, {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        PngCase{"rgb.png", 2, 2, {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {200, 210, 220, 255}}}));

TEST(ImageDecode, JpegIsOpaqueRgbInQuadrants) {
  std::vector<uint8_t> bytes = ReadFixture("quadrants.jpg");
  int w = 0, h = 0;
  uint8_t* px = JPEG_Decode(bytes.data(), bytes.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  // The size must be right before going on, because the lookup below uses a fixed row of 16
  // pixels: (12, 3) is pixel 3 * 16 + 12 = 60, byte 240.
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 16);
  auto at = [&](int x, int y) { return px + (y * 16 + x) * 4; };
  // JPEG is lossy, so colours may be off by up to 6. The sampled points lie away from the quadrant
  // borders, where colours would bleed into each other.
  ExpectPixels(at(3, 3), {{255, 0, 0, 255}}, 6);
  ExpectPixels(at(12, 3), {{0, 255, 0, 255}}, 6);
  ExpectPixels(at(3, 12), {{0, 0, 255, 255}}, 6);
  ExpectPixels(at(12, 12), {{255, 255, 255, 255}}, 6);
  PNG_Free(px);
}

TEST(ImageDecode, GifTransparentIndexAndScreenOutsideImageAreClear) {
  // A 4 x 2 image at (1, 1) on a 5 x 3 screen; palette black, red, green,
  // blue; index 2 is transparent.
  std::vector<uint8_t> bytes = ReadFixture("transparent.gif");
  int w = 0, h = 0;
  uint8_t* px = GIF_Decode(bytes.data(), bytes.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 5);
  ASSERT_EQ(h, 3);
  const Rgba clear{0, 0, 0, 0}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  ExpectPixels(px, {clear, clear, clear, clear, clear,  //
                    clear, black, red, clear, blue,     //
                    clear, blue, clear, red, black});
  PNG_Free(px);
}

TEST(ImageDecode, DamagedDataGivesNull) {
  for (const char* name : {"palette.png", "quadrants.jpg", "transparent.gif"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = ReadFixture(name);
    int w = -1, h = -1;
    // Cut inside the image data.
    EXPECT_EQ(Image_Decode(bytes.data(), bytes.size() / 3, &w, &h), nullptr);
    EXPECT_EQ(Image_Decode(bytes.data(), 3, &w, &h), nullptr);
  }
  // The fifth byte of a PNG signature is 0x0D, so this goes wrong at the 1; the nine bytes not
  // listed are zero.
  const uint8_t junk[16] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(PNG_Load(junk, sizeof junk, nullptr, nullptr), nullptr);
  EXPECT_EQ(PNG_Load(nullptr, 100, nullptr, nullptr), nullptr);
  EXPECT_EQ(PNG_LoadARGB(junk, sizeof junk, nullptr, nullptr), nullptr);
}

// A file that claims a huge picture decodes as nothing before any pixel
// block is made: 20,000 x 20,000 is within the per-side limit but over the
// total.
TEST(ImageDecode, HugeClaimsDecodeAsNothing) {
  // Writes v high byte first, as PNG and JPEG store sizes: 20000 is 0x4E20, so 4E then 20.
  auto put16be = [](std::string& b, size_t at, int v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
  };
  std::string png = ImageFile_Png(2, 2, [](int, int) { return 0xFF000000u; });
  for (size_t at : {16, 20}) {  // IHDR width and height, then its CRC
    png[at] = 0;
    png[at + 1] = 0;
    put16be(png, at + 2, 20000);
  }
  // The checksum covers the chunk's type and its 13 data bytes, 17 from offset 12. It must match
  // the patched size, or the file could be refused for a bad checksum and the size limit would go
  // untested.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data()) + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  std::string jpeg = ImageFile_Jpeg(8, 8, [](int, int) { return 0xFF000000u; });
  // After the two marker bytes come a two-byte length and one byte of precision, which puts the
  // height at +5 and the width at +7.
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  put16be(jpeg, sof + 5, 20000);
  put16be(jpeg, sof + 7, 20000);
  std::string gif = ImageFile_Gif(2, 2, {0xFF000000u}, [](int, int) { return 0; }, -1);
  gif[6] = gif[8] = char(20000 & 0xFF);  // the logical screen, little-endian
  gif[7] = gif[9] = char(20000 >> 8);
  for (const std::string* file : {&png, &jpeg, &gif}) {
    int w = 0, h = 0;
    EXPECT_EQ(Image_Decode(file->data(), file->size(), &w, &h), nullptr) << file->substr(0, 4);
  }
  // 8192 x 8192 is exactly 67,108,864 pixels and passes; one more row fails. 32769 x 1 is tiny in
  // total, so only the per-side limit can refuse it.
  EXPECT_TRUE(Image_SizeAllowed(8192, 8192));
  EXPECT_FALSE(Image_SizeAllowed(8192, 8193));
  EXPECT_FALSE(Image_SizeAllowed(32769, 1));
}

TEST(ImageDecode, DecodeDispatchesOnSignature) {
  for (const char* name : {"rgb.png", "quadrants.jpg", "transparent.gif"}) {
    std::vector<uint8_t> bytes = ReadFixture(name);
    int w = 0, h = 0;
    uint8_t* px = Image_Decode(bytes.data(), bytes.size(), &w, &h);
    EXPECT_NE(px, nullptr) << name;
    PNG_Free(px);
  }
}

TEST(ImageWrite, PngFileRoundTripKeepsEveryByte) {
  // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char dir[] = "/tmp/vx_png_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/out.png";
  std::vector<uint8_t> rgba(7 * 5 * 4);
  // 37 is odd, so the 140 values are all different, alpha included; a swapped channel, shifted row
  // or colour scaled by alpha would show.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + 11);
  ASSERT_TRUE(write_png_file(path.c_str(), rgba.data(), 7, 5));

  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int w = 0, h = 0;
  uint8_t* px = PNG_Load(bytes.data(), bytes.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(std::vector<uint8_t>(px, px + rgba.size()), rgba);
  PNG_Free(px);

  EXPECT_FALSE(write_png_file((std::string(dir) + "/missing/x.png").c_str(), rgba.data(), 7, 5));
  EXPECT_FALSE(write_png_file(path.c_str(), rgba.data(), 0, 5));
  // rmdir removes only an empty directory, so the file goes first.
  std::remove(path.c_str());
  rmdir(dir);
}

TEST(BitmapLoader, GivesOneBitmapWithAlphaOnTop) {
  const uint8_t rgba[8] = {1, 2, 3, 4, 250, 251, 252, 253};
  BitmapLoader* loader = BitmapLoader_Create(rgba, 2, 1);
  ASSERT_NE(loader, nullptr);
  TBitmap* b = loader->GetBitmap(0);
  ASSERT_NE(b, nullptr);
  // Bytes 1, 2, 3, 4 are red, green, blue, alpha; the word holds alpha 04 on top, then 01, 02, 03.
  EXPECT_EQ(b->pixels[0], 0x04010203u);
  EXPECT_EQ(b->pixels[1], 0xFDFAFBFCu);
  EXPECT_EQ(loader->GetBitmap(1), nullptr);
  TBitmap_Free(b);
  BitmapLoader_Free(loader);
  EXPECT_EQ(BitmapLoader_Create(nullptr, 2, 1), nullptr);
  EXPECT_EQ(BitmapLoader_Create(rgba, 0, 1), nullptr);
}

/*
 * Checks the PNG, JPEG and GIF decoders, the PNG writer and the bitmap loader. Input comes from
 * three sources: fixture files, PNGs written here through libpng, and small files from the
 * ImageFile helpers that are then patched or cut short. Decoders return RGBA bytes, top row first,
 * except PNG_LoadARGB, which returns words with alpha on top; the tests release these buffers with
 * PNG_Free. Expected pixels are computed from the same formulas that made the input, or taken from
 * a decode of the uncut file where JPEG loss rules that out.
 */
#include "Image/Image_File.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "Image/Image_Bitmap.h"
#include "Sprite/Sprite_ImageFiles.h"
#include "Platform/MemoryManager.h"

namespace {
// A file that cannot be opened gives an empty vector and no error, so the caller has to notice it.
std::vector<uint8_t> ReadFixture(const char* name) {
  std::string path = std::string(VX_TEST_SOURCE_DIR) + "/Graphics/fixtures/" + name;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgba {
  uint8_t r, g, b, a;
};

// Compares as many pixels as `want` holds, so px must have at least that many; a single entry
// checks a single pixel. The tolerance applies to colour, while alpha must match exactly.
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

// `pixels` runs row by row from the top left and holds width x height entries.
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
  // The words are turned back into bytes so that one expected list serves both decoders.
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

// PNGs of every colour type, bit depth and interlace, written here with
// libpng's writer, with and without the gamma and colour-space chunks: the
// pixels read back as stored (16-bit channels as their top byte, low-bit
// grey scaled up by bit replication, palette tRNS as alpha).
namespace {
// One way of storing the test picture. `chunks` names the colour chunks to add, which must not
// change the pixels read back.
struct StoredPng {
  int type, depth, interlace;
  const char* chunks;  // "", "gAMA", "sRGB", "gAMA+cHRM"
};

// libpng calls this for each piece of output; the io pointer is the vector handed to
// png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Has to exist although it does nothing: given a null flush function, libpng falls back to its
// own, which treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// Samples stored per pixel. A palette image stores one index, whatever its entries contain.
int Channels(int type) {
  switch (type) {
    case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// The stored sample of channel c at (x, y): spread over the whole range.
uint32_t Sample(const StoredPng& p, int x, int y, int c) {
  const uint32_t range = p.type == PNG_COLOR_TYPE_PALETTE ? std::min(1u << p.depth, 256u) : 1u << p.depth;
  // At depth 8, x = 1, y = 0, c = 0 gives 9973 + 2048 = 12021, and 12021 % 256 = 245. The same
  // pixel at depth 4 is 12021 % 16 = 5.
  return (uint32_t(x) * 9973u + uint32_t(y) * 3119u + uint32_t(c) * 12345u + 2048u) % range;
}

// Seven pixels also leave the last byte of a row partly used at 1, 2 and 4 bits in one channel.
constexpr int kW = 7, kH = 5;  // odd sizes leave some interlace passes short

// Entries whose index divides by 3 take the index as alpha, the others are opaque. Entry 0 is
// fully clear and entry 3 is {21, 252, 44, 3}. Products above 255 wrap to a byte.
Rgba PaletteEntry(uint32_t i) { return {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13 + 5), uint8_t(i % 3 ? 255 : i)}; }

// Encodes the picture that Sample describes and returns the whole file, or an empty vector if
// libpng reports an error.
std::vector<uint8_t> WritePng(const StoredPng& p) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, where setjmp then returns non-zero. The
  // caller stops on the empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused to write the test image";
    return {};
  }
  png_set_write_fn(png, &out, WriteToVector, NoFlush);
  // The header goes in before the palette because libpng checks the palette against the header's
  // colour type and depth.
  png_set_IHDR(png, info, kW, kH, p.depth, p.type, p.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (p.type == PNG_COLOR_TYPE_PALETTE) {
    const int n = std::min(1 << p.depth, 256);
    std::vector<png_color> colours;
    std::vector<png_byte> alpha;
    for (int i = 0; i < n; ++i) {
      Rgba e = PaletteEntry(uint32_t(i));
      colours.push_back({e.r, e.g, e.b});
      alpha.push_back(e.a);
    }
    png_set_PLTE(png, info, colours.data(), n);
    png_set_tRNS(png, info, alpha.data(), n, nullptr);
  }
  const std::string chunks = p.chunks;
  // A reader that applied this gamma would shift the middle tones, and the comparison with the
  // stored values would fail.
  if (chunks.find("gAMA") != std::string::npos) png_set_gAMA_fixed(png, info, 100000);  // linear: a gamma of 1.0
  if (chunks.find("cHRM") != std::string::npos)
    png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
  if (chunks == "sRGB") png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const int channels = Channels(p.type), bits = channels * p.depth;
  // Row length is rounded up to whole bytes: 7 one-bit pixels take 1 byte, 7 RGB pixels at 16 bits
  // take 42. The bytes start at zero because the samples below are ORed in.
  std::vector<std::vector<png_byte>> rows(kH, std::vector<png_byte>((kW * bits + 7) / 8));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < channels; ++c) {
        const uint32_t v = Sample(p, x, y, c);
        // Position of the sample in bits from the start of the row.
        const int bit = (x * channels + c) * p.depth;
        if (p.depth == 16) {
          // PNG stores 16-bit samples with the high byte first.
          rows[y][bit / 8] = png_byte(v >> 8);
          rows[y][bit / 8 + 1] = png_byte(v);
        } else {
          // The leftmost pixel takes the highest bits. At depth 2, x = 1 starts at bit 2, so its
          // value shifts left by 8 - 2 - 2 = 4.
          rows[y][bit / 8] |= png_byte(v << (8 - p.depth - bit % 8));
        }
      }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Takes complete rows in either case; for an interlaced header libpng picks out the Adam7 passes
  // itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The 8-bit value a stored sample stands for.
uint8_t Eight(uint32_t v, int depth) {
  // The factors repeat the bit pattern across the byte, so the largest sample becomes 255: 3 x 85
  // at depth 2, 15 x 17 at depth 4. A 16-bit sample keeps its top byte.
  switch (depth) {
    case 1: return v ? 255 : 0;
    case 2: return uint8_t(v * 85);
    case 4: return uint8_t(v * 17);
    case 8: return uint8_t(v);
    default: return uint8_t(v >> 8);
  }
}

// The RGBA a decoder must return at (x, y), worked out from Sample without touching the encoded
// file.
Rgba Stored(const StoredPng& p, int x, int y) {
  if (p.type == PNG_COLOR_TYPE_PALETTE) return PaletteEntry(Sample(p, x, y, 0));
  const uint8_t a = Eight(Sample(p, x, y, 0), p.depth);
  switch (p.type) {
    case PNG_COLOR_TYPE_GRAY: return {a, a, a, 255};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {a, a, a, Eight(Sample(p, x, y, 1), p.depth)};
    case PNG_COLOR_TYPE_RGB: return {a, Eight(Sample(p, x, y, 1), p.depth), Eight(Sample(p, x, y, 2), p.depth), 255};
    default:
      return {a, Eight(Sample(p, x, y, 1), p.depth), Eight(Sample(p, x, y, 2), p.depth),
              Eight(Sample(p, x, y, 3), p.depth)};
  }
}
}  // namespace

// 15 pairs of type and depth, times 2 interlace settings, times 4 chunk sets, make 120 images.
// Both decoders read each one.
TEST(PngStored, EveryTypeDepthAndInterlaceReadsAsStored) {
  const std::pair<int, std::vector<int>> kinds[] = {
      {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
      {PNG_COLOR_TYPE_RGBA, {8, 16}},          {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}};
  for (const auto& [type, depths] : kinds)
    for (int depth : depths)
      for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
        for (const char* chunks : {"", "gAMA", "sRGB", "gAMA+cHRM"}) {
          const StoredPng p{type, depth, interlace, chunks};
          SCOPED_TRACE("type " + std::to_string(type) + ", depth " + std::to_string(depth) +
                       (interlace ? ", interlaced" : "") + ", chunks " + chunks);
          std::vector<uint8_t> bytes = WritePng(p);
          ASSERT_FALSE(bytes.empty());
          int w = 0, h = 0;
          uint8_t* rgba = PNG_Load(bytes.data(), bytes.size(), &w, &h);
          uint32_t* words = PNG_LoadARGB(bytes.data(), bytes.size(), &w, &h);
          ASSERT_NE(rgba, nullptr);
          ASSERT_NE(words, nullptr);
          ASSERT_EQ(w, kW);
          ASSERT_EQ(h, kH);
          int wrong = 0;
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              const Rgba s = Stored(p, x, y);
              const uint8_t* got = rgba + (y * kW + x) * 4;
              const uint32_t word = uint32_t(s.a) << 24 | uint32_t(s.r) << 16 | uint32_t(s.g) << 8 | s.b;
              // `wrong` rises just when one of the two results differs, and only the first two
              // such pixels of an image are reported, so a broken format does not flood the log.
              if ((got[0] != s.r || got[1] != s.g || got[2] != s.b || got[3] != s.a || words[y * kW + x] != word) &&
                  ++wrong <= 2)
                ADD_FAILURE() << "(" << x << ", " << y << "): stored " << int(s.r) << " " << int(s.g) << " " << int(s.b)
                              << " " << int(s.a) << ", read " << int(got[0]) << " " << int(got[1]) << " "
                              << int(got[2]) << " " << int(got[3]) << std::hex << " / word " << words[y * kW + x];
            }
          PNG_Free(rgba);
          PNG_Free(words);
        }
}

TEST(ImageDecode, JpegIsOpaqueRgbInQuadrants) {
  std::vector<uint8_t> bytes = ReadFixture("quadrants.jpg");
  int w = 0, h = 0;
  uint8_t* px = JPEG_Decode(bytes.data(), bytes.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 16);
  // Points at the four bytes of one pixel: (12, 3) is at (3 x 16 + 12) x 4 = 240.
  auto at = [&](int x, int y) { return px + (y * 16 + x) * 4; };
  // JPEG is lossy, so colours may be off by 6. The sampled points lie well inside their quadrants,
  // away from the edges where colours bleed.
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
  // `clear` and `black` differ in alpha alone, so a decoder that leaves transparent pixels opaque
  // fails here.
  const Rgba clear{0, 0, 0, 0}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // Row 0 and column 0 lie outside the image placed at (1, 1). The other clear pixels are the
  // transparent index.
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
  // Begins like a PNG, but the rest of the 8-byte signature is wrong.
  const uint8_t junk[16] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(PNG_Load(junk, sizeof junk, nullptr, nullptr), nullptr);
  EXPECT_EQ(PNG_Load(nullptr, 100, nullptr, nullptr), nullptr);
  EXPECT_EQ(PNG_LoadARGB(junk, sizeof junk, nullptr, nullptr), nullptr);
}

// A file that claims a huge picture decodes as nothing before any pixel
// block is made: 20,000 x 20,000 is within the per-side limit but over the
// total.
TEST(ImageDecode, HugeClaimsDecodeAsNothing) {
  auto put16be = [](std::string& b, size_t at, int v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
  };
  // Each file starts out valid and tiny, and then only its claimed size is changed.
  std::string png = ImageFile_Png(2, 2, [](int, int) { return 0xFF000000u; });
  // IHDR data follows the 8-byte signature, a 4-byte length and a 4-byte type, so the width is at
  // 16 and the height at 20. Both are 4-byte big-endian numbers whose upper half is zeroed here.
  for (size_t at : {16, 20}) {  // IHDR width and height, then its CRC
    png[at] = 0;
    png[at + 1] = 0;
    put16be(png, at + 2, 20000);
  }
  // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored at
  // 12 + 17 = 29. Left stale, it could get the file refused for the wrong reason and the size
  // limit would go untested.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data()) + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = char(crc >> (24 - 8 * i));
  std::string jpeg = ImageFile_Jpeg(8, 8, [](int, int) { return 0xFF000000u; });
  // FF C0 starts the baseline frame header. After the marker come a 2-byte length and a 1-byte
  // precision, so the height is at +5 and the width at +7.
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
  // 8192 x 8192 = 67,108,864 pixels is the largest total accepted here, and one more row is
  // refused. 32769 x 1 is few pixels but breaks the per-side limit.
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
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char dir[] = "/tmp/vx_png_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/out.png";
  std::vector<uint8_t> rgba(7 * 5 * 4);
  // 37 is odd, so the 140 bytes all differ modulo 256. A swapped channel, a shifted row or a
  // changed alpha would show up.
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

  // The writer does not create folders, and it refuses a zero width.
  EXPECT_FALSE(write_png_file((std::string(dir) + "/missing/x.png").c_str(), rgba.data(), 7, 5));
  EXPECT_FALSE(write_png_file(path.c_str(), rgba.data(), 0, 5));
  // The file must go first, since rmdir removes empty folders only.
  std::remove(path.c_str());
  rmdir(dir);
}

// The loader holds a single bitmap, at index 0. RGBA bytes 1, 2, 3, 4 become the word 0x04010203.
// The test frees the bitmap it got and the loader separately.
TEST(BitmapLoader, GivesOneBitmapWithAlphaOnTop) {
  const uint8_t rgba[8] = {1, 2, 3, 4, 250, 251, 252, 253};
  BitmapLoader* loader = BitmapLoader_Create(rgba, 2, 1);
  ASSERT_NE(loader, nullptr);
  TBitmap* b = loader->GetBitmap(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->pixels[0], 0x04010203u);
  EXPECT_EQ(b->pixels[1], 0xFDFAFBFCu);
  EXPECT_EQ(loader->GetBitmap(1), nullptr);
  TBitmap_Free(b);
  BitmapLoader_Free(loader);
  EXPECT_EQ(BitmapLoader_Create(nullptr, 2, 1), nullptr);
  EXPECT_EQ(BitmapLoader_Create(rgba, 0, 1), nullptr);
}

// ---- Cut files -------------------------------------------------------------------

namespace {

// Noise, so that the compressed data spreads evenly over the rows: a
// palette index of each pixel, and an opaque colour of it.
int NoiseIndex(int x, int y) { return int((uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 24); }
// Three different noise values fill the colour channels, so neighbouring pixels compress badly and
// cutting the file in half loses a good share of the rows.
uint32_t NoiseColour(int x, int y) {
  return 0xFF000000u | uint32_t(NoiseIndex(x, y)) << 16 | uint32_t(NoiseIndex(y, x)) << 8 | uint32_t(NoiseIndex(x + 1, y));
}
// 256 opaque colours: index i is red i, green 255 - i.
std::vector<uint32_t> Ramp() {
  // Red names the index and green confirms it. Alpha is 255 throughout, so no entry can be
  // mistaken for a clear pixel.
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = 0xFF000000u | i << 16 | (255 - i) << 8;
  return p;
}
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The heap block a decoder is about to get, left full of a mark, as a
// script's freed memory would be.
void MarkFreedMemory(size_t n) {
  // Allocators often hand a block just freed to the next request of the same size, which lets the
  // mark show through if the decoder leaves memory unset.
  void* p = std::malloc(n);
  std::memset(p, 0x5A, n);
  std::free(p);
}

}  // namespace

// A cut GIF keeps the rows its data reached; the rest are transparent, never
// the decoder's uninitialised memory. A cut before the first row is refused.
TEST(ImageDecode, CutGifRowsTheDataDoesNotReachAreClear) {
  // A 256-entry colour table alone takes 768 bytes, so the 800-byte cut at the end of the loop
  // leaves too little data for even one row of 64 noise pixels.
  const int w = 64, h = 64;
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "in order");
    const std::vector<uint8_t> gif = Bytes(ImageFile_Gif(w, h, Ramp(), NoiseIndex, -1, interlaced));
    // One byte per pixel, 4096 in all, the size of a block of palette indexes for this picture.
    MarkFreedMemory(size_t(w) * h);
    int cw = 0, ch = 0;
    uint8_t* px = GIF_Decode(gif.data(), gif.size() / 2, &cw, &ch);
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(cw, w);
    ASSERT_EQ(ch, h);
    int whole = 0, clear = 0;
    for (int y = 0; y < h; ++y) {
      // Counts the pixels of the row that match the ramp colour and those that are all zero. No
      // pixel can be both, because ramp colours are opaque.
      int right = 0, empty = 0;
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = px + (size_t(y) * w + x) * 4;
        const int i = NoiseIndex(x, y);
        right += p[0] == i && p[1] == 255 - i && p[2] == 0 && p[3] == 255;
        empty += p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
      }
      // A row is whole or clear; the row the cut falls in is clear.
      EXPECT_TRUE(right == w || empty == w) << "row " << y << ": " << right << " right, " << empty << " clear";
      // Row order is not checked: an interlaced GIF sends every eighth row first and the odd rows
      // last, so the clear rows are spread over the picture.
      whole += right == w;
      clear += empty == w;
    }
    // Both kinds must occur, or a decoder that returned an entirely clear picture would pass.
    EXPECT_GT(whole, 8);
    EXPECT_GT(clear, 8);
    PNG_Free(px);
    // Cut inside the first row: nothing.
    EXPECT_EQ(GIF_Decode(gif.data(), 800, &cw, &ch), nullptr);
  }
}

// A cut JPEG: the rows made before the data ran out are those of the whole
// file; the rest are transparent, not the decoder's made-up grey. A
// progressive file, whose rows all come after its data ran out, is refused.
TEST(ImageDecode, CutJpegRowsAfterTheDataEndAreClear) {
  const int w = 64, h = 128;
  const std::vector<uint8_t> jpeg = Bytes(ImageFile_Jpeg(w, h, NoiseColour));
  int cw = 0, ch = 0;
  // JPEG loss makes the source colours useless for an exact comparison, so the uncut file's own
  // decode is the reference.
  uint8_t* full = JPEG_Decode(jpeg.data(), jpeg.size(), &cw, &ch);
  ASSERT_NE(full, nullptr);
  uint8_t* cut = JPEG_Decode(jpeg.data(), jpeg.size() / 2, &cw, &ch);
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(ch, h);
  int same = 0, clear = 0;
  for (int y = 0; y < h; ++y) {
    const size_t row = size_t(y) * w * 4;
    const bool isSame = std::memcmp(full + row, cut + row, size_t(w) * 4) == 0;
    bool isClear = true;
    for (int i = 0; i < w * 4; ++i) isClear = isClear && cut[row + size_t(i)] == 0;
    EXPECT_TRUE(isSame || isClear) << "row " << y;
    // Baseline rows arrive from top to bottom, so once a row is clear no good row may follow it.
    EXPECT_TRUE(isSame ? clear == 0 : true) << "row " << y << " after a clear row";
    same += isSame;
    clear += isClear;
  }
  EXPECT_GT(same, 16);
  EXPECT_GT(clear, 16);
  PNG_Free(full);
  PNG_Free(cut);

  const std::vector<uint8_t> progressive = Bytes(ImageFile_Jpeg(w, h, NoiseColour, true));
  // The complete progressive file must decode, which shows that the refusal below comes from the
  // cut and not from the format.
  uint8_t* whole = JPEG_Decode(progressive.data(), progressive.size(), &cw, &ch);
  EXPECT_NE(whole, nullptr);
  PNG_Free(whole);
  EXPECT_EQ(JPEG_Decode(progressive.data(), progressive.size() / 2, &cw, &ch), nullptr);
}

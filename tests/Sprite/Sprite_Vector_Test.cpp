// The vector data reader (versions, damaged data), gradients and masks, what
// a sprite keeps, and a frame drawn on a real device against a golden image.
#include "Sprite/Sprite_Vector.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Image/Image_Bitmap.h"
#include "Graphics_API/Graphics_API_TestSupport.h"
#include "Function/Function_Graphics.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_VectorTestData.h"

namespace {

VectorShapes* Read(const std::vector<uint8_t>& b, std::string* error = nullptr) {
  char text[256];
  VectorShapes* s = Vector_Read(b.data(), b.size(), text, sizeof text);
  if (error) *error = text;
  return s;
}

TEST(VectorRead, VersionDecidesTheSubshapeCounts) {
  for (int version : {4, 5, 6}) {
    VectorShapes* s = Read(VectorSquare(version));
    ASSERT_NE(s, nullptr) << version;
    EXPECT_EQ(s->version, version);
    ASSERT_EQ(s->itemCount, 1);
    const VectorSubshape& sub = s->items[0].styleSets[0].subshapes[0];
    EXPECT_EQ(sub.fillVertexCount, 4);
    EXPECT_EQ(sub.fillTriangleCount, 2);
    EXPECT_EQ(s->items[0].styleSets[0].fills[0].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(s->bounds[1], 20.0f);  // twips to pixels
    ASSERT_EQ(s->frameCount, 1);
    EXPECT_EQ(s->frames[0].instances[0].multiply[3], 256);
    Vector_Free(s);
  }
  // Version 5 data read without the header's bit 31 is read as version 4:
  // the two extra counts are taken as vertices and the data no longer fits.
  std::vector<uint8_t> v5 = VectorSquare(5);
  v5.erase(v5.begin() + 4, v5.begin() + 8);
  v5[3] = 0;
  EXPECT_EQ(Read(v5), nullptr);
}

TEST(VectorRead, EveryTruncationIsRefused) {
  const std::vector<uint8_t> whole = VectorSquare(6);
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    std::string error;
    EXPECT_EQ(Read(cut, &error), nullptr) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

TEST(VectorRead, CountsAndIndicesAreChecked) {
  // Word offsets into VectorSquare(4): 0 header, 1 item count, 2 kind, 3 id,
  // 4-7 unused, 8 style sets, 9 fills, 10 lines, 11 subshapes, 12 fill kind,
  // 13 colour, 14 unused, 15 fill style, 16 line style, 17-21 counts,
  // 22-29 vertices, 30-35 triangles, 36 unused, 37 frame count, ...
  struct Case {
    int word;
    uint32_t value;
    const char* reason;
  } cases[] = {
      {1, 0x40000000u, "item count"},
      {8, 0xFFFFFFFFu, "negative"},
      {15, 1, "fill style 1 of 1"},
      {16, 0, "line style 0 of 0"},
      {17, 2, "a fill triangle names vertex"},
      {19, 0x7FFFFFFFu, "run past the end"},
      {31, 4, "names vertex 4 of 4"},
      {37, 1000000, "frame count"},
      {0, 0x7FFFFFF0u, "shared JPEG tables"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = VectorSquare(4);
    std::memcpy(&b[4 * c.word], &c.value, 4);
    std::string error;
    EXPECT_EQ(Read(b, &error), nullptr) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << ": " << error;
  }
  // One mask of 20000 x 20000 pixels would unpack to 400 MB from a few
  // bytes of run lengths.
  {
    std::vector<uint8_t> b = VectorSquare(4);
    const uint32_t one = 1, side = 20000;
    std::memcpy(&b[4 * 42], &one, 4);
    std::memcpy(&b[4 * 43], &side, 4);
    std::memcpy(&b[4 * 44], &side, 4);
    std::string error;
    EXPECT_EQ(Read(b, &error), nullptr);
    EXPECT_NE(error.find("1 masks of 20000 x 20000 pixels are not possible"), std::string::npos) << error;
  }
  // An instance naming no shape and unknown item and fill kinds are kept.
  std::vector<uint8_t> b = VectorSquare(4);
  const uint32_t fillKind = 9, item = 5;
  std::memcpy(&b[4 * 12], &fillKind, 4);
  b.erase(b.begin() + 4 * 13, b.begin() + 4 * 14);  // its colour word goes with it
  std::memcpy(&b[b.size() - 4 * 24], &item, 4);
  VectorShapes* s = Read(b);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->items[0].styleSets[0].fills[0].kind, VECTOR_FILL_EMPTY);
  EXPECT_EQ(s->frames[0].instances[0].item, 5);
  Vector_Free(s);
}

TEST(VectorGradient, StopsRatiosAndTexels) {
  uint8_t ratios[2] = {0, 255};
  uint32_t colours[2] = {0xFFFF0000u, 0xFF0000FFu};
  VectorGradient g{0, {}, 2, ratios, colours, -1};
  EXPECT_EQ(Vector_GradientColour(g, 0), 0xFFFF0000u);
  EXPECT_EQ(Vector_GradientColour(g, 255), 0xFF0000FFu);
  EXPECT_EQ(Vector_GradientColour(g, 400), 0xFF0000FFu);
  // Ratio 128: w = 128 x 256 / 255 = 128, an even mix (each channel
  // (c0 x 128 >> 8) + 128 x c1 / 256, so opaque stops give alpha 254).
  EXPECT_EQ(Vector_GradientColour(g, 128), 0xFE7F007Fu);
  static uint32_t texels[64 * 64];
  int w, h;
  ASSERT_TRUE(Vector_GradientTexels(g, texels, &w, &h));
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(texels[0], 0xFFFF0000u);
  EXPECT_EQ(texels[255], 0xFF0000FFu);
  g.kind = 1;
  ASSERT_TRUE(Vector_GradientTexels(g, texels, &w, &h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(texels[31 * 64 + 31], 0xFFFF0000u);  // ratio 0
  EXPECT_EQ(texels[31 * 64 + 0], 0xFF0000FFu);   // ratio 255
  g.kind = 2;
  EXPECT_FALSE(Vector_GradientTexels(g, texels, &w, &h));
  // A ratio below the first stop takes its colour; no stops give 0.
  ratios[0] = 100;
  EXPECT_EQ(Vector_GradientColour(g, 50), 0xFFFF0000u);
  g.stopCount = 0;
  EXPECT_EQ(Vector_GradientColour(g, 50), 0u);
}

TEST(VectorMask, RunLengthBytes) {
  const uint8_t runs[] = {0x85, 0x05, 0xFF};
  uint8_t mask[20];
  std::memset(mask, 9, sizeof mask);
  Vector_UnpackMask(runs, sizeof runs, mask, sizeof mask);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mask[i], 1) << i;
  for (int i = 6; i < 12; ++i) EXPECT_EQ(mask[i], 0) << i;
  for (int i = 12; i < 20; ++i) EXPECT_EQ(mask[i], 1) << i;  // the long run is cut
}

// A square with one 4 x 4 mask (two solid rows, two empty), written to a file.
std::vector<uint8_t> SquareWithMask() {
  VectorWriter w;
  w.Header();
  w.S(1);
  w.S(1);
  w.S(7);
  for (int i = 0; i < 4; ++i) w.F(0);
  w.S(1);
  w.S(1);
  w.S(0);
  w.S(1);
  w.S(1);
  w.Colour(255, 0, 0);
  w.Rect(4, 0, 0, 0, 80, 80);
  w.ShapeList(2, 20, 80, 0, 60, 1, 4, 4);
  w.FrameHead(1, 0, 80, 0, 80);
  w.Instance(0, 1, 0);
  w.FrameHead(0, 0, 0, 0, 0);
  w.S(1);
  w.Raw({0x87, 0x07});
  return w.bytes;
}

class VectorSpriteTest : public testing::Test {
 protected:
  void SetUp() override {
    rel_csol.SetEchoToStdout(false);
    rel_csol.SetCapture(&log);
  }
  void TearDown() override {
    rel_csol.SetCapture(nullptr);
    rel_csol.SetEchoToStdout(true);
  }
  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    char dir[] = "/tmp/vx_vector_XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    folder = dir;
    const std::string path = folder + "/shape.vxs";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  void RemoveFile(const std::string& path) {
    std::remove(path.c_str());
    rmdir(folder.c_str());
  }
  std::string log, folder;
};

TEST_F(VectorSpriteTest, AFileWithMasksIsPrecise) {
  CSprite s;
  const std::string path = WriteFile(SquareWithMask());
  ASSERT_TRUE(s.LoadVectorFile(path.c_str(), 2, 3));
  RemoveFile(path);
  EXPECT_EQ(s.m_type, SPRITE_TYPE_VECTOR);
  EXPECT_TRUE(s.m_precise);
  EXPECT_EQ(s.m_width, 4);
  EXPECT_EQ(s.m_height, 4);
  EXPECT_EQ(s.m_frameCount, 2);
  EXPECT_EQ(s.m_bboxLeft, 1);
  EXPECT_EQ(s.m_bboxRight, 4);
  EXPECT_EQ(s.m_bboxBottom, 3);
  EXPECT_EQ(s.m_originX, 2);
  // Corners (1..4, 0..3) from (2, 3): the farthest is (4, 0) at sqrt(13), truncated.
  EXPECT_EQ(s.m_maxRadius, 3);
  ASSERT_EQ(s.m_maskCount, 1);
  EXPECT_EQ(s.m_masks[0].bytes[7], 1);
  EXPECT_EQ(s.m_masks[0].bytes[8], 0);

  const std::string plain = WriteFile(VectorSquare());
  ASSERT_TRUE(s.LoadVectorFile(plain.c_str(), 0, 0));
  RemoveFile(plain);
  EXPECT_FALSE(s.m_precise);
  EXPECT_EQ(s.m_maskCount, 0);
  EXPECT_EQ(s.m_width, 20);

  // A damaged file is refused with a message and the sprite keeps its shapes.
  std::vector<uint8_t> bad = VectorSquare();
  bad.resize(bad.size() - 4);
  const std::string broken = WriteFile(bad);
  EXPECT_FALSE(s.LoadVectorFile(broken.c_str(), 0, 0));
  RemoveFile(broken);
  EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
  EXPECT_NE(s.m_vectorShapes, nullptr);
}

TEST_F(VectorSpriteTest, VectorFilesAddSpritesButDoNotReplaceThem) {
  SpriteLoadOptions o;
  o.originX = 5;
  const std::string masked = WriteFile(SquareWithMask());
  const int32_t index = Sprite_Add(masked.c_str(), o);
  RemoveFile(masked);
  ASSERT_GE(index, 0);
  EXPECT_EQ(Sprite_Data(index)->m_type, SPRITE_TYPE_VECTOR);
  EXPECT_EQ(Sprite_Data(index)->m_frameCount, 2);
  EXPECT_EQ(Sprite_Data(index)->m_originX, 5);

  // Replacing has no vector-file case: the file is read as an image, which
  // it is not, and the sprite keeps its shapes.
  const std::string square = WriteFile(VectorSquare());
  EXPECT_FALSE(Sprite_Replace(index, square.c_str(), o));
  RemoveFile(square);
  EXPECT_EQ(Sprite_Data(index)->m_type, SPRITE_TYPE_VECTOR);
  EXPECT_EQ(Sprite_Data(index)->m_frameCount, 2);

  std::vector<uint8_t> bad = VectorSquare();
  bad[4] = 0xFF;  // an item count the data cannot hold
  const std::string broken = WriteFile(bad);
  EXPECT_FALSE(Sprite_Replace(index, broken.c_str(), o));
  EXPECT_EQ(Sprite_Add(broken.c_str(), o), -1);
  RemoveFile(broken);
  EXPECT_EQ(Sprite_Data(index)->m_frameCount, 2);
  Sprite_Free();
}

// ---- drawing ---------------------------------------------------------------------------

class VectorDrawTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    Draw_Reset();
  }
};

// A shape item of one fill over a square of side twips.
void ShapeItem(VectorWriter& w, int id, float side, void (*fill)(VectorWriter&)) {
  w.S(1);
  w.S(id);
  for (int i = 0; i < 4; ++i) w.F(0);
  w.S(1);
  w.S(1);
  w.S(0);
  w.S(1);
  fill(w);
  w.Rect(4, 0, 0, 0, side, side);
}

// Six instances: solid, linear gradient and bitmap fills, a clip mask over a
// radial gradient, and a solid square after the mask.
std::vector<uint8_t> FillsAndMaskScene() {
  VectorWriter w;
  w.Header();
  w.S(6);
  // 0: a 4 x 4 bitmap of RGBA bytes, id 42.
  w.S(2);
  w.S(42);
  w.S(6);
  w.S(4);
  w.S(4);
  w.U(64);
  w.U(0);
  w.U(0);
  std::vector<uint8_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool on = ((x + y) & 1) != 0;
      for (uint8_t c : {uint8_t(on ? 255 : 0), uint8_t(on ? 255 : 0), uint8_t(on ? 0 : 255), uint8_t(255)})
        px.push_back(c);
    }
  w.Raw(px);
  // 1: solid green 20 px.
  ShapeItem(w, 1, 400, [](VectorWriter& v) {
    v.S(1);
    v.Colour(0, 200, 0);
  });
  // 2: linear gradient red to blue across 40 px.
  ShapeItem(w, 2, 800, [](VectorWriter& v) {
    v.S(2);
    v.S(0);
    v.Matrix(40.96f, 0, -16384, 0, 40.96f, -16384);
    for (int i = 0; i < 3; ++i) v.U(0);
    v.S(2);
    v.S(0);
    v.Colour(255, 0, 0);
    v.S(255);
    v.Colour(0, 0, 255);
  });
  // 3: the bitmap repeated, a texel to 2 px.
  ShapeItem(w, 3, 400, [](VectorWriter& v) {
    v.S(3);
    v.S(0);
    v.S(42);
    v.Matrix(1 / 40.0f, 0, 0, 0, 1 / 40.0f, 0);
    for (int i = 0; i < 3; ++i) v.U(0);
  });
  // 4: the mask, 16 px.
  ShapeItem(w, 4, 320, [](VectorWriter& v) {
    v.S(1);
    v.Colour(255, 255, 255);
  });
  // 5: a radial gradient yellow to purple, 30 px.
  ShapeItem(w, 5, 600, [](VectorWriter& v) {
    v.S(2);
    v.S(1);
    v.Matrix(54.61f, 0, -16384, 0, 54.61f, -16384);
    for (int i = 0; i < 3; ++i) v.U(0);
    v.S(2);
    v.S(0);
    v.Colour(255, 255, 0);
    v.S(255);
    v.Colour(128, 0, 128);
  });
  w.ShapeList(1, 0, 1200, 0, 1200);
  w.FrameHead(6, 0, 1200, 0, 1200);
  w.Instance(1, 1, 0, 0, 0);
  w.Instance(2, 2, 0, 440, 0);
  w.Instance(3, 3, 0, 0, 440);
  w.Instance(4, 4, 5, 640, 640);  // masks depths 5 and below
  w.Instance(5, 5, 0, 520, 520);
  w.Instance(1, 6, 0, 0, 1000);  // after the mask: whole

  return w.bytes;
}

TEST_F(VectorDrawTest, FillsAndAClipMask) {
  const std::vector<uint8_t> scene = FillsAndMaskScene();
  CSprite s;
  ASSERT_TRUE(s.LoadVector(scene.data(), scene.size(), 0, 0, true));
  s.m_type = SPRITE_TYPE_VECTOR;
  BeginBlackFrame();
  s.DrawVector(-1, 0, 0, 2, 2, 1, 1, 0, 0xFFFFFF, 1);
  GraphicsFlush();
  const std::vector<uint32_t> screen = ReadScreen();
  GraphicsDevice_EndFrame(false);
  const uint32_t green = Pixel(screen, 10, 10);  // solid green
  EXPECT_EQ(green & 0x00FF00FFu, 0u);
  EXPECT_GT((green >> 8) & 0xFF, 190u);
  EXPECT_EQ(Pixel(screen, 56, 56), 0xFF000000u);  // radial square clipped away outside the mask
  EXPECT_NE(Pixel(screen, 44, 46), 0xFF000000u);  // and shown inside it
  ExpectMatchesGolden("vector_fills_mask", screen, kWidth, kHeight, 2, "Sprite/golden");
}

// The same frame drawn into a surface (its own depth and stencil) gives the
// same picture.
TEST_F(VectorDrawTest, ClipMaskOnASurface) {
  const std::vector<uint8_t> scene = FillsAndMaskScene();
  CSprite s;
  ASSERT_TRUE(s.LoadVector(scene.data(), scene.size(), 0, 0, true));
  BeginBlackFrame();
  const int surface = Surface_Create(kWidth, kHeight, -1);
  ASSERT_GE(surface, 0);
  ASSERT_TRUE(Surface_SetTarget(0, surface));
  Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
  s.DrawVector(0, 0, 0, 2, 2, 1, 1, 0, 0xFFFFFF, 1);
  GraphicsFlush();
  ASSERT_TRUE(Surface_ResetTarget());
  TBitmap* bitmap = Surface_GetBitmap(surface, 0, 0, kWidth, kHeight);
  ASSERT_NE(bitmap, nullptr);
  const std::vector<uint32_t> pixels(bitmap->pixels, bitmap->pixels + kWidth * kHeight);
  TBitmap_Free(bitmap);
  Surface_Free(surface, true);
  GraphicsDevice_EndFrame(false);
  ExpectMatchesGolden("vector_fills_mask", pixels, kWidth, kHeight, 2, "Sprite/golden");
}

}  // namespace

namespace {

// The fuzz target's seeds are whole data that the reader takes.
TEST(VectorRead, FuzzSeedsAreAccepted) {
  for (const char* name : {"square_v4", "square_v6", "square_masks"}) {
    const std::string path = std::string(VX_TEST_SOURCE_DIR) + "/../fuzz/corpus/vector/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::string error;
    VectorShapes* s = Read(bytes, &error);
    EXPECT_NE(s, nullptr) << name << ": " << error;
    Vector_Free(s);
  }
}

}  // namespace

namespace {

// A version 5 square whose four edges carry fringes: with anti-aliasing on,
// each edge adds two triangles whose outer points fade out.
TEST(VectorDrawFringes, AntiAliasingAddsFringeTriangles) {
  VectorWriter w;
  w.Header(5);
  w.S(1);
  w.S(1);
  w.S(7);
  for (int i = 0; i < 4; ++i) w.F(0);
  w.S(1);
  w.S(1);
  w.S(0);
  w.S(1);
  w.S(1);
  w.Colour(0, 0, 255);
  // Subshape with 4 vertices, 2 triangles, 4 fringe edges and 4 offsets.
  w.U(0);
  w.S(0);
  w.S(-1);
  for (int c : {4, 0, 2, 0, 0, 4, 4}) w.S(c);
  for (float v : {0.f, 0.f, 400.f, 0.f, 400.f, 400.f, 0.f, 400.f}) w.F(v);
  for (int i : {0, 1, 2, 0, 2, 3}) w.U(i);
  for (int i : {0, 1, 1, 2, 2, 3, 3, 0}) w.U(i);
  for (float v : {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, 1.f}) w.F(v);
  w.ShapeList(1, 0, 400, 0, 400);
  w.FrameHead(1, 0, 400, 0, 400);
  w.Instance(0, 1, 0);

  CSprite s;
  ASSERT_TRUE(s.LoadVector(w.bytes.data(), w.bytes.size(), 0, 0, true));
  static std::vector<uint32_t> colours;
  colours.clear();
  Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int, const GraphicsTexture*, int stride, const void* vertices, int count) {
    for (int i = 0; i < count; ++i) {
      uint32_t c;
      std::memcpy(&c, static_cast<const uint8_t*>(vertices) + i * stride + 12, 4);
      colours.push_back(c);
    }
  });
  for (bool aa : {false, true}) {
    colours.clear();
    Draw_SetVectorAntiAlias(aa);
    s.DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    GraphicsFlush();
    ASSERT_EQ(colours.size(), aa ? 3u * (2 + 8) : 3u * 2) << aa;
  }
  Draw_SetVectorAntiAlias(false);
  Graphics_ClearHooks();
  // Fringe triangles first: inner points opaque blue, outer points clear.
  // Blue times white is (c x d) >> 8 = 254 in blue and alpha.
  EXPECT_EQ(colours[0], 0xFE0000FEu);
  EXPECT_EQ(colours[2], 0x000000FEu);
}

}  // namespace

namespace {

// The vertices every batch sends while a frame of the data is drawn.
int VerticesSent(const std::vector<uint8_t>& data) {
  CSprite s;
  EXPECT_TRUE(s.LoadVector(data.data(), data.size(), 0, 0, true));
  static int sent;
  sent = 0;
  Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int, const GraphicsTexture*, int, const void*, int count) { sent += count; });
  s.DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  GraphicsFlush();
  Graphics_ClearHooks();
  return sent;
}

// A subshape whose bitmap fill has no bitmap still draws its line; one with
// a bitmap draws both.
TEST_F(VectorDrawTest, ALineIsDrawnWhenItsFillHasNoTexture) {
  for (const int bitmapId : {99, 42}) {
    VectorWriter w;
    w.Header();
    w.S(2);
    w.S(2);  // the bitmap item, id 42: 1 x 1 of RGBA
    w.S(42);
    w.S(6);
    w.S(1);
    w.S(1);
    w.U(4);
    w.U(0);
    w.U(0);
    w.Raw({255, 255, 255, 255});
    w.S(1);  // the shape
    w.S(7);
    for (int i = 0; i < 4; ++i) w.F(0);
    w.S(1);
    w.S(1);  // one fill, one line, one subshape
    w.S(1);
    w.S(1);
    w.S(3);  // bitmap fill
    w.S(0);
    w.S(bitmapId);
    w.Matrix(1, 0, 0, 0, 1, 0);
    for (int i = 0; i < 3; ++i) w.U(0);
    w.Colour(0, 0, 255);  // the line's colour
    const std::vector<float> square = {0, 0, 400, 0, 400, 400, 0, 400};
    w.Subshape(4, 0, 0, square, {0, 1, 2, 0, 2, 3}, {0, 0, 400, 0, 400, 20, 0, 20}, {0, 1, 2, 0, 2, 3});
    w.ShapeList(1, 0, 400, 0, 400);
    w.FrameHead(1, 0, 400, 0, 400);
    w.Instance(1, 1, 0);
    EXPECT_EQ(VerticesSent(w.bytes), bitmapId == 42 ? 12 : 6) << bitmapId;
  }
}

// Masks nest as deep as the data goes: 300 nested masks are each drawn in
// and out of the stencil around the one shape they clip.
TEST_F(VectorDrawTest, MasksNestWithoutALimit) {
  VectorWriter w;
  w.Header();
  w.S(1);
  ShapeItem(w, 1, 400, [](VectorWriter& v) {
    v.S(1);
    v.Colour(255, 255, 255);
  });
  constexpr int kMasks = 300;
  w.ShapeList(1, 0, 400, 0, 400);
  w.FrameHead(kMasks + 1, 0, 400, 0, 400);
  for (int m = 1; m <= kMasks; ++m) w.Instance(0, m, kMasks + 1);
  w.Instance(0, kMasks + 1, 0);
  EXPECT_EQ(VerticesSent(w.bytes), kMasks * 2 * 6 + 6);
}

}  // namespace

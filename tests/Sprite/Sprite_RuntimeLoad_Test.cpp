// Sprites and backgrounds loaded from image files and cut from the screen
// or a surface while the game runs, through their built-ins, on a real
// device with files in a sandbox.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <memory>
#include <string>
#include <vector>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "Image/Image_Bitmap.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "IO/IO_Sandbox.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Sprite.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_ImageFiles.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TestSupport.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

ScriptValue R(double d) { return Value_MakeReal(d); }

// Red counts the column, green the row: every pixel tells where it was.
uint32_t Where(int x, int y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8; }
uint32_t Red(int, int) { return kRed; }
uint32_t Green(int, int) { return kGreen; }
// Blue background (the bottom-left pixel), a red 4 x 4 square at (2, 2) and
// one half-transparent white pixel at (0, 0).
uint32_t Figure(int x, int y) {
  if (x == 0 && y == 0) return 0x80FFFFFFu;
  return x >= 2 && x < 6 && y >= 2 && y < 6 ? kRed : kBlue;
}

class RuntimeLoad : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_RegisterSprite();
    Function_Resource_RegisterBackground();
    ASSERT_TRUE(Window_Create(64, 64, "loading test", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    m_sandbox = std::make_unique<Sandbox>();
    Sprite_Init();
    Background_Init();
  }
  void TearDown() override {
    Sprite_Reset();
    Background_Free();
    Surface_FreeAll();
    GraphicsDevice_Shutdown();
    Window_Destroy();
    m_sandbox.reset();
    BuiltinTest::TearDown();
  }
  ~RuntimeLoad() override {
    for (ScriptValue& v : m_names) ReleaseValue(&v);
  }
  ScriptValue Name(const std::string& text) {
    m_names.push_back(MakeString(text.c_str()));
    return m_names.back();
  }
  // Writes a file into the save area and gives its name.
  std::string Save(const std::string& name, const std::string& bytes) {
    Sandbox::Write(m_sandbox->save + "/" + name, bytes);
    return name;
  }
  double Add(const std::string& name, double frames, double removeBack = 0, double smooth = 0, double xorig = 0,
             double yorig = 0) {
    return Call("sprite_add", {Name(name), R(frames), R(removeBack), R(smooth), R(xorig), R(yorig)}).real;
  }
  // Pixel (x, y) of a frame's bitmap.
  static uint32_t At(const CSprite* s, int frame, int x, int y) {
    TBitmap* b = s->GetBitmap(frame);
    if (!b) return 0xDEADBEEFu;
    const uint32_t p = b->ScanLine(y)[x];
    TBitmap_Free(b);
    return p;
  }
  // Draws the sprite's frame at (0, 0) on black and reads the screen.
  uint32_t Drawn(const CSprite* s, int frame, int x, int y) {
    EXPECT_TRUE(GraphicsDevice_StartFrame());
    Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
    SpriteDraw(s, frame, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const uint32_t pixel = Graphics_GetScreenPixel(x, y);
    GraphicsDevice_EndFrame();
    return pixel;
  }
  std::unique_ptr<Sandbox> m_sandbox;
  std::vector<ScriptValue> m_names;
};

// Strips cut into equal frames (leftover columns unused), a frame count of
// 0 giving one frame, and formats told by their bytes, not their names.
TEST_F(RuntimeLoad, StripsAndFormats) {
  struct Case {
    const char* name;
    std::string bytes;
    int frames, wantFrames, wantWidth, wantHeight;
  };
  const std::vector<uint32_t> palette = {kRed, kGreen, kBlue, 0};
  const Case cases[] = {
      {"strip.png", ImageFile_Png(100, 10, Where), 3, 3, 33, 10},
      {"one.png", ImageFile_Png(20, 10, Where), 0, 1, 20, 10},
      {"photo.PNG", ImageFile_Jpeg(16, 8, Green), 2, 2, 8, 8},
      {"indexed.gif", ImageFile_Gif(12, 6, palette, [](int x, int) { return x < 6 ? 0 : 3; }, 3), 1, 1, 12, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double index = Add(Save(c.name, c.bytes), c.frames);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Real("sprite_get_number", {index}), c.wantFrames);
    EXPECT_EQ(Real("sprite_get_width", {index}), c.wantWidth);
    EXPECT_EQ(Real("sprite_get_height", {index}), c.wantHeight);
    const CSprite* s = Sprite_Data(int(index));
    for (int f = 0; f < c.wantFrames; ++f) EXPECT_GE(s->GetTexture(f), 0) << f;
  }
  // Frame 1 of the strip starts at column 33; frame 2 ends at column 98.
  const CSprite* strip = Sprite_Data(0);
  EXPECT_EQ(At(strip, 1, 0, 4), Where(33, 4));
  EXPECT_EQ(At(strip, 2, 32, 9), Where(98, 9));
  EXPECT_TRUE(ImageFile_Near(At(Sprite_Data(2), 1, 3, 3), kGreen, 8));
  // The GIF's transparent index keeps alpha 0 (no background removal).
  EXPECT_EQ(At(Sprite_Data(3), 0, 0, 0), kRed);
  EXPECT_EQ(At(Sprite_Data(3), 0, 11, 5) >> 24, 0u);
  // Drawn from its own texture: frame 1 of the strip at the screen's origin.
  EXPECT_EQ(Drawn(strip, 1, 0, 0) & 0xFFFFFF, 0x000021u);  // red 33 read back as blue-first
}

// Background removal, smoothing and kept alpha, the origin, and precise
// masks from the removed background.
TEST_F(RuntimeLoad, FlagsOriginAndMasks) {
  const std::string name = Save("figure.png", ImageFile_Png(8, 8, Figure));
  // Kept alpha: nothing removed, the half-transparent pixel stays.
  const double kept = Add(name, 1, 0, 1, 3, 4);
  EXPECT_EQ(At(Sprite_Data(int(kept)), 0, 0, 0), 0x80FFFFFFu);
  EXPECT_EQ(At(Sprite_Data(int(kept)), 0, 7, 7), kBlue);
  EXPECT_EQ(Real("sprite_get_xoffset", {kept}), 3);
  EXPECT_EQ(Real("sprite_get_yoffset", {kept}), 4);
  EXPECT_EQ(Real("sprite_get_transparent", {kept}), 0);
  // Removed background at 0.5; smoothing only above 0.5.
  const double removed = Add(name, 1, 0.5, 0.5);
  const CSprite* r = Sprite_Data(int(removed));
  EXPECT_EQ(At(r, 0, 7, 7) >> 24, 0u);
  EXPECT_EQ(At(r, 0, 0, 0), 0xFFFFFFFFu);  // made opaque
  EXPECT_EQ(At(r, 0, 2, 2), kRed);
  EXPECT_EQ(Real("sprite_get_smooth", {removed}), 0);
  const double smoothed = Add(name, 1, 1, 1);
  EXPECT_EQ(At(Sprite_Data(int(smoothed)), 0, 2, 2), 0x80FF0000u);  // edge pixel half alpha
  EXPECT_EQ(At(Sprite_Data(int(smoothed)), 0, 3, 3), kRed);
  // The automatic box hugs the square once the background is gone.
  EXPECT_EQ(Real("sprite_get_bbox_left", {removed}), 0);  // the white pixel at (0, 0)
  EXPECT_EQ(Real("sprite_get_bbox_right", {removed}), 5);
  // sprite_replace loads precise: one mask per frame, solid on the square.
  ASSERT_EQ(Call("sprite_replace", {R(removed), Name(name), R(1), R(1), R(0), R(0), R(0)}).real, 1);
  ASSERT_EQ(r->m_maskCount, 1);
  EXPECT_EQ(r->m_masks[0].bytes[3 * 8 + 3], 1);
  EXPECT_EQ(r->m_masks[0].bytes[7 * 8 + 7], 0);
}

// Missing files, bytes that do not decode and frames narrower than a pixel
// make nothing; a failed replace keeps the old frames.
TEST_F(RuntimeLoad, FailuresMakeNothing) {
  const double good = Add(Save("good.png", ImageFile_Png(6, 4, Red)), 2);
  ASSERT_EQ(good, 0);
  const std::string junk = Save("junk.png", "\x89PNG not really an image");
  const std::string cut = Save("cut.jpg", ImageFile_Jpeg(16, 16, Green).substr(0, 40));
  const std::string narrow = Save("narrow.png", ImageFile_Png(2, 4, Red));
  for (const std::string& name : {std::string("missing.png"), junk, cut, narrow}) {
    SCOPED_TRACE(name);
    const bool decodes = name == narrow;  // a background of it is fine
    EXPECT_EQ(Add(name, 3), -1);
    EXPECT_EQ(Sprite_Count(), 1);
    EXPECT_EQ(Call("sprite_replace", {R(good), Name(name), R(3), R(0), R(0), R(0), R(0)}).real, 0);
    EXPECT_EQ(Real("sprite_get_number", {good}), 2);
    EXPECT_EQ(Real("sprite_get_width", {good}), 3);
    if (decodes) continue;
    EXPECT_EQ(Call("background_add", {Name(name), R(0), R(0)}).real, -1);
    EXPECT_EQ(Background_Count(), 0);
  }
  EXPECT_EQ(Call("sprite_replace", {R(7), Name("good.png"), R(1), R(0), R(0), R(0), R(0)}).real, 0);
  EXPECT_TRUE(LogHas(log, "Trying to replace non-existing sprite.")) << log;
  // A failed background replace keeps the old image.
  const double bg = Call("background_add", {Name("good.png"), R(0), R(0)}).real;
  ASSERT_EQ(bg, 0);
  EXPECT_EQ(Call("background_replace", {R(bg), Name(junk), R(0), R(0)}).real, 0);
  EXPECT_EQ(Real("background_get_width", {bg}), 6);
  EXPECT_GE(Background_Data(0)->GetTexture(), 0);
}

// Names look in the save area first, then the game folder; absolute paths
// (the game's own data root, temporary files) are read where they are.
TEST_F(RuntimeLoad, WhereFilesAreFound) {
  Save("both.png", ImageFile_Png(2, 2, Red));
  Sandbox::Write(m_sandbox->game + "/both.png", ImageFile_Png(2, 2, Green));
  Sandbox::Write(m_sandbox->game + "/pics/game.png", ImageFile_Png(3, 3, Green));
  const std::string outside = m_sandbox->root + "/elsewhere/_temp_body.png";
  Sandbox::Write(outside, ImageFile_Png(5, 1, Red));
  EXPECT_EQ(At(Sprite_Data(int(Add("both.png", 1))), 0, 0, 0), kRed);
  EXPECT_EQ(Real("sprite_get_width", {Add("pics/game.png", 1)}), 3);
  EXPECT_EQ(Real("sprite_get_width", {Add(outside, 1)}), 5);
  EXPECT_EQ(Real("background_get_width", {Call("background_add", {Name(outside), R(0), R(0)}).real}), 5);
  EXPECT_EQ(Add(m_sandbox->root + "/elsewhere/none.png", 1), -1);
}

// A replaced sprite keeps its slot, record and name; instances showing it
// recompute their boxes, and it draws its new frames.
TEST_F(RuntimeLoad, ReplaceKeepsTheSpriteInUse) {
  const double index = Add(Save("red.png", ImageFile_Png(4, 4, Red)), 1);
  CSprite* before = Sprite_Data(int(index));
  Object_InstallSpriteHooks();  // as the run's services connect them
  CGameRoom* room = new CGameRoom();
  CGameRoom* saved = Run_Room;
  Run_SetRoom(room);
  CObjInstance* shows = new CObjInstance(0, 0, 100001, -1, false);
  shows->spriteIndex = int(index);
  room->AddInstance(shows);
  shows->bboxDirty = false;
  EXPECT_EQ(Call("sprite_replace", {R(index), Name(Save("green.png", ImageFile_Png(16, 8, Green))), R(2), R(0), R(0),
                                    R(0), R(0)})
                .real,
            1);
  EXPECT_TRUE(shows->bboxDirty);
  room->Detach(shows);
  delete shows;
  Run_SetRoom(saved);
  delete room;
  EXPECT_EQ(Sprite_Data(int(index)), before);
  EXPECT_STREQ(Sprite_GetName(int(index)), "__newsprite0");
  EXPECT_EQ(Real("sprite_get_number", {index}), 2);
  EXPECT_EQ(Drawn(before, 1, 7, 7), 0xFF00FF00u);
  // A duplicate of a loaded sprite has bitmaps and textures of its own.
  const double copy = Real("sprite_duplicate", {index});
  EXPECT_EQ(At(Sprite_Data(int(copy)), 1, 7, 7), kGreen);
  EXPECT_NE(Sprite_Data(int(copy))->GetTexture(0), before->GetTexture(0));
}

// The alpha loads keep the file's alpha whatever the options say (the
// background stays, nothing is smoothed) and mark the sprite transparent;
// a name is only ever a file: a web address or a missing file touches no
// slot, and a vector file's name is read as an image.
TEST_F(RuntimeLoad, AlphaLoadsKeepTheFilesAlpha) {
  const std::string name = Save("figure.png", ImageFile_Png(8, 8, Figure));
  Save("shape.vxs", ImageFile_Png(2, 2, Red));
  SpriteLoadOptions o;
  o.transparent = false;
  o.smooth = true;
  o.keepAlpha = false;
  o.originX = 3;
  const int32_t added = Sprite_AddAlpha(name.c_str(), o);
  ASSERT_EQ(added, 0);
  const CSprite* a = Sprite_Data(added);
  EXPECT_EQ(At(a, 0, 0, 0), 0x80FFFFFFu);
  EXPECT_EQ(At(a, 0, 7, 7), kBlue);
  EXPECT_EQ(At(a, 0, 2, 2), kRed);  // not smoothed
  EXPECT_EQ(Real("sprite_get_transparent", {double(added)}), 1);
  EXPECT_EQ(Real("sprite_get_xoffset", {double(added)}), 3);
  EXPECT_STREQ(Sprite_GetName(added), "__newsprite0");
  for (const char* bad : {"http://127.0.0.1:1/figure.png", "missing.png"}) {
    EXPECT_EQ(Sprite_AddAlpha(bad, o), -1) << bad;
    EXPECT_FALSE(Sprite_ReplaceAlpha(added, bad, o)) << bad;
    EXPECT_EQ(Sprite_Count(), 1) << bad;
  }
  EXPECT_EQ(Real("sprite_get_width", {double(Sprite_AddAlpha("shape.vxs", o))}), 2);
  // sprite_replace has no vector-file case either: the name's image is read.
  const double plain = Add(name, 1);
  EXPECT_EQ(Call("sprite_replace", {R(plain), Name("shape.vxs"), R(1), R(0), R(0), R(0), R(0)}).real, 1);
  EXPECT_EQ(Real("sprite_get_width", {plain}), 2);
  EXPECT_EQ(Sprite_Data(int(plain))->m_type, SPRITE_TYPE_BITMAP);
  // Replacing keeps the slot and its name; an emptied slot gets a record.
  const std::string green = Save("green.png", ImageFile_Png(4, 4, [](int x, int) {
    return x == 0 ? 0x4000FF00u : kGreen;
  }));
  ASSERT_TRUE(Sprite_ReplaceAlpha(added, green.c_str(), o));
  EXPECT_EQ(Sprite_Data(added), a);
  EXPECT_EQ(At(a, 0, 0, 3), 0x4000FF00u);
  EXPECT_STREQ(Sprite_GetName(added), "__newsprite0");
  ASSERT_TRUE(Sprite_Delete(added));
  EXPECT_FALSE(Sprite_ReplaceAlpha(added, "missing.png", o));
  EXPECT_EQ(Sprite_Data(added), nullptr);
  ASSERT_TRUE(Sprite_ReplaceAlpha(added, name.c_str(), o));
  EXPECT_EQ(At(Sprite_Data(added), 0, 0, 0), 0x80FFFFFFu);
  EXPECT_FALSE(Sprite_ReplaceAlpha(9, name.c_str(), o));
}

// Frame i takes its alpha from source frame i modulo the source's count.
TEST_F(RuntimeLoad, AlphaFromAnotherSprite) {
  // Source frames: black, then white (alpha 0 and 255 once averaged).
  const double source = Add(Save("bw.png", ImageFile_Png(8, 2, [](int x, int) {
                              return x < 4 ? 0xFF000000u : 0xFFFFFFFFu;
                            })),
                            2);
  const double target = Add(Save("five.png", ImageFile_Png(20, 4, Red)), 5);
  Call("sprite_set_alpha_from_sprite", {R(target), R(source)});
  const CSprite* t = Sprite_Data(int(target));
  for (int f = 0; f < 5; ++f) EXPECT_EQ(At(t, f, 1, 1) >> 24, f % 2 == 0 ? 0u : 255u) << f;
  EXPECT_EQ(At(t, 1, 1, 1), kRed);
}

// Captures see everything drawn before them, also what still waits in the
// vertex batch; they become one-frame sprites or added frames.
TEST_F(RuntimeLoad, CapturesFromTheScreenAndASurface) {
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Graphics_Clear(0xFF000000u, 1.0f, 0, 7);
  Draw_SetColour(0x0000FF);  // script colour: red
  Draw_Rectangle(10, 10, 19, 19, false);
  const double s = Call("sprite_create_from_screen", {R(8), R(8), R(16), R(16), R(0), R(0), R(2), R(3)}).real;
  ASSERT_GE(s, 0);
  const CSprite* sprite = Sprite_Data(int(s));
  EXPECT_EQ(Real("sprite_get_number", {s}), 1);
  EXPECT_EQ(Real("sprite_get_width", {s}), 16);
  EXPECT_EQ(Real("sprite_get_xoffset", {s}), 2);
  EXPECT_EQ(At(sprite, 0, 5, 5), kRed);
  EXPECT_EQ(At(sprite, 0, 0, 0), 0xFF000000u);
  // A surface of green, added as a second frame scaled to 16 x 16.
  const int surface = Surface_Create(4, 4, -1);
  ASSERT_TRUE(Surface_SetTarget(0, surface));
  Graphics_Clear(0xFF00FF00u, 1.0f, 0, 7);
  ASSERT_TRUE(Surface_ResetTarget());
  Call("sprite_add_from_surface", {R(s), R(surface), R(0), R(0), R(4), R(4), R(0), R(0)});
  EXPECT_EQ(Real("sprite_get_number", {s}), 2);
  EXPECT_EQ(At(sprite, 1, 15, 15), kGreen);
  const double fromSurface =
      Call("sprite_create_from_surface", {R(surface), R(1), R(1), R(2), R(2), R(1), R(0), R(0), R(0)}).real;
  EXPECT_EQ(Real("sprite_get_width", {fromSurface}), 2);
  EXPECT_EQ(At(Sprite_Data(int(fromSurface)), 0, 0, 0) >> 24, 0u);  // its one colour removed
  // Screen captures as backgrounds read back the same way.
  const double bg = Call("background_create_from_screen", {R(10), R(10), R(4), R(4), R(0), R(0)}).real;
  EXPECT_EQ(Background_Data(int(bg))->m_bitmap->ScanLine(0)[0], kRed);
  // Nothing captured: the new sprite stays empty.
  const double none = Call("sprite_create_from_surface", {R(99), R(0), R(0), R(2), R(2), R(0), R(0), R(0), R(0)}).real;
  EXPECT_EQ(Real("sprite_get_number", {none}), 0);
  // Positions and sizes of no sense clamp to the window: nothing captured,
  // no overflow.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  for (double v : {inf, -inf, nan, 1e300}) {
    const double b = Call("background_create_from_screen", {R(v), R(v), R(v), R(v), R(0), R(0)}).real;
    EXPECT_EQ(Background_Data(int(b))->m_bitmap, nullptr) << v;
    Call("sprite_create_from_screen", {R(0), R(0), R(v), R(v), R(0), R(0), R(0), R(0)});
  }
  // Created backgrounds past the surface limit are refused.
  EXPECT_EQ(Real("background_create_colour", {100000, 100000, 255}), -1);
  EXPECT_EQ(Real("background_create_gradient", {9000, 4, 255, 0, 0}), -1);
  EXPECT_GE(Real("background_create_colour", {8, 8, 255}), 0);
  GraphicsDevice_EndFrame();
}

// A frame added to a sprite of the data file: its frames are read back
// from the texture page first, then it draws from textures of its own.
TEST_F(RuntimeLoad, AddingAFrameToASpriteOfTheDataFile) {
  vxbuilder::GameDef g = SpriteTest_Game();
  vxbuilder::SpriteDef red;
  red.name = "sprRed";
  red.frames = {SpriteTest_Image(4, 4, 0xFF0000FFu)};  // builder colours are rgba words
  g.sprites.push_back(red);
  LoadedGame game(g);
  ASSERT_TRUE(game.ok) << game.error;
  CSprite* s = Sprite_Data(0);
  ASSERT_TRUE(s->FramesFromDataFile());
  ASSERT_TRUE(GraphicsDevice_StartFrame());
  Graphics_Clear(0xFF00FF00u, 1.0f, 0, 7);
  Call("sprite_add_from_screen", {R(0), R(0), R(0), R(8), R(8), R(0), R(0)});
  GraphicsDevice_EndFrame();
  EXPECT_FALSE(s->FramesFromDataFile());
  ASSERT_EQ(Real("sprite_get_number", {0}), 2);
  EXPECT_EQ(At(s, 0, 3, 3), kRed);
  EXPECT_EQ(At(s, 1, 3, 3), kGreen);  // 8 x 8 scaled to the sprite's 4 x 4
  EXPECT_GE(s->GetTexture(0), 0);
  EXPECT_LE(s->GetTexture(0), 16384);
}

}  // namespace

namespace {

// An empty slot gets its record before the load, whether the file then
// decodes or not; a name that resolves to no file leaves the slot alone.
TEST_F(RuntimeLoad, ReplacingIntoAnEmptySlotGivesItItsRecordFirst) {
  const std::string good = Save("good.png", ImageFile_Png(6, 4, Red));
  const std::string junk = Save("junk.png", "\x89PNG not really an image");
  SpriteLoadOptions o;
  o.frames = 1;
  using Replace = bool (*)(int32_t, const char*, const SpriteLoadOptions&);
  for (Replace replace : {Replace(Sprite_Replace), Replace(Sprite_ReplaceAlpha)}) {
    const int32_t index = Sprite_AddAlpha(good.c_str(), o);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(Sprite_Delete(index));
    EXPECT_FALSE(replace(index, "missing.png", o));
    EXPECT_EQ(Sprite_Data(index), nullptr) << "no file: the slot is not touched";
    EXPECT_FALSE(replace(index, junk.c_str(), o));
    const CSprite* s = Sprite_Data(index);
    ASSERT_NE(s, nullptr) << "the record comes before the load";
    EXPECT_TRUE(Sprite_Exists(index));
    EXPECT_EQ(s->m_index, index);
    EXPECT_EQ(s->m_frameCount, 0);
    EXPECT_TRUE(replace(index, good.c_str(), o));
    EXPECT_EQ(Sprite_Data(index), s) << "the same record takes the frames";
    EXPECT_EQ(Real("sprite_get_width", {double(index)}), 6);
  }
}

}  // namespace

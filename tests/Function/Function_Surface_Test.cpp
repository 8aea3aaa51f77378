/*
 * Runs the surface built-ins on a window and graphics device made for each test, and judges them
 * by sizes, pixels read back and pictures saved to a sandbox folder. Surfaces of one known colour
 * are filled first, then copied, drawn or saved, and a saved picture is decoded again into four
 * bytes per pixel. Script colours hold red in the lowest byte and alpha in the highest, while the
 * decoded bytes start with red. Errors are looked up in the log, which is cleared between one
 * expected error and the next.
 */
#include "Function/Function_Surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Image/Image_File.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "IO/IO_Sandbox.h"
#include "Platform/Platform_Window.h"

namespace {

class SurfaceBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Surface_Register();
    ASSERT_TRUE(Window_Create(64, 64, "surface test", 0));
    ASSERT_TRUE(GraphicsDevice_Init());
    m_sandbox = std::make_unique<Sandbox>();
  }
  // Surfaces are freed while the device that holds them still exists, and the device goes before
  // its window. Reversing this would leave surfaces to free with no device.
  void TearDown() override {
    Surface_FreeAll();
    AppSurface_Reset();
    GraphicsDevice_Shutdown();
    Window_Destroy();
    m_sandbox.reset();
    BuiltinTest::TearDown();
  }
  // A surface cleared to a script colour with alpha in bits 24-31.
  int Filled(int w, int h, uint32_t colour) {
    const int id = Surface_Create(w, h, -1);
    EXPECT_TRUE(Surface_SetTarget(0, id));
    Graphics_Clear(colour, 1.0f, 0, 7);
    // Puts the previous target back, so the caller's drawing does not land in the new surface.
    EXPECT_TRUE(Surface_ResetTarget());
    return id;
  }
  // Reads a picture back from the save area. An empty result means the file is missing, empty or
  // cannot be decoded; w and h may then be unset, so callers check the size or emptiness first.
  std::vector<uint8_t> Png(const char* name, int* w, int* h) {
    const std::string bytes = Sandbox::Read(m_sandbox->save + "/" + name);
    if (bytes.empty()) return {};
    uint8_t* px = PNG_Load(bytes.data(), bytes.size(), w, h);
    if (!px) return {};
    // The pixels are copied out before PNG_Free releases them. The product is formed in size_t, at
    // four bytes per pixel.
    std::vector<uint8_t> out(px, px + size_t(*w) * *h * 4);
    PNG_Free(px);
    return out;
  }
  std::unique_ptr<Sandbox> m_sandbox;
};

TEST_F(SurfaceBuiltins, CreateRefusesSizesNotAboveZero) {
  for (double w : {0.0, -5.0}) {
    SCOPED_TRACE(w);
    // A refused size gives no result at all, unlike the failed creation below, which gives -1 and
    // logs nothing.
    EXPECT_EQ(Call("surface_create", {Value_MakeReal(w), Value_MakeReal(10)}).Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(LogHas(log, "Invalid surface dimensions")) << log;
    ClearErrors();
  }
  // 0.4 passes the test and asks for a width of 0, which no texture has.
  EXPECT_EQ(Real("surface_create", {0.4, 10}), -1);
  EXPECT_TRUE(log.empty()) << log;
  const double id = Real("surface_create", {20, 10});
  EXPECT_GE(id, 0);
  EXPECT_EQ(Real("surface_get_width", {id}), 20);
  EXPECT_EQ(Real("surface_get_height", {id}), 10);
  EXPECT_EQ(Real("surface_exists", {id}), 1);
  EXPECT_EQ(Real("surface_create_ext", {1, 1, 0}), -1);
  EXPECT_TRUE(LogHas(log, "surface_create_ext() not supported")) << log;
}

TEST_F(SurfaceBuiltins, Resize) {
  const double id = Real("surface_create", {20, 10});
  EXPECT_EQ(Real("surface_resize", {id, 30, 40.9}), 1);  // truncated
  EXPECT_EQ(Real("surface_get_width", {id}), 30);
  EXPECT_EQ(Real("surface_get_height", {id}), 40);
  EXPECT_TRUE(log.empty()) << log;

  // A wrong count is reported once and nothing more is read.
  EXPECT_EQ(Call("surface_resize", {Value_MakeReal(id), Value_MakeReal(5)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(LogHas(log, "Invalid argument count")) << log;
  // The message for wrong types, "Invalid arguments", is not part of "Invalid argument count", so
  // this search tells the two apart.
  EXPECT_EQ(log.find("Invalid arguments"), std::string::npos) << log;
  ClearErrors();
  // A text is refused even when it spells a number; it is not converted.
  ScriptValue text = MakeString("5");
  Call("surface_resize", {Value_MakeReal(id), text, Value_MakeReal(5)});
  EXPECT_TRUE(LogHas(log, "Invalid arguments")) << log;
  ClearErrors();
  ReleaseValue(&text);
  // 8193 is beyond the largest side that a resize accepts.
  Call("surface_resize", {Value_MakeReal(id), Value_MakeReal(8193), Value_MakeReal(5)});
  EXPECT_TRUE(LogHas(log, "Invalid surface dimensions")) << log;
  ClearErrors();
  Call("surface_resize", {Value_MakeReal(id + 50), Value_MakeReal(5), Value_MakeReal(5)});
  EXPECT_TRUE(LogHas(log, "Surface does not exist")) << log;
  ClearErrors();
  // The width still comes from the one valid resize, so the refused calls left the surface as it
  // was.
  EXPECT_EQ(Real("surface_get_width", {id}), 30);

  // The application surface: a request the next frame carries out.
  ASSERT_TRUE(AppSurface_Prepare(64, 64));
  const int app = AppSurface_Flags.id;
  ASSERT_GE(app, 0);
  // The answer is 1 although the surface keeps its width of 64 for now: just the request and the
  // wanted size are stored in AppSurface_Flags.
  EXPECT_EQ(Real("surface_resize", {double(app), 1280, 720}), 1);
  EXPECT_TRUE(AppSurface_Flags.resizeRequested);
  EXPECT_EQ(AppSurface_Flags.requestedWidth, 1280);
  EXPECT_EQ(AppSurface_Flags.requestedHeight, 720);
  EXPECT_EQ(Surface_Get(app)->width, 64);
  Call("surface_free", {Value_MakeReal(app)});
  EXPECT_TRUE(Surface_Exists(app));  // kept
}

TEST_F(SurfaceBuiltins, PixelsInScriptColourOrder) {
  const int id = Filled(8, 8, 0xFF0000FFu);  // opaque red
  // With alpha in the top byte the value is above the signed 32-bit range, and it must come back
  // as a positive real, not a negative one.
  EXPECT_EQ(Real("surface_getpixel_ext", {double(id), 2, 3}), double(0xFF0000FFu));
  // Without _ext the alpha is left out, so opaque red reads as 255.
  EXPECT_EQ(Real("surface_getpixel", {double(id), 2, 3}), 255);
  const int half = Filled(4, 4, 0x80FF8000u);  // alpha 0x80, blue 0xFF, green 0x80
  EXPECT_EQ(Real("surface_getpixel_ext", {double(half), 0, 0}), double(0x80FF8000u));

  // Copy the red surface into the other, clipped at its edge.
  Call("surface_copy", {Value_MakeReal(half), Value_MakeReal(2), Value_MakeReal(2), Value_MakeReal(id)});
  EXPECT_EQ(Real("surface_getpixel_ext", {double(half), 3, 3}), double(0xFF0000FFu));
  EXPECT_EQ(Real("surface_getpixel_ext", {double(half), 1, 1}), double(0x80FF8000u));
  EXPECT_TRUE(log.empty()) << log;

  // A missing surface: reported, no result; its texture is -1 as a pointer.
  EXPECT_EQ(Call("surface_getpixel", {Value_MakeReal(99), Value_MakeReal(0), Value_MakeReal(0)}).Kind(),
            VALUE_UNDEFINED);
  EXPECT_TRUE(LogHas(log, "Trying to use non-existing surface.")) << log;
  const ScriptValue& texture = Call("surface_get_texture", {Value_MakeReal(99)});
  EXPECT_EQ(texture.Kind(), VALUE_PTR);
  EXPECT_EQ(reinterpret_cast<intptr_t>(texture.ptr), -1);
  // The size query answers -1 for a missing surface, where reading a pixel gave no result.
  EXPECT_EQ(Real("surface_get_width", {99}), -1);
}

TEST_F(SurfaceBuiltins, SaveKeepsAlpha) {
  const int id = Filled(6, 4, 0x400000FFu);  // red with alpha 0x40
  ScriptValue name = MakeString("surf.png"), part = MakeString("part.png"), empty = MakeString("");
  Call("surface_save", {Value_MakeReal(id), name});
  int w = 0, h = 0;
  std::vector<uint8_t> px = Png("surf.png", &w, &h);
  // Six by four pixels of four bytes make 96. The check is an ASSERT because the lines after it
  // index into the data.
  ASSERT_EQ(px.size(), 6u * 4 * 4);
  // Red stays at its full 255, so the colour is not scaled by the alpha of 0x40.
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[3], 0x40);
  // A part reaching past the surface is cut to it.
  Call("surface_save_part", {Value_MakeReal(id), part, Value_MakeReal(-2), Value_MakeReal(1), Value_MakeReal(5),
                             Value_MakeReal(100000)});
  // Columns -2 to 2 were asked for and 0 to 2 exist, so the width is 3 and not 5. Rows start at 1
  // and the surface has 4, which leaves 3.
  EXPECT_FALSE(Png("part.png", &w, &h).empty());
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 3);
  EXPECT_TRUE(log.empty()) << log;
  Call("surface_save", {Value_MakeReal(id), empty});
  EXPECT_TRUE(LogHas(log, "Trying to save surface to empty image file name.")) << log;
  for (ScriptValue* v : {&name, &part, &empty}) ReleaseValue(v);
}

// A picture saved over one its owner made read-only, and over one in a
// folder that leads out of the save area through a link: neither is
// replaced, each failure said once.
TEST_F(SurfaceBuiltins, ASaveThatCannotBeWrittenKeepsTheOldPicture) {
  namespace fs = std::filesystem;
  const int id = Filled(6, 4, 0x400000FFu);
  const std::string file = m_sandbox->save + "/kept.png";
  Sandbox::Write(file, "old picture");
  // The write permission goes after the old picture is in place, or the set-up could not have
  // written it.
  fs::permissions(file, fs::perms::owner_read);
  fs::create_directories(m_sandbox->root + "/outside");
  // The link itself lies in the save area and its target does not, so the name "lnk/out.png" looks
  // harmless until the link is followed.
  fs::create_directory_symlink(m_sandbox->root + "/outside", m_sandbox->save + "/lnk");
  ScriptValue kept = MakeString("kept.png"), out = MakeString("lnk/out.png");
  Call("surface_save", {Value_MakeReal(id), kept});
  Call("surface_save", {Value_MakeReal(id), out});
  EXPECT_EQ(Sandbox::Read(file), "old picture");
  EXPECT_TRUE(fs::is_empty(m_sandbox->root + "/outside"));
  // These failures go to the debug output and not to the script error log, so they are counted
  // there. Two saves must give two messages: a third would mean that one failure was said twice.
  size_t said = 0;
  for (size_t at = m_sandbox->debugLog.find("Cannot write"); at != std::string::npos;
       at = m_sandbox->debugLog.find("Cannot write", at + 1))
    ++said;
  EXPECT_EQ(said, 2u) << m_sandbox->debugLog;
  for (ScriptValue* v : {&kept, &out}) ReleaseValue(v);
}

TEST_F(SurfaceBuiltins, TargetsAndDrawing) {
  const int id = Filled(8, 8, 0xFF000000u);
  EXPECT_EQ(Real("surface_set_target", {double(id)}), 1);
  EXPECT_EQ(Real("surface_reset_target", {}), 1);
  // The one target set above is already undone, so a further reset has nothing to restore and
  // answers 0.
  EXPECT_EQ(Real("surface_reset_target", {}), 0);
  EXPECT_EQ(Real("surface_set_target_ext", {4, double(id)}), 0);  // slots 0..3
  EXPECT_TRUE(surface_set_target_direct(id));
  Surface_ResetTarget();

  // Draw a red surface into the black one.
  const int red = Filled(2, 2, 0xFF0000FFu);
  ASSERT_TRUE(Surface_SetTarget(0, id));
  // The 2 by 2 surface drawn at (4, 4) covers pixels 4 and 5 both ways. So (5, 5) is its last red
  // pixel, and (1, 1) still shows the black underneath.
  Call("draw_surface", {Value_MakeReal(red), Value_MakeReal(4), Value_MakeReal(4)});
  Surface_ResetTarget();
  EXPECT_EQ(Real("surface_getpixel", {double(id), 5, 5}), 255);
  EXPECT_EQ(Real("surface_getpixel", {double(id), 1, 1}), 0);
  Call("draw_surface_ext", {Value_MakeReal(77), Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(1),
                            Value_MakeReal(1), Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Trying to use non-existing surface.")) << log;
}

TEST_F(SurfaceBuiltins, BackgroundFromASurface) {
  Function_Resource_RegisterBackground();
  Background_Init();
  const int id = Filled(4, 2, 0xFF00FF00u);  // opaque green
  // The region starts at column 1 and is 3 wide, which just fits the surface's 4 columns. This is
  // the first background after Background_Init, so it gets index 0.
  const double index = Real("background_create_from_surface", {double(id), 1, 0, 3, 2, 0, 0});
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Real("background_get_width", {index}), 3);
  ScriptValue name = MakeString("bg.png");
  Call("background_save", {Value_MakeReal(index), name});
  int w = 0, h = 0;
  std::vector<uint8_t> px = Png("bg.png", &w, &h);
  ASSERT_EQ(px.size(), 3u * 2 * 4);
  // Byte 1 of a decoded pixel is green, the one channel that is full besides alpha.
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[0], 0);
  // A missing surface still makes the (empty) background.
  EXPECT_EQ(Real("background_create_from_surface", {99, 0, 0, 1, 1, 0, 0}), 1);
  EXPECT_EQ(Real("background_get_width", {1}), 0);
  EXPECT_TRUE(log.empty()) << log;
  ReleaseValue(&name);
  // Runs here and not in TearDown, so the backgrounds are freed before the graphics device is shut
  // down.
  Background_Free();
}

}  // namespace

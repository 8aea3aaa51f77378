// Saving the screen as a PNG file and reading single screen pixels.
#include <cstdint>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Display.h"
#include "Function/Function_Display_Png.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Readback.h"
#include "Platform/MemoryManager.h"

namespace {

int Int(const ScriptValue* args, int n) { return Real_RoundToInt32(Arg_GetReal(args, n)); }

// Reads the rectangle of the screen (or of the surface drawn into), makes it
// opaque and writes it. The rectangle is clipped to the screen first; a
// negative corner shrinks the size.
void SaveScreen(const char* name, int64_t x, int64_t y, int64_t width, int64_t height) {
  const int64_t screenWidth = GraphicsDevice_FrameScreenWidth(), screenHeight = GraphicsDevice_FrameScreenHeight();
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  if (x + width > screenWidth) width = screenWidth - x;
  if (y + height > screenHeight) height = screenHeight - y;
  if (width < 1 || height < 1) return;
  int w = static_cast<int>(width), h = static_cast<int>(height);
  uint32_t* pixels = Graphics_ReadScreenPixels(static_cast<int>(screenWidth), static_cast<int>(screenHeight),
                                               static_cast<int>(x), static_cast<int>(y), &w, &h);
  if (!pixels) return;
  Function_SavePixelsPNG(name, pixels, w, h, true);
  MEM_FREE(pixels);
}

// The file name of argument 0: a string of at least one character.
const char* FileName(const ScriptValue* args) {
  if (args[0].Kind() != VALUE_STRING || !args[0].str || !args[0].str[0]) {
    Code_Error_Report("Trying to save screen to empty image file name.", false);
    return nullptr;
  }
  return args[0].str;
}

BUILTIN(F_ScreenSave) {
  const char* name = FileName(args);
  if (name) SaveScreen(name, 0, 0, GraphicsDevice_FrameScreenWidth(), GraphicsDevice_FrameScreenHeight());
}

BUILTIN(F_ScreenSavePart) {
  const char* name = FileName(args);
  if (name) SaveScreen(name, Int(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
}

// The screen pixel under a room position, through the view being drawn:
// alpha << 24 | blue << 16 | green << 8 | red.
uint32_t PixelAt(const ScriptValue* args) {
  int x, y;
  View_RoomToWindow(View_Current, static_cast<float>(Arg_GetReal(args, 0)), static_cast<float>(Arg_GetReal(args, 1)),
                    &x, &y);
  return Graphics_GetScreenPixel(x, y);
}

BUILTIN(F_DrawGetPixel) {
  Value_SetReal(result, PixelAt(args) & 0xFFFFFFu);
}

BUILTIN(F_DrawGetPixelExt) {
  Value_SetReal(result, PixelAt(args));
}


}  // namespace

void Function_Display_RegisterScreen() {
  static const BuiltinEntry entries[] = {
      {"screen_save", F_ScreenSave, 1},
      {"screen_save_part", F_ScreenSavePart, 5},
      {"draw_getpixel", F_DrawGetPixel, 2},
      {"draw_getpixel_ext", F_DrawGetPixelExt, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

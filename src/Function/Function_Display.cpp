// Display modes and the game window. Each built-in is one operation of the
// window layer; the ones that only exist for scripts of other platforms do
// nothing.
#include "Function/Function_Display.h"

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Service.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

namespace {

// Int rounds where Trunc cuts off the fraction: 2.7 becomes 3 with Int and 2 with Trunc.
// Exchanging them changes what scripts get for fractional arguments.
int Int(const ScriptValue* args, int n) { return Real_RoundToInt32(Arg_GetReal(args, n)); }
int Trunc(const ScriptValue* args, int n) { return Real_ToInt32(Arg_GetReal(args, n)); }

// ---- Display ----------------------------------------------------------------------------------------------

BUILTIN(F_DisplayGetWidth) { Value_SetReal(result, Display_GetWidth()); }
BUILTIN(F_DisplayGetHeight) { Value_SetReal(result, Display_GetHeight()); }
BUILTIN(F_DisplayGetColourDepth) { Value_SetReal(result, Display_GetColourDepth()); }
BUILTIN(F_DisplayGetFrequency) { Value_SetReal(result, Display_GetFrequency()); }
BUILTIN(F_DisplayGetOrientation) { Value_SetReal(result, 0.0); }

// A mode change restores the device whether it worked or not.
void ModeChanged(ScriptValue* result, bool worked) {
  Value_SetReal(result, worked ? 1.0 : 0.0);
  Graphics_RestoreDevice();
}

BUILTIN(F_DisplaySetSize) {
  ModeChanged(result, Display_SetSize(Int(args, 0), Int(args, 1)));
}

BUILTIN(F_DisplaySetColourDepth) {
  ModeChanged(result, Display_SetColourDepth(Int(args, 0)));
}

BUILTIN(F_DisplaySetFrequency) {
  ModeChanged(result, Display_SetFrequency(Int(args, 0)));
}

BUILTIN(F_DisplaySetAll) {
  ModeChanged(result, Display_SetAll(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)));
}

// Only asks whether the mode would work. It bypasses ModeChanged, so the device is not restored.
BUILTIN(F_DisplayTestAll) {
  Value_SetReal(result, Display_TestAll(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)) ? 1.0 : 0.0);
}

// Samples: the low 8 bits of the truncated value; the reset happens before
// the next frame.
BUILTIN(F_DisplayReset) {
  // The mask wraps values outside 0 to 255: 260 becomes 4 and -1 becomes 255.
  Graphics_SetMultisample(Trunc(args, 0) & 0xFF);
  // The fraction is cut before the comparison, so 0.9 turns vsync off and 1 turns it on.
  Graphics_SetVsync(Trunc(args, 1) > 0);
  // Requested after both settings are stored, so that the later reset finds the new values.
  Window_RequestDeviceReset();
  Value_SetReal(result, 0.0);
}

BUILTIN(F_DisplayMouseGetX) {
  int x, y;
  // The call fills both coordinates, so this getter and the one for y each discard one.
  Window_GetCursorPosition(&x, &y);
  Value_SetReal(result, x);
}

BUILTIN(F_DisplayMouseGetY) {
  int x, y;
  Window_GetCursorPosition(&x, &y);
  Value_SetReal(result, y);
}

// Screen to client coordinates; the window layer moves the cursor only while
// the window has the focus.
BUILTIN(F_DisplayMouseSet) {
  int ox, oy;
  Window_GetClientOrigin(&ox, &oy);
  // Subtracting in 64 bits avoids int overflow: 2147483647 with an origin of -100 gives
  // 2147483747, which an int cannot hold.
  const int64_t x = static_cast<int64_t>(Int(args, 0)) - ox, y = static_cast<int64_t>(Int(args, 1)) - oy;
  // A position outside the int range is dropped and the cursor stays put, instead of the casts
  // below wrapping it to some other place.
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
  Window_SetCursorPositionClient(static_cast<int>(x), static_cast<int>(y));
}

// ---- Window -------------------------------------------------------------------------------------------------

// The built-ins that only exist so that scripts of other platforms run.
BUILTIN(F_Nothing) {}
// Getters without a real setting behind them still return a number. F_Zero answers for border,
// icons, stay-on-top and sizeable, and F_One for window_get_visible.
BUILTIN(F_Zero) { Value_SetReal(result, 0.0); }
BUILTIN(F_One) { Value_SetReal(result, 1.0); }

BUILTIN(F_WindowSetFullscreen) {
  // 0.4 asks for windowed mode and 0.5 for full screen. NaN fails the comparison and counts as
  // windowed.
  Window_SetFullscreen(Arg_GetReal(args, 0) >= 0.5);
}

BUILTIN(F_WindowGetFullscreen) { Value_SetReal(result, Window_GetFullscreen() ? 1.0 : 0.0); }

BUILTIN(F_WindowSetCaption) {
  // A number is not converted to text: it raises the report and the caption stays unchanged.
  if (args[0].Kind() != VALUE_STRING) {
    Code_Error_Report("Illegal argument type, expected a string", false);
    return;
  }
  Window_SetCaption(args[0].str ? args[0].str : "", true);
}

BUILTIN(F_WindowGetCaption) { Value_SetString(result, Window_GetCaption()); }

BUILTIN(F_WindowSetCursor) {
  Window_SetCursor(Int(args, 0));
}

BUILTIN(F_WindowGetCursor) { Value_SetReal(result, Window_GetCursor()); }

BUILTIN(F_WindowSetColour) {
  // The cast keeps the bits of a negative number, so -1 is passed on as 0xFFFFFFFF.
  Window_SetColour(static_cast<uint32_t>(Int(args, 0)));
}

// Drops the top 8 bits, so 0xFF112233 reads as 0x112233. The unsigned mask also keeps the result
// from being negative.
BUILTIN(F_WindowGetColour) { Value_SetReal(result, Window_GetColour() & 0xFFFFFFu); }

// Which of the four limits a routine sets.
enum Limit { MIN_WIDTH, MAX_WIDTH, MIN_HEIGHT, MAX_HEIGHT };
// The enum value is both the template argument and the index into v, so the four values must
// remain 0 to 3.
template <Limit L>
BUILTIN(F_WindowSetLimit) {
  int v[4];
  // Window_SetMinMax takes all four limits at once, so the current ones are read first and only
  // slot L is replaced. Both calls use the same order: minimum and maximum width, then minimum and
  // maximum height.
  Window_GetMinMax(&v[MIN_WIDTH], &v[MAX_WIDTH], &v[MIN_HEIGHT], &v[MAX_HEIGHT]);
  v[L] = Trunc(args, 0);
  Window_SetMinMax(v[MIN_WIDTH], v[MAX_WIDTH], v[MIN_HEIGHT], v[MAX_HEIGHT]);
}

BUILTIN(F_WindowSetPosition) {
  Window_SetPosition(Int(args, 0), Int(args, 1));
}

BUILTIN(F_WindowSetSize) {
  Window_SetSize(Int(args, 0), Int(args, 1));
}

BUILTIN(F_WindowSetRectangle) {
  Window_SetPosition(Int(args, 0), Int(args, 1));
  Window_SetSize(Int(args, 2), Int(args, 3));
  // window_set_position and window_set_size make the same calls as above but do not set this mark.
  Window_MarkPlacedByScript();
}

// Centres the window on the desktop, keeping its size. The window layer
// places windows by their client area and reports no frame, so the client
// rectangle stands for the outer one.
BUILTIN(F_WindowCenter) {
  // Without a window, or with no usable desktop size, the position is left alone.
  if (!Window_Exists()) return;
  const int displayWidth = Display_GetWidth(), displayHeight = Display_GetHeight();
  if (displayWidth <= 0 || displayHeight <= 0) return;
  int left, top;
  Window_GetClientOrigin(&left, &top);
  const int right = left + Window_ClientSize.width, bottom = top + Window_ClientSize.height;
  // The current position cancels out, leaving half the difference of the sizes. With a desktop
  // 1920 wide and an 800 wide window at 100, this is (100 + 1920 - 900) / 2 = 560. A window larger
  // than the desktop gets a negative position.
  Window_SetPosition((left + displayWidth - right) / 2, (top + displayHeight - bottom) / 2);
}

// The position reported is the corner of the client area, the same point window_center works with.
BUILTIN(F_WindowGetX) {
  int x, y;
  Window_GetClientOrigin(&x, &y);
  Value_SetReal(result, x);
}

BUILTIN(F_WindowGetY) {
  int x, y;
  Window_GetClientOrigin(&x, &y);
  Value_SetReal(result, y);
}

BUILTIN(F_WindowGetWidth) { Value_SetReal(result, Window_GetWidth()); }
BUILTIN(F_WindowGetHeight) { Value_SetReal(result, Window_GetHeight()); }

// Eight reals per monitor: the overlap of the rectangle with its work area
// (zeros when they do not overlap), then the work area itself.
BUILTIN(F_WindowGetVisibleRects) {
  const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
  const double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
  const int count = Display_GetMonitorCount();
  // The count is widened to size_t so that the size is not computed in int. With no monitors there
  // is no buffer, the loop does not run and n stays 0.
  auto* values = count > 0 ? static_cast<double*>(MEM_ALLOC(sizeof(double) * 8 * static_cast<size_t>(count)))
                           : nullptr;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    // Zeroed first, so no field is read uninitialised if the call leaves it unset.
    WindowMonitor m{};
    Display_GetMonitor(i, &m);
    const double left = m.workLeft, top = m.workTop, right = m.workRight, bottom = m.workBottom;
    // The comparisons are strict, so rectangles that merely share an edge do not overlap and
    // report zeros.
    const bool overlap = x2 > left && right > x1 && y2 > top && bottom > y1;
    double* v = values + n;
    // The overlap takes the larger of the left and top edges and the smaller of the right and
    // bottom ones: 100 to 900 against a work area of 0 to 800 gives 100 to 800.
    v[0] = overlap ? (x1 > left ? x1 : left) : 0.0;
    v[1] = overlap ? (y1 > top ? y1 : top) : 0.0;
    v[2] = overlap ? (x2 < right ? x2 : right) : 0.0;
    v[3] = overlap ? (y2 < bottom ? y2 : bottom) : 0.0;
    v[4] = left;
    v[5] = top;
    v[6] = right;
    v[7] = bottom;
    n += 8;
  }
  // n is now the number of reals, not of monitors: two monitors give 16. The buffer is released
  // right after this call.
  ScriptArray_FromReals(result, n, values);
  MEM_FREE(values);
}

// ---- The mouse ---------------------------------------------------------------------------------------------

BUILTIN(F_WindowMouseGetX) { Value_SetReal(result, Services_Input()->deviceX(0)); }
BUILTIN(F_WindowMouseGetY) { Value_SetReal(result, Services_Input()->deviceY(0)); }

BUILTIN(F_WindowMouseSet) {
  // The arguments are already relative to the client area, so no origin is subtracted as in
  // display_mouse_set.
  Window_SetCursorPositionClient(Int(args, 0), Int(args, 1));
}

BUILTIN(F_WindowViewMouseGetX) {
  float x, y;
  // The script's argument, rounded, chooses the view; the leading 0 is fixed.
  Window_GetMouseViewPos(0, Int(args, 0), &x, &y);
  Value_SetReal(result, x);
}

BUILTIN(F_WindowViewMouseGetY) {
  float x, y;
  Window_GetMouseViewPos(0, Int(args, 0), &x, &y);
  Value_SetReal(result, y);
}

// These two take no view argument and read the room position directly.
BUILTIN(F_WindowViewsMouseGetX) { Value_SetReal(result, Window_GetMouseRoomX(0)); }
BUILTIN(F_WindowViewsMouseGetY) { Value_SetReal(result, Window_GetMouseRoomY(0)); }


}  // namespace

void Function_Display_Register() {
  // The routines index args without looking at argc, so each count here must cover the highest
  // argument its routine reads. The color and colour spellings share one routine and should be
  // changed together.
  static const BuiltinEntry entries[] = {
      {"display_get_width", F_DisplayGetWidth, 0},
      {"display_get_height", F_DisplayGetHeight, 0},
      {"display_get_colordepth", F_DisplayGetColourDepth, 0},
      {"display_get_frequency", F_DisplayGetFrequency, 0},
      {"display_get_orientation", F_DisplayGetOrientation, 0},
      {"display_set_size", F_DisplaySetSize, 2},
      {"display_set_colordepth", F_DisplaySetColourDepth, 1},
      {"display_set_frequency", F_DisplaySetFrequency, 1},
      {"display_set_all", F_DisplaySetAll, 4},
      {"display_test_all", F_DisplayTestAll, 4},
      {"display_reset", F_DisplayReset, 2},
      {"display_mouse_get_x", F_DisplayMouseGetX, 0},
      {"display_mouse_get_y", F_DisplayMouseGetY, 0},
      {"display_mouse_set", F_DisplayMouseSet, 2},
      {"window_set_visible", F_Nothing, 1},
      {"window_get_visible", F_One, 0},
      {"window_set_fullscreen", F_WindowSetFullscreen, 1},
      {"window_get_fullscreen", F_WindowGetFullscreen, 0},
      {"window_set_showborder", F_Nothing, 1},
      {"window_set_showicons", F_Nothing, 1},
      {"window_set_stayontop", F_Nothing, 1},
      {"window_set_sizeable", F_Nothing, 1},
      {"window_get_showborder", F_Zero, 0},
      {"window_get_showicons", F_Zero, 0},
      {"window_get_stayontop", F_Zero, 0},
      {"window_get_sizeable", F_Zero, 0},
      {"window_set_caption", F_WindowSetCaption, 1},
      {"window_get_caption", F_WindowGetCaption, 0},
      {"window_set_cursor", F_WindowSetCursor, 1},
      {"window_get_cursor", F_WindowGetCursor, 0},
      {"window_set_color", F_WindowSetColour, 1},
      {"window_set_colour", F_WindowSetColour, 1},
      {"window_get_color", F_WindowGetColour, 0},
      {"window_get_colour", F_WindowGetColour, 0},
      {"window_set_min_width", F_WindowSetLimit<MIN_WIDTH>, 1},
      {"window_set_max_width", F_WindowSetLimit<MAX_WIDTH>, 1},
      {"window_set_min_height", F_WindowSetLimit<MIN_HEIGHT>, 1},
      {"window_set_max_height", F_WindowSetLimit<MAX_HEIGHT>, 1},
      {"window_set_position", F_WindowSetPosition, 2},
      {"window_set_size", F_WindowSetSize, 2},
      {"window_set_rectangle", F_WindowSetRectangle, 4},
      {"window_center", F_WindowCenter, 0},
      {"window_default", F_Nothing, 0},
      {"window_get_x", F_WindowGetX, 0},
      {"window_get_y", F_WindowGetY, 0},
      {"window_get_width", F_WindowGetWidth, 0},
      {"window_get_height", F_WindowGetHeight, 0},
      {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
      {"window_mouse_get_x", F_WindowMouseGetX, 0},
      {"window_mouse_get_y", F_WindowMouseGetY, 0},
      {"window_mouse_set", F_WindowMouseSet, 2},
      {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
      {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
      {"window_view_mouse_set", F_Nothing, 3},
      {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
      {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
      {"window_views_mouse_set", F_Nothing, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
  // The screen built-ins have a table of their own, and adding it here means one registration call
  // covers both.
  Function_Display_RegisterScreen();
}

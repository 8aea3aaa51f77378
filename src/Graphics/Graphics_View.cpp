/*
 * Converts positions between the window, the game image and the room. The window leg goes through
 * the AppSurface calls and the room leg through RoomToImage and ImageToRoom, which undo each other
 * for the same view. Every conversion fetches the room afresh through the room hook, so no view
 * data is kept between calls. Pointer queries get a window position from PointerPosition and then
 * join the same path. Separately, View_SetDrawnRect stores a rectangle that the device's
 * visible-rectangle hook later reads through View_BoundingBox.
 */
#include "Graphics/Graphics_View.h"

#include <algorithm>
#include <cmath>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Platform/Platform_Window.h"

AreaState<ViewHooks, "Graphics"> Graphics_ViewHooksKept;
AreaState<GraphicsView, "Graphics"> Graphics_View;

namespace {
// The drawn rectangle.
struct State {
  float x = 0, y = 0, width = 0, height = 0, angle = 0;
};
// Read by the culling hook at the moment the device calls it, not when the rectangle is set.
State s;

// The turn the 2D view gives a room offset from the view's centre.
void Turn(float angle, float* dx, float* dy) {
  // Leaving early keeps unturned offsets exact, with no rounding from the matrix.
  if (angle == 0.0f) return;
  Matrix r;
  Matrix_BuildRotationZ(&r, angle);
  float z = 0.0f;
  Matrix_TransformPoint(&r, dx, dy, &z);
}

// These four sizes are divisors: RoomToImage divides by the view's, ImageToRoom by the port's.
// Only a zero view size is refused, while a port must be positive.
bool Usable(const DrawViewRecord& v) { return v.wview != 0.0f && v.hview != 0.0f && v.wport > 0 && v.hport > 0; }

// The view of the room that maps positions, or null when the game image is
// the room.
const DrawViewRecord* MappingView(const RoomDrawInfo& room, int view) {
  // Visibility is not tested, so a caller naming a hidden view still maps through it.
  if (!room.viewsEnabled || view < 0 || view >= DRAW_VIEW_COUNT) return nullptr;
  return Usable(room.views[view]) ? &room.views[view] : nullptr;
}

void RoomToImage(const DrawViewRecord* v, float x, float y, float* ix, float* iy) {
  if (!v) {
    *ix = x;
    *iy = y;
    return;
  }
  // The offset from the view's centre is turned while still in room units and scaled to the port
  // afterwards. For an unturned view at x 100, 320 wide, in a 640 wide port at 0, room x 180 gives
  // dx = 180 - 260 = -80 and image x 320 - 80 * 2 = 160.
  float dx = x - (v->xview + v->wview * 0.5f), dy = y - (v->yview + v->hview * 0.5f);
  Turn(v->angle, &dx, &dy);
  *ix = static_cast<float>(v->xport) + static_cast<float>(v->wport) * 0.5f + dx * static_cast<float>(v->wport) / v->wview;
  *iy = static_cast<float>(v->yport) + static_cast<float>(v->hport) * 0.5f + dy * static_cast<float>(v->hport) / v->hview;
}

void ImageToRoom(const DrawViewRecord* v, float ix, float iy, float* x, float* y) {
  if (!v) {
    *x = ix;
    *y = iy;
    return;
  }
  float dx = (ix - static_cast<float>(v->xport) - static_cast<float>(v->wport) * 0.5f) * v->wview /
             static_cast<float>(v->wport);
  float dy = (iy - static_cast<float>(v->yport) - static_cast<float>(v->hport) * 0.5f) * v->hview /
             static_cast<float>(v->hport);
  // The steps of RoomToImage in reverse: scaled back first, then turned the other way. Swapping
  // them would skew the result when the two axes scale differently.
  Turn(-v->angle, &dx, &dy);
  *x = v->xview + v->wview * 0.5f + dx;
  *y = v->yview + v->hview * 0.5f + dy;
}

int UnderImage(const RoomDrawInfo& room, float ix, float iy) {
  if (!room.viewsEnabled) return -1;
  // Counting down makes the highest-numbered view win where ports overlap.
  for (int i = DRAW_VIEW_COUNT - 1; i >= 0; --i) {
    const DrawViewRecord& v = room.views[i];
    if (!v.visible || !Usable(v)) continue;
    // The far edges are excluded, so of two ports meeting at x 320 only the right one holds 320.
    if (ix >= static_cast<float>(v.xport) && ix < static_cast<float>(v.xport + v.wport) &&
        iy >= static_cast<float>(v.yport) && iy < static_cast<float>(v.yport + v.hport))
      return i;
  }
  return -1;
}

bool PointerPosition(int device, int* x, int* y) {
  *x = *y = 0;
  if (device < 0 || device > 9) return false;
  if (View_Hooks.pointer) return View_Hooks.pointer(device, x, y);
  // Without a pointer hook, devices 1 to 9 still succeed, at window position 0, 0. That position
  // is then mapped like any other, so the room result need not be 0, 0.
  if (device == 0) Window_GetMousePosition(x, y);
  return true;
}
}  // namespace

bool View_GetRoom(RoomDrawInfo* out) {
  *out = RoomDrawInfo{};
  // Because the record is reset first, callers may ignore a false result: views are then off and
  // room positions equal image positions.
  return View_Hooks.room && View_Hooks.room(out);
}

void View_RoomImageSize(const RoomDrawInfo& room, int* width, int* height) {
  *width = room.width;
  *height = room.height;
  if (!room.viewsEnabled) return;
  int w = 0, h = 0;
  for (const DrawViewRecord& v : room.views) {
    if (!v.visible) continue;
    // Measured from the image's corner, not from the leftmost port: a lone port at x 100, 200
    // wide, asks for 300.
    w = std::max(w, v.xport + v.wport);
    h = std::max(h, v.yport + v.hport);
  }
  if (w > 0 && h > 0) {
    *width = w;
    *height = h;
  }
}

void View_RoomToWindow(int view, float x, float y, int* windowX, int* windowY) {
  RoomDrawInfo room;
  View_GetRoom(&room);
  float ix, iy, wx, wy;
  RoomToImage(MappingView(room, view), x, y, &ix, &iy);
  // The rounding below uses the current mode, by default ties to even: 2.5 becomes 2 and 3.5
  // becomes 4.
  AppSurface_ImageToWindow(ix, iy, &wx, &wy);
  *windowX = static_cast<int>(std::nearbyint(wx));
  *windowY = static_cast<int>(std::nearbyint(wy));
}

int View_UnderWindow(float x, float y) {
  RoomDrawInfo room;
  if (!View_GetRoom(&room)) return -1;
  float ix, iy;
  AppSurface_WindowToImage(x, y, &ix, &iy);
  return UnderImage(room, ix, iy);
}

void View_WindowToRoom(float x, float y, float* roomX, float* roomY) {
  RoomDrawInfo room;
  View_GetRoom(&room);
  float ix, iy;
  AppSurface_WindowToImage(x, y, &ix, &iy);
  int view = UnderImage(room, ix, iy);
  // Over a bar or a gap between ports the first visible, usable view is extended past its edges,
  // so the position stays continuous. If there is none, view stays -1 and the image position is
  // returned.
  if (view < 0 && room.viewsEnabled)
    for (int i = 0; i < DRAW_VIEW_COUNT && view < 0; ++i)
      if (room.views[i].visible && Usable(room.views[i])) view = i;
  ImageToRoom(MappingView(room, view), ix, iy, roomX, roomY);
}

void View_WindowToRoomThrough(int view, float x, float y, float* roomX, float* roomY) {
  RoomDrawInfo room;
  View_GetRoom(&room);
  float ix, iy;
  AppSurface_WindowToImage(x, y, &ix, &iy);
  ImageToRoom(MappingView(room, view), ix, iy, roomX, roomY);
}

void Window_GetMouseRoomPos(int device, float* x, float* y) {
  int px, py;
  if (!PointerPosition(device, &px, &py)) {
    *x = *y = 0.0f;
    return;
  }
  View_WindowToRoom(static_cast<float>(px), static_cast<float>(py), x, y);
}

// Runs the whole mapping and drops y; a caller that needs both coordinates does less work with
// Window_GetMouseRoomPos.
float Window_GetMouseRoomX(int device) {
  float x, y;
  Window_GetMouseRoomPos(device, &x, &y);
  return x;
}

float Window_GetMouseRoomY(int device) {
  float x, y;
  Window_GetMouseRoomPos(device, &x, &y);
  return y;
}

void Window_GetMouseViewPos(int device, int view, float* x, float* y) {
  int px, py;
  if (!PointerPosition(device, &px, &py)) {
    *x = *y = 0.0f;
    return;
  }
  View_WindowToRoomThrough(view, static_cast<float>(px), static_cast<float>(py), x, y);
}

void View_ClearHooks() { VX_OWN(Graphics_ViewHooksKept) = {}; }

void View_Reset() {
  VX_OWN(Graphics_View) = {};
  s = {};
}

void View_SetDrawnRect(float x, float y, float width, float height, float angle) {
  s = State{x, y, width, height, angle};
  // Marked after the new rectangle is stored, so a recomputation reads the new values.
  Graphics_MarkVisibleRectDirty();
}

// Edges round outward so that partly covered pixels are included: 10.2 to 20.1 becomes 10 to 21.
void View_BoundingBox(float x, float y, float width, float height, float angle, int* left, int* top, int* right,
                      int* bottom) {
  const float cx = x + width * 0.5f, cy = y + height * 0.5f;
  float minX = x, minY = y, maxX = x + width, maxY = y + height;
  if (angle != 0.0f) {
    // The shown rectangle is the view's turned back: its corners bound it.
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    // A 200 x 100 view at 0, 0 turned by 90 degrees has its centre at 100, 50 and its half sizes
    // swapped, so it spans about 50 to 150 across and -50 to 150 down.
    const float hw = width * 0.5f, hh = height * 0.5f;
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (const auto& c : corners) {
      float dx = c[0], dy = c[1];
      Turn(-angle, &dx, &dy);
      minX = std::min(minX, cx + dx);
      maxX = std::max(maxX, cx + dx);
      minY = std::min(minY, cy + dy);
      maxY = std::max(maxY, cy + dy);
    }
  }
  *left = static_cast<int>(std::floor(minX));
  *top = static_cast<int>(std::floor(minY));
  *right = static_cast<int>(std::ceil(maxX));
  *bottom = static_cast<int>(std::ceil(maxY));
}

void View_InstallGraphicsHooks() {
  // A hook already in place is kept, which also makes repeated calls harmless.
  if (Graphics_Hooks.computeVisibleRect) return;
  Graphics_SetHook(&GraphicsHooks::computeVisibleRect, [](int* left, int* top, int* right, int* bottom) {
    View_BoundingBox(s.x, s.y, s.width, s.height, s.angle, left, top, right, bottom);
  });
}

namespace {
// Wherever the views are linked in, the device takes its culling rectangle
// from them once it opens.
const bool g_openCallAdded = (GraphicsDevice_AddOpenCall(View_InstallGraphicsHooks), true);
}  // namespace

#pragma once
// Views: what the graphics layer reads of the current room to draw it, and
// the mapping between room, game-image and window coordinates.
//
// A view shows the room rectangle (xview, yview, wview, hview), turned by
// its angle about its centre, in its port: a rectangle of the game image
// (the application surface's pixels, or the window's while that is off).
// The game image is shown in the window in the application surface's
// rectangle. With views off (or no room) a room position is its game-image
// position.
#include <cstdint>
#include <type_traits>

#include "Platform/Platform_AreaState.h"

constexpr int DRAW_VIEW_COUNT = 8;
constexpr int DRAW_LAYER_COUNT = 8;

struct DrawViewRecord {
  bool visible = false;
  float xview = 0, yview = 0, wview = 0, hview = 0;  // room pixels
  int xport = 0, yport = 0, wport = 0, hport = 0;    // game-image pixels
  float angle = 0;  // degrees, counter-clockwise on the screen
};

struct DrawLayerRecord {
  bool visible = false;
  bool foreground = false;
  int index = -1;  // background resource
  float x = 0, y = 0;
  bool htiled = false, vtiled = false;
  float hspeed = 0, vspeed = 0;  // applied by the scroll pass, not here
  float xscale = 1, yscale = 1;
  float alpha = 1;
};

// What the draw reads of the current room.
struct RoomDrawInfo {
  int width = 0, height = 0;
  uint32_t colour = 0;  // script colour
  bool showColour = false;
  bool viewsEnabled = false;
  DrawViewRecord views[DRAW_VIEW_COUNT];
  DrawLayerRecord backgrounds[DRAW_LAYER_COUNT];
};

// Supplied by the room and input areas; empty slots mean no room and, for
// the pointer, device 0 at the window's last mouse position.
struct ViewHooks {
  bool (*room)(RoomDrawInfo* out) = nullptr;  // false: no current room
  // A pointer device's position in window pixels from this step's input state.
  bool (*pointer)(int device, int* x, int* y) = nullptr;
  bool operator==(const ViewHooks&) const = default;
};
// Wiring filled at start-up: a restart keeps it.
extern AreaState<ViewHooks, "Graphics"> Graphics_ViewHooksKept;
inline constexpr const ViewHooks& View_Hooks = *Graphics_ViewHooksKept;
// Fills one slot, null empties it: View_SetHook(&ViewHooks::room, f).
template <class F>
void View_SetHook(F ViewHooks::*slot, std::type_identity_t<F> call) {
  Graphics_ViewHooksKept.Mut<"Graphics">().*slot = call;
}
void View_ClearHooks();  // every slot empty

// The view being drawn, -1 outside a view's draw (the room's draw sets it).
struct GraphicsView {
  int current = -1;
  bool operator==(const GraphicsView&) const = default;
};
extern AreaState<GraphicsView, "Graphics"> Graphics_View;
inline constexpr const int& View_Current = Graphics_View->current;
inline void View_SetCurrent(int view) { Graphics_View.Mut<"Graphics">().current = view; }
// No view being drawn and no drawn rectangle (Draw_Reset); the hooks are kept.
void View_Reset();

// The current room, false when there is none.
bool View_GetRoom(RoomDrawInfo* out);
// The game-image size the room asks for: the box around the ports of its
// visible views from the image's corner, or the room's size with views off
// (or none visible); 0 x 0 without a room.
void View_RoomImageSize(const RoomDrawInfo& room, int* width, int* height);

// The window pixel (rounded to nearest) of a room position through the view
// (any view index of a room with views on; else the game image is the room).
void View_RoomToWindow(int view, float x, float y, int* windowX, int* windowY);
// The visible view whose port lies under the window position, the
// highest-numbered one where ports overlap (it is drawn last); -1 when views
// are off or no visible port is there.
int View_UnderWindow(float x, float y);
// A window position in room coordinates through the view under it (the
// lowest-numbered visible view when none is under it).
void View_WindowToRoom(float x, float y, float* roomX, float* roomY);
// The same through the given view.
void View_WindowToRoomThrough(int view, float x, float y, float* roomX, float* roomY);

// A pointer device (0..9) in room coordinates through the view under it; a
// device outside that range gives 0, 0.
void Window_GetMouseRoomPos(int device, float* x, float* y);
float Window_GetMouseRoomX(int device);
float Window_GetMouseRoomY(int device);
// The device through one given view.
void Window_GetMouseViewPos(int device, int view, float* x, float* y);

// The room rectangle a 2D view shows (turned by angle) and its bounding box
// in whole room pixels; the visible rectangle of sprite culling follows the
// view last set through View_SetDrawnRect.
void View_SetDrawnRect(float x, float y, float width, float height, float angle);
void View_BoundingBox(float x, float y, float width, float height, float angle, int* left, int* top, int* right,
                      int* bottom);
// Points the device layer's visible-rectangle hook at the drawn view (the
// device calls it when it opens).
void View_InstallGraphicsHooks();

#pragma once
// Surfaces: off-screen images the game draws into and draws with. Each is a
// texture of the texture table that a GL framebuffer renders into, named by
// an id. Drawing goes to a surface once it is bound to a render-target slot;
// binding slot 0 saves the view state on the surface stack, and resetting the
// target pops it. One surface is the application surface (the image the room
// is drawn into); only a forced free removes it.
#include <cstdint>

struct TBitmap;
struct GraphicsTexture;

struct SurfaceEntry {
  int id;       // first field: the surface table's walk hands out records
  int texture;  // texture-table index
  int width;
  int height;
};

// --- The table --------------------------------------------------------------------
// A new surface of that size (1..the largest texture side) under the given id
// (an id in use is freed first) or, for -1, the next free id. -1 when the
// texture cannot be made. later: its texture is made (cleared) when first
// drawn into, read or copied (the application surface, which frames drawn
// straight into the window may never use).
int Surface_Create(int width, int height, int id, bool later = false);
bool Surface_Exists(int id);
SurfaceEntry* Surface_Get(int id);  // null when none
// Frees the surface and its texture; the application surface only when forced.
void Surface_Free(int id, bool forced);
void Surface_FreeAll();
// Remakes the texture at the new size under the same id; it stays bound to
// the target slots it was bound to. False (surface unchanged) when there is
// no such surface or the texture cannot be made.
bool Surface_Resize(int id, int width, int height);
// -1 when none; the application surface answers its tracked size.
int Surface_GetWidth(int id);
int Surface_GetHeight(int id);
int Surface_GetTexture(int id);  // texture-table index, -1 when none
// A new 32-bit bitmap of that rectangle of the surface (clear outside it), or
// null when there is no such surface or the size is not positive.
TBitmap* Surface_GetBitmap(int id, int x, int y, int width, int height);
int Surface_Count();
// The walk over the table: every surface once, in the table's bucket order.
SurfaceEntry* Surface_First();
SurfaceEntry* Surface_Next();

// --- Targets -----------------------------------------------------------------------
// Binds the surface to slot 0..3. False for a bad slot, no device, no such
// surface or no texture; true without any change when it is already bound
// there. Slot 0 first saves the view state (target, viewport, matrices,
// projection record, culling flag) on the surface stack, then draws to the
// whole surface with a 2D view of it.
bool Surface_SetTarget(int slot, int id);
// Unbinds slots 1..3 and pops the stack: the saved target and view state come
// back (a saved surface that has been freed gives the back buffer). False when
// nothing was pushed.
bool Surface_ResetTarget();
int Surface_StackDepth();
// Pops until the stack holds depth entries (for the frame, which must find its
// own state again whatever the game left pushed).
void Surface_UnwindTo(int depth);
// The surface bound to slot 0, -1 when drawing goes to the back buffer.
int Surface_CurrentTarget();
// When slot 0 holds the back buffer standing in for that surface, binds the
// surface's own texture there instead, keeping the viewport.
void Surface_EndStandIn(int id);
// Empties the stack and forgets the slots (with the device's shutdown).
void Surface_ResetTargets();

// --- Drawing ----------------------------------------------------------------------
// As the whole-texture drawers; angles in degrees (counter-clockwise on the
// screen), colours script colours, alphas 0..1. False when the surface does
// not exist; only Surface_DrawPart reports that itself.
bool Surface_Draw(int id, float x, float y);
bool Surface_DrawExt(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
bool Surface_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);
bool Surface_DrawGeneral(int id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha);
// Nothing (true) for a width or height not above 0.
bool Surface_DrawStretched(int id, float x, float y, float width, float height, uint32_t colour, float alpha);
bool Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool tileHorizontal, bool tileVertical,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                       float alpha);

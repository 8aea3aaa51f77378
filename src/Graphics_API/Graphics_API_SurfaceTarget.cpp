// The render-target slots as the surfaces use them, and the surface stack
// that saves the view state when slot 0 changes.
#include "Graphics_API/Graphics_API_Own.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/MemoryManager.h"

namespace {
struct SavedTarget {
  int surface;  // -1: the back buffer (or a target that is no surface)
  int viewportX, viewportY, viewportWidth, viewportHeight;
  Matrix view, projection, world;
  ProjectionStateRecord projectionState;
  bool cullingOff;
};

struct TargetStack {
  SavedTarget* items = nullptr;
  int count = 0;
  int capacity = 0;
};
struct Kept {
  TargetStack stack;
  int slotSurface[4] = {-1, -1, -1, -1};
};
Kept kept;

GraphicsTexture* SurfaceTexture(int id) {
  const SurfaceEntry* s = Surface_Get(id);
  return s ? Texture_GetDeviceTexture(s->texture) : nullptr;
}

// While the frame draws the application surface straight into the window,
// binding it binds the back buffer.
bool StandsIn(int id) { return id >= 0 && id == AppSurface_Flags.id && AppSurface_StandsIn(); }

void Push() {
  if (kept.stack.count == kept.stack.capacity) {
    kept.stack.capacity = kept.stack.capacity ? kept.stack.capacity * 2 : 8;
    MEM_SETLENGTH(&kept.stack.items, sizeof(SavedTarget) * kept.stack.capacity);
  }
  SavedTarget& e = kept.stack.items[kept.stack.count++];
  e.surface = Surface_CurrentTarget();
  Viewport_Get(&e.viewportX, &e.viewportY, &e.viewportWidth, &e.viewportHeight);
  Graphics_GetMatrix(MATRIX_VIEW, &e.view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &e.projection);
  Graphics_GetMatrix(MATRIX_WORLD, &e.world);
  e.projectionState = ProjectionState;
  e.cullingOff = Graphics_CullingOff;
}

void Pop() {
  const SavedTarget e = kept.stack.items[--kept.stack.count];
  const bool standIn = StandsIn(e.surface);
  GraphicsTexture* texture = standIn ? nullptr : SurfaceTexture(e.surface);
  RenderTarget_Set(0, texture);
  kept.slotSurface[0] = texture || standIn ? e.surface : -1;
  Viewport_Set(e.viewportX, e.viewportY, e.viewportWidth, e.viewportHeight);
  Graphics_SetMatrix(MATRIX_VIEW, &e.view);
  Graphics_SetMatrix(MATRIX_PROJECTION, &e.projection);
  Graphics_SetMatrix(MATRIX_WORLD, &e.world);
  ProjectionOwn = e.projectionState;
  Graphics_SetCullingOff(e.cullingOff);
  Graphics_MarkVisibleRectDirty();
}
}  // namespace

// A surface is going away: its slots no longer name it.
void Surface_ForgetTargets(GraphicsTexture* texture) {
  for (int slot = 0; slot < 4; ++slot)
    if (kept.slotSurface[slot] >= 0 && SurfaceTexture(kept.slotSurface[slot]) == texture) kept.slotSurface[slot] = -1;
}

int Surface_CurrentTarget() {
  GraphicsTexture* bound = RenderTarget_Get(0);
  if (kept.slotSurface[0] < 0) return -1;
  if (!bound) return StandsIn(kept.slotSurface[0]) ? kept.slotSurface[0] : -1;
  return SurfaceTexture(kept.slotSurface[0]) == bound ? kept.slotSurface[0] : -1;
}

void Surface_EndStandIn(int id) {
  if (kept.slotSurface[0] != id || RenderTarget_Get(0)) return;
  GraphicsTexture* texture = SurfaceTexture(id);
  if (!texture) return;
  // Same place on the same pixels: only the target changes.
  int x, y, w, h;
  Viewport_Get(&x, &y, &w, &h);
  RenderTarget_Set(0, texture);
  Viewport_Set(x, y, w, h);
}

bool Surface_SetTarget(int slot, int id) {
  if (slot < 0 || slot > 3 || !Graphics_DeviceExists) return false;
  const SurfaceEntry* s = Surface_Get(id);
  GraphicsTexture* texture = SurfaceTexture(id);
  const bool standIn = slot == 0 && StandsIn(id);
  if (!s || !texture) return false;
  if (!standIn && RenderTarget_Get(slot) == texture) return true;
  if (slot != 0) {
    if (!RenderTarget_Set(slot, texture)) return false;
    kept.slotSurface[slot] = id;
    return true;
  }
  Push();
  if (!RenderTarget_Set(0, standIn ? nullptr : texture)) {
    Pop();
    return false;
  }
  kept.slotSurface[0] = id;
  // The whole surface, one unit a pixel, y down.
  Viewport_SetView2D(0.0f, 0.0f, static_cast<float>(s->width), static_cast<float>(s->height), 0.0f);
  DeviceOwn.visibleRect.dirty = true;
  return true;
}

bool Surface_ResetTarget() {
  for (int slot = 1; slot < 4; ++slot) {
    if (RenderTarget_Get(slot)) RenderTarget_Set(slot, nullptr);
    kept.slotSurface[slot] = -1;
  }
  if (kept.stack.count == 0) return false;
  Pop();
  return true;
}

int Surface_StackDepth() { return kept.stack.count; }

void Surface_UnwindTo(int depth) {
  if (depth < 0) depth = 0;
  while (kept.stack.count > depth) Surface_ResetTarget();
}

// With the device: the stack and the slots start empty.
void Surface_ResetTargets() {
  MEM_FREE(kept.stack.items);
  kept.stack = TargetStack{};
  for (int& s : kept.slotSurface) s = -1;
}

#include "Room/Room_ViewDraw.h"

#include <algorithm>
#include <limits>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Base/Base_Profile.h"
#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_GUI.h"
#include "Room/Room_LayerRows.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Surface.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Window.h"

AreaState<RoomDrawHooks, "Room"> Room_DrawHooks;

namespace {
struct Area {
  float left, top, width, height;
};

// The tiles of the view being drawn, deepest first; kept between frames.
struct TileList {
  DrawTileRecord* items = nullptr;
  int capacity = 0;
  int count = 0;
};
struct State {
  TileList tiles;
};
State s;

void LoadTiles() {
  const RoomDrawHooks& h = RoomDraw_Hooks;
  const int n = h.tileCount && h.tile ? h.tileCount() : 0;
  if (n > s.tiles.capacity) {
    s.tiles.capacity = std::max(n, s.tiles.capacity * 2);
    MEM_SETLENGTH(&s.tiles.items, sizeof(DrawTileRecord) * s.tiles.capacity);
  }
  s.tiles.count = 0;
  for (int i = 0; i < n; ++i)
    if (h.tile(i, &s.tiles.items[s.tiles.count])) ++s.tiles.count;
  // Equal depths keep the room's order.
  std::stable_sort(s.tiles.items, s.tiles.items + s.tiles.count,
                   [](const DrawTileRecord& a, const DrawTileRecord& b) { return a.depth > b.depth; });
}

// Draws over the whole of the current target, one unit a pixel.
void WholeTargetView(int width, int height) {
  Viewport_Set(0, 0, width, height);
  Viewport_SetView2D(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
  View_SetDrawnRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void DrawBackgrounds(const RoomDrawInfo& room, bool foreground, const Area& area) {
  D3D_SetDepth(0.0f);
  for (const DrawLayerRecord& b : room.backgrounds) {
    if (!b.visible || b.foreground != foreground) continue;
    const CBackground* bg = Background_Data(b.index);
    if (!bg) continue;
    LayerRows_Draw(bg, b.y, b.yscale, b.vtiled, b.alpha, [&] {
      if (b.htiled || b.vtiled)
        bg->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, area.left, area.top, area.width, area.height,
                      0xFFFFFFu, b.alpha);
      else
        bg->DrawExt(b.x, b.y, b.xscale, b.yscale, 0.0f, 0xFFFFFFu, b.alpha);
    });
  }
}

void DrawTile(const DrawTileRecord& t, const Area& area) {
  if (!t.visible) return;
  const CBackground* bg = Background_Data(t.background);
  if (!bg) return;
  const float x0 = std::min(t.x, t.x + t.width * t.xscale), x1 = std::max(t.x, t.x + t.width * t.xscale);
  const float y0 = std::min(t.y, t.y + t.height * t.yscale), y1 = std::max(t.y, t.y + t.height * t.yscale);
  if (x1 < area.left || y1 < area.top || x0 > area.left + area.width || y0 > area.top + area.height) return;
  D3D_SetDepth(t.depth);
  bg->DrawPart(static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.width),
               static_cast<float>(t.height), t.x, t.y, t.xscale, t.yscale, t.blend, t.alpha);
}

// Whether a draw event may run this frame: by the instances that exist when
// the room can tell, else by the objects that have it (null: unknown).
auto DrawEventCheck() {
  const RoomDrawHooks& h = RoomDraw_Hooks;
  return h.mayRunDrawEvent ? h.mayRunDrawEvent : h.mayHaveDrawEvent;
}

// Whether a GUI event may draw on the window this frame.
bool MayRunGUI() {
  auto may = DrawEventCheck();
  if (!may) return true;
  for (int n : {DRAW_EVENT_GUI_BEGIN, DRAW_EVENT_GUI, DRAW_EVENT_GUI_END})
    if (may(n)) return true;
  return false;
}

// Whether the frame's first draw into the game image replaces all of it
// before any script can look at or draw on it: the room's colour cleared over
// the whole image by the first view (or the view-less draw), no Pre-Draw
// events, and no GUI events to draw on the window after it. Only instances
// that exist count: a game whose GUI belongs to its play rooms still draws
// its title straight into the window.
bool ImageClearedFirst(const RoomDrawInfo& room, int width, int height) {
  auto may = DrawEventCheck();
  if (!room.showColour || !may) return false;
  if (may(DRAW_EVENT_PRE) || MayRunGUI()) return false;
  if (!room.viewsEnabled) return true;
  for (const DrawViewRecord& v : room.views) {
    if (!v.visible) continue;
    return v.wview != 0.0f && v.hview != 0.0f && v.xport <= 0 && v.yport <= 0 && v.xport + v.wport >= width &&
           v.yport + v.hport >= height;
  }
  return false;
}

// A visible instance at its depth (Shown found it, and only tiles and
// particles, which run no code, were drawn since). anyDraw false: no object
// has the draw event, so every instance draws itself (and, as no code runs,
// that stays so for the whole walk).
void DrawInstance(CObjInstance* inst, float depth, bool anyDraw) {
  const RoomDrawHooks& h = RoomDraw_Hooks;
  D3D_SetDepth(depth);
  Draw_SetDrawnInstance(inst);
  if (!(anyDraw && h.performDrawEvent(inst, DRAW_EVENT_DRAW)) && h.drawSelf) h.drawSelf(inst);
  Draw_SetDrawnInstance(nullptr);
}

// The next instance to draw from inst on (itself included): invisible ones
// are passed over without asking their depth, which only orders what is
// drawn. Asked when the walk reaches it, after the draw events before it.
CObjInstance* Shown(CObjInstance* inst) {
  const RoomDrawHooks& h = RoomDraw_Hooks;
  if (h.instanceFirstVisible) return h.instanceFirstVisible(inst);
  while (inst && h.instanceVisible && !h.instanceVisible(inst)) inst = h.instanceNext(inst);
  return inst;
}

// Instances, tiles and particle systems from the greatest depth down. At one
// depth tiles come before instances, and particle systems after both.
void DrawByDepth(const Area& area) {
  const RoomDrawHooks& h = RoomDraw_Hooks;
  const bool instances = h.instanceFirst && h.instanceNext && h.instanceDepth && h.performDrawEvent;
  LoadTiles();
  double particleDepth = h.particleMaxDepth && h.particleDrawAtDepth && h.particleNextDepthBelow
                             ? h.particleMaxDepth()
                             : PARTICLE_DEPTH_NONE;
  auto drawParticlesAbove = [&](double depth) {
    while (particleDepth > PARTICLE_DEPTH_END && particleDepth > depth) {
      D3D_SetDepth(static_cast<float>(particleDepth));
      h.particleDrawAtDepth(particleDepth);
      particleDepth = h.particleNextDepthBelow(particleDepth);
    }
  };
  CObjInstance* inst = instances ? Shown(h.instanceFirst()) : nullptr;
  const bool anyDraw = !h.mayHaveDrawEvent || h.mayHaveDrawEvent(DRAW_EVENT_DRAW);
  int tile = 0;
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  while (inst || tile < s.tiles.count) {
    const double di = inst ? static_cast<double>(h.instanceDepth(inst)) : kNone;
    const double dt = tile < s.tiles.count ? static_cast<double>(s.tiles.items[tile].depth) : kNone;
    drawParticlesAbove(std::max(di, dt));
    if (tile < s.tiles.count && dt >= di) {
      DrawTile(s.tiles.items[tile++], area);
      continue;
    }
    if (h.drawSelves) {
      CObjInstance* next = h.drawSelves(inst, DrawRunBounds{tile < s.tiles.count, dt, particleDepth}, anyDraw);
      if (next != inst) {
        inst = next;
        continue;
      }
    }
    DrawInstance(inst, static_cast<float>(di), anyDraw);
    inst = Shown(h.instanceNext(inst));
  }
  drawParticlesAbove(kNone);
  D3D_SetDepth(0.0f);
}
}  // namespace

void RoomDraw_FreeTiles() {
  MemoryManager_Free(s.tiles.items);
  s = {};
}

void Draw_RaiseEvent(int number) {
  const RoomDrawHooks& h = RoomDraw_Hooks;
  if (!h.instanceFirst || !h.instanceNext || !h.performDrawEvent) return;
  if (h.mayHaveDrawEvent && !h.mayHaveDrawEvent(number)) return;
  for (CObjInstance* inst = h.instanceFirst(); inst; inst = h.instanceNext(inst))
    if (!h.instanceVisible || h.instanceVisible(inst)) h.performDrawEvent(inst, number);
}

void Draw_TheRoom(int view) {
  RoomDrawInfo room;
  if (!View_GetRoom(&room)) return;
  Profiler_BeginSection(PROFILER_DRAW_THE_ROOM);
  Area area;
  if (view >= 0 && view < DRAW_VIEW_COUNT) {
    const DrawViewRecord& v = room.views[view];
    if (v.wport <= 0 || v.hport <= 0 || v.wview == 0.0f || v.hview == 0.0f) {
      Profiler_EndSection();
      return;
    }
    Viewport_Set(v.xport, v.yport, v.wport, v.hport);
    Viewport_SetView2D(v.xview, v.yview, v.wview, v.hview, v.angle);
    View_SetDrawnRect(v.xview, v.yview, v.wview, v.hview, v.angle);
    int l, t, r, b;
    View_BoundingBox(v.xview, v.yview, v.wview, v.hview, v.angle, &l, &t, &r, &b);
    area = Area{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l), static_cast<float>(b - t)};
  } else {
    int w, h;
    AppSurface_ImageSize(&w, &h);
    WholeTargetView(w, h);
    area = Area{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    view = -1;
  }
  View_SetCurrent(view);
  // Depth and stencil always start afresh; the colour only when the room shows one.
  Graphics_Clear(room.colour | 0xFF000000u, 1.0f, 0, room.showColour ? CLEAR_ALL : CLEAR_DEPTH | CLEAR_STENCIL);
  Draw_RaiseEvent(DRAW_EVENT_BEGIN);
  DrawBackgrounds(room, false, area);
  DrawByDepth(area);
  DrawBackgrounds(room, true, area);
  Draw_RaiseEvent(DRAW_EVENT_END);
  Profiler_EndSection();
}

void Draw_Room() {
  if (!Graphics_DeviceExists) return;
  Profiler_BeginSection(PROFILER_DRAW_ROOM);
  RoomDrawInfo room;
  if (!View_GetRoom(&room)) {
    // No room yet: the window colour only.
    int w, h;
    AppSurface_WindowSize(&w, &h);
    WholeTargetView(w, h);
    Graphics_Clear(Window_GetColour() | 0xFF000000u, 1.0f, 0, CLEAR_ALL);
    Profiler_EndSection();
    return;
  }
  int baseW, baseH;
  View_RoomImageSize(room, &baseW, &baseH);
  const bool toSurface = AppSurface_Prepare(baseW, baseH);
  const int stackDepth = Surface_StackDepth();
  int imageW, imageH;
  AppSurface_ImageSize(&imageW, &imageH);
  if (toSurface) {
    {
      ProfilerScope copy(PROFILER_GRAPHICS_FLUSH);  // may copy the last image out of the window
      AppSurface_BeginFrame(ImageClearedFirst(room, imageW, imageH));
    }
    Surface_SetTarget(0, AppSurface_Flags.id);
  } else {
    WholeTargetView(imageW, imageH);
    Graphics_Clear(Window_GetColour() | 0xFF000000u, 1.0f, 0, CLEAR_ALL);
  }
  WholeTargetView(imageW, imageH);
  Draw_RaiseEvent(DRAW_EVENT_PRE);
  if (room.viewsEnabled) {
    for (int v = 0; v < DRAW_VIEW_COUNT; ++v)
      if (room.views[v].visible) Draw_TheRoom(v);
  } else {
    Draw_TheRoom(-1);
  }
  View_SetCurrent(-1);
  WholeTargetView(imageW, imageH);
  Draw_RaiseEvent(DRAW_EVENT_POST);
  // Whatever the game left bound, the frame goes on from its own target.
  Surface_UnwindTo(stackDepth);
  if (toSurface) {
    if (AppSurface_Flags.drawAutomatically) {
      // The copy into the window is where the driver finishes the frame's
      // drawing into the surface (a software rasteriser: all of it), so it
      // is timed as the flush it forces, with the driver's time.
      ProfilerScope copy(PROFILER_GRAPHICS_FLUSH);
      AppSurface_DrawToWindow();
    } else {
      int w, h;
      AppSurface_WindowSize(&w, &h);
      Viewport_Set(0, 0, w, h);
      Graphics_Clear(Window_GetColour() | 0xFF000000u, 1.0f, 0, CLEAR_ALL);
    }
  }
  // An instance with a GUI event made during the frame: the image drawn
  // straight into the window is kept before the GUI draws over it.
  if (toSurface && MayRunGUI()) {
    ProfilerScope copy(PROFILER_GRAPHICS_FLUSH);  // the window's image copied into the surface
    AppSurface_KeepImage();
  }
  GUI_SetDrawing(true);
  GUI_SetViewMatrix();
  float gx, gy, gw, gh;
  GUI_GetView(&gx, &gy, &gw, &gh);
  View_SetDrawnRect(gx, gy, gw, gh, 0.0f);
  Draw_RaiseEvent(DRAW_EVENT_GUI_BEGIN);
  Draw_RaiseEvent(DRAW_EVENT_GUI);
  Draw_RaiseEvent(DRAW_EVENT_GUI_END);
  GUI_SetDrawing(false);
  Profiler_EndSection();
}

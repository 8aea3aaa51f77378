#pragma once
// The draw pass of a step: the room drawn into the application surface view
// by view, the surface drawn into the window, then the GUI layer.
//
//   Pre-Draw (76)
//   for each visible view (once with views off), in its port:
//     clear to the room colour; Draw Begin (72); background layers;
//     instances' Draw (0), tiles and particle systems by depth, deepest
//     first; foreground layers; Draw End (73)
//   Post-Draw (77)
//   the application surface into the window
//   GUI Begin (74), GUI (64), GUI End (75), in GUI units
//
// Draw events go to the visible active instances, deepest first; an instance
// without a Draw event has its sprite drawn (draw_self). Background layers
// and tiles draw from the background table; the instance, tile and particle
// areas answer through RoomDraw_Hooks.
#include "Platform/Platform_AreaState.h"
#include <algorithm>
#include <cstdint>
#include <type_traits>

struct CObjInstance;

enum DrawEventNumber {
  DRAW_EVENT_DRAW = 0,
  DRAW_EVENT_GUI = 64,
  DRAW_EVENT_BEGIN = 72,
  DRAW_EVENT_END = 73,
  DRAW_EVENT_GUI_BEGIN = 74,
  DRAW_EVENT_GUI_END = 75,
  DRAW_EVENT_PRE = 76,
  DRAW_EVENT_POST = 77,
};

// A live tile of the current room.
struct DrawTileRecord {
  float x = 0, y = 0;
  int background = -1;                            // background resource
  int left = 0, top = 0, width = 0, height = 0;  // the part of it
  float depth = 0;
  int id = 0;
  float xscale = 1, yscale = 1;
  uint32_t blend = 0xFFFFFF;  // script colour
  float alpha = 1;
  bool visible = true;
};

// Particle depths mean "none (left)" at these values.
constexpr double PARTICLE_DEPTH_NONE = -1e9;
constexpr double PARTICLE_DEPTH_END = -1e8;

// What comes next at the depths of the walk besides instances: the next
// tile's depth (when there is one) and the next particle system's. An
// instance at depth d is drawn before either exactly when Admits(d).
struct DrawRunBounds {
  bool tile = false;
  double tileDepth = 0;  // minus infinity when there is no tile
  double particleDepth = PARTICLE_DEPTH_NONE;
  bool Admits(double d) const {
    if (tile && tileDepth >= d) return false;
    return !(particleDepth > PARTICLE_DEPTH_END && particleDepth > std::max(d, tileDepth));
  }
};

struct RoomDrawHooks {
  // The live tiles of the current room.
  int (*tileCount)() = nullptr;
  bool (*tile)(int index, DrawTileRecord* out) = nullptr;
  // The active instances (deactivated ones are not in it), deepest first.
  CObjInstance* (*instanceFirst)() = nullptr;
  CObjInstance* (*instanceNext)(CObjInstance* instance) = nullptr;
  bool (*instanceVisible)(CObjInstance* instance) = nullptr;
  // From the instance (itself included) on, the first that is visible, as
  // instanceNext and instanceVisible would find it; null: none. Optional.
  CObjInstance* (*instanceFirstVisible)(CObjInstance* instance) = nullptr;
  float (*instanceDepth)(CObjInstance* instance) = nullptr;
  // Performs draw event number on the instance (its object's or an
  // ancestor's); false when it has none.
  bool (*performDrawEvent)(CObjInstance* instance, int number) = nullptr;
  // False when no instance can have draw event number, so that its pass
  // over the instances is skipped; null: always walk.
  bool (*mayHaveDrawEvent)(int number) = nullptr;
  // False when no instance (active or not) belongs to an object with draw
  // event number, so that the event cannot run now; null: it may.
  bool (*mayRunDrawEvent)(int number) = nullptr;
  // Draws the instance's sprite as it stands (nothing without a sprite).
  void (*drawSelf)(CObjInstance* instance) = nullptr;
  // From a visible instance on, the instances that the walk would draw one
  // after another by their sprite alone, as drawSelf would draw them: while
  // the bounds admit their depth and (when anyDraw) they have no draw event.
  // Gives the next visible instance after them (the instance itself when it
  // draws none). Optional.
  CObjInstance* (*drawSelves)(CObjInstance* instance, const DrawRunBounds& bounds, bool anyDraw) = nullptr;
  // The automatically drawn particle systems by depth.
  double (*particleMaxDepth)() = nullptr;
  void (*particleDrawAtDepth)(double depth) = nullptr;
  double (*particleNextDepthBelow)(double depth) = nullptr;
};
// Wiring the areas above install at start-up: kept through a restart.
extern AreaState<RoomDrawHooks, "Room"> Room_DrawHooks;
inline constexpr const RoomDrawHooks& RoomDraw_Hooks = *Room_DrawHooks;
// Fills one slot, null empties it: RoomDraw_SetHook(&RoomDrawHooks::drawSelf, f).
template <class F>
void RoomDraw_SetHook(F RoomDrawHooks::*slot, std::type_identity_t<F> call) {
  Room_DrawHooks.Mut<"Room">().*slot = call;
}
inline void RoomDraw_ClearHooks() { Room_DrawHooks.Mut<"Room">() = RoomDrawHooks{}; }
// Part of Room_Reset: the tile list kept between frames freed.
void RoomDraw_FreeTiles();


// The draw pass ("DrawRoom"). Nothing without a device.
void Draw_Room();
// The room through one view (-1: the whole game image with views off) into
// the current target ("DrawTheRoom").
void Draw_TheRoom(int view);
// Raises a draw event on the visible instances, deepest first.
void Draw_RaiseEvent(int number);

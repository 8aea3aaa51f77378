#pragma once
#include "Platform/Platform_AreaState.h"
// What the room's draw pass and the scroll pass get from the room area: the
// running room's views, background layers, tiles and instances in draw
// order, and the scrolling of views and backgrounds.

// The draw flag: when set, each step runs the draw pass and the frame is
// presented (draw_enable_drawevent writes it). A game's restart finds it as
// the game left it (Room_Reset keeps it).
struct RoomDrawKept {
  bool drawFlag = true;
  bool operator==(const RoomDrawKept&) const = default;
};
extern AreaState<RoomDrawKept, "Room"> Room_DrawKept;
inline constexpr const bool& DrawFlag = Room_DrawKept->drawFlag;
inline void Room_SetDrawFlag(bool on) { Room_DrawKept.Mut<"Room">().drawFlag = on; }
// Part of Room_Reset: the sprites already named as missing are forgotten.
void RoomDraw_ForgetMissingSprites();

// Fills the graphics layer's view and room-draw hooks from the running
// room.
void Room_InstallDrawHooks();
// The scroll pass of a step: background layers move by their speeds, views
// that follow an object keep its first instance inside their borders (at
// most their speeds a step, within the room).
void Room_Scroll();

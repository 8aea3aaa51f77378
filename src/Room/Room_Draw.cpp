#include "Room/Room_Draw.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Base/Base_Profile.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_View.h"
#include "Room/Room_ViewDraw.h"
#include "Graphics_API/Graphics_API_3D.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_InstancePool.h"
#include "Object/Object_Main.h"
#include "Object/Object_Target.h"
#include "Platform/Console.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Main.h"

AreaState<RoomDrawKept, "Room"> Room_DrawKept;

namespace {

struct State {
  std::set<int32_t> toldMissing;  // sprite indices the debug console named
};
State s;

bool RoomInfo(RoomDrawInfo* out) {
  CGameRoom* r = Run_Room;
  if (!r) return false;
  out->width = r->m_width;
  out->height = r->m_height;
  out->colour = r->m_colour;
  out->showColour = r->m_showColour;
  out->viewsEnabled = r->m_viewsEnabled;
  for (int i = 0; i < DRAW_VIEW_COUNT && i < ROOM_VIEW_COUNT; ++i) {
    const RoomView& v = r->m_views[i];
    out->views[i] = DrawViewRecord{v.visible, v.xview, v.yview, v.wview, v.hview,
                                   v.xport,   v.yport, v.wport, v.hport, 0.0f};
  }
  for (int i = 0; i < DRAW_LAYER_COUNT && i < ROOM_BACKGROUND_COUNT; ++i) {
    const RoomBackground& b = r->m_backgrounds[i];
    out->backgrounds[i] = DrawLayerRecord{b.visible,     b.foreground, b.index,         float(b.x),
                                          float(b.y),    b.htiled,     b.vtiled,        float(b.hspeed),
                                          float(b.vspeed), b.xscale,   b.yscale,        b.alpha};
  }
  return true;
}

int TileCount() { return Run_Room ? Run_Room->m_tileCount : 0; }
bool Tile(int index, DrawTileRecord* out) {
  if (!Run_Room || index < 0 || index >= Run_Room->m_tileCount) return false;
  const TileRecord& t = Run_Room->m_tiles[index];
  *out = DrawTileRecord{t.x,      t.y,      t.background, t.left,  t.top,   t.width,      t.height,
                        t.depth,  t.id,     t.xscale,     t.yscale, t.blend, t.alpha, t.visible != 0};
  return true;
}

// Deepest first: the active list ascends by depth, so it is walked from its
// end.
CObjInstance* First() { return Run_Room ? Run_Room->m_activeTail : nullptr; }
CObjInstance* Next(CObjInstance* inst) {
  InstancePool_PrefetchBehind(inst);
  return inst->prev;
}
bool Visible(CObjInstance* inst) { return inst->visible && inst->Live(); }
// Hidden instances cost the walk the first line of their record only.
CObjInstance* FirstVisible(CObjInstance* inst) {
  for (; inst && !Visible(inst); inst = inst->prev)
    __builtin_prefetch(reinterpret_cast<const char*>(inst) - INSTANCE_PREFETCH_DISTANCE);
  return inst;
}
float Depth(CObjInstance* inst) { return inst->depth; }
bool MayHaveDraw(int number) {
  return !Object_EventListsCurrent() || Object_EventList(EVENT_DRAW, number).count > 0;
}
bool MayRunDraw(int number) {
  if (!Object_EventListsCurrent()) return true;
  const EventObjectList list = Object_EventList(EVENT_DRAW, number);
  for (int32_t i = 0; i < list.count; ++i) {
    const CGameObject* o = Object_Get(list.objects[i]);
    if (!o || o->m_instances.Count() > 0) return true;
  }
  return false;
}
// One look-up of the event per instance, for both the answer and the run;
// none at all when no object has the event (the common default draw).
bool PerformDraw(CObjInstance* inst, int number) {
  if (!MayHaveDraw(number)) return false;
  CGameObject* owner = nullptr;
  CEvent* ev = Event_Find(inst->object, EVENT_DRAW, number, &owner);
  if (!ev) return false;
  if (!Event_HeldBack(inst, EVENT_DRAW)) Event_Run(inst, inst, owner, ev, EVENT_DRAW, number);
  return true;
}
// An instance whose sprite was deleted under it draws nothing; the debug
// console says so once per sprite index.
void DrawSelf(CObjInstance* inst) {
  const CSprite* sprite = Sprite_Data(inst->spriteIndex);
  if (!sprite) {
    if (inst->spriteIndex >= 0 && s.toldMissing.insert(inst->spriteIndex).second)
      dbg_csol.Output("instance %d draws with sprite %d, which does not exist: nothing is drawn\n", inst->id,
                      inst->spriteIndex);
    return;
  }
  SpriteDraw(sprite, int(std::floor(inst->imageIndex)), inst->x, inst->y, inst->imageXscale,
             inst->imageYscale, inst->imageAngle, inst->imageBlend, inst->imageAlpha);
}

// floor(index) as an int, without the library call for the frames of any
// real animation.
int FrameOf(float index) {
  if (index >= -1e9f && index <= 1e9f) {
    const int i = static_cast<int>(index);
    return static_cast<float>(i) > index ? i - 1 : i;
  }
  return int(std::floor(index));
}

// The walk's instances without a draw event, drawn as DrawInstance and
// DrawSelf draw them, with the sprite, frame, tint and turn of the one before
// kept (no code runs in between: nothing they hang on changes). Each that the
// run does not take (no sprite, a vector sprite...) goes to DrawSelf.
CObjInstance* DrawSelves(CObjInstance* inst, const DrawRunBounds& bounds, bool anyDraw) {
  // The profiler times every sprite drawn: that is the general path's.
  if (Profiler_Sampling) return inst;
  SpriteDrawRun run;
  const CGameObject* plain = nullptr;  // an object known to have no draw event
  int32_t spriteIndex = -1;
  const CSprite* sprite = nullptr;
  while (inst) {
    const float depth = inst->depth;
    if (!bounds.Admits(depth)) break;
    if (anyDraw && (inst->object != plain || !plain)) {
      CGameObject* owner = nullptr;
      if (Event_Find(inst->object, EVENT_DRAW, DRAW_EVENT_DRAW, &owner)) break;
      plain = inst->object;
    }
    if (Graphics_3DMode)
      D3D_SetDepth(depth);
    else
      Graphics_SetDepth2D(0.0f);  // as D3D_SetDepth has it
    if (inst->spriteIndex != spriteIndex || !sprite) {
      spriteIndex = inst->spriteIndex;
      sprite = Sprite_Data(spriteIndex);
    }
    if (!run.Draw(sprite, FrameOf(inst->imageIndex), inst->x, inst->y, inst->imageXscale, inst->imageYscale,
                  inst->imageAngle, inst->imageBlend, inst->imageAlpha)) {
      Draw_SetDrawnInstance(inst);
      DrawSelf(inst);
      Draw_SetDrawnInstance(nullptr);
      run.Forget();
    }
    inst = FirstVisible(Next(inst));
  }
  return inst;
}

// Moves a view along one axis so that [pos, pos + size) of the followed
// instance's position keeps the border, by at most speed (-1: any).
float Follow(float view, float size, float at, int32_t border, int32_t speed, int32_t roomSize) {
  float target = view;
  if (at - float(border) < view) target = at - float(border);
  if (at + float(border) > view + size) target = at + float(border) - size;
  float move = target - view;
  if (speed >= 0) move = std::clamp(move, -float(speed), float(speed));
  float next = view + move;
  // Within the room, when the room is larger than the view.
  if (float(roomSize) >= size) next = std::clamp(next, 0.0f, float(roomSize) - size);
  return next;
}

}  // namespace

void RoomDraw_ForgetMissingSprites() { s = {}; }

void Room_InstallDrawHooks() {
  View_SetHook(&ViewHooks::room, RoomInfo);
  VX_OWN(Room_DrawHooks).tileCount = TileCount;
  VX_OWN(Room_DrawHooks).tile = Tile;
  VX_OWN(Room_DrawHooks).instanceFirst = First;
  VX_OWN(Room_DrawHooks).instanceNext = Next;
  VX_OWN(Room_DrawHooks).instanceVisible = Visible;
  VX_OWN(Room_DrawHooks).instanceFirstVisible = FirstVisible;
  VX_OWN(Room_DrawHooks).instanceDepth = Depth;
  VX_OWN(Room_DrawHooks).performDrawEvent = PerformDraw;
  VX_OWN(Room_DrawHooks).mayHaveDrawEvent = MayHaveDraw;
  VX_OWN(Room_DrawHooks).mayRunDrawEvent = MayRunDraw;
  VX_OWN(Room_DrawHooks).drawSelf = DrawSelf;
  VX_OWN(Room_DrawHooks).drawSelves = DrawSelves;
}

void Room_Scroll() {
  CGameRoom* r = Run_Room;
  if (!r) return;
  // Positions wrap like the 32-bit words they are; speeds come from the
  // data file and scripts, so the sum must not overflow. The whole pixels
  // of speed plus the fraction left from the last step move the layer; the
  // new fraction is kept.
  auto add = [](int32_t a, float speed, float* rest) {
    const double sum = double(speed) + double(*rest);
    const double whole = std::isfinite(sum) ? std::floor(sum) : 0;
    *rest = std::isfinite(sum) ? float(sum - whole) : 0.0f;
    const int64_t step = int64_t(std::clamp(whole, -4294967296.0, 4294967296.0));
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(step));
  };
  for (RoomBackground& b : r->m_backgrounds) {
    b.x = add(b.x, b.hspeed, &b.xrest);
    b.y = add(b.y, b.vspeed, &b.yrest);
  }
  if (!r->m_viewsEnabled) return;
  for (RoomView& v : r->m_views) {
    if (!v.visible || v.object < 0) continue;
    CObjInstance* inst = Target_FindForRead(v.object, false);
    if (!inst) continue;
    v.xview = Follow(v.xview, v.wview, inst->x, v.hborder, v.hspeed, r->m_width);
    v.yview = Follow(v.yview, v.hview, inst->y, v.vborder, v.vspeed, r->m_height);
  }
}

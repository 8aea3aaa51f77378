// The camera: view 0 of the play room and the two editor rooms. It follows
// its target with a lead and easing, shakes, keeps inside the room and the
// stage's scroll limits, places the background layers for parallax and
// fades the view. Quake, Slow and ChangeZoom are its scripts.
#include <algorithm>
#include <utility>
#include <vector>

#include "Font/Font_Text.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objCamera, Create, 0) {
  CObjInstance* me = *self;
  const double rw = Num(Var(me, vxv_room_width)), rh = Num(Var(me, vxv_room_height));
  // 1-6.
  Slot(me, instance::doit) = 0;
  Slot(me, instance::default_x) = Var(me, vxv_view_xview, 0);
  Slot(me, instance::default_y) = Var(me, vxv_view_yview, 0);
  Slot(me, instance::shake) = 10;
  Slot(me, instance::incr) = 0.5;
  Slot(me, instance::my_view_xview) = Var(me, vxv_view_xview, 0);
  Slot(me, instance::my_view_yview) = Var(me, vxv_view_yview, 0);
  Slot(me, instance::factor) = 0;
  Slot(me, instance::Zoom) = 1;
  Slot(me, instance::MaxZoom) = rw / 1280;
  // 7. The window takes the view's size.
  const double vw = Num(Var(me, vxv_view_wview, 0)), vh = Num(Var(me, vxv_view_hview, 0));
  Builtin(self, other, vxf_window_set_size, vw, vh);
  // 8. The player's rig, when there is one, centred at once.
  if (Truth(Builtin(self, other, vxf_instance_exists, Global(global::PlayerDoll)))) {
    Slot(me, instance::TARGET) = Global(global::PlayerDoll);
    EventUser(self, other, 0);
  } else {
    Slot(me, instance::TARGET) = noone;
  }
  // 9. Inside the room.
  if (Lt(Slot(me, instance::my_view_xview), 0)) Slot(me, instance::my_view_xview) = 0;
  else if (Gt(Slot(me, instance::my_view_xview), rw - vw)) Slot(me, instance::my_view_xview) = rw - vw;
  if (Lt(Slot(me, instance::my_view_yview), 0)) Slot(me, instance::my_view_yview) = 0;
  else if (Gt(Slot(me, instance::my_view_yview), rh - vh)) Slot(me, instance::my_view_yview) = rh - vh;
  // 10-11.
  Slot(me, instance::ScrollAdjustX) = (vw - vw / Num(Slot(me, instance::Zoom))) / 2;
  Slot(me, instance::ScrollAdjustY) = (vh - vh / Num(Slot(me, instance::Zoom))) / 2;
  Slot(me, instance::Fade) = 1;
  Slot(me, instance::FadeTo) = 0;
  Slot(me, instance::FadeSpeed) = -0.05;
}

// The quake is over; the shake dies away.
CVX_EVENT(objCamera, Alarm, 0) { Slot(*self, instance::doit) = 0; }

// Slow motion is over.
CVX_EVENT(objCamera, Alarm, 3) { Global(global::TimeSpeed) = 1; }

// Every begin step, one statement per step of the camera's algorithm.
CVX_EVENT(objCamera, Step, 1) {
  CObjInstance* me = *self;
  auto vw = [me] { return Num(Var(me, vxv_view_wview, 0)); };
  auto vh = [me] { return Num(Var(me, vxv_view_hview, 0)); };
  const double rw = Num(Var(me, vxv_room_width)), rh = Num(Var(me, vxv_room_height));
  // 1. Out-of-view deactivation, outside the stage editor.
  if (Ne(Var(me, vxv_room), room::rmStageEditor)) {
    Builtin(self, other, vxf_instance_deactivate_object, object::objDeactevatedOutView);
    Builtin(self, other, vxf_instance_activate_region, Num(Var(me, vxv_view_xview, 0)) - 250,
            Num(Var(me, vxv_view_yview, 0)) - 250, vw() + 500, vh() + 500, 1);
  }
  // 2. Zoom, and the view's size from it.
  Slot(me, instance::Zoom) = Builtin(self, other, vxf_clamp, Slot(me, instance::Zoom), 0.1, Slot(me, instance::MaxZoom));
  Var(me, vxv_view_wview, 0) = Num(Slot(me, instance::Zoom)) * 1280;
  Var(me, vxv_view_hview, 0) = Num(Slot(me, instance::Zoom)) * 720;
  // 3. Follow the target (read also while it is deactivated).
  if (ToInt(Slot(me, instance::TARGET)) > 0) {
    Tgt t = Slot(me, instance::TARGET);
    Slot(me, instance::new_view_xview) = Builtin(
        self, other, vxf_min,
        Builtin(self, other, vxf_max, 0, Num(VarOf(t, vxv_x)) - 100 * Num(SlotOf(t, instance::Frip)) - vw() / 2),
        rw - vw());
    Slot(me, instance::new_view_yview) =
        Builtin(self, other, vxf_min, Builtin(self, other, vxf_max, 0, Num(VarOf(t, vxv_y)) - 100 - vh() / 2), rh - vh());
    AddAssign(Slot(me, instance::my_view_xview),
              (Num(Slot(me, instance::new_view_xview)) - Num(Slot(me, instance::my_view_xview))) / 30 +
                  Num(SlotOf(t, instance::xspeed)) * 0.5);
    AddAssign(Slot(me, instance::my_view_yview),
              (Num(Slot(me, instance::new_view_yview)) - Num(Slot(me, instance::my_view_yview))) / 15 +
                  Num(SlotOf(t, instance::yspeed)) / 5);
  }
  // 4. The unshaken position.
  Slot(me, instance::default_x) = Slot(me, instance::my_view_xview);
  Slot(me, instance::default_y) = Slot(me, instance::my_view_yview);
  // 5. Shake strength.
  if (Truth(Slot(me, instance::doit))) {
    if (Lt(Slot(me, instance::factor), Slot(me, instance::shake))) AddAssign(Slot(me, instance::factor), Num(Slot(me, instance::incr)));
    else Slot(me, instance::factor) = Slot(me, instance::shake);
  } else if (Gt(Slot(me, instance::factor), 0)) {
    SubAssign(Slot(me, instance::factor), Num(Slot(me, instance::incr)));
  } else {
    Slot(me, instance::factor) = 0;
  }
  // 6. Shake offset (x drawn first).
  if (Gt(Slot(me, instance::factor), 0)) {
    double f = Num(Slot(me, instance::factor));
    Slot(me, instance::my_view_xview) = Num(Slot(me, instance::default_x)) - f + Num(Builtin(self, other, vxf_random, 2 * f));
    Slot(me, instance::my_view_yview) = Num(Slot(me, instance::default_y)) - f + Num(Builtin(self, other, vxf_random, 2 * f));
  } else {
    Slot(me, instance::my_view_xview) = Slot(me, instance::default_x);
    Slot(me, instance::my_view_yview) = Slot(me, instance::default_y);
  }
  // 7. Room bounds.
  if (Lt(Slot(me, instance::my_view_xview), 0)) Slot(me, instance::my_view_xview) = 0;
  else if (Gt(Slot(me, instance::my_view_xview), rw - vw())) Slot(me, instance::my_view_xview) = rw - vw();
  if (Lt(Slot(me, instance::my_view_yview), 0)) Slot(me, instance::my_view_yview) = 0;
  else if (Gt(Slot(me, instance::my_view_yview), rh - vh())) Slot(me, instance::my_view_yview) = rh - vh();
  // 8. Stage scroll limits of every objMapData (self in the body; the camera is other).
  if (Ne(Var(me, vxv_room), room::rmStageEditor)) {
    for (With w(self, other, object::objMapData); w; w.Next()) {
      if (Ne(Slot(*self, instance::ScrollLimitXMin), -1))
        Slot(*other, instance::my_view_xview) = Builtin(self, other, vxf_max, Slot(*other, instance::my_view_xview), Slot(*self, instance::ScrollLimitXMin));
      if (Ne(Slot(*self, instance::ScrollLimitXMax), -1))
        Slot(*other, instance::my_view_xview) = Builtin(self, other, vxf_min, Slot(*other, instance::my_view_xview), Num(Slot(*self, instance::ScrollLimitXMax)) - vw());
      if (Ne(Slot(*self, instance::ScrollLimitYMin), -1))
        Slot(*other, instance::my_view_yview) = Builtin(self, other, vxf_max, Slot(*other, instance::my_view_yview), Slot(*self, instance::ScrollLimitYMin));
      if (Ne(Slot(*self, instance::ScrollLimitYMax), -1))
        Slot(*other, instance::my_view_yview) = Builtin(self, other, vxf_min, Slot(*other, instance::my_view_yview), Num(Slot(*self, instance::ScrollLimitYMax)) - vh());
    }
  }
  // 9. The view takes the position.
  Var(me, vxv_view_xview, 0) = Slot(me, instance::my_view_xview);
  Var(me, vxv_view_yview, 0) = Slot(me, instance::my_view_yview);
  // 10. The unzoomed view's edge.
  Slot(me, instance::ScrollAdjustX) = (vw() - vw() / Num(Slot(me, instance::Zoom))) / 2;
  Slot(me, instance::ScrollAdjustY) = (vh() - vh() / Num(Slot(me, instance::Zoom))) / 2;
  // 11. Background layers: parallax, and each layer's own speed.
  for (int i = 0; i < 8; ++i) {
    if (Truth(Var(me, vxv_background_visible, i))) {
      Var(me, vxv_background_x, i) = Num(Read(Global(global::background_spd_offsetx), i)) + Num(Read(Global(global::background_offsetx), i)) +
                                     (Num(Slot(me, instance::my_view_xview)) + Num(Slot(me, instance::ScrollAdjustX))) * (1 - Num(Read(Global(global::background_scrollx), i)));
      Var(me, vxv_background_y, i) = Num(Read(Global(global::background_spd_offsety), i)) + Num(Read(Global(global::background_offsety), i)) +
                                     (Num(Slot(me, instance::my_view_yview)) + Num(Slot(me, instance::ScrollAdjustY))) * (1 - Num(Read(Global(global::background_scrolly), i)));
    }
    AddAssign(Elem(Global(global::background_spd_offsetx), i), Num(Var(me, vxv_background_hspeed, i)));
    AddAssign(Elem(Global(global::background_spd_offsety), i), Num(Var(me, vxv_background_vspeed, i)));
  }
  // 12. Fade towards FadeTo, never past it.
  if (Ne(Slot(me, instance::Fade), Slot(me, instance::FadeTo))) {
    AddAssign(Slot(me, instance::Fade), Num(Slot(me, instance::FadeSpeed)));
    if ((Gt(Slot(me, instance::FadeSpeed), 0) && Gt(Slot(me, instance::Fade), Slot(me, instance::FadeTo))) ||
        (Lt(Slot(me, instance::FadeSpeed), 0) && Lt(Slot(me, instance::Fade), Slot(me, instance::FadeTo))))
      Slot(me, instance::Fade) = Slot(me, instance::FadeTo);
  }
}

// User event 0: the view's centre on the target at once.
CVX_EVENT(objCamera, Other, 10) {
  CObjInstance* me = *self;
  // A target that is gone leaves the view where it is.
  if (!Truth(Builtin(self, other, vxf_instance_exists, Slot(me, instance::TARGET)))) return;
  Tgt t = Slot(me, instance::TARGET);
  Slot(me, instance::my_view_xview) = Num(VarOf(t, vxv_x)) - Num(Var(me, vxv_view_wview, 0)) * 0.5;
  Slot(me, instance::my_view_yview) = Num(VarOf(t, vxv_y)) - Num(Var(me, vxv_view_hview, 0)) * 0.5;
}

// The black cover over the view at opacity Fade. Without fade it would blend
// nothing over the whole window (a full-window pass of the rasteriser every
// frame), so it is left out; the draw alpha ends at 1 either way.
CVX_EVENT(objCamera, Draw, 0) {
  CObjInstance* me = *self;
  if (Num(Slot(me, instance::Fade)) <= 0) {
    Builtin(self, other, vxf_draw_set_alpha, 1);
    return;
  }
  const double x = Num(Var(me, vxv_view_xview, 0)), y = Num(Var(me, vxv_view_yview, 0));
  Builtin(self, other, vxf_draw_set_alpha, Slot(me, instance::Fade));
  Builtin(self, other, vxf_draw_rectangle_colour, x, y, x + Num(Var(me, vxv_view_wview, 0)),
          y + Num(Var(me, vxv_view_hview, 0)), 0, 0, 0, 0, 0);
  Builtin(self, other, vxf_draw_set_alpha, 1);
}

// Quake(strength, duration): shake every camera.
CVX_SCRIPT(Quake) {
  Local strength = Argument(argc, args, 0), duration = Argument(argc, args, 1);
  for (With w(self, other, object::objCamera); w; w.Next()) {
    Slot(*self, instance::doit) = 1;
    Slot(*self, instance::factor) = strength;
  }
  VarOf(object::objCamera, vxv_alarm, 0) = duration;
  return res;
}

// Slow(rate, duration): slow motion through TimeSpeed until alarm 3.
CVX_SCRIPT(Slow) {
  Global(global::TimeSpeed) = Argument(argc, args, 0);
  Local duration = Argument(argc, args, 1);
  for (With w(self, other, object::objCamera); w; w.Next()) Var(*self, vxv_alarm, 3) = duration;
  return res;
}

// ChangeZoom(zoom, anchor): the zoom, keeping the anchor roughly in place.
CVX_SCRIPT(ChangeZoom) {
  Local zoom = Argument(argc, args, 0), anchor = Argument(argc, args, 1);
  for (With w(self, other, object::objCamera); w; w.Next()) {
    CObjInstance* cam = *self;
    const double d = Num(zoom) - Num(Slot(cam, instance::Zoom));
    Slot(cam, instance::Zoom) = zoom;
    if (Gt(anchor, 0.5)) {
      Tgt a = anchor;  // the id, truncated
      SubAssign(Slot(cam, instance::my_view_xview), d * (Num(VarOf(a, vxv_x)) - Num(Slot(cam, instance::my_view_xview))));
      SubAssign(Slot(cam, instance::my_view_yview), d * (Num(VarOf(a, vxv_y)) - Num(Slot(cam, instance::my_view_yview))));
    } else {
      SubAssign(Slot(cam, instance::my_view_xview), d * 1280);
      SubAssign(Slot(cam, instance::my_view_yview), d * 720);
    }
  }
  return res;
}

// Draw GUI: while Delete is held, the counters and the caches' contents in
// the top-left corner, below the hit-point panel (which would cover them),
// white on a dark backing so that they read over any stage. The font,
// colour and alpha in force are put back afterwards: the frame-time meter
// draws in whatever font it finds.
CVX_EVENT(objCamera, Draw, 64) {
  if (!Eq(Builtin(self, other, vxf_keyboard_check, vxc_vk_delete), 1)) return;
  CObjInstance* me = *self;
  const int font = Text_GetFont();
  Local colour = Builtin(self, other, vxf_draw_get_colour), alpha = Builtin(self, other, vxf_draw_get_alpha);
  Builtin(self, other, vxf_draw_set_font, font::EditorUI);
  Local air = 0;
  for (With w(self, other, Global(global::PlayerDoll)); w; w.Next()) air = Slot(*self, instance::isAir);
  // The lines: (x, y) from the overlay's corner, and the text.
  struct Line {
    double x, y;
    Local text;
  };
  std::vector<Line> lines;
  // Column one.
  Tgt mouse = object::objMouse;
  Local column[] = {Var(me, vxv_fps), VarOf(mouse, vxv_x), VarOf(mouse, vxv_y),
                    Builtin(self, other, vxf_instance_number, object::objDollData),
                    Builtin(self, other, vxf_instance_number, object::objDoll),
                    Builtin(self, other, vxf_instance_number, object::objParts),
                    Builtin(self, other, vxf_instance_number, object::objBlock),
                    Builtin(self, other, vxf_instance_number, object::objTile), air};
  for (int i = 0; i < 9; ++i) lines.push_back({0, 20.0 * i, column[i]});
  // Column two: the rig cache's keys.
  lines.push_back({50, 0, "[DollCache]"});
  Local keys = SlotOf(Tgt(Global(global::DollCache)), instance::DollKey);
  for (int i = 0; i < ToInt(Builtin(self, other, vxf_ds_list_size, keys)); ++i)
    lines.push_back({50, 20.0 + 20 * i, Builtin(self, other, vxf_ds_list_find_value, keys, i)});
  // Column three: the stage sprite caches' keys.
  Tgt cache = Global(global::MapCacheObject);
  double y = 0;
  for (auto [title, slot] : {std::pair{"[MapMaskCache]", instance::MaskSpriteKey}, std::pair{"[MapTileCache]", instance::TileSpriteKey}}) {
    lines.push_back({128, y, title});
    y += 20;
    Local list = SlotOf(cache, slot);
    for (int i = 0; i < ToInt(Builtin(self, other, vxf_ds_list_size, list)); ++i, y += 20)
      lines.push_back({128, y, Builtin(self, other, vxf_ds_list_find_value, list, i)});
  }
  const double left = 8, top = Num(Builtin(self, other, vxf_sprite_get_height, sprite::sprMeter)) + 8;
  double right = 0, bottom = 0;
  for (Line& l : lines) {
    if (l.text.Value().Kind() != VALUE_STRING) l.text = Builtin(self, other, vxf_string, l.text);
    right = std::max(right, l.x + Num(Builtin(self, other, vxf_string_width, l.text)));
    bottom = std::max(bottom, l.y + Num(Builtin(self, other, vxf_string_height, l.text)));
  }
  Builtin(self, other, vxf_draw_set_alpha, 0.6);
  Builtin(self, other, vxf_draw_rectangle_colour, left - 4, top - 4, left + right + 4, top + bottom + 4, vxc_c_black,
          vxc_c_black, vxc_c_black, vxc_c_black, 0);
  Builtin(self, other, vxf_draw_set_alpha, 1);
  Builtin(self, other, vxf_draw_set_colour, vxc_c_white);
  for (const Line& l : lines) Builtin(self, other, vxf_draw_text, left + l.x, top + l.y, l.text);
  Builtin(self, other, vxf_draw_set_colour, colour);
  Builtin(self, other, vxf_draw_set_alpha, alpha);
  Builtin(self, other, vxf_draw_set_font, font);
}

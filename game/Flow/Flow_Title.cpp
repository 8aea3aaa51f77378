// The title screen: a fade from black, the title and a pulsing press-start
// picture, the version line; any key but the developer keys starts the game.
#include "Flow/Flow_Stage.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objVarnuTitle, Create, 0) {
  Slot(*self, instance::Loading) = 0;
  Slot(*self, instance::Fade) = 1;
}

CVX_EVENT(objVarnuTitle, Step, 0) {
  CObjInstance* me = *self;
  // 1. The cover fades in 40 steps.
  SubAssign(Slot(me, instance::Fade), 0.025);
  if (Lt(Slot(me, instance::Fade), 0)) Slot(me, instance::Fade) = 0;
  // 2. The key of the last step starts the game now.
  if (Gt(Slot(me, instance::Loading), 0.5)) Call(cvx_Script_changeStage, self, other, flow::kGameStage);
  // 3. Any key but Page Down and Home; Escape ends the game, as in play
  // (the way out when the stage cannot be loaded).
  if (Truth(Builtin(self, other, vxf_keyboard_check_pressed, vxc_vk_anykey))) {
    const int key = ToInt(Var(*self, vxv_keyboard_key));
    if (key == vxc_vk_escape) {
      Builtin(self, other, vxf_game_end);
    } else if (key != vxc_vk_pagedown && key != vxc_vk_home) {
      Slot(me, instance::Loading) = 1;
      Builtin(self, other, vxf_audio_play_sound, sound::sndTitleDecide, 0, 0);
    }
  }
}

namespace {

// View 0 covered in black at the current alpha.
void CoverView(CObjInstance** self, CObjInstance** other) {
  CObjInstance* me = *self;
  const double x = Num(Var(me, vxv_view_xview, 0)), y = Num(Var(me, vxv_view_yview, 0));
  Builtin(self, other, vxf_draw_rectangle_colour, x, y, x + Num(Var(me, vxv_view_wview, 0)),
          y + Num(Var(me, vxv_view_hview, 0)), 0, 0, 0, 0, 0);
}

}  // namespace

CVX_EVENT(objVarnuTitle, Draw, 0) {
  CObjInstance* me = *self;
  const double rw = Num(Var(me, vxv_room_width)), rh = Num(Var(me, vxv_room_height));
  // 1-3. Background strip, title, press start.
  Builtin(self, other, vxf_draw_sprite_stretched, sprite::sprVarnuTitleBack, 0, 0, 0, rw, rh);
  Builtin(self, other, vxf_draw_sprite_ext, sprite::sprVarnuTitle, 0, rw * 0.5, rh * 0.5 - 96, 0.8, 0.8, 0, 16777215, 1);
  Builtin(self, other, vxf_draw_sprite_ext, sprite::sprVarnuPressStart, 0, rw * 0.5, rh * 0.5 + 128, 0.5, 0.5, 0,
          16777215, 1);
  // 4-6. Its additive glow, pulsing.
  Builtin(self, other, vxf_draw_set_blend_mode, 1);
  const double glow = Num(Builtin(self, other, vxf_abs, Builtin(self, other, vxf_sin, Num(Var(me, vxv_image_index)) / 30)));
  Builtin(self, other, vxf_draw_sprite_ext, sprite::sprVarnuPressStart, 0, rw * 0.5, rh * 0.5 + 128, 0.5, 0.5, 0,
          16777215, glow);
  Builtin(self, other, vxf_draw_set_blend_mode, 0);
  // 7. The loading overlay.
  if (Gt(Slot(me, instance::Loading), 0.5)) {
    Builtin(self, other, vxf_draw_set_alpha, 0.5);
    CoverView(self, other);
    Builtin(self, other, vxf_draw_set_alpha, 1);
    Builtin(self, other, vxf_draw_set_font, font::SystemFont);
    Builtin(self, other, vxf_draw_text_colour, Num(Var(me, vxv_view_wview, 0)) - 256, Num(Var(me, vxv_view_hview, 0)) - 48,
            "Loading...", 16777215, 16777215, 16777215, 16777215, Var(me, vxv_image_alpha));
  }
  // 8-10. The version line, and the develop-mode label.
  Builtin(self, other, vxf_draw_set_font, font::SystemFont);
  Builtin(self, other, vxf_draw_text_transformed_colour, 0, 0, "version 160130", 0.5, 0.5, 0, 0, 0, 0, 0, 1);
  if (Gt(Global(global::DevelopMode), 0.5))
    Builtin(self, other, vxf_draw_text_transformed_colour, 0, 20, "[Develop Mode]", 0.5, 0.5, 0, 0, 0, 0, 0, 1);
  // 11. The fading cover over everything.
  Builtin(self, other, vxf_draw_set_alpha, Slot(me, instance::Fade));
  CoverView(self, other);
  Builtin(self, other, vxf_draw_set_alpha, 1);
}

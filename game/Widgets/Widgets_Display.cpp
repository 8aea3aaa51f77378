// objLabel, a line of white text, and objImage, a sprite drawn unfiltered at
// a scale (sized by setImageThumb). Both are 0 x 0 unless an owner sizes
// them, so they never take the hover from the widgets behind them.
#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;


CVX_EVENT(objLabel, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Text) = "--";
  Slot(me, instance::Width) = 0;
  Slot(me, instance::Height) = 0;
}

CVX_EVENT(objLabel, Draw, 64) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Builtin(self, other, vxf_draw_text_color, Var(me, vxv_x), Var(me, vxv_y), Slot(me, instance::Text), vxc_c_white, vxc_c_white,
          vxc_c_white, vxc_c_white, 1);
}

CVX_EVENT(objImage, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Sprite) = 0;
  Slot(me, instance::Width) = 0;
  Slot(me, instance::Height) = 0;
}

CVX_EVENT(objImage, Draw, 64) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Builtin(self, other, vxf_texture_set_interpolation, 0);
  if (Truth(Builtin(self, other, vxf_sprite_exists, Slot(me, instance::Sprite))))
    Builtin(self, other, vxf_draw_sprite_ext, Slot(me, instance::Sprite), Var(me, vxv_image_index), Var(me, vxv_x),
            Var(me, vxv_y), Var(me, vxv_image_xscale), Var(me, vxv_image_yscale), 0, vxc_c_white, 1);
  else
    Call(cvx_Script_outputDebugMessage, self, other, Add("invalid sprite:", Str(Slot(me, instance::Sprite))));
  Builtin(self, other, vxf_texture_set_interpolation, 1);
}

// draw_sprite_quad: one frame of a sprite stretched over four free corners,
// as one textured triangle strip of vertical slices.
#include <cmath>

#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

// draw_sprite_quad(sprite, subimg, x1, y1, x2, y2, x3, y3, x4, y4, colour,
// alpha, slices): the strip runs from the right edge (corners 2 and 4) to
// the left (1 and 3), top and bottom vertex in turn.
CVX_SCRIPT(draw_sprite_quad) {
  double a[13];
  for (int i = 0; i < 13; ++i) a[i] = Num(Argument(argc, args, i));
  Local tex = Builtin(self, other, vxf_sprite_get_texture, Argument(argc, args, 0), Argument(argc, args, 1));
  const double slices = a[12];
  const double topX = (a[4] - a[2]) / slices, topY = (a[5] - a[3]) / slices;
  const double botX = (a[8] - a[6]) / slices, botY = (a[9] - a[7]) / slices;
  double tx = a[4], ty = a[5], bx = a[8], by = a[9];
  const double w = Num(Builtin(self, other, vxf_texture_get_width, tex));
  const double h = Num(Builtin(self, other, vxf_texture_get_height, tex));
  double u = w;
  const double du = w / slices;
  Builtin(self, other, vxf_draw_primitive_begin_texture, 5, tex);
  for (int32_t n = Repeat(std::trunc(slices + 1)); n > 0; --n) {
    Builtin(self, other, vxf_draw_vertex_texture_colour, tx, ty, u, 0, a[10], a[11]);
    Builtin(self, other, vxf_draw_vertex_texture_colour, bx, by, u, h, a[10], a[11]);
    u -= du, tx -= topX, ty -= topY, bx -= botX, by -= botY;
  }
  Builtin(self, other, vxf_draw_primitive_end);
  return res;
}

// A sprite frame stretched over four free corners, drawn as one textured
// triangle strip of vertical slices from the right edge to the left.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

// draw_sprite_quad(sprite, subimg, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha, slices)
CVX_SCRIPT(draw_sprite_quad) {
  auto a = [&](int i) { return Num(Argument(argc, args, i)); };
  const double x1 = a(2), y1 = a(3), x2 = a(4), y2 = a(5), x3 = a(6), y3 = a(7), x4 = a(8), y4 = a(9);
  const double slices = a(12);
  const Local tex = Builtin(self, other, vxf_sprite_get_texture, Argument(argc, args, 0), Argument(argc, args, 1));
  const double topDx = (x2 - x1) / slices, topDy = (y2 - y1) / slices;
  const double botDx = (x4 - x3) / slices, botDy = (y4 - y3) / slices;
  double tx = x2, ty = y2, bx = x4, by = y4;
  const double tw = Num(Builtin(self, other, vxf_texture_get_width, tex));
  const double th = Num(Builtin(self, other, vxf_texture_get_height, tex));
  double u = tw;
  const double du = tw / slices;
  Builtin(self, other, vxf_draw_primitive_begin_texture, 5, tex);
  for (int32_t n = Repeat(slices + 1); n > 0; --n) {
    Builtin(self, other, vxf_draw_vertex_texture_colour, tx, ty, u, 0, Argument(argc, args, 10), Argument(argc, args, 11));
    Builtin(self, other, vxf_draw_vertex_texture_colour, bx, by, u, th, Argument(argc, args, 10), Argument(argc, args, 11));
    u -= du;
    tx -= topDx, ty -= topDy;
    bx -= botDx, by -= botDy;
  }
  Builtin(self, other, vxf_draw_primitive_end);
  return res;
}

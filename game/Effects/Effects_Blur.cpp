// A sprite frame smeared along a movement and around a turn: a row of faint
// copies, each a little further along and turned a little further, whose
// alphas add up to about twice the given alpha.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

// draw_sprite_blur(sprite, subimg, x, y, xscale, yscale, rot, colour, alpha, distance, direction, rotation)
CVX_SCRIPT(draw_sprite_blur) {
  auto a = [&](int i) { return Num(Argument(argc, args, i)); };
  const Local sprite = Argument(argc, args, 0), subimg = Argument(argc, args, 1), colour = Argument(argc, args, 7);
  const double x = a(2), y = a(3), xs = a(4), ys = a(5), rot = a(6), alpha = a(8);
  const double distance = a(9), direction = a(10);
  double turn = a(11);
  auto once = [&] { Builtin(self, other, vxf_draw_sprite_ext, sprite, subimg, x, y, xs, ys, rot, colour, alpha); };
  if (Gt(distance, 150)) return once(), res;
  double absTurn = std::fabs(turn);
  if (!Gt(distance, 1) && !Gt(absTurn, 1)) return once(), res;
  turn /= 2;
  absTurn /= 2;
  const double n = std::max(absTurn, distance);
  double sx = 0, sy = 0;
  if (Gt(distance, 0)) {
    const float step = float(distance / n), dir = float(direction);
    sx = Num(Builtin(self, other, vxf_lengthdir_x, step, dir));
    sy = Num(Builtin(self, other, vxf_lengthdir_y, step, dir));
  }
  const double angleStep = turn / n * 2;
  const double copyAlpha = alpha / (n * 0.5);
  for (double i = n; Gt(i, 0); i -= 1)
    Builtin(self, other, vxf_draw_sprite_ext, sprite, subimg, x + i * sx, y + i * sy, xs, ys, rot + i * angleStep, colour,
            copyAlpha);
  return res;
}

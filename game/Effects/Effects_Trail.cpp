// Trails: a textured ribbon through the positions an instance held in the
// last steps. The grid family keeps the points in the instance's GridTrail
// (3 rows: x, y, path length; column 0 the newest point); draw_trail keeps
// them in the 2-D array ArrayTrail and records, draws and ages in one call.
#include "Effects/Effects_Common.h"

using namespace cvx;
using namespace game;

namespace {


struct Point {
  double x, y, len;
};

// Draws the ribbon through points 0..n (n pairs); at(i) gives point i.
template <class At>
void DrawRibbon(CObjInstance** self, CObjInstance** other, int argc, ScriptValue** args, int first, double n, At at) {
  const double width = Num(Argument(argc, args, first));
  const Local colour = Argument(argc, args, first + 1);
  const double sprite = Num(Argument(argc, args, first + 2));
  const double taper = Num(Argument(argc, args, first + 3)), alpha = Num(Argument(argc, args, first + 4));
  const Local tex = sprite >= 0 ? Builtin(self, other, vxf_sprite_get_texture, sprite, 0) : Local(-1.0);
  Builtin(self, other, vxf_texture_set_repeat, 1);
  Builtin(self, other, vxf_draw_primitive_begin_texture, 5, tex);
  double direction = 0;
  for (int i = 0; Lt(i, n); ++i) {
    const Point p = at(i), q = at(i + 1);
    if (Ne(q.x, p.x) || Ne(q.y, p.y))
      direction = float(Num(Builtin(self, other, vxf_point_direction, float(p.x), float(p.y), float(q.x), float(q.y))));
    const double h = width * 0.5 - (i + 1) / n * width * 0.5 * taper;
    const float dx = float(Num(Builtin(self, other, vxf_lengthdir_x, float(h), float(direction + 90))));
    const float dy = float(Num(Builtin(self, other, vxf_lengthdir_y, float(h), float(direction + 90))));
    const double a = (n - i) / (n * 0.5) * alpha;
    Builtin(self, other, vxf_draw_vertex_texture_colour, p.x + dx, p.y + dy, p.len / width, 0, colour, a);
    Builtin(self, other, vxf_draw_vertex_texture_colour, p.x - dx, p.y - dy, p.len / width, 1, colour, a);
  }
  Builtin(self, other, vxf_draw_primitive_end);
}

Point GridPoint(CObjInstance** self, CObjInstance** other, const Local& grid, int i) {
  auto cell = [&](int row) { return Num(Builtin(self, other, vxf_ds_grid_get, grid, i, row)); };
  return {cell(0), cell(1), cell(2)};
}

void GridCopy(CObjInstance** self, CObjInstance** other, const Local& grid, int to, int from) {
  for (int row = 0; row < 3; ++row)
    Builtin(self, other, vxf_ds_grid_set, grid, to, row, Builtin(self, other, vxf_ds_grid_get, grid, from, row));
}

}  // namespace

CVX_SCRIPT(trail_init) {
  Slot(*self, instance::GridTrail) = Builtin(self, other, vxf_ds_grid_create, 0, 3);
  return res;
}

// trail_calculate(length): the instance's position becomes point 0. A
// negative length counts as 0, so a fresh grid is widened and never written
// outside.
CVX_SCRIPT(trail_calculate) {
  CObjInstance* me = *self;
  const double length = std::max(0.0, Num(Argument(argc, args, 0)));
  const double w = Num(Builtin(self, other, vxf_ds_grid_width, Slot(me, instance::GridTrail)));
  if (!Truth(Builtin(self, other, vxf_ds_exists, Slot(me, instance::GridTrail), vxc_ds_type_grid)))
    Slot(me, instance::GridTrail) = Builtin(self, other, vxf_ds_grid_create, 1, 3);
  const Local grid = Slot(me, instance::GridTrail);
  const double n = std::min(w, length);
  if (Eq(n, w)) Builtin(self, other, vxf_ds_grid_resize, grid, w + 1, 3);
  for (int i = ToInt(n); i > 0; --i) GridCopy(self, other, grid, i, i - 1);
  Builtin(self, other, vxf_ds_grid_set, grid, 0, 0, Var(me, vxv_x));
  Builtin(self, other, vxf_ds_grid_set, grid, 0, 1, Var(me, vxv_y));
  double len = 0;
  if (w > 1) {
    const Point p = GridPoint(self, other, grid, 0), q = GridPoint(self, other, grid, 1);
    len = Num(Builtin(self, other, vxf_point_distance, p.x, p.y, q.x, q.y)) + q.len;
  }
  Builtin(self, other, vxf_ds_grid_set, grid, 0, 2, len);
  return res;
}

// draw_trail_ext(width, colour, sprite, taper, alpha)
CVX_SCRIPT(draw_trail_ext) {
  const Local grid = Slot(*self, instance::GridTrail);
  const double n = Num(Builtin(self, other, vxf_ds_grid_width, grid)) - 1;
  DrawRibbon(self, other, argc, args, 0, n, [&](int i) { return GridPoint(self, other, grid, i); });
  return res;
}

// Frees the grid and forgets its index, so a later grid that takes the same
// index is never mistaken for this trail's. The owner's end calls it.
CVX_SCRIPT(trail_destroy) {
  CObjInstance* me = *self;
  if (Truth(Builtin(self, other, vxf_ds_exists, Slot(me, instance::GridTrail), vxc_ds_type_grid)))
    Builtin(self, other, vxf_ds_grid_destroy, Slot(me, instance::GridTrail));
  Slot(me, instance::GridTrail) = -1;
  return res;
}

// draw_trail(length, width, colour, sprite, taper, alpha)
CVX_SCRIPT(draw_trail) {
  CObjInstance* me = *self;
  const double length = std::max(0.0, Num(Argument(argc, args, 0)));
  Elem(Slot(me, instance::ArrayTrail), 0, 0) = Var(me, vxv_x);
  Elem(Slot(me, instance::ArrayTrail), 0, 1) = Var(me, vxv_y);
  auto at = [&](int i) {
    return Point{Num(Elem(Slot(me, instance::ArrayTrail), i, 0)), Num(Elem(Slot(me, instance::ArrayTrail), i, 1)),
                 Num(Elem(Slot(me, instance::ArrayTrail), i, 2))};
  };
  const double h = Num(Builtin(self, other, vxf_array_height_2d, Slot(me, instance::ArrayTrail)));
  double len = 0;
  if (h > 1) {
    const Point p = at(0), q = at(1);
    len = Num(Builtin(self, other, vxf_point_distance, p.x, p.y, q.x, q.y)) + q.len;
  }
  Elem(Slot(me, instance::ArrayTrail), 0, 2) = len;
  DrawRibbon(self, other, argc, args, 1, std::min(h - 1, length), at);
  for (int i = ToInt(std::min(h, length)); i > 0; --i)
    for (int c = 0; c < 3; ++c) Elem(Slot(me, instance::ArrayTrail), i, c) = Num(Elem(Slot(me, instance::ArrayTrail), i - 1, c));
  return res;
}

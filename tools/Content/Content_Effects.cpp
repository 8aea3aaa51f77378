// Effect pictures: light, rings, smoke, slashes, droplets, magic, beams.
// Most are light on transparent ground, drawn near white so that the game's
// blend colours tint them.
#include <cmath>

#include "Content/Content_Painters.h"

namespace content {

// The half width serves as both centre coordinates, so the glow is centred when the picture is
// square.
bool Paint_Glow(const Brush& b) {
  const double c = b.c.Width() / 2.0;
  const Colour col = b.Col("fill", "#ffffff"), core = b.Col("core", "#ffffff");
  // The last stop is transparent at radius c and the gradient carries it on outwards, so the
  // corners stay empty.
  b.c.RadialGradient(c, c, 0, c, {{0, core}, {0.12, col.WithAlpha(0.95)}, {0.35, col.WithAlpha(0.45)},
                                  {0.7, col.WithAlpha(0.1)}, {1, col.WithAlpha(0)}});
  cairo_paint(b.cr);
  // Four faint rays.
  cairo_t* cr = b.cr;
  for (int i = 0; i < 4; i++) {
    cairo_save(cr);
    cairo_translate(cr, c, c);
    // The angles come out as 0, 67.5, 90 and 157.5 degrees. Each ray is a spindle through the
    // centre, pointing both ways.
    cairo_rotate(cr, i * M_PI / 4 + M_PI / 8 * (i % 2));
    cairo_move_to(cr, -c * 0.9, 0);
    cairo_line_to(cr, 0, -1.6);
    cairo_line_to(cr, c * 0.9, 0);
    cairo_line_to(cr, 0, 1.6);
    cairo_close_path(cr);
    // The path keeps its rotated shape after the restore, while the gradient is then set in plain
    // picture coordinates, where the centre is (c, c).
    cairo_restore(cr);
    b.c.RadialGradient(c, c, 0, c * 0.9, {{0, core.WithAlpha(0.8)}, {1, core.WithAlpha(0)}});
    cairo_fill(cr);
  }
  return true;
}

bool Paint_Ring(const Brush& b) {
  const double c = b.c.Width() / 2.0;
  const Colour col = b.Col("fill", "#ffffff");
  // Opacity peaks at 0.8 of the half width: in a picture 64 wide, the ring is brightest 25.6 from
  // the centre.
  b.c.RadialGradient(c, c, 0, c, {{0, col.WithAlpha(0)}, {0.62, col.WithAlpha(0.05)}, {0.8, col.WithAlpha(1)},
                                  {0.86, col.WithAlpha(0.8)}, {1, col.WithAlpha(0)}});
  cairo_paint(b.cr);
  return true;
}

bool Paint_Smoke(const Brush& b) {
  cairo_t* cr = b.cr;
  const double cx = b.Num("originX", 41), cy = b.Num("originY", 46);
  // t runs from 0 on the first frame to 1 on the last: with 5 frames, frame 2 gives 0.5. A single
  // frame takes 0, which avoids dividing by zero.
  const double t = b.p.frames > 1 ? double(b.frame) / (b.p.frames - 1) : 0;
  const Colour light = b.Col("light", "#f4f1ec"), dark = b.Col("dark", "#8d8a99");
  // Fades slowly at first, still 0.75 at half time, and reaches 0 on the last frame, which is
  // therefore fully transparent.
  const double fade = 1 - t * t;
  // Seeded by the picture's name and not by the frame, so each frame draws the same numbers. The
  // number of draws per puff must not depend on t, or the puffs would jump between frames.
  Random rnd(b.p.name);
  for (int i = 0; i < 7; i++) {
    // Every puff keeps its direction and size over the frames and drifts up.
    const double a = rnd.Range(0, 2 * M_PI), d = rnd.Range(4, 16), r0 = rnd.Range(7, 13);
    const double spread = 0.5 + t * 1.0;
    const double x = cx + std::cos(a) * d * spread * 1.3, y = cy + std::sin(a) * d * spread - t * 10;
    const double r = r0 * (0.75 + t * 0.8);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    // The gradient's centre lies up and left of the puff, so the disc's lower right falls beyond
    // the outer radius and dissolves without a hard edge.
    b.c.RadialGradient(x - r * 0.35, y - r * 0.4, r * 0.1, r * 1.15,
                       {{0, light.WithAlpha(0.95 * fade)}, {0.6, light.Mix(dark, 0.5).WithAlpha(0.85 * fade)},
                        {1, dark.WithAlpha(0.0)}});
    cairo_fill(cr);
  }
  return true;
}

bool Paint_Slash(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour col = b.Col("fill", "#ffffff"), tint = b.Col("tint", "ice");
  // A crescent: the area between two offset arcs, bright on the outer edge.
  const double r = w * 0.44;
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, -0.5);
  cairo_arc(cr, 0, 0, r, -2.2, 0.9);
  // Runs back the other way so that both arcs form one outline. The shifted centre and smaller
  // radius make the band's width vary along its length.
  cairo_arc_negative(cr, -r * 0.16, -r * 0.1, r * 0.92, 0.95, -2.25);
  cairo_close_path(cr);
  cairo_restore(cr);
  b.c.LinearGradient(0, h, w, 0, {{0, tint.WithAlpha(0)}, {0.35, tint.WithAlpha(0.6)}, {0.75, col}, {1, col.WithAlpha(0.4)}});
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, -0.5);
  // The bright edge line stops 0.3 radians short of the outer arc at both ends.
  cairo_arc(cr, 0, 0, r, -1.9, 0.6);
  cairo_restore(cr);
  b.c.Source(col.WithAlpha(0.9));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  return true;
}

// Sizes are fixed in pixels around the centre, from c - 11 at the tip to c + 9 at the bottom, so a
// larger picture gives more margin and not a larger drop.
bool Paint_Droplet(const Brush& b) {
  cairo_t* cr = b.cr;
  const double c = b.c.Width() / 2.0;
  const Colour col = b.Col("fill", "#dff4ff");
  // A round drop with a short tail upward, a rim and a highlight.
  cairo_move_to(cr, c, c - 11);
  // Ends at (c + 7, c + 2), where the half circle starts; that arc passes through the bottom
  // because y grows downwards.
  cairo_curve_to(cr, c + 3, c - 5, c + 7, c - 3, c + 7, c + 2);
  cairo_arc(cr, c, c + 2, 7, 0, M_PI);
  cairo_curve_to(cr, c - 7, c - 3, c - 3, c - 5, c, c - 11);
  cairo_close_path(cr);
  b.c.RadialGradient(c - 2, c - 1, 0.5, 10, {{0, col.Lighter(0.7)}, {0.6, col}, {1, col.Darker(0.35)}});
  cairo_fill_preserve(cr);
  b.c.Source(col.Darker(0.55).WithAlpha(0.9));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_arc(cr, c - 2.5, c, 1.6, 0, 2 * M_PI);
  b.c.Source({1, 1, 1, 0.95});
  cairo_fill(cr);
  return true;
}

bool Paint_MagicCircle(const Brush& b) {
  cairo_t* cr = b.cr;
  const double cx = b.Num("originX", 86), cy = b.Num("originY", 87);
  const double R = std::min(cx, cy) - 3, turn = b.Phase() * 2 * M_PI;
  const Colour col = b.Col("fill", "arcane"), glow = b.Col("glow", "mana"), core = b.Col("core", "#ffffff");
  // Outer glow.
  b.c.RadialGradient(cx, cy, R * 0.6, R + 3, {{0, glow.WithAlpha(0)}, {0.8, glow.WithAlpha(0.35)}, {1, glow.WithAlpha(0)}});
  cairo_paint(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  auto ring = [&](double r, double width, const Colour& c) {
    // An arc is joined by a line to any current point, so each ring starts with an empty path.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    b.c.Source(c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  ring(R - 2, 3, col.Lighter(0.3));
  ring(R - 2, 1, core);
  ring(R * 0.78, 1.5, col.Lighter(0.5));
  ring(R * 0.42, 2, col.Lighter(0.4));
  // Runes between the outer rings, turning one way.
  Random rnd(b.p.name);
  const int runes = 16;
  for (int i = 0; i < runes; i++) {
    const double a = turn + i * 2 * M_PI / runes, r = R * 0.89;
    cairo_save(cr);
    cairo_translate(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    cairo_rotate(cr, a + M_PI / 2);
    cairo_new_path(cr);
    // Seeded by the rune's index, so a rune keeps its strokes while it travels from frame to
    // frame.
    Random glyph(uint64_t(i) * 7919 + 17);
    for (int s = 0; s < 3; s++) {
      cairo_move_to(cr, glyph.Range(-4, 4), glyph.Range(-4, 4));
      cairo_line_to(cr, glyph.Range(-4, 4), glyph.Range(-4, 4));
    }
    b.c.Source(core.WithAlpha(0.9));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // A six-pointed star turning the other way, with its inner hexagon.
  const double star = -turn * 0.5, sr = R * 0.76;
  // When turn grows by a full circle, the star goes back by half a circle. That is three steps of
  // its 60 degree symmetry, so it looks the same again and the animation can loop.
  for (int tri = 0; tri < 2; tri++) {
    cairo_new_path(cr);
    for (int k = 0; k < 3; k++) {
      const double a = star + tri * M_PI / 3 + k * 2 * M_PI / 3 - M_PI / 2;
      if (k == 0) cairo_move_to(cr, cx + std::cos(a) * sr, cy + std::sin(a) * sr);
      else cairo_line_to(cr, cx + std::cos(a) * sr, cy + std::sin(a) * sr);
    }
    cairo_close_path(cr);
    b.c.Source(col.Lighter(0.2).WithAlpha(0.85));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke_preserve(cr);
    b.c.Source(core.WithAlpha(0.8));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  // Dots on the inner ring and a pulsing core.
  for (int k = 0; k < 6; k++) {
    // These angles match the directions of the star's six points, so dots and points turn
    // together.
    const double a = star + k * M_PI / 3 + M_PI / 6;
    cairo_new_path(cr);
    cairo_arc(cr, cx + std::cos(a) * R * 0.42, cy + std::sin(a) * R * 0.42, 3, 0, 2 * M_PI);
    b.c.Source(core);
    cairo_fill(cr);
  }
  // Swings between 0.2 and 1, twice for each full turn.
  const double pulse = 0.6 + 0.4 * std::sin(turn * 2);
  b.c.RadialGradient(cx, cy, 0, R * 0.4, {{0, core.WithAlpha(0.9 * pulse)}, {0.5, glow.WithAlpha(0.4 * pulse)}, {1, glow.WithAlpha(0)}});
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, R * 0.4, 0, 2 * M_PI);
  cairo_fill(cr);
  (void)rnd;
  return true;
}

bool Paint_MagicLine(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const double ox = b.Num("originX", 19), oy = b.Num("originY", 28);
  const double t = b.p.frames > 1 ? double(b.frame) / (b.p.frames - 1) : 0;
  const Colour col = b.Col("fill", "mana"), core = b.Col("core", "#ffffff");
  // Streaks leaving the origin to the right, growing and thinning out.
  Random rnd(b.p.name);
  for (int i = 0; i < 6; i++) {
    // The random draws do not depend on t, so a streak keeps its lane and relative length. With
    // 100 pixels right of the origin and a draw of 1.0, it grows from 45 to 100.
    const double dy = rnd.Range(-h * 0.38, h * 0.38), len = rnd.Range(0.5, 1.0) * (w - ox) * (0.45 + 0.55 * t);
    const double start = ox + t * rnd.Range(0, 20), thick = rnd.Range(1.5, 4.0) * (1 - 0.6 * t);
    const double y = oy + dy * (0.4 + 0.6 * t);
    cairo_new_path(cr);
    cairo_move_to(cr, start, y - thick / 2);
    cairo_line_to(cr, start + len, y);
    cairo_line_to(cr, start, y + thick / 2);
    cairo_close_path(cr);
    b.c.LinearGradient(start, 0, start + len, 0, {{0, core.WithAlpha(1 - 0.5 * t)}, {0.5, col.WithAlpha(0.8 - 0.4 * t)}, {1, col.WithAlpha(0)}});
    cairo_fill(cr);
  }
  // The bright knot at the origin fades over the frames.
  b.c.RadialGradient(ox, oy, 0, 12, {{0, core.WithAlpha(1 - t)}, {1, col.WithAlpha(0)}});
  cairo_new_path(cr);
  cairo_arc(cr, ox, oy, 12, 0, 2 * M_PI);
  cairo_fill(cr);
  return true;
}

// The beam's cross-section: a white core in a coloured glow.
static std::vector<std::pair<double, Colour>> BeamProfile(const Brush& b) {
  // The stops mirror about 0.5. The core spans 0.47 to 0.53, which is 6 pixels of a beam 100 high.
  const Colour col = b.Col("fill", "mana"), core = b.Col("core", "#ffffff");
  return {{0, col.WithAlpha(0)}, {0.25, col.WithAlpha(0.45)}, {0.4, col.Lighter(0.3)}, {0.47, core},
          {0.53, core},          {0.6, col.Lighter(0.3)},      {0.75, col.WithAlpha(0.45)}, {1, col.WithAlpha(0)}};
}

bool Paint_Laser(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  if (b.frame == 1) {  // the slice, repeated along the beam
    // The colour changes only from top to bottom, so slices laid side by side join without a seam.
    b.c.VerticalGradient(0, h, BeamProfile(b));
    cairo_paint(cr);
    return true;
  }
  // The cap: the beam's end, rounded, brightest at the left edge (its origin).
  const Colour col = b.Col("fill", "mana"), core = b.Col("core", "#ffffff");
  cairo_save(cr);
  cairo_translate(cr, 0, h / 2);
  // Stretches the half circle of radius h / 2 into a half ellipse that reaches the right edge, x =
  // w.
  cairo_scale(cr, w / (h / 2), 1);
  cairo_arc(cr, 0, 0, h / 2, -M_PI / 2, M_PI / 2);
  cairo_restore(cr);
  cairo_close_path(cr);
  b.c.RadialGradient(0, h / 2, 0, h / 2, {{0, core}, {0.2, core.Mix(col, 0.3)}, {0.45, col.WithAlpha(0.55)}, {1, col.WithAlpha(0)}});
  cairo_fill(cr);
  return true;
}

bool Paint_Beam(const Brush& b) {
  b.c.VerticalGradient(0, b.c.Height(), BeamProfile(b));
  cairo_paint(b.cr);
  return true;
}

}  // namespace content

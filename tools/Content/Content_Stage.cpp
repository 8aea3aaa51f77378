// Stage pictures: blocks, markers, shadows, grass.
#include <cmath>

#include "Content/Content_Painters.h"

namespace content {

// Later steps cover earlier ones: the gradient, then the bevel, then the marks, and the outline
// last so that it stays unbroken.
bool Paint_Block(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour stone = b.Col("fill", "stone");
  b.c.LinearGradient(0, 0, w, h, {{0, stone.Lighter(0.25)}, {1, stone.Darker(0.3)}});
  cairo_paint(cr);
  // Bevel: light top-left edges, dark bottom-right ones.
  cairo_move_to(cr, 0, h);
  // This L-shaped band and the dark one below are 4 pixels wide and share the slanted cuts at the
  // top right and bottom left, which gives mitred corners.
  cairo_line_to(cr, 0, 0);
  cairo_line_to(cr, w, 0);
  cairo_line_to(cr, w - 4, 4);
  cairo_line_to(cr, 4, 4);
  cairo_line_to(cr, 4, h - 4);
  cairo_close_path(cr);
  b.c.Source(stone.Lighter(0.5));
  cairo_fill(cr);
  cairo_move_to(cr, w, 0);
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, 0, h);
  cairo_line_to(cr, 4, h - 4);
  cairo_line_to(cr, w - 4, h - 4);
  cairo_line_to(cr, w - 4, 4);
  cairo_close_path(cr);
  b.c.Source(stone.Darker(0.5));
  cairo_fill(cr);
  // A few cracks and specks, the same every run.
  Random rnd(b.p.name);
  b.c.Source(stone.Darker(0.35).WithAlpha(0.45));
  cairo_set_line_width(cr, 1);
  // The crack runs right and down by at most 12 pixels in three strokes, so a start at w - 14 or
  // less keeps it inside. The ranges need a block wider than 24 and taller than 23 pixels.
  double cx = rnd.Range(10, w - 14), cy = rnd.Range(9, h - 14);
  cairo_move_to(cr, cx, cy);
  for (int k = 0; k < 3; k++) cairo_rel_line_to(cr, rnd.Range(1, 4), rnd.Range(1, 4));
  cairo_stroke(cr);
  for (int i = 0; i < 10; i++) {
    // Whole coordinates make each speck fill exactly one pixel; a fractional position would smear
    // it over its neighbours.
    cairo_rectangle(cr, std::floor(rnd.Range(5, w - 6)), std::floor(rnd.Range(5, h - 6)), 1, 1);
    b.c.Source(rnd.Unit() < 0.5 ? stone.Lighter(0.3) : stone.Darker(0.3));
    cairo_fill(cr);
  }
  // The half-pixel inset puts a line of width 1 squarely on the outermost row of pixels.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  b.c.Source(b.Col("edge", "ink"));
  cairo_stroke(cr);
  return true;
}

bool Paint_StartPoint(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour ink = b.Col("edge", "ink"), flag = b.Col("fill", "leaf");
  // A glowing pad on the ground and a pennant on a pole.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h - 5);
  // The squash applies to the arc alone: cairo keeps the finished path when the state is restored,
  // while the gradient below is then given in plain canvas units. At a width of 40 the pad reaches
  // 19 pixels sideways and 5.7 up and down.
  cairo_scale(cr, 1, 0.3);
  cairo_arc(cr, 0, 0, w / 2 - 1, 0, 2 * M_PI);
  cairo_restore(cr);
  b.c.RadialGradient(w / 2, h - 5, 1, w / 2, {{0, flag.Lighter(0.6).WithAlpha(0.9)}, {1, flag.WithAlpha(0.1)}});
  cairo_fill(cr);
  // The pole ends at h - 5, the centre of the pad, so it seems to stand in it.
  cairo_rectangle(cr, w / 2 - 2, 4, 3, h - 9);
  b.c.LinearGradient(w / 2 - 2, 0, w / 2 + 1, 0, {{0, b.Col("pole", "steel").Lighter(0.4)}, {1, b.Col("pole", "steel").Darker(0.4)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The pennant leaves the pole's right edge at y 5, comes to its tip at w - 2 and returns at y
  // 22. These heights are fixed, so only its length follows the picture's size.
  cairo_move_to(cr, w / 2 + 1, 5);
  cairo_curve_to(cr, w * 0.75, 2, w * 0.8, 14, w - 2, 12);
  cairo_curve_to(cr, w * 0.8, 18, w * 0.75, 24, w / 2 + 1, 22);
  cairo_close_path(cr);
  b.c.VerticalGradient(4, 22, {{0, flag.Lighter(0.4)}, {1, flag.Darker(0.35)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_stroke(cr);
  return true;
}

// Half the width serves as the centre on both axes, so the picture has to be square.
bool Paint_Spawner(const Brush& b) {
  cairo_t* cr = b.cr;
  const double c = b.c.Width() / 2.0;
  const Colour fill = b.Col("fill", "blood");
  cairo_arc(cr, c, c, c - 1.5, 0, 2 * M_PI);
  b.c.RadialGradient(c, c, 1, c, {{0, {0, 0, 0, 1}}, {0.55, fill.Darker(0.5)}, {1, fill.Lighter(0.3)}});
  cairo_fill_preserve(cr);
  b.c.Source(b.Col("edge", "ink"));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // A swirl of three arms.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The arms start a third of a turn apart, 3 pixels from the centre, and curl out to 12. Each
  // cairo_move_to opens a new subpath, so one stroke draws all three; the sizes are fixed and
  // don't grow with the picture.
  for (int i = 0; i < 3; i++) {
    double a = i * 2 * M_PI / 3;
    cairo_move_to(cr, c + std::cos(a) * 3, c + std::sin(a) * 3);
    cairo_curve_to(cr, c + std::cos(a + 0.8) * 8, c + std::sin(a + 0.8) * 8, c + std::cos(a + 1.4) * 12,
                   c + std::sin(a + 1.4) * 12, c + std::cos(a + 1.9) * 12, c + std::sin(a + 1.9) * 12);
  }
  b.c.Source(fill.Lighter(0.6));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  return true;
}

// A hard shadow is one flat tone, a soft one fades to nothing at the rim; both fill the same
// ellipse, which touches all four sides.
bool Paint_Shadow(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const bool hard = b.Num("hard", 0) > 0.5;
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  const Colour c = b.Col("fill", "ink");
  if (hard) {
    b.c.Source(c.WithAlpha(b.Num("alpha", 0.6)));
  } else {
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, b.Num("alpha", 0.6));
    cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, b.Num("alpha", 0.6) * 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_matrix_t m;
    // A pattern matrix maps canvas points into the pattern, the reverse of a drawing transform.
    // The translation acts first, then the scale: at a width of 64, x 32 becomes 0 and x 64
    // becomes 1, so the circular gradient fits the ellipse.
    cairo_matrix_init_scale(&m, 2 / w, 2 / h);
    cairo_matrix_translate(&m, -w / 2, -h / 2);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this one can be released before the
    // fill.
    cairo_pattern_destroy(p);
  }
  cairo_fill(cr);
  return true;
}

bool Paint_Capsule(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour c = b.Col("fill", "mana");
  // The radius is half the inner width, so the ends are half circles: 32 pixels wide gives a body
  // of 30 and a radius of 15. The height should be no less than the width.
  b.c.RoundedRect(1, 1, w - 2, h - 2, w / 2 - 1);
  b.c.LinearGradient(0, 0, w, 0, {{0, c.Lighter(0.3).WithAlpha(0.55)}, {1, c.Darker(0.3).WithAlpha(0.55)}});
  cairo_fill_preserve(cr);
  b.c.Source(c.Darker(0.5));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  return true;
}

bool Paint_Grass(const Brush& b) {
  cairo_t* cr = b.cr;
  const double footX = b.Num("footX", 17), footY = b.Num("footY", 138);
  const Colour dark = b.Col("dark", "moss"), light = b.Col("light", "leaf"), ink = b.Col("edge", "ink");
  const double sway = std::sin(b.Phase() * 2 * M_PI) * b.Num("sway", 9);
  // Seeding from the name alone gives every frame the same blades, so between frames only the sway
  // differs. A draw added or moved in the loop reshapes all the blades after it.
  Random rnd(b.p.name);
  const int blades = int(b.Num("blades", 7));
  for (int i = 0; i < blades; i++) {
    // Each blade: a curved tapered leaf from the foot, leaning right.
    const double baseX = footX + rnd.Range(-6, 10), len = rnd.Range(70, 130), lean = rnd.Range(10, 70);
    // Longer blades swing further: the length factor is 1.5 at 130 pixels and about 1.04 at 70.
    // The foot doesn't move, and the middle takes only 0.3 of the bend.
    const double width = rnd.Range(4, 8), bend = sway * (0.5 + len / 130.0) * rnd.Range(0.7, 1.2);
    const double tipX = baseX + lean + bend, tipY = footY - len;
    const double midX = baseX + lean * 0.25 + bend * 0.3, midY = footY - len * 0.55;
    cairo_move_to(cr, baseX - width / 2, footY);
    cairo_curve_to(cr, midX - width / 2, midY, midX, midY - len * 0.2, tipX, tipY);
    cairo_curve_to(cr, midX + width * 0.8, midY - len * 0.15, midX + width / 2, midY, baseX + width / 2, footY);
    cairo_close_path(cr);
    const Colour tone = dark.Mix(light, rnd.Range(0.2, 0.9));
    b.c.LinearGradient(baseX, footY, tipX, tipY, {{0, tone.Darker(0.45)}, {0.6, tone}, {1, tone.Lighter(0.35)}});
    cairo_fill_preserve(cr);
    b.c.Source(ink.WithAlpha(0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  return true;
}

bool Paint_Gradation(const Brush& b) {
  const double h = b.c.Height();
  const Colour c = b.Col("fill", "#ffffff");
  // Opacity climbs from 0 at the top to full at half height and stays there; in a picture 100
  // high, row 25 is about half opaque.
  b.c.VerticalGradient(0, h, {{0, c.WithAlpha(0)}, {0.5, c.WithAlpha(1)}, {1, c.WithAlpha(1)}});
  cairo_paint(b.cr);
  return true;
}

}  // namespace content

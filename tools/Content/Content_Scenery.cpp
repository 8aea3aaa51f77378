// Scenery of the game's stage: grass-topped ground, rock fill, stone
// steps, wooden platforms, the collision mask, and the parallax layers (sky,
// far mountains, near hills). Ground, rock and the layers tile seamlessly
// from side to side; rock also from top to bottom.
#include <cmath>

#include "Content/Content_Painters.h"

namespace content {

namespace {

// A rounded stone at (x, y) of radius r, shaded from the top left; drawn
// three times across the seam of a picture that tiles.
void Stone(const Brush& b, double x, double y, double r, const Colour& base, bool wrapX, bool wrapY) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  for (int dx = wrapX ? -1 : 0; dx <= (wrapX ? 1 : 0); ++dx)
    for (int dy = wrapY ? -1 : 0; dy <= (wrapY ? 1 : 0); ++dy) {
      const double cx = x + dx * w, cy = y + dy * h;
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, 1, 0.72);
      cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
      cairo_restore(cr);
      b.c.RadialGradient(cx - r * 0.35, cy - r * 0.35, r * 0.1, r * 1.2,
                         {{0, base.Lighter(0.35)}, {0.6, base}, {1, base.Darker(0.45)}});
      cairo_fill_preserve(cr);
      b.c.Source(base.Darker(0.65).WithAlpha(0.7));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
}

// A row of grass tufts along y, leaning in the wind, seamless across x.
void GrassFringe(const Brush& b, double y, double height, int tufts) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width();
  const Colour dark = b.Col("dark", "moss"), light = b.Col("light", "leaf");
  Random rnd(b.p.name + "/fringe");
  for (int i = 0; i < tufts; ++i) {
    const double x = rnd.Range(0, w), len = rnd.Range(height * 0.45, height), lean = rnd.Range(-3, 6);
    const Colour tone = dark.Mix(light, rnd.Range(0.25, 0.95));
    for (int dx = -1; dx <= 1; ++dx) {
      const double bx = x + dx * w;
      cairo_move_to(cr, bx - 2.5, y + 2);
      cairo_curve_to(cr, bx - 1, y - len * 0.5, bx + lean * 0.5, y - len * 0.8, bx + lean, y - len);
      cairo_curve_to(cr, bx + lean * 0.4 + 1.5, y - len * 0.6, bx + 2, y - len * 0.3, bx + 2.5, y + 2);
      cairo_close_path(cr);
      b.c.LinearGradient(bx, y, bx + lean, y - len, {{0, tone.Darker(0.35)}, {1, tone.Lighter(0.3)}});
      cairo_fill(cr);
    }
  }
}

}  // namespace

bool Paint_Mask(const Brush& b) {
  b.c.Source({1, 1, 1, 1});
  cairo_paint(b.cr);
  return true;
}

// Soil under a band of turf; the bottom fades into the rock colour so that
// rock fill can go on below it.
bool Paint_Ground(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const double turf = b.Num("turf", 16);
  const Colour soil = b.Col("soil", "#6b4a2f"), rock = b.Col("rock", "stone"), moss = b.Col("dark", "moss"),
               leaf = b.Col("light", "leaf"), ink = b.Col("edge", "ink");
  cairo_rectangle(cr, 0, turf, w, h - turf);
  b.c.VerticalGradient(turf, h, {{0, soil.Lighter(0.1)}, {0.55, soil.Darker(0.2)}, {1, rock.Darker(0.35)}});
  cairo_fill(cr);
  Random rnd(b.p.name);
  for (int i = 0; i < int(w / 9); ++i)
    Stone(b, rnd.Range(0, w), rnd.Range(turf + 8, h - 6), rnd.Range(2, 6), soil.Mix(rock, rnd.Range(0.3, 0.9)), true, false);
  // The turf: a wavy band, lighter on top, with a dark lip below.
  cairo_move_to(cr, 0, turf + 4);
  for (int x = 0; x <= int(w); x += 8) cairo_line_to(cr, x, turf + 3 + 3 * std::sin(x * 2 * M_PI / w * 4));
  cairo_line_to(cr, w, 4);
  cairo_line_to(cr, 0, 4);
  cairo_close_path(cr);
  b.c.VerticalGradient(4, turf + 6, {{0, leaf}, {0.6, moss.Mix(leaf, 0.4)}, {1, moss.Darker(0.3)}});
  cairo_fill(cr);
  cairo_move_to(cr, 0, 4.5);
  cairo_line_to(cr, w, 4.5);
  b.c.Source(leaf.Lighter(0.4).WithAlpha(0.8));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  GrassFringe(b, 6, 10, int(w / 4));
  cairo_move_to(cr, 0, 0.5);
  cairo_line_to(cr, w, 0.5);
  b.c.Source(ink.WithAlpha(0));
  cairo_stroke(cr);
  return true;
}

// Rock fill: packed stones in dark mortar, seamless on all four sides.
bool Paint_Rock(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour rock = b.Col("rock", "stone"), soil = b.Col("soil", "#6b4a2f");
  b.c.Source(rock.Darker(0.55));
  cairo_paint(cr);
  Random rnd(b.p.name);
  const int n = int(w * h / 420);
  const double big = std::min(16.0, std::min(w, h) * 0.4);
  for (int i = 0; i < n; ++i)
    Stone(b, rnd.Range(0, w), rnd.Range(0, h), rnd.Range(big * 0.45, big), rock.Mix(soil, rnd.Range(0, 0.35)).Darker(rnd.Range(0, 0.3)),
          true, true);
  return true;
}

// A stone step block with a turf lip, for stairs of small steps.
bool Paint_Step(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour rock = b.Col("rock", "stone"), moss = b.Col("dark", "moss"), leaf = b.Col("light", "leaf"),
               ink = b.Col("edge", "ink");
  b.c.RoundedRect(0.5, 4.5, w - 1, h - 5, 3);
  b.c.LinearGradient(0, 4, w * 0.3, h, {{0, rock.Lighter(0.25)}, {1, rock.Darker(0.35)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink.WithAlpha(0.8));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Random rnd(b.p.name);
  b.c.Source(rock.Darker(0.5).WithAlpha(0.6));
  for (int i = 0; i < 3; ++i) {
    double x = rnd.Range(6, w - 10), y = rnd.Range(14, h - 8);
    cairo_move_to(cr, x, y);
    cairo_rel_line_to(cr, rnd.Range(2, 6), rnd.Range(1, 4));
    cairo_rel_line_to(cr, rnd.Range(1, 4), rnd.Range(-2, 3));
    cairo_stroke(cr);
  }
  b.c.RoundedRect(0, 2, w, 9, 3);
  b.c.VerticalGradient(2, 11, {{0, leaf}, {1, moss}});
  cairo_fill(cr);
  GrassFringe(b, 4, 7, int(w / 5));
  return true;
}

// A plank bridge: two boards with bolts, light on the top edge.
bool Paint_Wood(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour wood = b.Col("fill", "#9a6a3c"), ink = b.Col("edge", "ink"), metal = b.Col("metal", "steel");
  b.c.RoundedRect(0.5, 0.5, w - 1, h - 1, 4);
  b.c.VerticalGradient(0, h, {{0, wood.Lighter(0.3)}, {0.35, wood}, {1, wood.Darker(0.45)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Random rnd(b.p.name);
  b.c.Source(wood.Darker(0.4).WithAlpha(0.5));
  for (int i = 0; i < 5; ++i) {  // grain
    const double y = rnd.Range(4, h - 4);
    cairo_move_to(cr, 4, y);
    cairo_curve_to(cr, w * 0.3, y + rnd.Range(-2, 2), w * 0.7, y + rnd.Range(-2, 2), w - 4, y);
    cairo_stroke(cr);
  }
  for (double x = w / 4; x < w; x += w / 2) {  // seam and bolts
    cairo_move_to(cr, x + w / 4, 2);
    cairo_line_to(cr, x + w / 4, h - 2);
    b.c.Source(ink.WithAlpha(0.6));
    cairo_stroke(cr);
    for (double y : {h * 0.3, h * 0.7}) {
      cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
      b.c.RadialGradient(x - 0.7, y - 0.7, 0.2, 2.2, {{0, metal.Lighter(0.5)}, {1, metal.Darker(0.5)}});
      cairo_fill(cr);
    }
  }
  return true;
}

// The sky: deep blue above, warm haze at the horizon, a few soft clouds.
bool Paint_Sky(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour top = b.Col("top", "night"), mid = b.Col("mid", "#4f7fc4"), low = b.Col("low", "#f3c98f");
  b.c.VerticalGradient(0, h, {{0, top}, {0.55, mid}, {1, low}});
  cairo_paint(cr);
  Random rnd(b.p.name);
  for (int i = 0; i < int(b.Num("clouds", 0)); ++i) {
    const double cx = rnd.Range(0, w), cy = rnd.Range(h * 0.15, h * 0.6), rx = rnd.Range(60, 140);
    for (int k = 0; k < 5; ++k) {
      const double x = cx + rnd.Range(-rx, rx) * 0.6, y = cy + rnd.Range(-10, 6), r = rnd.Range(rx * 0.3, rx * 0.55);
      for (int dx = -1; dx <= 1; ++dx) {
        cairo_save(cr);
        cairo_translate(cr, x + dx * w, y);
        cairo_scale(cr, 1, 0.45);
        b.c.RadialGradient(0, 0, 0, r, {{0, Colour{1, 1, 1, 0.35}}, {1, Colour{1, 1, 1, 0}}});
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_restore(cr);
      }
    }
  }
  return true;
}

// A range of peaks along the bottom of the picture, seamless across x: far
// ones pale and bluish with snow caps, near ones greener and darker.
bool Paint_Range(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const double base = h * b.Num("base", 0.55), height = h * b.Num("height", 0.35);
  const Colour body = b.Col("fill", "#5a6f9c"), haze = b.Col("haze", "#f3c98f");
  const bool snow = b.Num("snow", 0) > 0;
  const int peaks = int(b.Num("peaks", 7));
  Random rnd(b.p.name);
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < peaks; ++i) pts.push_back({w * (i + rnd.Range(0.2, 0.8)) / peaks, base - height * rnd.Range(0.45, 1.0)});
  // The ridge: each peak joined to the next through a saddle, wrapping round.
  const bool round = b.Num("round", 0) > 0;
  auto ridge = [&](double shift) {
    if (round) {  // soft hills: S-curves with level tangents at every top and dip
      std::vector<std::pair<double, double>> way;
      for (int i = -1; i <= peaks; ++i) {
        const auto& p = pts[size_t((i + peaks) % peaks)];
        const auto& q = pts[size_t((i + 1 + peaks) % peaks)];
        const double px = p.first + (i < 0 ? -w : i >= peaks ? w : 0) + shift;
        const double qx = q.first + (i + 1 >= peaks ? w : 0) + shift;
        way.push_back({px, p.second});
        way.push_back({(px + qx) / 2, base - height * 0.12});
      }
      cairo_move_to(cr, way[0].first, way[0].second);
      for (size_t k = 1; k < way.size(); ++k) {
        const auto& a0 = way[k - 1];
        const auto& b0 = way[k];
        const double mx = (a0.first + b0.first) / 2;
        cairo_curve_to(cr, mx, a0.second, mx, b0.second, b0.first, b0.second);
      }
      cairo_line_to(cr, way.back().first, h);
      cairo_line_to(cr, way[0].first, h);
      cairo_close_path(cr);
      return;
    }
    cairo_move_to(cr, -w / peaks + shift, base);
    for (int i = -1; i <= peaks; ++i) {
      const auto& p = pts[size_t((i + peaks) % peaks)];
      const double px = p.first + (i < 0 ? -w : i >= peaks ? w : 0) + shift;
      cairo_line_to(cr, px - (base - p.second) * 0.9, base - (base - p.second) * 0.15);
      cairo_line_to(cr, px, p.second);
      cairo_line_to(cr, px + (base - p.second) * 0.9, base - (base - p.second) * 0.15);
    }
    cairo_line_to(cr, w + w / peaks + shift, base);
    cairo_line_to(cr, w + w / peaks + shift, h);
    cairo_line_to(cr, -w / peaks + shift, h);
    cairo_close_path(cr);
  };
  ridge(0);
  b.c.VerticalGradient(base - height, h, {{0, body.Lighter(0.15)}, {0.5, body}, {1, body.Mix(haze, 0.45)}});
  cairo_fill(cr);
  if (snow) {
    for (const auto& p : pts)
      for (int dx = -1; dx <= 1; ++dx) {
        const double px = p.first + dx * w, s = (base - p.second) * 0.22;
        cairo_move_to(cr, px, p.second);
        cairo_line_to(cr, px + s * 0.9, p.second + s);
        cairo_line_to(cr, px + s * 0.3, p.second + s * 0.8);
        cairo_line_to(cr, px, p.second + s * 1.1);
        cairo_line_to(cr, px - s * 0.4, p.second + s * 0.75);
        cairo_line_to(cr, px - s * 0.9, p.second + s);
        cairo_close_path(cr);
        b.c.Source({0.95, 0.97, 1, 0.9});
        cairo_fill(cr);
      }
  }
  // Haze over the foot of the range.
  cairo_rectangle(cr, 0, base - height * 0.3, w, h - base + height * 0.3);
  b.c.VerticalGradient(base - height * 0.3, h, {{0, haze.WithAlpha(0)}, {1, haze.WithAlpha(b.Num("mist", 0.35))}});
  cairo_fill(cr);
  return true;
}

}  // namespace content

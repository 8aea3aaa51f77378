/*
 * Looks up a picture's painter by name, runs it on a canvas and holds the painters for interface
 * pictures such as the title, the meter and the help page. Picture_Paint wraps the picture, the
 * frame and the canvas in a Brush; a painter reads its colours, numbers and texts through the
 * Brush, giving a default with each. Painters work back to front, since later shapes cover earlier
 * ones. The cairo context is the state they share: a font has to be selected before text is
 * measured or outlined, and the painters here fail only when that selection fails.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>

#include "Content/Content_Painters.h"

namespace content {

// The palette is searched under fallback, not under role: Col("halo", "ember") tries the picture's
// own "halo", then the palette's "ember". Only when both miss is fallback read as a hex colour, so
// one argument serves for palette names and for "#rrggbb" alike.
Colour Brush::Col(const std::string& role, const char* fallback) const {
  auto it = p.colour.find(role);
  if (it != p.colour.end()) return it->second;
  auto pal = ctx.palette.find(fallback);
  if (pal != ctx.palette.end()) return pal->second;
  Colour c;
  Colour_Parse(fallback, &c);
  return c;
}

// A key that is present wins even when its value is 0; the fallback stands in for absent keys
// only.
double Brush::Num(const std::string& key, double fallback) const {
  auto it = p.number.find(key);
  return it == p.number.end() ? fallback : it->second;
}

std::string Brush::Str(const std::string& key, const std::string& fallback) const {
  auto it = p.text.find(key);
  return it == p.text.end() ? fallback : it->second;
}

// A missing face returns before the context is touched, so the previous font stays selected.
// Hinting is off for shapes and metrics, which keeps outlines and advances unrounded at any size.
// Cairo copies the options, so they can be destroyed at once.
bool Brush::Font(const std::string& file, double size) const {
  cairo_font_face_t* face = ctx.fonts->Face(file);
  if (!face) return false;
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
  return true;
}

// The name is matched exactly, case included, by a linear search of the table, so a new painter
// needs an entry here. *error is written only on failure.
bool Picture_Paint(const Picture& p, int frame, const PaintContext& ctx, Canvas* canvas, std::string* error) {
  static const struct {
    const char* name;
    Painter paint;
  } kPainters[] = {
      {"solid", Paint_Solid},       {"title", Paint_Title},           {"titleBack", Paint_TitleBack},
      {"pressStart", Paint_PressStart}, {"meter", Paint_Meter},       {"bar", Paint_Bar},
      {"notFound", Paint_NotFound}, {"help", Paint_Help},             {"cursor", Paint_Cursor},
      {"rotateCenter", Paint_RotateCenter}, {"checker", Paint_Checker}, {"block", Paint_Block},
      {"startPoint", Paint_StartPoint}, {"spawner", Paint_Spawner},   {"shadow", Paint_Shadow},
      {"capsule", Paint_Capsule},   {"grass", Paint_Grass},           {"gradation", Paint_Gradation},
      {"glow", Paint_Glow},         {"ring", Paint_Ring},             {"smoke", Paint_Smoke},
      {"slash", Paint_Slash},       {"droplet", Paint_Droplet},       {"magicCircle", Paint_MagicCircle},
      {"magicLine", Paint_MagicLine}, {"laser", Paint_Laser},         {"beam", Paint_Beam},
      {"mask", Paint_Mask},         {"ground", Paint_Ground},         {"rock", Paint_Rock},
      {"step", Paint_Step},         {"wood", Paint_Wood},             {"sky", Paint_Sky},
      {"range", Paint_Range},
  };
  for (const auto& entry : kPainters) {
    if (p.painter != entry.name) continue;
    Brush b{p, frame, ctx, *canvas, canvas->cr()};
    // Keeps a painter's line widths, caps, fonts and transforms from leaking into whatever is
    // drawn next on this canvas. It doesn't undo pixels, so a painter that fails late leaves its
    // partial drawing behind. Painters must balance their own saves before returning, on failure
    // too, or this restore would pop the wrong state.
    cairo_save(b.cr);
    bool ok = entry.paint(b);
    cairo_restore(b.cr);
    if (!ok) *error = p.name + ": the painter " + p.painter + " failed (a font missing?)";
    return ok;
  }
  *error = p.name + ": no painter called \"" + p.painter + "\"";
  return false;
}

bool Paint_Solid(const Brush& b) {
  b.c.Source(b.Col("fill", "#ffffff"));
  cairo_paint(b.cr);
  return true;
}

// Large lettering: a drop shadow, a thick dark outline, a gradient body and
// a light rim along the top.
static void Lettering(const Brush& b, const std::string& text, double cx, double cy, double outline,
                      const Colour& top, const Colour& bottom, const Colour& edge, double boxTop, double boxBottom) {
  // The caller selects the font first. The text is placed by cx and cy alone; boxTop and boxBottom
  // only set where the gradients begin and end. Shadow offset and stroke widths all scale with
  // outline.
  cairo_t* cr = b.cr;
  cairo_save(cr);
  // The path is built after the shift, so the shadow lands down and to the right: an outline of 9
  // moves it by 5.4 and 8.1. The restore takes the shift back before the real letters are laid
  // out.
  cairo_translate(cr, outline * 0.6, outline * 0.9);
  Text_PathCentred(cr, text, cx, cy);
  b.c.Source({0, 0, 0, 0.45});
  cairo_set_line_width(cr, outline * 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_restore(cr);

  Text_PathCentred(cr, text, cx, cy);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  b.c.Source(edge);
  // A stroke straddles its path, and the body filled next covers the inner half. An outline of 9
  // is therefore stroked 18 wide and shows 9 pixels outside an opaque letter.
  cairo_set_line_width(cr, outline * 2);
  cairo_stroke_preserve(cr);
  // The stops at 0.45 and 0.55 lie close together, giving a quick change from top to bottom colour
  // across the middle, like a reflection in metal. The fill keeps the path because the clip below
  // needs it.
  b.c.VerticalGradient(boxTop, boxBottom, {{0, top.Lighter(0.5)}, {0.45, top}, {0.55, bottom}, {1, bottom.Darker(0.25)}});
  cairo_fill_preserve(cr);
  // The rim: the upper part of the letters lit by a thin light line.
  cairo_save(cr);
  // The clip takes over the letter path and confines the paint to the glyphs. A clip can only
  // shrink, so the surrounding save and restore are what remove it again.
  cairo_clip(cr);
  b.c.VerticalGradient(boxTop, boxBottom, {{0, {1, 1, 1, 0.55}}, {0.35, {1, 1, 1, 0.05}}, {0.5, {1, 1, 1, 0}}});
  cairo_paint(cr);
  cairo_restore(cr);
}

bool Paint_Title(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const std::string title = b.Str("text", "Varnu"), sub = b.Str("subtitle", "");
  // A soft halo behind the lettering, fading out well inside the picture.
  const Colour halo = b.Col("halo", "ember");
  cairo_save(cr);
  // A unit circle stretched into an ellipse; the gradient is set in the same scaled space and
  // stretches with it. For a 1000 by 500 picture the centre is (500, 230) and the radii are 480
  // and 220, which leaves 10 pixels free at the top.
  cairo_translate(cr, w / 2, h * 0.46);
  cairo_scale(cr, w * 0.48, h * 0.44);
  b.c.RadialGradient(0, 0, 0, 1, {{0, halo.WithAlpha(0.6)}, {0.6, halo.WithAlpha(0.25)}, {1, halo.WithAlpha(0)}});
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
  // A sword laid across behind the name, its hilt out to the left.
  const Colour steel = b.Col("blade", "steel"), ink = b.Col("edge", "ink"), gold = b.Col("top", "gold");
  cairo_save(cr);
  // From here x runs along the sword: the blade on the positive side, the hilt on the negative.
  // With y pointing down, the negative angle lifts the point, by about 75 pixels at a width of
  // 1000.
  cairo_translate(cr, w * 0.11, h * 0.56);
  cairo_rotate(cr, -0.09);
  // Only the length follows the picture's width; thickness, hilt and the 60 pixel point are fixed.
  // The fuller ends at len - 80, so the shape needs a width of at least 96 (0.84 * 96 = 80.6).
  const double len = w * 0.84, half = 13;
  cairo_move_to(cr, 0, -half);
  cairo_line_to(cr, len - 60, -half);
  cairo_line_to(cr, len, 0);
  cairo_line_to(cr, len - 60, half);
  cairo_line_to(cr, 0, half);
  cairo_close_path(cr);
  b.c.VerticalGradient(-half, half, {{0, steel.Lighter(0.75)}, {0.45, steel.Lighter(0.2)}, {0.55, steel.Darker(0.25)}, {1, steel.Darker(0.55)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_move_to(cr, 12, 0);  // the fuller
  cairo_line_to(cr, len - 80, 0);
  b.c.Source(steel.Darker(0.45).WithAlpha(0.8));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  b.c.RoundedRect(-62, -8, 64, 16, 5);  // grip with its wrap
  b.c.VerticalGradient(-8, 8, {{0, b.Col("grip", "dusk").Lighter(0.35)}, {1, b.Col("grip", "dusk").Darker(0.4)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Six slanted strokes, from x = -54 to x = -9, gathered in one path and stroked once.
  for (double x = -54; x < 0; x += 9) {
    cairo_move_to(cr, x, -8);
    cairo_line_to(cr, x + 6, 8);
  }
  b.c.Source(ink.WithAlpha(0.6));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Drawn after blade and grip to hide their joint: it spans x from -4 to 10, while the blade
  // starts at 0 and the grip ends at 2.
  b.c.RoundedRect(-4, -36, 14, 72, 6);  // guard
  b.c.LinearGradient(-4, 0, 10, 0, {{0, gold.Lighter(0.4)}, {1, b.Col("bottom", "ember")}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_arc(cr, -70, 0, 11, 0, 2 * M_PI);  // pommel with a gem
  b.c.RadialGradient(-73, -4, 1, 12, {{0, gold.Lighter(0.5)}, {1, b.Col("bottom", "ember")}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  // Still uses the width of 2.5 set for the guard.
  cairo_stroke(cr);
  cairo_arc(cr, -70, 0, 4.5, 0, 2 * M_PI);
  b.c.Source(b.Col("gem", "mana"));
  cairo_fill(cr);
  cairo_restore(cr);

  // The font is chosen before measuring, because the box depends on it. Halo and sword are already
  // on the canvas if this fails.
  if (!b.Font(b.ctx.serifBoldFont, b.Num("size", 220))) return false;
  TextBox box = Text_Measure(cr, title);
  // With a subtitle the name moves up from 46% to 42% of the height, making room for the line at
  // 86%.
  const double cy = sub.empty() ? h * 0.46 : h * 0.42;
  Lettering(b, title, w / 2, cy, b.Num("outline", 9), b.Col("top", "gold"), b.Col("bottom", "ember"),
            b.Col("edge", "ink"), cy - box.ascent * 0.55, cy + box.ascent * 0.45);
  if (!sub.empty()) {
    // Replaces the title's font in the context, so it has to follow Lettering.
    if (!b.Font(b.ctx.sansBoldFont, b.Num("subtitleSize", 34))) return false;
    Text_PathCentred(cr, sub, w / 2, h * 0.86);
    b.c.Source(b.Col("edge", "ink"));
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    b.c.Source(b.Col("subtitle", "ice"));
    cairo_fill(cr);
  }
  return true;
}

// The stops are shares of the height and nothing varies across x, so the picture can be very
// narrow and still be stretched sideways without a change in look.
bool Paint_TitleBack(const Brush& b) {
  const double h = b.c.Height();
  b.c.VerticalGradient(0, h, {{0, b.Col("top", "night").Darker(0.4)},
                              {0.45, b.Col("top", "night")},
                              {0.72, b.Col("middle", "dusk")},
                              {0.86, b.Col("horizon", "ember")},
                              {0.9, b.Col("ground", "ink")},
                              {1, b.Col("ground", "ink").Darker(0.5)}});
  cairo_paint(b.cr);
  // Thin cloud bands: stretched across the screen they read as layered haze.
  const struct {
    double at, thick, alpha;
    const char* role;
  } kBands[] = {{0.30, 10, 0.05, "dusk"}, {0.52, 14, 0.09, "ember"}, {0.60, 6, 0.12, "ember"},
                {0.70, 9, 0.13, "gold"},  {0.79, 5, 0.18, "gold"}};
  for (const auto& band : kBands) {
    const double y = h * band.at;
    // The band's name is both role and palette name. A picture that overrides "horizon" recolours
    // the sky but not these bands, which listen to "dusk", "ember" and "gold".
    const Colour c = b.Col(band.role, band.role);
    // Alpha peaks at the band's centre and reaches zero at both edges of the rectangle, so no seam
    // shows. At a height of 1000 the first band covers 290 to 310; its thickness is in pixels and
    // doesn't grow with the picture.
    b.c.VerticalGradient(y - band.thick, y + band.thick,
                         {{0, c.WithAlpha(0)}, {0.5, c.WithAlpha(band.alpha)}, {1, c.WithAlpha(0)}});
    cairo_rectangle(b.cr, 0, y - band.thick, b.c.Width(), band.thick * 2);
    cairo_fill(b.cr);
  }
  return true;
}

bool Paint_PressStart(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const std::string text = b.Str("text", "PRESS START");
  if (!b.Font(b.ctx.sansBoldFont, b.Num("size", 84))) return false;
  // Soft glow: the outline stroked wide at falling strength.
  const Colour glow = b.Col("glow", "mana");
  // Each pass has the same alpha; the fall-off comes from overlap. Widths go from 42 down to 7, so
  // the outer rim gets one layer (0.07) and the area next to the letters all six, about 0.35 (1 -
  // 0.93^6). The path is rebuilt each time because the stroke consumes it.
  for (int i = 6; i >= 1; i--) {
    Text_PathCentred(cr, text, w / 2, h / 2);
    b.c.Source(glow.WithAlpha(0.07));
    cairo_set_line_width(cr, i * 7.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  TextBox box = Text_Measure(cr, text);
  Lettering(b, text, w / 2, h / 2, 4, b.Col("top", "#ffffff"), b.Col("bottom", "ice"), b.Col("edge", "night"),
            h / 2 - box.ascent * 0.5, h / 2 + box.ascent * 0.5);
  return true;
}

bool Paint_Meter(const Brush& b) {
  cairo_t* cr = b.cr;
  const double hpX = b.Num("hpX", 126), hpY = b.Num("hpY", 35), hpW = b.Num("hpW", 325), hpH = b.Num("hpH", 24);
  const double mpX = b.Num("mpX", 84), mpY = b.Num("mpY", 63), mpW = b.Num("mpW", 337), mpH = b.Num("mpH", 12);
  const Colour ink = b.Col("edge", "ink"), plate = b.Col("plate", "night"), trim = b.Col("trim", "gold");
  // The plate: a slanted band behind both slots.
  cairo_move_to(cr, 40, 24);
  // The plate's right and lower edges follow the slots, while its left and top are fixed. The
  // defaults put the right edge at 477 on top and 459 below, and the bottom at 85.
  cairo_line_to(cr, hpX + hpW + 26, 24);
  cairo_line_to(cr, hpX + hpW + 8, mpY + mpH + 10);
  cairo_line_to(cr, 40, mpY + mpH + 10);
  cairo_close_path(cr);
  b.c.VerticalGradient(24, mpY + mpH + 10, {{0, plate.Lighter(0.25).WithAlpha(0.92)}, {1, plate.Darker(0.3).WithAlpha(0.92)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  b.c.Source(trim.WithAlpha(0.8));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The slots are cut out, so the bars drawn before the frame show through.
  for (auto [x, y, w, h] : {std::array<double, 4>{hpX, hpY, hpW, hpH}, std::array<double, 4>{mpX, mpY, mpW, mpH}}) {
    cairo_save(cr);
    // Clearing writes full transparency whatever the source colour is. It has to come after the
    // plate, and the restore brings back normal drawing for the trim.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    b.c.RoundedRect(x - 3, y - 3, w + 6, h + 6, 3);
    b.c.RoundedRect(x, y, w, h, 1);
    // With both rectangles in one path, even-odd fills only the 3 pixel ring between them and
    // leaves the slot open. The rule is set back afterwards because it would otherwise hold for
    // the rest of the painter.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    b.c.VerticalGradient(y - 3, y + h + 3, {{0, trim.Lighter(0.4)}, {0.5, trim}, {1, trim.Darker(0.45)}});
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // This line covers 2.75 to 4.25 pixels outside the slot, so its ink never reaches into the
    // opening.
    b.c.RoundedRect(x - 3.5, y - 3.5, w + 7, h + 7, 3);
    b.c.Source(ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  // The emblem: a gem in a ring on the left.
  const double ex = 46, ey = 46, er = 40;
  // Drawn after the slots, so it covers the left end of the MP trim. With the defaults its ink
  // reaches x = 83.9 at the MP slot's top edge, just short of the slot at 84; a larger ring or a
  // slot further left would hide part of the bar.
  cairo_arc(cr, ex, ey, er, 0, 2 * M_PI);
  b.c.RadialGradient(ex - 12, ey - 14, 4, er * 1.3, {{0, trim.Lighter(0.5)}, {0.6, trim}, {1, trim.Darker(0.5)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_arc(cr, ex, ey, er - 9, 0, 2 * M_PI);
  b.c.RadialGradient(ex, ey, 2, er, {{0, plate.Lighter(0.2)}, {1, plate.Darker(0.4)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  const Colour gem = b.Col("gem", "blood");
  cairo_move_to(cr, ex, ey - 22);
  cairo_line_to(cr, ex + 17, ey);
  cairo_line_to(cr, ex, ey + 22);
  cairo_line_to(cr, ex - 17, ey);
  cairo_close_path(cr);
  b.c.LinearGradient(ex - 17, ey - 22, ex + 17, ey + 22, {{0, gem.Lighter(0.6)}, {0.5, gem}, {1, gem.Darker(0.5)}});
  cairo_fill_preserve(cr);
  b.c.Source(ink);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, ex - 8, ey - 4);
  cairo_line_to(cr, ex, ey - 14);
  b.c.Source({1, 1, 1, 0.8});
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // Labels.
  if (!b.Font(b.ctx.sansBoldFont, 15)) return false;
  // The HP label stays at x = 106, between emblem and slot, whatever hpX is; the MP label follows
  // the right end of its slot, at 443 by default.
  for (auto [label, x, y] : {std::tuple<const char*, double, double>{"HP", 106, hpY + hpH / 2},
                             std::tuple<const char*, double, double>{"MP", mpX + mpW + 22, mpY + mpH / 2}}) {
    Text_PathCentred(cr, label, x, y);
    b.c.Source(ink);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    b.c.Source(trim.Lighter(0.3));
    cairo_fill(cr);
  }
  return true;
}

bool Paint_Bar(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  const Colour c = b.Col("fill", "blood");
  b.c.VerticalGradient(0, h, {{0, c.Lighter(0.55)}, {0.35, c.Lighter(0.1)}, {0.6, c}, {1, c.Darker(0.45)}});
  cairo_paint(cr);
  // Slanted stripes for texture.
  cairo_save(cr);
  // Starts at -h because each stripe leans right by the full height: at a height of 24 the first
  // runs from (-24, 24) up to (0, 0), filling the left corner. Stripes are 5 wide and repeat every
  // 12.
  for (double x = -h; x < w + h; x += 12) {
    cairo_move_to(cr, x, h);
    cairo_line_to(cr, x + h, 0);
    cairo_line_to(cr, x + h + 5, 0);
    cairo_line_to(cr, x + 5, h);
    cairo_close_path(cr);
  }
  b.c.Source({1, 1, 1, 0.08});
  cairo_fill(cr);
  cairo_restore(cr);
  // A light band along the top edge and a bright tip at the right end.
  cairo_rectangle(cr, 0, 1, w, std::max(1.0, h * 0.18));
  b.c.Source({1, 1, 1, 0.35});
  cairo_fill(cr);
  b.c.LinearGradient(w - 18, 0, w, 0, {{0, {1, 1, 1, 0}}, {1, {1, 1, 1, 0.45}}});
  cairo_rectangle(cr, w - 18, 0, 18, h);
  cairo_fill(cr);
  return true;
}

bool Paint_NotFound(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  // A checkerboard that cannot be mistaken for art, a frame and a crossed picture.
  const Colour a = b.Col("a", "#ff3fa4"), c2 = b.Col("b", "#2a1030");
  // Always eight cells each way, so cells grow with the picture and are square only when it is.
  const double cell = w / 8;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      cairo_rectangle(cr, x * cell, y * (h / 8), cell, h / 8);
      b.c.Source((x + y) % 2 ? a.Darker(0.2) : c2);
      cairo_fill(cr);
    }
  b.c.RoundedRect(w * 0.16, h * 0.16, w * 0.68, h * 0.68, w * 0.08);
  b.c.VerticalGradient(h * 0.16, h * 0.84, {{0, {1, 1, 1, 0.95}}, {1, {0.85, 0.85, 0.9, 0.95}}});
  cairo_fill_preserve(cr);
  b.c.Source(b.Col("edge", "ink"));
  cairo_set_line_width(cr, std::max(1.5, w / 32));
  cairo_stroke(cr);
  cairo_move_to(cr, w * 0.3, h * 0.3);
  cairo_line_to(cr, w * 0.7, h * 0.7);
  cairo_move_to(cr, w * 0.7, h * 0.3);
  cairo_line_to(cr, w * 0.3, h * 0.7);
  b.c.Source(b.Col("cross", "blood"));
  cairo_set_line_width(cr, std::max(2.0, w / 12));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // Smaller pictures skip the caption, and so need no font and cannot fail here.
  if (w >= 96) {
    if (!b.Font(b.ctx.sansBoldFont, w / 9)) return false;
    Text_PathCentred(cr, b.Str("text", "NOT FOUND"), w / 2, h * 0.92);
    b.c.Source(b.Col("edge", "ink"));
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    b.c.Source({1, 1, 1, 1});
    cairo_fill(cr);
  }
  return true;
}

bool Paint_Help(const Brush& b) {
  cairo_t* cr = b.cr;
  const double w = b.c.Width(), h = b.c.Height();
  b.c.Source(b.Col("paper", "#ffffff"));
  cairo_paint(cr);
  // Inset by 1 and stroked 2 wide, the frame fills exactly the outer two pixels.
  cairo_rectangle(cr, 1, 1, w - 2, h - 2);
  b.c.Source(b.Col("ink", "#000000"));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  const double size = b.Num("textSize", 17), lineGap = b.Num("lineHeight", 22);
  if (!b.Font(b.ctx.cjkFont, size)) return false;
  // y is a baseline, hence the added text size: the defaults put the first line at 35. An empty
  // line advances by 0.6 of the line height, 13.2 instead of 22.
  double y = b.Num("top", 18) + size;
  for (const std::string& line : b.p.lines) {
    if (!line.empty()) {
      // The first tab splits a line into two columns. Without a tab, split is npos and substr
      // returns the whole line.
      size_t split = line.find('\t');
      cairo_move_to(cr, 18, y);
      cairo_show_text(cr, line.substr(0, split).c_str());
      if (split != std::string::npos) {
        cairo_move_to(cr, b.Num("column", 230), y);
        cairo_show_text(cr, line.substr(split + 1).c_str());
      }
      y += lineGap;
    } else {
      y += lineGap * 0.6;
    }
  }
  return true;
}

bool Paint_Cursor(const Brush& b) {
  cairo_t* cr = b.cr;
  const double cx = b.c.Width() / 2.0, cy = b.c.Height() / 2.0, r = cx - 1.5;
  // The same shape twice: ink at 3.5, then the fill at 1.5 on top, leaving a 1 pixel edge on
  // either side.
  for (int pass = 0; pass < 2; pass++) {
    b.c.Source(pass == 0 ? b.Col("edge", "ink") : b.Col("fill", "#ffffff"));
    cairo_set_line_width(cr, pass == 0 ? 3.5 : 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
    cairo_stroke(cr);
    for (int i = 0; i < 4; i++) {
      // Gives the directions right, left, down and up for i from 0 to 3. The arms start at a
      // quarter of r, keeping the centre clear for the dot.
      double dx = (i == 0) - (i == 1), dy = (i == 2) - (i == 3);
      cairo_move_to(cr, cx + dx * r * 0.25, cy + dy * r * 0.25);
      cairo_line_to(cr, cx + dx * r, cy + dy * r);
    }
    cairo_stroke(cr);
  }
  cairo_rectangle(cr, cx - 1, cy - 1, 2, 2);
  b.c.Source(b.Col("dot", "blood"));
  cairo_fill(cr);
  return true;
}

bool Paint_RotateCenter(const Brush& b) {
  cairo_t* cr = b.cr;
  // Half the width serves for both axes, so the picture is expected to be square.
  const double c = b.c.Width() / 2.0;
  cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
  b.c.RadialGradient(c - 1, c - 1, 0.5, c, {{0, b.Col("fill", "blood").Lighter(0.5)}, {1, b.Col("fill", "blood")}});
  cairo_fill_preserve(cr);
  b.c.Source(b.Col("edge", "ink"));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Fills one whole pixel when the width is odd: at 9, c is 4.5 and the square runs from 4 to 5.
  cairo_rectangle(cr, c - 0.5, c - 0.5, 1, 1);
  b.c.Source({1, 1, 1, 1});
  cairo_fill(cr);
  return true;
}

bool Paint_Checker(const Brush& b) {
  cairo_t* cr = b.cr;
  // The cell size is cut to whole pixels and must be at least 1, since the loops step by it. x and
  // y are then multiples of cell and the division below is exact; the top left cell takes colour
  // "b".
  const int w = b.c.Width(), h = b.c.Height(), cell = int(b.Num("cell", 8));
  for (int y = 0; y < h; y += cell)
    for (int x = 0; x < w; x += cell) {
      cairo_rectangle(cr, x, y, cell, cell);
      b.c.Source(((x + y) / cell) % 2 ? b.Col("a", "#5a5f73") : b.Col("b", "#42465a"));
      cairo_fill(cr);
    }
  // The half pixel offset centres the 1 pixel line on the border pixels, which keeps it sharp.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  b.c.Source(b.Col("edge", "#8a90a8"));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return true;
}

}  // namespace content

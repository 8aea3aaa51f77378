// The pictures of the rigs' parts: limbs, bodies, heads and weapons of the
// two characters and the parts of the beast enemy. Every part is drawn
// around its pivot (the sprite's origin): limbs and weapons hang down from
// it, bodies and heads rise above it. Every rig is drawn facing left, the
// way a rig faces as authored (its facing 1); the game mirrors the parts
// when it faces right. The light comes from behind (the right).
#include <cmath>

#include "Content/Content_Rigs.h"

namespace content {

namespace {

struct Pen {
  const PartPicture& p;
  Canvas& c;
  cairo_t* cr;
  double w, h, ox, oy;
  Colour ink;
  Colour Col(const char* role, const char* hex) const {
    Colour d;
    Colour_Parse(hex, &d);
    return p.Col(role, d);
  }
  void Outline(double width = 1.2) const {
    c.Source(ink);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  // Fill with a gradient across x from x0 (the front, left: shade) to x1
  // (the back, right: light).
  void Shade(const Colour& base, double x0, double x1) const {
    c.LinearGradient(x1, 0, x0, 0, {{0, base.Lighter(0.35)}, {0.45, base}, {1, base.Darker(0.35)}});
  }
};

// A tapered capsule from (cx, y0) down to (cx, y1), widths w0 at the top and
// w1 at the bottom.
void Capsule(cairo_t* cr, double cx, double y0, double y1, double w0, double w1) {
  const double r0 = w0 / 2, r1 = w1 / 2;
  cairo_new_path(cr);
  cairo_arc(cr, cx, y0, r0, M_PI, 2 * M_PI);
  cairo_line_to(cr, cx + r1, y1);
  cairo_arc(cr, cx, y1, r1, 0, M_PI);
  cairo_close_path(cr);
}

// Arms and legs: a shaded capsule, a band at the joint end, and a hand,
// a boot or nothing at the far end.
bool Limb(const Pen& d) {
  cairo_t* cr = d.cr;
  const double top = d.p.Num("top", d.w - 2), bottom = d.p.Num("bottom", top * 0.8);
  const std::string end = d.p.number.count("boot") ? "boot" : d.p.number.count("hand") ? "hand" : "";
  const double endRoom = end == "boot" ? 6 : end == "hand" ? d.p.Num("hand", 5) : 0;
  const double y0 = d.oy + top / 2 - 1, y1 = d.h - 1 - bottom / 2 - endRoom;
  const Colour fill = d.Col("fill", "#4b6fa8"), trim = d.Col("trim", "#ffd36b"), skin = d.Col("skin", "#f1c7a0");
  if (end == "hand") {
    const double r = d.p.Num("hand", 5) / 2 + 0.5;
    cairo_new_path(cr);
    cairo_arc(cr, d.ox, d.h - 1 - r, r, 0, 2 * M_PI);
    d.Shade(skin, d.ox - r, d.ox + r);
    cairo_fill_preserve(cr);
    d.Outline(1);
  }
  if (end == "boot") {
    // The boot points forward (left): ankle above, toe to the left.
    const double by = d.h - 1, bx = d.ox;
    cairo_new_path(cr);
    cairo_move_to(cr, bx + bottom / 2 + 0.5, by - 7);
    cairo_line_to(cr, bx + bottom / 2 + 1, by);
    cairo_line_to(cr, std::max(1.0, bx - bottom / 2 - 5.5), by);
    cairo_curve_to(cr, std::max(1.0, bx - bottom / 2 - 5.5), by - 3, bx - bottom / 2 - 2, by - 4, bx - bottom / 2, by - 7);
    cairo_close_path(cr);
    const Colour boot = d.Col("boot", "#3a2a22");
    d.c.VerticalGradient(by - 7, by, {{0, boot.Lighter(0.25)}, {1, boot.Darker(0.3)}});
    cairo_fill_preserve(cr);
    d.Outline(1);
  }
  Capsule(cr, d.ox, y0, y1 + (end.empty() ? 0 : 2), top, bottom);
  d.Shade(fill, d.ox - top / 2, d.ox + top / 2);
  cairo_fill_preserve(cr);
  d.Outline();
  // A band near the joint and a cuff near the far end.
  if (d.p.number.count("band")) {
    cairo_rectangle(cr, d.ox - top / 2 + 0.8, y0 + d.p.Num("band", 3), top - 1.6, 2);
    d.c.Source(trim.WithAlpha(0.9));
    cairo_fill(cr);
  }
  if (d.p.number.count("cuff")) {
    cairo_rectangle(cr, d.ox - bottom / 2 + 0.6, y1 - 1, bottom - 1.2, 2.5);
    d.c.Source(trim);
    cairo_fill(cr);
  }
  // A light edge down the back.
  cairo_move_to(cr, d.ox + top / 2 - 1.6, y0);
  cairo_line_to(cr, d.ox + bottom / 2 - 1.4, y1);
  d.c.Source(Colour{1, 1, 1, 0.25});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return true;
}

// The chest: shoulders at the top, waist at the pivot, a strap across and
// a belt; the back (right) side catches the light.
bool Torso(const Pen& d) {
  cairo_t* cr = d.cr;
  const double shoulders = d.p.Num("shoulders", d.w - 2), waist = d.p.Num("waist", d.w * 0.6);
  const double top = 2, bottom = d.oy + 1;
  const Colour fill = d.Col("fill", "#4b6fa8"), trim = d.Col("trim", "#ffd36b"), belt = d.Col("belt", "#3a2a22");
  cairo_new_path(cr);
  cairo_move_to(cr, d.ox - waist / 2, bottom);
  cairo_curve_to(cr, d.ox - waist / 2 - 1, bottom - (bottom - top) * 0.5, d.ox - shoulders / 2, top + 5, d.ox - shoulders / 2 + 2, top + 1);
  cairo_curve_to(cr, d.ox - 2, top - 1, d.ox + 2, top - 1, d.ox + shoulders / 2 - 2, top + 1);
  cairo_curve_to(cr, d.ox + shoulders / 2, top + 5, d.ox + waist / 2 + 1, bottom - (bottom - top) * 0.5, d.ox + waist / 2, bottom);
  cairo_close_path(cr);
  d.c.LinearGradient(d.ox + shoulders / 2, 0, d.ox - shoulders / 2, 0,
                     {{0, fill.Darker(0.3)}, {0.6, fill}, {1, fill.Lighter(0.3)}});
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // The strap from the front shoulder to the back hip.
  cairo_new_path(cr);
  cairo_move_to(cr, d.ox + shoulders / 2, top + 2);
  cairo_line_to(cr, d.ox + shoulders / 2 - 3.5, top + 2);
  cairo_line_to(cr, d.ox - waist / 2 - 1, bottom - 4);
  cairo_line_to(cr, d.ox - waist / 2 + 2.5, bottom - 2);
  cairo_close_path(cr);
  d.c.Source(trim.Darker(0.15));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, bottom - 4, d.w, 4);
  d.c.Source(belt);
  cairo_fill(cr);
  cairo_rectangle(cr, d.ox - 4, bottom - 4, 3, 4);
  d.c.Source(trim.Lighter(0.2));
  cairo_fill(cr);
  cairo_restore(cr);
  d.Outline();
  return true;
}

// The head, facing left: face, hair over the back and top, an eye, and a
// band whose tails blow backward (right). "dx" moves the face forward of
// the neck.
bool Head(const Pen& d) {
  cairo_t* cr = d.cr;
  const double r = d.p.Num("radius", d.w / 2 - 3);
  const double cx = d.ox - d.p.Num("dx", 0), cy = d.oy - r - 1;
  const Colour skin = d.Col("skin", "#f1c7a0"), hair = d.Col("hair", "#2c2430"), band = d.Col("trim", "#e23b4e");
  // The band's tails behind the head.
  if (d.p.number.count("tails")) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx + r - 1, cy - r * 0.3);
    cairo_curve_to(cr, cx + r + 4, cy - r * 0.2, cx + r + 6, cy + 2, d.w - 1, cy + r * 0.6);
    cairo_line_to(cr, d.w - 2, cy + r * 0.2);
    cairo_curve_to(cr, cx + r + 3, cy - 1, cx + r + 2, cy - r * 0.5, cx + r - 1, cy - r * 0.55);
    cairo_close_path(cr);
    d.c.Source(band.Darker(0.2));
    cairo_fill_preserve(cr);
    d.Outline(1);
  }
  // Neck.
  cairo_rectangle(cr, d.ox - 2, cy + r * 0.5, 4, d.oy - (cy + r * 0.5) + 1);
  d.c.Source(skin.Darker(0.2));
  cairo_fill(cr);
  // Face.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  d.c.RadialGradient(cx - r * 0.35, cy - r * 0.2, 1, r * 1.2, {{0, skin.Lighter(0.2)}, {1, skin.Darker(0.25)}});
  cairo_fill_preserve(cr);
  d.Outline();
  // Hair: the back and the top of the head, from the nape over the crown
  // to the brow.
  cairo_new_path(cr);
  cairo_arc_negative(cr, cx, cy, r + 0.6, M_PI * 0.28, -M_PI * 0.95);
  cairo_curve_to(cr, cx - r * 0.5, cy - r * 0.35, cx + r * 0.1, cy - r * 0.45, cx + r * 0.15, cy + r * 0.15);
  cairo_curve_to(cr, cx + r * 0.45, cy + r * 0.35, cx + r * 0.6, cy + r * 0.55, cx + r * 0.82, cy + r * 0.62);
  cairo_close_path(cr);
  d.c.LinearGradient(cx + r, cy - r, cx - r, cy + r, {{0, hair.Lighter(0.25)}, {1, hair.Darker(0.3)}});
  cairo_fill_preserve(cr);
  d.Outline(1);
  if (d.p.number.count("tails")) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r + 0.3, M_PI * 1.28, M_PI * 1.95);
    d.c.Source(band);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  }
  // The eye and a brow.
  const double ex = cx - r * 0.45, ey = cy + r * 0.05;
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, ex, ey);
  cairo_scale(cr, 0.8, 1.15);
  cairo_arc(cr, 0, 0, 1.5, 0, 2 * M_PI);
  cairo_restore(cr);
  d.c.Source(d.ink);
  cairo_fill(cr);
  cairo_rectangle(cr, ex - 0.5, ey - 1.2, 0.8, 0.8);
  d.c.Source(Colour{1, 1, 1, 0.9});
  cairo_fill(cr);
  cairo_move_to(cr, ex + 2, ey - 3.2);
  cairo_line_to(cr, ex - 1.8, ey - 2.6);
  d.c.Source(hair.Darker(0.3));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  return true;
}

// The hips: a short skirt of the tunic with the belt's end.
bool Pelvis(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour fill = d.Col("fill", "#4b6fa8"), trim = d.Col("trim", "#ffd36b");
  d.c.RoundedRect(1, 1, d.w - 2, d.h - 2, 3);
  d.c.VerticalGradient(1, d.h - 1, {{0, fill.Lighter(0.1)}, {1, fill.Darker(0.35)}});
  cairo_fill_preserve(cr);
  d.Outline();
  cairo_rectangle(cr, 2, d.h - 3.5, d.w - 4, 1.5);
  d.c.Source(trim.WithAlpha(0.8));
  cairo_fill(cr);
  return true;
}

// A sword held at its grip (the pivot): the blade runs down from the guard
// to the point, steel with a bright edge.
bool Sword(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour steel = d.Col("blade", "#9fb2cc"), gold = d.Col("trim", "#ffd36b"), grip = d.Col("grip", "#3a2a22");
  const double bw = d.p.Num("blade", 5), guardY = d.oy + 4;
  // Pommel and grip.
  cairo_new_path(cr);
  cairo_arc(cr, d.ox, d.oy - 4, 2, 0, 2 * M_PI);
  d.c.Source(gold);
  cairo_fill_preserve(cr);
  d.Outline(1);
  cairo_rectangle(cr, d.ox - 1.5, d.oy - 3, 3, 7);
  d.c.Source(grip);
  cairo_fill_preserve(cr);
  d.Outline(1);
  // Blade.
  cairo_new_path(cr);
  cairo_move_to(cr, d.ox - bw / 2, guardY + 1);
  cairo_line_to(cr, d.ox - bw / 2, d.h - bw - 1);
  cairo_line_to(cr, d.ox, d.h - 1);
  cairo_line_to(cr, d.ox + bw / 2, d.h - bw - 1);
  cairo_line_to(cr, d.ox + bw / 2, guardY + 1);
  cairo_close_path(cr);
  d.c.LinearGradient(d.ox + bw / 2, 0, d.ox - bw / 2, 0,
                     {{0, steel.Lighter(0.6)}, {0.5, steel.Lighter(0.15)}, {0.51, steel.Darker(0.15)}, {1, steel.Darker(0.4)}});
  cairo_fill_preserve(cr);
  d.Outline(1);
  // Guard.
  d.c.RoundedRect(d.ox - bw / 2 - 3, guardY - 1, bw + 6, 3, 1.2);
  d.c.VerticalGradient(guardY - 1, guardY + 2, {{0, gold.Lighter(0.4)}, {1, gold.Darker(0.3)}});
  cairo_fill_preserve(cr);
  d.Outline(1);
  return true;
}

// A staff held near its middle (the pivot): a long shaft with a glowing gem
// at the lower end and a cap at the upper one.
bool Staff(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour wood = d.Col("fill", "#6b4a2f"), gem = d.Col("gem", "#8a62ff"), trim = d.Col("trim", "#ffd36b");
  const double gemR = d.p.Num("gem", 4);
  cairo_rectangle(cr, d.ox - 1.5, 2, 3, d.h - 4 - gemR * 2);
  d.Shade(wood, d.ox - 1.5, d.ox + 1.5);
  cairo_fill_preserve(cr);
  d.Outline(1);
  const double gy = d.h - 1 - gemR - 1;
  d.c.RadialGradient(d.ox, gy, 0, gemR * 2.2, {{0, gem.Lighter(0.6).WithAlpha(0.8)}, {1, gem.WithAlpha(0)}});
  cairo_paint(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, d.ox, gy - gemR - 1);
  cairo_line_to(cr, d.ox + gemR, gy);
  cairo_line_to(cr, d.ox, gy + gemR + 1);
  cairo_line_to(cr, d.ox - gemR, gy);
  cairo_close_path(cr);
  d.c.LinearGradient(d.ox + gemR, gy - gemR, d.ox - gemR, gy + gemR, {{0, gem.Lighter(0.5)}, {1, gem.Darker(0.3)}});
  cairo_fill_preserve(cr);
  d.Outline(1);
  d.c.RoundedRect(d.ox - 2.5, gy - gemR - 4, 5, 3, 1);
  d.c.Source(trim);
  cairo_fill_preserve(cr);
  d.Outline(1);
  d.c.RoundedRect(d.ox - 2.5, 1, 5, 3, 1);
  d.c.Source(trim);
  cairo_fill_preserve(cr);
  d.Outline(1);
  return true;
}

// The beast's body, facing left: a heavy hunched back with spines and a
// pale belly; the pivot is its middle.
bool BeastBody(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour hide = d.Col("fill", "#51306b"), belly = d.Col("belly", "#b58fc4"), spine = d.Col("spine", "#ffd36b");
  const double cx = d.w / 2, cy = d.h * 0.58, rx = d.w / 2 - 2, ry = d.h * 0.36;
  Random rnd("beast-body");
  for (int i = 0; i < 5; i++) {
    const double a = M_PI * (1.15 + 0.17 * i), bx = cx - rx * 0.92 * std::cos(a), by = cy + ry * 0.92 * std::sin(a);
    cairo_new_path(cr);
    cairo_move_to(cr, bx + 3, by + 2);
    cairo_line_to(cr, bx - std::cos(a) * 7 + 2, by + std::sin(a) * 9 - rnd.Range(0, 2));
    cairo_line_to(cr, bx - 3, by + 2);
    cairo_close_path(cr);
    d.c.Source(spine.Darker(0.1));
    cairo_fill_preserve(cr);
    d.Outline(1);
  }
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  d.c.RadialGradient(cx - rx * 0.2, cy - ry * 0.5, 2, rx * 1.1, {{0, hide.Lighter(0.3)}, {1, hide.Darker(0.35)}});
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, cx - 2, cy + ry * 0.75);
  cairo_scale(cr, rx * 0.8, ry * 0.45);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  d.c.VerticalGradient(cy, cy + ry, {{0, belly.WithAlpha(0.2)}, {1, belly}});
  cairo_fill(cr);
  cairo_restore(cr);
  d.Outline(1.4);
  return true;
}

// The beast's head, facing left: a horn ahead, a glowing eye, a jaw with
// teeth; the pivot is the neck at its right.
bool BeastHead(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour hide = d.Col("fill", "#51306b"), horn = d.Col("horn", "#e8dcc0"), eye = d.Col("eye", "#f2703a");
  const double cx = d.w * 0.52, cy = d.h * 0.55;
  // Horn.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 2, cy - d.h * 0.25);
  cairo_curve_to(cr, cx - d.w * 0.3, cy - d.h * 0.45, 3, cy - d.h * 0.4, 1, cy - d.h * 0.5);
  cairo_curve_to(cr, 6, cy - d.h * 0.2, cx - d.w * 0.25, cy - d.h * 0.1, cx - 5, cy - d.h * 0.05);
  cairo_close_path(cr);
  d.c.LinearGradient(cx, cy, 0, cy - d.h * 0.5, {{0, horn.Darker(0.25)}, {1, horn.Lighter(0.3)}});
  cairo_fill_preserve(cr);
  d.Outline(1);
  // Skull and snout.
  cairo_new_path(cr);
  cairo_move_to(cr, d.w - 2, cy - d.h * 0.2);
  cairo_curve_to(cr, cx + 2, cy - d.h * 0.45, 6, cy - d.h * 0.3, 3, cy + d.h * 0.05);
  cairo_curve_to(cr, 2, cy + d.h * 0.2, cx - 4, cy + d.h * 0.22, cx + 2, cy + d.h * 0.3);
  cairo_curve_to(cr, cx + 8, cy + d.h * 0.36, d.w - 3, cy + d.h * 0.25, d.w - 2, cy - d.h * 0.2);
  cairo_close_path(cr);
  d.c.RadialGradient(cx - 3, cy - d.h * 0.15, 1, d.w * 0.6, {{0, hide.Lighter(0.35)}, {1, hide.Darker(0.35)}});
  cairo_fill_preserve(cr);
  d.Outline(1.3);
  // Teeth along the mouth.
  for (int i = 0; i < 4; i++) {
    const double tx = cx - 1 - i * (d.w * 0.09), ty = cy + d.h * 0.16 - i * 0.6;
    cairo_new_path(cr);
    cairo_move_to(cr, tx + 1.5, ty);
    cairo_line_to(cr, tx, ty + 3);
    cairo_line_to(cr, tx - 1.5, ty);
    cairo_close_path(cr);
    d.c.Source(horn.Lighter(0.2));
    cairo_fill(cr);
  }
  // The eye glows.
  const double ex = cx - d.w * 0.12, ey = cy - d.h * 0.12;
  d.c.RadialGradient(ex, ey, 0, 5, {{0, eye.Lighter(0.5)}, {0.5, eye.WithAlpha(0.6)}, {1, eye.WithAlpha(0)}});
  cairo_arc(cr, ex, ey, 5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, ex, ey, 1.6, 0, 2 * M_PI);
  d.c.Source(Colour{1, 0.95, 0.8, 1});
  cairo_fill(cr);
  return true;
}

// A beast's leg: a thick thigh narrowing to a foot clawed forward (left).
bool BeastLeg(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour hide = d.Col("fill", "#51306b"), claw = d.Col("claw", "#e8dcc0");
  const double top = d.p.Num("top", d.w - 2), bottom = d.p.Num("bottom", top * 0.5);
  for (int i = 0; i < 3; i++) {
    const double cx = d.ox + bottom / 2 - i * bottom / 2 - 2;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 1.5, d.h - 5);
    cairo_line_to(cr, cx - 2.5, d.h - 1);
    cairo_line_to(cr, cx - 1.5, d.h - 5);
    cairo_close_path(cr);
    d.c.Source(claw);
    cairo_fill_preserve(cr);
    d.Outline(0.8);
  }
  Capsule(cr, d.ox, d.oy + top / 2 - 1, d.h - 3 - bottom / 2, top, bottom);
  d.Shade(hide, d.ox - top / 2, d.ox + top / 2);
  cairo_fill_preserve(cr);
  d.Outline(1.2);
  return true;
}

// The beast's tail, hanging from the pivot and curling back (right) at its
// tip.
bool Tail(const Pen& d) {
  cairo_t* cr = d.cr;
  const Colour hide = d.Col("fill", "#51306b"), spine = d.Col("spine", "#ffd36b");
  cairo_new_path(cr);
  cairo_move_to(cr, d.ox + 4, d.oy);
  cairo_curve_to(cr, d.ox + 5, d.h * 0.5, d.ox + 2, d.h * 0.8, 2, d.h - 2);
  cairo_curve_to(cr, d.ox - 1, d.h * 0.75, d.ox - 4, d.h * 0.45, d.ox - 4, d.oy);
  cairo_close_path(cr);
  d.Shade(hide, d.ox - 5, d.ox + 5);
  cairo_fill_preserve(cr);
  d.Outline(1.2);
  cairo_new_path(cr);
  cairo_arc(cr, 3, d.h - 3, 2, 0, 2 * M_PI);
  d.c.Source(spine);
  cairo_fill_preserve(cr);
  d.Outline(0.8);
  return true;
}

}  // namespace

Colour PartPicture::Col(const std::string& role, const Colour& fallback) const {
  auto it = colour.find(role);
  return it == colour.end() ? fallback : it->second;
}

double PartPicture::Num(const std::string& key, double fallback) const {
  auto it = number.find(key);
  return it == number.end() ? fallback : it->second;
}

bool RigPart_Paint(const PartPicture& p, Canvas* canvas, std::string* error) {
  static const std::map<std::string, bool (*)(const Pen&)> kPainters = {
      {"limb", Limb},           {"torso", Torso},         {"head", Head}, {"pelvis", Pelvis},     {"sword", Sword},
      {"staff", Staff},         {"beastBody", BeastBody}, {"beastHead", BeastHead}, {"beastLeg", BeastLeg},
      {"tail", Tail}};
  auto it = kPainters.find(p.painter);
  if (it == kPainters.end()) return *error = "unknown part painter " + p.painter, false;
  Colour ink;
  Colour_Parse("#10121c", &ink);
  Pen pen{p, *canvas, canvas->cr(), double(p.width), double(p.height), p.originX + 0.5, double(p.originY), p.Col("ink", ink)};
  return it->second(pen);
}

}  // namespace content

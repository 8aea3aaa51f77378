// Part drawing: each part one deformed sprite quad about its pivot, mirrored
// and scaled with its rig, with an optional motion blur of fading ghosts;
// and the outlines the editors draw.
#include <cmath>

#include "Rig/Rig_Common.h"

using namespace cvx;
using namespace game;

namespace {

struct Quad {
  double x[4], y[4];
};

// The four corners of a sprite's box about a point: extents (left, right,
// top, bottom) already scaled, per-corner scales, angle a (second axis a - 90).
Quad Corners(CObjInstance** self, CObjInstance** other, double px, double py, const double ext[4], const double sc[8],
             double a) {
  Quad q;
  for (int k = 0; k < 4; ++k) {
    const double h = (k % 2 == 0 ? ext[0] : ext[1]) * sc[2 * k];
    const double v = (k < 2 ? ext[2] : ext[3]) * sc[2 * k + 1];
    q.x[k] = px + (rig::LenX(self, other, h, a) + rig::LenX(self, other, v, a - 90));
    q.y[k] = py + (rig::LenY(self, other, h, a) + rig::LenY(self, other, v, a - 90));
  }
  return q;
}

// The sprite's extents about its origin: left, right, top, bottom.
void Extents(CObjInstance** self, CObjInstance** other, const ScriptValue& sprite, double ext[4]) {
  ext[0] = -Num(Builtin(self, other, vxf_sprite_get_xoffset, sprite));
  ext[1] = ext[0] + Num(Builtin(self, other, vxf_sprite_get_width, sprite));
  ext[2] = -Num(Builtin(self, other, vxf_sprite_get_yoffset, sprite));
  ext[3] = ext[2] + Num(Builtin(self, other, vxf_sprite_get_height, sprite));
}

// The part's deformed quad at angle a, corners moved by (dx, dy); false when
// the part has no image.
bool PartQuad(CObjInstance** self, CObjInstance** other, CObjInstance* part, double f, double s, double a, double dx,
              double dy, Quad* q) {
  if (!Gt(Slot(part, instance::Sprite), 0.5)) return false;
  static const int32_t kDrawScales[8] = {instance::DrawScaleX1, instance::DrawScaleY1, instance::DrawScaleX2,
                                         instance::DrawScaleY2, instance::DrawScaleX3, instance::DrawScaleY3,
                                         instance::DrawScaleX4, instance::DrawScaleY4};
  double ext[4], sc[8];
  Extents(self, other, Slot(part, instance::Sprite), ext);
  ext[0] *= s * f, ext[1] *= s * f, ext[2] *= s, ext[3] *= s;
  for (int i = 0; i < 8; ++i) sc[i] = Num(Slot(part, kDrawScales[i]));
  *q = Corners(self, other, Num(Slot(part, instance::CurrentPosX)) + dx, Num(Slot(part, instance::CurrentPosY)) + dy,
               ext, sc, a);
  return true;
}

void DrawQuad(CObjInstance** self, CObjInstance** other, CObjInstance* part, const Quad& q, double alpha) {
  Call(cvx_Script_draw_sprite_quad, self, other, Slot(part, instance::Sprite), Slot(part, instance::AnimInd), q.x[0],
       q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], Var(part, vxv_image_blend), alpha,
       Slot(part, instance::ScaleAccuracy));
}

void Lines(CObjInstance** self, CObjInstance** other, const Quad& q, const ScriptValue* width, double colour) {
  static const int kEdges[4][2] = {{0, 1}, {0, 2}, {3, 1}, {3, 2}};
  for (const auto& e : kEdges) {
    if (width)
      Builtin(self, other, vxf_draw_line_width_colour, q.x[e[0]], q.y[e[0]], q.x[e[1]], q.y[e[1]], *width, colour, colour);
    else
      Builtin(self, other, vxf_draw_line_colour, q.x[e[0]], q.y[e[0]], q.x[e[1]], q.y[e[1]], colour, colour);
  }
}

}  // namespace

// draw_parts(), as the part: its quad, after its motion blur; 0 and nothing
// drawn when its rig is gone.
CVX_SCRIPT(draw_parts) {
  CObjInstance* me = *self;
  Tgt root = Slot(me, instance::Root);
  if (!Exists(self, other, root)) return Return(res, 0);
  const double f = Num(SlotOf(root, instance::Frip)), s = Num(SlotOf(root, instance::DollScale));
  const double angle = me->imageAngle;
  Quad q;
  if (!PartQuad(self, other, me, f, s, angle * f, 0, 0, &q)) return res;
  const double alpha = me->imageAlpha;
  if (Gt(Slot(me, instance::Blur), 0.5)) {
    const double d = rig::PointDistance(self, other, me->x, me->y, me->xprevious, me->yprevious);
    const double dir = rig::PointDirection(self, other, me->x, me->y, me->xprevious, me->yprevious);
    const double speed = Num(Slot(me, instance::AngleSpeed));
    double t = std::fabs(speed), r = -speed;
    if (Lt(d, 32) && (Gt(d, 1) || Gt(t, 1))) {
      t /= 2, r /= 2;
      const double n = Gt(d, t) ? d : t;
      const double dx = Gt(d, 0) ? rig::LenX(self, other, d / n, dir) : 0;
      const double dy = Gt(d, 0) ? rig::LenY(self, other, d / n, dir) : 0;
      const double da = (r / n) * 2;
      for (double c = n; Gt(c, 0); c -= 1) {
        Quad g;
        PartQuad(self, other, me, f, s, (angle + da * c) * f, c * dx, c * dy, &g);
        DrawQuad(self, other, me, g, alpha / n);
      }
    }
  }
  DrawQuad(self, other, me, q, alpha);
  return res;
}

// draw_parts_outline(highlighted), as the part: the edges of its quad, faint
// green, or red when highlighted; the draw alpha back at 1.
CVX_SCRIPT(draw_parts_outline) {
  CObjInstance* me = *self;
  Tgt root = Slot(me, instance::Root);
  Quad q;
  // A part whose rig is gone has no facing or scale to draw with.
  const bool drawn = Exists(self, other, root) &&
                     PartQuad(self, other, me, Num(SlotOf(root, instance::Frip)), Num(SlotOf(root, instance::DollScale)),
                              me->imageAngle * Num(SlotOf(root, instance::Frip)), 0, 0, &q);
  const bool highlighted = Gt(Argument(argc, args, 0), 0.5);
  Builtin(self, other, vxf_draw_set_alpha, highlighted ? 0.75 : 0.1);
  if (drawn) Lines(self, other, q, nullptr, highlighted ? 255 : 32768);
  Builtin(self, other, vxf_draw_set_alpha, 1);
  return res;
}

// draw_sprite_outline(colour, width): the edges of the calling instance's
// rotated and scaled sprite box.
CVX_SCRIPT(draw_sprite_outline) {
  CObjInstance* me = *self;
  double ext[4];
  Extents(self, other, Var(me, vxv_sprite_index), ext);
  ext[0] *= me->imageXscale, ext[1] *= me->imageXscale, ext[2] *= me->imageYscale, ext[3] *= me->imageYscale;
  const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  Quad q = Corners(self, other, me->x, me->y, ext, ones, me->imageAngle);
  Local width = Argument(argc, args, 1);
  Lines(self, other, q, &width.Value(), Num(Argument(argc, args, 0)));
  return res;
}

// The part's Draw event: its shader, its rig's filtering, the multi-texture
// layers when that shader is chosen, the part, then filtering on and the
// shader reset.
CVX_EVENT(objParts, Draw, 0) {
  CObjInstance* me = *self;
  Builtin(self, other, vxf_shader_set, Slot(me, instance::UseShader));
  for (With w(self, other, Slot(me, instance::Root)); w; w.Next())
    Builtin(self, other, vxf_texture_set_interpolation, Slot(*self, instance::DrawInterpolation));
  if (ToInt(Slot(me, instance::UseShader)) == shader::shMultiTexture) {
    Builtin(self, other, vxf_texture_set_stage, Slot(me, instance::Loc_ext_color0), Slot(me, instance::ExtColor0Tex));
    Builtin(self, other, vxf_texture_set_stage, Slot(me, instance::Loc_ext_color1), Slot(me, instance::ExtColor1Tex));
    Builtin(self, other, vxf_texture_set_stage, Slot(me, instance::Loc_ext_color2), Slot(me, instance::ExtColor2Tex));
    Builtin(self, other, vxf_texture_set_stage, Slot(me, instance::Loc_ext_alpha0), Slot(me, instance::ExtAlpha0Tex));
  }
  Call(cvx_Script_draw_parts, self, other);
  Builtin(self, other, vxf_texture_set_interpolation, 1);
  Builtin(self, other, vxf_shader_reset);
}

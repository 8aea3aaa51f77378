// The ready-made 3D shapes, built with the 3D primitive builder so that a
// recording takes them like any primitive.
#include <cmath>

#include "Graphics/Graphics_3D.h"
#include "Graphics_API/Graphics_API_Batch.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Serves as a position and as a direction alike.
struct P {
  float x, y, z;
};

P Sub(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P Cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back as zero instead of dividing by zero, which happens for shapes with no
// extent.
P Unit(P a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 0 ? P{a.x / l, a.y / l, a.z / l} : P{0, 0, 0};
}

// Fewer than 3 steps cannot enclose an area, and the upper limit of 128 bounds the number of
// vertices.
int Steps(int steps) { return steps < 3 ? 3 : steps > 128 ? 128 : steps; }

void Vertex(P p, P n, float u, float v) { D3D_VertexNormalTexture(p.x, p.y, p.z, n.x, n.y, n.z, u, v); }

// Triangle (a, b, c) wound clockwise seen from the side n points to: for
// this layer's left-handed views that is when (b - a) x (c - a) points
// along n.
void Triangle(P a, P b, P c, P na, P nb, P nc, const float uv[6], P n) {
  // Swapping b and c reverses the winding, and each takes its normal and texture coordinates
  // along. For a (0,0,0), b (1,0,0), c (0,1,0) the cross product is (0,0,1): with n pointing up
  // the order stays a, b, c, with n pointing down it becomes a, c, b. This lets callers list
  // corners without caring about mirrored boxes.
  if (Dot(Cross(Sub(b, a), Sub(c, a)), n) >= 0) {
    Vertex(a, na, uv[0], uv[1]);
    Vertex(b, nb, uv[2], uv[3]);
    Vertex(c, nc, uv[4], uv[5]);
  } else {
    Vertex(a, na, uv[0], uv[1]);
    Vertex(c, nc, uv[4], uv[5]);
    Vertex(b, nb, uv[2], uv[3]);
  }
}

// A flat quad a, b, c, d (in order round it) facing n, with texture
// coordinates (0, 0) at a to (hr, vr) at c.
void Quad(P a, P b, P c, P d, P n, float hr, float vr) {
  // Both triangles share the diagonal from a to c, so the texture coordinates agree along it.
  const float t1[6] = {0, 0, hr, 0, hr, vr};
  const float t2[6] = {0, 0, hr, vr, 0, vr};
  Triangle(a, b, c, n, n, n, t1, n);
  Triangle(a, c, d, n, n, n, t2, n);
}
}  // namespace

void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                   float hrepeat, float vrepeat) {
  D3D_PrimitiveBegin(PRIM_TRIANGLELIST, texture);
  // The corners may come in any order, and the signs keep the normals pointing out of the box.
  // With x1 = 10 and x2 = 0, sx is -1, so the side at x = 0 faces towards negative x.
  const float sx = x2 >= x1 ? 1.0f : -1.0f, sy = y2 >= y1 ? 1.0f : -1.0f, sz = z2 >= z1 ? 1.0f : -1.0f;
  // Sides: texture across the side, down from the top (z2) to the bottom.
  Quad({x1, y1, z2}, {x2, y1, z2}, {x2, y1, z1}, {x1, y1, z1}, {0, -sy, 0}, hrepeat, vrepeat);
  Quad({x2, y1, z2}, {x2, y2, z2}, {x2, y2, z1}, {x2, y1, z1}, {sx, 0, 0}, hrepeat, vrepeat);
  Quad({x2, y2, z2}, {x1, y2, z2}, {x1, y2, z1}, {x2, y2, z1}, {0, sy, 0}, hrepeat, vrepeat);
  Quad({x1, y2, z2}, {x1, y1, z2}, {x1, y1, z1}, {x1, y2, z1}, {-sx, 0, 0}, hrepeat, vrepeat);
  Quad({x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}, {0, 0, sz}, hrepeat, vrepeat);
  Quad({x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}, {x1, y1, z1}, {0, 0, -sz}, hrepeat, vrepeat);
  D3D_PrimitiveEnd();
}

namespace {
// The side of a cylinder (top radius factor 1) or cone (0), and its caps.
void Round(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture, float hrepeat,
           float vrepeat, bool closed, int steps, float topFactor) {
  steps = Steps(steps);
  // The radii keep their sign: rx is negative when x2 is less than x1, which the normals below
  // have to allow for.
  const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
  const float rx = (x2 - x1) * 0.5f, ry = (y2 - y1) * 0.5f;
  const float up = z2 >= z1 ? 1.0f : -1.0f;
  D3D_PrimitiveBegin(PRIM_TRIANGLELIST, texture);
  for (int i = 0; i < steps; ++i) {
    // The end angle uses the same formula as the next step's start angle, so neighbouring segments
    // meet at identical points without gaps.
    const double a0 = 2 * kPi * i / steps, a1 = 2 * kPi * (i + 1) / steps;
    const float c0 = static_cast<float>(std::cos(a0)), s0 = static_cast<float>(std::sin(a0));
    const float c1 = static_cast<float>(std::cos(a1)), s1 = static_cast<float>(std::sin(a1));
    const P b0{cx + rx * c0, cy + ry * s0, z1}, b1{cx + rx * c1, cy + ry * s1, z1};
    // With topFactor 0 both upper points fall on the axis at (cx, cy, z2), the tip of the cone.
    const P t0{cx + rx * c0 * topFactor, cy + ry * s0 * topFactor, z2};
    const P t1{cx + rx * c1 * topFactor, cy + ry * s1 * topFactor, z2};
    // Normals outwards (tilted up along a cone's slope).
    const float lift = topFactor < 1.0f ? (std::fabs(rx) + std::fabs(ry)) * 0.5f / (std::fabs(z2 - z1) + 1e-6f) : 0;
    // The sign factors match the signed radii, so the normal points away from the axis on mirrored
    // boxes too. For a cone of radius 10 and height 20 lift is 0.5, and the small constant in its
    // divisor covers a cone of no height.
    const P n0 = Unit({c0 * (rx >= 0 ? 1 : -1), s0 * (ry >= 0 ? 1 : -1), lift * up});
    const P n1 = Unit({c1 * (rx >= 0 ? 1 : -1), s1 * (ry >= 0 ? 1 : -1), lift * up});
    // The direction halfway between the two edge normals decides the winding of the whole segment.
    const P mid = Unit({n0.x + n1.x, n0.y + n1.y, n0.z + n1.z});
    const float u0 = hrepeat * i / steps, u1 = hrepeat * (i + 1) / steps;
    const float q1[6] = {u0, 0, u1, 0, u1, vrepeat};
    const float q2[6] = {u0, 0, u1, vrepeat, u0, vrepeat};
    if (topFactor > 0) {
      Triangle(t0, t1, b1, n0, n1, n1, q1, mid);
      Triangle(t0, b1, b0, n0, n1, n0, q2, mid);
    } else {
      // The tip is a single point shared by the segment, so it takes the middle of the segment's
      // texture range. With hrepeat 1 and 4 steps, the first segment runs from 0 to 0.25 and its
      // tip gets 0.125.
      const float apex[6] = {(u0 + u1) * 0.5f, 0, u1, vrepeat, u0, vrepeat};
      Triangle(t0, b1, b0, mid, n1, n0, apex, mid);
    }
    if (!closed) continue;
    // The caps map the circle into the texture: the axis lies at its middle, and the rim point at
    // angle 0 gets (hrepeat, vrepeat / 2).
    const float tb[6] = {0.5f * hrepeat, 0.5f * vrepeat, (c0 + 1) * 0.5f * hrepeat, (s0 + 1) * 0.5f * vrepeat,
                         (c1 + 1) * 0.5f * hrepeat, (s1 + 1) * 0.5f * vrepeat};
    const P down{0, 0, -up}, top{0, 0, up};
    Triangle({cx, cy, z1}, b0, b1, down, down, down, tb, down);
    // A cone has no upper cap, since t0 and t1 coincide there.
    if (topFactor > 0) Triangle({cx, cy, z2}, t0, t1, top, top, top, tb, top);
  }
  D3D_PrimitiveEnd();
}
}  // namespace

void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                      float hrepeat, float vrepeat, bool closed, int steps) {
  Round(x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, closed, steps, 1.0f);
}

void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                  float hrepeat, float vrepeat, bool closed, int steps) {
  Round(x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, closed, steps, 0.0f);
}

void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                       float hrepeat, float vrepeat, int steps) {
  steps = Steps(steps);
  // Half as many rings as steps, rounded up: 24 steps give 12 rings, 5 give 3. As steps is at
  // least 3, there are at least 2 rings, so the rings at the two poles are distinct.
  const int rings = (steps + 1) / 2;
  const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f, cz = (z1 + z2) * 0.5f;
  const float rx = (x2 - x1) * 0.5f, ry = (y2 - y1) * 0.5f, rz = (z2 - z1) * 0.5f;
  // Gives the position and normal at step i of ring edge j. A radius of 0 contributes 0 to the
  // normal instead of being divided by.
  auto at = [&](int i, int j, P* p, P* n) {
    const double a = 2 * kPi * i / steps, b = kPi * j / rings;  // b from the top (0) to the bottom (pi)
    const float ux = static_cast<float>(std::cos(a) * std::sin(b)), uy = static_cast<float>(std::sin(a) * std::sin(b));
    const float uz = static_cast<float>(std::cos(b));
    *p = {cx + rx * ux, cy + ry * uy, cz + rz * uz};
    // The ellipsoid's normal: the unit sphere's scaled by the inverse radii.
    *n = Unit({rx != 0 ? ux / rx : 0, ry != 0 ? uy / ry : 0, rz != 0 ? uz / rz : 0});
    if (rx * ry * rz < 0) *n = {-n->x, -n->y, -n->z};
  };
  D3D_PrimitiveBegin(PRIM_TRIANGLELIST, texture);
  for (int j = 0; j < rings; ++j) {
    for (int i = 0; i < steps; ++i) {
      P p00, p10, p01, p11, n00, n10, n01, n11;
      at(i, j, &p00, &n00);
      at(i + 1, j, &p10, &n10);
      at(i, j + 1, &p01, &n01);
      at(i + 1, j + 1, &p11, &n11);
      const float u0 = hrepeat * i / steps, u1 = hrepeat * (i + 1) / steps;
      const float v0 = vrepeat * j / rings, v1 = vrepeat * (j + 1) / rings;
      // The normals of two opposite corners give one facing for both triangles of the cell.
      const P face = Unit({n00.x + n11.x, n00.y + n11.y, n00.z + n11.z});
      const float q1[6] = {u0, v0, u1, v0, u1, v1};
      const float q2[6] = {u0, v0, u1, v1, u0, v1};
      // At the top pole p00 and p10 coincide, and at the bottom pole p01 and p11 do, so the
      // triangle that would have no area is left out. With 24 steps this leaves 11 * 24 * 2 = 528
      // triangles.
      if (j > 0) Triangle(p00, p10, p11, n00, n10, n11, q1, face);
      if (j < rings - 1) Triangle(p00, p11, p01, n00, n11, n01, q2, face);
    }
  }
  D3D_PrimitiveEnd();
}

void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                  float hrepeat, float vrepeat) {
  // Facing the left of the direction from the first corner to the second.
  const P n = Unit({y2 - y1, x1 - x2, 0});
  D3D_PrimitiveBegin(PRIM_TRIANGLELIST, texture);
  // The texture starts at the first corner's z2 edge and runs to the second corner's z1 edge. The
  // wall stands upright, since both ends of each vertical edge share x and y.
  Quad({x1, y1, z2}, {x2, y2, z2}, {x2, y2, z1}, {x1, y1, z1}, n, hrepeat, vrepeat);
  D3D_PrimitiveEnd();
}

void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, TextureArgument texture,
                   float hrepeat, float vrepeat) {
  // The height changes along y only: the edge at y1 lies at z1 and the edge at y2 at z2, so
  // different heights make a ramp.
  const P a{x1, y1, z1}, b{x2, y1, z1}, c{x2, y2, z2}, d{x1, y2, z2};
  // For a ramp from (0,0,0) to (10,10,10) the edges are (10,0,0) and (0,10,10), whose cross
  // product (0,-100,100) already points up. Exchanging x1 and x2 turns it downwards, and the next
  // line flips it back.
  P n = Unit(Cross(Sub(b, a), Sub(d, a)));
  if (n.z < 0) n = {-n.x, -n.y, -n.z};  // facing up
  D3D_PrimitiveBegin(PRIM_TRIANGLELIST, texture);
  Quad(a, b, c, d, n, hrepeat, vrepeat);
  D3D_PrimitiveEnd();
}

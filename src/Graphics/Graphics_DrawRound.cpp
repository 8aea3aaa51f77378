// Circles, ellipses and round rectangles, and the sine and cosine tables of
// the circle precision they are drawn with.
#include <cmath>
#include <utility>

#include "Graphics/Graphics_DrawInternal.h"

using namespace draw_internal;

namespace {
// The single-precision pi of the runtime's geometry.
constexpr double kPi = 3.1415927410125732;

// The tables are valid before start-up resets them.
const bool g_tablesReady = (Draw_ResetCirclePrecision(), true);
}  // namespace

void Draw_SetCirclePrecision(int32_t precision) {
  if (precision < 4) precision = 4;
  if (precision > DRAW_CIRCLE_PRECISION_MAX) precision = DRAW_CIRCLE_PRECISION_MAX;
  // Clears the two low bits, so 30 becomes 28. Round rectangles cut the table into four equal
  // quarters and need the multiple of 4; the lower clamp before this keeps the divisor below from
  // being 0.
  precision &= ~3;
  DrawState& draw = VX_OWN(Graphics_Draw);
  draw.circlePrecision = precision;
  // The end is inclusive: entry precision holds the full turn, so shapes can read point i + 1
  // after the last step without wrapping the index. Entries above it keep their old values and are
  // not read while this precision holds.
  for (int i = 0; i <= precision; ++i) {
    // The angle is rounded to a float before the cosine and sine are taken. At precision 24, i = 6
    // gives a quarter turn: cosine about 0, sine 1.
    const float angle = F((2.0 * i * kPi) / precision);
    draw.cosTable[i] = F(std::cos(static_cast<double>(angle)));
    draw.sinTable[i] = F(std::sin(static_cast<double>(angle)));
  }
}

void Draw_ResetCirclePrecision() { Draw_SetCirclePrecision(24); }

// --- Ellipses -------------------------------------------------------------------------------

void Draw_EllipseShape(float x1, float y1, float x2, float y2, uint32_t centreDeviceColour,
                       uint32_t edgeDeviceColour, bool outline) {
  const DrawState& s = Draw_State;
  const int P = s.circlePrecision;
  // The offset moves both corners alike, so it shifts the centre and leaves the radii alone: x 10
  // to 30 with offset 1 gives 11 to 31, centre 21, radius 10. The absolute value below lets the
  // corners come in either order.
  const double X1 = static_cast<double>(x1) + s.offsetX, Y1 = static_cast<double>(y1) + s.offsetY;
  const double X2 = static_cast<double>(x2) + s.offsetX, Y2 = static_cast<double>(y2) + s.offsetY;
  const double cx = (X1 + X2) * 0.5, cy = (Y1 + Y2) * 0.5;
  const double rx = std::fabs((X1 - X2) * 0.5), ry = std::fabs((Y1 - Y2) * 0.5);
  // Rim point i; with y pointing down they run clockwise from the right.
  auto rimX = [&](int i) { return s.cosTable[i] * rx + cx; };
  auto rimY = [&](int i) { return s.sinTable[i] * ry + cy; };
  if (outline) {
    // One point more than there are steps, since the last one closes the loop. The centre colour
    // plays no part in an outline.
    Vertex16* v = Reserve16(PRIM_LINESTRIP, P + 1);
    if (!v) return;
    for (int i = 0; i <= P; ++i) Put(v + i, rimX(i), rimY(i), edgeDeviceColour);
    return;
  }
  // One separate triangle per step, each repeating the centre, so precision 24 takes 72 vertices.
  // The colour blends from the centre to the rim.
  Vertex16* v = Reserve16(PRIM_TRIANGLELIST, 3 * P);
  if (!v) return;
  for (int i = 0; i < P; ++i, v += 3) {
    Put(v, cx, cy, centreDeviceColour);
    Put(v + 1, rimX(i), rimY(i), edgeDeviceColour);
    Put(v + 2, rimX(i + 1), rimY(i + 1), edgeDeviceColour);
  }
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
  Draw_EllipseShape(x1, y1, x2, y2, Draw_State.colour, Draw_State.colour, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                        bool outline) {
  Draw_EllipseShape(x1, y1, x2, y2, WithAlpha(centreColour), WithAlpha(edgeColour), outline);
}

namespace {
void Circle(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline) {
  const double dx = x, dy = y, dr = r;
  // Only the bounding box is worked out here; Draw_EllipseShape adds the position offset, and
  // adding it here too would shift the circle twice.
  Draw_EllipseShape(F(dx - dr), F(dy - dr), F(dx + dr), F(dy + dr), centre, edge, outline);
}
}  // namespace

void Draw_Circle(float x, float y, float r, bool outline) {
  Circle(x, y, r, Draw_State.colour, Draw_State.colour, outline);
}

void Draw_CircleColour(float x, float y, float r, uint32_t centreColour, uint32_t edgeColour, bool outline) {
  Circle(x, y, r, WithAlpha(centreColour), WithAlpha(edgeColour), outline);
}

// --- Round rectangles ------------------------------------------------------------------------

void Draw_RoundRectShape(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                         uint32_t centreDeviceColour, uint32_t edgeDeviceColour, bool outline) {
  const DrawState& s = Draw_State;
  const int P = s.circlePrecision;
  const double X1 = static_cast<double>(x1) + s.offsetX, Y1 = static_cast<double>(y1) + s.offsetY;
  const double X2 = static_cast<double>(x2) + s.offsetX, Y2 = static_cast<double>(y2) + s.offsetY;
  const double W = std::fabs(X2 - X1), H = std::fabs(Y2 - Y1);
  double rx = radiusX, ry = radiusY;
  // The radii act as full widths and heights of the corner ellipses, because they are halved
  // below. That is why the limit is the whole side and not half of it.
  if (rx > W) rx = W;
  if (ry > H) ry = H;
  const double cx = (X1 + X2) * 0.5, cy = (Y1 + Y2) * 0.5;
  // Distance from the middle to the arc centres. With W 100 and rx 20, hx is 40 and the arc
  // reaches 10 further, ending exactly on the edge at 50. With rx equal to W, hx is 0 and the left
  // and right arcs share a centre.
  const double hx = W * 0.5 - rx * 0.5, hy = H * 0.5 - ry * 0.5;
  // One centre, four arcs of P / 4 + 1 points and one closing point: 1 + 28 + 1 = 30 at precision
  // 24. A change to the arc loop has to keep this count.
  Vertex24* v = Reserve24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, P + 6);
  if (!v) return;
  Put(v, cx, cy, centreDeviceColour);
  int n = 1;
  // Four quarter arcs; the angle two arcs share appears at both corners,
  // which draws the straight edges between them.
  const double corners[4][2] = {{cx + hx, cy + hy}, {cx - hx, cy + hy}, {cx - hx, cy - hy}, {cx + hx, cy - hy}};
  // The corners stand in the order of the table's quarters: lower right first, where cosine and
  // sine are both positive with y pointing down, then lower left, upper left and upper right.
  const int quarter = P / 4;
  for (int arc = 0; arc < 4; ++arc)
    for (int i = arc * quarter; i <= (arc + 1) * quarter; ++i)
      Put(v + n++, corners[arc][0] + s.cosTable[i] * rx * 0.5, corners[arc][1] + s.sinTable[i] * ry * 0.5,
          edgeDeviceColour);
  // Here n is P + 5, the last reserved vertex; repeating the first rim point closes the shape.
  v[n] = v[1];
  if (outline) v[0] = v[1];  // the strip runs on the rim only
}

namespace {
void RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t centre, uint32_t edge,
               bool outline) {
  // Sorted first so that x2 and y2 are the right and bottom edges, the ones raised below.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A whole edge moves out by 0.01, so 20 becomes 20.01 while 20.5 stays. From 262144 up a float
  // is too coarse to hold the step and the edge keeps its value.
  if (IsWhole(x2)) x2 = F(x2 + kWholeRaise);
  if (IsWhole(y2)) y2 = F(y2 + kWholeRaise);
  Draw_RoundRectShape(x1, y1, x2, y2, radiusX, radiusY, centre, edge, outline);
}
}  // namespace

void Draw_RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, bool outline) {
  RoundRect(x1, y1, x2, y2, radiusX, radiusY, Draw_State.colour, Draw_State.colour, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                          uint32_t centreColour, uint32_t edgeColour, bool outline) {
  RoundRect(x1, y1, x2, y2, radiusX, radiusY, WithAlpha(centreColour), WithAlpha(edgeColour), outline);
}

/*
 * Keeps the current draw colour, alpha and position offset, and draws 2D shapes with them. Each
 * shape works out its corners, reserves vertices of a primitive kind in the batch and fills them
 * in; when the reservation fails, that primitive is skipped. Shapes without colour arguments use
 * the stored colour as it is, while given colours are first combined with the current alpha. The
 * larger shapes are put together from the smaller ones. Two helpers that change raw pixel data in
 * place stand apart from this state.
 */
#include "Graphics/Graphics_Draw.h"

#include <cmath>
#include <utility>

#include "Graphics/Graphics_3D.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_DrawInternal.h"
#include "Graphics/Graphics_DrawPrimitive.h"
#include "Graphics/Graphics_GUI.h"
#include "Graphics/Graphics_View.h"

using namespace draw_internal;

AreaState<DrawState, "Graphics"> Graphics_Draw;
AreaState<DrawnState, "Graphics"> Graphics_Drawn;

namespace {
// The writable view of the state. The drawing code reads through Draw_State, and Draw_SetAlpha
// relies on a write made here being visible there at once.
DrawState& draw = VX_OWN(Graphics_Draw);

// The device layer gets at this state through these callbacks: one stores the offsets that points
// and lines add, the other reports the alpha byte.
void InstallHooks() {
  Graphics_SetHook(&GraphicsHooks::setPositionOffsets, [](float x, float y) {
    draw.offsetX = x;
    draw.offsetY = y;
  });
  Graphics_SetHook(&GraphicsHooks::drawAlpha, [] { return static_cast<int>(Draw_State.alpha); });
}
// Wherever the draw state is linked in, the device layer sees it from the
// start, before any start-up step runs.
const bool g_hooksInstalled = (InstallHooks(), true);
}  // namespace

// Starts with opaque black. The alpha is held twice, as its own field and in the top byte of the
// colour, and both have to be set to match.
void Draw_Init() {
  InstallHooks();
  draw.colour = 0xFF000000u;
  draw.alpha = 255;
  Draw_ResetCirclePrecision();
}

void Draw_Reset() {
  // Clearing comes before Draw_Init, which would otherwise have its default colour and alpha wiped
  // again.
  draw = {};
  Draw_Init();
  VX_OWN(Graphics_Drawn) = {};
  Draw_PrimitiveReset();
  D3D_PrimitiveReset();
  Model3D_FreeAll();
  GUI_Reset();
  View_Reset();
}

// Red goes into the lowest byte: (255, 128, 0) gives 0x0080FF. Values outside 0 to 255 wrap to
// their low eight bits, so 256 counts as 0.
uint32_t Colour_FromRGB(int red, int green, int blue) {
  return (static_cast<uint32_t>(red) & 0xFFu) | ((static_cast<uint32_t>(green) & 0xFFu) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFFu) << 16);
}

// --- State -------------------------------------------------------------------------

void Draw_SetColour(uint32_t colour) { draw.colour = WithAlpha(colour); }

void Draw_SetAlpha(float alpha) {
  // The field is written first because the next line reads it back for the top byte of the colour.
  // An alpha byte of 128 turns 0xFF123456 into 0x80123456.
  draw.alpha = static_cast<int32_t>(Colour_AlphaToByte(alpha));
  draw.colour = (Draw_State.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(Draw_State.alpha) << 24);
}

uint32_t Draw_GetColour() {
  // Exchanges red and blue, since the stored colour has blue lowest and scripts have red lowest. A
  // stored 0xFF112233 is returned as 0xFF332211, with the alpha still in the top byte.
  const uint32_t c = Draw_State.colour;
  return (c & 0xFF000000u) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

float Draw_GetAlpha() { return static_cast<float>(Draw_State.alpha) / 255.0f; }

void Draw_Clear(uint32_t colour) { Graphics_Clear(colour, 1.0f, 0, CLEAR_ALL); }

// The alpha is merged in with an OR, so the top byte of colour has to be 0 for the given alpha to
// come out unchanged.
void Draw_ClearAlpha(uint32_t colour, float alpha) { Draw_Clear(colour | (Colour_AlphaToByte(alpha) << 24)); }

// --- Points and lines ------------------------------------------------------------------

namespace {
void Point(float x, float y, uint32_t deviceColour) {
  if (Vertex16* v = Reserve16(PRIM_POINTLIST, 1))
    Put(v, static_cast<double>(x) + Draw_State.offsetX, static_cast<double>(y) + Draw_State.offsetY, deviceColour);
}

void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
  Vertex16* v = Reserve16(PRIM_LINELIST, 2);
  if (!v) return;
  const double ox = Draw_State.offsetX, oy = Draw_State.offsetY;
  Put(v, x1 + ox, y1 + oy, c1);
  Put(v + 1, x2 + ox, y2 + oy, c2);
}

// The four corners of a line widened to width, as a fan.
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
  const double ex = static_cast<double>(x2) - x1, ey = static_cast<double>(y2) - y1;
  const float len = F(std::sqrt(ex * ex + ey * ey));
  if (len == 0.0f) return;
  const double ox = Draw_State.offsetX, oy = Draw_State.offsetY;
  const double X1 = x1 + ox, Y1 = y1 + oy, X2 = x2 + ox, Y2 = y2 + oy;
  const double half = static_cast<double>(width) * 0.5;
  // The direction scaled to half the width; turned by a right angle it leads from the line to its
  // edges. A line from (0,0) to (10,0) of width 4 gives dx = 2 and dy = 0, hence the corners
  // (0,2), (10,2), (10,-2) and (0,-2).
  const double dx = F((X2 - X1) * half / len), dy = F((Y2 - Y1) * half / len);
  Vertex16* v = Reserve16(PRIM_TRIANGLEFAN, 4);
  if (!v) return;
  Put(v, X1 - dy, Y1 + dx, c1);
  Put(v + 1, X2 - dy, Y2 + dx, c2);
  Put(v + 2, X2 + dy, Y2 - dx, c2);
  Put(v + 3, X1 + dy, Y1 - dx, c1);
}
}  // namespace

void Draw_Point(float x, float y) { Point(x, y, Draw_State.colour); }
void Draw_PointColour(float x, float y, uint32_t colour) { Point(x, y, WithAlpha(colour)); }

void Draw_Line(float x1, float y1, float x2, float y2) {
  Line(x1, y1, x2, y2, Draw_State.colour, Draw_State.colour);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2) {
  Line(x1, y1, x2, y2, WithAlpha(colour1), WithAlpha(colour2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
  WideLine(x1, y1, x2, y2, width, Draw_State.colour, Draw_State.colour);
}

// Two equal points draw nothing here as well: their corners would come from
// a division by zero.
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1,
                          uint32_t colour2) {
  WideLine(x1, y1, x2, y2, width, WithAlpha(colour1), WithAlpha(colour2));
}

// --- Triangles --------------------------------------------------------------------------

namespace {
void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline) {
  // The outline is a line strip, which needs the first corner again as a fourth vertex to close.
  // Unlike Point and Line, the positions are passed on without adding the offset here.
  Vertex24* v = Reserve24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLELIST, outline ? 4 : 3);
  if (!v) return;
  Put(v, x1, y1, c1);
  Put(v + 1, x2, y2, c2);
  Put(v + 2, x3, y3, c3);
  if (outline) Put(v + 3, x1, y1, c1);
}
}  // namespace

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
  const uint32_t c = Draw_State.colour;
  Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(colour1), WithAlpha(colour2), WithAlpha(colour3), outline);
}

// --- Rectangles -------------------------------------------------------------------------

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
  // The corners are sorted first, because the code below treats x2 and y2 as the far edges.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const uint32_t c = Draw_State.colour;
  const double ox = Draw_State.offsetX, oy = Draw_State.offsetY;
  if (outline) {
    const double L = x1 + ox, T = y1 + oy, R = x2 + ox, B = y2 + oy;
    if (Vertex24* v = Reserve24(PRIM_LINESTRIP, 5)) {
      Put(v, L, T, c);
      Put(v + 1, R, T, c);
      Put(v + 2, R, B, c);
      Put(v + 3, L, B, c);
      Put(v + 4, L, T, c);
    }
    // The strip leaves its corner pixels to chance; light them.
    if (Vertex24* v = Reserve24(PRIM_POINTLIST, 4)) {
      Put(v, L, T, c);
      Put(v + 1, R, T, c);
      Put(v + 2, R, B, c);
      Put(v + 3, L, B, c);
    }
    return;
  }
  // Only the far edges move: the rectangle covers its last row and column.
  const double R = x2 + ox, B = y2 + oy;
  // Two triangles that share the diagonal from the near corner to the far one, in six separate
  // vertices.
  Vertex24* v = Reserve24(PRIM_TRIANGLELIST, 6);
  if (!v) return;
  Put(v, x1, y1, c);
  Put(v + 1, R, y1, c);
  Put(v + 2, R, B, c);
  Put(v + 3, R, B, c);
  Put(v + 4, x1, B, c);
  Put(v + 5, x1, y1, c);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, bool outline) {
  double L = x1, T = y1;
  double R = static_cast<double>(x2) + Draw_State.offsetX, B = static_cast<double>(y2) + Draw_State.offsetY;
  // Sorting happens after the offset is added, so it goes by the final edges, and the raise below
  // then applies to the larger ones. The colours are not exchanged with the edges: colour1 stays
  // at the smaller x and y whichever way the corners were given.
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  if (IsWhole(R)) R += kWholeRaise;
  if (IsWhole(B)) B += kWholeRaise;
  // The same five vertices serve both kinds, which is why the filled fan carries a repeated
  // corner.
  Vertex24* v = Reserve24(outline ? PRIM_LINESTRIP : PRIM_TRIANGLEFAN, 5);
  if (!v) return;
  const uint32_t c1 = WithAlpha(colour1);
  Put(v, L, T, c1);
  Put(v + 1, R, T, WithAlpha(colour2));
  Put(v + 2, R, B, WithAlpha(colour3));
  Put(v + 3, L, B, WithAlpha(colour4));
  Put(v + 4, L, T, c1);  // closes the outline; a degenerate triangle of the fan
}

// --- Arrow and button -----------------------------------------------------------------

void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
  const double ex = static_cast<double>(x2) - x1, ey = static_cast<double>(y2) - y1;
  const float len = F(std::sqrt(ex * ex + ey * ey));
  if (len == 0.0f) return;
  // The head is at most as long as the line, so its base does not pass the starting point.
  if (size > len) size = len;
  const double ax = F(size * ex / len), ay = F(size * ey / len);
  const uint32_t c = Draw_State.colour;
  Line(x1, y1, x2, y2, c, c);
  // The head takes no offset.
  Vertex24* v = Reserve24(PRIM_TRIANGLELIST, 3);
  if (!v) return;
  // The base of the head lies one head length back from the tip, and its corners a third of that
  // to either side. From (0,0) to (10,0) with size 3, the base is at (7,0) and the corners are
  // (7,1) and (7,-1).
  const double bx = x2 - ax, by = y2 - ay;
  Put(v, bx - ay / 3.0, by + ax / 3.0, c);
  Put(v + 1, x2, y2, c);
  Put(v + 2, bx + ay / 3.0, by - ax / 3.0, c);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up) {
  const uint32_t light = WithAlpha(0xFFFFFFu), dark = WithAlpha(0x808080u);
  // The box is split along its diagonal into an upper left and a lower right half. Exchanging the
  // two shades makes the button look pressed.
  const uint32_t first = up ? light : dark, second = up ? dark : light;
  if (Vertex24* v = Reserve24(PRIM_TRIANGLELIST, 3)) {
    Put(v, x1, y1, first);
    Put(v + 1, x2, y1, first);
    Put(v + 2, x1, y2, first);
  }
  if (Vertex24* v = Reserve24(PRIM_TRIANGLELIST, 3)) {
    Put(v, x1, y2, second);
    Put(v + 1, x2, y1, second);
    Put(v + 2, x2, y2, second);
  }
  // The face leaves a two-pixel bevel of the triangles around it.
  Draw_Rectangle(F(x1 + 2.0), F(y1 + 2.0), F(x2 - 2.0), F(y2 - 2.0), false);
}

// --- Health bar -------------------------------------------------------------------------

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
  // The border here frames the full box and depends on the background being shown. The border
  // drawn at the end frames the filled part alone.
  if (showBack) {
    Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
  }
  if (amount < 0.0f) amount = 0.0f;
  if (amount > 100.0f) amount = 100.0f;
  if (!(amount > 0.0f)) return;  // 0 (or NaN): nothing to fill
  const double t = static_cast<double>(amount) / 100.0;
  // One edge moves and the opposite one stays fixed: 1 fills from the right, 2 from the top, 3
  // from the bottom, any other value from the left. With x from 0 to 200 and amount 25, the
  // default sets x2 to 50 and direction 1 sets x1 to 150.
  switch (direction) {
    case 1: x1 = F(x2 - (static_cast<double>(x2) - x1) * t); break;
    case 2: y2 = F(y1 + (static_cast<double>(y2) - y1) * t); break;
    case 3: y1 = F(y2 - (static_cast<double>(y2) - y1) * t); break;
    default: x2 = F(x1 + (static_cast<double>(x2) - x1) * t); break;
  }
  // The colour is blended in two halves that meet at midColour. An amount of 25 blends min and mid
  // with factor 0.5, 50 does so with factor 1, and 75 blends mid and max with factor 0.5.
  const uint32_t c = amount > 50.0f ? Colour_Merge(midColour, maxColour, F((amount - 50.0) / 50.0))
                                    : Colour_Merge(minColour, midColour, F(amount / 50.0));
  Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, false);
  if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// --- Images -------------------------------------------------------------------------------

void Image_SetOpaque(void* pixels, int width, int height) {
  // The pixels must be four bytes each with no padding between rows, as the loop runs through them
  // as one block.
  if (!pixels || width <= 0 || height <= 0) return;
  auto* p = static_cast<uint8_t*>(pixels);
  // The sizes are widened before multiplying, since a product such as 50000 * 50000 does not fit
  // in an int.
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i) p[i * 4 + 3] = 255;
}

void Image_SwapRedBlue(void* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  auto* p = static_cast<uint8_t*>(pixels);
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Exchanges the first and third byte of each pixel and leaves the second and fourth alone, so a
  // second call restores the image.
  for (size_t i = 0; i < n; ++i) std::swap(p[i * 4], p[i * 4 + 2]);
}

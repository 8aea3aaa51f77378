#pragma once
// The 2D draw state (colour, alpha, position offsets, circle precision) and
// the primitive drawer, which turns every flat shape into vertices of the
// vertex batch. Nothing is drawn here directly: each shape reserves its
// vertices with Graphics_AllocVerts and writes them in place.
//
// Coordinates, widths and radii are single floats; the arithmetic is done in
// double precision and every stored coordinate is rounded to a float. Colour
// arguments are script colours (red in the low byte); the colour forms take
// each colour with the current alpha, the plain forms use the colour field.
#include <cstdint>

#include "Platform/Platform_AreaState.h"

constexpr int DRAW_CIRCLE_PRECISION_MAX = 64;

struct DrawState {
  // Device colour: alpha on top (always equal to the alpha field), then red,
  // green, blue.
  uint32_t colour = 0xFF000000u;
  int32_t alpha = 255;  // 0..255
  // Added to the coordinates of most shapes; they stay 1.0 (the device writes
  // 1.0 into them again when it resets its projection).
  float offsetX = 1.0f;
  float offsetY = 1.0f;
  // Steps in a full turn of circles, ellipses and round corners: a multiple
  // of 4 in 4..64, with the cosine and sine of 2 pi i / precision for
  // i = 0..precision.
  int32_t circlePrecision = 24;
  float cosTable[DRAW_CIRCLE_PRECISION_MAX + 1] = {};
  float sinTable[DRAW_CIRCLE_PRECISION_MAX + 1] = {};
  bool operator==(const DrawState&) const = default;
};
extern AreaState<DrawState, "Graphics"> Graphics_Draw;
inline constexpr const DrawState& Draw_State = *Graphics_Draw;

struct CObjInstance;
struct DrawnState {
  // The instance being drawn (its Draw event or default draw), else null: the
  // room's draw and draw_self set it, a skeleton sprite's draw poses it.
  CObjInstance* instance = nullptr;
  bool operator==(const DrawnState&) const = default;
};
extern AreaState<DrawnState, "Graphics"> Graphics_Drawn;
inline constexpr CObjInstance* const& DrawnInstance = Graphics_Drawn->instance;
// The room's draw and draw_self name the instance they draw, null after it.
inline void Draw_SetDrawnInstance(CObjInstance* instance) { Graphics_Drawn.Mut<"Graphics">().instance = instance; }

// Pre-initialisation of every run: (re)installs the draw state's hooks into
// the device layer (position offsets, the draw alpha its page drawer uses;
// they are installed when the program starts as well), puts the colour and
// alpha back to opaque black (as the end of the previous run leaves them)
// and resets the circle precision.
void Draw_Init();
// The whole drawing layer back to that of a new process: the draw state
// (Draw_Init's part and the position offsets), no drawn instance, both
// primitive builders empty, the GUI settings, the view being drawn and the
// drawn rectangle, every 3D model freed. The hooks the room and input areas
// fill (View_Hooks) are wiring and are kept. A game's restart and the tests
// call it.
void Draw_Reset();

// red | green << 8 | blue << 16, each taken to its low 8 bits.
uint32_t Colour_FromRGB(int red, int green, int blue);

void Draw_SetColour(uint32_t colour);
// Clamped to 0..1, times 255 rounded toward zero (NaN counts as 0).
void Draw_SetAlpha(float alpha);
// The colour field as a script colour with the alpha byte on top; mask it to
// 24 bits for a plain colour.
uint32_t Draw_GetColour();
float Draw_GetAlpha();

// Clears target, depth (1.0) and stencil (0). colour is a script colour with
// the alpha byte in bits 24-31.
void Draw_Clear(uint32_t colour);
void Draw_ClearAlpha(uint32_t colour, float alpha);

void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
// A quad of the given width around the line; nothing for a line of length 0.
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1,
                          uint32_t colour2);
// Triangles take no position offset.
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Corner colours top-left, top-right, bottom-right, bottom-left.
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                          uint32_t colour3, uint32_t colour4, bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                          uint32_t centreColour, uint32_t edgeColour, bool outline);
void Draw_RoundRectShape(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                         uint32_t centreDeviceColour, uint32_t edgeDeviceColour, bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, uint32_t centreColour, uint32_t edgeColour, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                        bool outline);
void Draw_EllipseShape(float x1, float y1, float x2, float y2, uint32_t centreDeviceColour,
                       uint32_t edgeDeviceColour, bool outline);
// A shaft and a head size long (at most the whole line); nothing for a line
// of length 0.
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
// amount 0..100; direction 0 from the left, 1 from the right, 2 from the top,
// 3 from the bottom (any other value from the left).
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// Below 4 becomes 4, above 64 becomes 64, then rounded down to a multiple of 4.
void Draw_SetCirclePrecision(int32_t precision);
void Draw_ResetCirclePrecision();  // 24

// In place over width x height 4-byte pixels: byte 3 of each becomes 255 /
// bytes 0 and 2 of each are exchanged.
void Image_SetOpaque(void* pixels, int width, int height);
void Image_SwapRedBlue(void* pixels, int width, int height);

// The shape and primitive-builder built-ins: each converts its arguments and
// calls one operation of the primitive drawer or the builder; result real 0.
#include "Value/Value_Error.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Graphics_Args.h"
#include "Image/Image_Colour.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_DrawPrimitive.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

using namespace graphics_args;

namespace {

// Gives the rounded colour as unsigned. The float step inside Colour loses nothing for 24-bit
// colours, since a float holds whole numbers exactly up to 16777216; above that, 16777217 would
// already become 16777216. A negative argument wraps, so -1 arrives as 0xFFFFFFFF.
inline uint32_t C(const ScriptValue* a, int n) { return static_cast<uint32_t>(Colour(a, n)); }

// --- Shapes -------------------------------------------------------------------------------

BUILTIN(F_DrawPoint) {
  Value_SetReal(result, 0);
  Draw_Point(Float(args, 0), Float(args, 1));
}

BUILTIN(F_DrawPointColour) {
  Value_SetReal(result, 0);
  // The colour here is truncated from the double instead of going through C: 255.9 gives 255,
  // where C would give 256.
  Draw_PointColour(Float(args, 0), Float(args, 1), static_cast<uint32_t>(Trunc(args, 2)));
}

BUILTIN(F_DrawLine) {
  Value_SetReal(result, 0);
  Draw_Line(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}

// The fifth argument is the width and stays fractional; no rounding or range check happens before
// the drawer gets it.
BUILTIN(F_DrawLineWidth) {
  Value_SetReal(result, 0);
  Draw_LineWidth(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4));
}

BUILTIN(F_DrawLineColour) {
  Value_SetReal(result, 0);
  Draw_LineColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), C(args, 4), C(args, 5));
}

BUILTIN(F_DrawLineWidthColour) {
  Value_SetReal(result, 0);
  Draw_LineWidthColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), C(args, 5),
                       C(args, 6));
}

BUILTIN(F_DrawRectangle) {
  Value_SetReal(result, 0);
  // The last argument is narrowed to a float before the test at 0.5, so 0.49999999999 becomes 0.5
  // and counts as true.
  Draw_Rectangle(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Flag(args, 4));
}

BUILTIN(F_DrawRectangleColour) {
  Value_SetReal(result, 0);
  // Four colours sit between the coordinates and the flag, which moves the flag from argument 4 in
  // the plain form to argument 8.
  Draw_RectangleColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), C(args, 4), C(args, 5),
                       C(args, 6), C(args, 7), Flag(args, 8));
}

BUILTIN(F_DrawRoundRect) {
  Value_SetReal(result, 0);
  // Both corner sizes are fixed at 10 here. The ext form reads them from arguments 4 and 5
  // instead, so its flag is argument 6.
  Draw_RoundRect(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), 10.0f, 10.0f, Flag(args, 4));
}

BUILTIN(F_DrawRoundRectExt) {
  Value_SetReal(result, 0);
  Draw_RoundRect(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                 Flag(args, 6));
}

BUILTIN(F_DrawRoundRectColour) {
  Value_SetReal(result, 0);
  // Same fixed corner sizes of 10 as the plain form. The ext row inserts two sizes before the
  // colours, so its colours and flag each lie two places further on.
  Draw_RoundRectColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), 10.0f, 10.0f, C(args, 4),
                       C(args, 5), Flag(args, 6));
}

BUILTIN(F_DrawRoundRectColourExt) {
  Value_SetReal(result, 0);
  Draw_RoundRectColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                       Float(args, 5), C(args, 6), C(args, 7), Flag(args, 8));
}

BUILTIN(F_DrawTriangle) {
  Value_SetReal(result, 0);
  Draw_Triangle(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), Float(args, 5),
                Flag(args, 6));
}

BUILTIN(F_DrawTriangleColour) {
  Value_SetReal(result, 0);
  // One colour per corner follows the three coordinate pairs: arguments 6 to 8, with the flag at
  // 9.
  Draw_TriangleColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                      Float(args, 5), C(args, 6), C(args, 7), C(args, 8), Flag(args, 9));
}

BUILTIN(F_DrawCircle) {
  Value_SetReal(result, 0);
  Draw_Circle(Float(args, 0), Float(args, 1), Float(args, 2), Flag(args, 3));
}

BUILTIN(F_DrawCircleColour) {
  Value_SetReal(result, 0);
  Draw_CircleColour(Float(args, 0), Float(args, 1), Float(args, 2), C(args, 3), C(args, 4), Flag(args, 5));
}

BUILTIN(F_DrawEllipse) {
  Value_SetReal(result, 0);
  Draw_Ellipse(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Flag(args, 4));
}

BUILTIN(F_DrawEllipseColour) {
  Value_SetReal(result, 0);
  Draw_EllipseColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), C(args, 4), C(args, 5),
                     Flag(args, 6));
}

BUILTIN(F_DrawArrow) {
  Value_SetReal(result, 0);
  Draw_Arrow(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4));
}

BUILTIN(F_DrawButton) {
  Value_SetReal(result, 0);
  Draw_Button(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Flag(args, 4));
}

// The middle colour is the even mix of the lowest and the highest.
BUILTIN(F_DrawHealthbar) {
  Value_SetReal(result, 0);
  // Both end colours are kept in locals because each is used twice below, once by itself and once
  // in the mix; the arguments are converted a single time.
  const uint32_t minColour = C(args, 6), maxColour = C(args, 7);
  // Argument 8 goes through Colour just for its rounding and stays signed, since it is no colour:
  // -1 stays -1 and 2.5 becomes 2. The three colours after argument 5 go in the order lowest,
  // middle, highest.
  Draw_Healthbar(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4), C(args, 5),
                 minColour, Colour_Merge(minColour, maxColour, 0.5f), maxColour, Colour(args, 8), Flag(args, 9),
                 Flag(args, 10));
}

BUILTIN(F_DrawSetCirclePrecision) {
  Value_SetReal(result, 0);
  // The precision is rounded with halves to even, so 24.5 becomes 24. No range is enforced here.
  Draw_SetCirclePrecision(Colour(args, 0));
}

BUILTIN(F_DrawPath) {
  // The result is set before the existence check, so the early return below leaves real 0 behind
  // as well.
  Value_SetReal(result, 0);
  const int32_t path = Int(args, 0);
  // This has to come before Path_Get, whose pointer is dereferenced at once. The index was
  // rounded, so 1.5 asks for path 2.
  if (!Path_Exists(path)) return Code_Error_Report("Trying to drawn non-existing path.", false);
  Path_Get(path)->Draw(Float(args, 1), Float(args, 2), Flag(args, 3));
}

// A path's line strip goes through the primitive builder, in the draw colour.
void PathLineStrip(const float* xy, int32_t count) {
  // The -1 takes the place of a texture, the same value draw_primitive_begin passes, so the strip
  // is untextured.
  Draw_PrimitiveBegin(PRIM_LINESTRIP, -1);
  // The points are packed as x, y pairs and count is the number of points, not of floats: a count
  // of 3 reads xy[0] to xy[5]. The caller's array must hold 2 * count floats; with a count of 0
  // the loop adds no vertex and the strip is opened and closed empty.
  for (int32_t i = 0; i < count; ++i) Draw_Vertex(xy[2 * i], xy[2 * i + 1]);
  Draw_PrimitiveEnd();
}

// --- Primitive builder ----------------------------------------------------------------------

BUILTIN(F_DrawPrimitiveBegin) {
  Value_SetReal(result, 0);
  // The kind is rounded and handed on unchecked; -1 means no texture.
  Draw_PrimitiveBegin(Colour(args, 0), -1);
}

BUILTIN(F_DrawPrimitiveBeginTexture) {
  Value_SetReal(result, 0);
  // Converted into a local first, so the kind is read before the texture. As two arguments of one
  // call their order would be unspecified in C++, and so would the order of any messages about
  // wrong kinds.
  const int32_t kind = Int(args, 0);
  // Takes a pointer as well as an integer, because sprite_get_texture, background_get_texture and
  // font_get_texture hand textures to scripts as pointer values.
  Draw_PrimitiveBegin(kind, Arg_GetIntOrPtr(args, 1));
}

BUILTIN(F_DrawVertex) {
  Value_SetReal(result, 0);
  Draw_Vertex(Float(args, 0), Float(args, 1));
}

BUILTIN(F_DrawVertexColour) {
  Value_SetReal(result, 0);
  // Argument 2 is the colour and argument 3 the alpha of this single vertex, in place of the
  // current draw state.
  Draw_VertexColour(Float(args, 0), Float(args, 1), C(args, 2), Float(args, 3));
}

BUILTIN(F_DrawVertexTexture) {
  Value_SetReal(result, 0);
  Draw_VertexTexture(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}

BUILTIN(F_DrawVertexTextureColour) {
  Value_SetReal(result, 0);
  // Position, then texture coordinates, then colour and alpha. The coordinates are passed as plain
  // floats, without clamping to 0..1.
  Draw_VertexTextureColour(Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), C(args, 4),
                           Float(args, 5));
}

BUILTIN(F_DrawPrimitiveEnd) {
  Value_SetReal(result, 0);
  Draw_PrimitiveEnd();
}

}  // namespace

void Function_Graphics_RegisterShapes() {
  // Hands PathLineStrip to the path code, which knows nothing of the builder itself. Until this
  // has run, paths have not been given this drawer.
  Path_SetLineStripDrawer(PathLineStrip);
  // The number in a row is its argument count, and a handler reads up to that count less one:
  // draw_healthbar has 11 and reads arguments 0 to 10. The color and colour spellings share one
  // handler, so a changed count has to be changed in both rows.
  static const BuiltinEntry entries[] = {
      {"draw_point", F_DrawPoint, 2},
      {"draw_point_color", F_DrawPointColour, 3},
      {"draw_point_colour", F_DrawPointColour, 3},
      {"draw_line", F_DrawLine, 4},
      {"draw_line_width", F_DrawLineWidth, 5},
      {"draw_line_color", F_DrawLineColour, 6},
      {"draw_line_colour", F_DrawLineColour, 6},
      {"draw_line_width_color", F_DrawLineWidthColour, 7},
      {"draw_line_width_colour", F_DrawLineWidthColour, 7},
      {"draw_rectangle", F_DrawRectangle, 5},
      {"draw_rectangle_color", F_DrawRectangleColour, 9},
      {"draw_rectangle_colour", F_DrawRectangleColour, 9},
      {"draw_roundrect", F_DrawRoundRect, 5},
      {"draw_roundrect_ext", F_DrawRoundRectExt, 7},
      {"draw_roundrect_color", F_DrawRoundRectColour, 7},
      {"draw_roundrect_colour", F_DrawRoundRectColour, 7},
      {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 9},
      {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 9},
      {"draw_triangle", F_DrawTriangle, 7},
      {"draw_triangle_color", F_DrawTriangleColour, 10},
      {"draw_triangle_colour", F_DrawTriangleColour, 10},
      {"draw_circle", F_DrawCircle, 4},
      {"draw_circle_color", F_DrawCircleColour, 6},
      {"draw_circle_colour", F_DrawCircleColour, 6},
      {"draw_ellipse", F_DrawEllipse, 5},
      {"draw_ellipse_color", F_DrawEllipseColour, 7},
      {"draw_ellipse_colour", F_DrawEllipseColour, 7},
      {"draw_arrow", F_DrawArrow, 5},
      {"draw_button", F_DrawButton, 5},
      {"draw_healthbar", F_DrawHealthbar, 11},
      {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
      {"draw_path", F_DrawPath, 4},

      {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
      {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
      {"draw_vertex", F_DrawVertex, 2},
      {"draw_vertex_color", F_DrawVertexColour, 4},
      {"draw_vertex_colour", F_DrawVertexColour, 4},
      {"draw_vertex_texture", F_DrawVertexTexture, 4},
      {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6},
      {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
      {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL_ZERO);
}

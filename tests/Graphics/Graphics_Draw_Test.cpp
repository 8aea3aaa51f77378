// The primitive drawer's vertex lists, read from the batch as it is drawn
// (no device needed: the batch hands its vertices to the capture).
#include "Graphics/Graphics_Draw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_DrawCapture.h"

namespace {

// Script colours hold red in the low byte and device colours hold it in bits 16 to 23, so red and
// blue trade places while green stays: 0x0000FF becomes 0xFFFF0000.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// The device colours of those with full alpha.
constexpr uint32_t kRedDev = 0xFFFF0000u, kGreenDev = 0xFF00FF00u, kBlueDev = 0xFF0000FFu;

// The capture is a member, so its hook is in place before SetUp runs and outlives the flush in
// TearDown. Tests compare device colours and exact floats, which is why the state they start from
// has to be the same each time.
class DrawTest : public testing::Test {
 protected:
  void SetUp() override {
    // Draw_State is shared by all tests. The precision test, for one, ends with 60 circle steps,
    // while the circle test counts on 24.
    Draw_Reset();
    Graphics_SetDepth2D(0.0f);
  }
  void TearDown() override {
    // A failed ASSERT leaves its test early, perhaps with vertices still in the batch. They are
    // flushed before the hooks and the batch itself go away.
    GraphicsFlush();
    Graphics_ClearHooks();
    VertexBatch_Shutdown();
  }
  BatchCapture capture;
};

// Expected values are worked out in double and narrowed once, so that they can be compared with
// EXPECT_EQ and not just within a tolerance.
float F(double d) { return static_cast<float>(d); }

}  // namespace

TEST_F(DrawTest, StateColourAndAlpha) {
  EXPECT_EQ(Draw_State.colour, 0xFF000000u);
  EXPECT_EQ(Draw_State.alpha, 255);
  Draw_SetColour(kRed);
  EXPECT_EQ(Draw_State.colour, kRedDev);
  // The getter turns the colour back to script order but leaves the alpha in the top byte, so a
  // caller comparing with a plain colour has to mask it off, as the next check does.
  EXPECT_EQ(Draw_GetColour(), 0xFF0000FFu);
  EXPECT_EQ(Draw_GetColour() & 0xFFFFFFu, kRed);
  // The alpha is clamped to 0..1, scaled by 255 and cut, not rounded: 0.999 gives 254.745 and is
  // stored as 254, 0.5 gives 127.5 and is stored as 127. NAN ends up as 0.
  struct {
    float in;
    int32_t stored;
  } alphas[] = {{0.999f, 254}, {2.0f, 255}, {-1.0f, 0}, {0.5f, 127}, {NAN, 0}, {1.0f, 255}};
  for (const auto& a : alphas) {
    Draw_SetAlpha(a.in);
    EXPECT_EQ(Draw_State.alpha, a.stored) << a.in;
    EXPECT_EQ(Draw_State.colour >> 24, static_cast<uint32_t>(a.stored)) << a.in;  // the alpha byte follows
    EXPECT_EQ(Draw_State.colour & 0xFFFFFFu, 0xFF0000u);
  }
  Draw_SetAlpha(0.5f);
  // The getter divides the stored byte, so 0.5 does not come back exactly but as about 0.498.
  EXPECT_FLOAT_EQ(Draw_GetAlpha(), 127.0f / 255.0f);
  Draw_SetColour(kGreen);  // takes the current alpha
  EXPECT_EQ(Draw_State.colour, 0x7F00FF00u);
  // The device layer reads the alpha and writes the offsets through hooks.
  ASSERT_NE(Graphics_Hooks.drawAlpha, nullptr);
  EXPECT_EQ(Graphics_Hooks.drawAlpha(), 127);
  // An offset of 1 on both axes is also what the expected positions in the other tests are built
  // on.
  Graphics_Hooks.setPositionOffsets(1.0f, 1.0f);
  EXPECT_EQ(Draw_State.offsetX, 1.0f);
  // Each channel keeps its low 8 bits: 0x1FF becomes 0xFF and 0x101 becomes 0x01. Red goes to the
  // low byte and blue to the third.
  EXPECT_EQ(Colour_FromRGB(0x1FF, 0x80, 0x101), 0x0180FFu);
  // A new run starts in opaque black.
  Draw_Init();
  EXPECT_EQ(Draw_State.colour, 0xFF000000u);
  EXPECT_EQ(Draw_State.alpha, 255);
}

TEST_F(DrawTest, CirclePrecisionIsAMultipleOfFourInFourToSixtyFour) {
  // Values are held to 4..64 and rounded down to a multiple of four: 30 gives 28, 63 gives 60, and
  // both 3 and -7 give 4.
  struct {
    int in, out;
  } cases[] = {{3, 4}, {30, 28}, {100, 64}, {24, 24}, {-7, 4}, {5, 4}, {64, 64}, {63, 60}};
  for (const auto& c : cases) {
    Draw_SetCirclePrecision(c.in);
    EXPECT_EQ(Draw_State.circlePrecision, c.out) << c.in;
    const int p = Draw_State.circlePrecision;
    EXPECT_EQ(Draw_State.cosTable[0], 1.0f);
    EXPECT_EQ(Draw_State.sinTable[0], 0.0f);
    // With a multiple of four, a quarter turn falls on a whole index, here p / 4. The round
    // rectangle's four arcs need that too.
    EXPECT_EQ(Draw_State.sinTable[p / 4], 1.0f);
    EXPECT_NEAR(Draw_State.cosTable[p], 1.0f, 1e-6);  // the last entry closes the turn
    EXPECT_NEAR(Draw_State.sinTable[p], 0.0f, 1e-6);
  }
}

TEST_F(DrawTest, CirclesAfterStartUpHave24Steps) {
  Draw_SetColour(kRed);
  Draw_Circle(10, 10, 5, false);
  CapturedBatch filled = capture.One();
  EXPECT_EQ(filled.kind, PRIM_TRIANGLELIST);
  EXPECT_EQ(filled.stride, 16);
  // 24 triangles of three vertices each; a list repeats the centre in every triangle.
  ASSERT_EQ(filled.v.size(), 72u);
  // Each triangle: the centre, rim point i, rim point i + 1 (with the offset).
  const auto rim = [](int i) { return XYC{F(Draw_State.cosTable[i] * 5.0 + 11), F(Draw_State.sinTable[i] * 5.0 + 11), kRedDev}; };
  // The last step, i = 23, reads table entry 24, the extra one that closes the turn.
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(Positions(filled)[3 * i], (XYC{11, 11, kRedDev})) << i;
    EXPECT_EQ(Positions(filled)[3 * i + 1], rim(i)) << i;
    EXPECT_EQ(Positions(filled)[3 * i + 2], rim(i + 1)) << i;
  }
  // Table entry 0 has cosine 1 and sine 0: 10 + 5 + 1 for the offset is 16, and y stays at 11.
  EXPECT_EQ(Positions(filled)[1], (XYC{16, 11, kRedDev}));  // starts at the right
  EXPECT_EQ(Positions(filled)[2].y > 11, true);              // and runs clockwise on screen

  // An outline ignores the centre colour, so green must not show up. Its 25 points are the 24
  // steps plus the closing one.
  Draw_CircleColour(10, 10, 5, kGreen, kBlue, true);
  CapturedBatch outline = capture.One();
  EXPECT_EQ(outline.kind, PRIM_LINESTRIP);
  ASSERT_EQ(outline.v.size(), 25u);
  for (int i = 0; i <= 24; ++i) EXPECT_EQ(Positions(outline)[i], (XYC{rim(i).x, rim(i).y, kBlueDev})) << i;

  // Four steps give 4 * 3 = 12 vertices. The box from (0, 0) to (20, 10) has its centre at (10,
  // 5), which the offset moves to (11, 6); the half width of 10 puts the first rim point at x =
  // 21.
  Draw_SetCirclePrecision(4);
  Draw_EllipseColour(0, 0, 20, 10, kGreen, kBlue, false);
  CapturedBatch ellipse = capture.One();
  ASSERT_EQ(ellipse.v.size(), 12u);
  EXPECT_EQ(Positions(ellipse)[0], (XYC{11, 6, kGreenDev}));  // centre colour
  EXPECT_EQ(Positions(ellipse)[1], (XYC{21, 6, kBlueDev}));   // edge colour on the rim
}

TEST_F(DrawTest, PointsAndLinesTakeTheOffset) {
  Draw_SetColour(kRed);
  Graphics_SetDepth2D(5.0f);
  Draw_Point(10, 20);
  CapturedBatch p = capture.One();
  EXPECT_EQ(p.kind, PRIM_POINTLIST);
  EXPECT_EQ(p.stride, 16);
  EXPECT_EQ(Positions(p), (std::vector<XYC>{{11, 21, kRedDev}}));
  EXPECT_EQ(p.v[0].z, 5.0f);
  EXPECT_EQ(p.texture, nullptr);

  // The colour forms bring their own colour but take the alpha of the draw state, hence 0x7F in
  // the top byte.
  Draw_SetAlpha(0.5f);
  Draw_PointColour(0, 0, kGreen);
  EXPECT_EQ(Positions(capture.One()), (std::vector<XYC>{{1, 1, 0x7F00FF00u}}));
  Draw_SetAlpha(1.0f);

  Draw_Line(0, 0, 10, 5);
  CapturedBatch l = capture.One();
  EXPECT_EQ(l.kind, PRIM_LINELIST);
  EXPECT_EQ(Positions(l), (std::vector<XYC>{{1, 1, kRedDev}, {11, 6, kRedDev}}));
  Draw_LineColour(0, 0, 10, 5, kGreen, kBlue);
  EXPECT_EQ(Positions(capture.One()), (std::vector<XYC>{{1, 1, kGreenDev}, {11, 6, kBlueDev}}));
}

TEST_F(DrawTest, WideLinesAreFansAroundTheLine) {
  Draw_SetColour(kRed);
  // Half the width goes to each side of the offset line: y = 1 + 2 = 3 and 1 - 2 = -1. The fan
  // runs along one side and back along the other.
  Draw_LineWidth(0, 0, 10, 0, 4);
  CapturedBatch w = capture.One();
  EXPECT_EQ(w.kind, PRIM_TRIANGLEFAN);
  EXPECT_EQ(w.stride, 16);
  EXPECT_EQ(Positions(w), (std::vector<XYC>{{1, 3, kRedDev}, {11, 3, kRedDev}, {11, -1, kRedDev}, {1, -1, kRedDev}}));
  // Now the line is vertical, so the width spreads over x, 1 - 1 = 0 and 1 + 1 = 2. Both vertices
  // at the start are green and both at the end blue.
  Draw_LineWidthColour(0, 0, 0, 10, 2, kGreen, kBlue);
  EXPECT_EQ(Positions(capture.One()),
            (std::vector<XYC>{{0, 1, kGreenDev}, {0, 11, kBlueDev}, {2, 11, kBlueDev}, {2, 1, kGreenDev}}));
  // Two equal points: nothing at all.
  Draw_LineWidth(5, 5, 5, 5, 3);
  Draw_LineWidthColour(5, 5, 5, 5, 3, kGreen, kBlue);
  // Points that coincide give no direction to lay the width across.
  EXPECT_TRUE(capture.Take().empty());
}

TEST_F(DrawTest, TrianglesTakeNoOffset) {
  Draw_SetColour(kRed);
  Draw_Triangle(0, 0, 10, 0, 0, 10, false);
  CapturedBatch t = capture.One();
  EXPECT_EQ(t.kind, PRIM_TRIANGLELIST);
  EXPECT_EQ(t.stride, 24);
  EXPECT_EQ(Positions(t), (std::vector<XYC>{{0, 0, kRedDev}, {10, 0, kRedDev}, {0, 10, kRedDev}}));
  // The strip repeats its first vertex, colour included, to draw the third side.
  Draw_TriangleColour(0, 0, 10, 0, 0, 10, kRed, kGreen, kBlue, true);
  CapturedBatch o = capture.One();
  EXPECT_EQ(o.kind, PRIM_LINESTRIP);
  EXPECT_EQ(Positions(o), (std::vector<XYC>{{0, 0, kRedDev}, {10, 0, kGreenDev}, {0, 10, kBlueDev}, {0, 0, kRedDev}}));
}

TEST_F(DrawTest, RectanglesCoverTheirLastRowAndColumn) {
  Draw_SetColour(kRed);
  const uint32_t c = kRedDev;
  // Just the far edges move by 1, from 10 to 11, so that pixels 0 to 10 are covered. The two
  // triangles share the diagonal from (0, 0) to (11, 11).
  const std::vector<XYC> filled{{0, 0, c}, {11, 0, c}, {11, 11, c}, {11, 11, c}, {0, 11, c}, {0, 0, c}};
  Draw_Rectangle(0, 0, 10, 10, false);
  CapturedBatch f = capture.One();
  EXPECT_EQ(f.kind, PRIM_TRIANGLELIST);
  EXPECT_EQ(f.stride, 24);
  EXPECT_EQ(Positions(f), filled);
  Draw_Rectangle(10, 10, 0, 0, false);  // reversed corners are sorted first
  EXPECT_EQ(Positions(capture.One()), filled);

  // Here x is reversed and y is not, so each axis is sorted by itself. Unlike the filled form, the
  // outline shifts all four corners by the offset.
  Draw_Rectangle(10, 0, 0, 10, true);
  std::vector<CapturedBatch> outline = capture.Take();
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline[0].kind, PRIM_LINESTRIP);
  EXPECT_EQ(outline[0].stride, 24);
  EXPECT_EQ(Positions(outline[0]), (std::vector<XYC>{{1, 1, c}, {11, 1, c}, {11, 11, c}, {1, 11, c}, {1, 1, c}}));
  EXPECT_EQ(outline[1].kind, PRIM_POINTLIST);  // the corners lit as well
  EXPECT_EQ(outline[1].stride, 24);
  EXPECT_EQ(Positions(outline[1]), (std::vector<XYC>{{1, 1, c}, {11, 1, c}, {11, 11, c}, {1, 11, c}}));
}

TEST_F(DrawTest, ColourRectanglesRaiseWholeFarEdges) {
  Draw_SetAlpha(0.5f);
  const uint32_t r = 0x7FFF0000u, g = 0x7F00FF00u, b = 0x7F0000FFu, w = 0x7FFFFFFFu;
  // The far edge 10 plus the offset 1, plus 0.01 because the edge is a whole number. The near
  // edges stay at 0.
  const float e = 11.01f;
  Draw_RectangleColour(0, 0, 10, 10, kRed, kGreen, kBlue, 0xFFFFFF, false);
  CapturedBatch f = capture.One();
  EXPECT_EQ(f.kind, PRIM_TRIANGLEFAN);
  EXPECT_EQ(f.stride, 24);
  EXPECT_EQ(Positions(f), (std::vector<XYC>{{0, 0, r}, {e, 0, g}, {e, e, b}, {0, e, w}, {0, 0, r}}));
  // 10.5 is not whole, so it gets the offset and no 0.01: 11.5.
  Draw_RectangleColour(0, 0, 10.5f, 10.5f, kRed, kGreen, kBlue, 0xFFFFFF, true);
  CapturedBatch o = capture.One();
  EXPECT_EQ(o.kind, PRIM_LINESTRIP);
  EXPECT_EQ(Positions(o), (std::vector<XYC>{{0, 0, r}, {11.5f, 0, g}, {11.5f, 11.5f, b}, {0, 11.5f, w}, {0, 0, r}}));
  // Sorted after the offset: (10, 10)-(0, 0) runs from 1 to 10.01.
  Draw_RectangleColour(10, 10, 0, 0, kRed, kRed, kRed, kRed, false);
  // The offset belongs to the second corner, so 0 becomes 1 and the 10 of the first corner stays.
  // After sorting, 10 is the far edge and, being whole, is raised to 10.01.
  EXPECT_EQ(Positions(capture.One()),
            (std::vector<XYC>{{1, 1, r}, {10.01f, 1, r}, {10.01f, 10.01f, r}, {1, 10.01f, r}, {1, 1, r}}));
}

TEST_F(DrawTest, ArrowShaftTakesTheOffsetAndTheHeadDoesNot) {
  Draw_SetColour(kRed);
  const uint32_t c = kRedDev;
  Draw_Arrow(0, 0, 30, 0, 6);
  std::vector<CapturedBatch> a = capture.Take();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].kind, PRIM_LINELIST);
  EXPECT_EQ(a[0].stride, 16);
  EXPECT_EQ(Positions(a[0]), (std::vector<XYC>{{1, 1, c}, {31, 1, c}}));
  EXPECT_EQ(a[1].kind, PRIM_TRIANGLELIST);
  EXPECT_EQ(a[1].stride, 24);
  // The head reaches back by its size, 30 - 6 = 24, and out to each side by a third of it, 6 / 3 =
  // 2. The tip is the exact end point.
  EXPECT_EQ(Positions(a[1]), (std::vector<XYC>{{24, 2, c}, {30, 0, c}, {24, -2, c}}));
  // A head larger than the line is as long as the line.
  Draw_Arrow(0, 0, 3, 4, 10);
  a = capture.Take();
  ASSERT_EQ(a.size(), 2u);
  // The line is 5 long, so size 10 is cut to 5 and the head's base lies at the start point. The
  // direction is (0.6, 0.8), and a third of 5 across it is (-4/3, 1) on one side and (4/3, -1) on
  // the other.
  EXPECT_EQ(Positions(a[1]), (std::vector<XYC>{{F(-4 / 3.0), 1, c}, {3, 4, c}, {F(4 / 3.0), -1, c}}));
  Draw_Arrow(7, 7, 7, 7, 4);
  EXPECT_TRUE(capture.Take().empty());
}

TEST_F(DrawTest, ButtonIsTwoBevelTrianglesAndAFace) {
  Draw_SetColour(kRed);
  const uint32_t light = 0xFFFFFFFFu, dark = 0xFF808080u, c = kRedDev;
  for (bool up : {true, false}) {
    Draw_Button(0, 0, 20, 10, up);
    CapturedBatch b = capture.One();  // three reservations of one kind join in one batch
    // Raised and pressed differ just in which bevel is light: the upper left one when up, the
    // lower right one when not. The face keeps the draw colour in both.
    const uint32_t first = up ? light : dark, second = up ? dark : light;
    EXPECT_EQ(b.kind, PRIM_TRIANGLELIST);
    EXPECT_EQ(b.stride, 24);
    // The face is inset by 2 on each side, and its far edges then gain 1 as in a filled rectangle:
    // 20 - 2 + 1 = 19 and 10 - 2 + 1 = 9.
    EXPECT_EQ(Positions(b), (std::vector<XYC>{{0, 0, first}, {20, 0, first}, {0, 10, first},
                                              {0, 10, second}, {20, 0, second}, {20, 10, second},
                                              {2, 2, c}, {19, 2, c}, {19, 9, c}, {19, 9, c}, {2, 9, c}, {2, 2, c}}))
        << up;
  }
}

TEST_F(DrawTest, HealthBar) {
  const uint32_t minC = kRed, maxC = kGreen, midC = Colour_Merge(kRed, kGreen, 0.5f);  // 0x008080
  ASSERT_EQ(midC, 0x008080u);
  // Amount 50 is exactly the middle colour; without back and border only the bar.
  Draw_Healthbar(0, 0, 100, 10, 50, kBlue, minC, midC, maxC, 0, false, false);
  CapturedBatch bar = capture.One();
  EXPECT_EQ(bar.kind, PRIM_TRIANGLEFAN);
  const uint32_t m = 0xFF808000u;
  // Half of 100 is 50, and the colour rectangle's rule for far edges makes it 51.01. The height of
  // 10 becomes 11.01 in the same way.
  EXPECT_EQ(Positions(bar), (std::vector<XYC>{{0, 0, m}, {51.01f, 0, m}, {51.01f, 11.01f, m}, {0, 11.01f, m}, {0, 0, m}}));

  // Amount 0 with back and border: only the back and its black outline.
  Draw_Healthbar(0, 0, 100, 10, 0, kBlue, minC, midC, maxC, 0, true, true);
  std::vector<CapturedBatch> back = capture.Take();
  // Two batches mean that the empty bar added no vertices of its own; a bar would have been a
  // further fan.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].kind, PRIM_TRIANGLEFAN);
  EXPECT_EQ(back[0].v[0].colour, kBlueDev);
  EXPECT_EQ(back[1].kind, PRIM_LINESTRIP);
  EXPECT_EQ(back[1].v[0].colour, 0xFF000000u);
  EXPECT_EQ(back[1].v[2].x, 101.01f);

  // Border without back: the outline goes round the filled part. Amount 25
  // is halfway between the lowest colour and the middle one.
  const uint32_t quarter = 0xFFC04000u;  // red 191.5 -> 192, green 64
  // The direction names the side the bar grows from: 0 left, 1 right, 2 top, 3 bottom, and 7
  // behaves like 0. A quarter of the width 100 is 25, so direction 1 starts at 75; a quarter of
  // the height 40 is 10, so direction 3 starts at 30. Far edges gain 1.01.
  struct {
    int direction;
    float l, t, r, b;
  } cuts[] = {{.direction = 0, .l = 0, .t = 0, .r = 26.01f, .b = 41.01f}, {.direction = 1, .l = 75, .t = 0, .r = 101.01f, .b = 41.01f}, {.direction = 2, .l = 0, .t = 0, .r = 101.01f,
                                                                       .b = 11.01f},
              {.direction = 3, .l = 0, .t = 30, .r = 101.01f, .b = 41.01f}, {.direction = 7, .l = 0, .t = 0, .r = 26.01f, .b = 41.01f}};
  for (const auto& cut : cuts) {
    Draw_Healthbar(0, 0, 100, 40, 25, kBlue, minC, midC, maxC, cut.direction, false, true);
    std::vector<CapturedBatch> b = capture.Take();
    ASSERT_EQ(b.size(), 2u) << cut.direction;
    const std::vector<XYC> rect{{cut.l, cut.t, quarter}, {cut.r, cut.t, quarter}, {cut.r, cut.b, quarter},
                                {cut.l, cut.b, quarter}, {cut.l, cut.t, quarter}};
    EXPECT_EQ(Positions(b[0]), rect) << cut.direction;
    EXPECT_EQ(b[1].kind, PRIM_LINESTRIP);
    // Vertex 2 is the far corner. Matching it to the cut shows that the outline follows the filled
    // part and not the whole bar.
    EXPECT_EQ(b[1].v[2].x, cut.r) << cut.direction;
    EXPECT_EQ(b[1].v[2].y, cut.b) << cut.direction;
  }
  // Above 100 is 100: the top colour over the whole bar.
  Draw_Healthbar(0, 0, 100, 10, 250, kBlue, minC, midC, maxC, 0, false, false);
  CapturedBatch full = capture.One();
  EXPECT_EQ(full.v[1].x, 101.01f);
  EXPECT_EQ(full.v[1].colour, kGreenDev);
}

TEST_F(DrawTest, RoundRectangles) {
  Draw_SetColour(kRed);
  Draw_RoundRect(0, 0, 20, 10, 10, 10, false);
  CapturedBatch f = capture.One();
  EXPECT_EQ(f.kind, PRIM_TRIANGLEFAN);
  EXPECT_EQ(f.stride, 24);
  // The 30 are the centre, four arcs of 7 points (6 steps and both ends) and the closing point. So
  // vertices 1 to 7 are the first arc, 8 to 14 the second, and 29 repeats 1.
  ASSERT_EQ(f.v.size(), 30u);  // precision + 6
  // Whole far edges are raised by 0.01 first, then offset.
  const float X1 = 1, Y1 = 1, X2 = F(static_cast<double>(20.01f) + 1), Y2 = F(static_cast<double>(10.01f) + 1);
  // The centre is averaged in double before it is narrowed; averaging the floats X1 and X2 could
  // round differently.
  EXPECT_EQ(f.v[0].x, F((1.0 + (static_cast<double>(20.01f) + 1)) * 0.5));  // the centre
  EXPECT_EQ(f.v[1].x, X2);                                                   // the rim starts at the right edge
  EXPECT_EQ(f.v[29].x, f.v[1].x);                                            // and ends where it began
  EXPECT_EQ(f.v[29].y, f.v[1].y);
  for (const Vertex24& v : f.v) {
    EXPECT_GE(v.x, X1 - 1e-4f);
    EXPECT_LE(v.x, X2 + 1e-4f);
    EXPECT_GE(v.y, Y1 - 1e-4f);
    EXPECT_LE(v.y, Y2 + 1e-4f);
    EXPECT_EQ(v.u, 0.0f);
    EXPECT_EQ(v.v, 0.0f);
  }
  // The angle two arcs share is drawn at both corners: a straight edge.
  EXPECT_NEAR(f.v[7].y, Y2, 1e-5f);
  EXPECT_EQ(f.v[8].y, f.v[7].y);
  // Vertex 7 ends the lower right arc and vertex 8 starts the lower left one. Two radii of 5 taken
  // from the width 20.01 leave a straight edge of 10.01 between them.
  EXPECT_LT(f.v[8].x, f.v[7].x - 9.0f);
  // The corner ellipses are 10 wide and 10 high.
  EXPECT_NEAR(f.v[1].x - f.v[14].x, 20.01f, 1e-4f);
  // A quarter turn lies between these two, so x has moved left by one radius, half of the 10
  // passed in.
  EXPECT_NEAR(f.v[7].x - f.v[1].x, -5.0f, 1e-4f);

  Draw_RoundRectColour(0, 0, 20, 10, 10, 10, kGreen, kBlue, true);
  CapturedBatch o = capture.One();
  EXPECT_EQ(o.kind, PRIM_LINESTRIP);
  // The outline keeps the fan's layout of 30 vertices, with the first rim point in the place of
  // the centre. The strip thus opens with a segment of no length.
  ASSERT_EQ(o.v.size(), 30u);
  EXPECT_EQ(Positions(o)[0], Positions(o)[1]);  // runs on the rim only
  EXPECT_EQ(o.v[1].colour, kBlueDev);

  // A radius larger than the rectangle makes the ellipse that fills it.
  Draw_RoundRect(0, 0, 20, 10, 100, 100, false);
  CapturedBatch round = capture.One();
  // The ellipse is handed the edges already raised by 0.01, to match what the round rectangle does
  // to its own.
  Draw_Ellipse(0, 0, 20.01f, 10.01f, false);
  CapturedBatch ellipse = capture.One();
  // Rim point i is vertex 1 + i in the fan but the second vertex of triangle i in the ellipse's
  // list, at 3 * i + 1. The loop covers the first quarter turn; beyond it the fan repeats the
  // shared angles and the indices no longer line up.
  for (int i = 0; i <= 6; ++i) {
    EXPECT_EQ(round.v[1 + i].x, ellipse.v[3 * i + 1].x) << i;
    EXPECT_EQ(round.v[1 + i].y, ellipse.v[3 * i + 1].y) << i;
  }
}

TEST_F(DrawTest, ImageHelpers) {
  uint32_t px[2] = {0x11223344u, 0x00AABBCCu};
  // The old alpha does not matter: both 0x11 and 0x00 become 0xFF, and the colour bytes stay.
  Image_SetOpaque(px, 2, 1);
  EXPECT_EQ(px[0], 0xFF223344u);
  EXPECT_EQ(px[1], 0xFFAABBCCu);
  // The same two pixels are passed as 1 x 2 after 2 x 1, so both dimensions count. Alpha and green
  // keep their places.
  Image_SwapRedBlue(px, 1, 2);
  EXPECT_EQ(px[0], 0xFF443322u);
  EXPECT_EQ(px[1], 0xFFCCBBAAu);
}

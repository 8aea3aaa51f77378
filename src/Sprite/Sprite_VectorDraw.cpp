// Drawing a vector sprite's frame: each instance's shape transformed once
// per subshape into fixed point tables, sent as triangle lists; clipping
// masks counted in the stencil buffer.
#include <cmath>
#include <cstring>
#include <vector>

#include "Image/Image_Colour.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Vector.h"

// Draws one frame of a sprite's vector data as triangle lists. CSprite::DrawVector puts the sprite
// transform and draw colour into a DrawContext, then walks the frame's instances, handing shapes
// to DrawShape and clipping masks to DrawMask. DrawShape goes through the subshapes, and for a
// fill or line TransformPart first writes the points into the shared table kept, from which
// SendPart and its Sender then copy vertices. That order matters, since the next part overwrites
// the same table. Mask drawing changes render states, so DrawVector saves them before the walk and
// puts them back after it.
AreaState<SpriteVectorDraw, "Sprite"> Sprite_VectorDraw;

void Draw_SetVectorAntiAlias(bool on) { VX_OWN(Sprite_VectorDraw).antiAlias = on; }

void Draw_SetVectorAntiAliasLevel(float level) {
  // The test is negated because a comparison with NaN is false, which sends NaN into this branch.
  if (!(level >= 0.0f)) level = 0.0f;  // NaN too
  if (level > 1.0f) level = 1.0f;
  VX_OWN(Sprite_VectorDraw).antiAliasLevel = level;
}

namespace {

// One entry for each value a uint16_t can take, so an index from a triangle or edge list cannot
// run past the tables.
constexpr int kTable = 65536;
// Triangles sent per reservation.
constexpr int kTrianglesPerBatch = 4096;

struct Point {
  float x, y;
};
// Scratch of one subshape, filled before it is read: nothing to reset.
struct Kept {
  // inner holds the shape's own points and outer the same points pushed out by their fringe
  // offsets. Both are indexed by the part's vertex number.
  Point inner[kTable], outer[kTable];
  Point innerUv[kTable], outerUv[kTable];
};
// Four tables of 65536 points at 8 bytes each make 2 MiB, far too much for a stack frame. There is
// one copy, so a part must be sent before the next is transformed.
Kept kept;

struct Affine {  // x' = a x + c y + tx, y' = b x + d y + ty
  float a, c, tx, b, d, ty;
};

// Points are row vectors here: the translation is in row 3, and c, the share of y in x', is at
// [1][0]. Depth and w are dropped.
Affine FromMatrix(const Matrix& m) { return {m.m[0][0], m.m[1][0], m.m[3][0], m.m[0][1], m.m[1][1], m.m[3][1]}; }

// The array order is a, c, tx, b, d, ty, as in the stored matrices. The identity supplies the
// cells that a flat transform leaves alone.
Matrix ToMatrix(const float v[6]) {
  Matrix m;
  Matrix_Identity(&m);
  m.m[0][0] = v[0];
  m.m[1][0] = v[1];
  m.m[3][0] = v[2];
  m.m[0][1] = v[3];
  m.m[1][1] = v[4];
  m.m[3][1] = v[5];
  return m;
}

Point Apply(const Affine& t, float x, float y) { return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty}; }

// Takes 64 bits because multiply and add come from the data as full 32-bit values, whose product
// with a channel can exceed an int.
int Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); }

// Per channel (value x multiply >> 8) + add; channels red, green, blue, alpha.
uint32_t Transform(const int c[4], const int32_t multiply[4], const int32_t add[4]) {
  int out[4];
  // With value 200, multiply 128 and add 10, 200 x 128 >> 8 gives 100 and the result is 110.
  // Negative terms are allowed and end at 0.
  for (int i = 0; i < 4; ++i) out[i] = Clamp255(((static_cast<int64_t>(c[i]) * multiply[i]) >> 8) + add[i]);
  return (static_cast<uint32_t>(out[3]) << 24) | (static_cast<uint32_t>(out[0]) << 16) |
         (static_cast<uint32_t>(out[1]) << 8) | static_cast<uint32_t>(out[2]);
}

// Gives the channel order that the instance's multiply and add arrays use, whereas the packed word
// has alpha on top.
void Channels(uint32_t argb, int out[4]) {
  out[0] = (argb >> 16) & 0xFF;
  out[1] = (argb >> 8) & 0xFF;
  out[2] = argb & 0xFF;
  out[3] = (argb >> 24) & 0xFF;
}

// Filled once per DrawVector call and then only read, so the instances of a frame share one sprite
// transform and draw colour.
struct DrawContext {
  const VectorShapes* shapes;
  Matrix sprite;        // the sprite transform
  float gradientBase[6];  // shape space to 0..1 (a, c, tx, b, d, ty)
  int draw[4];          // the draw colour's channels
  float level;
};

// Triangles of one subshape part (fill or line).
struct Part {
  // Lets fills and lines go through the same code. The pointers borrow the arrays of the
  // VectorShapes. The edges index the same vertices as the triangles, and offsets has one x, y
  // pair per vertex.
  int vertexCount;
  const float* vertices;
  int triangleCount;
  const uint16_t* triangles;
  int edgeCount;
  const uint16_t* edges;
  const float* offsets;
};

// Sends triangles given as index triples into point tables, with colour per
// side (inner, outer); texture null: untextured.
class Sender {
 public:
  Sender(GraphicsTexture* texture, bool textured) : m_texture(texture), m_textured(textured) {}
  void Triangle(int i0, bool o0, int i1, bool o1, int i2, bool o2, uint32_t inner, uint32_t outer) {
    // Space is reserved at the first triangle and again when the batch is used up, so a part
    // without triangles reserves nothing.
    if (!m_at || m_left == 0) Reserve();
    // Without vertex space the triangle is dropped and not counted. The next one tries to reserve
    // again.
    if (!m_at) return;
    const int idx[3] = {i0, i1, i2};
    const bool out[3] = {o0, o1, o2};
    for (int k = 0; k < 3; ++k) {
      const Point& p = out[k] ? kept.outer[idx[k]] : kept.inner[idx[k]];
      const uint32_t colour = out[k] ? outer : inner;
      if (m_textured) {
        // Without a texture no texture coordinates were computed for this part, so the tables hold
        // another part's values and 0, 0 is sent instead.
        const Point& uv = m_texture ? (out[k] ? kept.outerUv[idx[k]] : kept.innerUv[idx[k]]) : Point{0, 0};
        auto* v = static_cast<Vertex24*>(m_at);
        *v = Vertex24{p.x, p.y, Graphics_Depth2D, colour, uv.x, uv.y};
        // m_at is the write cursor. It moves by the vertex size that Reserve asked for, so both
        // must follow m_textured.
        m_at = v + 1;
      } else {
        auto* v = static_cast<Vertex16*>(m_at);
        *v = Vertex16{p.x, p.y, Graphics_Depth2D, colour};
        m_at = v + 1;
      }
    }
    --m_left;
    ++m_sent;
  }
  int Sent() const { return m_sent; }
  ~Sender() {
    // Gives back the unused tail of the last batch. A part of 10 triangles uses 30 of the 12288
    // vertices reserved and returns 12258.
    if (m_reserved && m_left > 0) Graphics_ReturnVerts(3 * m_left);
  }

 private:
  void Reserve() {
    // The textured vertex format with no texture of its own samples the white texture, which
    // leaves the vertex colour as it is.
    GraphicsTexture* t = m_texture ? m_texture : (m_textured ? Graphics_WhiteTexture : nullptr);
    m_at = Graphics_AllocVerts(PRIM_TRIANGLELIST, t, m_textured ? 24 : 16, 3 * kTrianglesPerBatch);
    m_left = kTrianglesPerBatch;
    // m_left is set even when the allocation fails, so this flag keeps the destructor from
    // returning vertices that were never given.
    m_reserved = m_at != nullptr;
  }

  GraphicsTexture* m_texture;
  bool m_textured;
  void* m_at = nullptr;
  int m_left = 0;
  int m_sent = 0;
  bool m_reserved = false;
};

// Transforms a part's points (and fringe points) by T, and texture
// coordinates by uvMap when textured.
void TransformPart(const Part& p, const Affine& t, const Affine* uvMap, bool fringes, float f) {
  // Vertices past the table are cut. No 16-bit index can name them, so nothing drawn is lost.
  const int n = p.vertexCount < kTable ? p.vertexCount : kTable;
  for (int i = 0; i < n; ++i) {
    const float x = p.vertices[2 * i], y = p.vertices[2 * i + 1];
    kept.inner[i] = Apply(t, x, y);
    if (uvMap) kept.innerUv[i] = Apply(*uvMap, x, y);
    // The offsets are read only for parts with fringe edges. The reader guarantees one offset per
    // vertex only for those, and the array may be shorter otherwise.
    if (!fringes) continue;
    // The offset is scaled in shape units, before the transform. An offset of (1, 0) with f = 20
    // moves the point 20 twips to the right.
    const float ox = x + p.offsets[2 * i] * f, oy = y + p.offsets[2 * i + 1] * f;
    kept.outer[i] = Apply(t, ox, oy);
    if (uvMap) kept.outerUv[i] = Apply(*uvMap, ox, oy);
  }
}

// Relies on TransformPart having just filled the tables for this part, with the same fringes flag
// and, for a real texture, a texture map.
int SendPart(const Part& p, GraphicsTexture* texture, bool textured, bool fringes, uint32_t inner, uint32_t outer) {
  Sender s(texture, textured);
  if (fringes)
    for (int e = 0; e < p.edgeCount; ++e) {
      // Each edge becomes a strip between its inner and outer side, split into the triangles (i,
      // j, outer i) and (outer i, j, outer j). The colour runs from inner to outer across it.
      const int i = p.edges[2 * e], j = p.edges[2 * e + 1];
      s.Triangle(i, false, j, false, i, true, inner, outer);
      s.Triangle(i, true, j, false, j, true, inner, outer);
    }
  for (int t = 0; t < p.triangleCount; ++t)
    s.Triangle(p.triangles[3 * t], false, p.triangles[3 * t + 1], false, p.triangles[3 * t + 2], false, inner, inner);
  return s.Sent();
}

// The anti-aliasing factor: the level over half the larger pixel length of
// the unit vectors through T and the device matrices.
float AntiAliasFactor(const Matrix& t, float level) {
  // Measures how many pixels one shape unit covers, so that a fringe keeps its width on screen at
  // whatever scale the sprite is drawn.
  const Matrix& combined = Matrix_Combined();
  Matrix m;
  Matrix_Multiply(&m, &t, &combined);
  int vx, vy, vw, vh;
  Viewport_Get(&vx, &vy, &vw, &vh);
  auto pixel = [&](float x, float y, float* px, float* py) {
    const float cx = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    const float cy = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
    // The division by w allows for a perspective projection. A point with w = 0 is put at 0
    // instead of dividing.
    const float cw = x * m.m[0][3] + y * m.m[1][3] + m.m[3][3];
    *px = cw != 0 ? cx / cw * static_cast<float>(vw) : 0;
    *py = cw != 0 ? cy / cw * static_cast<float>(vh) : 0;
  };
  float ox, oy, ux, uy, wx, wy;
  // Unit vectors are measured from the transformed origin, which cancels the translation.
  pixel(0, 0, &ox, &oy);
  pixel(1, 0, &ux, &uy);
  pixel(0, 1, &wx, &wy);
  const float lu = std::sqrt((ux - ox) * (ux - ox) + (uy - oy) * (uy - oy));
  const float lw = std::sqrt((wx - ox) * (wx - ox) + (wy - oy) * (wy - oy));
  // Clip space spans 2 across the viewport, so the lengths above are twice the pixel length and
  // are halved here. At 20 twips to the pixel half is 0.05, and level 1 gives a factor of 20, one
  // pixel in twips.
  const float half = (lu > lw ? lu : lw) * 0.5f;
  // A scale of 0 has no length to divide by, so the level is returned as it is.
  return half > 0 ? level / half : level;
}

// A part in a solid colour: the colour times the draw colour (c x d >> 8),
// then the instance's colour transform; the fringes' outer points with the
// draw alpha taken as 0 and the outer add terms. While a shader is set the
// vertices go textured on the white texture.
int SendSolid(const Part& part, const Affine& t, uint32_t colour, const DrawContext& cx, const VectorInstance& in,
              bool fringes, float f) {
  int c[4], inner[4], outer[4];
  Channels(colour, c);
  for (int k = 0; k < 4; ++k) {
    // Shifting by 8 divides by 256 and not 255, so white drawn in white gives 255 x 255 >> 8 =
    // 254.
    inner[k] = (c[k] * cx.draw[k]) >> 8;
    // With alpha 0 here, the outer alpha comes from the add term alone. Without one, the fringe
    // fades to fully transparent.
    outer[k] = k == 3 ? 0 : inner[k];
  }
  TransformPart(part, t, nullptr, fringes, f);
  return SendPart(part, nullptr, Graphics_CurrentShader != nullptr, fringes, Transform(inner, in.multiply, in.add),
                  Transform(outer, in.multiply, in.outerAdd));
}

// Sends one instance's triangles and returns how many were sent. Empty and bitmap items give 0,
// since a bitmap is drawn only as the fill of a shape.
int DrawShape(const DrawContext& cx, const VectorInstance& in, bool antiAlias) {
  const VectorShapes* s = cx.shapes;
  // ReadInstance keeps the item index as it stands in the data, so its range is tested here before
  // the items are indexed.
  if (!in.drawn || in.item < 0 || in.item >= s->itemCount) return 0;
  const VectorItem& item = s->items[in.item];
  if (item.kind != VECTOR_ITEM_SHAPE) return 0;
  Matrix t;
  const Matrix im = ToMatrix(in.matrix);
  // The instance's matrix applies first, within twips, and the sprite's transform after it.
  // Swapping the two would scale and rotate about the wrong point.
  Matrix_Multiply(&t, &im, &cx.sprite);
  const Affine T = FromMatrix(t);
  const float f = antiAlias ? AntiAliasFactor(t, cx.level) : 1.0f;
  int drawOuter[4] = {cx.draw[0], cx.draw[1], cx.draw[2], 0};
  // Textured fills take their own colour from the texture, so their vertices carry only the draw
  // colour after the instance's colour transform.
  const uint32_t plainInner = Transform(cx.draw, in.multiply, in.add);
  const uint32_t plainOuter = Transform(drawOuter, in.multiply, in.outerAdd);
  int sent = 0;
  for (int si = 0; si < item.styleSetCount; ++si) {
    const VectorStyleSet& set = item.styleSets[si];
    // Within a subshape the fill goes out before the line, so the stroke lies over the fill's
    // edge.
    for (int ci = 0; ci < set.subshapeCount; ++ci) {
      const VectorSubshape& sub = set.subshapes[ci];
      if (sub.fillStyle >= 0 && sub.fillTriangleCount > 0) {
        const VectorFill& fill = set.fills[sub.fillStyle];
        const Part part{sub.fillVertexCount, sub.fillVertices, sub.fillTriangleCount, sub.fillTriangles,
                        sub.fringeEdgeCount, sub.fringeEdges, sub.fringeOffsets};
        const bool fringes = antiAlias && sub.fringeEdgeCount > 0;
        if (fill.kind == VECTOR_FILL_SOLID) {
          sent += SendSolid(part, T, fill.colour, cx, in, fringes, f);
        } else if (fill.kind == VECTOR_FILL_GRADIENT || fill.kind == VECTOR_FILL_BITMAP) {
          int texture = -1;
          Affine uv{};
          bool clamp;
          if (fill.kind == VECTOR_FILL_GRADIENT) {
            texture = fill.gradient.texture;
            const Matrix g = ToMatrix(fill.gradient.matrix), base = ToMatrix(cx.gradientBase);
            Matrix both;
            // The gradient's matrix takes shape points into its own square, and the base then
            // takes -16384..16384 to 0..1: -16384 / 32768 + 0.5 = 0 and 16384 / 32768 + 0.5 = 1.
            Matrix_Multiply(&both, &g, &base);
            uv = FromMatrix(both);
            // Points beyond the gradient's ends keep the end colours instead of starting the ramp
            // again.
            clamp = true;
          } else {
            const VectorItem* bitmap = fill.bitmapItem >= 0 ? &s->items[fill.bitmapItem] : nullptr;
            texture = bitmap ? bitmap->texture : -1;
            const TextureEntry* e = Texture_GetEntry(texture);
            if (e) {
              Matrix b = ToMatrix(fill.matrix), scale, both;
              // The fill's matrix yields texels, which are divided by the texture's size. Texel 32
              // of a texture 64 wide becomes 0.5.
              Matrix_BuildScaling(&scale, 1.0f / static_cast<float>(e->width), 1.0f / static_cast<float>(e->height), 1);
              Matrix_Multiply(&both, &b, &scale);
              uv = FromMatrix(both);
            } else {
              texture = -1;
            }
            clamp = fill.bitmapFillKind == 1 || fill.bitmapFillKind == 3;
          }
          // A fill without its texture draws nothing; the line still does.
          if (GraphicsTexture* device = texture >= 0 ? Texture_GetDeviceTexture(texture) : nullptr) {
            Graphics_SetSamplerState(0, SS_ADDRESSU, clamp ? 1 : 0);
            Graphics_SetSamplerState(0, SS_ADDRESSV, clamp ? 1 : 0);
            TransformPart(part, T, &uv, fringes, f);
            sent += SendPart(part, device, true, fringes, plainInner, plainOuter);
          }
        }
      }
      if (sub.lineStyle >= 0 && sub.lineTriangleCount > 0) {
        const Part part{sub.lineVertexCount, sub.lineVertices, sub.lineTriangleCount, sub.lineTriangles,
                        sub.lineFringeEdgeCount, sub.lineFringeEdges, sub.lineFringeOffsets};
        const bool fringes = antiAlias && sub.lineFringeEdgeCount > 0;
        sent += SendSolid(part, T, set.lineColours[sub.lineStyle], cx, in, fringes, f);
      }
    }
  }
  return sent;
}

// The render states the mask walk touches.
struct SavedStates {
  // DrawVector restores these however many masks the walk met. A state newly changed in the walk
  // has to be added to both Save and Restore.
  uint32_t addressU, addressV, ref, stencil, func, pass, colourWrite, zWrite;
  void Save() {
    const RenderStateCache& s = Graphics_States;
    addressU = s.GetSamplerState(0, SS_ADDRESSU);
    addressV = s.GetSamplerState(0, SS_ADDRESSV);
    ref = s.GetState(RS_STENCILREF);
    stencil = s.GetState(RS_STENCIL);
    func = s.GetState(RS_STENCILFUNC);
    pass = s.GetState(RS_STENCILPASS);
    colourWrite = s.GetState(RS_COLOURWRITE);
    zWrite = s.GetState(RS_ZWRITE);
  }
  void Restore() const {
    Graphics_SetSamplerState(0, SS_ADDRESSU, addressU);
    Graphics_SetSamplerState(0, SS_ADDRESSV, addressV);
    Graphics_SetRenderState(RS_STENCILREF, ref);
    Graphics_SetRenderState(RS_STENCIL, stencil);
    Graphics_SetRenderState(RS_STENCILFUNC, func);
    Graphics_SetRenderState(RS_STENCILPASS, pass);
    Graphics_SetRenderState(RS_COLOURWRITE, colourWrite);
    Graphics_SetRenderState(RS_ZWRITE, zWrite);
  }
};

// The first two are compare functions for RS_STENCILFUNC, the other three operations for
// RS_STENCILPASS.
constexpr uint32_t kAlways = 8, kEqual = 3, kKeep = 1, kIncrement = 4, kDecrement = 5;

// Draws a mask's shape into the stencil only, counting up or down.
void DrawMask(const DrawContext& cx, const VectorInstance& in, uint32_t pass) {
  // The same shape drawn once with kIncrement and once with kDecrement leaves the stencil as it
  // was. The states set here suit masks only, so TestMasks must follow before an ordinary instance
  // is drawn.
  Graphics_SetRenderState(RS_STENCIL, 1);
  Graphics_SetRenderState(RS_STENCILFUNC, kAlways);
  Graphics_SetRenderState(RS_STENCILPASS, pass);
  Graphics_SetRenderState(RS_COLOURWRITE, 0);
  Graphics_SetRenderState(RS_ZWRITE, 0);
  // Drawn without fringes, which would count pixels outside the mask's edge and, with a changed
  // level, might not be taken back exactly.
  DrawShape(cx, in, false);
}

// Later instances draw where all active masks overlap.
void TestMasks(int active, const SavedStates& saved) {
  // A pixel passes when its count equals the number of active masks: with two active, only where
  // both added 1. This presumes a stencil of 0 before the first mask.
  Graphics_SetRenderState(RS_STENCILREF, static_cast<uint32_t>(active));
  Graphics_SetRenderState(RS_STENCILFUNC, kEqual);
  Graphics_SetRenderState(RS_STENCILPASS, kKeep);
  Graphics_SetRenderState(RS_COLOURWRITE, saved.colourWrite);
  Graphics_SetRenderState(RS_ZWRITE, saved.zWrite);
}

}  // namespace

void CSprite::DrawVector(int frame, float originX, float originY, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) const {
  const VectorShapes* s = m_vectorShapes;
  if (!s || s->itemCount <= 0 || s->frameCount <= 0) return;
  // The remainder keeps the sign of the frame, so for 4 frames -1 gives -1 and the next line makes
  // it 3.
  int f = frame % s->frameCount;
  if (f < 0) f += s->frameCount;
  DrawContext cx;
  cx.shapes = s;
  Matrix a, b, c, d, ab, abc;
  // The origin comes in pixels and the shapes are in twips, hence 20 here and 0.05 in the scale.
  // The order is origin to zero, scale, rotate, then move to x, y, so that scaling and turning
  // happen about the origin.
  Matrix_BuildTranslation(&a, -20.0f * originX, -20.0f * originY, 0);
  Matrix_BuildScaling(&b, 0.05f * xscale, 0.05f * yscale, 1);
  Matrix_BuildRotationZ(&c, angle);
  Matrix_BuildTranslation(&d, x, y, 0);
  Matrix_Multiply(&ab, &a, &b);
  Matrix_Multiply(&abc, &ab, &c);
  Matrix_Multiply(&cx.sprite, &abc, &d);
  const float base[6] = {1.0f / 32768.0f, 0, 0.5f, 0, 1.0f / 32768.0f, 0.5f};
  std::memcpy(cx.gradientBase, base, sizeof base);
  Channels(Colour_ToARGB(colour, alpha), cx.draw);
  cx.level = Draw_VectorAntiAliasLevel;

  SavedStates saved;
  // Must come before the first DrawMask, since TestMasks takes the caller's colour and depth write
  // states from it.
  saved.Save();
  const VectorFrame& fr = s->frames[f];
  // Masks nest as deep as the data asks (the stencil counts them).
  std::vector<const VectorInstance*> active;
  for (int i = 0; i < fr.instanceCount; ++i) {
    const VectorInstance& in = fr.instances[i];
    for (size_t m = 0; m < active.size();) {
      // A mask holds up to and including its clip depth: with 5 it still clips depth 5 and is
      // removed at depth 6. A removed mask does not return, so the walk expects instances in
      // rising depth.
      if (active[m]->clipDepth >= in.depth) {
        ++m;
        continue;
      }
      // The mask's count is taken back before its pointer is erased. m stays put after the erase,
      // as the next mask slides into its place.
      DrawMask(cx, *active[m], kDecrement);
      active.erase(active.begin() + long(m));
      TestMasks(int(active.size()), saved);
    }
    if (in.clipDepth > 0) {
      active.push_back(&in);
      // The mask is counted over its whole area, even outside the masks already active. The
      // equality test narrows drawing to their overlap. The mask itself never shows in colour.
      DrawMask(cx, in, kIncrement);
      TestMasks(int(active.size()), saved);
      continue;
    }
    // DrawMask leaves the stencil test on for the instances under a mask. With no mask active it
    // is turned off, so old stencil contents cannot hide anything.
    if (active.empty()) Graphics_SetRenderState(RS_STENCIL, 0);
    DrawShape(cx, in, Draw_VectorAntiAlias);
  }
  // Masks reaching past the last instance are still counted in the stencil. Taking them back
  // leaves it ready for the next sprite drawn.
  for (const VectorInstance* m : active) DrawMask(cx, *m, kDecrement);
  saved.Restore();
}

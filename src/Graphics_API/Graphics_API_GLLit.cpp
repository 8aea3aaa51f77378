// The lit variant of the default program: the fixed pipeline's vertex
// lighting (ambient plus eight directional or point lights, the vertex colour
// as the material), flat or smooth shading and fog. It is drawn with only
// while lighting is on and no game shader is set; it reads the same render
// states as the default program and gets them all with each draw.
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>

#include "Graphics_API/Graphics_API_GLInternal.h"
#include "Graphics_API/Graphics_API_Light.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"

namespace {
// Positions are row vectors times row-major matrices. Uploaded untransposed, they read as columns
// in GLSL, so matrix * vector gives the same product. The shift is scaled by w so that it stays a
// constant offset after the perspective divide, and z is remapped from 0..w to -w..w. A point
// light fades with the square of distance over range: at half its range it still gives 1 - 0.25 =
// 0.75. A zero normal is left as it is and collects only the ambient light. The light sum is
// clamped before it multiplies the vertex colour, and alpha passes through unlit.
const char* const kLitVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Colour;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec3 a_Normal;
uniform mat4 u_Matrix;
uniform mat4 u_World;
uniform mat3 u_NormalMatrix;
uniform mat4 u_WorldView;
uniform vec2 u_Shift;
uniform float u_FlipY;
uniform vec3 u_Ambient;
uniform int u_LightKind[8];     // 0 off, 1 directional, 2 point
uniform vec3 u_LightColour[8];
uniform vec4 u_LightVector[8];  // direction travelled, or position and range
out vec4 v_Colour;
flat out vec4 v_FlatColour;
out vec2 v_UV;
out float v_Depth;
void main() {
  vec4 p = u_Matrix * vec4(a_Position, 1.0);
  p.xy += u_Shift * p.w;
  p.y *= u_FlipY;
  p.z = p.z * 2.0 - p.w;
  gl_Position = p;
  vec3 world = (u_World * vec4(a_Position, 1.0)).xyz;
  vec3 n = u_NormalMatrix * a_Normal;
  float len = length(n);
  if (len > 0.0) n /= len;
  vec3 light = u_Ambient;
  for (int i = 0; i < 8; ++i) {
    if (u_LightKind[i] == 1) {
      vec3 l = -u_LightVector[i].xyz;
      float ll = length(l);
      if (ll > 0.0) light += u_LightColour[i] * max(dot(n, l / ll), 0.0);
    } else if (u_LightKind[i] == 2) {
      vec3 d = u_LightVector[i].xyz - world;
      float dist = length(d);
      float range = u_LightVector[i].w;
      if (dist > 0.0 && dist < range) {
        float k = dist / range;
        light += u_LightColour[i] * max(dot(n, d / dist), 0.0) * (1.0 - k * k);
      }
    }
  }
  vec4 c = vec4(clamp(light, 0.0, 1.0) * a_Colour.rgb, a_Colour.a);
  v_Colour = c;
  v_FlatColour = c;
  v_UV = a_UV;
  v_Depth = (u_WorldView * vec4(a_Position, 1.0)).z;
}
)";

// The alpha test comes before fog, and fog mixes only rgb, so fog never alters which pixels are
// discarded. With a fog range of 10 to 50, a depth of 20 keeps (50 - 20) / 40 = 0.75 of the
// colour. The 1e-6 floor avoids a division by zero when start and end are equal. Without
// modulation the texture replaces the lit colour, alpha included.
const char* const kLitFragmentShader = R"(#version 330 core
in vec4 v_Colour;
flat in vec4 v_FlatColour;
in vec2 v_UV;
in float v_Depth;
uniform sampler2D u_Texture;
uniform int u_Textured;
uniform int u_Modulate;
uniform int u_Flat;
uniform int u_AlphaFunc;
uniform float u_AlphaRef;
uniform int u_Fog;
uniform vec3 u_FogColour;
uniform vec2 u_FogRange;
out vec4 o_Colour;
)" GL_ALPHA_TEST_GLSL R"(
void main() {
  vec4 vc = u_Flat != 0 ? v_FlatColour : v_Colour;
  vec4 c = vc;
  if (u_Textured != 0) {
    vec4 t = texture(u_Texture, v_UV);
    c = u_Modulate != 0 ? t * vc : t;
  }
  if (u_AlphaFunc != 0 && !AlphaTestPasses(c.a, u_AlphaFunc, u_AlphaRef)) discard;
  if (u_Fog != 0) {
    float f = clamp((u_FogRange.y - v_Depth) / max(u_FogRange.y - u_FogRange.x, 1e-6), 0.0, 1.0);
    c.rgb = mix(u_FogColour, c.rgb, f);
  }
  o_Colour = c;
}
)";

// The uniform locations mean something only while program is not 0; Build fills them all together
// after a link.
struct LitProgram {
  GLuint program = 0;
  // Remembers a failed link, so that later lit draws give up at once instead of compiling again
  // each time. GLLit_Destroy clears it.
  bool failed = false;
  GLint matrix, world, normalMatrix, worldView, shift, flipY, ambient, lightKind, lightColour, lightVector, texture,
      textured, modulate, flat, alphaFunc, alphaRef, fog, fogColour, fogRange;
};
struct Kept {
  LitProgram lit;
};
Kept kept;

// Links on the first lit draw and looks the locations up once. A uniform the GLSL compiler dropped
// gets -1, which glUniform calls silently ignore.
bool Build() {
  if (kept.lit.program) return true;
  if (kept.lit.failed) return false;
  GLuint p = GLDevice_LinkProgram(kLitVertexShader, kLitFragmentShader);
  if (!p) {
    kept.lit.failed = true;
    return false;
  }
  kept.lit.program = p;
  auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
  kept.lit.matrix = at("u_Matrix");
  kept.lit.world = at("u_World");
  kept.lit.normalMatrix = at("u_NormalMatrix");
  kept.lit.worldView = at("u_WorldView");
  kept.lit.shift = at("u_Shift");
  kept.lit.flipY = at("u_FlipY");
  kept.lit.ambient = at("u_Ambient");
  kept.lit.lightKind = at("u_LightKind");
  kept.lit.lightColour = at("u_LightColour");
  kept.lit.lightVector = at("u_LightVector");
  kept.lit.texture = at("u_Texture");
  kept.lit.textured = at("u_Textured");
  kept.lit.modulate = at("u_Modulate");
  kept.lit.flat = at("u_Flat");
  kept.lit.alphaFunc = at("u_AlphaFunc");
  kept.lit.alphaRef = at("u_AlphaRef");
  kept.lit.fog = at("u_Fog");
  kept.lit.fogColour = at("u_FogColour");
  kept.lit.fogRange = at("u_FogRange");
  return true;
}

// Render states are 32-bit integers, and the fog distances are kept in them as the bits of a
// float: 0x3F800000 gives 1.0, where a cast would give 1065353216.
float FloatBits(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Drops the alpha byte: 0xFFFF8000 gives 1.0, 0.502, 0.0.
void Rgb(uint32_t argb, float out[3]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
}

// The inverse transpose of the world's upper 3 x 3 (row-major), so that
// normals stay upright under scaling; the identity when it has no inverse.
void NormalMatrix(const Matrix& w, float out[9]) {
  const float a = w.m[0][0], b = w.m[0][1], c = w.m[0][2];
  const float d = w.m[1][0], e = w.m[1][1], f = w.m[1][2];
  const float g = w.m[2][0], h = w.m[2][1], i = w.m[2][2];
  // The cofactors of the first row serve twice: for the determinant, expanded along that row, and
  // as the first row of the result.
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  // The limit is on the determinant, so a uniform scale of 1e-7 (determinant 1e-21) already counts
  // as having no inverse, and normals then go through unrotated.
  if (std::fabs(det) < 1e-20f) {
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(out, id, sizeof id);
    return;
  }
  // For a scale of 2, 1, 1 the determinant is 2 and the diagonal comes out as 0.5, 1, 1. The
  // vertex shader brings the normal back to unit length afterwards.
  const float k = 1.0f / det;
  // The cofactor matrix over the determinant is the inverse transpose.
  const float m[9] = {A * k,
                      B * k,
                      C * k,
                      -(b * i - c * h) * k,
                      (a * i - c * g) * k,
                      -(a * h - b * g) * k,
                      (b * f - c * e) * k,
                      -(a * f - c * d) * k,
                      (a * e - b * d) * k};
  std::memcpy(out, m, sizeof m);
}
}  // namespace

bool GLLit_Draw(int kind, GLint first, GLsizei count) {
  // Leaves before any GL state is touched, so the caller can go on with its unlit draw.
  if (!Build()) return false;
  const RenderStateCache& s = Graphics_States;
  glUseProgram(kept.lit.program);
  Matrix world, view, worldView;
  Graphics_GetMatrix(MATRIX_WORLD, &world);
  Graphics_GetMatrix(MATRIX_VIEW, &view);
  // Needed for the fog alone: the vertex shader takes just the view-space z from it.
  Matrix_Multiply(&worldView, &world, &view);
  float normal[9];
  NormalMatrix(world, normal);
  glUniformMatrix4fv(kept.lit.matrix, 1, GL_FALSE, &g_gl.combined.m[0][0]);
  glUniformMatrix4fv(kept.lit.world, 1, GL_FALSE, &world.m[0][0]);
  glUniformMatrix3fv(kept.lit.normalMatrix, 1, GL_FALSE, normal);
  glUniformMatrix4fv(kept.lit.worldView, 1, GL_FALSE, &worldView.m[0][0]);
  glUniform2f(kept.lit.shift, g_gl.shiftX, g_gl.shiftY);
  glUniform1f(kept.lit.flipY, g_gl.yDown ? -1.0f : 1.0f);
  float rgb[3];
  Rgb(D3D_GetAmbient(), rgb);
  glUniform3fv(kept.lit.ambient, 1, rgb);
  // The shader's light arrays and its loop are written out as 8, so a change of
  // GRAPHICS_LIGHT_COUNT has to be made in the GLSL text too.
  GLint kinds[GRAPHICS_LIGHT_COUNT];
  float colours[GRAPHICS_LIGHT_COUNT * 3];
  float vectors[GRAPHICS_LIGHT_COUNT * 4];
  for (int i = 0; i < GRAPHICS_LIGHT_COUNT; ++i) {
    const DeviceLight& l = D3D_GetLight(i);
    // The kind goes to the shader as a plain number, so the LIGHT_ values must agree with its 1
    // for directional and 2 for point. A disabled light keeps its slot, which keeps the three
    // arrays in step.
    kinds[i] = l.enabled ? l.kind : LIGHT_NONE;
    Rgb(l.colour, colours + i * 3);
    vectors[i * 4 + 0] = l.x;
    vectors[i * 4 + 1] = l.y;
    vectors[i * 4 + 2] = l.z;
    vectors[i * 4 + 3] = l.range;
  }
  glUniform1iv(kept.lit.lightKind, GRAPHICS_LIGHT_COUNT, kinds);
  glUniform3fv(kept.lit.lightColour, GRAPHICS_LIGHT_COUNT, colours);
  glUniform4fv(kept.lit.lightVector, GRAPHICS_LIGHT_COUNT, vectors);
  glUniform1i(kept.lit.texture, g_gl.textureUnit);
  glUniform1i(kept.lit.textured, g_gl.textured);
  glUniform1i(kept.lit.modulate, s.GetState(RS_TEXTUREBLEND) ? 1 : 0);
  glUniform1i(kept.lit.flat, g_gl.flatShading ? 1 : 0);
  const uint32_t func = s.GetState(RS_ALPHAFUNC);
  // 0 is kept for the test being off. With the test on, a func outside 1..7 is sent as 8, which
  // AlphaTestPasses lets through; a func of 0 therefore passes every pixel instead of looking like
  // no test.
  glUniform1i(kept.lit.alphaFunc, s.GetState(RS_ALPHATEST) ? static_cast<GLint>(func >= 1 && func <= 7 ? func : 8) : 0);
  // Masked to a byte because the shader compares alpha on the 0..255 scale.
  glUniform1f(kept.lit.alphaRef, static_cast<float>(s.GetState(RS_ALPHAREF) & 0xFF));
  glUniform1i(kept.lit.fog, s.GetState(RS_FOG) ? 1 : 0);
  Rgb(s.GetState(RS_FOGCOLOUR), rgb);
  glUniform3fv(kept.lit.fogColour, 1, rgb);
  glUniform2f(kept.lit.fogRange, FloatBits(s.GetState(RS_FOGSTART)), FloatBits(s.GetState(RS_FOGEND)));
  // Flat shading takes the first vertex's colour, as the fixed pipeline does.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  GLDevice_Submit(kind, first, count);
  // The provoking vertex is context-wide state, so GL's default is put back for the draws of other
  // programs.
  glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
  // Other GL files count on g_gl.program being the current program between draws.
  glUseProgram(g_gl.program);
  return true;
}

// The program is deleted only while there is a context to delete it in, but the record is reset
// either way. That also clears a remembered failure, so the next lit draw links afresh.
void GLLit_Destroy() {
  if (kept.lit.program && g_gl.context) glDeleteProgram(kept.lit.program);
  kept.lit = LitProgram{};
}

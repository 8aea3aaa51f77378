// The device's default program as a family of variants, one per render-state
// combination (textured, texture blending, alpha test, fog) and for quads or
// point sprites. The variant for
// the current states is chosen at each draw, so the common case (a textured,
// blended sprite without alpha test or fog) runs a shader with no branch and
// no discard: a software rasteriser pays for both on every pixel. Each
// variant computes exactly what the general shader computes for its states.
#include <epoxy/gl.h>

#include <cstring>

#include "Graphics_API/Graphics_API_GLInternal.h"

namespace {
// Build puts the #version line and the chosen defines ahead of this text, so it carries no
// #version itself. The shift is multiplied by w so that it survives the perspective divide, and
// the scale comes after it, so the shift is turned over and halved along with the position. For a
// point whose corners land at window x 100 and 108 with u 0 to 0.5, perPixel is 0.0625 and the
// offset -6.25; the fragment centred at 104.5 then reads u 0.28125.
constexpr char kVertexBody[] = R"(
layout(location = 0) in vec3 a_Position;  // sprites: a quad's corner, a point's top-left corner
layout(location = 1) in vec4 a_Colour;
uniform mat4 u_Matrix;     // world x view x projection, row vectors
uniform vec2 u_Shift;      // clip-space nudge for points and lines
uniform vec2 u_Scale;      // y -1 while drawing into a texture; 0.5 for a guard band
out vec4 v_Colour;
#ifdef SPRITES
layout(location = 2) in vec4 a_UVRect;  // a quad corner's u, v; a point's corners' u, v
layout(location = 3) in vec3 a_Far;     // a point's bottom-right corner and side in pixels; 0 for quads
uniform vec4 u_Window;  // GL's viewport transform: window = clip / w * xy + zw
// A point's texture coordinates as a function of the window position,
// u, v = xy + gl_FragCoord.xy * zw (so no gl_PointCoord), and a quad's u, v
// with zw 0. One varying: the rasteriser sets up every varying of every point
// on the drawing thread.
out vec4 v_UVMap;
#elif defined(TEXTURED)
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
#endif
#ifdef FOG
uniform mat4 u_WorldView;
out float v_Depth;
#endif
#ifdef SPRITES
// Where a 2D position at the vertex's depth lands in the window.
vec2 WindowAt(vec2 xy) {
  vec4 p = u_Matrix * vec4(xy, a_Position.z, 1.0);
  p.xy += u_Shift * p.w;
  p.xy *= u_Scale;
  return p.xy / p.w * u_Window.xy + u_Window.zw;
}
#endif
void main() {
#ifdef SPRITES
  vec3 at = a_Far.z > 0.0 ? vec3((a_Position.xy + a_Far.xy) * 0.5, a_Position.z) : a_Position;
  vec4 p = u_Matrix * vec4(at, 1.0);
  gl_PointSize = max(a_Far.z, 1.0);
  if (a_Far.z > 0.0) {
    // The texture rectangle spans the corners' window positions (turned
    // over with them wherever the target or the transform turns them).
    vec2 topLeft = WindowAt(a_Position.xy);
    vec2 perPixel = (a_UVRect.zw - a_UVRect.xy) / (WindowAt(a_Far.xy) - topLeft);
    v_UVMap = vec4(a_UVRect.xy - topLeft * perPixel, perPixel);
  } else {
    v_UVMap = vec4(a_UVRect.xy, 0.0, 0.0);
  }
#else
  vec4 p = u_Matrix * vec4(a_Position, 1.0);
#endif
  p.xy += u_Shift * p.w;
  p.xy *= u_Scale;
  p.z = p.z * 2.0 - p.w;  // depth 0..1 to GL's -1..1
  gl_Position = p;
  v_Colour = a_Colour;
#if defined(TEXTURED) && !defined(SPRITES)
  v_UV = a_UV;
#endif
#ifdef FOG
  v_Depth = (u_WorldView * vec4(a_Position, 1.0)).z;
#endif
}
)";

// With SPRITES, main declares a local v_UV in place of the varying, so the same sampling lines
// serve both cases. The alpha test sees the alpha after modulation, and fog then changes only rgb.
// With fog from 100 to 300, depth 150 gives f = 150 / 200 = 0.75, three quarters of the fragment's
// own colour. The 1e-6 floor keeps the division defined when start equals end.
constexpr char kFragmentBody[] = R"(
in vec4 v_Colour;
out vec4 o_Colour;
#ifdef SPRITES
in vec4 v_UVMap;
#elif defined(TEXTURED)
in vec2 v_UV;
#endif
#ifdef TEXTURED
uniform sampler2D u_Texture;
#endif
#ifdef ALPHATEST
uniform int u_AlphaFunc;  // 1 never .. 8 always
uniform float u_AlphaRef;
)" GL_ALPHA_TEST_GLSL R"(
#endif
#ifdef FOG
in float v_Depth;
uniform vec3 u_FogColour;
uniform vec2 u_FogRange;
#endif
void main() {
#ifdef SPRITES
  vec2 v_UV = v_UVMap.xy + gl_FragCoord.xy * v_UVMap.zw;
#endif
#if defined(TEXTURED) && defined(MODULATE)
  vec4 c = texture(u_Texture, v_UV) * v_Colour;
#elif defined(TEXTURED)
  vec4 c = texture(u_Texture, v_UV);
#else
  vec4 c = v_Colour;
#endif
#ifdef ALPHATEST
  if (!AlphaTestPasses(c.a, u_AlphaFunc, u_AlphaRef)) discard;
#endif
#ifdef FOG
  float f = clamp((u_FogRange.y - v_Depth) / max(u_FogRange.y - u_FogRange.x, 1e-6), 0.0, 1.0);
  c.rgb = mix(u_FogColour, c.rgb, f);
#endif
  o_Colour = c;
}
)";

// The bits add up to an index into Defaults::variants, so V_COUNT must stay twice the highest bit.
// A textured, modulated sprite with alpha test is 1 + 2 + 4 + 16 = 23.
enum VariantBit { V_TEXTURED = 1, V_MODULATE = 2, V_ALPHATEST = 4, V_FOG = 8, V_SPRITES = 16, V_COUNT = 32 };

// Which uniforms a variant has not been given since they last changed.
enum StaleBit {
  S_MATRIX = 1,
  S_WORLDVIEW = 2,
  S_SHIFT = 4,
  S_SCALE = 8,
  S_TEXTURE = 16,
  S_ALPHA = 32,
  S_FOG = 64,
  S_WINDOW = 128,
  // The sum of all the bits above; a new bit has to be added here too, or a freshly built program
  // would miss its first upload.
  S_ALL = 255
};

// One slot of the family. It stays empty until a draw first needs it, apart from the common
// variant, which is built with the device.
struct Variant {
  GLuint program = 0;
  // Set when compiling or linking failed, so that later draws do not try the same build again.
  bool failed = false;
  uint32_t stale = S_ALL;
  // A location is -1 where the variant's defines compile the uniform out.
  GLint matrix = -1, worldView = -1, shift = -1, scale = -1, texture = -1, alphaFunc = -1, alphaRef = -1,
        fogColour = -1, fogRange = -1, window = -1;
};

struct Defaults {
  Variant variants[V_COUNT];
  // The uniform values every variant is to see.
  Matrix matrix{}, worldView{};
  // The device passes flipY as 1 or -1 and each guard as 1 or 0.5; Upload multiplies them into the
  // single uniform u_Scale.
  float shiftX = 0.0f, shiftY = 0.0f, flipY = 1.0f, guardX = 1.0f, guardY = 1.0f;
  float window[4] = {1, 1, 0, 0};
  int textureUnit = 0;
  int alphaFunc = 0;  // 0: alpha test off
  // On the scale the device hands over, 0 to 255, not 0 to 1.
  float alphaRef = 0.0f;
  // These two have no uniform: they only take part in choosing the variant.
  bool modulate = true, fog = false;
  float fogColour[3] = {0, 0, 0}, fogRange[2] = {0, 0};
};
struct Kept {
  Defaults defaults;
};
Kept kept;

// A program keeps its own uniform values, so a change has to be noted for every variant, not just
// the current one. Each catches up when it is next used.
void MarkStale(uint32_t bits) {
  for (Variant& v : kept.defaults.variants) v.stale |= bits;
}

// Compiles the variant for a key and looks up its uniforms. It does not make the program current
// or upload anything; GLDefault_Use does both.
bool Build(int key, Variant* v) {
  char defines[224] = "#version 330 core\n";
  if (key & V_TEXTURED) std::strcat(defines, "#define TEXTURED\n");
  if (key & V_MODULATE) std::strcat(defines, "#define MODULATE\n");
  if (key & V_ALPHATEST) std::strcat(defines, "#define ALPHATEST\n");
  if (key & V_FOG) std::strcat(defines, "#define FOG\n");
  if (key & V_SPRITES) std::strcat(defines, "#define SPRITES\n");
  const std::size_t n = std::strlen(defines);
  char vertex[3072], fragment[3072];
  // Checked against the whole defines buffer rather than the part in use, so the unchecked copies
  // below fit for every key.
  static_assert(sizeof defines + sizeof kVertexBody <= sizeof vertex, "vertex text too long");
  static_assert(sizeof defines + sizeof kFragmentBody <= sizeof fragment, "fragment text too long");
  std::memcpy(vertex, defines, n);
  std::memcpy(fragment, defines, n);
  std::strcpy(vertex + n, kVertexBody);
  std::strcpy(fragment + n, kFragmentBody);
  const GLuint p = GLDevice_LinkProgram(vertex, fragment);
  if (!p) {
    v->failed = true;
    return false;
  }
  v->program = p;
  v->matrix = glGetUniformLocation(p, "u_Matrix");
  v->worldView = glGetUniformLocation(p, "u_WorldView");
  v->shift = glGetUniformLocation(p, "u_Shift");
  v->scale = glGetUniformLocation(p, "u_Scale");
  v->texture = glGetUniformLocation(p, "u_Texture");
  v->alphaFunc = glGetUniformLocation(p, "u_AlphaFunc");
  v->alphaRef = glGetUniformLocation(p, "u_AlphaRef");
  v->fogColour = glGetUniformLocation(p, "u_FogColour");
  v->fogRange = glGetUniformLocation(p, "u_FogRange");
  v->window = glGetUniformLocation(p, "u_Window");
  // A new program's uniforms start at zero, so the first use has to send every value it has.
  v->stale = S_ALL;
  return true;
}

// Sends the changed values to one variant. glUniform calls write to the current program, so the
// variant must already be in use.
void Upload(Variant& v) {
  const Defaults& d = kept.defaults;
  const uint32_t s = v.stale;
  // Row-major data read as column-major is the transpose GLSL wants.
  if ((s & S_MATRIX) && v.matrix >= 0) glUniformMatrix4fv(v.matrix, 1, GL_FALSE, &d.matrix.m[0][0]);
  if ((s & S_WORLDVIEW) && v.worldView >= 0) glUniformMatrix4fv(v.worldView, 1, GL_FALSE, &d.worldView.m[0][0]);
  if ((s & S_SHIFT) && v.shift >= 0) glUniform2f(v.shift, d.shiftX, d.shiftY);
  // Drawing into a texture with the guard band on both axes gives (0.5, -0.5).
  if ((s & S_SCALE) && v.scale >= 0) glUniform2f(v.scale, d.guardX, d.flipY * d.guardY);
  if ((s & S_WINDOW) && v.window >= 0) glUniform4fv(v.window, 1, d.window);
  if ((s & S_TEXTURE) && v.texture >= 0) glUniform1i(v.texture, d.textureUnit);
  if (s & S_ALPHA) {
    if (v.alphaFunc >= 0) glUniform1i(v.alphaFunc, d.alphaFunc);
    if (v.alphaRef >= 0) glUniform1f(v.alphaRef, d.alphaRef);
  }
  if (s & S_FOG) {
    if (v.fogColour >= 0) glUniform3f(v.fogColour, d.fogColour[0], d.fogColour[1], d.fogColour[2]);
    if (v.fogRange >= 0) glUniform2f(v.fogRange, d.fogRange[0], d.fogRange[1]);
  }
  // Bits for uniforms this variant lacks are cleared as well, otherwise it would come back here at
  // every draw.
  v.stale = 0;
}
}  // namespace

// Needs a current context. It resets every value to its default and leaves the common variant in
// use, with its uniforms not yet uploaded; the first GLDefault_Use does that.
bool GLDefault_Build() {
  kept.defaults = Defaults{};
  Matrix_Identity(&kept.defaults.matrix);
  Matrix_Identity(&kept.defaults.worldView);
  // The common variant now, so that a device that cannot build it fails early.
  const int common = V_TEXTURED | V_MODULATE;
  if (!Build(common, &kept.defaults.variants[common])) return false;
  g_gl.program = kept.defaults.variants[common].program;
  glUseProgram(g_gl.program);
  return true;
}

// Must run while the context still exists, as GLDevice_Destroy does. Resetting the slots also
// clears the failed marks, so a later device tries every variant afresh.
void GLDefault_Destroy() {
  for (Variant& v : kept.defaults.variants)
    if (v.program) glDeleteProgram(v.program);
  kept.defaults = Defaults{};
  g_gl.program = 0;
}

// Called once per draw, after the setters, since it picks the variant from their values and
// uploads what is stale. On false the current program is unchanged and the caller skips the draw.
bool GLDefault_Use(bool textured, bool opaqueWhite, bool sprites) {
  const Defaults& d = kept.defaults;
  int key = sprites ? V_SPRITES : 0;
  // Multiplying by opaque white changes nothing, so such a batch takes the cheaper variant: key 1
  // instead of 3. Without a texture there is nothing to modulate, and the bit stays off to avoid a
  // duplicate program.
  if (textured) key |= V_TEXTURED | (d.modulate && !opaqueWhite ? V_MODULATE : 0);
  if (d.alphaFunc != 0) key |= V_ALPHATEST;
  if (d.fog) key |= V_FOG;
  Variant& v = kept.defaults.variants[key];
  if (!v.program && (v.failed || !Build(key, &v))) return false;
  // g_gl.program has to match what GL really has in use, which is why the device puts this program
  // back after drawing with a game shader.
  if (g_gl.program != v.program) {
    g_gl.program = v.program;
    glUseProgram(v.program);
  }
  if (v.stale) Upload(v);
  return true;
}

// Only stores the matrices, so several changes between two draws cost one upload.
void GLDefault_SetTransform(const Matrix& combined, const Matrix& worldView) {
  kept.defaults.matrix = combined;
  kept.defaults.worldView = worldView;
  MarkStale(S_MATRIX | S_WORLDVIEW);
}

// No comparison here: the device compares with its own copy first, and spoils that copy when the
// orientation changes to force a resend.
void GLDefault_SetShift(float x, float y) {
  kept.defaults.shiftX = x;
  kept.defaults.shiftY = y;
  MarkStale(S_SHIFT);
}

void GLDefault_SetFlipY(float flip) {
  if (flip == kept.defaults.flipY) return;
  kept.defaults.flipY = flip;
  MarkStale(S_SCALE);
}

void GLDefault_SetGuard(float x, float y) {
  if (x == kept.defaults.guardX && y == kept.defaults.guardY) return;
  kept.defaults.guardX = x;
  kept.defaults.guardY = y;
  MarkStale(S_SCALE);
}

// Called before every sprite draw, so the comparison spares an upload to each variant while the
// viewport stays the same.
void GLDefault_SetWindow(const float transform[4]) {
  if (std::memcmp(transform, kept.defaults.window, sizeof kept.defaults.window) == 0) return;
  std::memcpy(kept.defaults.window, transform, sizeof kept.defaults.window);
  MarkStale(S_WINDOW);
}

void GLDefault_SetTextureUnit(int unit) {
  if (unit == kept.defaults.textureUnit) return;
  kept.defaults.textureUnit = unit;
  MarkStale(S_TEXTURE);
}

// 0 turns the test off and selects a variant without discard. Any other value selects the
// alpha-test variant, even 8, which always passes.
void GLDefault_SetAlphaFunc(int func) {
  if (func == kept.defaults.alphaFunc) return;
  kept.defaults.alphaFunc = func;
  MarkStale(S_ALPHA);
}

void GLDefault_SetAlphaRef(float ref) {
  if (ref == kept.defaults.alphaRef) return;
  kept.defaults.alphaRef = ref;
  MarkStale(S_ALPHA);
}

// Nothing goes stale here or in GLDefault_SetFog: the next GLDefault_Use simply arrives at another
// key.
void GLDefault_SetModulate(bool on) { kept.defaults.modulate = on; }

void GLDefault_SetFog(bool on) { kept.defaults.fog = on; }

void GLDefault_SetFogColour(float r, float g, float b) {
  kept.defaults.fogColour[0] = r;
  kept.defaults.fogColour[1] = g;
  kept.defaults.fogColour[2] = b;
  MarkStale(S_FOG);
}

// Shares one stale bit with the colour, so a change to either sends both. The values are compared
// with the z of the world-view position.
void GLDefault_SetFogRange(float start, float end) {
  kept.defaults.fogRange[0] = start;
  kept.defaults.fogRange[1] = end;
  MarkStale(S_FOG);
}

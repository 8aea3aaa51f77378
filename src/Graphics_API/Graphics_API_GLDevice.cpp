// The OpenGL device: context, the one shader program of the fixed pipeline,
// the streaming vertex buffer, render states, clears and present.
#include <SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <cstddef>
#include <cstring>

#include "Graphics_API/Graphics_API_Own.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_GLInternal.h"
#include "Graphics_API/Graphics_API_Matrix.h"
#include "Graphics_API/Graphics_API_RenderState.h"
#include "Graphics_API/Graphics_API_Texture.h"
#include "Platform/Platform_Library.h"
#include "Platform/Platform_Window.h"

AreaState<GLDeviceState, "Graphics_API"> Graphics_GLKept;

namespace {
GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    GraphicsDevice_ReportError("Shader compile failed: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint GLDevice_LinkProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GraphicsDevice_ReportError("Shader link failed\n");
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void GLDevice_PointVertexArrays() {
  // Point sprites: the top-left corner and depth, the colour, the
  // bottom-right corner and side, the texture rectangle.
  glBindVertexArray(g_gl.vao[3]);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  constexpr GLsizei kSprite = sizeof(VertexSprite);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kSprite, reinterpret_cast<void*>(offsetof(VertexSprite, x0)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kSprite,
                        reinterpret_cast<void*>(offsetof(VertexSprite, colour)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kSprite, reinterpret_cast<void*>(offsetof(VertexSprite, u0)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, kSprite, reinterpret_cast<void*>(offsetof(VertexSprite, x1)));
  const int strides[3] = {16, 24, 36};
  for (int i = 0; i < 3; ++i) {
    glBindVertexArray(g_gl.vao[i]);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    const GLsizei stride = strides[i];
    const bool normal = stride == 36;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    // The colour word's bytes are blue, green, red, alpha.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(normal ? 24 : 12)));
    if (stride >= 24) {
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(normal ? 28 : 16)));
    } else {
      glDisableVertexAttribArray(2);
    }
    // The normal feeds the lit program only.
    if (normal) {
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    }
  }
}

namespace {

void BuildVertexArrays() {
  GLStream_Create();
  glGenVertexArrays(4, g_gl.vao);
  GLDevice_PointVertexArrays();
  glVertexAttrib2f(2, 0.0f, 0.0f);
  // One index list serves every quad batch: quad q is (4q, 4q+1, 4q+2) and
  // (4q+2, 4q+3, 4q), drawn from the batch's first vertex.
  static_assert(Graphics_BatchMaxQuads * 4 <= 65536, "quad indices are 16-bit");
  static uint16_t indices[Graphics_BatchMaxQuads * 6];
  for (int q = 0; q < Graphics_BatchMaxQuads; ++q) {
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) indices[q * 6 + k] = static_cast<uint16_t>(q * 4 + kCorner[k]);
  }
  glGenBuffers(1, &g_gl.quadIndices);
  for (int i = 0; i < 4; ++i) {
    glBindVertexArray(g_gl.vao[i]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gl.quadIndices);
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
}

GLenum BlendFactor(uint32_t f) {
  switch (f) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendOp(uint32_t op) {
  switch (op) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum CompareFunc(uint32_t f) {
  switch (f) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum StencilOp(uint32_t op) {
  switch (op) {
    case 2: return GL_ZERO;
    case 3: return GL_REPLACE;
    case 4: return GL_INCR;
    case 5: return GL_DECR;
    case 6: return GL_INVERT;
    case 7: return GL_INCR_WRAP;
    case 8: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

float FloatBits(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// Half a pixel towards the top-left for points and lines, so that the
// draw state's +1 offsets land their pixels where the filled shapes and
// sprites put theirs (see the layer's notes on pixel centres).
void SetPrimitiveShift(int kind) {
  const bool thin = kind == PRIM_POINTLIST || kind == PRIM_LINELIST || kind == PRIM_LINESTRIP;
  float sx = 0.0f, sy = 0.0f;
  if (thin && g_gl.viewportWidth > 0 && g_gl.viewportHeight > 0) {
    sx = -1.0f / static_cast<float>(g_gl.viewportWidth);
    sy = 1.0f / static_cast<float>(g_gl.viewportHeight);
  }
  if (sx != g_gl.shiftX || sy != g_gl.shiftY) {
    GLDefault_SetShift(sx, sy);
    g_gl.shiftX = sx;
    g_gl.shiftY = sy;
  }
}

// What the default vertex shader does after the matrix, as a matrix applied
// after it (row vectors): the point and line nudge, y turned over for
// texture targets, depth 0..1 to GL's -1..1.
Matrix ClipFix() {
  const float flip = g_gl.yDown ? -1.0f : 1.0f;
  Matrix r;
  Matrix_Identity(&r);
  r.m[1][1] = flip;
  r.m[2][2] = 2.0f;
  r.m[3][0] = g_gl.shiftX;
  r.m[3][1] = flip * g_gl.shiftY;
  r.m[3][2] = -1.0f;
  return r;
}
// Every vertex's colour is opaque white (16- and 24-byte vertices keep it at
// byte 12).
bool AllOpaqueWhite(const uint8_t* v, int stride, int count) {
  const uint8_t* end = v + static_cast<size_t>(stride) * count;
  for (v += 12; v < end; v += stride) {
    uint32_t c;
    std::memcpy(&c, v, 4);
    if (c != 0xFFFFFFFFu) return false;
  }
  return true;
}
}  // namespace

void GLDevice_ApplyCull() {
  const uint32_t mode = g_gl.cullMode;
  if (mode == 0) {
    glDisable(GL_CULL_FACE);
    return;
  }
  // Winding is judged as the triangle looks on the screen, which is the same
  // for both APIs; drawing into a texture turns the image over.
  bool cullCcw = mode == 2;
  if (g_gl.yDown) cullCcw = !cullCcw;
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(cullCcw ? GL_CW : GL_CCW);
}

void GLDevice_ApplyOrientation() {
  const bool upperLeft = g_gl.windowAsTexture && !g_gl.targetFlipped;
  const bool yDown = g_gl.targetFlipped || upperLeft;
  if (upperLeft != g_gl.clipUpperLeft) {
    glClipControl(upperLeft ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    g_gl.clipUpperLeft = upperLeft;
  }
  // gl_PointCoord (for game shaders that draw points) starts at the image's
  // top-left corner; the driver turns its origin over with the clip origin.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, yDown != upperLeft ? GL_LOWER_LEFT : GL_UPPER_LEFT);
  if (yDown == g_gl.yDown) return;
  g_gl.yDown = yDown;
  GLDefault_SetFlipY(yDown ? -1.0f : 1.0f);
  g_gl.shiftX = g_gl.shiftY = -2.0f;
  GLDevice_ApplyCull();
}

bool GLDevice_WindowAsTexture(bool on) {
  if (!g_gl.context) return false;
  if (on && !g_gl.hasClipControl) return false;
  g_gl.windowAsTexture = on;
  GLDevice_ApplyOrientation();
  return true;
}

bool GLDevice_Create(SDL_Window* window) {
  if (g_gl.context) return true;
  // A software driver allocates its working memory for a frame's triangles
  // anew each frame and frees it after; the C library would hand that memory
  // back to the system and fault it in again, page by page and cleared, every
  // frame. Freed memory stays with the process instead (reused by the next
  // frame), and blocks up to 32 MB come from the heap, not fresh mappings.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  if (!ctx) {
    GraphicsDevice_ReportError("Failed to create the OpenGL 3.3 context: %s\n", SDL_GetError());
    return false;
  }
  g_gl.context = ctx;
  g_gl.window = window;
  // Mesa's DRI driver (and the LLVM it carries) stays for the process: it
  // keeps blocks that only its own data points to, which unloading it when
  // the last window goes turns into leaks, and it is not made to be loaded
  // again in the same process.
  Library_KeepLoaded("_dri.so");
  if (epoxy_gl_version() < 33) {
    GraphicsDevice_ReportError("OpenGL 3.3 is needed; the driver gives %d.%d\n", epoxy_gl_version() / 10,
                               epoxy_gl_version() % 10);
    GLDevice_Destroy();
    return false;
  }
  g_gl.hasClipControl = epoxy_has_gl_extension("GL_ARB_clip_control");
  g_gl.driverThread = Window_DriverThreadAsked() && std::strstr(GLDevice_VersionText(), "Mesa") != nullptr;
  g_gl.hasBufferStorage = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage");
  if (!GLDefault_Build()) {
    GLDevice_Destroy();
    return false;
  }
  BuildVertexArrays();
  glGenSamplers(GLDeviceState::kStages, g_gl.samplers);
  for (int i = 0; i < GLDeviceState::kStages; ++i) {
    glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(g_gl.samplers[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindSampler(i, g_gl.samplers[i]);
  }
  glGenFramebuffers(1, &g_gl.targetFbo);
  glGenFramebuffers(1, &g_gl.readFbo);
  glGenFramebuffers(1, &g_gl.drawFbo);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  GLfloat pointRange[2] = {0.0f, 0.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
  g_gl.pointSpriteMaxSide = pointRange[0] <= 1.0f ? static_cast<int>(pointRange[1] < 128.0f ? pointRange[1] : 128.0f) : 0;
  glDisable(GL_DITHER);
  return true;
}

void GLDevice_Destroy() {
  if (!g_gl.context) return;
  GLDevice_SwapNow();
  GLDefault_Destroy();
  GLStream_Destroy();
  if (g_gl.quadIndices) glDeleteBuffers(1, &g_gl.quadIndices);
  if (g_gl.vao[0]) glDeleteVertexArrays(4, g_gl.vao);
  GLLit_Destroy();
  GLBuffer_DestroyAll();
  if (g_gl.samplers[0]) glDeleteSamplers(GLDeviceState::kStages, g_gl.samplers);
  if (g_gl.targetFbo) glDeleteFramebuffers(1, &g_gl.targetFbo);
  if (g_gl.readFbo) glDeleteFramebuffers(1, &g_gl.readFbo);
  if (g_gl.drawFbo) glDeleteFramebuffers(1, &g_gl.drawFbo);
  if (g_gl.depthBuffer) glDeleteRenderbuffers(1, &g_gl.depthBuffer);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(g_gl.context));
  GLTexture_ForgetCompleteness();
  g_gl = GLDeviceState{};
}

bool GLDevice_Exists() { return g_gl.context != nullptr; }

const char* GLDevice_RendererText() {
  const auto* s = g_gl.context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  return s ? s : "";
}

const char* GLDevice_VersionText() {
  const auto* s = g_gl.context ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : nullptr;
  return s ? s : "";
}

const char* GLDevice_VendorText() {
  const auto* s = g_gl.context ? reinterpret_cast<const char*>(glGetString(GL_VENDOR)) : nullptr;
  return s ? s : "";
}

void GLDevice_DrawableSize(SDL_Window* window, int* width, int* height) {
  SDL_GL_GetDrawableSize(window, width, height);
}

void GLDevice_SetTransform(const Matrix& combined, const Matrix& worldView) {
  if (!g_gl.context) return;
  g_gl.combined = combined;
  GLDefault_SetTransform(combined, worldView);
}

void GLDevice_ApplyStates(const uint32_t* s, uint32_t dirty) {
  if (!g_gl.context) return;
  auto changed = [dirty](int id) { return (dirty >> id) & 1u; };
  if (changed(RS_DEPTHTEST)) {
    g_gl.depthTest = s[RS_DEPTHTEST] != 0;
    (g_gl.depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
  }
  if (changed(RS_DEPTHFUNC)) glDepthFunc(CompareFunc(s[RS_DEPTHFUNC]));
  if (changed(RS_ZWRITE)) {
    g_gl.depthWrite = s[RS_ZWRITE] != 0;
    glDepthMask(g_gl.depthWrite ? GL_TRUE : GL_FALSE);
  }
  if (changed(RS_ALPHABLEND)) (s[RS_ALPHABLEND] ? glEnable : glDisable)(GL_BLEND);
  if (changed(RS_SRCBLEND) || changed(RS_DESTBLEND) || changed(RS_SEPARATEALPHA) || changed(RS_SRCBLENDALPHA) ||
      changed(RS_DESTBLENDALPHA)) {
    if (s[RS_SEPARATEALPHA])
      glBlendFuncSeparate(BlendFactor(s[RS_SRCBLEND]), BlendFactor(s[RS_DESTBLEND]),
                          BlendFactor(s[RS_SRCBLENDALPHA]), BlendFactor(s[RS_DESTBLENDALPHA]));
    else
      glBlendFunc(BlendFactor(s[RS_SRCBLEND]), BlendFactor(s[RS_DESTBLEND]));
  }
  if (changed(RS_BLENDOP)) glBlendEquation(BlendOp(s[RS_BLENDOP]));
  if (changed(RS_CULLMODE)) {
    g_gl.cullMode = s[RS_CULLMODE];
    GLDevice_ApplyCull();
  }
  if (changed(RS_ALPHATEST) || changed(RS_ALPHAFUNC))
    GLDefault_SetAlphaFunc(s[RS_ALPHATEST] ? static_cast<int>(s[RS_ALPHAFUNC] >= 1 && s[RS_ALPHAFUNC] <= 7 ? s[RS_ALPHAFUNC] : 8) : 0);
  if (changed(RS_ALPHAREF)) GLDefault_SetAlphaRef(static_cast<float>(s[RS_ALPHAREF] & 0xFF));
  if (changed(RS_TEXTUREBLEND)) GLDefault_SetModulate(s[RS_TEXTUREBLEND] != 0);
  if (changed(RS_FOG)) GLDefault_SetFog(s[RS_FOG] != 0);
  if (changed(RS_FOGCOLOUR)) {
    const uint32_t c = s[RS_FOGCOLOUR];
    GLDefault_SetFogColour(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f);
  }
  if (changed(RS_FOGSTART) || changed(RS_FOGEND)) GLDefault_SetFogRange(FloatBits(s[RS_FOGSTART]), FloatBits(s[RS_FOGEND]));
  if (changed(RS_LIGHTING)) g_gl.lighting = s[RS_LIGHTING] != 0;
  if (changed(RS_SHADEMODE)) g_gl.flatShading = s[RS_SHADEMODE] == 1;
  if (changed(RS_COLOURWRITE)) {
    const uint32_t m = s[RS_COLOURWRITE];
    glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    g_gl.colourMask = m;
  }
  if (changed(RS_STENCIL)) {
    g_gl.stencilTest = s[RS_STENCIL] != 0;
    (g_gl.stencilTest ? glEnable : glDisable)(GL_STENCIL_TEST);
  }
  if (changed(RS_STENCILFUNC) || changed(RS_STENCILREF) || changed(RS_STENCILMASK))
    glStencilFunc(CompareFunc(s[RS_STENCILFUNC]), static_cast<GLint>(s[RS_STENCILREF]), s[RS_STENCILMASK]);
  if (changed(RS_STENCILFAIL) || changed(RS_STENCILZFAIL) || changed(RS_STENCILPASS))
    glStencilOp(StencilOp(s[RS_STENCILFAIL]), StencilOp(s[RS_STENCILZFAIL]), StencilOp(s[RS_STENCILPASS]));
}

void GLDevice_ApplySampler(int stage, int kind, uint32_t value) {
  if (!g_gl.context || stage < 0 || stage >= SAMPLER_STAGES) return;
  const GLuint s = g_gl.samplers[stage];
  switch (kind) {
    case SS_FILTER:
      glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, value ? GL_LINEAR : GL_NEAREST);
      glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, value ? GL_LINEAR : GL_NEAREST);
      break;
    case SS_ADDRESSU:
      glSamplerParameteri(s, GL_TEXTURE_WRAP_S, value ? GL_CLAMP_TO_EDGE : GL_REPEAT);
      break;
    case SS_ADDRESSV:
      glSamplerParameteri(s, GL_TEXTURE_WRAP_T, value ? GL_CLAMP_TO_EDGE : GL_REPEAT);
      break;
    default: break;
  }
}

void GLDevice_BindTexture(int stage, GraphicsTexture* texture) {
  if (!g_gl.context || stage < 0 || stage >= GLDeviceState::kStages) return;
  GraphicsTexture_Ready(texture);
  const GLuint name = texture ? texture->name : 0;
  if (g_gl.boundTextures[stage] == name) return;
  glActiveTexture(GL_TEXTURE0 + stage);
  glBindTexture(GL_TEXTURE_2D, name);
  glActiveTexture(GL_TEXTURE0);
  g_gl.boundTextures[stage] = name;
}

int GLDevice_PointSpriteMaxSide() { return g_gl.context ? g_gl.pointSpriteMaxSide : 0; }

void GLDevice_DrawSprites(GraphicsTexture* texture, const VertexSprite* vertices, int count, const SpriteRun* runs,
                          int runCount) {
  if (!g_gl.context || count <= 0 || runCount <= 0) return;
  constexpr int stride = sizeof(VertexSprite);
  const GLint first = GLStream_Put(vertices, static_cast<GLsizeiptr>(stride) * count, stride);
  if (first < 0) return;
  g_gl.opaqueWhite = AllOpaqueWhite(reinterpret_cast<const uint8_t*>(vertices), stride, count);
  g_gl.spriteRuns = runs;
  g_gl.spriteRunCount = runCount;
  GLDevice_DrawArrays(PRIM_SPRITES, texture, g_gl.vao[3], first, count);
  g_gl.spriteRuns = nullptr;
  g_gl.spriteRunCount = 0;
  g_gl.opaqueWhite = false;
}

void GLDevice_Draw(int kind, GraphicsTexture* texture, int stride, const void* vertices, int count) {
  if (!g_gl.context || count <= 0) return;
  if (kind < 1 || kind > PRIM_QUADLIST) return;
  if (kind == PRIM_QUADLIST && count > Graphics_BatchMaxQuads * 4) return;
  if (stride != 16 && stride != 24 && stride != 36) return;
  const int vaoIndex = stride == 16 ? 0 : stride == 24 ? 1 : 2;
  const GLint first = GLStream_Put(vertices, static_cast<GLsizeiptr>(stride) * count, stride);
  if (first < 0) return;
  g_gl.opaqueWhite = stride != 36 && AllOpaqueWhite(static_cast<const uint8_t*>(vertices), stride, count);
  GLDevice_DrawArrays(kind, texture, g_gl.vao[vaoIndex], first, count);
  g_gl.opaqueWhite = false;
}

void GLDevice_Submit(int kind, GLint first, GLsizei count) {
  static const GLenum modes[7] = {GL_POINTS, GL_POINTS, GL_LINES, GL_LINE_STRIP,
                                  GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
  if (kind == PRIM_QUADLIST)
    glDrawElementsBaseVertex(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, nullptr, first);
  else if (kind == PRIM_SPRITES)
    for (int i = 0; i < g_gl.spriteRunCount; ++i) {
      const SpriteRun& r = g_gl.spriteRuns[i];
      if (!r.quads) {
        glDrawArrays(GL_POINTS, first + r.first, r.count);
        continue;
      }
      for (int q = 0; q < r.count / 4; q += Graphics_BatchMaxQuads) {
        const int quads = r.count / 4 - q < Graphics_BatchMaxQuads ? r.count / 4 - q : Graphics_BatchMaxQuads;
        glDrawElementsBaseVertex(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr, first + r.first + q * 4);
      }
    }
  else if (kind >= 1 && kind <= 6)
    glDrawArrays(modes[kind], first, count);
}

void GLDevice_DrawArrays(int kind, GraphicsTexture* texture, GLuint vao, GLint first, GLsizei count) {
  if (kind < 1 || kind > PRIM_SPRITES) return;
  if (!g_gl.targetFlipped) GLDevice_SwapNow();
  const int stage = Graphics_BaseTextureStage;
  if ((g_gl.depthTest || g_gl.stencilTest) && !g_gl.depthAttached) GLDevice_UseDepthStencil();
  g_gl.textured = texture ? 1 : 0;
  g_gl.textureUnit = stage;
  GLDefault_SetTextureUnit(stage);
  SetPrimitiveShift(kind);
  // Only the default program's triangles (and point sprites, which keep
  // their centres in the game's viewport) draw in the guard band.
  const bool guard = kind == PRIM_SPRITES || (!g_gl.shader && !g_gl.lighting && kind >= PRIM_TRIANGLELIST);
  GLDevice_UseViewport(guard);
  GLDefault_SetGuard(g_gl.guardOn && g_gl.guardX > 1 ? 0.5f : 1.0f, g_gl.guardOn && g_gl.guardY > 1 ? 0.5f : 1.0f);
  if (kind == PRIM_SPRITES) {
    float window[4];
    GLDevice_WindowTransform(window);
    GLDefault_SetWindow(window);
  }
  if (!GLDefault_Use(texture != nullptr, g_gl.opaqueWhite, kind == PRIM_SPRITES)) return;
  glBindVertexArray(vao);
  // Point sprites are only made while neither a game shader nor lighting is on.
  const bool sprites = kind == PRIM_SPRITES;
  // They take their side from the vertex shader; other points are a pixel
  // (no other program writes a point size).
  if ((sprites || kind == PRIM_POINTLIST) && sprites != g_gl.programPointSize) {
    (sprites ? glEnable : glDisable)(GL_PROGRAM_POINT_SIZE);
    g_gl.programPointSize = sprites;
  }
  if (GLShaderProgram* shader = sprites ? nullptr : g_gl.shader) {
    // A game shader gets the clip-space fixes of the default vertex shader
    // folded into its matrix; the default program's variant is made the
    // current one again after the draw.
    glUseProgram(shader->program);
    if (shader->worldViewProjection >= 0) {
      const Matrix fix = ClipFix();
      Matrix m;
      Matrix_Multiply(&m, &g_gl.combined, &fix);
      glUniformMatrix4fv(shader->worldViewProjection, 1, GL_FALSE, &m.m[0][0]);
    }
    if (shader->baseTexture >= 0) glUniform1i(shader->baseTexture, stage);
    GLDevice_Submit(kind, first, count);
    glUseProgram(g_gl.program);
  } else if (!(g_gl.lighting && !sprites && GLLit_Draw(kind, first, count))) {
    GLDevice_Submit(kind, first, count);
  }
  ++DeviceOwn.drawCalls;
}

void GLDevice_Clear(uint32_t argb, float z, uint32_t stencil, uint32_t flags) {
  if (!g_gl.context) return;
  if (!g_gl.targetFlipped) GLDevice_SwapNow();
  GLbitfield mask = 0;
  if (flags & 6) {
    if (GLDevice_ClearDepthStencilLater(z, stencil, flags)) flags &= ~6u;
    else GLDevice_UseDepthStencil();
  }
  if (flags & 1) {
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 ((argb >> 24) & 0xFF) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & 2) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & 4) {
    glClearStencil(static_cast<GLint>(stencil));
    glStencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (!mask) return;
  // A clear fills the viewport whatever the colour mask says.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLDevice_ScissorToViewport();
  glClear(mask);
  const uint32_t m = g_gl.colourMask;
  glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
  glDepthMask(g_gl.depthWrite ? GL_TRUE : GL_FALSE);
}

void GLDevice_Present(SDL_Window* window) {
  if (!g_gl.context) return;
  GLDevice_SwapNow();
  if (g_gl.driverThread) {
    // The driver's thread is handed the frame's last commands now and works
    // them off while the next frame's steps run. A window's swap would wait
    // for it to finish them, so the swap waits until something next reads
    // or writes the window's buffers (GLDevice_SwapNow), which is when the
    // next frame starts drawing into it.
    glFlush();
    g_gl.swapPending = window;
  } else {
    SDL_GL_SwapWindow(window);
  }
  GLStream_Presented();
}

void GLDevice_SwapNow() {
  if (!g_gl.swapPending) return;
  SDL_Window* window = g_gl.swapPending;
  g_gl.swapPending = nullptr;
  SDL_GL_SwapWindow(window);
}

bool GLDevice_DriverThread() { return g_gl.driverThread; }
bool GLDevice_SwapPending() { return g_gl.swapPending != nullptr; }

bool GLDevice_SetVsync(bool on) {
  if (!g_gl.context) return false;
  GLDevice_SwapNow();
  return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

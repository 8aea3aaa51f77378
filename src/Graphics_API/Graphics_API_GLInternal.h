#pragma once
// State shared by the GL files of the device.
#include <epoxy/gl.h>

#include <cstdint>

#include "Graphics_API/Graphics_API_Matrix.h"

struct SDL_Window;
struct GraphicsTexture;

// A linked program of a game shader with what the device needs of it.
struct GLShaderUniform {
  GLint location;
  GLenum type;
  GLint size;   // array length, 1 for a single value
  int stage;    // texture stage of a sampler, -1 otherwise
  char name[64];
};
struct GLShaderProgram {
  GLuint program = 0;  // the default program's variant now in use (Graphics_API_GLDefault)
  GLint worldViewProjection = -1;  // vx_WorldViewProjection
  GLint baseTexture = -1;          // vx_BaseTexture
  int uniformCount = 0;
  GLShaderUniform* uniforms = nullptr;  // managed block
};

struct GLDeviceState {
  static constexpr int kStages = 9;
  void* context = nullptr;
  SDL_Window* window = nullptr;
  GLuint program = 0;  // the default program's variant now in use (Graphics_API_GLDefault)
  GLuint vbo = 0;  // the streaming ring (Graphics_API_GLStream)
  GLuint quadIndices = 0;  // the index list of quad batches
  GLuint vao[4] = {0, 0, 0, 0};  // strides 16, 24, 36, and point sprites
  int pointSpriteMaxSide = 0;
  // Asked once when the context is made: with the driver's own GL thread
  // every query waits for that thread to finish all the work handed to it.
  bool hasClipControl = false;
  bool hasBufferStorage = false;
  // The driver runs GL on a thread of its own (Mesa's glthread): it is handed
  // the commands queued so far only when it is flushed or waited for.
  bool driverThread = false;
  // With the driver's thread, the window whose buffers are to be swapped
  // (GLDevice_Present leaves the swap for GLDevice_SwapNow).
  SDL_Window* swapPending = nullptr;
  // Render-target textures are made or deleted (a framebuffer's completeness
  // known for one set of names holds until then).
  uint32_t textureGeneration = 0;
  bool programPointSize = false;  // GL_PROGRAM_POINT_SIZE as last set
  const struct SpriteRun* spriteRuns = nullptr;  // of the sprite batch being drawn
  int spriteRunCount = 0;
  GLuint samplers[kStages] = {};
  GLuint boundTextures[kStages] = {};
  GLuint targetFbo = 0;  // render-target textures
  GLuint readFbo = 0;    // read-backs and copies
  GLuint drawFbo = 0;
  GLuint depthBuffer = 0;  // depth and stencil for texture targets
  int depthWidth = 0, depthHeight = 0;
  bool depthAttached = false;  // to the texture target now
  // A clear of the whole depth buffer not yet written (see GLDevice_UseDepthStencil).
  bool depthClearPending = false;
  float pendingDepth = 1.0f;
  uint32_t pendingStencil = 0;
  bool depthTest = false, stencilTest = false, depthWrite = true;  // as last sent
  GLuint targets[4] = {0, 0, 0, 0};
  int targetWidth = 0, targetHeight = 0;  // of the texture on slot 0
  bool targetFlipped = false;             // drawing into a texture
  // The back buffer drawn as a texture target would be: y turned over by the
  // shaders and back by the clip origin, so a software rasteriser's edge rules
  // fall on the same pixels (needs ARB_clip_control).
  bool windowAsTexture = false;
  bool yDown = false;  // y turned over: a texture target, or the back buffer as one
  bool clipUpperLeft = false;  // the clip origin as last set
  int viewportX = 0, viewportGlY = 0, viewportWidth = 0, viewportHeight = 0;  // the game's, in GL's rows
  // The guard band (Graphics_API_GLViewport.cpp): 2 where an axis of GL's
  // viewport is doubled while the default program draws triangles.
  int guardX = 1, guardY = 1;
  bool guardOn = false;    // GL's viewport is the grown one now
  bool scissorOn = false;  // GL's scissor test is on (its box is the game's viewport, less what the row clip leaves out)
  // Draws keep to target rows [clipTop, clipBottom) of the viewport while on
  // (GLDevice_SetClipRows).
  bool clipOn = false;
  int clipTop = 0, clipBottom = 0;
  float shiftX = -2.0f, shiftY = -2.0f;
  GLShaderProgram* shader = nullptr;  // the game shader drawing now, null: the default
  Matrix combined{};                  // world x view x projection as last set
  uint32_t cullMode = 0;
  uint32_t colourMask = 15;
  int textured = 0;      // the draw going on has a texture
  int textureUnit = 0;   // and samples it from this stage
  bool lighting = false;     // the lit program draws
  bool flatShading = false;  // colours of the first vertex of each primitive
  bool opaqueWhite = false;  // every vertex of the draw going on is opaque white
};
// What the device last sent to GL: it lives with the window, a restart keeps it.
extern AreaState<GLDeviceState, "Graphics_API"> Graphics_GLKept;
// This header is the area's own (no file outside src/Graphics_API includes
// it): its files write the GL state through this name.
inline GLDeviceState& g_gl = Graphics_GLKept.Mut<"Graphics_API">();

// Compiles and links a program of the device's own (no attribute
// bindings); 0 on failure, reported through the device's error text.
GLuint GLDevice_LinkProgram(const char* vertexSource, const char* fragmentSource);

// Sets GL's face culling from the cull mode and the target's orientation.
void GLDevice_ApplyCull();
// After the target or windowAsTexture changed: the y direction of the
// shaders, the clip origin, the culling.
void GLDevice_ApplyOrientation();

// Makes GL's viewport the grown one (guard) or the game's own, with the
// scissor on only for the grown one.
void GLDevice_UseViewport(bool guard);
// GL's viewport transform as it stands: window x, y = clip x, y / w times
// transform[0], [1] plus transform[2], [3] (what gl_FragCoord counts in).
void GLDevice_WindowTransform(float transform[4]);
// Clears and blits that must reach pixels outside the viewport turn the
// scissor test off (the next draw turns it on again); a clear of the viewport
// turns it on.
void GLDevice_ScissorOff();
void GLDevice_ScissorToViewport();

// Texture targets get the depth and stencil buffer only while something uses
// it: a software rasteriser does less for every tile of a target without one,
// and a 2D frame never tests depth or stencil. A clear of the whole buffer
// while it is away is kept as pending values. UseDepthStencil attaches it to
// the texture target (writing a pending clear first) before a draw that tests
// depth or stencil; ClearDepthStencilLater takes a clear of the current
// texture target's depth and stencil (flags 2 and 4 of GLDevice_Clear) as
// pending when it can, and says whether it did.
void GLDevice_UseDepthStencil();
bool GLDevice_ClearDepthStencilLater(float z, uint32_t stencil, uint32_t flags);

// The fixed pipeline's alpha test in GLSL, shared by the default and the lit
// programs: AlphaTestPasses(alpha 0..1, func 1 never .. 7 greater or equal,
// anything else always, ref 0..255) compares the alpha as a byte.
#define GL_ALPHA_TEST_GLSL \
  "bool AlphaTestPasses(float alpha, int func, float ref) {\n" \
  "  float a = floor(alpha * 255.0 + 0.5);\n" \
  "  if (func == 1) return false;\n" \
  "  if (func == 2) return a < ref;\n" \
  "  if (func == 3) return a == ref;\n" \
  "  if (func == 4) return a <= ref;\n" \
  "  if (func == 5) return a > ref;\n" \
  "  if (func == 6) return a != ref;\n" \
  "  if (func == 7) return a >= ref;\n" \
  "  return true;\n" \
  "}\n"

// The default program's variants (Graphics_API_GLDefault.cpp). The setters
// record the values the variants are given when they next draw.
bool GLDefault_Build();
void GLDefault_Destroy();
// Makes the variant for the current states (and a texture or none) the
// current program with every value up to date; false when it cannot be built.
// When every vertex is opaque white, a textured draw takes the variant without
// the vertex colour (the texture times white is the texture): a software
// driver sets up and interpolates four values fewer per triangle and pixel.
// Point sprites (PRIM_SPRITES) take the variants that read their format.
bool GLDefault_Use(bool textured, bool opaqueWhite = false, bool sprites = false);
void GLDefault_SetTransform(const Matrix& combined, const Matrix& worldView);
void GLDefault_SetShift(float x, float y);
void GLDefault_SetFlipY(float flip);
// What x and y are multiplied by for a guard band (1 or 0.5 each).
void GLDefault_SetGuard(float x, float y);
// GL's viewport transform (GLDevice_WindowTransform), for point sprites.
void GLDefault_SetWindow(const float transform[4]);
void GLDefault_SetTextureUnit(int unit);
void GLDefault_SetAlphaFunc(int func);  // 0 off, else 1 never .. 8 always
void GLDefault_SetAlphaRef(float ref);
void GLDefault_SetModulate(bool on);
void GLDefault_SetFog(bool on);
void GLDefault_SetFogColour(float r, float g, float b);
void GLDefault_SetFogRange(float start, float end);

// Draws count vertices from first of the vertex array with the program the
// state asks for (a game shader, the lit program or the default one) and the
// texture on the base stage (its uniforms; the caller binds it).
void GLDevice_DrawArrays(int kind, GraphicsTexture* texture, GLuint vao, GLint first, GLsizei count);

// Issues the GL draw of count vertices from first of the bound vertex array
// (a quad batch through the quad index list) with the current program.
void GLDevice_Submit(int kind, GLint first, GLsizei count);

// The lit variant of the default program: the device lights, the ambient
// colour, flat or smooth shading, fog. Draws from the bound vertex array;
// false when the program cannot be made (the caller draws unlit).
bool GLLit_Draw(int kind, GLint first, GLsizei count);
void GLLit_Destroy();
// The streaming vertex ring (Graphics_API_GLStream.cpp): Put copies bytes
// (at most a 4 MB segment less a vertex) in at a whole vertex of stride and
// gives that vertex's index, -1 when it cannot. The ring may be made anew
// (bigger) by Put, which then points the vertex arrays at it.
void GLStream_Create();
void GLStream_Destroy();
GLint GLStream_Put(const void* data, GLsizeiptr bytes, int stride);
// A frame was presented: the ring fences the frame's writes at its next batch.
void GLStream_Presented();
// Points the three streaming vertex arrays at the ring (g_gl.vbo).
void GLDevice_PointVertexArrays();
// The context goes: what was known of its framebuffers goes with it.
void GLTexture_ForgetCompleteness();
// Static vertex buffers of the device (Graphics_API_GLBuffer.cpp).
void GLBuffer_DestroyAll();

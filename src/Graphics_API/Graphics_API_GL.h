#pragma once
// The OpenGL 3.3 core half of the device. Only the Graphics_API files call
// it; everything else goes through the device-neutral operations.
#include <cstdint>
#include <cstddef>

struct SDL_Window;
struct GraphicsTexture;
struct Matrix;

bool GLDevice_Create(SDL_Window* window);
void GLDevice_Destroy();
bool GLDevice_Exists();
const char* GLDevice_RendererText();
const char* GLDevice_VendorText();
const char* GLDevice_VersionText();
void GLDevice_DrawableSize(SDL_Window* window, int* width, int* height);

// The combined world x view x projection and the world x view matrices.
void GLDevice_SetTransform(const Matrix& combined, const Matrix& worldView);
// Sends the render states flagged in dirtyMask (bit n = state n).
void GLDevice_ApplyStates(const uint32_t* states, uint32_t dirtyMask);
void GLDevice_ApplySampler(int stage, int kind, uint32_t value);
void GLDevice_BindTexture(int stage, GraphicsTexture* texture);
// Draws count vertices of one kind and stride with the texture (null: white).
void GLDevice_Draw(int kind, GraphicsTexture* texture, int stride, const void* vertices, int count);

// Draws a sprite batch (PRIM_SPRITES): its runs of points and of quads in
// order, from one upload with one program.
struct VertexSprite;
struct SpriteRun;
void GLDevice_DrawSprites(GraphicsTexture* texture, const VertexSprite* vertices, int count, const SpriteRun* runs,
                          int runCount);
// The largest side of a point sprite (PRIM_SPRITES) the device draws; 0: none.
int GLDevice_PointSpriteMaxSide();

// Viewport in top-down target pixels.
void GLDevice_SetViewport(int x, int y, int width, int height);
// Later draws change only top-down target rows [top, bottom) of the viewport
// (the scissor); top >= bottom turns the clip off. For draws only: whoever
// turns it on turns it off before anything else (a clear, a copy, another
// target).
void GLDevice_SetClipRows(int top, int bottom);
void GLDevice_Clear(uint32_t argb, float z, uint32_t stencil, uint32_t flags);
// Swaps the window's buffers, at once or (with the driver's GL thread) at
// GLDevice_SwapNow.
void GLDevice_Present(SDL_Window* window);
// Swaps the window's buffers if a present left the swap pending. Whatever
// reads or writes the window's back or front buffer (a draw or clear while
// no texture is the target, a read-back or copy of the window, the overlay,
// a change of the window's size, the context going) calls it first, so it
// sees the buffers as they would be with the swap done at the present.
void GLDevice_SwapNow();
// Whether the driver runs GL on a thread of its own, and whether a present's
// swap is still to be done.
bool GLDevice_DriverThread();
bool GLDevice_SwapPending();
bool GLDevice_SetVsync(bool on);

// Textures.
uint32_t GLTexture_Create(int width, int height, const void* pixels);
void GLTexture_Delete(uint32_t name);
bool GLTexture_Upload(uint32_t name, int x, int y, int width, int height, const uint32_t* pixels, int pitch);
// Reads a rectangle (inside the source) into out, rows top-down, 32-bit
// words alpha on top. Source null: the current render target (the back
// buffer when none is bound).
bool GLDevice_ReadPixels(GraphicsTexture* source, int x, int y, int width, int height, uint32_t* out);
bool GLDevice_CopyTextureRect(GraphicsTexture* dest, int x, int y, GraphicsTexture* source, int left, int top,
                              int width, int height);
// Copies the whole texture unchanged onto the back buffer with its top-left
// corner at x, y (top-down pixels); false while a texture is the target.
bool GLDevice_CopyToBackBuffer(GraphicsTexture* source, int x, int y);
// Whether the window's back buffer stores pixels as a texture target does
// (8 bits a channel, alpha included, one sample), so drawing there instead
// gives the same pixels.
bool GLDevice_WindowLikeTexture();
// Copies the top-left corner of the window's back buffer (front: of what was
// shown last) onto the whole texture, pixel for pixel.
bool GLDevice_CopyWindowToTexture(GraphicsTexture* dest, bool front);
// Draws the back buffer as a texture target of its size would be drawn (the
// same pixels for the same draws); false when the driver cannot.
bool GLDevice_WindowAsTexture(bool on);
// Slot 0..3; null on slot 0 returns drawing to the back buffer.
bool GLDevice_SetRenderTarget(int slot, GraphicsTexture* texture);
// Height of the current target (for flipping viewports of the back buffer).
int GLDevice_TargetHeight();
int GLDevice_WindowHeight();

// Game shaders. Build compiles and links GLSL vertex and fragment text,
// binding the attribute names in order to the vertex inputs (position,
// colour, texture coordinate); null on failure with the reason in log.
struct GLShaderProgram;
GLShaderProgram* GLShader_Build(const char* vertexSource, const char* fragmentSource, const char* const* attributes,
                                int attributeCount, char* log, int logSize);
void GLShader_Destroy(GLShaderProgram* program);
// The texture stage of a sampler uniform, -1 when there is none of that name.
int GLShader_SamplerStage(const GLShaderProgram* program, const char* name);
// The location of a uniform, -1 when there is none of that name.
int GLShader_UniformLocation(const GLShaderProgram* program, const char* name);
// Sets a float uniform (a float, vector or matrix, or an array of them) from
// count floats; as many whole elements as the values fill. False when the
// program has no float uniform at that location.
bool GLShader_SetUniformFloats(GLShaderProgram* program, int location, const float* values, int count);
// The program the batch draws with from now on; null: the default one.
void GLDevice_UseShader(GLShaderProgram* program);

// Static vertex buffers: vertices kept on the device and drawn whole or in
// part. A name stays good until the device goes (GLBuffer_Generation then
// changes and the owners make theirs again).
struct GLVertexLayout {
  int stride;
  int positionOffset;
  int positionSize;  // 2 or 3 floats
  int colourOffset;  // a device colour word; -1: white
  int uvOffset;      // two floats; -1: none
  int normalOffset;  // three floats; -1: none
};
uint32_t GLBuffer_Create(const void* data, size_t bytes);  // 0 when it cannot be made
void GLBuffer_Delete(uint32_t name);
uint32_t GLBuffer_Generation();
// Draws count vertices from first with the current states and program.
void GLBuffer_Draw(int kind, GraphicsTexture* texture, uint32_t name, const GLVertexLayout& layout, int first,
                   int count);

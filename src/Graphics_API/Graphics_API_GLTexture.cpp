// GL textures: creation and upload, read-back, copies and render targets.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

#include "Graphics_API/Graphics_API_Device.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_GLInternal.h"
#include "Graphics_API/Graphics_API_Texture.h"

namespace {
// Binding a texture for an upload must not disturb what stage 0 holds.
void BindForEdit(GLuint name) {
  // Unit 0 stays active afterwards, and RestoreStage0 relies on that: it binds to whichever unit
  // is active and does not select one itself.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
}
void RestoreStage0() { glBindTexture(GL_TEXTURE_2D, g_gl.boundTextures[0]); }

// The framebuffer draws should go to now, 0 being the window's own. The functions here that borrow
// a binding use it to put things back, so it depends on targetFlipped matching what is bound.
GLuint CurrentDrawFramebuffer() { return g_gl.targetFlipped ? g_gl.targetFbo : 0; }

// The completeness of the last set of targets asked about. Asking waits for
// the driver's GL thread, if it has one, to finish everything handed to it,
// and a frame sets the same targets again and again.
struct Completeness {
  // Without this flag the zeroed fields would match a first question about four empty targets at
  // generation 0, and answer false without asking.
  bool known = false;
  GLuint targets[4] = {0, 0, 0, 0};
  // GL may hand a deleted texture's name to a new one, so equal names do not prove equal textures.
  // Creating and deleting both raise g_gl.textureGeneration, which makes an older answer stale.
  uint32_t generation = 0;
  bool complete = false;
};
struct Kept {
  Completeness completeness;
};
Kept kept;

bool FramebufferComplete() {
  Completeness& c = kept.completeness;
  if (c.known && c.generation == g_gl.textureGeneration &&
      std::equal(c.targets, c.targets + 4, g_gl.targets))
    return c.complete;
  // This asks about whichever framebuffer is bound for drawing, so the targets have to be bound
  // and attached before the call, as GLDevice_SetRenderTarget does.
  c.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  c.known = true;
  c.generation = g_gl.textureGeneration;
  std::copy(g_gl.targets, g_gl.targets + 4, c.targets);
  return c.complete;
}
}  // namespace

// Clearing known as well makes the next FramebufferComplete ask the driver, even if the names and
// the generation are unchanged.
void GLTexture_ForgetCompleteness() { kept.completeness = Completeness{}; }

uint32_t GLTexture_Create(int width, int height, const void* pixels) {
  if (!g_gl.context) return 0;
  GLuint name = 0;
  ++g_gl.textureGeneration;
  glGenTextures(1, &name);
  BindForEdit(name);
  // GL's default minifying filter wants mipmaps. With level 0 alone the texture would count as
  // incomplete, so the filter is set here and the highest level is held at 0.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Errors left by earlier calls are drained first, so that the checks below do not blame this
  // texture for them.
  while (glGetError() != GL_NO_ERROR) {}
  // In this format a pixel is one 32-bit value with alpha in the top byte, on either byte order:
  // 0xFF102030 is alpha FF, red 10, green 20, blue 30. Null pixels allocate the storage but leave
  // its contents undefined.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  if (!pixels && glGetError() == GL_NO_ERROR) {
    // Blank textures start cleared, as a new surface would.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_gl.drawFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const GLfloat zero[4] = {0, 0, 0, 0};
    // The scissor test cuts clears too, so a leftover box would leave part of the texture
    // uncleared. GLDevice_UseViewport turns the test on again when it is needed.
    GLDevice_ScissorOff();
    glClearBufferfv(GL_COLOR, 0, zero);
    // A texture still attached to a framebuffer that is not bound keeps its storage after it is
    // deleted, so the shared framebuffer lets go of it here.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFramebuffer());
  }
  const bool ok = glGetError() == GL_NO_ERROR;
  RestoreStage0();
  if (!ok) {
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

void GLTexture_Delete(uint32_t name) {
  if (!g_gl.context || !name) return;
  // GL drops its own bindings of a deleted texture, and this record has to follow. Otherwise
  // RestoreStage0 would bind a name that is dead or belongs to another texture.
  for (GLuint& bound : g_gl.boundTextures)
    if (bound == name) bound = 0;
  ++g_gl.textureGeneration;
  glDeleteTextures(1, &name);
}

bool GLTexture_Upload(uint32_t name, int x, int y, int width, int height, const uint32_t* pixels, int pitch) {
  if (!g_gl.context || !name || !pixels) return false;
  BindForEdit(name);
  // GL counts the row length in pixels, not bytes, so pitch is in pixels too: a 16-pixel-wide
  // piece of a 256-pixel-wide image passes 256. Zero means rows packed at width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  // The row length is context state, and GLTexture_Create expects packed rows, so it must not
  // outlive this upload.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  RestoreStage0();
  return true;
}

// The height is in drawable pixels, which can differ from the window's size on high-density
// displays. Without a window it is 0.
int GLDevice_WindowHeight() {
  int w = 0, h = 0;
  if (g_gl.window) SDL_GL_GetDrawableSize(g_gl.window, &w, &h);
  return h;
}

int GLDevice_TargetHeight() { return g_gl.targetFlipped ? g_gl.targetHeight : GLDevice_WindowHeight(); }

// Reads from source, or with no source from the current target: the texture in slot 0, or else the
// back buffer. out needs room for width * height pixels and receives them packed, top row first.
bool GLDevice_ReadPixels(GraphicsTexture* source, int x, int y, int width, int height, uint32_t* out) {
  if (!g_gl.context || !out || width <= 0 || height <= 0) return false;
  if (source && !GraphicsTexture_Ready(source)) return false;
  if (!source && !g_gl.targetFlipped) GLDevice_SwapNow();
  GLuint fbo = 0;
  bool flip = false;
  if (source) {
    fbo = g_gl.readFbo;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source->name, 0);
  } else if (g_gl.targetFlipped) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_gl.targetFbo);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    flip = true;  // the back buffer's rows run bottom-up
  }
  // The read buffer belongs to the bound framebuffer, and the two kinds take different names: the
  // window has no colour attachments and a framebuffer object has no back buffer.
  if (fbo || g_gl.targetFlipped) glReadBuffer(GL_COLOR_ATTACHMENT0);
  else glReadBuffer(GL_BACK);
  while (glGetError() != GL_NO_ERROR) {}
  // In a window 480 high, y = 10 and height = 20 give 480 - 30 = 450. GL rows 450 to 469 are
  // window rows 29 to 10, the right rows in reverse order, which the swap below turns over.
  const int readY = flip ? GLDevice_TargetHeight() - (y + height) : y;
  glReadPixels(x, readY, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
  const bool ok = glGetError() == GL_NO_ERROR;
  if (source) glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, CurrentDrawFramebuffer());
  if (ok && flip) {
    // Rows are exchanged in place from both ends inwards. With height 5, rows 0 and 4 and rows 1
    // and 3 change places, and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      uint32_t* a = out + static_cast<size_t>(top) * width;
      uint32_t* b = out + static_cast<size_t>(bottom) * width;
      for (int i = 0; i < width; ++i) std::swap(a[i], b[i]);
    }
  }
  return ok;
}

// Both textures keep their rows top-down, so the coordinates go to GL unchanged and nothing is
// turned over. The source is read through readFbo while the destination is bound to unit 0.
bool GLDevice_CopyTextureRect(GraphicsTexture* dest, int x, int y, GraphicsTexture* source, int left, int top,
                              int width, int height) {
  if (!g_gl.context || !dest || !source) return false;
  if (!GraphicsTexture_Ready(dest) || !GraphicsTexture_Ready(source)) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g_gl.readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source->name, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  BindForEdit(dest->name);
  while (glGetError() != GL_NO_ERROR) {}
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, left, top, width, height);
  const bool ok = glGetError() == GL_NO_ERROR;
  RestoreStage0();
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, CurrentDrawFramebuffer());
  return ok;
}

bool GLDevice_CopyToBackBuffer(GraphicsTexture* source, int x, int y) {
  // Refusing while a texture is the target means the window is already the draw framebuffer, so
  // the blit below needs to bind only its source.
  if (!g_gl.context || !source || g_gl.targetFlipped || !GraphicsTexture_Ready(source)) return false;
  GLDevice_SwapNow();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g_gl.readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source->name, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  while (glGetError() != GL_NO_ERROR) {}
  // The texture's rows run top-down, the back buffer's bottom-up: the
  // destination's rows are given top first.
  const int top = GLDevice_TargetHeight() - y;
  GLDevice_ScissorOff();
  // With a target height of 480, y = 10 and a source 100 high, top is 470 and the rows run from
  // 470 down to 370. Giving the destination's edges in descending order is what makes the blit
  // turn the image over.
  glBlitFramebuffer(0, 0, source->width, source->height, x, top, x + source->width, top - source->height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const bool ok = glGetError() == GL_NO_ERROR;
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return ok;
}

bool GLDevice_WindowLikeTexture() {
  if (!g_gl.context || !g_gl.hasClipControl) return false;
  // Asked of the window's own framebuffer, whatever is bound now.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // These starting values fail the test at the end, so a query that writes nothing cannot pass as
  // a match.
  GLint bits[4] = {0, 0, 0, 0}, samples = 1;
  const GLenum names[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                           GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
  while (glGetError() != GL_NO_ERROR) {}
  for (int i = 0; i < 4; ++i)
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_BACK_LEFT, names[i], &bits[i]);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  const bool ok = glGetError() == GL_NO_ERROR;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, CurrentDrawFramebuffer());
  return ok && bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] == 8 && samples == 0;
}

bool GLDevice_CopyWindowToTexture(GraphicsTexture* dest, bool front) {
  if (!g_gl.context || !dest || !GraphicsTexture_Ready(dest)) return false;
  GLDevice_SwapNow();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  GLint doubled = GL_TRUE;
  glGetIntegerv(GL_DOUBLEBUFFER, &doubled);
  // A single-buffered window keeps what was shown in its only buffer.
  glReadBuffer(front && doubled ? GL_FRONT : GL_BACK);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_gl.drawFbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dest->name, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  while (glGetError() != GL_NO_ERROR) {}
  // The window's rows run bottom-up, the texture's top-down.
  const int h = GLDevice_WindowHeight();
  GLDevice_ScissorOff();
  // Takes the window's top left corner at the texture's size. With h = 480 and a texture 100 high,
  // GL rows 380 to 480 are read and written from 100 down to 0, so the window's top row lands in
  // row 0.
  glBlitFramebuffer(0, h - dest->height, dest->width, h, 0, dest->height, dest->width, 0, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  const bool ok = glGetError() == GL_NO_ERROR;
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  // This has to come while the window is still bound for reading, since it sets that framebuffer's
  // own state. A front-buffer read would otherwise leave later reads on the front.
  glReadBuffer(GL_BACK);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, CurrentDrawFramebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFramebuffer());
  return ok;
}

// Slot 0 decides where drawing goes: with it empty the window is the target, whatever the other
// slots hold. Their names are still recorded, and are attached once slot 0 has a texture.
bool GLDevice_SetRenderTarget(int slot, GraphicsTexture* texture) {
  if (!g_gl.context || slot < 0 || slot > 3) return false;
  GraphicsTexture_Ready(texture);
  const GLuint name = texture ? texture->name : 0;
  g_gl.targets[slot] = name;
  if (slot == 0) {
    g_gl.targetWidth = texture ? texture->width : 0;
    g_gl.targetHeight = texture ? texture->height : 0;
  }
  const bool toTexture = g_gl.targets[0] != 0;
  if (!toTexture) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, g_gl.targetFbo);
    GLenum buffers[4];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, g_gl.targets[i], 0);
      // The draw buffers end at the first gap. Targets {5, 7, 0, 9} give attachments 0 and 1 with
      // a count of 2, and slot 3 receives no output.
      if (g_gl.targets[i]) buffers[count++] = GL_COLOR_ATTACHMENT0 + i;
      else if (i > 0) break;
    }
    // Depth and stencil at least as large as the target.
    if (g_gl.depthWidth < g_gl.targetWidth || g_gl.depthHeight < g_gl.targetHeight) {
      if (!g_gl.depthBuffer) glGenRenderbuffers(1, &g_gl.depthBuffer);
      // Each axis only grows, so switching between targets does not keep reallocating: 640x480
      // followed by 256x512 gives 640x512. New storage loses the old depth and stencil contents.
      g_gl.depthWidth = std::max(g_gl.depthWidth, g_gl.targetWidth);
      g_gl.depthHeight = std::max(g_gl.depthHeight, g_gl.targetHeight);
      glBindRenderbuffer(GL_RENDERBUFFER, g_gl.depthBuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, g_gl.depthWidth, g_gl.depthHeight);
    }
    // Attached when a draw needs it (GLDevice_UseDepthStencil).
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    g_gl.depthAttached = false;
    glDrawBuffers(count, buffers);
  }
  // From here CurrentDrawFramebuffer and GLDevice_TargetHeight answer for the new target.
  g_gl.targetFlipped = toTexture;
  GLDevice_ApplyOrientation();
  return FramebufferComplete();
}

// Attaches the shared depth buffer to the texture target at first need, and carries out the clear
// that GLDevice_ClearDepthStencilLater put off. The window does not use this buffer, so for it
// nothing happens.
void GLDevice_UseDepthStencil() {
  if (!g_gl.targetFlipped || g_gl.depthAttached || !g_gl.depthBuffer) return;
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g_gl.depthBuffer);
  g_gl.depthAttached = true;
  if (!g_gl.depthClearPending) return;
  g_gl.depthClearPending = false;
  // Clears obey the write masks and the scissor, so all of them are opened to reach every pixel.
  // The depth mask is put back from g_gl.depthWrite afterwards.
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  glClearDepth(g_gl.pendingDepth);
  glClearStencil(static_cast<GLint>(g_gl.pendingStencil));
  GLDevice_ScissorOff();
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDepthMask(g_gl.depthWrite ? GL_TRUE : GL_FALSE);
}

// Returns true when the clear has been noted for GLDevice_UseDepthStencil, false when it cannot be
// put off and is left to the caller. Once the buffer is attached, nothing is put off.
bool GLDevice_ClearDepthStencilLater(float z, uint32_t stencil, uint32_t flags) {
  if (!g_gl.targetFlipped || g_gl.depthAttached) return false;
  // Only a clear of every pixel of the buffer can wait: one of a part, or of
  // depth alone or stencil alone, leaves the rest as it is.
  const bool whole = g_gl.targetWidth >= g_gl.depthWidth && g_gl.targetHeight >= g_gl.depthHeight &&
                     g_gl.viewportX <= 0 && g_gl.viewportGlY <= 0 &&
                     g_gl.viewportX + g_gl.viewportWidth >= g_gl.depthWidth &&
                     g_gl.viewportGlY + g_gl.viewportHeight >= g_gl.depthHeight;
  // Bit 2 is depth and bit 4 stencil. Flags of 6 can start a pending clear; 2 alone is taken only
  // when one is already waiting, and then replaces just its depth value.
  if (!whole || ((flags & 6) != 6 && !g_gl.depthClearPending)) return false;
  if (flags & 2) g_gl.pendingDepth = z;
  if (flags & 4) g_gl.pendingStencil = stencil;
  g_gl.depthClearPending = true;
  return true;
}

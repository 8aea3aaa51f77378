// The overlay image on GL: its own program, vertex array and texture, with
// the bindings and switches of the device saved around the draw.
#include <SDL.h>
#include <epoxy/gl.h>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_GLInternal.h"
#include "Graphics_API/Graphics_API_Overlay.h"

namespace {

struct Overlay {
  void* context = nullptr;  // the context the objects below belong to
  GLuint program = 0, vao = 0, texture = 0;
};
struct Kept {
  Overlay overlay;
};
Kept kept;

// Makes a full-window strip from gl_VertexID alone, with no vertex buffer. Ids 0 to 3 give (-1,
// 1), (1, 1), (-1, -1) and (1, -1). The v coordinate runs against y, so the image's first row
// lands at the top: id 0 gets uv (0, 0) and id 3 gets (1, 1).
const char* const kVertex =
    "#version 330 core\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "  vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? -1.0 : 1.0);\n"
    "  uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
const char* const kFragment =
    "#version 330 core\n"
    "in vec2 uv;\n"
    "uniform sampler2D image;\n"
    "out vec4 colour;\n"
    "void main() { colour = texture(image, uv); }\n";

// Makes the objects on first use and again when the device has another context. The old names are
// then dropped without being deleted, since they mean nothing in the new context. After a failed
// link the context stays null, so the next call tries again.
bool Prepare() {
  if (kept.overlay.context == g_gl.context && kept.overlay.program) return true;
  kept.overlay = Overlay{};
  GLuint program = GLDevice_LinkProgram(kVertex, kFragment);
  if (!program) return false;
  kept.overlay.program = program;
  glGenVertexArrays(1, &kept.overlay.vao);
  glGenTextures(1, &kept.overlay.texture);
  kept.overlay.context = g_gl.context;
  return true;
}

// Save and Restore work as a pair around DrawImage. State that DrawImage newly changes has to be
// added to both, or it leaks into the device's next draw.
struct SavedState {
  GLint program, vao, activeTexture, texture, sampler, drawFb, readFb, unpackRow, unpackAlign;
  GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
  GLint viewport[4];
  GLboolean blend, depth, scissor, cull, stencil;
  GLboolean colourMask[4];

  void Save() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // Texture and sampler bindings belong to the active unit, and the overlay draws with unit 0.
    // The caller's unit is read first, then unit 0 is made active and stays so until Restore.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRow);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlign);
    glGetIntegerv(GL_VIEWPORT, viewport);
    blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
    depth = glIsEnabled(GL_DEPTH_TEST);
    scissor = glIsEnabled(GL_SCISSOR_TEST);
    cull = glIsEnabled(GL_CULL_FACE);
    stencil = glIsEnabled(GL_STENCIL_TEST);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  }
  static void Set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
  void Restore() const {
    glUseProgram(GLuint(program));
    glBindVertexArray(GLuint(vao));
    // Unit 0 is still active here, so these two bindings go back where they were read from; only
    // then does the caller's unit become active again.
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glBindSampler(0, GLuint(sampler));
    glActiveTexture(GLenum(activeTexture));
    // Draw and read bindings are put back separately, because binding GL_FRAMEBUFFER replaces
    // both.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFb));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFb));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRow);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlign);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    Set(GL_BLEND, blend);
    glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha), GLenum(blendDstAlpha));
    glBlendEquationSeparate(GLenum(blendEqRgb), GLenum(blendEqAlpha));
    Set(GL_DEPTH_TEST, depth);
    Set(GL_SCISSOR_TEST, scissor);
    Set(GL_CULL_FACE, cull);
    Set(GL_STENCIL_TEST, stencil);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
  }
};

}  // namespace

bool WindowOverlay_Available() { return g_gl.context && g_gl.window; }

namespace {

// Draws the image over the whole window's back buffer; blended over what is
// there, or replacing it.
bool DrawImage(const uint32_t* argb, int width, int height, bool blend) {
  if (!WindowOverlay_Available() || !argb || width <= 0 || height <= 0) return false;
  AppSurface_KeepImage();  // the window is drawn over
  // A frame whose swap was put off is still in the back buffer, so it must be swapped before the
  // image is drawn over it.
  GLDevice_SwapNow();
  SavedState saved;
  // Saving comes before Prepare, so Restore is right whether or not the program could be made.
  saved.Save();
  const bool ready = Prepare();
  if (ready) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int dw = 0, dh = 0;
    // The drawable size is in pixels and can differ from the window's size on high-density
    // displays. The image is stretched to fill it.
    SDL_GL_GetDrawableSize(g_gl.window, &dw, &dh);
    glViewport(0, 0, dw, dh);
    if (blend) {
      glEnable(GL_BLEND);
      glBlendEquation(GL_FUNC_ADD);
      // Expects colours not yet multiplied by their alpha. The ZERO, ONE pair leaves the back
      // buffer's own alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    } else {
      glDisable(GL_BLEND);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A bound sampler object would override the filter and wrap settings given to the texture
    // below.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, kept.overlay.texture);
    // Row length 0 means rows are exactly width pixels long, which is how the caller's image is
    // laid out.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Reads each pixel as a whole 32-bit 0xAARRGGBB word, so the result does not depend on byte
    // order. The storage is specified anew with each draw, so the image size may change from call
    // to call.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    // GL's default minifying filter wants mipmaps. With only level 0 uploaded, the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUseProgram(kept.overlay.program);
    glUniform1i(glGetUniformLocation(kept.overlay.program, "image"), 0);
    // A core profile context refuses to draw without a vertex array bound, even though this one
    // has no attributes.
    glBindVertexArray(kept.overlay.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  saved.Restore();
  return ready;
}

}  // namespace

// Replaces the back buffer's content and shows it at once; when the image could not be drawn,
// nothing is swapped.
bool WindowOverlay_Present(const uint32_t* argb, int width, int height) {
  if (!DrawImage(argb, width, height, false)) return false;
  SDL_GL_SwapWindow(g_gl.window);
  return true;
}

// Leaves the result in the back buffer; WindowOverlay_Show does the swap.
bool WindowOverlay_Draw(const uint32_t* argb, int width, int height) {
  return DrawImage(argb, width, height, true);
}

bool WindowOverlay_Show() {
  if (!WindowOverlay_Available()) return false;
  SDL_GL_SwapWindow(g_gl.window);
  return true;
}

// Copies the frame last given to the window, top row first. The outputs are written only after the
// read has succeeded, so a failed call leaves them as they were.
bool WindowOverlay_GrabShown(std::vector<uint32_t>* argb, int* width, int* height) {
  if (!WindowOverlay_Available() || !argb) return false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(g_gl.window, &w, &h);
  if (w <= 0 || h <= 0) return false;
  GLint readFb = 0, packRow = 0, packAlign = 4, readBuffer = GL_BACK, doubled = GL_TRUE;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &packRow);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The read buffer is a setting of the bound framebuffer, so it is asked for after binding the
  // window's, and put back below before the caller's framebuffer returns.
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_DOUBLEBUFFER, &doubled);
  // A frame whose swap waits is still in the back buffer; once swapped it is
  // the front one (a single-buffered window has only the one).
  glReadBuffer(g_gl.swapPending || !doubled ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Empties out errors left by earlier calls, so that the check after glReadPixels speaks for this
  // read.
  while (glGetError() != GL_NO_ERROR) {}
  std::vector<uint32_t> rows(size_t(w) * size_t(h));
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  const bool ok = glGetError() == GL_NO_ERROR;
  glReadBuffer(GLenum(readBuffer));
  glPixelStorei(GL_PACK_ROW_LENGTH, packRow);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFb));
  if (!ok) return false;
  // The window's rows run bottom-up; the frame is opaque.
  argb->resize(rows.size());
  // With h = 3, output row 0 comes from GL row 2. The alpha byte is forced on because the window's
  // alpha may hold anything: 0x00123456 becomes 0xFF123456.
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = rows.data() + size_t(h - 1 - y) * size_t(w);
    uint32_t* to = argb->data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) to[x] = from[x] | 0xFF000000u;
  }
  *width = w;
  *height = h;
  return true;
}

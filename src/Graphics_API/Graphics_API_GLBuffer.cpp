// Static vertex buffers on GL: one vertex array object re-pointed at the
// buffer and layout of each draw.
#include <epoxy/gl.h>

#include <cstdint>

#include "Graphics_API/Graphics_API_GL.h"
#include "Graphics_API/Graphics_API_GLInternal.h"

namespace {
// Uploads vertex data once, then draws ranges of it by buffer name. The first draw makes the
// vertex array object; GLBuffer_DestroyAll drops it and raises the generation, which tells owners
// that their names are stale.
struct Kept {
  GLuint vao = 0;
  uint32_t generation = 1;
};
Kept kept;

const void* At(int offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); }
}  // namespace

uint32_t GLBuffer_Create(const void* data, size_t bytes) {
  if (!g_gl.context || bytes == 0) return 0;
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  // This binding is context state, not part of a vertex array object, so it is put back to
  // g_gl.vbo.
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  return name;
}

void GLBuffer_Delete(uint32_t name) {
  if (g_gl.context && name) glDeleteBuffers(1, &name);
}

uint32_t GLBuffer_Generation() { return kept.generation; }

void GLBuffer_DestroyAll() {
  if (kept.vao && g_gl.context) glDeleteVertexArrays(1, &kept.vao);
  kept.vao = 0;
  ++kept.generation;
}

void GLBuffer_Draw(int kind, GraphicsTexture* texture, uint32_t name, const GLVertexLayout& l, int first, int count) {
  if (!g_gl.context || !name || count <= 0 || first < 0) return;
  if (!kept.vao) glGenVertexArrays(1, &kept.vao);
  glBindVertexArray(kept.vao);
  // Must come before the pointer calls, since each one captures the buffer bound at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, name);
  const GLsizei stride = l.stride;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, l.positionSize, GL_FLOAT, GL_FALSE, stride, At(l.positionOffset));
  if (l.colourOffset >= 0) {
    glEnableVertexAttribArray(1);
    // On a little-endian machine the word 0xFFFF0000 lies in memory as 00 00 FF FF, read as opaque
    // red.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, At(l.colourOffset));
  } else {
    // An earlier layout may have left this array enabled in the shared object, which would
    // override the constant white.
    glDisableVertexAttribArray(1);
    glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (l.uvOffset >= 0) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, At(l.uvOffset));
  } else {
    glDisableVertexAttribArray(2);
  }
  if (l.normalOffset >= 0) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, At(l.normalOffset));
  } else {
    glDisableVertexAttribArray(3);
  }
  // The attributes keep their captured buffer, so this does not alter the draw below.
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  GLDevice_DrawArrays(kind, texture, kept.vao, first, count);
}

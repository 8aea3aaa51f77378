// The streaming vertex buffer: each batch's vertices go in after the last
// one's, in a ring that is made once and never reallocated. Reallocating
// (orphaning) the buffer when it fills makes a software driver allocate and
// clear a fresh one, megabytes and thousands of page faults a frame. Instead
// the ring is cut into segments; when writing leaves a segment a fence is put
// after the draws that read it, and writing waits for a segment's fence
// before it comes back to it (at once in practice: the ring holds several
// batches' worth of vertices). Where the driver can keep a buffer mapped
// (buffer storage), the ring stays mapped and a batch is one copy.
#include <epoxy/gl.h>

#include <cstring>

#include "Graphics_API/Graphics_API_GLInternal.h"

namespace {
constexpr GLsizeiptr kSegmentBytes = 4 * 1024 * 1024;
constexpr int kSegments = 4;
constexpr GLsizeiptr kRingBytes = kSegmentBytes * kSegments;

struct Ring {
  GLintptr offset = 0;  // where the next batch may start
  int segment = 0;      // the segment the last batch went into
  GLsync fences[kSegments] = {};
  uint8_t* mapped = nullptr;  // the whole ring, while it stays mapped
};
Ring g_ring;

void WaitFor(GLsync& fence) {
  if (!fence) return;
  // Flush first, so that the fence is sure to come; then wait as long as it takes.
  GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
  for (;;) {
    const GLenum r = glClientWaitSync(fence, flags, 1000000000ull);
    if (r != GL_TIMEOUT_EXPIRED) break;
    flags = 0;
  }
  glDeleteSync(fence);
  fence = nullptr;
}
}  // namespace

void GLStream_Create() {
  g_ring = Ring{};
  glGenBuffers(1, &g_gl.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  if (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) {
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_ARRAY_BUFFER, kRingBytes, nullptr, flags);
    g_ring.mapped = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, kRingBytes, flags));
    if (g_ring.mapped) return;
    // Not mappable after all: a plain buffer in its place.
    glDeleteBuffers(1, &g_gl.vbo);
    glGenBuffers(1, &g_gl.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
}

void GLStream_Destroy() {
  for (GLsync& f : g_ring.fences)
    if (f) glDeleteSync(f);
  if (g_gl.vbo) glDeleteBuffers(1, &g_gl.vbo);  // unmaps it too
  g_gl.vbo = 0;
  g_ring = Ring{};
}

GLint GLStream_Put(const void* data, GLsizeiptr bytes, int stride) {
  if (!g_gl.vbo || bytes <= 0 || bytes > kSegmentBytes || stride <= 0) return -1;
  // Start at a whole vertex so that the draw can name its first vertex, and
  // within one segment, so that each batch is behind one fence.
  auto whole = [stride](GLintptr at) { return (at + stride - 1) / stride * stride; };
  GLintptr offset = whole(g_ring.offset);
  int segment = static_cast<int>(offset / kSegmentBytes);
  if (segment >= kSegments || (offset + bytes - 1) / kSegmentBytes != segment) {
    segment = (segment + 1) % kSegments;
    offset = whole(segment * kSegmentBytes);
    if (offset + bytes > (segment + 1) * kSegmentBytes) return -1;
  }
  if (segment != g_ring.segment) {
    // Every draw from the segment left behind has been issued.
    if (!g_ring.fences[g_ring.segment]) g_ring.fences[g_ring.segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    WaitFor(g_ring.fences[segment]);
    g_ring.segment = segment;
  }
  if (g_ring.mapped) {
    std::memcpy(g_ring.mapped + offset, data, static_cast<size_t>(bytes));
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!dst) return -1;
    std::memcpy(dst, data, static_cast<size_t>(bytes));
    glUnmapBuffer(GL_ARRAY_BUFFER);
  }
  g_ring.offset = offset + bytes;
  return static_cast<GLint>(offset / stride);
}

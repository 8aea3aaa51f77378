// The streaming vertex buffer: each batch's vertices go in after the last
// one's, in a ring that is never reallocated while it is big enough.
// Reallocating (orphaning) the buffer when it fills makes a software driver
// allocate and clear a fresh one, megabytes and thousands of page faults a
// frame. Instead the ring is cut into segments; when writing leaves a segment
// a fence is put after the draws that read it, and writing waits for a
// segment's fence before it comes back to it. Where the driver can keep a
// buffer mapped (buffer storage), the ring stays mapped and a batch is one
// copy.
//
// The ring starts small, since the driver clears a new buffer on the spot
// (16 MB took tens of milliseconds of the start-up), and doubles, up to its
// full size, when a batch does not fit in a segment or writing comes back to
// a segment fenced in this frame or the last one: a game that draws little
// never pays for the full ring, one that draws much reaches it in its first
// frames. (A ring holding less than two frames would also fence, and so have
// the driver flush, every batch or two.)
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>

#include "Graphics_API/Graphics_API_GLInternal.h"

namespace {
constexpr GLsizeiptr kFirstSegmentBytes = 256 * 1024;
constexpr GLsizeiptr kMaxSegmentBytes = 4 * 1024 * 1024;
constexpr int kSegments = 4;

struct Ring {
  GLsizeiptr segmentBytes = 0;
  GLintptr offset = 0;  // where the next batch may start
  int segment = 0;      // the segment the last batch went into
  GLsync fences[kSegments] = {};
  uint64_t fencedIn[kSegments] = {};  // the frame each fence was put in
  uint8_t* mapped = nullptr;  // the whole ring, while it stays mapped
};
Ring g_ring;
uint64_t g_frame = 0;  // frames presented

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

// Lets go of the buffer and its fences.
void Drop() {
  for (GLsync& f : g_ring.fences)
    if (f) glDeleteSync(f);
  if (g_gl.vbo) glDeleteBuffers(1, &g_gl.vbo);  // unmaps it too
  g_gl.vbo = 0;
  g_ring = Ring{};
}

// A new buffer of kSegments segments of segmentBytes in place of the old one
// (the driver keeps the old one until the draws that read it are done).
void Make(GLsizeiptr segmentBytes) {
  Drop();
  g_ring.segmentBytes = segmentBytes;
  const GLsizeiptr bytes = segmentBytes * kSegments;
  glGenBuffers(1, &g_gl.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  if (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) {
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, flags);
    g_ring.mapped = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, flags));
    if (g_ring.mapped) return;
    // Not mappable after all: a plain buffer in its place.
    glDeleteBuffers(1, &g_gl.vbo);
    glGenBuffers(1, &g_gl.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
}

// Doubles the ring until a segment holds bytes; the vertex arrays follow it.
void Grow(GLsizeiptr bytes) {
  GLsizeiptr segmentBytes = g_ring.segmentBytes * 2;
  while (segmentBytes < bytes && segmentBytes < kMaxSegmentBytes) segmentBytes *= 2;
  Make(segmentBytes < kMaxSegmentBytes ? segmentBytes : kMaxSegmentBytes);
  GLDevice_PointVertexArrays();
}
}  // namespace

void GLStream_Create() {
  g_gl.vbo = 0;  // a new context: whatever name was kept belongs to the old one
  g_ring = Ring{};
  Make(kFirstSegmentBytes);
}

void GLStream_Destroy() { Drop(); }

void GLStream_Presented() { ++g_frame; }

GLint GLStream_Put(const void* data, GLsizeiptr bytes, int stride) {
  if (!g_gl.vbo || bytes <= 0 || bytes > kMaxSegmentBytes || stride <= 0) return -1;
  if (bytes > g_ring.segmentBytes) Grow(bytes);
  const GLsizeiptr segmentBytes = g_ring.segmentBytes;
  // Start at a whole vertex so that the draw can name its first vertex, and
  // within one segment, so that each batch is behind one fence.
  auto whole = [stride](GLintptr at) { return (at + stride - 1) / stride * stride; };
  GLintptr offset = whole(g_ring.offset);
  int segment = static_cast<int>(offset / segmentBytes);
  if (segment >= kSegments || (offset + bytes - 1) / segmentBytes != segment) {
    segment = (segment + 1) % kSegments;
    offset = whole(segment * segmentBytes);
    if (offset + bytes > (segment + 1) * segmentBytes) return -1;
  }
  if (segment != g_ring.segment) {
    // Coming back to a segment of this frame or the last: a bigger ring.
    if (segmentBytes < kMaxSegmentBytes && g_ring.fences[segment] && g_frame - g_ring.fencedIn[segment] < 2) {
      Grow(bytes);
      return GLStream_Put(data, bytes, stride);
    }
    // Every draw from the segment left behind has been issued.
    if (!g_ring.fences[g_ring.segment]) {
      g_ring.fences[g_ring.segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      g_ring.fencedIn[g_ring.segment] = g_frame;
    }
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

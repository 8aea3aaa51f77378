// The streaming vertex buffer: each batch's vertices go in after the last
// one's, in a ring that is never reallocated while it is big enough.
// Reallocating (orphaning) the buffer when it fills makes a software driver
// allocate and clear a fresh one, megabytes and thousands of page faults a
// frame. Instead the ring is cut into segments, each marked with the epoch
// of its last write; a fence ends an epoch, and writing comes back to a
// segment only once the fence of its epoch has signalled. Where the driver
// can keep a buffer mapped (buffer storage), the ring stays mapped and a
// batch is one copy.
//
// Fences are put at the first batch of a frame, one for all of the last
// frame's writes, and looked at there without waiting; writing waits for one
// only when it comes back to a segment not yet known to be free. Making a
// fence or waiting for one makes a driver that runs GL on a thread of its
// own (Mesa's glthread) finish all the work handed to it: once a frame, after
// the frame's steps, the driver has had them to work off the last frame's
// draws, so the game's work and the driver's overlap.
//
// The ring starts small, since the driver clears a new buffer on the spot
// (16 MB took tens of milliseconds of the start-up), and doubles, up to its
// full size, when a batch does not fit in a segment or writing comes back to
// a segment written in this frame or the last: a game that draws little
// never pays for the full ring, one that draws much reaches it in its first
// frames.
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>

#include "Graphics_API/Graphics_API_GLInternal.h"

namespace {
constexpr GLsizeiptr kFirstSegmentBytes = 256 * 1024;
constexpr GLsizeiptr kMaxSegmentBytes = 4 * 1024 * 1024;
constexpr int kSegments = 4;
constexpr int kMaxFences = 16;

struct Fence {
  GLsync sync;
  uint64_t epoch;  // the writes it follows: every epoch up to this one
};

struct Ring {
  GLsizeiptr segmentBytes = 0;
  GLintptr offset = 0;  // where the next batch may start
  int segment = 0;      // the segment the last batch went into
  uint64_t written[kSegments] = {};  // the epoch of each segment's last write, 0: none
  Fence fences[kMaxFences] = {};     // oldest first
  int fenceCount = 0;
  uint8_t* mapped = nullptr;  // the whole ring, while it stays mapped
};
struct Kept {
  Ring ring;
  uint64_t epoch = 1;      // the epoch writes belong to now
  uint64_t doneEpoch = 0;  // every write of this epoch and before has been read
  bool frameStarts = true;  // no batch yet since the last present
};
Kept kept;

// Ends the epoch of the writes so far with a fence after the draws that read them.
void PutFence() {
  if (kept.ring.fenceCount == kMaxFences) {
    // Too many in flight: the oldest is waited for.
    GLsync& oldest = kept.ring.fences[0].sync;
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, ~0ull);
    glDeleteSync(oldest);
    kept.doneEpoch = kept.ring.fences[0].epoch;
    std::memmove(kept.ring.fences, kept.ring.fences + 1, sizeof(Fence) * (kMaxFences - 1));
    --kept.ring.fenceCount;
  }
  kept.ring.fences[kept.ring.fenceCount++] = Fence{glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), kept.epoch};
  ++kept.epoch;
}

// Takes the oldest fences off while they have signalled (waiting, up to the
// one that follows epoch need, when wait is set).
void Retire(bool wait, uint64_t need) {
  int done = 0;
  for (; done < kept.ring.fenceCount; ++done) {
    Fence& f = kept.ring.fences[done];
    const bool mustWait = wait && f.epoch <= need;
    if (mustWait) {
      // Flush first, so that the fence is sure to come; then wait as long as it takes.
      GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
      while (glClientWaitSync(f.sync, flags, 1000000000ull) == GL_TIMEOUT_EXPIRED) flags = 0;
    } else {
      const GLenum r = glClientWaitSync(f.sync, 0, 0);
      if (r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED) break;
    }
    glDeleteSync(f.sync);
    kept.doneEpoch = f.epoch;
  }
  std::memmove(kept.ring.fences, kept.ring.fences + done, sizeof(Fence) * (kept.ring.fenceCount - done));
  kept.ring.fenceCount -= done;
}

// Lets go of the buffer and its fences.
void Drop() {
  for (int i = 0; i < kept.ring.fenceCount; ++i) glDeleteSync(kept.ring.fences[i].sync);
  if (g_gl.vbo) glDeleteBuffers(1, &g_gl.vbo);  // unmaps it too
  g_gl.vbo = 0;
  kept.ring = Ring{};
}

// A new buffer of kSegments segments of segmentBytes in place of the old one
// (the driver keeps the old one until the draws that read it are done).
void Make(GLsizeiptr segmentBytes) {
  Drop();
  kept.ring.segmentBytes = segmentBytes;
  const GLsizeiptr bytes = segmentBytes * kSegments;
  glGenBuffers(1, &g_gl.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  if (g_gl.hasBufferStorage) {
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, flags);
    kept.ring.mapped = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, flags));
    if (kept.ring.mapped) return;
    // Not mappable after all: a plain buffer in its place.
    glDeleteBuffers(1, &g_gl.vbo);
    glGenBuffers(1, &g_gl.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
}

// Doubles the ring until a segment holds bytes; the vertex arrays follow it.
void Grow(GLsizeiptr bytes) {
  GLsizeiptr segmentBytes = kept.ring.segmentBytes * 2;
  while (segmentBytes < bytes && segmentBytes < kMaxSegmentBytes) segmentBytes *= 2;
  Make(segmentBytes < kMaxSegmentBytes ? segmentBytes : kMaxSegmentBytes);
  GLDevice_PointVertexArrays();
}
}  // namespace

void GLStream_Create() {
  g_gl.vbo = 0;  // a new context: whatever name was kept belongs to the old one
  kept.ring = Ring{};
  Make(kFirstSegmentBytes);
}

void GLStream_Destroy() { Drop(); }

void GLStream_Presented() { kept.frameStarts = true; }

GLint GLStream_Put(const void* data, GLsizeiptr bytes, int stride) {
  if (!g_gl.vbo || bytes <= 0 || bytes > kMaxSegmentBytes || stride <= 0) return -1;
  if (kept.frameStarts) {
    // The last frame's writes get their fence; the fences that have
    // signalled free their segments.
    kept.frameStarts = false;
    if (kept.ring.written[kept.ring.segment] == kept.epoch) PutFence();
    Retire(false, 0);
  }
  if (bytes > kept.ring.segmentBytes) Grow(bytes);
  const GLsizeiptr segmentBytes = kept.ring.segmentBytes;
  // Start at a whole vertex so that the draw can name its first vertex, and
  // within one segment, so that each batch is in one epoch's segment.
  auto whole = [stride](GLintptr at) { return (at + stride - 1) / stride * stride; };
  GLintptr offset = whole(kept.ring.offset);
  int segment = static_cast<int>(offset / segmentBytes);
  if (segment >= kSegments || (offset + bytes - 1) / segmentBytes != segment) {
    segment = (segment + 1) % kSegments;
    offset = whole(segment * segmentBytes);
    if (offset + bytes > (segment + 1) * segmentBytes) return -1;
  }
  const uint64_t need = kept.ring.written[segment];
  if (segment != kept.ring.segment && need > kept.doneEpoch) {
    // Coming back to a segment of this frame or the last: a bigger ring.
    const bool recent = need == kept.epoch || (kept.ring.fenceCount > 0 && need >= kept.ring.fences[kept.ring.fenceCount - 1].epoch);
    if (recent && segmentBytes < kMaxSegmentBytes) {
      Grow(bytes);
      return GLStream_Put(data, bytes, stride);
    }
    if (need == kept.epoch) PutFence();
    Retire(true, need);
  }
  kept.ring.segment = segment;
  if (kept.ring.mapped) {
    std::memcpy(kept.ring.mapped + offset, data, static_cast<size_t>(bytes));
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!dst) return -1;
    std::memcpy(dst, data, static_cast<size_t>(bytes));
    glUnmapBuffer(GL_ARRAY_BUFFER);
  }
  kept.ring.written[segment] = kept.epoch;
  kept.ring.offset = offset + bytes;
  return static_cast<GLint>(offset / stride);
}

/*
 * Turns a path's control points into a polyline measured by distance, and reads positions from
 * that polyline. Edits change the points or settings and then call Compute, which rebuilds m_line,
 * m_along and m_length together; the queries rely on those three agreeing. GetPosition searches
 * m_along and interpolates in m_line, DrawPoints samples through GetPosition, and Draw passes the
 * samples to the installed drawer. The kind, closed and precision fields are public, but a direct
 * write to them leaves the line as it was until the next Compute.
 */
#include "Path/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

namespace {

// Pi rounded to float and widened to double, about 8.7e-8 above the true value.
constexpr double kPi = 3.1415927410125732;
// The drawer the graphics area installs at start-up: wiring, kept through a
// game's restart.
struct Kept {
  PathLineStripDrawer drawer = nullptr;
};
Kept kept;

PathPoint Mid(const PathPoint& a, const PathPoint& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

// Point of the quadratic curve from a to b pulled by c, at t.
PathPoint Curve(const PathPoint& a, const PathPoint& c, const PathPoint& b, double t) {
  // The three weights sum to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so a = 0, c = 10, b = 0
  // gives 5: the curve bends towards c without reaching it.
  const double u = 1 - t;
  auto at = [&](float pa, float pc, float pb) { return float(u * u * pa + 2 * u * t * pc + t * t * pb); };
  return {at(a.x, c.x, b.x), at(a.y, c.y, b.y), at(a.speed, c.speed, b.speed)};
}

}  // namespace

void Path_SetLineStripDrawer(PathLineStripDrawer drawer) { kept.drawer = drawer; }

void* CPath::operator new(size_t size) { return MEM_ALLOC(size); }
void CPath::operator delete(void* block) { MemoryManager_Free(block); }

// Only the point block needs freeing by hand. This object is its sole owner, so a second CPath
// must never hold the same pointer.
CPath::~CPath() {
  MemoryManager_Free(m_points);
}

// The point records follow directly after their 4-byte count, each starting with three floats: x,
// y and speed.
void CPath::LoadFromChunk(uint32_t e) {
  m_kind = DataFile_S32(e + PATH_KIND) == 1 ? 1 : 0;
  m_closed = DataFile_U32(e + PATH_CLOSED) != 0;
  m_precision = std::clamp(DataFile_S32(e + PATH_PRECISION), 0, 8);
  const uint32_t n = DataFile_U32(e + PATH_POINTS);
  m_count = 0;
  Reserve(int32_t(n));
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t p = e + PATH_POINTS + 4 + PATH_POINT_SIZE * i;
    m_points[i] = PathPoint{DataFile_F32(p), DataFile_F32(p + 4), DataFile_F32(p + 8)};
  }
  m_count = int32_t(n);
  Compute();
}

void CPath::CopyFrom(const CPath& other) {
  // Without this test a self-copy would set its own count to 0 and then copy nothing, losing the
  // points.
  if (&other == this) return;
  m_kind = other.m_kind;
  m_closed = other.m_closed;
  m_precision = other.m_precision;
  m_count = 0;
  Reserve(other.m_count);
  if (other.m_count) std::memcpy(m_points, other.m_points, sizeof(PathPoint) * size_t(other.m_count));
  m_count = other.m_count;
  Compute();
}

// Grows the block to at least double, so repeated AddPoint calls rarely reallocate: capacity 8
// with 9 wanted gives 16, capacity 0 with 20 wanted gives 20. The block may move, so no pointer
// into m_points may be kept across this call.
void CPath::Reserve(int32_t count) {
  if (count <= m_capacity) return;
  const int32_t want = std::max(count, m_capacity < 8 ? 8 : m_capacity * 2);
  MEM_SETLENGTH(&m_points, sizeof(PathPoint) * size_t(want));
  m_capacity = want;
}

void CPath::Compute() {
  m_line.clear();
  m_along.clear();
  m_length = 0;
  const int32_t n = m_count;
  const PathPoint* p = m_points;
  // An empty path must stop here, because the distance pass below writes m_along[0] and reads
  // back().
  if (n == 0) return;
  // A curve needs a point on either side of the one that pulls it, so fewer than three points are
  // joined straight whatever the kind.
  if (m_kind == 0 || n < 3) {
    m_line.assign(p, p + n);
    if (m_closed && n > 1) m_line.push_back(p[0]);
  } else {
    const int32_t pieces = 1 << m_precision;
    // Starts at k = 1 because the start of a piece is already the last point in m_line. That is
    // why both branches push one point before their first piece.
    auto piece = [&](const PathPoint& a, const PathPoint& c, const PathPoint& b) {
      for (int32_t k = 1; k <= pieces; ++k) m_line.push_back(Curve(a, c, b, double(k) / pieces));
    };
    if (m_closed) {
      m_line.push_back(Mid(p[0], p[1]));
      // The modulo wraps the neighbours round: at i = n the curve is pulled by p[0] and ends at
      // Mid(p[0], p[1]), where the line began. Four points at precision 4 give 4 * 16 + 1 = 65
      // line points.
      for (int32_t i = 1; i <= n; ++i) piece(Mid(p[i - 1], p[i % n]), p[i % n], Mid(p[i % n], p[(i + 1) % n]));
    } else {
      m_line.push_back(p[0]);
      // With three points the single curve is both first and last and runs from p[0] to p[2]. With
      // four, two curves meet at Mid(p[1], p[2]).
      for (int32_t i = 1; i <= n - 2; ++i) {
        const PathPoint a = i == 1 ? p[0] : Mid(p[i - 1], p[i]);
        const PathPoint b = i == n - 2 ? p[n - 1] : Mid(p[i], p[i + 1]);
        piece(a, p[i], b);
      }
    }
  }
  m_along.resize(m_line.size());
  m_along[0] = 0;
  // Running sums of segment lengths never decrease, which the binary search in GetPosition depends
  // on.
  for (size_t i = 1; i < m_line.size(); ++i) {
    const double dx = double(m_line[i].x) - m_line[i - 1].x, dy = double(m_line[i].y) - m_line[i - 1].y;
    m_along[i] = m_along[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  m_length = m_along.back();
}

PathPoint CPath::GetPoint(int32_t n) const {
  if (n < 0 || n >= m_count) return PathPoint{0, 0, 0};
  return m_points[n];
}

// For a straight line from x = 0 to x = 10, fraction 0.25 gives d = 2.5, i = 1 and t = 0.25, so x
// = 2.5. As m_along[0] is 0 and d is not negative, the search cannot return index 0 and i - 1
// stays valid.
PathPoint CPath::GetPosition(double fraction) const {
  if (m_line.empty()) return PathPoint{0, 0, 0};
  if (m_line.size() == 1 || m_length <= 0) return m_line[0];
  if (!(fraction > 0)) return m_line.front();  // NaN too
  if (fraction >= 1) return m_line.back();
  const double d = fraction * m_length;
  // The first line point beyond d; the segment before it holds d.
  const size_t i = size_t(std::upper_bound(m_along.begin(), m_along.end(), d) - m_along.begin());
  if (i >= m_line.size()) return m_line.back();
  const PathPoint& a = m_line[i - 1];
  const PathPoint& b = m_line[i];
  const double span = m_along[i] - m_along[i - 1];
  const double t = span > 0 ? (d - m_along[i - 1]) / span : 0;
  return PathPoint{float(a.x + (b.x - double(a.x)) * t), float(a.y + (b.y - double(a.y)) * t),
                   float(a.speed + (b.speed - double(a.speed)) * t)};
}

void CPath::SetKind(int32_t kind) {
  m_kind = kind == 1 ? 1 : 0;
  Compute();
}

void CPath::SetClosed(bool closed) {
  m_closed = closed;
  Compute();
}

void CPath::SetPrecision(int32_t precision) {
  m_precision = std::clamp(precision, 0, 8);
  Compute();
}

void CPath::Append(const CPath& other) {
  // A copy first: the other path may be this one.
  std::vector<PathPoint> add(other.m_points, other.m_points + other.m_count);
  Reserve(m_count + int32_t(add.size()));
  for (const PathPoint& pt : add) m_points[m_count++] = pt;
  Compute();
}

void CPath::AddPoint(float x, float y, float speed) { InsertPoint(m_count, x, y, speed); }

// Room must be reserved before the tail moves up by one. With 3 points and n = 1 two points move;
// at n = count none do.
void CPath::InsertPoint(int32_t n, float x, float y, float speed) {
  n = std::clamp(n, 0, m_count);
  Reserve(m_count + 1);
  std::memmove(m_points + n + 1, m_points + n, sizeof(PathPoint) * size_t(m_count - n));
  m_points[n] = PathPoint{x, y, speed};
  ++m_count;
  Compute();
}

void CPath::ChangePoint(int32_t n, float x, float y, float speed) {
  if (n < 0 || n >= m_count) return;
  m_points[n] = PathPoint{x, y, speed};
  Compute();
}

void CPath::DeletePoint(int32_t n) {
  if (n < 0 || n >= m_count) return;
  std::memmove(m_points + n, m_points + n + 1, sizeof(PathPoint) * size_t(m_count - n - 1));
  --m_count;
  Compute();
}

void CPath::Clear() {
  m_count = 0;
  Compute();
}

void CPath::Reverse() {
  std::reverse(m_points, m_points + m_count);
  Compute();
}

// The middle of the bounding box, not the average: x values 0, 0 and 10 give 5.
void CPath::Center(float* cx, float* cy) const {
  if (!m_count) {
    *cx = *cy = 0;
    return;
  }
  float minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
  for (int32_t i = 1; i < m_count; ++i) {
    minX = std::min(minX, m_points[i].x);
    maxX = std::max(maxX, m_points[i].x);
    minY = std::min(minY, m_points[i].y);
    maxY = std::max(maxY, m_points[i].y);
  }
  *cx = float((double(minX) + maxX) / 2);
  *cy = float((double(minY) + maxY) / 2);
}

// Reflects about the box centre, so the box keeps its place: over 0 to 10, x = 2 becomes 8.
void CPath::Mirror() {
  float cx, cy;
  Center(&cx, &cy);
  for (int32_t i = 0; i < m_count; ++i) m_points[i].x = float(2.0 * cx - m_points[i].x);
  Compute();
}

void CPath::Flip() {
  float cx, cy;
  Center(&cx, &cy);
  for (int32_t i = 0; i < m_count; ++i) m_points[i].y = float(2.0 * cy - m_points[i].y);
  Compute();
}

void CPath::Rotate(float degrees) {
  float cx, cy;
  Center(&cx, &cy);
  const double a = float(degrees * kPi / 180.0);
  const double c = std::cos(a), s = std::sin(a);
  for (int32_t i = 0; i < m_count; ++i) {
    const double dx = double(m_points[i].x) - cx, dy = double(m_points[i].y) - cy;
    // With y pointing down these signs turn the offset (1, 0) into (0, -1) at 90 degrees, which is
    // up on the screen.
    m_points[i].x = float(cx + dx * c + dy * s);
    m_points[i].y = float(cy - dx * s + dy * c);
  }
  Compute();
}

void CPath::Rescale(float xscale, float yscale) {
  float cx, cy;
  Center(&cx, &cy);
  for (int32_t i = 0; i < m_count; ++i) {
    m_points[i].x = float(cx + (double(m_points[i].x) - cx) * xscale);
    m_points[i].y = float(cy + (double(m_points[i].y) - cy) * yscale);
  }
  Compute();
}

void CPath::Shift(float dx, float dy) {
  for (int32_t i = 0; i < m_count; ++i) {
    m_points[i].x += dx;
    m_points[i].y += dy;
  }
  // The length stays the same, but m_line holds absolute positions and has to follow.
  Compute();
}

std::vector<float> CPath::DrawPoints(float x, float y, bool absolute) const {
  std::vector<float> xy;
  // A length of 100 gives 26 points, about 4 units apart.
  const double count = std::nearbyint(m_length / 4) + 1;
  // Written as a negated comparison so that a NaN length also ends here.
  if (!(count >= 1) || m_line.empty()) return xy;
  const int32_t n = count > 1e6 ? 1000000 : int32_t(count);  // a bound for absurd lengths
  // The start of the computed line, which for a smooth closed path is not the first control point.
  const PathPoint start = GetPosition(0);
  const float ox = absolute ? 0.0f : x - start.x, oy = absolute ? 0.0f : y - start.y;
  xy.reserve(size_t(n) * 2);
  for (int32_t i = 0; i < n; ++i) {
    // Dividing by n - 1 puts the last sample exactly on the path's end; a single sample would
    // divide by zero and takes the start.
    const PathPoint p = GetPosition(n > 1 ? double(i) / (n - 1) : 0.0);
    xy.push_back(p.x + ox);
    xy.push_back(p.y + oy);
  }
  return xy;
}

void CPath::Draw(float x, float y, bool absolute) const {
  if (!kept.drawer) return;
  std::vector<float> xy = DrawPoints(x, y, absolute);
  if (!xy.empty()) kept.drawer(xy.data(), int32_t(xy.size() / 2));
}

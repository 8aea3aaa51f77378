// Elastic particles hold together in triangles: a Delaunay triangulation
// of a group's elastic particles when it is made (its lattice cells) and
// across the seam when groups are joined (Qhull's), and the solve step
// that turns each triangle back toward its rest shape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Physics/Physics_Particles.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace {

using S = PhysicsParticleStrengths;

// Triangles with a side longer than this many diameters are not made (the
// long thin ones along a concave edge of the hull).
constexpr float kMaxTriadSide = 2.0f;
// Qhull merges the facets of points on one circle, which lattices are full
// of; on thousands of such points that takes seconds. A join whose seam
// has more particles than this (groups laid over each other) gets no
// triangles across it.
constexpr size_t kMaxSeamPoints = 4096;

}  // namespace

void PhysicsParticles_Triangulate(const b2Vec2* points, int32_t n, std::vector<int32_t>* triangles) {
  triangles->clear();
  if (n < 3) return;
  std::vector<coordT> coords(size_t(n) * 2);
  for (int32_t i = 0; i < n; ++i) coords[2 * size_t(i)] = points[i].x, coords[2 * size_t(i) + 1] = points[i].y;
  // Qhull reports a flat input (all points on a line) to its error file;
  // that is an ordinary outcome here, so the text goes to a discarded
  // buffer.
  char* text = nullptr;
  size_t textSize = 0;
  FILE* errors = open_memstream(&text, &textSize);
  qhT context;
  qhT* qh = &context;
  qh_zero(qh, errors);
  // Delaunay, triangulated output (a lattice square is two triangles, not
  // one four-sided facet), cospherical points handled by a point at
  // infinity.
  char command[] = "qhull d Qt Qbb Qc Qz";
  const int failed = qh_new_qhull(qh, 2, n, coords.data(), False, command, nullptr, errors);
  if (!failed) {
    facetT* facet;
    FORALLfacets {
      if (facet->upperdelaunay) continue;
      int32_t corner[3], k = 0;
      vertexT *vertex, **vertexp;
      bool ours = true;  // not the point at infinity
      FOREACHvertex_(facet->vertices) {
        const int id = qh_pointid(qh, vertex->point);
        if (id < 0 || id >= n) ours = false;
        if (k < 3) corner[k] = id;
        ++k;
      }
      if (k != 3 || !ours || corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) continue;
      const b2Vec2 a = points[corner[0]], b = points[corner[1]], c = points[corner[2]];
      const float longest2 = std::max({b2DistanceSquared(a, b), b2DistanceSquared(b, c), b2DistanceSquared(c, a)});
      // Triangulated output may hold flat triangles (points on a line).
      if (!(std::fabs(b2Cross(b - a, c - a)) > 1e-3f * longest2)) continue;
      triangles->insert(triangles->end(), corner, corner + 3);
    }
  }
  qh_freeqhull(qh, !qh_ALL);
  int longLeft, totalLeft;
  qh_memfreeshort(qh, &longLeft, &totalLeft);
  if (errors) std::fclose(errors);
  std::free(text);
}

void PhysicsParticleSystem::AddTriad(int32_t a, int32_t b, int32_t c, float strength) {
  const b2Vec2 pa = m_position[size_t(a)], pb = m_position[size_t(b)], pc = m_position[size_t(c)];
  const float longest = kMaxTriadSide * Diameter(), longest2 = longest * longest;
  if (!(b2DistanceSquared(pa, pb) < longest2 && b2DistanceSquared(pb, pc) < longest2 &&
        b2DistanceSquared(pc, pa) < longest2))
    return;
  const b2Vec2 mid = (1.0f / 3) * (pa + pb + pc);
  m_triads.push_back({a, b, c, strength, pa - mid, pb - mid, pc - mid});
}

// The cells of a regular lattice are already a Delaunay triangulation of
// its points (a full cell is two triangles, a cell with a corner outside
// the shape one); Qhull would spend seconds on a large lattice merging its
// cocircular facets for the same result.
void PhysicsParticleSystem::AddLatticeTriads(const std::vector<PhysicsLatticePoint>& points, float strength) {
  int32_t rows = 0, columns = 0;
  for (const PhysicsLatticePoint& p : points) rows = std::max(rows, p.row + 1), columns = std::max(columns, p.column + 1);
  if (points.size() < 3 || rows < 2 || columns < 2) return;
  std::vector<int32_t> grid(size_t(rows) * size_t(columns), -1);
  for (const PhysicsLatticePoint& p : points)
    if (m_flags[size_t(p.index)] & PARTICLE_ELASTIC) grid[size_t(p.row) * size_t(columns) + size_t(p.column)] = p.index;
  auto at = [&](int32_t r, int32_t c) { return grid[size_t(r) * size_t(columns) + size_t(c)]; };
  for (int32_t r = 0; r + 1 < rows; ++r)
    for (int32_t c = 0; c + 1 < columns; ++c) {
      const int32_t p00 = at(r, c), p01 = at(r, c + 1), p10 = at(r + 1, c), p11 = at(r + 1, c + 1);
      const int present = (p00 >= 0) + (p01 >= 0) + (p10 >= 0) + (p11 >= 0);
      if (present == 4) {
        AddTriad(p00, p01, p11, strength);
        AddTriad(p00, p11, p10, strength);
      } else if (present == 3) {
        int32_t corner[3], k = 0;
        for (int32_t i : {p00, p01, p11, p10})
          if (i >= 0) corner[k++] = i;
        AddTriad(corner[0], corner[1], corner[2], strength);
      }
    }
}

void PhysicsParticleSystem::AddSeamTriads(int32_t first, int32_t last, float strength, int32_t split) {
  // The particles by the seam: those touching the other side, and their
  // own neighbours (corners of triangles that reach across).
  FindContacts();
  auto inRange = [&](const Contact& c) { return c.a >= first && c.a < last && c.b >= first && c.b < last; };
  std::vector<char> touching(size_t(last - first), 0);
  for (const Contact& c : m_contacts)
    if (inRange(c) && (c.a < split) != (c.b < split)) touching[size_t(c.a - first)] = touching[size_t(c.b - first)] = 1;
  std::vector<char> near = touching;
  for (const Contact& c : m_contacts)
    if (inRange(c) && (touching[size_t(c.a - first)] || touching[size_t(c.b - first)]))
      near[size_t(c.a - first)] = near[size_t(c.b - first)] = 1;
  std::vector<int32_t> index;
  std::vector<b2Vec2> points;
  for (int32_t i = first; i < last; ++i)
    if (near[size_t(i - first)] && (m_flags[size_t(i)] & PARTICLE_ELASTIC))
      index.push_back(i), points.push_back(m_position[size_t(i)]);
  if (points.size() > kMaxSeamPoints) return;
  std::vector<int32_t> triangles;
  PhysicsParticles_Triangulate(points.data(), int32_t(points.size()), &triangles);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const int32_t a = index[size_t(triangles[t])], b = index[size_t(triangles[t + 1])];
    const int32_t c = index[size_t(triangles[t + 2])];
    const bool low = a < split || b < split || c < split, high = a >= split || b >= split || c >= split;
    if (low && high) AddTriad(a, b, c, strength);
  }
}

void PhysicsParticleSystem::SolveElastic(float dt) {
  const float elastic = S::elastic / dt;
  for (const PhysicsParticleTriad& t : m_triads) {
    b2Vec2& va = m_velocity[size_t(t.a)];
    b2Vec2& vb = m_velocity[size_t(t.b)];
    b2Vec2& vc = m_velocity[size_t(t.c)];
    // Where the corners are going, about their centre.
    b2Vec2 pa = m_position[size_t(t.a)] + dt * va, pb = m_position[size_t(t.b)] + dt * vb;
    b2Vec2 pc = m_position[size_t(t.c)] + dt * vc;
    const b2Vec2 mid = (1.0f / 3) * (pa + pb + pc);
    pa -= mid, pb -= mid, pc -= mid;
    // The turn that best lays the rest shape over them (least squares).
    const float s = b2Cross(t.pa, pa) + b2Cross(t.pb, pb) + b2Cross(t.pc, pc);
    const float co = b2Dot(t.pa, pa) + b2Dot(t.pb, pb) + b2Dot(t.pc, pc);
    const float len2 = s * s + co * co;
    if (!(len2 > 0)) continue;
    const float inv = 1 / std::sqrt(len2);
    b2Rot turn;
    turn.s = s * inv, turn.c = co * inv;
    // Each corner moves a share of the way to its place in the turned
    // rest shape.
    const float k = elastic * t.strength;
    va += k * (b2Mul(turn, t.pa) - pa);
    vb += k * (b2Mul(turn, t.pb) - pb);
    vc += k * (b2Mul(turn, t.pc) - pc);
  }
}

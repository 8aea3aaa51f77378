// The distance from a point to a shape's child, our own (the library
// release here has no such query): circles, polygons (with their skin),
// edges and the edges of chains.
#include <cmath>

#include "Physics/Physics_Particles.h"

namespace {

// The closest point to p on the segment a-b.
b2Vec2 Closest(b2Vec2 a, b2Vec2 b, b2Vec2 p) {
  const b2Vec2 e = b - a;
  const float len2 = b2Dot(e, e);
  // Equal ends give a length of 0; t is then 0 and the answer is a, with no division by zero.
  float t = len2 > 0 ? b2Dot(p - a, e) / len2 : 0;
  // Holds the answer between the ends: for a (0, 0), b (4, 0) and p (6, 3), t is 24 / 16 = 1.5,
  // cut to 1, which gives b.
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return a + t * e;
}

// The distance is taken from the skin's surface, so it is negative for a point closer to the
// segment than skin.
bool FromSegment(b2Vec2 a, b2Vec2 b, b2Vec2 p, float skin, float* d, b2Vec2* n) {
  const b2Vec2 c = Closest(a, b, p);
  const b2Vec2 dp = p - c;
  const float len = dp.Length();
  if (len > 0) {
    *n = (1 / len) * dp;
  } else {
    // A point on the segment gives no direction, so a perpendicular of the segment is used, or (0,
    // -1) when the segment has no length.
    const b2Vec2 e = b - a;
    *n = b2Vec2(e.y, -e.x);
    if (!(n->Normalize() > 0)) n->Set(0, -1);
  }
  *d = len - skin;
  return true;
}

}  // namespace

bool PhysicsParticles_Distance(const b2Shape* shape, int32_t child, const b2Transform& xf, b2Vec2 p,
                               float* distance, b2Vec2* normal) {
  // Working in the shape's frame leaves distances unchanged, so only the normal is turned back at
  // the end.
  const b2Vec2 local = b2MulT(xf, p);
  b2Vec2 n;
  float d;
  switch (shape->GetType()) {
    case b2Shape::e_circle: {
      auto* c = static_cast<const b2CircleShape*>(shape);
      const b2Vec2 dp = local - c->m_p;
      const float len = dp.Length();
      n = len > 0 ? (1 / len) * dp : b2Vec2(0, -1);
      d = len - c->m_radius;
      break;
    }
    case b2Shape::e_polygon: {
      auto* poly = static_cast<const b2PolygonShape*>(shape);
      if (poly->m_count < 3) return false;
      // Inside: the least deep face; outside: the nearest edge.
      float best = -b2_maxFloat;
      int32_t face = 0;
      for (int32_t i = 0; i < poly->m_count; ++i) {
        // Negative behind the face. For a square of half size 1 and the point (0.5, 0), the
        // largest value is -0.5, from the nearest face.
        const float s = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
        if (s > best) best = s, face = i;
      }
      if (best <= 0) {
        n = poly->m_normals[face];
        d = best - poly->m_radius;
      } else {
        d = b2_maxFloat;
        // Face distances fall short past a corner: (2, 2) is 1 from each face line of that square
        // but 1.41 from its corner.
        for (int32_t i = 0; i < poly->m_count; ++i) {
          float di;
          b2Vec2 ni;
          FromSegment(poly->m_vertices[i], poly->m_vertices[(i + 1) % poly->m_count], local, poly->m_radius, &di,
                      &ni);
          if (di < d) d = di, n = ni;
        }
      }
      break;
    }
    case b2Shape::e_edge: {
      auto* e = static_cast<const b2EdgeShape*>(shape);
      FromSegment(e->m_vertex1, e->m_vertex2, local, e->m_radius, &d, &n);
      break;
    }
    case b2Shape::e_chain: {
      auto* ch = static_cast<const b2ChainShape*>(shape);
      if (child < 0 || child >= ch->GetChildCount()) return false;
      b2EdgeShape e;
      ch->GetChildEdge(&e, child);
      FromSegment(e.m_vertex1, e.m_vertex2, local, e.m_radius, &d, &n);
      break;
    }
    default:
      return false;
  }
  *distance = d;
  *normal = b2Mul(xf.q, n);
  return std::isfinite(d);
}

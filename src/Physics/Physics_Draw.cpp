// Debug drawing: the library's debug data through the runner's drawing
// primitives (metres times pixels per metre), and one body's outline.
#include <cmath>

#include "Graphics/Graphics_Draw.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"

namespace {

// Everything drawn here goes through the four function pointers in s.sink, so replacing the sink
// redirects the library's callbacks and CPhysicsObject::DrawDebug alike. The callbacks work out
// their pixel scale with K() from the world, while DrawDebug is handed its k by the caller. Colour
// is a separate sink call made before the shapes; DrawDebug makes none, so its outlines take
// whatever colour is already set.
struct State {
  PhysicsDrawSink sink = {Draw_SetColour, Draw_Line, Draw_Triangle, Draw_Ellipse};
};
State s;

}  // namespace

void Physics_SetDrawSink(const PhysicsDrawSink& sink) { s.sink = sink; }

// Assigning {} runs the member initialiser again, so this brings back the Draw_ functions rather
// than null pointers.
void Physics_ResetDrawSink() { s = {}; }

namespace {

// A component of 0..1 as a byte: x 256, truncated, kept within 0..255.
int Byte(float c) {
  const double v = double(c) * 256.0;
  // Written as a negated test so that a NaN also ends up as 0; converting one to int would be
  // undefined. As examples, 0.5 gives 128, and 1.0 gives 256, which the next line cuts to 255.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : int(v);
}

// Red goes in the lowest byte and alpha is dropped: (1, 0.5, 0) becomes 0x0080FF.
void SetColour(const b2Color& c) {
  s.sink.setColour(uint32_t(Byte(c.r)) | uint32_t(Byte(c.g)) << 8 | uint32_t(Byte(c.b)) << 16);
}

}  // namespace

// The world's scale is metres per pixel, so its inverse is pixels per metre: 0.1 gives 10. The
// scale must not be zero.
float CPhysicsDebugRender::K() const { return float(1.0 / double(m_world->scale)); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
  SetColour(colour);
  const float k = K();
  for (int32 i = 0; i < count; ++i) {
    const b2Vec2& a = v[i];
    // The modulus closes the outline: with 4 corners the last edge runs from 3 back to 0.
    const b2Vec2& b = v[(i + 1) % count];
    s.sink.line(Physics_Mul(a.x, k), Physics_Mul(a.y, k), Physics_Mul(b.x, k), Physics_Mul(b.y, k));
  }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
  SetColour(colour);
  const float k = K();
  // A fan around corner 0, which fills correctly because the library's polygons are convex. Five
  // corners give (0,1,2), (0,2,3) and (0,3,4); fewer than three give nothing.
  for (int32 i = 1; i + 1 < count; ++i)
    s.sink.triangle(Physics_Mul(v[0].x, k), Physics_Mul(v[0].y, k), Physics_Mul(v[i].x, k),
                    Physics_Mul(v[i].y, k), Physics_Mul(v[i + 1].x, k), Physics_Mul(v[i + 1].y, k), false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& c, float r, const b2Color& colour) {
  SetColour(colour);
  const float k = K();
  // The sink takes the corners of the bounding box, not a centre and radius: centre (2,3), radius
  // 1 and k 10 give (10,20) to (30,40). The last argument asks for an outline; DrawSolidCircle
  // passes false to fill.
  s.sink.ellipse(Physics_Mul(c.x - r, k), Physics_Mul(c.y - r, k), Physics_Mul(c.x + r, k),
                 Physics_Mul(c.y + r, k), true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& c, float r, const b2Vec2&, const b2Color& colour) {
  SetColour(colour);
  const float k = K();
  s.sink.ellipse(Physics_Mul(c.x - r, k), Physics_Mul(c.y - r, k), Physics_Mul(c.x + r, k),
                 Physics_Mul(c.y + r, k), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color& colour) {
  SetColour(colour);
  const float k = K();
  s.sink.line(Physics_Mul(a.x, k), Physics_Mul(a.y, k), Physics_Mul(b.x, k), Physics_Mul(b.y, k));
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
  const float k = K();
  const float len = 0.4f;
  const b2Vec2 p = xf.p;
  // The x axis is the rotation's (cos, sin) and the y axis is that turned by a quarter. Both are
  // 0.4 metres long, so they scale with the world; red marks x and blue marks y.
  const b2Vec2 ex(p.x + len * xf.q.c, p.y + len * xf.q.s);
  const b2Vec2 ey(p.x - len * xf.q.s, p.y + len * xf.q.c);
  s.sink.setColour(0xFF);
  s.sink.line(Physics_Mul(p.x, k), Physics_Mul(p.y, k), Physics_Mul(ex.x, k), Physics_Mul(ex.y, k));
  s.sink.setColour(0xFF0000);
  s.sink.line(Physics_Mul(p.x, k), Physics_Mul(p.y, k), Physics_Mul(ey.x, k), Physics_Mul(ey.y, k));
}

// The library's points (the contact points of its debug data) are not
// part of the runner's debug drawing.
void CPhysicsDebugRender::DrawPoint(const b2Vec2&, float, const b2Color&) {}

void CPhysicsObject::DrawDebug(float k) {
  if (!body) return;
  const b2Vec2 o = body->GetPosition();
  // Only circles and polygons are outlined; edge and chain fixtures match neither branch and are
  // passed over.
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    const b2Shape* shape = f->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
      const float r = shape->m_radius;
      s.sink.ellipse(Physics_Mul(o.x - r, k), Physics_Mul(o.y - r, k), Physics_Mul(o.x + r, k),
                     Physics_Mul(o.y + r, k), true);
    } else if (shape->GetType() == b2Shape::e_polygon) {
      auto* p = static_cast<const b2PolygonShape*>(shape);
      const float a = body->GetAngle();
      const float sn = float(std::sin(double(a))), cs = float(std::cos(double(a)));
      b2Vec2 w[b2_maxPolygonVertices];
      for (int32 i = 0; i < p->m_count; ++i) {
        const b2Vec2 v = p->m_vertices[i];
        // Rotates the corner by the body's angle, moves it by the body's position and only then
        // scales. With a quarter turn, position (2,3) and k 10, corner (1,0) goes to (2,4) and is
        // drawn at (20,40).
        w[i].Set(Physics_Mul(float(double(v.x) * cs - double(v.y) * sn + o.x), k),
                 Physics_Mul(float(double(v.x) * sn + double(v.y) * cs + o.y), k));
      }
      for (int32 i = 0; i < p->m_count; ++i) {
        const b2Vec2& b = w[(i + 1) % p->m_count];
        s.sink.line(w[i].x, w[i].y, b.x, b.y);
      }
    }
  }
  // A joint is in the lists of both its bodies, so drawing both bodies visits it twice.
  for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
    b2Joint* j = e->joint;
    const b2Vec2 a = j->GetAnchorA(), b = j->GetAnchorB();
    const float ax = Physics_Mul(a.x, k), ay = Physics_Mul(a.y, k);
    switch (j->GetType()) {
      case e_revoluteJoint:
        // The cross reaches 2 pixels each way and is not multiplied by k, so it keeps its size at
        // any world scale.
        s.sink.line(ax - 2, ay - 2, ax + 2, ay + 2);
        s.sink.line(ax - 2, ay + 2, ax + 2, ay - 2);
        break;
      case e_prismaticJoint:
        s.sink.line(ax, ay, Physics_Mul(o.x, k), Physics_Mul(o.y, k));
        break;
      case e_distanceJoint:
        // A rope is a distance joint in the library; it is not drawn.
        if (auto* r = PhysicsJoint_FindByJoint(j); r && r->kind == PHYJOINT_ROPE)
          break;
        s.sink.line(ax, ay, Physics_Mul(b.x, k), Physics_Mul(b.y, k));
        break;
      case e_pulleyJoint: {
        auto* pj = static_cast<b2PulleyJoint*>(j);
        const b2Vec2 ga = pj->GetGroundAnchorA(), gb = pj->GetGroundAnchorB();
        // Each body draws the rope on its own side, from its anchor to its ground anchor; the line
        // between the two ground anchors is drawn from either body.
        if (j->GetBodyA() == body) {
          s.sink.line(ax, ay, Physics_Mul(ga.x, k), Physics_Mul(ga.y, k));
        } else {
          s.sink.line(Physics_Mul(b.x, k), Physics_Mul(b.y, k), Physics_Mul(gb.x, k), Physics_Mul(gb.y, k));
        }
        s.sink.line(Physics_Mul(ga.x, k), Physics_Mul(ga.y, k), Physics_Mul(gb.x, k), Physics_Mul(gb.y, k));
        break;
      }
      default:
        break;
    }
  }
}

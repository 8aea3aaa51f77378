// The checked door to the physics library: every rule that the library
// asserts is tested here first, so no script value reaches an assertion.
#include "Physics/Physics_Adapter.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Value/Value_Error.h"

namespace {

struct State {
  bool hook = false;  // broken rules are reported (the debug overlay asked)
};
State s;

bool Locked(b2World* world) { return world->IsLocked() && Physics_Refuse("IsLocked() == false"); }
bool BodyLocked(b2Body* body) { return Locked(body->GetWorld()); }

// The library's gift wrap over welded points (the same float steps), with
// a bound on its length; false when no proper hull comes out.
bool Hull(const b2Vec2* points, int32_t count, b2Vec2* out, int32_t* outCount) {
  // Holds b2_maxPolygonVertices points, so the caller must have checked count against that limit.
  b2Vec2 ps[b2_maxPolygonVertices];
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    bool unique = true;
    // A point within half the linear slop of one already kept is dropped, so the first of a
    // cluster stands for the rest.
    for (int32_t j = 0; j < n; ++j)
      if (b2DistanceSquared(points[i], ps[j]) < ((0.5f * b2_linearSlop) * (0.5f * b2_linearSlop))) {
        unique = false;
        break;
      }
    if (unique) ps[n++] = points[i];
  }
  if (n < 3) return false;
  // The rightmost point, the one with the lower y on a tie, is certain to lie on the hull, which
  // makes it a sound place to start the walk.
  int32_t i0 = 0;
  float x0 = ps[0].x;
  for (int32_t i = 1; i < n; ++i) {
    const float x = ps[i].x;
    if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = x;
    }
  }
  int32_t hull[b2_maxPolygonVertices];
  int32_t m = 0, ih = i0;
  for (;;) {
    // Rounding can keep the walk from coming back to its start. A hull cannot have more corners
    // than there are points, so reaching n means failure, and the test also keeps hull from
    // overflowing.
    if (m >= n) return false;
    hull[m] = ih;
    // One wrapping step: ie is the best next corner so far, and a point lying clockwise of the
    // line from the current corner to ie replaces it. What remains has all others on its left, so
    // the outline runs counter-clockwise.
    int32_t ie = 0;
    for (int32_t j = 1; j < n; ++j) {
      // The current corner cannot be its own successor, so the candidate moves on to j before any
      // cross product is taken.
      if (ie == ih) {
        ie = j;
        continue;
      }
      const b2Vec2 r = ps[ie] - ps[hull[m]];
      const b2Vec2 v = ps[j] - ps[hull[m]];
      const float c = b2Cross(r, v);
      if (c < 0.0f) ie = j;
      // Among points on one line the farthest wins, so a point in the middle of an edge drops out:
      // a square with one extra point halfway along a side still gives four corners.
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  // Points all on one line go out to the far end and straight back, which leaves m = 2.
  if (m < 3) return false;
  for (int32_t i = 0; i < m; ++i) out[i] = ps[hull[i]];
  *outCount = m;
  return true;
}

// Area of a convex outline, about its first point, in double precision.
double Area(const b2Vec2* vs, int32_t count) {
  // Sums a fan of triangles from vs[0], positive for a counter-clockwise outline. The unit square
  // gives 0.5 + 0.5 = 1. Widening to double before subtracting keeps digits when the shape is
  // small but far from the origin.
  double area = 0;
  for (int32_t i = 1; i + 1 < count; ++i) {
    const double ax = double(vs[i].x) - vs[0].x, ay = double(vs[i].y) - vs[0].y;
    const double bx = double(vs[i + 1].x) - vs[0].x, by = double(vs[i + 1].y) - vs[0].y;
    area += 0.5 * (ax * by - ay * bx);
  }
  return area;
}

// Checks a shape by its type before a fixture is built from it. Physics_Refuse returns false, so
// "test || Physics_Refuse(text)" is true when the test holds and otherwise reports and gives
// false.
bool ValidShape(const b2Shape* shape) {
  if (!shape) return Physics_Refuse("shape != nullptr");
  switch (shape->GetType()) {
    case b2Shape::e_circle: {
      auto* c = static_cast<const b2CircleShape*>(shape);
      return (Physics_ValidLength(c->m_radius) && c->m_radius >= 0 && Physics_ValidPoint(c->m_p)) ||
             Physics_Refuse("m_radius >= 0.0f");
    }
    // A polygon that was never set has a count of 0 and is refused here. Its vertices are not
    // looked at again; PA_SetPolygon tests them when it fills the shape.
    case b2Shape::e_polygon:
      return static_cast<const b2PolygonShape*>(shape)->m_count >= 3 ||
             Physics_Refuse("3 <= count && count <= b2_maxPolygonVertices");
    case b2Shape::e_chain:
      return static_cast<const b2ChainShape*>(shape)->m_count >= 2 || Physics_Refuse("count >= 2");
    case b2Shape::e_edge: {
      auto* e = static_cast<const b2EdgeShape*>(shape);
      return (Physics_ValidPoint(e->m_vertex1) && Physics_ValidPoint(e->m_vertex2)) ||
             Physics_Refuse("b2IsValid(vertex)");
    }
    default:
      return Physics_Refuse("shape type");
  }
}

// Whether the body's mass, as the library would recompute it with one
// fixture's density changed (or one shape added), keeps a positive
// rotational inertia about the centre, as the library demands.
bool MassStaysValid(b2Body* body, const b2Fixture* changed, float changedDensity, const b2Shape* extra,
                    float extraDensity) {
  // Static and kinematic bodies get no mass from their fixtures, so nothing can go wrong for them.
  if (body->GetType() != b2_dynamicBody) return true;
  float mass = 0, inertia = 0;
  b2Vec2 centre(0, 0);
  // Adds one shape's mass, its centre weighted by mass, and its inertia about the body's origin.
  // Zero density contributes nothing and is skipped.
  auto add = [&](const b2Shape* shape, float density) {
    if (density == 0.0f) return;
    b2MassData md;
    shape->ComputeMass(&md, density);
    mass += md.mass;
    centre += md.mass * md.center;
    inertia += md.I;
  };
  // The changed fixture is weighed with its trial density instead of its own. A trial density of 0
  // leaves it out, which is how PA_DestroyFixture asks about the body without it.
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    add(f->GetShape(), f == changed ? changedDensity : f->GetDensity());
  if (extra) add(extra, extraDensity);
  // Finite terms can still overflow when summed, so the totals are tested too.
  if (!Physics_Finite(mass) || !Physics_Finite(inertia) || !Physics_ValidPoint(centre))
    return Physics_Refuse("b2IsValid(massData)");
  // Turns the weighted sum into the centre of mass; a massless body keeps (0, 0).
  if (mass > 0.0f) centre *= 1.0f / mass;
  if (inertia > 0.0f && !body->IsFixedRotation()) {
    // Moves the inertia from the body's origin to its centre of mass by the parallel axis theorem:
    // mass 2 at (3, 0) with inertia 20 leaves 20 - 2 * 9 = 2.
    const float about = inertia - mass * b2Dot(centre, centre);
    // For a shape far from the origin two large, nearly equal floats are subtracted and little but
    // rounding error may remain. So the rest must also exceed a millionth of the inertia: with 1e6
    // it has to be above 1. The negated comparisons refuse NaN as well.
    if (!(about > 0.0f) || !(about > 1e-6f * inertia)) return Physics_Refuse("m_I > 0.0f");
  }
  return true;
}

bool ValidDensity(float d) { return (Physics_ValidAmount(d) && d >= 0) || Physics_Refuse("density >= 0.0f"); }
bool ValidFriction(float f) { return (Physics_ValidAmount(f) && f >= 0) || Physics_Refuse("friction >= 0.0f"); }

// The library normalises a joint's axis, and a vector of almost no length has no direction to
// keep. Comparing squares avoids a square root.
bool ValidAxis(b2Vec2 axis) {
  return (Physics_ValidPoint(axis) && axis.LengthSquared() > b2_epsilon * b2_epsilon) ||
         Physics_Refuse("axis.Length() > b2_epsilon");
}
// Stops at the first bad point, so one call makes at most one report.
bool ValidPoints(std::initializer_list<b2Vec2> ps) {
  for (b2Vec2 p : ps)
    if (!Physics_ValidPoint(p)) return Physics_Refuse("b2IsValid(anchor)");
  return true;
}
bool ValidAmounts(std::initializer_list<float> vs) {
  for (float v : vs)
    if (!Physics_ValidAmount(v)) return Physics_Refuse("b2IsValid(value)");
  return true;
}
// Equal limits pass, which pins the joint at one value; NaN on either side fails.
bool Ordered(float lower, float upper) { return lower <= upper || Physics_Refuse("lower <= upper"); }
bool NotNegative(float v, const char* text) { return v >= 0 || Physics_Refuse(text); }

// Checks a definition against the rules for its joint type. The type field chooses the cast, so it
// must match the struct that was really passed. The && chains stop at the first broken rule, so
// only that one is reported.
bool ValidJoint(const b2JointDef& d) {
  switch (d.type) {
    case e_distanceJoint: {
      // A maxLength of FLT_MAX is the library's default for no upper limit, so it is let through
      // without the amount check. Ordered still compares it with minLength.
      auto& j = static_cast<const b2DistanceJointDef&>(d);
      return ValidPoints({j.localAnchorA, j.localAnchorB}) &&
             ValidAmounts({j.length, j.minLength, j.stiffness, j.damping}) &&
             (j.maxLength == FLT_MAX || ValidAmounts({j.maxLength})) && NotNegative(j.length, "length >= 0") &&
             NotNegative(j.minLength, "minLength >= 0") && Ordered(j.minLength, j.maxLength) &&
             NotNegative(j.stiffness, "stiffness >= 0") && NotNegative(j.damping, "damping >= 0");
    }
    case e_revoluteJoint: {
      auto& j = static_cast<const b2RevoluteJointDef&>(d);
      return ValidPoints({j.localAnchorA, j.localAnchorB}) &&
             ValidAmounts({j.referenceAngle, j.lowerAngle, j.upperAngle, j.maxMotorTorque, j.motorSpeed}) &&
             Ordered(j.lowerAngle, j.upperAngle);
    }
    case e_prismaticJoint: {
      // The axis needs its own check besides the anchors, since a zero vector is a valid point but
      // not a usable direction.
      auto& j = static_cast<const b2PrismaticJointDef&>(d);
      return ValidPoints({j.localAnchorA, j.localAnchorB}) && ValidAxis(j.localAxisA) &&
             ValidAmounts({j.referenceAngle, j.lowerTranslation, j.upperTranslation, j.maxMotorForce,
                           j.motorSpeed}) &&
             Ordered(j.lowerTranslation, j.upperTranslation);
    }
    case e_pulleyJoint: {
      // The ratio must be clearly positive, not merely non-zero; a negative one is refused too.
      auto& j = static_cast<const b2PulleyJointDef&>(d);
      return ValidPoints({j.groundAnchorA, j.groundAnchorB, j.localAnchorA, j.localAnchorB}) &&
             ValidAmounts({j.lengthA, j.lengthB, j.ratio}) &&
             (j.ratio > b2_epsilon || Physics_Refuse("ratio > b2_epsilon"));
    }
    case e_wheelJoint: {
      // Combines a slider's rules with a spring's: an axis and ordered translation limits, then
      // stiffness and damping that may be zero but not negative.
      auto& j = static_cast<const b2WheelJointDef&>(d);
      return ValidPoints({j.localAnchorA, j.localAnchorB}) && ValidAxis(j.localAxisA) &&
             ValidAmounts({j.lowerTranslation, j.upperTranslation, j.maxMotorTorque, j.motorSpeed, j.stiffness,
                           j.damping}) &&
             Ordered(j.lowerTranslation, j.upperTranslation) && NotNegative(j.stiffness, "stiffness >= 0") &&
             NotNegative(j.damping, "damping >= 0");
    }
    case e_weldJoint: {
      auto& j = static_cast<const b2WeldJointDef&>(d);
      return ValidPoints({j.localAnchorA, j.localAnchorB}) &&
             ValidAmounts({j.referenceAngle, j.stiffness, j.damping}) &&
             NotNegative(j.stiffness, "stiffness >= 0") && NotNegative(j.damping, "damping >= 0");
    }
    case e_frictionJoint: {
      auto& j = static_cast<const b2FrictionJointDef&>(d);
      return ValidPoints({j.localAnchorA, j.localAnchorB}) && ValidAmounts({j.maxForce, j.maxTorque}) &&
             NotNegative(j.maxForce, "force >= 0.0f") && NotNegative(j.maxTorque, "torque >= 0.0f");
    }
    case e_gearJoint: {
      auto& j = static_cast<const b2GearJointDef&>(d);
      // Must come first, because the loop below asks both joints for their type.
      if (!j.joint1 || !j.joint2) return Physics_Refuse("joint1 && joint2");
      // A gear couples an angle or a translation, and of the joint types only revolute and
      // prismatic are accepted as its sources.
      for (b2Joint* k : {j.joint1, j.joint2})
        if (k->GetType() != e_revoluteJoint && k->GetType() != e_prismaticJoint)
          return Physics_Refuse("m_typeA == e_revoluteJoint || m_typeA == e_prismaticJoint");
      // Reads both bodies without a null test; PA_CreateJoint has refused missing bodies before it
      // calls ValidJoint.
      if (j.bodyA->GetType() != b2_dynamicBody || j.bodyB->GetType() != b2_dynamicBody)
        return Physics_Refuse("bodyA and bodyB are dynamic");
      // Unlike the pulley's, this ratio may be negative; only zero is refused.
      return ValidAmounts({j.ratio}) && (j.ratio != 0 || Physics_Refuse("ratio != 0"));
    }
    // Types without a case above, such as the library's mouse joint, cannot be created through
    // this door.
    default:
      return Physics_Refuse("joint type");
  }
}

}  // namespace

// Switches only the reporting. Broken rules are refused with or without the hook.
void Physics_InstallAssertHook() { s.hook = true; }
void Physics_RemoveAssertHook() { s.hook = false; }

// Returns false in both cases, so a caller can return it directly, put it after || in a test, or
// follow it with a comma and nullptr where a pointer is due. The text is cut off at 1023
// characters.
bool Physics_Refuse(const char* condition) {
  if (s.hook) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s %s", condition, "");
    Code_Error_Report(text, false);
  }
  return false;
}

// Has no size bound, unlike the three tests below; it serves for sums, where only overflow and NaN
// matter.
bool Physics_Finite(float v) { return std::isfinite(v); }
// The bound is inclusive and holds for both signs.
bool Physics_ValidLength(float v) { return std::isfinite(v) && std::fabs(v) <= PHYSICS_MAX_LENGTH; }
bool Physics_ValidPoint(b2Vec2 p) { return Physics_ValidLength(p.x) && Physics_ValidLength(p.y); }
bool Physics_ValidAmount(float v) { return std::isfinite(v) && std::fabs(v) <= PHYSICS_MAX_AMOUNT; }

// Two fixtures in the same non-zero group are decided by its sign alone: positive collides,
// negative does not. Otherwise each mask must admit the other's category. With category 1 and mask
// 2 against category 2 and mask 4, the first accepts the second but 4 & 1 is 0, so they do not
// collide.
bool PhysicsFilter_ShouldCollide(const b2Fixture* a, const b2Fixture* b) {
  const int16 ga = a->GetFilterData().groupIndex;
  if (ga != 0 && ga == b->GetFilterData().groupIndex) return ga > 0;
  return (PhysicsFilter_Mask(a) & PhysicsFilter_Category(b)) != 0 &&
         (PhysicsFilter_Mask(b) & PhysicsFilter_Category(a)) != 0;
}

// Rehearses the library's hull building on a copy and hands over the points only if a proper
// polygon comes out. The caller's winding does not matter, because Hull orders the corners itself.
// A refusal leaves the shape as it was.
bool PA_SetPolygon(b2PolygonShape* shape, const b2Vec2* points, int32_t count) {
  // Comes before Hull, whose fixed arrays rely on this upper limit.
  if (count < 3 || count > b2_maxPolygonVertices)
    return Physics_Refuse("3 <= count && count <= b2_maxPolygonVertices");
  for (int32_t i = 0; i < count; ++i)
    if (!Physics_ValidPoint(points[i])) return Physics_Refuse("b2IsValid(vertex)");
  b2Vec2 hull[b2_maxPolygonVertices];
  int32_t m = 0;
  if (!Hull(points, count, hull, &m)) return Physics_Refuse("Polygon is degenerate");
  // The modulo includes the closing edge from the last corner back to the first.
  for (int32_t i = 0; i < m; ++i)
    if ((hull[(i + 1) % m] - hull[i]).LengthSquared() <= b2_epsilon * b2_epsilon)
      return Physics_Refuse("edge.LengthSquared() > b2_epsilon * b2_epsilon");
  // Asks for sixteen times the epsilon named in the message, which leaves a margin for the
  // library's own float arithmetic.
  if (!(Area(hull, m) > 16.0 * b2_epsilon)) return Physics_Refuse("area > b2_epsilon");
  // Passes the original points, not the hull; the library wraps them again itself.
  shape->Set(points, count);
  return true;
}

bool PA_SetChain(b2ChainShape* shape, const b2Vec2* points, int32_t count, bool loop) {
  if (count < (loop ? 3 : 2)) return Physics_Refuse(loop ? "count >= 3" : "count >= 2");
  for (int32_t i = 0; i < count; ++i)
    if (!Physics_ValidPoint(points[i])) return Physics_Refuse("b2IsValid(vertex)");
  // The step i = count compares the last point with the first and runs only for a loop. A loop
  // must therefore not repeat its first point at the end, as the library closes it.
  for (int32_t i = 1; i <= count; ++i) {
    if (i == count && !loop) break;
    if (b2DistanceSquared(points[i - 1], points[i % count]) <= b2_linearSlop * b2_linearSlop)
      return Physics_Refuse("b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
  }
  // The library asserts that a chain is empty before it is filled, so a shape used before must be
  // cleared.
  shape->Clear();
  if (loop) {
    shape->CreateLoop(points, count);
  } else {
    // Neighbours for the two open ends, made by extending the end segments straight on: from (0,
    // 0) to (1, 0) they are (-1, 0) and (2, 0). Bodies then slide over the ends as if the line
    // continued.
    const b2Vec2 prev = 2.0f * points[0] - points[1];
    const b2Vec2 next = 2.0f * points[count - 1] - points[count - 2];
    shape->CreateChain(points, count, prev, next);
  }
  return true;
}

bool PA_SetEdge(b2EdgeShape* shape, b2Vec2 a, b2Vec2 b) {
  if (!Physics_ValidPoint(a) || !Physics_ValidPoint(b)) return Physics_Refuse("b2IsValid(vertex)");
  // A two-sided edge collides from both sides and needs no neighbouring vertices.
  shape->SetTwoSided(a, b);
  return true;
}

// A radius of 0 passes. The centre is put back on the shape's origin, so an offset set earlier is
// lost.
bool PA_SetCircle(b2CircleShape* shape, float radius) {
  if (!Physics_ValidLength(radius) || radius < 0) return Physics_Refuse("m_radius >= 0.0f");
  shape->m_radius = radius;
  shape->m_p.SetZero();
  return true;
}

bool PA_SetBox(b2PolygonShape* shape, float hx, float hy) {
  // hx and hy are half the sides, so the area is 4 * hx * hy: 0.5 and 0.5 give 1. The margin is
  // the same as for polygons. The squares are tested as well, since a long, very thin box can have
  // enough area and still have edges that are too short.
  if (!Physics_ValidLength(hx) || !Physics_ValidLength(hy) || !(hx > 0) || !(hy > 0) ||
      !(4.0 * double(hx) * double(hy) > 16.0 * b2_epsilon) || hx * hx <= b2_epsilon * b2_epsilon ||
      hy * hy <= b2_epsilon * b2_epsilon)
    return Physics_Refuse("area > b2_epsilon");
  shape->SetAsBox(hx, hy);
  return true;
}

b2Body* PA_CreateBody(b2World* world, const b2BodyDef& d) {
  if (Locked(world)) return nullptr;
  // The comma drops the false from Physics_Refuse and makes the whole expression nullptr, which
  // suits the return type.
  if (!Physics_ValidPoint(d.position)) return Physics_Refuse("bd->position.IsValid()"), nullptr;
  if (!Physics_ValidPoint(d.linearVelocity)) return Physics_Refuse("bd->linearVelocity.IsValid()"), nullptr;
  if (!Physics_ValidAmount(d.angle)) return Physics_Refuse("b2IsValid(bd->angle)"), nullptr;
  if (!Physics_ValidAmount(d.angularVelocity)) return Physics_Refuse("b2IsValid(bd->angularVelocity)"), nullptr;
  // Damping may be 0, but a negative value would speed the body up instead of slowing it.
  if (!Physics_ValidAmount(d.angularDamping) || d.angularDamping < 0)
    return Physics_Refuse("b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f"), nullptr;
  if (!Physics_ValidAmount(d.linearDamping) || d.linearDamping < 0)
    return Physics_Refuse("b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f"), nullptr;
  if (!Physics_ValidAmount(d.gravityScale)) return Physics_Refuse("b2IsValid(bd->gravityScale)"), nullptr;
  return world->CreateBody(&d);
}

bool PA_DestroyBody(b2World* world, b2Body* body) {
  if (!body || Locked(world)) return false;
  // The library destroys the body's fixtures and joints along with it, so pointers to those must
  // not be used afterwards.
  world->DestroyBody(body);
  return true;
}

b2Fixture* PA_CreateFixture(b2Body* body, const b2FixtureDef& d) {
  // The order matters: MassStaysValid computes the mass of the new shape, so it runs last, when
  // the shape and density have passed.
  if (BodyLocked(body) || !ValidShape(d.shape) || !ValidDensity(d.density) || !ValidFriction(d.friction) ||
      !(Physics_ValidAmount(d.restitution) || Physics_Refuse("b2IsValid(restitution)")) ||
      !(Physics_ValidAmount(d.restitutionThreshold) || Physics_Refuse("b2IsValid(restitutionThreshold)")) ||
      !MassStaysValid(body, nullptr, 0, d.shape, d.density))
    return nullptr;
  return body->CreateFixture(&d);
}

bool PA_DestroyFixture(b2Body* body, b2Fixture* fixture) {
  if (!fixture || BodyLocked(body)) return false;
  // The library can only unlink a fixture from the body that owns it.
  if (fixture->GetBody() != body) return Physics_Refuse("fixture->m_body == this");
  // What is left must still have a positive inertia about its centre.
  if (!MassStaysValid(body, fixture, 0, nullptr, 0)) return false;
  body->DestroyFixture(fixture);
  return true;
}

bool PA_SetTransform(b2Body* body, b2Vec2 position, float angle) {
  if (BodyLocked(body)) return false;
  // The position is held to the length bound and the angle to the amount bound, but both share one
  // message.
  if (!Physics_ValidPoint(position) || !Physics_ValidAmount(angle)) return Physics_Refuse("b2IsValid(position)");
  body->SetTransform(position, angle);
  return true;
}

bool PA_SetType(b2Body* body, b2BodyType type) {
  if (BodyLocked(body)) return false;
  // Only a change to dynamic is tested, because the other types take no mass from their fixtures.
  if (type == b2_dynamicBody) {
    // The library recomputes the mass as a dynamic body's.
    b2BodyType old = body->GetType();
    if (old != b2_dynamicBody) {
      // Repeats the sums of MassStaysValid, which cannot help here: it passes any body that is not
      // dynamic yet.
      float mass = 0, inertia = 0;
      b2Vec2 c(0, 0);
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() == 0) continue;
        b2MassData md;
        f->GetMassData(&md);
        mass += md.mass, c += md.mass * md.center, inertia += md.I;
      }
      if (mass > 0) c *= 1.0f / mass;
      // The same test about the centre of mass as in MassStaysValid, with the same millionth as
      // its margin. It runs before SetType, so a refused body keeps its old type.
      if (inertia > 0 && !(inertia - mass * b2Dot(c, c) > 1e-6f * inertia)) return Physics_Refuse("m_I > 0.0f");
    }
  }
  body->SetType(type);
  return true;
}

bool PA_SetMassData(b2Body* body, const b2MassData& md) {
  if (BodyLocked(body)) return false;
  if (!Physics_ValidAmount(md.mass) || !Physics_ValidPoint(md.center) || !Physics_ValidAmount(md.I))
    return Physics_Refuse("b2IsValid(massData)");
  // The library ignores mass data for bodies that are not dynamic and keeps no inertia for fixed
  // rotation, so the rule applies to neither.
  if (body->GetType() == b2_dynamicBody && md.I > 0.0f && !body->IsFixedRotation()) {
    // The library takes a mass of zero or less as 1, so the check has to do the same. With mass 0,
    // centre (2, 0) and inertia 5 the rest is 5 - 1 * 4 = 1.
    const float mass = md.mass > 0.0f ? md.mass : 1.0f;
    const float about = md.I - mass * b2Dot(md.center, md.center);
    if (!(about > 0.0f) || !(about > 1e-6f * md.I)) return Physics_Refuse("m_I > 0.0f");
  }
  body->SetMassData(&md);
  return true;
}

// Tries the new density in MassStaysValid before storing it, so a refusal leaves both fixture and
// body unchanged.
bool PA_SetDensity(b2Fixture* fixture, float density) {
  b2Body* body = fixture->GetBody();
  if (BodyLocked(body) || !ValidDensity(density) || !MassStaysValid(body, fixture, density, nullptr, 0))
    return false;
  fixture->SetDensity(density);
  // Setting a density does not update the body's mass by itself. Recomputing it from the fixtures
  // also replaces values given earlier through PA_SetMassData.
  body->ResetMassData();
  return true;
}

bool PA_SetFriction(b2Fixture* fixture, float friction) {
  if (!ValidFriction(friction)) return false;
  // Contacts that already exist keep the friction they were made with.
  fixture->SetFriction(friction);
  return true;
}

bool PA_SetRestitution(b2Fixture* fixture, float restitution) {
  if (!Physics_ValidAmount(restitution)) return Physics_Refuse("b2IsValid(restitution)");
  fixture->SetRestitution(restitution);
  return true;
}

bool PA_SetLinearVelocity(b2Body* body, b2Vec2 v) {
  // Each component of the velocity is held to the length bound, as in PA_CreateBody.
  if (!Physics_ValidPoint(v)) return Physics_Refuse("v.IsValid()");
  body->SetLinearVelocity(v);
  return true;
}

bool PA_SetAngularVelocity(b2Body* body, float w) {
  if (!Physics_ValidAmount(w)) return Physics_Refuse("b2IsValid(w)");
  body->SetAngularVelocity(w);
  return true;
}

bool PA_ApplyForce(b2Body* body, b2Vec2 force, b2Vec2 point) {
  if (!Physics_ValidAmount(force.x) || !Physics_ValidAmount(force.y) || !Physics_ValidPoint(point))
    return Physics_Refuse("force.IsValid()");
  // The point is in world coordinates, and a force off the centre of mass also turns the body. The
  // last argument wakes a sleeping body, which would otherwise ignore the force.
  body->ApplyForce(force, point, true);
  return true;
}

bool PA_ApplyLinearImpulse(b2Body* body, b2Vec2 impulse, b2Vec2 point) {
  if (!Physics_ValidAmount(impulse.x) || !Physics_ValidAmount(impulse.y) || !Physics_ValidPoint(point))
    return Physics_Refuse("impulse.IsValid()");
  // An impulse changes the velocity at once, while a force is gathered and takes effect in the
  // next step.
  body->ApplyLinearImpulse(impulse, point, true);
  return true;
}

bool PA_ApplyTorque(b2Body* body, float torque) {
  if (!Physics_ValidAmount(torque)) return Physics_Refuse("b2IsValid(torque)");
  body->ApplyTorque(torque, true);
  return true;
}

bool PA_ApplyAngularImpulse(b2Body* body, float impulse) {
  if (!Physics_ValidAmount(impulse)) return Physics_Refuse("b2IsValid(impulse)");
  body->ApplyAngularImpulse(impulse, true);
  return true;
}

bool PA_SetGravity(b2World* world, b2Vec2 gravity) {
  if (!Physics_ValidAmount(gravity.x) || !Physics_ValidAmount(gravity.y)) return Physics_Refuse("gravity.IsValid()");
  world->SetGravity(gravity);
  return true;
}

// Checks run from the cheapest fact to the deepest: both bodies exist, they differ, they belong to
// this world, and then the rules of the joint's type. GetWorld and ValidJoint read the bodies, so
// the null test must stay in front.
b2Joint* PA_CreateJoint(b2World* world, const b2JointDef& d) {
  if (Locked(world)) return nullptr;
  if (!d.bodyA || !d.bodyB) return Physics_Refuse("bodyA && bodyB"), nullptr;
  if (d.bodyA == d.bodyB) return Physics_Refuse("def->bodyA != def->bodyB"), nullptr;
  if (d.bodyA->GetWorld() != world || d.bodyB->GetWorld() != world) return Physics_Refuse("same world"), nullptr;
  if (!ValidJoint(d)) return nullptr;
  return world->CreateJoint(&d);
}

bool PA_DestroyJoint(b2World* world, b2Joint* joint) {
  if (!joint || Locked(world)) return false;
  // The pointer is dead after this. A gear joint refers to two other joints, so it has to be
  // destroyed before either of them.
  world->DestroyJoint(joint);
  return true;
}

// Limits are angles in radians, held to the amount bound; both are checked together because the
// library takes them as a pair.
bool PA_SetRevoluteLimits(b2RevoluteJoint* joint, float lower, float upper) {
  if (!ValidAmounts({lower, upper}) || !Ordered(lower, upper)) return false;
  joint->SetLimits(lower, upper);
  return true;
}

bool PA_SetPrismaticLimits(b2PrismaticJoint* joint, float lower, float upper) {
  // These limits are distances, so they get the length bound rather than the amount bound used for
  // angles.
  if (!Physics_ValidLength(lower) || !Physics_ValidLength(upper)) return Physics_Refuse("b2IsValid(limit)");
  if (!Ordered(lower, upper)) return false;
  joint->SetLimits(lower, upper);
  return true;
}

// Zero is allowed and simply removes the linear friction; a negative maximum is refused.
bool PA_SetFrictionMaxForce(b2FrictionJoint* joint, float force) {
  if (!Physics_ValidAmount(force) || force < 0) return Physics_Refuse("b2IsValid(force) && force >= 0.0f");
  joint->SetMaxForce(force);
  return true;
}

bool PA_SetFrictionMaxTorque(b2FrictionJoint* joint, float torque) {
  if (!Physics_ValidAmount(torque) || torque < 0) return Physics_Refuse("b2IsValid(torque) && torque >= 0.0f");
  joint->SetMaxTorque(torque);
  return true;
}

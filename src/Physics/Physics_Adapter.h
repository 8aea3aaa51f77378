#pragma once
// The one door to the physics library. Debian's build keeps the library's
// assertions, so a broken rule would end the process: every call that the
// library checks goes through here, and its inputs are checked first. A
// refused call reports the broken condition's text (in debug mode only,
// through the error reporter) and does nothing; callers take their fallback.
#include <box2d/box2d.h>

#include <cstdint>

// Points refusals at the error reporter (debug mode).
void Physics_InstallAssertHook();
void Physics_RemoveAssertHook();
// Reports a broken condition "text " when the hook is installed; false.
bool Physics_Refuse(const char* condition);

// Lengths beyond this (metres) are refused: the library's float sums and
// products stay finite and meaningful well inside it.
constexpr float PHYSICS_MAX_LENGTH = 1.0e6f;
// Forces, impulses, masses and the like beyond this are refused.
constexpr float PHYSICS_MAX_AMOUNT = 1.0e18f;

bool Physics_Finite(float v);
bool Physics_ValidLength(float v);
bool Physics_ValidPoint(b2Vec2 p);
bool Physics_ValidAmount(float v);

// The fixture's 32-bit category and mask, kept in its user data word (the
// library's filter bits are 16 wide; our contact filter decides).
inline uint32_t PhysicsFilter_Category(const b2Fixture* f) {
  return uint32_t(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
inline uint32_t PhysicsFilter_Mask(const b2Fixture* f) {
  return uint32_t(uint64_t(const_cast<b2Fixture*>(f)->GetUserData().pointer) >> 32);
}
inline uintptr_t PhysicsFilter_Pack(uint32_t category, uint32_t mask) {
  return uintptr_t(uint64_t(category) | (uint64_t(mask) << 32));
}
// Same non-zero group: collide when it is positive; else category and mask
// both ways.
bool PhysicsFilter_ShouldCollide(const b2Fixture* a, const b2Fixture* b);

// Shapes: null or false when the points break the library's rules.
// A convex polygon of 3 to 8 points with a real hull and area.
bool PA_SetPolygon(b2PolygonShape* shape, const b2Vec2* points, int32_t count);
// A chain: 2 or more points (3 for a loop), neighbours apart. Open chains
// are one-sided in the library; their ghost ends continue the end segments.
bool PA_SetChain(b2ChainShape* shape, const b2Vec2* points, int32_t count, bool loop);
bool PA_SetEdge(b2EdgeShape* shape, b2Vec2 a, b2Vec2 b);
bool PA_SetCircle(b2CircleShape* shape, float radius);
bool PA_SetBox(b2PolygonShape* shape, float halfWidth, float halfHeight);

// World and bodies.
b2Body* PA_CreateBody(b2World* world, const b2BodyDef& def);
bool PA_DestroyBody(b2World* world, b2Body* body);
b2Fixture* PA_CreateFixture(b2Body* body, const b2FixtureDef& def);
bool PA_DestroyFixture(b2Body* body, b2Fixture* fixture);
bool PA_SetTransform(b2Body* body, b2Vec2 position, float angle);
bool PA_SetType(b2Body* body, b2BodyType type);
bool PA_SetMassData(b2Body* body, const b2MassData& data);
bool PA_SetDensity(b2Fixture* fixture, float density);  // and the body's mass again
bool PA_SetFriction(b2Fixture* fixture, float friction);
bool PA_SetRestitution(b2Fixture* fixture, float restitution);
bool PA_SetLinearVelocity(b2Body* body, b2Vec2 v);
bool PA_SetAngularVelocity(b2Body* body, float w);
bool PA_ApplyForce(b2Body* body, b2Vec2 force, b2Vec2 point);
bool PA_ApplyLinearImpulse(b2Body* body, b2Vec2 impulse, b2Vec2 point);
bool PA_ApplyTorque(b2Body* body, float torque);
bool PA_ApplyAngularImpulse(b2Body* body, float impulse);
bool PA_SetGravity(b2World* world, b2Vec2 gravity);

// Joints. The definition's bodies must differ and its values pass the
// kind's rules.
b2Joint* PA_CreateJoint(b2World* world, const b2JointDef& def);
bool PA_DestroyJoint(b2World* world, b2Joint* joint);
bool PA_SetRevoluteLimits(b2RevoluteJoint* joint, float lower, float upper);
bool PA_SetPrismaticLimits(b2PrismaticJoint* joint, float lower, float upper);
bool PA_SetFrictionMaxForce(b2FrictionJoint* joint, float force);
bool PA_SetFrictionMaxTorque(b2FrictionJoint* joint, float torque);

#pragma once
// The physics world of a room: the library world plus what the runner
// keeps beside it (scale, update speed, pause, the contacts of the step,
// the 32 collision categories made from the objects' collision events).
#include <box2d/box2d.h>

#include <cstdint>

#include "Physics/Physics_Main.h"

struct CObjInstance;
struct CPhysicsFixture;
struct CPhysicsWorld;
class PhysicsParticleSystem;

// The library's pi in single precision, as the unit conversions use it.
constexpr double PHYSICS_PI = 3.1415927410125732;
constexpr int PHYSICS_CONTACT_MANIFOLDS = 8;
constexpr int PHYSICS_CATEGORIES = 32;
// More sub-steps than this in one step would freeze the game; the rest of
// the step's time is dropped.
constexpr int PHYSICS_MAX_SUBSTEPS = 100;
// Solver iterations are capped the same way.
constexpr int PHYSICS_MAX_ITERATIONS = 1000;

// A float product worked in double precision.
inline float Physics_Mul(float a, float b) { return float(double(a) * double(b)); }
inline float Physics_DegToRad(float degrees) { return float(double(degrees) * PHYSICS_PI / 180.0); }

struct PhysicsContact {
  int32_t manifoldCount;
  b2Fixture* fixtureA;
  b2Fixture* fixtureB;
  b2Manifold manifolds[PHYSICS_CONTACT_MANIFOLDS];
  b2WorldManifold worldManifolds[PHYSICS_CONTACT_MANIFOLDS];
};

// The contacts recorded during the sub-steps of one step, one entry per
// pair of fixtures.
struct PhysicsContactStack {
  PhysicsContact* entries = nullptr;  // managed
  int32_t count = 0;
  int32_t capacity = 0;
  // An index of the entries by fixture pair (open addressing, -1 empty):
  // a push finds its entry at once however many pairs touch.
  int32_t* slots = nullptr;  // managed
  uint32_t slotMask = 0;
  bool indexed = false;  // the index holds entries (emptied at the first pop)

  void Init();
  void Free();
  void Push(b2Contact* contact);
  void AddManifold(PhysicsContact* entry, const b2Manifold& manifold, const b2WorldManifold& world);
  PhysicsContact* Pop();
  void ForgetFixture(b2Fixture* fixture);

 private:
  int32_t* Slot(const b2Fixture* a, const b2Fixture* b);
  void Reindex(uint32_t slotCount);
};

class CRunnerContactListener : public b2ContactListener {
 public:
  explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact*) override {}
  void PreSolve(b2Contact*, const b2Manifold*) override {}
  void PostSolve(b2Contact* contact, const b2ContactImpulse*) override;

 private:
  CPhysicsWorld* m_world;
};

// Decides collisions by the 32-bit category and mask words.
class CRunnerContactFilter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

// Where the debug drawing goes: the runner's drawing primitives unless a
// test records them.
struct PhysicsDrawSink {
  void (*setColour)(uint32_t colour);
  void (*line)(float x1, float y1, float x2, float y2);
  void (*triangle)(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
  void (*ellipse)(float x1, float y1, float x2, float y2, bool outline);
};
void Physics_SetDrawSink(const PhysicsDrawSink& sink);
void Physics_ResetDrawSink();

// The area's own state back to that of a new process, once no room holds a
// world: the drawing primitives as the debug sink, broken rules not
// reported, no fixture or joint records, their ids from 1 again (tests).
void Physics_Reset();

class CPhysicsDebugRender : public b2Draw {
 public:
  explicit CPhysicsDebugRender(CPhysicsWorld* world) : m_world(world) {}
  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
  void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

 private:
  float K() const;
  CPhysicsWorld* m_world;
};

struct PhysicsCategory {
  int32_t object;  // -1: free
  uint32_t bit;
  uint32_t mask;
};

struct CPhysicsWorld {
  CPhysicsWorld(float scale, int32_t updateSpeed);
  explicit CPhysicsWorld(const CPhysicsWorld& source);  // gravity, scale, speed, iterations
  ~CPhysicsWorld();
  CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

  void SetGravity(float x, float y);
  int32_t BindFixture(CPhysicsFixture* fixture, CObjInstance* inst, float offsetX, float offsetY);
  int32_t GetCategory(int32_t objectIndex);
  int32_t FindCategoryOwner(int32_t objectIndex, int32_t partnerCount);
  int32_t AssignCategory(int32_t ownerIndex);
  void RefreshFilters();
  // Destroys the instance's body (its joints first) and forgets its
  // fixtures' contacts; the physics object is deleted and detached.
  void DestroyBody(CObjInstance* inst);
  bool DeleteJoint(int32_t id);
  void DestroyAllJoints();
  // Detaches every instance whose body lives in this world.
  void RemoveInstances();

  void Update(int32_t roomSpeed, bool followPaths);
  void FollowPaths();
  void StorePreviousPositions();
  void UpdateInstances();
  void DispatchCollisions();
  void PushContact(b2Contact* contact) { contacts.Push(contact); }

  bool GetCollisionPointCount(CObjInstance* inst, int32_t* count);
  bool GetCollisionPoint(CObjInstance* inst, int32_t n, float* x, float* y);
  bool GetCollisionNormal(CObjInstance* inst, int32_t n, float* x, float* y);

  void DrawDebug(int32_t flags);
  bool TestOverlap(CObjInstance* self, CObjInstance* other, float x, float y, float angle);
  // Whether a world scale can be used (finite, above 0).
  static bool ValidScale(float scale);

  PhysicsContactStack contacts;
  PhysicsContact* currentContact = nullptr;
  b2World* world = nullptr;
  CPhysicsDebugRender* debugRender = nullptr;
  CRunnerContactListener* listener = nullptr;
  CRunnerContactFilter filter;
  int32_t updateSpeed;
  int32_t iterations = 10;
  float scale;
  bool paused = false;
  PhysicsCategory categories[PHYSICS_CATEGORIES];
  PhysicsParticleSystem* particles = nullptr;  // made at the first particle use

 private:
  void Init();
  const PhysicsContact* ContactOf(CObjInstance* inst) const;
};

void PhysicsRotate(float angle, b2Vec2 v, b2Vec2* out);

// Installs the room and instance hooks (worlds of rooms, bodies of
// instances).
void Physics_Install();

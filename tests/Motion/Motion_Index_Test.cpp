// The spatial index against the plain walk it stands in for. Random rooms
// (objects with children, sprites with and without masks, boxes spanning
// many cells, instances made, destroyed, moved by their setters and by the
// motion pass, turned, scaled, given other sprites and masks, deactivated
// and activated, changed to another object, put at other depths, parents
// changed, the game saved and loaded) are asked every query both ways on
// the same state, and the answers must be the same instance; the collision
// pass, whose events move, destroy, deactivate and make instances, is run
// once through the index and once as the walk over the same scenario, and
// the events must come in the same order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Function/Function_Instance.h"
#include "Motion/Motion_Collision.h"
#include "Motion/Motion_TestSupport.h"
#include "Object/Object_Activation.h"
#include "Object/Object_Index.h"
#include "Object/Object_Motion.h"
#include "Run/Run_SaveLoad.h"

namespace {

LinkTable s_ix;
constexpr int32_t kObjects = 6;  // 0 > 1 > 2, 3 > 4, 5
constexpr int32_t kParents[kObjects] = {-1, 0, 1, -1, 3, -1};
enum : int32_t { SPR_BOX, SPR_HALF, SPR_WIDE, SPR_DOT, SPR_HUGE, SPR_COUNT };
constexpr float kRoomW = 3000, kRoomH = 2000;

int32_t s_base = 0;  // the first id of the scenario: ids are told relative to it
int Rel(const CObjInstance* i) { return i ? i->id - s_base : -1; }

// A meeting is logged; some move the instance (onto others or away), some
// destroy or deactivate the other, some make an instance (which the pass
// does not meet).
void Met(const char* who, CObjInstance* self, CObjInstance* other) {
  LogEvent(std::string(who) + ":" + std::to_string(Rel(self)) + ">" + std::to_string(Rel(other)));
  const int r = Rel(self) * 3 + Rel(other);
  if (r % 5 == 0) Motion_SetX(self, self->x + 23);
  if (r % 13 == 0) Instance_Destroy(other);
  if (r % 17 == 0) Instance_Deactivate(other);
  if (r % 19 == 0) Instance_Create(self->x, self->y, r % kObjects);
}
CVX_EVENT_IN(s_ix, obj0, Collision, 3) { Met("0", *self, *other); }
CVX_EVENT_IN(s_ix, obj1, Collision, 1) { Met("1", *self, *other); }
CVX_EVENT_IN(s_ix, obj2, Collision, 0) { Met("2", *self, *other); }
CVX_EVENT_IN(s_ix, obj4, Collision, 5) { Met("4", *self, *other); }

bool Takes(const CObjInstance* inst, uint64_t pass) { return inst->Live() && !Instance_MadeAfter(inst, pass); }

// The collision pass as the walk of B's own list for each instance of A.
void WalkCollisionPass() {
  const uint64_t pass = Instance_BeginPass();
  std::vector<ObjectCollisionPair> pairs(Object_CollisionPairs, Object_CollisionPairs + Object_CollisionPairCount);
  for (const ObjectCollisionPair& pair : pairs) {
    CGameObject* oa = Object_Get(pair.a);
    CGameObject* ob = Object_Get(pair.b);
    if (!oa || !ob) continue;
    const bool same = oa == ob;
    for (int32_t i = 0; i < oa->m_instances.Count(); ++i) {
      CObjInstance* a = oa->m_instances.At(i);
      if (!Takes(a, pass)) continue;
      for (int32_t j = same ? i + 1 : 0; j < ob->m_instances.Count(); ++j) {
        CObjInstance* b = ob->m_instances.At(j);
        if (!Takes(b, pass) || a == b) continue;
        if (Collision_Instances(a, b)) {
          Event_Perform(a, b, EVENT_COLLISION, b->objectIndex);
          if (a->Live() && b->Live()) Event_Perform(b, a, EVENT_COLLISION, a->objectIndex);
        }
        if (!Takes(a, pass)) break;
      }
    }
  }
}

// A test with the instance placed at (x, y), put back afterwards, as the
// place built-ins make it.
template <class Test>
CObjInstance* WalkPlaced(CObjInstance* inst, float x, float y, int32_t target, Test test) {
  const float oldX = inst->x, oldY = inst->y;
  const bool oldDirty = inst->bboxDirty;
  const int32_t box[4] = {inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
  inst->x = x;
  inst->y = y;
  inst->bboxDirty = true;
  CObjInstance* found = Collision_FindInTarget(target, [&](CObjInstance* o) { return o != inst && test(o); });
  inst->x = oldX;
  inst->y = oldY;
  inst->bboxLeft = box[0], inst->bboxTop = box[1], inst->bboxRight = box[2], inst->bboxBottom = box[3];
  inst->bboxDirty = oldDirty;
  return found;
}

CObjInstance* WalkNearest(int32_t target, double x, double y, bool furthest) {
  CObjInstance* found = nullptr;
  double best = 0;
  Collision_FindInTarget(target, [&](CObjInstance* i) {
    const double d = std::sqrt((double(i->x) - x) * (double(i->x) - x) + (double(i->y) - y) * (double(i->y) - y));
    if (!found || (furthest ? d > best : d < best)) found = i, best = d;
    return false;
  });
  return found;
}

bool LeftHalf(int x, int) { return x < 4; }

class IndexTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddSprite(g, "sprBox", 16, 16);
    AddSprite(g, "sprHalf", 8, 8, 0, 0, true, LeftHalf);
    AddSprite(g, "sprWide", 40, 12, 20, 6);
    AddSprite(g, "sprDot", 1, 1);
    AddSprite(g, "sprHuge", 1200, 1000, 600, 500);  // more cells than the index keeps a box in
    // Collision events: 0 with 3, 1 with its own kind, 2 with its
    // ancestor 0 (and so with 1 and 2), 4 with 5. Odd objects are solid.
    const std::vector<EventSpec> events[kObjects] = {{{4, 3}}, {{4, 1}}, {{4, 0}}, {}, {{4, 5}}, {}};
    for (int32_t o = 0; o < kObjects; ++o) {
      AddObject(g, "obj" + std::to_string(o), kParents[o], {}, 2 | (o % 2), o % 3);
      for (EventSpec e : events[o])
        g.objects.back()->events.push_back(
            {e.type, e.number, g.AddCode("Object_obj" + std::to_string(o) + "_Collision_" + std::to_string(e.number))});
    }
    for (int32_t o = 0; o < kObjects; ++o) g.objects[o]->sprite = o == 5 ? SPR_WIDE : o % 2 ? SPR_HALF : SPR_BOX;
    AddRoom(g, "rmTest", {});
    StartAll(g, s_ix);
  }

  std::mt19937 random{0};
  int Pick(int n) { return int(random() % uint32_t(n)); }
  // Now and then one of a few spots, so that instances stand together and
  // queries from there find equally near ones.
  float Coord(float limit) {
    if (Pick(5) == 0) return float(100 * (1 + Pick(4)));
    return float(Pick(int(limit))) + float(Pick(4)) * 0.25f;
  }
  std::vector<CObjInstance*> Everyone() {
    std::vector<CObjInstance*> all;
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) all.push_back(i);
    for (int32_t k = 0; k < Run_Room->m_deactivated.Count(); ++k) all.push_back(Run_Room->m_deactivated.At(k));
    return all;
  }
  CObjInstance* Someone() {
    std::vector<CObjInstance*> all = Everyone();
    return all.empty() ? nullptr : all[size_t(Pick(int(all.size())))];
  }
  int32_t Target() {
    const int k = Pick(10);
    if (k < 6) return k;
    if (k == 6 || k == 7) return TARGET_ALL;
    if (k == 8) return 9;  // no such object
    CObjInstance* i = Someone();
    return i ? i->id : TARGET_NOONE;
  }
  void CallInstanceBuiltin(const char* name, double arg) {
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    ScriptValue v = Value_MakeReal(arg), result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, nullptr, nullptr, 1, &v);
  }

  // What the index hands over for a small area: every instance the walk
  // meets whose box meets the area, in the walk's order.
  int answered = 0, asked = 0;
  void HoldCandidates(int32_t target, const SpriteRect& area, const std::string& what) {
    std::vector<CObjInstance*> got;
    if (!Index_Candidates(target, area, IndexOrder::Walk, &got)) return;
    ++answered;
    std::vector<CObjInstance*> walk;
    Collision_FindInTarget(target, [&](CObjInstance* i) {
      walk.push_back(i);
      return false;
    });
    size_t at = 0;
    for (CObjInstance* i : got) {
      while (at < walk.size() && walk[at] != i) ++at;
      ASSERT_LT(at, walk.size()) << what << ": a candidate out of the walk's order or not of the target";
    }
    for (CObjInstance* i : walk) {
      const SpriteRect b = Collision_Box(i);
      const bool meets = b.left <= area.right && area.left <= b.right && b.top <= area.bottom && area.top <= b.bottom;
      if (!meets) continue;
      bool in = false;
      for (CObjInstance* g : got) in = in || g == i;
      ASSERT_TRUE(in) << what << ": instance " << Rel(i) << " meets the area but was not handed over";
    }
  }

  void CompareQueries(const std::string& what) {
    ++asked;
    const int32_t target = Target();
    const float x = Coord(kRoomW), y = Coord(kRoomH);
    const float w = Pick(6) ? float(Pick(80)) : float(Pick(2500)), h = Pick(6) ? float(Pick(80)) : float(Pick(1500));
    const bool precise = Pick(2);
    CObjInstance* self = Someone();
    const CObjInstance* except = Pick(2) ? self : nullptr;
    auto walk = [&](auto test) {
      return Collision_FindInTarget(target, [&](CObjInstance* i) { return i != except && test(i); });
    };
    const std::string at = what + " target " + std::to_string(target) + " at " + std::to_string(x) + "," +
                           std::to_string(y) + " size " + std::to_string(w) + "x" + std::to_string(h);
    ASSERT_EQ(Collision_FindPoint(target, x, y, precise, except),
              walk([&](CObjInstance* i) { return Collision_Point(i, x, y, precise); }))
        << "point " << at;
    ASSERT_EQ(Collision_FindRectangle(target, x, y, x + w, y - h, precise, except),
              walk([&](CObjInstance* i) { return Collision_Rectangle(i, x, y, x + w, y - h, precise); }))
        << "rectangle " << at;
    ASSERT_EQ(Collision_FindCircle(target, x, y, w - 20, precise, except),
              walk([&](CObjInstance* i) { return Collision_Circle(i, x, y, w - 20, precise); }))
        << "circle " << at;
    ASSERT_EQ(Collision_FindEllipse(target, x + w, y, x, y + h, precise, except),
              walk([&](CObjInstance* i) { return Collision_Ellipse(i, x + w, y, x, y + h, precise); }))
        << "ellipse " << at;
    ASSERT_EQ(Collision_FindLine(target, x, y, x + w, y + h - 40, precise, except),
              walk([&](CObjInstance* i) { return Collision_Line(i, x, y, x + w, y + h - 40, precise); }))
        << "line " << at;
    ASSERT_EQ(Collision_Nearest(target, x, y, false), WalkNearest(target, x, y, false)) << "nearest " << at;
    ASSERT_EQ(Collision_Nearest(target, x, y, true), WalkNearest(target, x, y, true)) << "furthest " << at;
    if (self) {
      const float px = std::floor(x), py = std::floor(y);
      ASSERT_EQ(Collision_PlaceMeeting(self, px, py, target),
                WalkPlaced(self, px, py, target, [&](CObjInstance* o) { return Collision_Instances(self, o); }))
          << "place " << Rel(self) << " " << at;
      ASSERT_EQ(Collision_PlaceFree(self, x, y),
                !WalkPlaced(self, x, y, TARGET_ALL, [&](CObjInstance* o) { return o->solid && Collision_Instances(self, o); }))
          << "free " << Rel(self) << " " << at;
      ASSERT_EQ(Collision_PlaceEmpty(self, x, y),
                !WalkPlaced(self, x, y, TARGET_ALL, [&](CObjInstance* o) { return Collision_Instances(self, o); }))
          << "empty " << Rel(self) << " " << at;
    }
    HoldCandidates(target, SpriteRect{int32_t(x), int32_t(y), int32_t(x + w / 4), int32_t(y + h / 4)}, at);
  }

  // A scenario of random changes; the collision pass each time through the
  // index (or as the walk), the queries held against the walk on the way.
  // Gives the events' log.
  std::vector<std::string> Scenario(uint32_t seed, bool throughIndex, int steps) {
    random.seed(seed);
    EventLog().clear();
    s_base = Instance_LastId + 1;
    for (int32_t o = 0; o < kObjects; ++o) {
      Object_Get(o)->m_parent = kParents[o];
      Object_Get(o)->m_parentObject = Object_Get(kParents[o]);
    }
    Object_BuildEventLists();
    for (int step = 0; step < steps; ++step) {
      const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      CObjInstance* i = Someone();
      switch (Pick(24)) {
        case 0:
        case 1:
        case 2:
        case 3:
          for (int n = Pick(8); n >= 0; --n) Instance_Create(Coord(kRoomW), Coord(kRoomH), Pick(kObjects));
          break;
        case 4:
          if (i) Instance_Destroy(i);
          break;
        case 5:
          if (i) Motion_SetX(i, Coord(kRoomW)), Motion_SetY(i, Coord(kRoomH));
          break;
        case 6:
          for (CObjInstance* j : Everyone())
            if (Pick(3) == 0) Motion_SetHspeed(j, Pick(41) - 20), Motion_SetVspeed(j, Pick(41) - 20);
          HandleInstanceMovement(false);
          break;
        case 7:
          if (i) Set(i, "sprite_index", Pick(12) ? double(Pick(SPR_COUNT - 1)) : (Pick(2) ? SPR_HUGE : -1));
          break;
        case 8:
          if (i) Set(i, "mask_index", Pick(3) ? -1 : Pick(SPR_COUNT));
          break;
        case 9:
          if (i) Set(i, Pick(2) ? "image_xscale" : "image_yscale", Pick(5) - 1.5);
          break;
        case 10:
          if (i) Set(i, "image_angle", Pick(360));
          break;
        case 11:
          if (i && Pick(20) == 0) Motion_SetX(i, Pick(2) ? std::numeric_limits<double>::quiet_NaN() : 1e12);
          break;
        case 12:
          CallInstanceBuiltin("instance_deactivate_object", Pick(3) ? (i ? i->id : TARGET_NOONE) : Pick(kObjects));
          break;
        case 13:
          CallInstanceBuiltin("instance_activate_object", Pick(3) ? (i ? i->id : TARGET_NOONE) : Pick(kObjects));
          break;
        case 14:
          if (i) Instance_ChangeObject(i, Pick(kObjects));
          break;
        case 15:
          if (i) Instance_SetDepth(i, float(Pick(5)));
          break;
        case 16:
          UpdateActiveLists();
          if (Pick(2)) Room_FreeRemovedInstances();
          break;
        case 17:
          if (Pick(6) == 0) {
            const int32_t o = Pick(kObjects), p = Pick(kObjects + 1) - 1;
            if (p == o || (p >= 0 && Object_Get(p)->IsChildOf(o))) break;
            Object_Get(o)->m_parent = p;
            Object_Get(o)->m_parentObject = Object_Get(p);
            Object_BuildEventLists();
          }
          break;
        case 18:
          if (Pick(10) == 0) {
            UpdateActiveLists();
            const std::vector<uint8_t> saved = Game_SaveToMemory();
            std::string why;
            EXPECT_TRUE(Game_LoadFromMemory(saved.data(), saved.size(), &why)) << why;
          }
          break;
        case 19:
        case 20:
          if (throughIndex) HandleCollision();
          else WalkCollisionPass();
          LogEvent("pass");
          break;
        default:
          CompareQueries(what);
          break;
      }
      if (HasFatalFailure()) return {};
    }
    UpdateActiveLists();
    Room_ReleaseInstances(Run_Room, [](CObjInstance*) { return true; });
    return EventLog();
  }
};

TEST_F(IndexTest, EveryQueryAnswersAsTheWalkAndThePassRaisesTheWalksEvents) {
  Function_Instance_Register();
  for (uint32_t seed : {11u, 12u, 13u, 14u}) {
    const std::vector<std::string> indexed = Scenario(seed, true, 900);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> walked = Scenario(seed, false, 900);
    ASSERT_EQ(indexed, walked) << "seed " << seed;
    EXPECT_GT(indexed.size(), 100u) << "seed " << seed << ": the events the pass raised";
  }
  // Most small areas were answered by the index rather than walked.
  EXPECT_GT(answered, asked / 2);
}

// A box placed anew whose instance was moved without a mark (as code that
// writes the fields itself does) is found where it is now.
TEST_F(IndexTest, ABoxPlacedAnewIsFoundWhereItIsNow) {
  std::vector<CObjInstance*> many;
  for (int k = 0; k < 40; ++k) many.push_back(Make(0, float(40 * k), 0));
  CObjInstance* moved = many[7];
  ASSERT_EQ(Collision_FindPoint(0, 285, 5, false, nullptr), moved);
  moved->x = 1000;
  moved->y = 900;
  Compute_BoundingBox(moved);
  EXPECT_EQ(Collision_FindPoint(0, 1005, 905, false, nullptr), moved);
  EXPECT_EQ(Collision_FindPoint(0, 285, 5, false, nullptr), nullptr);
}

}  // namespace

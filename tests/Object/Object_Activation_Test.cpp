// Switching instances off and on by id and by object: in random rooms
// (objects with children, instances made, destroyed, moved in depth,
// changed to another object, parents changed, the pending-work pass run
// now and then) every call of instance_deactivate_object and
// instance_activate_object has the effect of the plain walk over the
// room's lists it replaces: the same flags and the same instances queued
// in the same order, which decides where each joins the lists again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Function/Function_Instance.h"
#include "Object/Object_GameFixture.h"

namespace {

LinkTable s_a;
// Two families and a lone object: 0 > 1 > 2, 3 > 4, 5.
constexpr int32_t kObjects = 6;

// The walk the two built-ins made over the room's lists: whether an
// instance is the target, and the instances each switched, in order.
bool WalkMatches(const CObjInstance* i, int32_t target) {
  if (target == TARGET_ALL) return true;
  if (target >= INSTANCE_ID_FIRST) return i->id == target;
  return target >= 0 && i->object && (i->objectIndex == target || i->object->IsChildOf(target));
}
std::vector<CObjInstance*> WalkDeactivate(int32_t target) {
  std::vector<CObjInstance*> found;
  if (target >= INSTANCE_ID_FIRST) {
    found.push_back(Instance_Find(target));
    return found;
  }
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
    if (i->Live() && WalkMatches(i, target)) found.push_back(i);
  return found;
}
std::vector<CObjInstance*> WalkActivate(int32_t target) {
  std::vector<CObjInstance*> found;
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
    if (i->deactivated && !i->removed && WalkMatches(i, target)) found.push_back(i);
  for (int32_t k = 0; k < Run_Room->m_deactivated.Count(); ++k) {
    CObjInstance* i = Run_Room->m_deactivated.At(k);
    if (i->deactivated && !i->removed && WalkMatches(i, target)) found.push_back(i);
  }
  return found;
}

class ActivationTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    vxbuilder::GameDef g;
    const int32_t parents[kObjects] = {-1, 0, 1, -1, 3, -1};
    for (int32_t o = 0; o < kObjects; ++o) AddObject(g, "obj" + std::to_string(o), parents[o], {}, 2, o % 3);
    AddRoom(g, "rmTest", {});
    Start(g, s_a);
    Function_Instance_Register();
  }
  void TearDown() override {
    Code_Function_Free();
    GameFixture::TearDown();
  }
  void Call(const char* name, double arg) {
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    ScriptValue v = Value_MakeReal(arg), result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, nullptr, nullptr, 1, &v);
  }
  std::vector<CObjInstance*> All() {
    std::vector<CObjInstance*> all;
    Instance_ForEach([&](CObjInstance* i) { all.push_back(i); });
    return all;
  }
  // Calls the built-in and holds its effect against the walk's: the
  // instances the walk would switch, switched one by one as
  // Instance_Deactivate and Instance_Activate do, give the flags and the
  // queue's new entries.
  void Check(bool activate, int32_t target, const std::string& what) {
    const std::vector<CObjInstance*> walk = activate ? WalkActivate(target) : WalkDeactivate(target);
    std::vector<CObjInstance*> queued;
    std::vector<std::pair<CObjInstance*, bool>> flags;
    for (CObjInstance* i : All()) flags.push_back({i, i->deactivated});
    std::vector<CObjInstance*> taken;
    for (CObjInstance* i : walk) {
      if (!i || i->removed || i->deactivated == !activate) continue;
      for (auto& f : flags)
        if (f.first == i) f.second = !activate;
      bool already = i->activationQueued || !i->room;
      for (CObjInstance* t : taken) already = already || t == i;
      if (!already) queued.push_back(i);
      taken.push_back(i);
    }
    const int32_t before = Run_Room->m_activationQueue.Count();
    Call(activate ? "instance_activate_object" : "instance_deactivate_object", target);
    std::vector<CObjInstance*> got;
    for (int32_t k = before; k < Run_Room->m_activationQueue.Count(); ++k) got.push_back(Run_Room->m_activationQueue.At(k));
    ASSERT_EQ(got, queued) << what;
    for (auto& f : flags) ASSERT_EQ(f.first->deactivated, f.second) << what << " instance " << f.first->id;
  }
};

TEST_F(ActivationTest, ByIdAndByObjectEveryCallDoesWhatTheWalkOfTheRoomDid) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    std::vector<int32_t> ids;
    auto someId = [&]() -> double { return ids.empty() ? TARGET_NOONE : ids[size_t(pick(int(ids.size())))]; };
    for (int step = 0; step < 1500; ++step) {
      const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      switch (pick(16)) {
        case 0:
        case 1:
        case 2: {
          const int32_t id = Instance_Create(float(pick(100)), 0, pick(kObjects));
          ids.push_back(id);
          break;
        }
        case 3:
          if (CObjInstance* i = Instance_Find(int32_t(someId()))) Instance_Destroy(i);
          break;
        case 4:
          if (CObjInstance* i = Instance_Find(int32_t(someId()))) Instance_SetDepth(i, float(pick(5)));
          break;
        case 5:
          if (CObjInstance* i = Instance_Find(int32_t(someId()))) Instance_ChangeObject(i, pick(kObjects));
          break;
        case 6:
          UpdateActiveLists();
          if (pick(2)) Room_FreeRemovedInstances();
          break;
        case 7:
          if (pick(8) == 0) {
            // A new parent (never one of its own descendants), as
            // object_set_parent gives it.
            const int32_t o = pick(kObjects), p = pick(kObjects + 1) - 1;
            CGameObject* object = Object_Get(o);
            if (p == o || (p >= 0 && Object_Get(p)->IsChildOf(o))) break;
            object->m_parent = p;
            object->m_parentObject = p >= 0 ? Object_Get(p) : nullptr;
            Object_BuildEventLists();
          }
          break;
        case 8:
        case 9:
          Check(false, pick(3) ? int32_t(someId()) : pick(kObjects), what);
          break;
        case 10:
          Check(false, pick(4) ? pick(kObjects) : TARGET_ALL, what);
          break;
        case 11:
        case 12:
          Check(true, int32_t(someId()), what);
          break;
        case 13:
        case 14:
          Check(true, pick(kObjects), what);
          break;
        default:
          Check(true, pick(4) ? pick(kObjects) : TARGET_ALL, what);
          break;
      }
      if (HasFatalFailure()) return;
    }
    UpdateActiveLists();
    Room_ReleaseInstances(Run_Room, [](CObjInstance*) { return true; });
  }
}

}  // namespace

namespace {

// The numbers that put instances found another way in the active list's
// order: ascending along the list however instances join it, also after
// the room between two neighbours is used up and the list is numbered
// afresh (instances joining again and again at one place of the list).
TEST_F(ActivationTest, ActiveKeysAscendAlongTheListWhereverInstancesJoin) {
  auto ascending = [] {
    for (CObjInstance* i = Run_Room->FirstActive(); i && i->next; i = i->next)
      if (!(i->activeKey < i->next->activeKey)) return false;
    return true;
  };
  Instance_Create(0, 0, 1);  // depth 1: the end of the list
  int32_t narrowed = 0;  // joins that found less room than a full step (the room ran out)
  int64_t lastKey = 0;
  for (int k = 0; k < 70000; ++k) {
    // Depth 0: each new one between the one before and the last.
    CObjInstance* i = Instance_Find(Instance_Create(0, 0, 0));
    narrowed += k > 0 && i->activeKey != lastKey + (int64_t(1) << 16);
    lastKey = i->activeKey;
    if (k % 5000 == 0) {
      Instance_SetDepth(i, -1);  // to the front
      UpdateActiveLists();
      ASSERT_TRUE(ascending()) << k;
      lastKey = Run_Room->FirstActive()->activeKey;
      for (CObjInstance* j = Run_Room->FirstActive(); j->next; j = j->next) lastKey = j->activeKey;
    }
  }
  EXPECT_GT(narrowed, 0);
  UpdateActiveLists();
  EXPECT_TRUE(ascending());
  EXPECT_EQ(Run_Room->ActiveCount(), 70001);
}

}  // namespace

namespace {

// A deactivated instance points at its object as an active one does: the
// object stays while either kind is there.
TEST_F(ActivationTest, AnObjectWithOnlyDeactivatedInstancesIsNotDeleted) {
  CObjInstance* lone = Instance_Find(Instance_Create(0, 0, 5));
  Call("instance_deactivate_object", lone->id);
  UpdateActiveLists();
  ASSERT_TRUE(lone->inDeactivatedList);
  EXPECT_FALSE(Object_Delete(5));
  Call("instance_activate_object", 5);
  UpdateActiveLists();
  EXPECT_FALSE(Object_Delete(5));
  Instance_Destroy(lone);
  Room_FreeRemovedInstances();
  EXPECT_TRUE(Object_Delete(5));
}

}  // namespace

namespace {

// An instance that leaves the lists leaves every list that holds it, also
// the one of an object that was its parent's family when it joined but is
// no longer: back in that family, it is in the list once, and with-blocks
// and counts meet it once.
TEST_F(ActivationTest, AnInstanceLeavesTheListsOfAFamilyItNoLongerBelongsTo) {
  CObjInstance* child = Instance_Find(Instance_Create(0, 0, 2));  // 2 > 1 > 0
  auto setParent = [](int32_t object, int32_t parent) {
    Object_Get(object)->m_parent = parent;
    Object_Get(object)->m_parentObject = Object_Get(parent);
    Object_BuildEventLists();
  };
  setParent(2, -1);
  Call("instance_deactivate_object", child->id);
  UpdateActiveLists();
  setParent(2, 1);
  Call("instance_activate_object", child->id);
  UpdateActiveLists();
  for (int32_t o : {0, 1, 2}) {
    const InstanceList& l = Object_Get(o)->m_instancesRecursive;
    int32_t count = 0;
    for (int32_t k = 0; k < l.Count(); ++k) count += l.At(k) == child;
    EXPECT_EQ(count, 1) << "object " << o;
  }
}

}  // namespace

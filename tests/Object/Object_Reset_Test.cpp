// The objects area's one reset: after a game's rooms are freed it leaves no
// instance, object, event list or event context, and ids start again.
#include <gtest/gtest.h>

#include "Object/Object_Event.h"
#include "Object/Object_GameFixture.h"

namespace {

LinkTable s_reset{};

class ObjectResetTest : public GameFixture {};

TEST_F(ObjectResetTest, NothingOfTheGameIsLeftAndIdsStartFromTheFirst) {
  vxbuilder::GameDef g;
  AddObject(g, "objA", -1, {});
  AddObject(g, "objB", 0, {});
  AddRoom(g, "rmTest", {{0, 0, 0, 100005, ""}});
  Start(g, s_reset);
  Make(1);
  ASSERT_GT(Instance_Count(), 0);
  ASSERT_EQ(Object_Count(), 2);
  Event_SetCurrent(1, EVENT_STEP, 0, 2);

  Room_Free();
  Object_Reset();

  EXPECT_EQ(Instance_Count(), 0);
  EXPECT_EQ(Object_Count(), 0);
  EXPECT_EQ(Object_CollisionPairCount, 0);
  EXPECT_EQ(Event_CurrentObject, -1);
  EXPECT_EQ(Event_Depth, 0);
  EXPECT_EQ(Instance_TakeId(), INSTANCE_ID_FIRST);
}

}  // namespace

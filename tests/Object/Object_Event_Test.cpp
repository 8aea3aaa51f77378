// Event dispatch on small builder-made games: lookup through the parents,
// inherited events that climb, user events, the nesting limit, events held
// back while a room change is pending, passes that skip new instances, and
// the destroy event that runs once. Also the per-event object lists, the
// collision pairs and the event names.
#include <gtest/gtest.h>

#include "Code/Code_Function.h"
#include "Function/Function_Misc.h"
#include "Object/Object_EventName.h"
#include "Object/Object_GameFixture.h"
#include "Session/Session_State.h"

namespace {

// Builds small games out of handlers registered in a link table, drives them through creations,
// steps and user events, and compares the event log with the exact sequence expected.
// GameFixture::Load binds handlers to code entries by name, so an event listed for AddObject and
// its handler must agree on object, event and number. The handlers share the log and two counters,
// which the set-up resets before the game starts. Collisions have a table of their own, the
// compile test works from source text, and the event names need no game.
LinkTable s_t;
int s_spawn = 0;    // instances objSpawner may still make
int s_nesting = 0;  // runs of objRecurse's user event

// Indices follow the order of the AddObject calls in EventGame, PARENT being 0 and DESTROYER 6. A
// new object goes into both at the same place, or parents and expected lists shift.
enum : int32_t { PARENT, CHILD, GRAND, RECURSE, PERSIST, SPAWNER, DESTROYER };

CVX_EVENT_IN(s_t, objParent, Create, 0) {
  // Event_CurrentObject is the object whose handler runs, not self's object: for an objGrand
  // instance that inherits down to here it is objParent.
  LogEvent(Tag("Parent.Create", *self) + " running=" + Object_Name(Event_CurrentObject));
}
CVX_EVENT_IN(s_t, objParent, Step, 0) {
  LogEvent(Tag("Parent.Step", *self));
  Event_User(*self, *other, 0);
}
CVX_EVENT_IN(s_t, objParent, Other, 10) { LogEvent(Tag("Parent.User0", *self)); }
CVX_EVENT_IN(s_t, objChild, Create, 0) {
  LogEvent("Child.Create>");
  // The search goes on from the parent of the running object. Starting from self's object instead,
  // an objGrand instance would find objChild again and never reach objParent.
  Event_Inherited(*self, *other);
  LogEvent("Child.Create<");
}
CVX_EVENT_IN(s_t, objChild, Step, 2) { LogEvent(Tag("Child.EndStep", *self)); }
CVX_EVENT_IN(s_t, objGrand, Create, 0) {
  LogEvent("Grand.Create>");
  Event_Inherited(*self, *other);
  LogEvent("Grand.Create<");
}
CVX_EVENT_IN(s_t, objRecurse, Other, 10) {
  // Counted on entry, so a call that the dispatcher refuses adds nothing.
  ++s_nesting;
  Event_User(*self, *other, 0);
}
CVX_EVENT_IN(s_t, objPersist, Create, 0) { LogEvent("Persist.Create"); }
CVX_EVENT_IN(s_t, objSpawner, Step, 0) {
  LogEvent(Tag("Spawner.Step", *self));
  // Without this budget the spawners would double in number with each pass. With s_spawn at 1, one
  // pass makes an instance and the next makes none.
  if (s_spawn > 0) {
    --s_spawn;
    Instance_Create(0, 0, SPAWNER);
  }
}
CVX_EVENT_IN(s_t, objDestroyer, Destroy, 0) {
  LogEvent(Tag("Destroyer.Destroy", *self));
  Instance_Destroy(*self);  // destroying itself again changes nothing
}

// Events are pairs of type and number: {3, 2} is the end step and {7, 10} user event 0. The extra
// flag 4 makes objPersist's instances persistent. The empty room is needed because a game starts
// in its first room.
vxbuilder::GameDef EventGame() {
  vxbuilder::GameDef g;
  AddObject(g, "objParent", -1, {{0, 0}, {3, 0}, {7, 10}});
  AddObject(g, "objChild", PARENT, {{0, 0}, {3, 2}});
  AddObject(g, "objGrand", CHILD, {{0, 0}});
  AddObject(g, "objRecurse", -1, {{7, 10}});
  AddObject(g, "objPersist", -1, {{0, 0}}, 2 | 4);
  AddObject(g, "objSpawner", -1, {{3, 0}});
  AddObject(g, "objDestroyer", -1, {{1, 0}});
  AddRoom(g, "rmTest", {});
  return g;
}

using Log = std::vector<std::string>;

class EventTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    s_spawn = 0;
    s_nesting = 0;
    Start(EventGame(), s_t);
  }
};

TEST_F(EventTest, InheritedCreateClimbsTheParentsAndTheRunningObjectFollows) {
  CObjInstance* g = Make(GRAND);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(EventLog(), (Log{"Grand.Create>", "Child.Create>", Tag("Parent.Create", g) + " running=objParent",
                             "Child.Create<", "Grand.Create<"}));
  // Outside every event the current event is none again.
  EXPECT_EQ(Event_CurrentObject, -1);
  EXPECT_EQ(Event_Depth, 0);
}

// objGrand has just a create event, so its step is found two levels up in objParent and its end
// step one level up in objChild.
TEST_F(EventTest, AMissingEventRunsTheParentsAndUserEventsNest) {
  CObjInstance* c = Make(CHILD);
  CObjInstance* g = Make(GRAND);
  EventLog().clear();
  HandleStep(STEP_NORMAL);
  HandleStep(STEP_END);
  // Ascending object index, each object's own instances.
  EXPECT_EQ(EventLog(), (Log{Tag("Parent.Step", c), Tag("Parent.User0", c), Tag("Parent.Step", g),
                             Tag("Parent.User0", g), Tag("Child.EndStep", c), Tag("Child.EndStep", g)}));
}

TEST_F(EventTest, TheThirtyThirdNestedEventIsAFatalError) {
  CObjInstance* r = Make(RECURSE);
  // This call is the first level. The handler repeats it until the limit, and the next call fails
  // before its body, leaving s_nesting exactly at the limit. The fixture makes fatal errors report
  // and return, so the calls unwind and the depth is 0 again.
  Event_User(r, r, 0);
  EXPECT_EQ(s_nesting, EVENT_MAX_NESTING);
  ASSERT_NE(Code_LastError, nullptr);
  EXPECT_NE(std::string(Code_LastError).find("FATAL ERROR in object objRecurse"), std::string::npos) << Code_LastError;
  EXPECT_NE(std::string(Code_LastError)
                .find("\n\nPerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
            std::string::npos)
      << Code_LastError;
  EXPECT_EQ(New_Room, ROOM_ABORT);
  EXPECT_EQ(Event_Depth, 0);
}

TEST_F(EventTest, APendingRoomChangeHoldsEventsBackButAPersistentCreate) {
  CObjInstance* p = Make(PARENT);
  EventLog().clear();
  // The change is just pending after this; the room and p stay usable for the rest of the test.
  Run_RequestRoom(0);
  CObjInstance* held = Make(PARENT);
  ASSERT_NE(held, nullptr);  // made all the same
  Make(PERSIST);
  Event_Perform(p, p, EVENT_STEP, STEP_NORMAL);
  Event_User(p, p, 0);
  EXPECT_EQ(EventLog(), (Log{"Persist.Create"}));
  // PerformEvent does not look at the pending room.
  PerformEvent(p, p, PARENT, EVENT_OTHER, OTHER_USER0);
  EXPECT_EQ(EventLog(), (Log{"Persist.Create", Tag("Parent.User0", p)}));
}

TEST_F(EventTest, InstancesMadeDuringAPassWaitForTheNextPass) {
  CObjInstance* first = Make(SPAWNER);
  s_spawn = 1;
  HandleStep(STEP_NORMAL);
  // Stops on a wrong count because the next line reads entry 0. One entry also means the new
  // spawner did not step.
  ASSERT_EQ(EventLog().size(), 1u);
  EXPECT_EQ(EventLog()[0], Tag("Spawner.Step", first));
  CObjInstance* second = Instance_Find(first->id + 1);
  ASSERT_NE(second, nullptr);
  EventLog().clear();
  HandleStep(STEP_NORMAL);
  EXPECT_EQ(EventLog(), (Log{Tag("Spawner.Step", first), Tag("Spawner.Step", second)}));
}

TEST_F(EventTest, ADestroyedInstanceGetsItsDestroyEventOnceAndStaysFindableUntilFreed) {
  CObjInstance* d = Make(DESTROYER);
  // Saved because d must not be read once Room_FreeRemovedInstances has run.
  int32_t id = d->id;
  Instance_Destroy(d);
  // Counting the call inside the handler, this is the third destroy, and the log still gets one
  // entry.
  Instance_Destroy(d);
  EXPECT_EQ(EventLog(), (Log{Tag("Destroyer.Destroy", d)}));
  EXPECT_TRUE(d->removed);
  EXPECT_FALSE(Instance_Exists(nullptr, nullptr, id));
  EXPECT_FALSE(Instance_Exists(nullptr, nullptr, DESTROYER));
  EXPECT_EQ(Instance_Find(id), d);
  Room_FreeRemovedInstances();
  EXPECT_EQ(Instance_Find(id), nullptr);
  EXPECT_EQ(Object_Get(DESTROYER)->m_instances.Count(), 0);
}

TEST_F(EventTest, TheEventBuiltInsReachTheDispatcher) {
  Function_Event_Register();
  CObjInstance* c = Make(CHILD);
  EventLog().clear();
  // Finds a built-in by name and passes script values, with c as both self and other. A failed
  // ASSERT leaves the lambda, not the test.
  auto call = [&](const char* name, std::initializer_list<double> args) {
    int index = -1;
    ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue> values;
    for (double d : args) values.push_back(Value_MakeReal(d));
    ScriptValue result = Value_MakeUndefined();
    Code_Function_Get(index)->routine(&result, c, c, int(values.size()), values.data());
  };
  call("event_user", {0});
  call("event_perform", {EVENT_STEP, STEP_END});
  call("event_perform_object", {PARENT, EVENT_OTHER, OTHER_USER0});
  EXPECT_EQ(EventLog(), (Log{Tag("Parent.User0", c), Tag("Child.EndStep", c), Tag("Parent.User0", c)}));
  Code_Function_Free();
}

TEST_F(EventTest, EventListsHoldOwnAndInheritedEventsInAscendingOrder) {
  auto objects = [](int32_t type, int32_t number) {
    EventObjectList l = Object_EventList(type, number);
    return std::vector<int32_t>(l.objects, l.objects + l.count);
  };
  // objChild and objGrand have no step handler of their own but are listed through objParent,
  // since a pass visits just the objects in this list.
  EXPECT_EQ(objects(EVENT_STEP, STEP_NORMAL), (std::vector<int32_t>{PARENT, CHILD, GRAND, SPAWNER}));
  EXPECT_EQ(objects(EVENT_STEP, STEP_END), (std::vector<int32_t>{CHILD, GRAND}));
  EXPECT_EQ(objects(EVENT_OTHER, OTHER_USER0), (std::vector<int32_t>{PARENT, CHILD, GRAND, RECURSE}));
  EXPECT_EQ(objects(EVENT_DESTROY, 0), (std::vector<int32_t>{DESTROYER}));
  EXPECT_TRUE(objects(EVENT_ALARM, 0).empty());
  EXPECT_TRUE(objects(EVENT_STEP, 999).empty());
  CGameObject* parent = Object_Get(PARENT);
  EXPECT_EQ(parent->GetEvent(EVENT_CREATE, 0)->m_code->m_nativeEvent != nullptr, true);
  // A type out of range gives null and an error report, while an unused number such as step 999
  // quietly gives an empty list.
  EXPECT_EQ(parent->GetEvent(12, 0), nullptr);
  EXPECT_NE(errors.find("Invalid event argument"), std::string::npos);
  EXPECT_TRUE(Object_Get(GRAND)->IsChildOf(PARENT));
  EXPECT_FALSE(Object_Get(PARENT)->IsChildOf(GRAND));
  EXPECT_STREQ(Object_Name(99), "<undefined>");
  EXPECT_EQ(Object_Find("objSpawner"), SPAWNER);
}

// ---- Collision pairs and collision lookup --------------------------------------

LinkTable s_c;
CVX_EVENT_IN(s_c, objA, Collision, 1) { LogEvent("A.with.B"); }
CVX_EVENT_IN(s_c, objB, Collision, 0) { LogEvent("B.with.A"); }
CVX_EVENT_IN(s_c, objD, Collision, 3) { LogEvent("D.with.D"); }

class CollisionTest : public GameFixture {};

TEST_F(CollisionTest, PairsAreUnorderedAscendingAndTheLookupClimbsBothSides) {
  vxbuilder::GameDef g;
  AddObject(g, "objA", -1, {{4, 1}});  // 0, with B
  AddObject(g, "objB", -1, {{4, 0}});  // 1, with A
  AddObject(g, "objC", 1, {});         // 2, a B
  AddObject(g, "objD", 0, {{4, 3}});   // 3, an A, with D
  AddRoom(g, "rmTest", {});
  Start(g, s_c);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t i = 0; i < Object_CollisionPairCount; ++i)
    pairs.push_back({Object_CollisionPairs[i].a, Object_CollisionPairs[i].b});
  // Pairs extend to descendants on both sides. A with B gives {0, 1}; objC as a B adds {0, 2},
  // objD as an A adds {1, 3}, and the two together {2, 3}. objD's own event adds {3, 3} but
  // nothing for objA, as events pass down to children and not up. A's event with B and B's with A
  // share one pair.
  EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(Object_CollisionPairs[0].objectB, Object_Get(1));

  CObjInstance* d = Make(3);
  // The last argument alone tells which object is met, so d can stand in as other.
  Event_Perform(d, d, EVENT_COLLISION, 2);  // D meets a C: A's event with B
  Event_Perform(d, d, EVENT_COLLISION, 3);  // its own
  CObjInstance* c = Make(2);
  Event_Perform(c, d, EVENT_COLLISION, 3);  // C (a B) meets D (an A)
  EXPECT_EQ(EventLog(), (Log{"A.with.B", "D.with.D", "B.with.A"}));
}

// ---- Event code from source ----------------------------------------------------------

class EventCompileTest : public GameFixture {};

// Load stops before StartGame, so the test can call Object_Prepare itself and see its result. The
// table has no handler named after objSrc, so the events stay unbound and are compiled from
// source.
TEST_F(EventCompileTest, EventsAreNamedByObjectEventAndActionAndFailuresAreShown) {
  vxbuilder::GameDef g;
  vxbuilder::ObjectDef o;
  o.name = "objSrc";
  o.events = {{3, 1, g.AddCode("Object_objSrc_Step_1", std::string("x = 1;"))},
              {9, 32, g.AddCode("Object_objSrc_KeyPress_32", std::string("y = 2;"))},
              {0, 0, g.AddCode("Object_objSrc_Create_0", std::string("x = ;"))}};
  g.objects.push_back(o);
  AddRoom(g, "rmTest", {});
  Load(g, s_t);
  EXPECT_FALSE(Object_Prepare());
  CGameObject* obj = Object_Get(0);
  EXPECT_STREQ(obj->EventAt(EVENT_STEP, 1)->m_code->m_name, "Object.objSrc.BeginStep.0");
  EXPECT_STREQ(obj->EventAt(EVENT_KEYPRESS, 32)->m_code->m_name, "Object.objSrc.press_<Space>.0");
  // One broken event makes Object_Prepare return false but does not keep the others from being
  // compiled.
  EXPECT_TRUE(obj->EventAt(EVENT_STEP, 1)->m_code->m_compiled);
  EXPECT_FALSE(obj->EventAt(EVENT_CREATE, 0)->m_code->m_compiled);
  EXPECT_NE(errors.find("COMPILATION ERROR in code action\nError in code at line 1"), std::string::npos) << errors;
}

// ---- Event names ---------------------------------------------------------------------

TEST(EventNames, KeysMouseOtherAndAsynchronousEventsHaveTheirNames) {
  // Each name is copied at once: the next call reuses the buffer.
  struct Case {
    std::string got;
    const char* want;
  };
  // Several cases sit at a range's edge or show its offset. Function keys end at 123, so 124 is
  // unknown; user events count from 10, so 25 is number 15; view boundaries count from 50, so 57
  // is view 7. Type 7 splits by number: 62 is named as an async event, 10 as an other event.
  const Case cases[] = {
      {Key_Name(65), "A-key"},
      {Key_Name(48), "0-key"},
      {Key_Name(100), "Keypad-4"},
      {Key_Name(112), "F1"},
      {Key_Name(123), "F12"},
      {Key_Name(124), "<unknown>"},
      {Key_Name(13), "<Enter>"},
      {MouseEvent_Name(23), "Joystick 1 Button 3"},
      {MouseEvent_Name(61), "Mouse Wheel Down"},
      {MouseEvent_Name(59), "<unknown>"},
      {OtherEvent_Name(25), "User Defined 15"},
      {OtherEvent_Name(57), "Boundary View 7"},
      {AsyncEvent_Name(64), "<unknown>"},
      {Event_LongName(5, 13), "Keyboard Event for <Enter> Key"},
      {Event_LongName(7, 62), "Async Event: HTTP"},
      {Event_LongName(7, 10), "Other Event: User Defined 0"},
      {Event_LongName(2, 3), "Alarm Event for alarm 3"},
      {Event_LongName(11, 0), "<Unknown Event>"},
      {Event_ShortName(3, 1), "BeginStep"},
      {Event_ShortName(3, 0), "Step"},
      {Event_ShortName(9, 32), "press <Space>"},
      {Event_ShortName(10, 37), "release <Left>"},
      {Event_ShortName(7, 75), "System Event"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace

// The event passes over compiled events: what each event sees as the current
// event (object, type, number, depth), the order of objects and instances,
// and what one instance's event does to the rest of the pass (instances
// destroyed, deactivated, made or given another object, a room change,
// nested and inherited events, events replaced, the profiler switched on,
// with-blocks), with the current event back as it was after the pass.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Compiled.h"
#include "Code/VM_Exec.h"
#include "Object/Object_GameFixture.h"
#include "Session/Session_State.h"

namespace {

// The CVX_EVENT_IN bodies below name this table, and SetUp hands the same table to Start together
// with the objects they belong to.
LinkTable s_p;
// These values are object indices, so they must follow the order of the AddObject calls in SetUp:
// objWalker is 0 and objOther is 3.
enum : int32_t { WALKER, KID, OWN, OTHER };  // KID and OWN are WALKERs

// Instances by the test's label, and what each does in its step.
std::map<int32_t, std::string> s_labels;  // id -> label
std::map<std::string, CObjInstance*> s_made;
std::map<std::string, std::function<void(CObjInstance*)>> s_actions;

// Looks up by id, so an instance keeps its label when it is given another object. One made by an
// action during a pass was never labelled and shows as "new".
std::string Label(const CObjInstance* i) {
  auto it = s_labels.find(i->id);
  return it == s_labels.end() ? "new" : it->second;
}
// The current event as the event variables give it.
std::string Current() {
  // Gives for example "objWalker 3.0 d1": object name, event type and number, then nesting depth.
  return std::string(Object_Name(Event_CurrentObject)) + " " + std::to_string(Event_CurrentType) + "." +
         std::to_string(Event_CurrentNumber) + " d" + std::to_string(Event_Depth);
}
// Actions are found by label when the event runs, so a case can pick out one instance among
// several of the same object. An instance without an action only logs.
void Act(CObjInstance* self) {
  auto it = s_actions.find(Label(self));
  if (it != s_actions.end()) it->second(self);
}

// Logs before acting, so the entry is there even when the action destroys the instance.
CVX_EVENT_IN(s_p, objWalker, Step, 0) {
  LogEvent("W " + Label(*self) + " " + Current());
  Act(*self);
}
CVX_EVENT_IN(s_p, objWalker, Other, 10) { LogEvent("U " + Label(*self) + " " + Current()); }
// Logs on both sides of the inherited call: the second entry shows that objOwn and depth 1 are
// current again after the parent's event ran as objWalker at depth 2.
CVX_EVENT_IN(s_p, objOwn, Step, 0) {
  LogEvent("Own " + Label(*self) + " " + Current());
  Event_Inherited(*self, *other);
  LogEvent("Own< " + Current());
}
CVX_EVENT_IN(s_p, objOther, Step, 0) {
  LogEvent("O " + Label(*self) + " " + Current());
  Act(*self);
}

// The profiler hooks are given this flag's address, so an action can switch sampling on in the
// middle of a pass without installing anything.
bool s_sampling = false;
void ProfileBegin(int, int id) { LogEvent("P+ " + std::string(Code_Get(id)->m_name)); }
void ProfileEnd() { LogEvent("P-"); }

using Log = std::vector<std::string>;

class EventPassTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    s_labels.clear();
    s_made.clear();
    s_actions.clear();
    s_sampling = false;
    // Kept before any case installs its own hooks; the test loop and TearDown both put these back.
    savedProfiler = VM_Profiler;
    vxbuilder::GameDef g;
    AddObject(g, "objWalker", -1, {{EVENT_STEP, STEP_NORMAL}, {EVENT_OTHER, OTHER_USER0}});
    // No events of its own, so its step can only be the one inherited from objWalker.
    AddObject(g, "objKid", WALKER, {});
    AddObject(g, "objOwn", WALKER, {{EVENT_STEP, STEP_NORMAL}});
    AddObject(g, "objOther", -1, {{EVENT_STEP, STEP_NORMAL}});
    AddRoom(g, "rmTest", {});
    Start(g, s_p);
  }
  void TearDown() override {
    VM_SetProfiler(savedProfiler);
    GameFixture::TearDown();
  }
  // Makes labelled instances of the objects, in order.
  void MakeAll(std::initializer_list<std::pair<const char*, int32_t>> instances) {
    for (auto [label, object] : instances) {
      CObjInstance* i = Make(object);
      // A failed assertion returns from MakeAll only, not from the test that called it.
      ASSERT_NE(i, nullptr);
      s_labels[i->id] = label;
      s_made[label] = i;
    }
  }
  VMProfilerHooks savedProfiler;
};

// The tail of a plain walker entry: type 3, number 0, at depth 1, the first level below the idle
// depth of 0.
const char* const kStep = " objWalker 3.0 d1";

TEST_F(EventPassTest, EachInstanceSeesItsEventAndTheRestOfThePassFollowsWhatEarlierEventsDid) {
  struct Case {
    const char* what;
    std::function<void()> arrange;  // instances and actions
    Log want;
  };
  auto W = [](const std::string& l) { return "W " + l + kStep; };
  const Case cases[] = {
      {"objects ascending, own instances in order, inherited events run as the parent's",
       [&] { MakeAll({{"a", WALKER}, {"b", KID}, {"c", OWN}, {"d", WALKER}}); },
       {W("a"), W("d"), W("b"), "Own c objOwn 3.0 d1", "W c objWalker 3.0 d2", "Own< objOwn 3.0 d1"}},
      {"a nested event runs one deeper and the step is current again after it",
       [&] {
         // User event 0 is logged as 7.10 because user events start at number 10 of type 7. It
         // runs at d2, and the "after" entry must read 3.0 d1 again.
         MakeAll({{"a", WALKER}, {"b", WALKER}});
         s_actions["a"] = [](CObjInstance* self) {
           Event_User(self, self, 0);
           LogEvent("after " + Current());
         };
       },
       {W("a"), "U a objWalker 7.10 d2", "after objWalker 3.0 d1", W("b")}},
      {"a later instance destroyed or deactivated is passed over",
       [&] {
         // Both victims come later in the same object's list, so the pass has to check each
         // instance when it reaches it, not just once at the start.
         MakeAll({{"a", WALKER}, {"b", WALKER}, {"c", WALKER}, {"d", WALKER}});
         s_actions["a"] = [](CObjInstance*) {
           Instance_Destroy(s_made["b"]);
           Instance_Deactivate(s_made["d"]);
         };
       },
       {W("a"), W("c")}},
      {"an instance that destroys itself ends its own event only",
       [&] {
         MakeAll({{"a", WALKER}, {"b", WALKER}});
         s_actions["a"] = [](CObjInstance* self) { Instance_Destroy(self); };
       },
       {W("a"), W("b")}},
      {"instances made during the pass wait for the next one",
       [&] {
         // If the new instance ran in this pass, an extra "W new" entry would appear.
         MakeAll({{"a", WALKER}, {"b", WALKER}});
         s_actions["a"] = [](CObjInstance*) { Instance_Create(0, 0, WALKER); };
       },
       {W("a"), W("b")}},
      {"an instance given another object runs that object's event in its old place, once",
       [&] {
         // The new object's own turn is still to come in this pass, so b could be met twice. The
         // log wants it once, between a and c, with objOther as the current object.
         MakeAll({{"a", WALKER}, {"b", WALKER}, {"c", WALKER}});
         s_actions["a"] = [](CObjInstance*) { Instance_ChangeObject(s_made["b"], OTHER); };
       },
       {W("a"), "O b objOther 3.0 d1", W("c")}},
      {"an error left pending by one instance's event does not hold back the next one's",
       [&] {
         // The error is set in a's event and looked at from b's, where it must no longer be
         // pending.
         MakeAll({{"a", WALKER}, {"b", WALKER}});
         s_actions["a"] = [](CObjInstance*) { Code_SetPendingError("left pending"); };
         s_actions["b"] = [](CObjInstance*) { LogEvent(Code_PendingError ? "b pending" : "b clear"); };
       },
       {W("a"), W("b"), "b clear"}},
      {"a pending room change holds back the rest of the pass",
       [&] {
         // The third instance is of another object, so the log also shows that the hold reaches
         // past the current object's list.
         MakeAll({{"a", WALKER}, {"b", WALKER}, {"c", OTHER}});
         s_actions["a"] = [](CObjInstance*) { Run_RequestRoom(0); };
       },
       {W("a")}},
      {"an event replaced during the pass is looked up again for the next instance",
       [&] {
         MakeAll({{"a", WALKER}, {"b", WALKER}});
         s_actions["a"] = [](CObjInstance*) {
           // The new event borrows objOther's code but sits on objWalker, so b logs with the "O"
           // body while the current object is still objWalker.
           auto* ev = new CEvent;
           ev->m_code = Object_Get(OTHER)->EventAt(EVENT_STEP, STEP_NORMAL)->m_code;
           Object_Get(WALKER)->SetEvent(EVENT_STEP, STEP_NORMAL, ev);
         };
       },
       {W("a"), "O b objWalker 3.0 d1"}},
      {"the profiler switched on times every event after it",
       [&] {
         // The hooks are in place before the pass, but the flag is false when a's event begins, so
         // a has no P+ or P- entry. From b on, each event is enclosed by a pair.
         MakeAll({{"a", WALKER}, {"b", WALKER}, {"c", OTHER}});
         s_actions["a"] = [](CObjInstance*) { s_sampling = true; };
         VM_SetProfiler(VMProfilerHooks{&s_sampling, ProfileBegin, ProfileEnd});
       },
       {W("a"), "P+ Object_objWalker_Step_0", W("b"), "P-", "P+ Object_objOther_Step_0", "O c objOther 3.0 d1",
        "P-"}},
      {"a with-block moves self and other only inside the event",
       [&] {
         MakeAll({{"a", WALKER}, {"b", WALKER}, {"c", OTHER}});
         s_actions["a"] = [](CObjInstance* self) {
           // The loop is given the addresses of these two locals and changes them: inside, self is
           // c and other is a; afterwards self is a again.
           CObjInstance* other = self;
           for (cvx::With w(&self, &other, cvx::Tgt(OTHER)); w; w.Next())
             LogEvent("with " + Label(self) + " other " + Label(other) + " " + Current());
           LogEvent("then " + Label(self));
         };
       },
       {W("a"), "with c other a objWalker 3.0 d1", "then a", W("b"), "O c objOther 3.0 d1"}},
  };
  // Taken before the first case runs, since one case replaces this event and later cases need the
  // original code back.
  CCode* walkerStep = Object_Get(WALKER)->EventAt(EVENT_STEP, STEP_NORMAL)->m_code;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateActiveLists();
    // The predicate accepts every instance, so no case starts with instances left by the one
    // before.
    Room_ReleaseInstances(Run_Room, [](CObjInstance*) { return true; });
    if (Object_Get(WALKER)->EventAt(EVENT_STEP, STEP_NORMAL)->m_code != walkerStep) {
      auto* ev = new CEvent;
      ev->m_code = walkerStep;
      Object_Get(WALKER)->SetEvent(EVENT_STEP, STEP_NORMAL, ev);
    }
    s_labels.clear();
    s_made.clear();
    s_actions.clear();
    s_sampling = false;
    VM_SetProfiler(savedProfiler);
    // A room request or pending error left by the previous case would otherwise carry over into
    // this one; a pending request alone would cut the pass short.
    Run_ClearRoomRequest();
    Code_ClearPendingError();
    c.arrange();
    // Cleared after arranging, so that the comparison covers only what the pass itself logs.
    EventLog().clear();
    HandleStep(STEP_NORMAL);
    EXPECT_EQ(EventLog(), c.want);
    // With no event running, the current object and type are -1 and the depth is 0; the pass must
    // leave them so whatever its events did.
    EXPECT_EQ(Event_CurrentObject, -1);
    EXPECT_EQ(Event_CurrentType, -1);
    EXPECT_EQ(Event_Depth, 0);
    EXPECT_TRUE(errors.empty()) << errors;
  }
}

TEST_F(EventPassTest, APassInsideAnEventNestsUnderItAndStopsAtTheNestingLimit) {
  MakeAll({{"a", WALKER}, {"b", OTHER}});
  // Poses as code running inside objOther's user event 3 (number 10 + 3 = 13) at depth 5, so the
  // pass's events must run at depth 6 and then give 7.13 d5 back.
  Event_SetCurrent(OTHER, EVENT_OTHER, OTHER_USER0 + 3, 5);
  HandleStep(STEP_NORMAL);
  EXPECT_EQ(EventLog(), (Log{"W a objWalker 3.0 d6", "O b objOther 3.0 d6"}));
  EXPECT_EQ(Current(), "objOther 7.13 d5");
  EventLog().clear();
  // Same event, but already at the limit of 32: one level deeper is refused, so nothing is logged,
  // the error is reported and the current event stays unchanged.
  Event_SetCurrent(Event_CurrentObject, Event_CurrentType, Event_CurrentNumber, EVENT_MAX_NESTING);
  HandleStep(STEP_NORMAL);
  EXPECT_TRUE(EventLog().empty());
  EXPECT_NE(errors.find("PerformEvent recursion depth failure"), std::string::npos) << errors;
  EXPECT_EQ(Current(), "objOther 7.13 d32");
}

}  // namespace

// Timelines: the table and its reader (moments in step order), changing
// moments, the timeline pass running moments in step order at any speed,
// looping, script moments, and error reports that name the timeline.
#include <gtest/gtest.h>

#include "Motion/Motion_TestSupport.h"
#include "Object/Object_Motion.h"
#include "TimeLine/TimeLine_Class.h"

namespace {

// The macros below put their compiled moments and script in this table, and SetUp hands it to
// StartAll along with the game that names them.
LinkTable s_tl;
// These numbers are positions in the game SetUp builds: objHost is the first object and scrMoment
// the first script, so both are 0.
enum : int32_t { OBJ_HOST };
enum : int32_t { SCR_MOMENT };

CVX_DEFINE_EVENT_IN(s_tl, cvx_TimeLine_tlTest_0) { LogEvent(Tag("m0", *self)); }
CVX_DEFINE_EVENT_IN(s_tl, cvx_TimeLine_tlTest_2) { LogEvent(Tag("m2", *self)); }
CVX_DEFINE_EVENT_IN(s_tl, cvx_TimeLine_tlTest_5) {
  LogEvent(Tag("m5", *self));
  // The text names neither timeline nor step, so the "timeline tlTest" and "of step 5" that the
  // last test looks for must come from what runs the moment.
  Code_Error_Report("moment trouble", false);
}
CVX_SCRIPT_IN(s_tl, scrMoment) {
  LogEvent(Tag("script", *self));
  return res;
}

class TimeLineTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objHost", -1, {});
    vxbuilder::ScriptDef sc;
    sc.name = "scrMoment";
    sc.code = g.AddCode("Script_scrMoment");
    g.scripts.push_back(sc);
    vxbuilder::TimeLineDef t;
    // The code names below match the cvx_ functions above without their prefix; a name changed on
    // one side must change on the other.
    t.name = "tlTest";
    // In the file out of order: the reader sorts them.
    t.moments = {{5, g.AddCode("TimeLine_tlTest_5")}, {0, g.AddCode("TimeLine_tlTest_0")},
                 {2, g.AddCode("TimeLine_tlTest_2")}};
    g.timelines.push_back(t);
    AddRoom(g, "rmTest", {});
    StartAll(g, s_tl);
    TimeLine_Prepare();
  }
  // Index 0 is tlTest, the one timeline in the game. The position is left alone, and the tests
  // count on it starting at 0.
  CObjInstance* Host(float speed = 1, bool loop = false) {
    CObjInstance* h = Make(OBJ_HOST);
    Set(h, "timeline_index", 0);
    Set(h, "timeline_running", 1);
    Set(h, "timeline_speed", speed);
    Set(h, "timeline_loop", loop ? 1 : 0);
    return h;
  }
  // Gives one string per timeline pass: the tags logged in it, cut at their first colon and joined
  // by spaces, or "" when nothing ran. Clearing the log first keeps one step's moments out of the
  // next.
  std::vector<std::string> Steps(int n) {
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k) {
      EventLog().clear();
      HandleTimelines();
      std::string line;
      for (const std::string& e : EventLog()) line += (line.empty() ? "" : " ") + e.substr(0, e.find(':'));
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(TimeLineTest, TheChunkGivesMomentsInStepOrder) {
  ASSERT_EQ(TimeLine_Count(), 1);
  EXPECT_STREQ(TimeLine_Name(0), "tlTest");
  EXPECT_EQ(TimeLine_Find("tlTest"), 0);
  CTimeLine* t = TimeLine_Get(0);
  ASSERT_EQ(t->GetCount(), 3);
  EXPECT_EQ(t->GetTime(0), 0);
  EXPECT_EQ(t->GetTime(1), 2);
  EXPECT_EQ(t->GetTime(2), 5);
  // Past the last moment the time reads 0, the same as a real moment at step 0, so the count has
  // to be checked first.
  EXPECT_EQ(t->GetTime(3), 0);
  EXPECT_EQ(t->FindMoment(2), 1);
  EXPECT_EQ(t->FindMoment(3), -1);
  EXPECT_EQ(t->MaxTime(), 5);
}

TEST_F(TimeLineTest, MomentsRunInStepOrderAsThePositionPassesThem) {
  CObjInstance* h = Host();
  // A pass covers its starting position but not its end: the third goes from 2 to 3 and runs m2.
  // The position moves on beyond the last moment, to 7.
  EXPECT_EQ(Steps(7), (std::vector<std::string>{"m0", "", "m2", "", "", "m5", ""}));
  EXPECT_EQ(Get(h, "timeline_position"), 7);
}

TEST_F(TimeLineTest, FasterAndBackwardAndLooping) {
  Host(2.5f);
  // At 2.5 the passes cover 0 to 2.5, 2.5 to 5 and 5 to 7.5. The second stops exactly on 5, so m5
  // waits for the third.
  EXPECT_EQ(Steps(3), (std::vector<std::string>{"m0 m2", "", "m5"}));
  // The log is shared by all instances, so the first host has to go before the next is measured.
  // The loop reads i->next after the destroy and so needs the list intact until UpdateActiveLists.
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) Instance_Destroy(i);
  UpdateActiveLists();

  CObjInstance* back = Host(-1);
  Set(back, "timeline_position", 5);
  // Backward, the starting position counts too: 5 to 4 runs m5, 2 to 1 runs m2, and 0 to -1 runs
  // m0.
  EXPECT_EQ(Steps(6), (std::vector<std::string>{"m5", "", "", "m2", "", "m0"}));
  Instance_Destroy(back);

  CObjInstance* loop = Host(2, true);
  // The third pass starts at 4 and goes by m5, the last moment. The fourth runs m0 again, so the
  // position is back at the start.
  EXPECT_EQ(Steps(5), (std::vector<std::string>{"m0", "m2", "m5", "m0", "m2"}));
  (void)loop;
}

TEST_F(TimeLineTest, AStoppedTimelineOrNoTimelineRunsNothing) {
  CObjInstance* h = Host();
  Set(h, "timeline_running", 0);
  EXPECT_EQ(Steps(2), (std::vector<std::string>{"", ""}));
  Set(h, "timeline_running", 1);
  Set(h, "timeline_index", 9);
  EXPECT_EQ(Steps(1), (std::vector<std::string>{""}));
}

TEST_F(TimeLineTest, ScriptMomentsAreInsertedSetAndCleared) {
  CTimeLine* t = TimeLine_Get(0);
  t->InsertMoment(1, SCR_MOMENT);
  t->InsertMoment(2, SCR_MOMENT);  // after the code moment of step 2
  ASSERT_EQ(t->GetCount(), 5);
  EXPECT_TRUE(TimeLine_EventIsScript(t->GetEvent(1)));
  EXPECT_EQ(TimeLine_EventScript(t->GetEvent(1)), SCR_MOMENT);
  // An event number holds a script as twice its index plus one, so script 0 is event 1 and an odd
  // number marks a script.
  EXPECT_EQ(t->GetEvent(1), 2 * SCR_MOMENT + 1);
  Host();
  EXPECT_EQ(Steps(3), (std::vector<std::string>{"m0", "script", "m2 script"}));
  t->SetMomentScript(0, SCR_MOMENT);
  t->ClearMoment(5);
  t->ClearMoment(7);  // no moment there
  // Five moments less the one at step 5; setting step 0 replaced its moment rather than adding
  // one.
  EXPECT_EQ(t->GetCount(), 4);
  EXPECT_EQ(t->MaxTime(), 2);
  CObjInstance* h2 = Host();
  Set(h2, "timeline_position", 0);
  for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
    if (i != h2) Instance_Destroy(i);
  EXPECT_EQ(Steps(1), (std::vector<std::string>{"script"}));
  t->Clear();
  EXPECT_EQ(t->GetCount(), 0);
  EXPECT_EQ(t->MaxTime(), 0);
}

TEST_F(TimeLineTest, AddAndDelete) {
  const int32_t n = TimeLine_Add();
  EXPECT_STREQ(TimeLine_Name(n), "__newtimeline1");
  EXPECT_EQ(TimeLine_Get(n)->GetCount(), 0);
  // The second delete of the same index returns false, and the name of the empty slot is a
  // placeholder instead of a failure.
  EXPECT_TRUE(TimeLine_Delete(n));
  EXPECT_FALSE(TimeLine_Exists(n));
  EXPECT_FALSE(TimeLine_Delete(n));
  EXPECT_STREQ(TimeLine_Name(n), "<undefined>");
}

TEST_F(TimeLineTest, ErrorsInAMomentNameTheTimelineAndStep) {
  CObjInstance* h = Host();
  Set(h, "timeline_position", 5);
  HandleTimelines();
  EXPECT_NE(errors.find("timeline tlTest"), std::string::npos) << errors;
  EXPECT_NE(errors.find("of step 5"), std::string::npos) << errors;
}

}  // namespace

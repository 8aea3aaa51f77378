// Paths: the table and its reader, length and points along straight and
// smooth paths, the changes and transforms about the centre of the points'
// box, the drawn line strip, and instances following paths with their end
// actions and the end-of-path event.
#include <gtest/gtest.h>

#include <cmath>

#include "Motion/Motion_TestSupport.h"
#include "Object/Object_Motion.h"
#include "Path/Path_Class.h"
#include "Motion/Motion_PathFollow.h"

namespace {

LinkTable s_pt;
enum : int32_t { OBJ_WALKER };
enum : int32_t { PATH_L, PATH_SMOOTH, PATH_SQUARE };

CVX_EVENT_IN(s_pt, objWalker, Other, 8) {
  LogEvent("PathEnd x=" + std::to_string(int((*self)->x)) + " y=" + std::to_string(int((*self)->y)));
}

class PathTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objWalker", -1, {{7, 8}});
    vxbuilder::PathDef l;
    l.name = "pathL";
    l.points = {{0, 0, 100}, {100, 0, 50}, {100, 100, 0}};
    g.paths.push_back(l);
    vxbuilder::PathDef s = l;
    s.name = "pathSmooth";
    s.kind = 1;
    s.precision = 12;  // clamped to 8
    g.paths.push_back(s);
    vxbuilder::PathDef sq;
    sq.name = "pathSquare";
    sq.closed = 1;
    sq.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}};
    g.paths.push_back(sq);
    AddRoom(g, "rmTest", {});
    StartAll(g, s_pt);
  }
  void ExpectPoint(const PathPoint& p, float x, float y, float speed) {
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
    EXPECT_NEAR(p.speed, speed, 1e-4);
  }
};

TEST_F(PathTest, TheChunkFillsTheTable) {
  ASSERT_EQ(Path_Count(), 3);
  EXPECT_STREQ(Path_Name(PATH_SMOOTH), "pathSmooth");
  EXPECT_EQ(Path_Find("pathSquare"), PATH_SQUARE);
  EXPECT_EQ(Path_Find("nothing"), -1);
  EXPECT_STREQ(Path_Name(7), "<undefined>");
  CPath* s = Path_Get(PATH_SMOOTH);
  EXPECT_EQ(s->m_kind, 1);
  EXPECT_EQ(s->m_precision, 8);
  EXPECT_FALSE(s->m_closed);
  ExpectPoint(s->GetPoint(1), 100, 0, 50);
  ExpectPoint(s->GetPoint(3), 0, 0, 0);
  ExpectPoint(s->GetPoint(-1), 0, 0, 0);
}

TEST_F(PathTest, AddDuplicateAssignAndDelete) {
  const int32_t n = Path_Add();
  EXPECT_EQ(n, 3);
  EXPECT_STREQ(Path_Name(n), "__newpath3");
  EXPECT_EQ(Path_Get(n)->GetCount(), 0);
  EXPECT_EQ(Path_Get(n)->GetLength(), 0);
  ExpectPoint(Path_Get(n)->GetPosition(0.5), 0, 0, 0);
  const int32_t d = Path_Duplicate(PATH_L);
  EXPECT_STREQ(Path_Name(d), "__newpath4");
  EXPECT_EQ(Path_Get(d)->GetLength(), 200);
  EXPECT_TRUE(Path_Assign(n, PATH_SQUARE));
  EXPECT_EQ(Path_Get(n)->GetLength(), 40);
  EXPECT_FALSE(Path_Assign(n, n));
  EXPECT_NE(errors.find("ERROR: Can not assign a path to itself!"), std::string::npos);
  EXPECT_FALSE(Path_Assign(n, 99));
  EXPECT_TRUE(Path_Delete(n));
  EXPECT_FALSE(Path_Exists(n));
  EXPECT_FALSE(Path_Delete(n));
  EXPECT_EQ(Path_Duplicate(n), -1);
}

TEST_F(PathTest, LengthAndPointsAlongStraightPaths) {
  CPath* l = Path_Get(PATH_L);
  EXPECT_EQ(l->GetLength(), 200);
  ExpectPoint(l->GetPosition(0), 0, 0, 100);
  ExpectPoint(l->GetPosition(0.25), 50, 0, 75);
  ExpectPoint(l->GetPosition(0.75), 100, 50, 25);
  ExpectPoint(l->GetPosition(2), 100, 100, 0);
  ExpectPoint(l->GetPosition(-1), 0, 0, 100);
  // Closed: back to the start.
  CPath* sq = Path_Get(PATH_SQUARE);
  EXPECT_EQ(sq->GetLength(), 40);
  ExpectPoint(sq->GetPosition(0.875), 0, 5, 100);
  sq->SetClosed(false);
  EXPECT_EQ(sq->GetLength(), 30);
}

TEST_F(PathTest, SmoothPathsRoundTheCornersAndKeepTheEnds) {
  CPath* s = Path_Get(PATH_SMOOTH);
  ExpectPoint(s->GetPosition(0), 0, 0, 100);
  ExpectPoint(s->GetPosition(1), 100, 100, 0);
  // One curve from (0, 0) to (100, 100) pulled by (100, 0): its middle is
  // (75, 25), cutting the corner.
  EXPECT_LT(s->GetLength(), 200);
  EXPECT_GT(s->GetLength(), 100 * std::sqrt(2.0));
  ExpectPoint(s->GetPosition(0.5), 75, 25, 50);
  // Precision 0 cuts each curve into one piece: a straight line.
  s->SetPrecision(-3);
  EXPECT_EQ(s->m_precision, 0);
  EXPECT_NEAR(s->GetLength(), 100 * std::sqrt(2.0), 1e-4);
  s->SetKind(7);  // anything but 1 is straight
  EXPECT_EQ(s->m_kind, 0);
  EXPECT_EQ(s->GetLength(), 200);
}

TEST_F(PathTest, ChangesRecomputeThePath) {
  CPath* p = Path_Get(Path_Add());
  p->m_closed = false;
  p->AddPoint(0, 0, 100);
  p->AddPoint(10, 0, 100);
  EXPECT_EQ(p->GetLength(), 10);
  p->InsertPoint(1, 0, 10, 100);  // (0,0) (0,10) (10,0)
  EXPECT_NEAR(p->GetLength(), 10 + 10 * std::sqrt(2.0), 1e-4);
  p->ChangePoint(1, 0, 20, 50);
  ExpectPoint(p->GetPoint(1), 0, 20, 50);
  p->ChangePoint(5, 1, 1, 1);  // nothing outside
  EXPECT_EQ(p->GetCount(), 3);
  p->DeletePoint(1);
  EXPECT_EQ(p->GetLength(), 10);
  p->Append(*Path_Get(PATH_L));
  EXPECT_EQ(p->GetCount(), 5);
  p->Append(*p);  // itself: its own points once more
  EXPECT_EQ(p->GetCount(), 10);
  p->Reverse();
  ExpectPoint(p->GetPoint(0), 100, 100, 0);
  p->Clear();
  EXPECT_EQ(p->GetLength(), 0);
}

struct TransformCase {
  const char* name;
  void (*apply)(CPath*);
  float points[3][2];
};

TEST_F(PathTest, TransformsWorkAboutTheCentreOfThePointsBox) {
  // (0, 0), (10, 0), (10, 20): the box's centre is (5, 10).
  const TransformCase cases[] = {
      {"mirror", [](CPath* p) { p->Mirror(); }, {{10, 0}, {0, 0}, {0, 20}}},
      {"flip", [](CPath* p) { p->Flip(); }, {{0, 20}, {10, 20}, {10, 0}}},
      {"rotate 90", [](CPath* p) { p->Rotate(90); }, {{-5, 15}, {-5, 5}, {15, 5}}},
      {"rescale", [](CPath* p) { p->Rescale(2, 0.5f); }, {{-5, 5}, {15, 5}, {15, 15}}},
      {"shift", [](CPath* p) { p->Shift(1, -2); }, {{1, -2}, {11, -2}, {11, 18}}},
  };
  for (const TransformCase& c : cases) {
    CPath* p = Path_Get(Path_Add());
    p->AddPoint(0, 0, 100);
    p->AddPoint(10, 0, 100);
    p->AddPoint(10, 20, 100);
    c.apply(p);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p->GetPoint(i).x, c.points[i][0], 1e-4) << c.name << " point " << i;
      EXPECT_NEAR(p->GetPoint(i).y, c.points[i][1], 1e-4) << c.name << " point " << i;
    }
  }
}

TEST_F(PathTest, DrawingTakesRoundLengthOverFourPlusOnePoints) {
  CPath* l = Path_Get(PATH_L);  // 200 long: 51 points
  std::vector<float> xy = l->DrawPoints(0, 0, true);
  ASSERT_EQ(xy.size(), 51u * 2);
  EXPECT_EQ(xy[2], 4);  // every 4 pixels
  EXPECT_EQ(xy[100], 100);
  EXPECT_EQ(xy[101], 100);
  // Not absolute: moved to start at (x, y).
  xy = l->DrawPoints(10, 20, false);
  EXPECT_EQ(xy[0], 10);
  EXPECT_EQ(xy[1], 20);
  EXPECT_EQ(xy[100], 110);
  CPath* tiny = Path_Get(Path_Add());
  EXPECT_TRUE(tiny->DrawPoints(0, 0, true).empty()) << "no points: nothing to draw";
  static std::vector<float> drawn;
  Path_SetLineStripDrawer([](const float* pts, int32_t n) { drawn.assign(pts, pts + 2 * n); });
  Path_Get(PATH_SQUARE)->Draw(0, 0, true);  // 40 long: 11 points
  Path_SetLineStripDrawer(nullptr);
  EXPECT_EQ(drawn.size(), 22u);
}

struct FollowCase {
  const char* name;
  int32_t endAction;
  float speed;
  int steps;
  float x, y;  // where it is after the steps
  int32_t pathIndex;
  size_t ends;  // end-of-path events
};

TEST_F(PathTest, InstancesFollowAndApplyTheEndAction) {
  // pathL at speed 40: 200 long, the speed falls from 100 to 0 along it, so
  // use the square (40 long, speed 100 everywhere) for exact positions.
  const FollowCase cases[] = {
      {.name = "stop", .endAction = PATH_END_STOP, .speed = 10, .steps = 5, .x = 0, .y = 0, .pathIndex = -1, .ends = 1},         // stops on its end (the start of a closed path)
      {.name = "stop early", .endAction = PATH_END_STOP, .speed = 10, .steps = 3, .x = 0, .y = 10,
       .pathIndex = PATH_SQUARE, .ends = 0},
      {.name = "restart", .endAction = PATH_END_RESTART, .speed = 15, .steps = 3, .x = 5, .y = 0,
       .pathIndex = PATH_SQUARE, .ends = 1},  // 45: 5 past the end
      {.name = "reverse", .endAction = PATH_END_REVERSE, .speed = 15, .steps = 3, .x = 0, .y = 5,
       .pathIndex = PATH_SQUARE, .ends = 1},  // back 5 from the end
      {.name = "backward", .endAction = PATH_END_STOP, .speed = -10, .steps = 1, .x = 0, .y = 10,
       .pathIndex = PATH_SQUARE, .ends = 0},  // starts at the end
  };
  for (const FollowCase& c : cases) {
    EventLog().clear();
    CObjInstance* w = Make(OBJ_WALKER, 50, 50);
    Path_Start(w, PATH_SQUARE, c.speed, c.endAction, true);
    for (int s = 0; s < c.steps; ++s) HandleInstanceMovement(false);
    EXPECT_NEAR(w->x, c.x, 1e-4) << c.name;
    EXPECT_NEAR(w->y, c.y, 1e-4) << c.name;
    EXPECT_EQ(w->pathIndex, c.pathIndex) << c.name;
    EXPECT_EQ(EventLog().size(), c.ends) << c.name;
    Instance_Free(w);
  }
}

TEST_F(PathTest, ARelativePathStartsWhereTheInstanceStandsAndTurnsWithIt) {
  CObjInstance* w = Make(OBJ_WALKER, 50, 50);
  Path_Start(w, PATH_L, 20, PATH_END_CONTINUE, false);
  EXPECT_EQ(w->x, 50.0f);
  Set(w, "path_orientation", 90);
  Set(w, "path_scale", 2);
  Set(w, "path_position", 0.25);  // (50, 0) on the path: 100 along x, scaled, turned to -y
  Path_Place(w);
  EXPECT_NEAR(w->x, 50, 1e-3);
  EXPECT_NEAR(w->y, -50, 1e-3);
  // Continue: at the end the path goes on from where it ended.
  CPath* line = Path_Get(Path_Add());
  line->m_closed = false;
  line->AddPoint(0, 0, 100);
  line->AddPoint(10, 0, 100);
  CObjInstance* c = Make(OBJ_WALKER, 50, 50);
  Path_Start(c, 3, 4, PATH_END_CONTINUE, false);
  for (int k = 0; k < 3; ++k) HandleInstanceMovement(false);  // 12 along a path 10 long
  EXPECT_NEAR(c->x, 62, 1e-4);
  EXPECT_NEAR(c->y, 50, 1e-4);
  EXPECT_EQ(EventLog().size(), 1u);
}

TEST_F(PathTest, TheEndEventComesFromTheMotionPassAndADeletedPathEndsQuietly) {
  CObjInstance* w = Make(OBJ_WALKER, 0, 0);
  Path_Start(w, PATH_SQUARE, 40, PATH_END_STOP, true);
  HandleInstanceMovement(false);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"PathEnd x=0 y=0"}));
  EXPECT_EQ(Get(w, "path_index"), -1);
  EventLog().clear();
  Path_Start(w, PATH_SQUARE, 1, PATH_END_STOP, true);
  Path_Delete(PATH_SQUARE);
  HandleInstanceMovement(false);
  EXPECT_TRUE(EventLog().empty());
  EXPECT_EQ(w->pathIndex, -1);
  // A path that does not exist ends the instance's path at once.
  Path_Start(w, 42, 1, PATH_END_STOP, true);
  EXPECT_EQ(w->pathIndex, -1);
}

}  // namespace

// Collect-all queries, the distance probe and the attack hit test.
#include "Characters/Chars_Collision.h"
#include "Game/Chars_TestSupport.h"

using namespace cvx;
using namespace game;

namespace {

class CharsCollisionTest : public CharsTest {
 protected:
  void SetUp() override {
    CharsTest::SetUp();
    Begin();
  }
  std::vector<double> List(const ScriptValue& list) {
    std::vector<double> out;
    const double n = Num(Fn(vxf_ds_list_size, list));
    for (double i = 0; i < n; ++i) out.push_back(Num(Fn(vxf_ds_list_find_value, list, i)));
    return out;
  }
  // A rig stand-in (an objDoll without rig data) with the hit fields.
  CObjInstance* Rig(double x, double y, double team) {
    CObjInstance* r = Make(x, y, object::objDoll);
    Slot(r, instance::Team) = team;
    Slot(r, instance::HP) = 100;
    Slot(r, instance::IsActiveCollision) = 1;
    Slot(r, instance::DamageMotion) = 16;
    Slot(r, instance::DeadMotion) = 18;
    Slot(r, instance::xspeed) = 0;
    Slot(r, instance::yspeed) = 0;
    return r;
  }
};

TEST_F(CharsCollisionTest, CollectAllListsEachOnceAndKeepsDeactivatedOff) {
  CObjInstance* a = Block(100, 100, 32, 32);
  CObjInstance* b = Block(120, 110, 32, 32);
  CObjInstance* c = Block(90, 90, 64, 8);
  CObjInstance* off = Block(110, 100, 32, 32);
  Fn(vxf_instance_deactivate_object, off->id);
  Local list = Fn(vxf_ds_list_create);
  Fn(vxf_ds_list_add, list, 12345);  // emptied first
  EXPECT_EQ(Num(Run(cvx_Script_collision_rect_all, nullptr, list, 80, 80, 200, 200, object::objBlock)), 3);
  EXPECT_EQ(List(list), (std::vector<double>{double(a->id), double(b->id), double(c->id)}));
  EXPECT_TRUE(off->deactivated);
  for (CObjInstance* i : {a, b, c}) EXPECT_FALSE(i->deactivated);
  EXPECT_EQ(Num(Run(cvx_Script_instance_circle_all, nullptr, list, 130, 120, 8, object::objBlock)), 2);
  EXPECT_EQ(Num(Run(cvx_Script_collision_line_all, nullptr, list, 0, 95, 400, 95, object::objBlock)), 1);
  EXPECT_EQ(Num(Run(cvx_Script_collision_rect_all, nullptr, list, 500, 500, 600, 600, object::objBlock)), 0);
  EXPECT_TRUE(List(list).empty());
  // instance_place_all never lists the caller itself.
  CObjInstance* m = Block(105, 105, 32, 32);
  EXPECT_EQ(Num(Run(cvx_Script_instance_place_all, m, list, 105, 105, object::objBlock)), 2);
  for (double id : List(list)) EXPECT_NE(id, m->id);
  Fn(vxf_ds_list_destroy, list);
}

TEST_F(CharsCollisionTest, DistanceProbe) {
  Block(100, 200, 64, 32);
  const size_t probes = Instances(object::objRadar).size();
  struct {
    double x, y, dir, max, dist;
  } cases[] = {
      {.x = 110, .y = 210, .dir = 270, .max = -1, .dist = 0},   // inside a solid
      {.x = 110, .y = 170, .dir = 270, .max = 50, .dist = 29},  // stops one step short of the top at 200
      {.x = 500, .y = 0, .dir = 270, .max = -1, .dist = 1000},  // nothing below: the default reach
      {.x = 0, .y = 0, .dir = 0, .max = 30, .dist = 30},        // nothing to the right
      {.x = 110, .y = 260, .dir = 90, .max = -1, .dist = 28},   // up, to the block's bottom at 231
  };
  for (auto k : cases) {
    EXPECT_NEAR(Num(Run(cvx_Script_get_distance_to_solid, nullptr, k.x, k.y, k.dir, k.max)), k.dist, 0.01)
        << k.x << "," << k.y << " dir " << k.dir;
  }
  EXPECT_EQ(Instances(object::objRadar).size(), probes);
}

TEST_F(CharsCollisionTest, HalfExtents) {
  const double table[][2] = {{5, 2}, {4, 2}, {1, 0}, {0, 0}, {-5, -3}, {-4, -2}, {64.9, 32}, {-0.5, 0}};
  for (auto& r : table) EXPECT_EQ(chars::HalfExtent(r[0]), r[1]) << r[0];
}

TEST_F(CharsCollisionTest, AttackHitsOtherTeamsOnly) {
  Slot(caller, instance::Team) = 1;
  CObjInstance* enemy = Rig(200, 200, 0);
  CObjInstance* enemy2 = Rig(230, 200, 0);
  CObjInstance* friendly = Rig(210, 200, 1);
  CObjInstance* nobody = Rig(220, 200, -1);
  CObjInstance* inactive = Rig(215, 200, 0);
  Slot(inactive, instance::IsActiveCollision) = 0.5;
  Listen();
  EXPECT_EQ(Num(Run(cvx_Script_collision_attack_rect, nullptr, 215, 200, 100, 64, 30, game::c_NULL, 0)), 1);
  EXPECT_EQ(N(enemy, instance::HP), 70);
  EXPECT_EQ(N(enemy2, instance::HP), 70);
  for (CObjInstance* r : {friendly, nobody, inactive}) EXPECT_EQ(N(r, instance::HP), 100);
  // Knock-back x NULL: x and xspeed untouched; y 0: yspeed 0.
  EXPECT_EQ(enemy->x, 200);
  EXPECT_EQ(N(enemy, instance::yspeed), 0);
  EXPECT_EQ(s_log, (std::vector<std::string>{"changeMotion(16, 0, 1)", "changeMotion(16, 0, 1)"}));
  // Exactly 0 HP: the dead motion.
  s_log.clear();
  Run(cvx_Script_collision_attack_rect, nullptr, 200, 200, 10, 10, 70, -10, game::c_NULL);
  EXPECT_EQ(N(enemy, instance::HP), 0);
  EXPECT_EQ(N(enemy, instance::xspeed), -10);
  EXPECT_EQ(enemy->x, 190);
  EXPECT_EQ(s_log, (std::vector<std::string>{"changeMotion(18, 0, 1)"}));
  // A push into a block leaves the rig where it is; the speed is set.
  Block(160, 150, 32, 100);
  Run(cvx_Script_collision_attack_rect, nullptr, 190, 200, 10, 10, 0, -10, game::c_NULL);
  EXPECT_EQ(enemy->x, 190);
  EXPECT_EQ(N(enemy, instance::xspeed), -10);
  // A negative width spans the box the other way: the rig at its centre is
  // hit, the one just past its far side is not.
  CObjInstance* centre = Rig(600, 200, 0);
  CObjInstance* past = Rig(640, 200, 0);
  EXPECT_EQ(Num(Run(cvx_Script_collision_attack_rect, nullptr, 600, 200, -5, 64, 1, 0, 0)), 1);
  EXPECT_EQ(N(centre, instance::HP), 99);
  EXPECT_EQ(N(past, instance::HP), 100);
  // A deactivated rig is not found and stays deactivated.
  Fn(vxf_instance_deactivate_object, enemy2->id);
  EXPECT_EQ(Num(Run(cvx_Script_collision_attack_rect, nullptr, 230, 200, 4, 4, 1, 0, 0)), 0);
  EXPECT_TRUE(enemy2->deactivated);
  EXPECT_FALSE(enemy->deactivated);
}

}  // namespace

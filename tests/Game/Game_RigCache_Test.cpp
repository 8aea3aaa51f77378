// The rig data cache: hits and misses, the use order and trimming, and the
// rig built from a name that has no rig data.
#include "Game/Game_RigFixture.h"
#include "Object/Object_InstanceLife.h"

namespace {

using namespace cvx;
using namespace game;

class RigCacheTest : public RigTest {
 protected:
  void BeginEmptyRoot() {
    Begin();
    cvx::Global(global::rootDir) = folder.c_str();  // no rig folders at all
  }
  double Get(const char* name) { return Num(Run(cvx_Script_getDollData, m_any, name)); }
  void Clean(double bound) { Run(cvx_Script_cleanDollCache, m_any, bound); }
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    Local keys = SlotOf(cvx::Global(global::DollCacheObject), instance::DollKey);
    const double n = Num(Fn(vxf_ds_list_size, keys));
    for (double i = 0; i < n; ++i) out.push_back(ValueText(Fn(vxf_ds_list_find_value, keys, i)));
    return out;
  }
  size_t Count(const std::string& text) {
    size_t n = 0;
    for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(RigCacheTest, HitsMoveToTheBackAndMissesCacheNothing) {
  BeginEmptyRoot();
  CObjInstance* a = MakeRig("A", {{}}, {{0, 4}});
  MakeRig("B", {{}}, {{0, 4}});
  // A rig takes its data from the cache: the hit is written as the rig's line.
  CObjInstance* r1 = Rig(CreateRig(0, 0, "A"));
  CObjInstance* r2 = Rig(CreateRig(0, 0, "A"));
  EXPECT_EQ(Count("objDoll:CacheHit:A\n"), 2u) << errors;
  EXPECT_EQ(N(r1, instance::Data), a->id);
  EXPECT_EQ(N(r2, instance::Data), a->id);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"B", "A"}));
  // A name without rig files: noone every time, nothing cached.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Get("ghost"), -4);
  EXPECT_EQ(Count("objRadar:NotFound:ghost\n"), 2u) << errors;
  EXPECT_EQ(Keys(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(RigCacheTest, TrimmingEvictsInUseOrderAndDestroysTheRecords) {
  BeginEmptyRoot();
  CObjInstance* a = MakeRig("A", {{}}, {{0, 4}});
  CObjInstance* b = MakeRig("B", {{}}, {{0, 4}});
  const int32_t aId = a->id, bId = b->id;
  Get("A"), Get("B"), Get("A");
  Clean(2);  // nothing to do: nothing written
  EXPECT_EQ(Count("CacheDelete:"), 0u);
  Clean(1);
  EXPECT_EQ(Count("objRadar:CacheDelete:B\n"), 1u) << errors;
  EXPECT_EQ(Keys(), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(Instance_Exists(m_any, m_any, bId));
  EXPECT_TRUE(Instance_Exists(m_any, m_any, aId));
  Clean(0);
  EXPECT_TRUE(Keys().empty());
  EXPECT_FALSE(Instance_Exists(m_any, m_any, aId));
  EXPECT_EQ(errors.find("failed cache operation."), std::string::npos);
}

TEST_F(RigCacheTest, TrimmingARecordDestroyedElsewhereIsFatal) {
  BeginEmptyRoot();
  CObjInstance* a = MakeRig("A", {{}}, {{0, 4}});
  Instance_Destroy(a);
  EXPECT_EQ(Get("A"), a->id);  // a lookup does not notice
  Clean(0);
  EXPECT_NE(errors.find("failed cache operation."), std::string::npos) << errors;
  EXPECT_TRUE(Keys().empty());  // the entry went before the error
}

// A rig name with no data: noone, one report, no rig left behind, and the
// game goes on.
TEST_F(RigCacheTest, ARigWithoutDataLeavesNothingBehind) {
  BeginEmptyRoot();
  EXPECT_EQ(CreateRig(0, 0, "ghost"), -4);
  EXPECT_EQ(Count("キャラデータのロードに失敗しています"), 1u) << errors;
  EXPECT_TRUE(Instances(object::objDoll).empty());
  EXPECT_EQ(Num(cvx::Global(global::DollIdSize)), 1);
  EXPECT_EQ(Num(Elem(cvx::Global(global::DollId), 1)), -4);  // its id given back
  EXPECT_TRUE(Step(2)) << errors;
  EXPECT_EQ(Count("キャラデータのロードに失敗しています"), 1u) << errors;
}

}  // namespace

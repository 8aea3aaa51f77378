// The rig data cache: hits and misses, the use order and trimming, and the
// rig built from a name that has no rig data or damaged rig files.
#include <cstdlib>
#include <fstream>

#include "Files/Files_Rig.h"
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

// A copy of Dov with one of its motion files missing, or a motion list
// that names no motion, is refused whole as a rig without a folder is: one
// error naming the rig and the file, nothing of the half-made rig left (no
// rig, part, holder, list or picture), and the game goes on; the whole rig
// builds afterwards.
struct Damage {
  const char* what;
  const char* shell;  // run in the copy's folder; FIRST stands for the first motion's name
  const char* file;   // the file the error names, below the rig's folder ("": the folder)
  const char* why = "";  // what the error says is wrong with it
  // The rig copied under its own name (one the game's code drives); null:
  // Dov copied as "Broken".
  const char* rig = nullptr;
};

class RigRefusalTest : public RigCacheTest, public ::testing::WithParamInterface<Damage> {
 protected:
  static std::string Source() { return GetParam().rig ? GetParam().rig : "Dov"; }
  static std::string Name() { return GetParam().rig ? GetParam().rig : "Broken"; }
  static std::string FirstMotion() {
    std::ifstream list(VX_GAME_CONTENT_DIR "/data/Doll/" + Source() + "/motion.dat");
    std::string first;
    std::getline(list, first);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    return first;
  }
  static std::string WithFirst(std::string text) {
    for (size_t at = text.find("FIRST"); at != std::string::npos; at = text.find("FIRST", at))
      text.replace(at, 5, FirstMotion());
    return text;
  }
  int Sprites() {
    int n = 0;
    for (int i = 0; i < 4000; ++i) n += Truth(Fn(vxf_sprite_exists, i)) ? 1 : 0;
    return n;
  }
  double NextList() {
    Local l = Fn(vxf_ds_list_create);
    Fn(vxf_ds_list_destroy, l);
    return Num(l);
  }
};

TEST_P(RigRefusalTest, IsRefusedWholeAndTheGameGoesOn) {
  const Damage& d = GetParam();
  BeginEmptyRoot();
  cvx::Global(global::tempDir) = (folder + "/tmp").c_str();
  const std::string copy = folder + "/data/Doll/" + Name(), source = VX_GAME_CONTENT_DIR "/data/Doll/" + Source();
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "/data/Doll' '" + folder + "/tmp' && cp -r '" + source + "' '" + copy +
                         "' && cd '" + copy + "' && " + WithFirst(d.shell))
                            .c_str()),
            0);
  const size_t holders = Instances(object::objDollData).size();
  const int sprites = Sprites();
  const double list = NextList();
  EXPECT_EQ(CreateRig(100, 100, Name().c_str()), -4);
  EXPECT_EQ(Count(files::kRigRefused), 1u) << errors;
  const std::string file = "/data/Doll/" + Name() + (*d.file ? "/" + WithFirst(d.file) : "");
  EXPECT_NE(errors.find("rig \"" + Name() + "\", file \"" + file + "\": " + d.why), std::string::npos) << errors;
  EXPECT_EQ(errors.find("not an array"), std::string::npos) << errors;
  EXPECT_TRUE(Instances(object::objDoll).empty());
  EXPECT_TRUE(Instances(object::objParts).empty());
  EXPECT_EQ(Instances(object::objDollData).size(), holders);
  EXPECT_EQ(Sprites(), sprites);
  EXPECT_EQ(NextList(), list);
  EXPECT_TRUE(Keys().empty());
  // Asked for again, it is refused again in silence: the player was told.
  EXPECT_EQ(CreateRig(100, 100, Name().c_str()), -4);
  EXPECT_TRUE(Instances(object::objDoll).empty());
  EXPECT_TRUE(Step(2)) << errors;
  EXPECT_EQ(Count(files::kRigRefused), 1u) << errors;
  // Mended, the same name builds the whole rig.
  ASSERT_EQ(std::system(("rm -rf '" + copy + "' && cp -r '" + source + "' '" + copy + "'").c_str()), 0);
  CObjInstance* doll = Rig(CreateRig(100, 100, Name().c_str()));
  ASSERT_NE(doll, nullptr) << errors;
  EXPECT_GT(List(Slot(doll, instance::PartsList)).size(), 5u);
  EXPECT_TRUE(Step(2)) << errors;
  EXPECT_EQ(Count(files::kRigRefused), 1u) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, RigRefusalTest,
    ::testing::Values(Damage{"NoMotionList", "rm motion.dat", "motion.dat"},
                      Damage{"AnEmptyFirstLine", "printf '\\r\\nFIRST\\r\\n' > motion.dat", "motion.dat"},
                      Damage{"ABaseFileWithoutItsPartFile", "rm FIRST.motpart", "FIRST.motpart"},
                      Damage{"APartFileWithoutItsBaseFile", "rm FIRST.motbase", "FIRST.motbase"},
                      Damage{"NoFolder", "cd .. && rm -r Broken", ""},
                      // Damaged copies of the hero's own files.
                      Damage{"ABaseFileCutToOneByte", "head -c 1 chrbase.dat > cut && mv cut chrbase.dat", "chrbase.dat",
                             "cut short: too short to hold a version and an end byte"},
                      Damage{"APartFileCut", "head -c 9 chrpart.dat > cut && mv cut chrpart.dat", "chrpart.dat",
                             "cut short: it does not end with its end byte"},
                      Damage{"ABaseFileOfNoPart", "printf '\\0\\0\\0\\0\\377' > chrbase.dat", "chrbase.dat",
                             "it gives the rig no part"},
                      Damage{"AMotionFileOfAnUnknownVersion",
                             "printf '\\260\\203' | dd of=FIRST.motbase conv=notrunc 2>/dev/null", "FIRST.motbase",
                             "version 45187 is not one this game reads"},
                      Damage{"AMotionPartFileCut", "f=FIRST.motpart; head -c 40 $f > cut && mv cut $f",
                             "FIRST.motpart", "cut short: it does not end with its end byte"},
                      Damage{"AnEmptyPicture", ": > 'torso[a].spr'", "torso[a].spr", "the picture cannot be read"},
                      // Lists cut at a line end, which read as shorter whole ones.
                      Damage{"AnEnemyMissing3Of8Motions", "head -n 5 motion.dat > cut && mv cut motion.dat", "motion.dat",
                             "it lists 5 motions; the game plays 8 from this rig, and _ATTACK, _PRESS, _ZUTUKI are "
                             "missing",
                             "TestEnemy"},
                      Damage{"TheHeroMissingItsLastMotion", "head -n 21 motion.dat > cut && mv cut motion.dat",
                             "motion.dat",
                             "it lists 21 motions; the game plays 22 from this rig, and _BINDED_ZUTUKI is missing",
                             "Dov"},
                      // A motion outside the data folder, which the list names: not read.
                      Damage{"AMotionNameLeavingTheFolder",
                             "mkdir -p ../../../outside && cp FIRST.motbase ../../../outside/evil.motbase && "
                             "cp FIRST.motpart ../../../outside/evil.motpart && "
                             "printf '../../../outside/evil\\r\\n' > motion.dat",
                             "motion.dat"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.what); });

}  // namespace

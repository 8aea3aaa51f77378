// Reading stages: the sprite lists through the map cache, the stage file's
// sections and records by version, the two passes, and what a broken file
// gives.
#include <cmath>

#include "Game/Game_StageFixture.h"

using namespace game;

namespace {

uint32_t Red(int, int) { return 0xFFFF0000u; }

class GameStageReadTest : public GameStageTest {
 protected:
  void SetUp() override {
    GameStageTest::SetUp();
    MakeStageFolder("0,0", "2,4,8");
  }
  CObjInstance* Load(const StageBytes& s) { return LoadStage(s.b); }
  static StageBytes Head(int version) { return std::move(StageBytes().U16(version)); }
};

TEST_F(GameStageReadTest, NamesTheListsBesideTheStageAndFallsBackToTheFoldersShared) {
  Mkdir("data/Map/TestStage");
  WriteMap("TestStage/Area01.dat", StageBytes().U16(8).U8(255).b);
  WriteMapText("TestStage/Area01_mask.sprlist", "");
  WriteMapText("TestStage/Area01_tile.sprlist", "");
  WriteMapText("TestStage/Area01_back.sprlist", "");
  CObjInstance* rec = Instance_Find(int32_t(Num(Run(cvx_Script_loadMapData, me, "TestStage/Area01.dat"))));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(ValueText(cvx::Slot(rec, instance::FileDir)), "TestStage");
  EXPECT_EQ(ValueText(cvx::Slot(rec, instance::FullFileDir)), folder + "/data/Map/TestStage");
  EXPECT_EQ(ValueText(cvx::Slot(rec, instance::BaseName)), "Area01");
  EXPECT_NE(Log().find("setupMapMaskSpriteList(TestStage/Area01_mask.sprlist)"), std::string::npos) << Log();
  EXPECT_NE(Log().find("setupMapTileSpriteList(TestStage/Area01_tile.sprlist)"), std::string::npos);
  EXPECT_NE(Log().find("setupMapBackSpriteList(TestStage/Area01_back.sprlist)"), std::string::npos);
  EXPECT_NE(Log().find("MapDataVersion:8"), std::string::npos);
  // Only its own mask list: the shared tile and back lists, both missing.
  std::remove(MapFile("TestStage/Area01_tile.sprlist").c_str());
  std::remove(MapFile("TestStage/Area01_back.sprlist").c_str());
  debug.clear();
  errors.clear();
  AnswerDialogs({"ok", "ok"});
  Run(cvx_Script_loadMapData, me, "TestStage/Area01.dat");
  EXPECT_NE(Log().find("setupMapMaskSpriteList(TestStage/Area01_mask.sprlist)"), std::string::npos) << Log();
  EXPECT_NE(Log().find("setupMapTileSpriteList(TestStage/tile.sprlist)"), std::string::npos);
  EXPECT_NE(Log().find("setupMapBackSpriteList(TestStage/back.sprlist)"), std::string::npos);
  EXPECT_NE(Log().find("マップ衝突判定画像データリストがみつかりません。"), std::string::npos) << Log();
  EXPECT_NE(Log().find("背景画像データリストがみつかりません。"), std::string::npos);
  EXPECT_EQ(Failures(), "");
}

// Image names of the lists stay inside the stage folder: a name that climbs
// out of it (a ".." part) or is absolute is not opened, though a picture is
// there; its line keeps its place and its name, so the stage's positions
// hold and a save writes the line back.
TEST_F(GameStageReadTest, ListNamesOutsideTheStageFolderAreNotOpened) {
  MakeStageFolder("0,0", "1,0,0");
  WritePicture("../outside.spr", 8, 8, [](int, int) { return 0xFFFF0000u; });  // data/outside.spr
  const std::string absolute = MapFile("../outside.spr");
  WriteMapText("T/A_mask.sprlist", "0,0,../outside.spr\r\n0,0,T/m.spr\r\n");
  WriteMapText("T/A_tile.sprlist", "1,0,0," + absolute + "\r\n1,0,0,T/t.spr\r\n");
  WriteMapText("T/A_back.sprlist", "T/../../outside.spr\r\nT/b.spr\r\n");
  CObjInstance* rec = LoadStage(StageBytes().U16(8).U8(255).b);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(ListAt(cvx::Slot(rec, instance::MaskSpriteData), 0), sprite::sprNotFound);
  EXPECT_EQ(ListAt(cvx::Slot(rec, instance::TileSpriteData), 0), sprite::sprNotFound);
  EXPECT_EQ(ListAt(cvx::Slot(rec, instance::BackSpriteData), 0), -1);
  EXPECT_NE(ListAt(cvx::Slot(rec, instance::MaskSpriteData), 1), sprite::sprNotFound);
  EXPECT_TRUE(Num(Call(vxf_background_exists, ListAt(cvx::Slot(rec, instance::BackSpriteData), 1))) > 0.5);
  EXPECT_EQ(ValueText(Call(vxf_ds_list_find_value, cvx::Slot(rec, instance::MaskSpriteFileNameData), 0)),
            "../outside.spr");
  EXPECT_EQ(Log().find("outside.spr)"), std::string::npos) << Log();  // never loaded
  EXPECT_NE(Log().find("refused image name: ../outside.spr"), std::string::npos) << Log();
  EXPECT_NE(Log().find("refused image name: " + absolute), std::string::npos) << Log();
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageReadTest, TileListLinesWithAndWithoutFramesAndWithoutCommas) {
  WritePicture("T/u.spr", 30, 10, Red);  // t.spr is 64 wide: four frames of 16
  WritePicture("T/v.spr", 8, 8, Red);
  WriteMapText("T/A_tile.sprlist", "4,10,20,T/t.spr\r\n10,20,T/u.spr\r\nT/v.spr\r\n\r\nT/never.spr\r\n");
  cvx::Create(0, 0, object::objLoadProgress);
  CObjInstance* rec = Load(Head(8).U8(255));
  // The loading bar: one job per line and one for the line that ends the
  // list, against the fixed total of 10.
  EXPECT_NE(Log().find("objLoadProgress:4/10"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("objLoadProgress:5/10"), std::string::npos);
  const ScriptValue& list = cvx::Slot(rec, instance::TileSpriteData);
  ASSERT_EQ(ListSize(list), 3);  // the empty line ends the list
  const double t = ListAt(list, 0), u = ListAt(list, 1), v = ListAt(list, 2);
  EXPECT_EQ(Num(Call(vxf_sprite_get_number, t)), 4);
  EXPECT_EQ(Num(Call(vxf_sprite_get_xoffset, t)), 10);
  EXPECT_EQ(Num(Call(vxf_sprite_get_yoffset, t)), 20);
  EXPECT_EQ(Num(Call(vxf_sprite_get_number, u)), 1);
  EXPECT_EQ(Num(Call(vxf_sprite_get_xoffset, u)), 10);
  EXPECT_EQ(Num(Call(vxf_sprite_get_yoffset, u)), 20);
  // A line of the name alone: both origin fields read 0.
  EXPECT_EQ(Num(Call(vxf_sprite_get_xoffset, v)), 0);
  EXPECT_EQ(ValueText(Call(vxf_ds_list_find_value, cvx::Slot(rec, instance::TileSpriteFileNameData), 2)), "T/v.spr");
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageReadTest, ImagesComeFromTheCacheTheSecondTimeAndPerKind) {
  WriteMapText("T/A_tile.sprlist", "0,0,T/m.spr\r\n");
  CObjInstance* a = Load(Head(8).U8(255));
  CObjInstance* b = Load(Head(8).U8(255));
  const double maskA = ListAt(cvx::Slot(a, instance::MaskSpriteData), 0);
  EXPECT_EQ(ListAt(cvx::Slot(b, instance::MaskSpriteData), 0), maskA);
  EXPECT_NE(ListAt(cvx::Slot(a, instance::TileSpriteData), 0), maskA);  // the same name as a tile: its own sprite
  size_t loads = 0;
  for (size_t at = Log().find("createMaskSprite(T/m.spr)"); at != std::string::npos;
       at = Log().find("createMaskSprite(T/m.spr)", at + 1))
    ++loads;
  EXPECT_EQ(loads, 1u);
  EXPECT_NE(Log().find("CacheHit:T/m.spr"), std::string::npos);
}

// A tile record of each version carries the properties that version has.
TEST_F(GameStageReadTest, TilePropertiesByVersion) {
  struct Case {
    int version, count;
  } cases[] = {{0, 5}, {1, 6}, {2, 6}, {3, 18}, {4, 28}, {5, 30}, {6, 33}, {7, 34}, {8, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::vector<double> props;
    for (int i = 0; i < c.count; ++i) props.push_back(200 + i);
    StageBytes s = Head(c.version);
    // Version 0 keeps the angle in two bytes of whole degrees.
    if (c.version == 0) {
      s.U8(1).U16(0).U16(10).U16(20).B16(3).B16(45).B32(100).B32(100).U8(double(props.size()));
      for (double p : props) s.B16(p);
    } else {
      s.Element(1, 0, 10, 20, 3, 4500, 100, 100, props);
    }
    s.U8(100).U16(1234).U16(567).U8(255);  // read only when the tile took its bytes exactly
    CObjInstance* rec = Load(s);
    EXPECT_EQ(Slot(rec, instance::StageWidth), 1234);
    ASSERT_EQ(Tiles().size(), 1u);
    CObjInstance* t = Tiles()[0];
    EXPECT_EQ(Real(t, "image_angle"), 45);
    EXPECT_EQ(Slot(t, instance::Angle), 45);
    EXPECT_EQ(Real(t, "depth"), 100003);
    EXPECT_DOUBLE_EQ(Slot(t, instance::ScrollX), 2.04);
    EXPECT_DOUBLE_EQ(Slot(t, instance::ScrollY), c.version < 5 ? 2.04 : 2.05);
    const int shift = c.version < 5 ? 1 : 0;  // no ScrollY before version 5
    EXPECT_FLOAT_EQ(float(Real(t, "image_speed")), c.version == 0 ? 1.0f : float((206 - shift) / 1000.0));
    EXPECT_DOUBLE_EQ(Slot(t, instance::SlowRate), c.version < 5 ? 1 : 0.207);
    if (c.version == 3) {  // three values per corner, no Rand
      EXPECT_DOUBLE_EQ(Num(cvx::Read(cvx::Slot(t, instance::WindTransAnimRate), 1)), 0.209);
      EXPECT_DOUBLE_EQ(Num(cvx::Read(cvx::Slot(t, instance::WindTransAnimRand), 1)), 0.5);
    }
    if (c.version == 4) {
      EXPECT_DOUBLE_EQ(Num(cvx::Read(cvx::Slot(t, instance::WindTransAnimRand), 3)), 0.221);
      EXPECT_DOUBLE_EQ(Slot(t, instance::IsLocalWind), 227);
      EXPECT_EQ(Slot(t, instance::ParentBlockListIndex), -99999);
    }
    if (c.version >= 8) { EXPECT_EQ(Slot(t, instance::BlendMode), 234); }
    for (CObjInstance* i : Tiles()) Instance_Destroy(i);
  }
  // A version newer than any this game writes is not read as the newest:
  // the stage is refused, naming the file.
  AnswerDialogs({"ok"});
  Load(Head(12).Element(1, 0, 10, 20, 3, 4500, 100, 100, std::vector<double>(35, 200)).U8(255));
  EXPECT_TRUE(Tiles().empty());
  EXPECT_NE(Log().find("/data/Map/T/A.dat: version 12 is not one this game reads"), std::string::npos) << Log();
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageReadTest, SectionsSetTheRecordTheStartTheWindAndTheLimits) {
  StageBytes s = Head(8);
  s.U8(100).U16(4000).U16(2000);
  s.U8(102).U16(0).U16(3001).U16(11).U16(0);
  s.U8(103).U8(99).B16(1500).B16(0);
  s.U8(101).U16(5).U16(6).U8(101).U16(160).U16(170);
  s.Element(0, 0, 64, 96, -2, 0, 200, 100, {1, 7, 7});  // a pass-through floor; extra properties passed over
  s.Element(1, 0, 0, 0, 0, 0, 100, 100, {});            // no properties: the defaults stay
  s.U8(255).U8(17);                                     // nothing after the end code is read
  CObjInstance* rec = Load(s);
  EXPECT_EQ(Slot(rec, instance::StageWidth), 4000);
  EXPECT_EQ(Slot(rec, instance::ScrollLimitXMin), -1);
  EXPECT_EQ(Slot(rec, instance::ScrollLimitXMax), 3000);
  EXPECT_EQ(Slot(rec, instance::ScrollLimitYMin), 10);
  EXPECT_DOUBLE_EQ(GlobalReal("WindX"), 1.5);
  EXPECT_EQ(GlobalReal("WindY"), 0);
  auto starts = Instances(object::objStartPosition);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(Real(starts[0], "x"), 160);
  EXPECT_EQ(Slot(rec, instance::StartPositionY), 170);
  ASSERT_EQ(Blocks().size(), 1u);
  CObjInstance* b = Blocks()[0];
  EXPECT_EQ(Slot(b, instance::ThroughFloor), 1);
  EXPECT_EQ(Real(b, "image_xscale"), 2);
  EXPECT_EQ(Real(b, "depth"), -100002);
  EXPECT_EQ(Real(b, "sprite_index"), ListAt(cvx::Slot(rec, instance::MaskSpriteData), 0));
  CObjInstance* t = Tiles()[0];
  EXPECT_EQ(Slot(t, instance::ScrollX), 1);
  EXPECT_EQ(Slot(t, instance::SlowRate), 1);
  EXPECT_EQ(Num(cvx::Read(cvx::Slot(t, instance::WindTransAnimDump), 2)), 0.1);
  EXPECT_NE(Log().find("TileNum: 1"), std::string::npos);
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageReadTest, BackgroundRecordsOldAndNewAndOutOfRange) {
  StageBytes s = Head(4);
  // Version 4: 25 bytes, one scroll factor for both.
  s.U8(2).U8(0).U8(3).U8(1).U8(0).B32(-40).B32(12).U8(1).U8(0).B16(200).B16(100).B16(-100).B16(0).U16(30);
  s.U8(100).U16(800).U16(600).U8(255);
  CObjInstance* rec = Load(s);
  EXPECT_EQ(Slot(rec, instance::StageWidth), 800);
  const double back = ListAt(cvx::Slot(rec, instance::BackSpriteData), 0);
  EXPECT_EQ(Real(rec, "background_index", 3), back);
  EXPECT_EQ(Real(rec, "background_visible", 3), 1);
  EXPECT_EQ(Real(rec, "background_xscale", 3), 2);
  EXPECT_EQ(Real(rec, "background_hspeed", 3), -1);
  EXPECT_EQ(GlobalReal("background_offsetx", 3), -40);
  EXPECT_DOUBLE_EQ(GlobalReal("background_scrollx", 3), 0.3);
  EXPECT_DOUBLE_EQ(GlobalReal("background_scrolly", 3), 0.3);
  // Number 9 sets the room's layer 0 and entry 9 of the arrays.
  StageBytes n = Head(8);
  n.U8(2).U8(0).U8(9).U8(1).U8(0).B32(5).B32(6).U8(0).U8(0).B16(100).B16(100).B16(0).B16(0).U16(100).U16(50);
  n.U8(255);
  CObjInstance* rec2 = Load(n);
  EXPECT_EQ(Real(rec2, "background_index", 0), ListAt(cvx::Slot(rec2, instance::BackSpriteData), 0));
  EXPECT_EQ(Real(rec2, "background_visible", 0), 1);
  EXPECT_EQ(GlobalReal("background_offsetx", 9), 5);
  EXPECT_DOUBLE_EQ(GlobalReal("background_scrolly", 9), 0.5);
}

// A block naming a picture past its list (an emptied list, say) would take
// the first resource and lose its collision mask: the stage is refused.
TEST_F(GameStageReadTest, AnIndexPastTheListRefusesTheStage) {
  AnswerDialogs({"ok"});
  Load(Head(8).Element(0, 5, 0, 0, 0, 0, 100, 100, {0}).U8(255));
  EXPECT_TRUE(Blocks().empty());
  EXPECT_NE(Log().find("/data/Map/T/A.dat: a block names picture 5 of its sprite list, which holds 1"), std::string::npos)
      << Log();
  EXPECT_EQ(Failures(), "");
  // A background past the background list (an emptied list would make the
  // sky a strip of the first resource): refused, naming the list.
  AnswerDialogs({"ok"});
  Load(Head(8).U8(2).U8(7).U8(9).U8(1).U8(0).B32(5).B32(6).U8(0).U8(0).B16(100).B16(100).B16(0).B16(0).U16(100).U16(50)
           .U8(255));
  EXPECT_NE(Log().find("/data/Map/T/A.dat: a background names picture 7 of T/A_back.sprlist, which holds 6"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageReadTest, ParentsLinkAfterTheLastTileWithoutCyclesOrPositionsPastTheList) {
  auto tile = [](StageBytes& s, double parent) {
    std::vector<double> p(35, 0);
    p[4] = 100;
    p[30] = parent;
    s.Element(1, 0, 0, 0, 0, 0, 100, 100, p);
  };
  StageBytes s = Head(8);
  tile(s, 2);   // 0: parent later in the file
  tile(s, -1);  // 1: none
  tile(s, 1);   // 2
  tile(s, 9);   // 3: past the list
  tile(s, 5);   // 4 and 5 name each other
  tile(s, 4);
  s.U8(255);
  Load(s);
  auto t = Tiles();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(Slot(t[0], instance::ParentBlock), Real(t[2], "id"));
  EXPECT_EQ(Slot(t[1], instance::ParentBlock), -4);
  EXPECT_EQ(Slot(t[2], instance::ParentBlock), Real(t[1], "id"));
  EXPECT_EQ(Slot(t[3], instance::ParentBlock), -4);
  const bool cut4 = Slot(t[4], instance::ParentBlock) == -4, cut5 = Slot(t[5], instance::ParentBlock) == -4;
  EXPECT_TRUE(cut4 != cut5) << "exactly one link of the pair is cut";
  EXPECT_NE(Log().find("would be its own ancestor"), std::string::npos);
  EXPECT_NE(Log().find("TileNum: 6"), std::string::npos);
  EXPECT_TRUE(Running());
}

// A file cut before its end code is refused: the blocks read before the
// cut go with the room, never a stage built in part.
TEST_F(GameStageReadTest, AFileWithoutItsEndCodeIsRefused) {
  StageBytes s = Head(8).U8(100).U16(900).U16(700).Element(0, 0, 1, 2, 0, 0, 100, 100, {0});
  s.b.push_back(1);  // a tile record cut after its code
  s.b.push_back(0);
  AnswerDialogs({"ok"});
  Load(s);
  EXPECT_EQ(Tiles().size(), 0u);
  EXPECT_NE(Log().find("/data/Map/T/A.dat: it ends before its end code"), std::string::npos) << Log();
  EXPECT_EQ(Failures(), "");
  ASSERT_TRUE(Step(1));
  EXPECT_TRUE(Blocks().empty());
}

TEST_F(GameStageReadTest, AMissingStageSaysSoAndKeepsTheDefaults) {
  AnswerDialogs({"ok", "ok", "ok", "ok"});  // the three shared lists are missing too
  CObjInstance* rec = Instance_Find(int32_t(Num(Run(cvx_Script_loadMapData, me, "T/none.dat"))));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(Slot(rec, instance::StageWidth), 640);
  EXPECT_NE(Log().find("マップデータがみつかりません。"), std::string::npos) << Log();
  EXPECT_EQ(Failures(), "");
}

TEST_F(GameStageReadTest, AnUnknownCodeIsIllegalData) {
  Load(Head(8).U8(77).U8(255));
  EXPECT_NE(errors.find("Illegal Data."), std::string::npos) << errors;
}

}  // namespace

namespace {

// Emptying a sprite cache deletes its sprites: elements drawn with them take
// the "not found" picture, and one whose sprite went some other way still
// draws without harm.
TEST_F(GameStageReadTest, DeletedSpritesNeitherCrashNorLingerOnElements) {
  StageBytes s = StageBytes().U16(8);
  std::vector<double> props(35, 0);
  props[4] = 100;
  s.Element(1, 0, 10, 10, 0, 0, 100, 100, props).Element(1, 0, 50, 10, 0, 0, 100, 100, props).U8(255);
  WriteMap("T/A.dat", s.b);
  CObjInstance* rec = Instance_Find(int32_t(Num(Run(cvx_Script_loadMapData, me, "T/A.dat"))));
  ASSERT_NE(rec, nullptr);
  const double tile = ListAt(cvx::Slot(rec, instance::TileSpriteData), 0);
  ASSERT_EQ(Tiles().size(), 2u);
  // One element's sprite deleted behind the cache's back: drawing goes on.
  std::ofstream(MapFile("T/extra.png"), std::ios::binary) << ImageFile_Png(8, 8, Red);
  const double extra = Num(Call(vxf_sprite_add, MapFile("T/extra.png").c_str(), 1, 0, 0, 0, 0));
  ASSERT_TRUE(cvx::Truth(Call(vxf_sprite_exists, extra)));
  cvx::Var(Tiles()[1], vxv_sprite_index) = extra;
  Call(vxf_sprite_delete, extra);
  EXPECT_TRUE(Step(2)) << errors;
  // Through the cache: every element of that sprite is rebound first.
  CObjInstance* cache = First(object::objMapCache);
  Run(cvx_Script_cleanCache, me, cvx::Slot(cache, instance::TileSpriteKey), cvx::Slot(cache, instance::TileSpriteCache), 0, 2);
  EXPECT_FALSE(cvx::Truth(Call(vxf_sprite_exists, tile)));
  EXPECT_EQ(Real(Tiles()[0], "sprite_index"), sprite::sprNotFound);
  EXPECT_EQ(Real(Tiles()[0], "mask_index"), sprite::sprNotFound);
  EXPECT_NE(Log().find("CacheDelete:T/t.spr"), std::string::npos);
  EXPECT_TRUE(Step(2)) << errors;
  EXPECT_TRUE(Running());
}

}  // namespace

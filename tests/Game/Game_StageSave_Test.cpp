// Saving stages: the bytes of the stage file, the sprite list lines, the
// names beside the chosen file, values that do not fit their fields, and a
// save that is cancelled or cannot be written.
#include "Game/Game_StageFixture.h"

using namespace game;

namespace {

class GameStageSaveTest : public GameStageTest {
 protected:
  void SetUp() override {
    GameStageTest::SetUp();
    MakeStageFolder("16,32", "4,0,8");
    Mkdir("out");
  }
  // The stage T/A.dat with these bytes, opened in the editor.
  CObjInstance* Open(const StageBytes& s) {
    WriteMap("T/A.dat", s.b);
    cvx::Global(game::global::LoadMapData) = "T/A.dat";
    editor = Instance_Find(int32_t(cvx::Create(0, 0, object::objMapEditor)));
    record = Instance_Find(int32_t(Num(cvx::Slot(editor, instance::EditTarget))));
    return record;
  }
  // saveStageData as the editor, the dialog answered with the path.
  double Save(const std::string& answer) {
    AnswerDialogs({answer});
    return Num(Run(cvx_Script_saveStageData, editor));
  }
  static StageBytes Empty() {
    return std::move(StageBytes().U16(8).U8(100).U16(640).U16(480).U8(102).U16(0).U16(0).U16(0).U16(0).U8(103).U8(0).B16(0).B16(0));
  }
  CObjInstance* record = nullptr;
  CObjInstance* editor = nullptr;
};

TEST_F(GameStageSaveTest, AnEmptyStageIs23BytesAndEachStartMarkerFiveMore) {
  Open(Empty().U8(255));
  ASSERT_EQ(Save(Path("out/s.dat")), 1);
  const std::vector<uint8_t> bytes = ReadBytes(Path("out/s.dat"));
  EXPECT_EQ(bytes, Empty().U8(255).b);
  ASSERT_EQ(bytes.size(), 23u);
  EXPECT_EQ(bytes[18], 0x07);  // a wind of 0 is 2047
  EXPECT_EQ(bytes[19], 0xFF);
  EXPECT_EQ(Slot(editor, instance::SaveFlag), 0);
  cvx::Create(160, 170, object::objStartPosition);
  ASSERT_EQ(Save(Path("out/s.dat")), 1);
  EXPECT_EQ(ReadBytes(Path("out/s.dat")), Empty().U8(101).U16(160).U16(170).U8(255).b);
  // No temporary file is left beside it.
  EXPECT_FALSE(std::ifstream(Path("out/s.dat.saving")).good());
}

TEST_F(GameStageSaveTest, ListsAreNamedFromTheFirstDatAndWrittenLineByLine) {
  Open(Empty().U8(255));
  ASSERT_EQ(Save(Path("out/x.data.dat")), 1);
  EXPECT_EQ(ReadText(Path("out/xa.dat_mask.sprlist")), "16,32,T/m.spr\r\n");
  EXPECT_EQ(ReadText(Path("out/xa.dat_tile.sprlist")), "4,0,8,T/t.spr\r\n");
  EXPECT_EQ(ReadText(Path("out/xa.dat_back.sprlist")), "T/b.spr\r\n");
  EXPECT_TRUE(std::ifstream(Path("out/x.data.dat")).good());
}

TEST_F(GameStageSaveTest, ElementsRoundTripWithRoundedAnglesAndLayersKeptFromDepth) {
  std::vector<double> props(35, 0);
  for (int i = 0; i < 35; ++i) props[size_t(i)] = 10 + i;
  props[30] = 1;  // the second tile is the parent
  StageBytes s = Empty();
  s.Element(0, 0, 100, 200, -3, 0, 100, 100, {1});
  s.Element(1, 0, 5, 6, 2, 1250, 150, 100, props);
  props[30] = -1;
  s.Element(1, 0, 7, 8, 0, 0, 100, 100, props);
  s.U8(2).U8(0).U8(1).U8(1).U8(0).B32(-40).B32(12).U8(1).U8(0).B16(200).B16(100).B16(-100).B16(0).U16(30).U16(50);
  s.U8(255);
  Open(s);
  // The editor draws blocks in front: their depth says nothing of their layer.
  CObjInstance* block = Blocks()[0];
  cvx::Var(block, vxv_depth) = -100000000;
  ASSERT_EQ(Save(Path("out/r.dat")), 1);
  EXPECT_EQ(ReadBytes(Path("out/r.dat")), s.b);
  // Angles are kept in rounded hundredths, halves to even.
  cvx::Slot(block, instance::Angle) = 0.125;
  ASSERT_EQ(Save(Path("out/r.dat")), 1);
  std::vector<uint8_t> b = ReadBytes(Path("out/r.dat"));
  const size_t at = Empty().b.size() + 9;  // the block's angle
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at) + 4), StageBytes().B32(12).b);
  cvx::Slot(block, instance::Angle) = 0.375;
  ASSERT_EQ(Save(Path("out/r.dat")), 1);
  b = ReadBytes(Path("out/r.dat"));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at) + 4), StageBytes().B32(38).b);
}

TEST_F(GameStageSaveTest, WindAndBendRatesAreRoundedNotCutAndOutOfRangeValuesAreClamped) {
  std::vector<double> props(35, 0);
  props[4] = 100;
  Open(Empty().Element(1, 0, 5, 6, 0, 0, 100, 100, props).Element(0, 0, 10, 10, 0, 0, 100, 100, {0}).U8(255));
  cvx::Global(global::WindX) = 1.001;
  cvx::Global(global::WindY) = -0.0029;
  cvx::Slot(Tiles()[0], instance::ParentBendRate) = 1.001;
  cvx::Slot(Blocks()[0], instance::PosX) = -20;
  cvx::Slot(Blocks()[0], instance::PosY) = 70000;
  ASSERT_EQ(Save(Path("out/w.dat")), 1);
  const std::vector<uint8_t> b = ReadBytes(Path("out/w.dat"));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 18, b.begin() + 22), StageBytes().B16(1001).B16(-3).b);
  // The block comes first: x 0 and y 65535, each said on the debug console.
  const size_t x = 22 + 3;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(x), b.begin() + long(x) + 4), StageBytes().U16(0).U16(65535).b);
  EXPECT_NE(Log().find("x -20 does not fit its field; saved as 0"), std::string::npos) << Log();
  EXPECT_NE(Log().find("y 70000 does not fit its field; saved as 65535"), std::string::npos);
  // ParentBendRate, property 33 of the tile record after the block's 24 bytes.
  const size_t bend = 22 + 24 + 22 + 33 * 2;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(bend), b.begin() + long(bend) + 2), StageBytes().B16(1001).b);
}

TEST_F(GameStageSaveTest, ACancelledOrFailedSaveKeepsTheModifiedFlagAndTheOldFile) {
  Open(Empty().U8(255));
  CObjInstance* panel = Instance_Find(int32_t(cvx::Create(0, 0, object::objMapSpriteList)));
  cvx::Slot(panel, instance::IsChangeImageList) = 1;
  EXPECT_EQ(Save("<cancel>"), 0);
  EXPECT_EQ(Slot(editor, instance::SaveFlag), 1);
  EXPECT_EQ(Slot(panel, instance::IsChangeImageList), 1);  // the lists on disk are the old ones
  // A folder that is not there: nothing written, said in a message.
  AnswerDialogs({Path("none/s.dat"), "ok"});
  EXPECT_EQ(Num(Run(cvx_Script_saveStageData, editor)), 0);
  EXPECT_EQ(Slot(editor, instance::SaveFlag), 1);
  EXPECT_NE(Log().find("ステージデータを保存できませんでした。"), std::string::npos) << Log();
  EXPECT_EQ(Slot(panel, instance::IsChangeImageList), 1);
  // Another file leaves the image lists beside the loaded stage as they
  // were; the loaded file itself brings them up to date.
  EXPECT_EQ(Save(Path("out/s.dat")), 1);
  EXPECT_EQ(Slot(panel, instance::IsChangeImageList), 1);
  EXPECT_EQ(Save(MapFile("T/A.dat")), 1);
  EXPECT_EQ(Slot(panel, instance::IsChangeImageList), 0);
  EXPECT_EQ(Failures(), "");
}

}  // namespace

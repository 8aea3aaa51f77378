// The game's built data file: every resource the game's scripts address by
// number lies at its index, with the sizes, origins and flags they rely on;
// the rooms come in their order; the editor font holds every character of
// the game's captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

class GameData {
 public:
  explicit GameData(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (m_bytes.size() < 8 || std::memcmp(m_bytes.data(), "FORM", 4) != 0) return;
    for (uint32_t at = 8; at + 8 <= m_bytes.size();) {
      std::string tag(reinterpret_cast<const char*>(&m_bytes[at]), 4);
      uint32_t size = U32(at + 4);
      m_chunks[tag] = at + 8;
      at += 8 + size;
    }
  }
  bool Loaded() const { return !m_chunks.empty(); }
  uint32_t U32(uint32_t at) const {
    uint32_t v = 0;
    if (at + 4 <= m_bytes.size()) std::memcpy(&v, &m_bytes[at], 4);
    return v;
  }
  int32_t S32(uint32_t at) const { return int32_t(U32(at)); }
  std::string Text(uint32_t at) const { return at && at < m_bytes.size() ? reinterpret_cast<const char*>(&m_bytes[at]) : ""; }
  // Entry offset of resource index of a resource chunk; 0 when none.
  uint32_t Entry(const std::string& tag, int index) const {
    auto it = m_chunks.find(tag);
    if (it == m_chunks.end() || index < 0 || uint32_t(index) >= U32(it->second)) return 0;
    return U32(it->second + 4 + 4 * uint32_t(index));
  }
  int Count(const std::string& tag) const {
    auto it = m_chunks.find(tag);
    return it == m_chunks.end() ? 0 : int(U32(it->second));
  }
  std::string Name(const std::string& tag, int index) const {
    uint32_t e = Entry(tag, index);
    return e ? Text(U32(e)) : "";
  }
  uint32_t Chunk(const std::string& tag) const {
    auto it = m_chunks.find(tag);
    return it == m_chunks.end() ? 0 : it->second;
  }

 private:
  std::vector<uint8_t> m_bytes;
  std::map<std::string, uint32_t> m_chunks;
};

class GameDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_data = new GameData(VX_GAME_DATA_PATH); }
  static void TearDownTestSuite() { delete s_data; }
  static GameData* s_data;
};
GameData* GameDataTest::s_data = nullptr;

TEST_F(GameDataTest, ResourcesLieAtTheIndicesTheScriptsUse) {
  ASSERT_TRUE(s_data->Loaded());
  const struct {
    const char* tag;
    int index;
    const char* name;
  } kFixed[] = {
      {"OBJT", 0, "objDollCache"},         {"OBJT", 1, "objDollData"},          {"OBJT", 2, "objDoll"},
      {"OBJT", 3, "objParts"},             {"OBJT", 4, "objRagDollPoint"},      {"OBJT", 5, "objControllerBase"},
      {"OBJT", 8, "objWind"},              {"OBJT", 9, "objParticleEmitter"},   {"OBJT", 10, "objMapCache"},
      {"OBJT", 11, "objMapData"},          {"OBJT", 13, "objStartPosition"},    {"OBJT", 14, "objDollEditor"},
      {"OBJT", 15, "objMotionPartsInfo"},  {"OBJT", 16, "objKeyFrameBar"},      {"OBJT", 17, "objPartsList"},
      {"OBJT", 18, "objDollSpriteList"},   {"OBJT", 19, "objMapEditor"},        {"OBJT", 20, "objMapSpriteList"},
      {"OBJT", 21, "objMapDetailWindow"},  {"OBJT", 22, "objMapRoomInfo"},      {"OBJT", 23, "objMouse"},
      {"OBJT", 24, "objInit"},             {"OBJT", 25, "objCamera"},           {"OBJT", 26, "objSoundManager"},
      {"OBJT", 27, "objWindManager"},      {"OBJT", 28, "objGameOver"},         {"OBJT", 29, "objRadar"},
      {"OBJT", 30, "objProcessMeter"},     {"OBJT", 31, "objRectDrawer"},       {"OBJT", 32, "objLoadProgress"},
      {"OBJT", 35, "objUIElement"},        {"OBJT", 36, "objBlockBase"},        {"OBJT", 37, "objBlock"},
      {"OBJT", 38, "objTile"},             {"OBJT", 39, "objWindow"},           {"OBJT", 40, "objInputBox"},
      {"OBJT", 41, "objCheckBox"},         {"OBJT", 42, "objButton"},           {"OBJT", 43, "objLabel"},
      {"OBJT", 44, "objImage"},            {"OBJT", 47, "objGrassDrawer"},      {"OBJT", 48, "objVarnuTitle"},
      {"OBJT", 49, "objVarnuMainPrepare"}, {"OBJT", 50, "objEnemyGenerator"},   {"OBJT", 51, "objDollShadow"},
      {"OBJT", 52, "objNemMagicCircle"},   {"OBJT", 53, "objNemLaser"},         {"OBJT", 54, "objNemMagicBullet"},
      {"OBJT", 55, "objNemController"},    {"OBJT", 56, "objDiruvadController"}, {"OBJT", 57, "objSokusiWana"},
      {"OBJT", 58, "objTestEnemy"},        {"SPRT", 0, "sprNULL"},              {"SPRT", 3, "sprWhite"},
      {"SPRT", 4, "sprNotFound"},          {"SPRT", 5, "sprMapSpriteBack"},     {"SPRT", 7, "sprRotateCenter"},
      {"SPRT", 8, "sprMapEditorHelp"},     {"SPRT", 9, "sprParticleLight"},     {"SPRT", 13, "sprFluid"},
      {"SPRT", 14, "sprSlash"},            {"SPRT", 18, "sprMask"},             {"BGND", 0, "bgNotFound"},
      {"SOND", 1, "sndFluidCrash"},        {"SOND", 2, "sndHeavyPunch00"},      {"SOND", 3, "sndHeavyPunch01"},
      {"SOND", 4, "sndHeavyPunch02"},      {"SOND", 5, "sndStep00"},            {"SOND", 7, "sndSwing01"},
      {"SOND", 8, "sndSwing02"},           {"SOND", 9, "sndSwing03"},           {"SOND", 10, "sndSwing04"},
      {"SOND", 11, "sndNemBeam"},          {"SOND", 12, "sndNemCanon"},         {"FONT", 0, "EditorUI"},
      {"FONT", 1, "SystemFont"},           {"SHDR", 0, "shPassThrough"},        {"SHDR", 1, "shMultiTexture"},
      {"SHDR", 2, "shSilhouette"},         {"ROOM", 0, "rmInit"},               {"ROOM", 1, "rmStageSetup"},
      {"ROOM", 2, "rmStageMain"},          {"ROOM", 3, "rmDollEditor"},         {"ROOM", 4, "rmStageEditor"},
  };
  for (const auto& f : kFixed) EXPECT_EQ(s_data->Name(f.tag, f.index), f.name) << f.tag << " " << f.index;
  EXPECT_EQ(s_data->Count("OBJT"), 59);
  EXPECT_EQ(s_data->Count("ROOM"), 5);
}

TEST_F(GameDataTest, ObjectsCarryTheirFlagsParentsAndDepths) {
  ASSERT_TRUE(s_data->Loaded());
  enum { SOLID = 1, VISIBLE = 2, PERSISTENT = 4 };
  const struct {
    int index;
    uint32_t flags;
    int depth, parent;
  } kObjects[] = {
      {0, VISIBLE | PERSISTENT, 0, -1}, {1, PERSISTENT, 0, -1},        {4, 0, -100, -1},
      {23, VISIBLE | PERSISTENT, 0, -1}, {24, VISIBLE, 0, -1},          {25, VISIBLE, -10000000, -1},
      {27, 0, -100000, -1},             {32, PERSISTENT, 0, -1},        {37, SOLID, -100000000, 36},
      {38, VISIBLE, -10000000, 36},     {43, VISIBLE, 0, 35},           {48, VISIBLE, 1000, -1},
      {55, VISIBLE, 0, 5},              {57, VISIBLE, 0, 5},            {58, 0, 0, -1},
  };
  for (const auto& o : kObjects) {
    uint32_t e = s_data->Entry("OBJT", o.index);
    ASSERT_NE(e, 0u) << o.index;
    EXPECT_EQ(s_data->U32(e + 8), o.flags) << o.index;
    EXPECT_EQ(s_data->S32(e + 12), o.depth) << o.index;
    EXPECT_EQ(s_data->S32(e + 16), o.parent) << o.index;
  }
  // The shadow draws sprDollShadow and collides with sprShadow.
  uint32_t shadow = s_data->Entry("OBJT", 51);
  EXPECT_EQ(s_data->Name("SPRT", s_data->S32(shadow + 4)), "sprDollShadow");
  EXPECT_EQ(s_data->Name("SPRT", s_data->S32(shadow + 20)), "sprShadow");
}

TEST_F(GameDataTest, SpritesHaveTheirSizesOriginsAndFrames) {
  ASSERT_TRUE(s_data->Loaded());
  const struct {
    const char* name;
    int width, height, originX, originY, frames;
  } kSprites[] = {
      {"sprNULL", 1, 1, 0, 0, 1},          {"sprRotateCenter", 9, 9, 4, 4, 1},     {"sprParticleLight", 96, 96, 48, 48, 1},
      {"sprFluid", 32, 32, 16, 16, 1},     {"sprBlock", 32, 32, 0, 0, 1},          {"sprSmoke", 78, 76, 41, 46, 10},
      {"sprGrass", 100, 148, 17, 138, 6},  {"sprVarnuTitleBack", 16, 376, 0, 0, 1}, {"sprVarnuTitle", 873, 376, 436, 188, 1},
      {"sprVarnuPressStart", 741, 147, 370, 73, 1}, {"sprMeter", 490, 93, 0, 0, 1}, {"sprMeterHP", 325, 24, 0, 0, 1},
      {"sprMeterMP", 337, 12, 0, 0, 1},    {"sprDollShadow", 34, 11, 17, 5, 1},    {"sprMouse", 17, 17, 8, 8, 1},
      {"sprMapEditorHelp", 534, 320, 0, 0, 1}, {"sprNemMagicCircle", 173, 175, 86, 87, 30},
      {"sprNemMagicLine", 89, 53, 19, 28, 4}, {"sprNemLaser", 32, 122, 0, 61, 2}, {"sprGradation", 4, 96, 0, 96, 1},
      {"sprEnemyCreator", 32, 32, 16, 16, 1},
  };
  std::map<std::string, uint32_t> byName;
  for (int i = 0; i < s_data->Count("SPRT"); i++) byName[s_data->Name("SPRT", i)] = s_data->Entry("SPRT", i);
  for (const auto& s : kSprites) {
    ASSERT_TRUE(byName.count(s.name)) << s.name;
    uint32_t e = byName[s.name];
    EXPECT_EQ(s_data->S32(e + 4), s.width) << s.name;
    EXPECT_EQ(s_data->S32(e + 8), s.height) << s.name;
    EXPECT_EQ(s_data->S32(e + 48), s.originX) << s.name;
    EXPECT_EQ(s_data->S32(e + 52), s.originY) << s.name;
    EXPECT_EQ(s_data->S32(e + 56), s.frames) << s.name;
  }
  // The droplet and the mouse collide through a box of a pixel or three.
  uint32_t fluid = byName["sprFluid"], mouse = byName["sprMouse"];
  EXPECT_EQ(s_data->S32(fluid + 12), 16);
  EXPECT_EQ(s_data->S32(fluid + 16), 16);
  EXPECT_EQ(s_data->S32(mouse + 12), 7);
  EXPECT_EQ(s_data->S32(mouse + 16), 9);
  EXPECT_EQ(s_data->U32(byName["sprBlock"] + 44), 1u);  // precise
}

TEST_F(GameDataTest, RoomsComeInOrderWithTheirSizesColoursAndInstances) {
  ASSERT_TRUE(s_data->Loaded());
  uint32_t gen = s_data->Chunk("GEN8");
  ASSERT_EQ(s_data->U32(gen + 124), 5u);
  for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(s_data->U32(gen + 128 + 4 * i), i);
  const struct {
    int width, height;
    uint32_t colour, views, instances;
  } kRooms[] = {
      {1280, 720, 0, 1, 1}, {1024, 720, 0, 0, 1}, {1280, 720, 0x4C4C4C, 1, 6}, {1280, 720, 0x705954, 1, 6},
      {3000, 1280, 0xE8CDCA, 1, 4},
  };
  for (int i = 0; i < 5; i++) {
    uint32_t e = s_data->Entry("ROOM", i);
    EXPECT_EQ(s_data->S32(e + 8), kRooms[i].width) << i;
    EXPECT_EQ(s_data->S32(e + 12), kRooms[i].height) << i;
    EXPECT_EQ(s_data->S32(e + 16), 30) << i;
    EXPECT_EQ(s_data->U32(e + 24), kRooms[i].colour) << i;
    EXPECT_EQ(s_data->U32(e + 36) & 1, kRooms[i].views) << i;
    uint32_t list = s_data->U32(e + 48);
    EXPECT_EQ(list ? s_data->U32(list) : 0, kRooms[i].instances) << i;
  }
  // rmInit holds objInit alone.
  uint32_t list = s_data->U32(s_data->Entry("ROOM", 0) + 48);
  EXPECT_EQ(s_data->S32(list + 4 + 8), 24);  // records of x, y, object, id, code
}

TEST_F(GameDataTest, TheEditorFontHoldsEveryCaptionCharacter) {
  ASSERT_TRUE(s_data->Loaded());
  uint32_t font = s_data->Entry("FONT", 0);
  ASSERT_NE(font, 0u);
  const int glyphs = s_data->S32(font + 40);
  std::vector<uint16_t> codes;
  for (int g = 0; g < glyphs; g++) codes.push_back(uint16_t(s_data->U32(s_data->U32(font + 44 + 4 * uint32_t(g))) & 0xFFFF));
  std::ifstream f(VX_TEST_SOURCE_DIR "/../game/content/captions.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  int checked = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = uint8_t(text[i]);
    int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    if (more) c &= more == 1 ? 0x1F : 0x0F;
    for (int k = 1; k <= more; k++) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
    i += size_t(more) + 1;
    if (c == '\n') continue;
    EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), uint16_t(c))) << "U+" << std::hex << c;
    checked++;
  }
  EXPECT_GT(checked, 100);
  for (uint16_t c = 32; c < 127; c++) EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), c)) << c;
}

}  // namespace

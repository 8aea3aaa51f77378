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

// Reads the data file whole into memory and finds its way by offsets. The file is a FORM
// container: tagged chunks one after another, where a resource chunk opens with a count and a
// table of entry offsets. Offsets stored in the file count from its first byte, not from the
// chunk, so the tests can pass them straight back to U32, S32 and Text.
class GameData {
 public:
  explicit GameData(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // A file that is missing, too short or of another kind leaves m_chunks empty, which is what
    // Loaded reports to the tests.
    if (m_bytes.size() < 8 || std::memcmp(m_bytes.data(), "FORM", 4) != 0) return;
    // The walk starts past FORM and its size word. Each chunk is a four-byte tag, a four-byte size
    // and that many bytes: one at 8 with size 100 has its contents at 16, and the next chunk
    // starts at 116.
    for (uint32_t at = 8; at + 8 <= m_bytes.size();) {
      std::string tag(reinterpret_cast<const char*>(&m_bytes[at]), 4);
      uint32_t size = U32(at + 4);
      // Keeps the offset of the contents, past the tag and size, so field offsets in the tests
      // count from there.
      m_chunks[tag] = at + 8;
      at += 8 + size;
    }
  }
  bool Loaded() const { return !m_chunks.empty(); }
  // Copies the bytes, as the offset need not be aligned for a uint32_t, and takes them in the
  // host's byte order. A word cut off by the end of the file reads as 0, so a short file shows up
  // as a failed expectation.
  uint32_t U32(uint32_t at) const {
    uint32_t v = 0;
    if (at + 4 <= m_bytes.size()) std::memcpy(&v, &m_bytes[at], 4);
    return v;
  }
  int32_t S32(uint32_t at) const { return int32_t(U32(at)); }
  // Offset 0 stands for no text, since the file begins with its FORM tag. Otherwise the text runs
  // to the first zero byte.
  std::string Text(uint32_t at) const { return at && at < m_bytes.size() ? reinterpret_cast<const char*>(&m_bytes[at]) : ""; }
  // Entry offset of resource index of a resource chunk; 0 when none.
  uint32_t Entry(const std::string& tag, int index) const {
    // The count is the chunk's first word and the table follows it, so index 2 is read 12 bytes
    // into the contents. The negative check comes before the cast, which would turn -1 into a huge
    // index; a sprite field holding -1 thus finds no entry.
    auto it = m_chunks.find(tag);
    if (it == m_chunks.end() || index < 0 || uint32_t(index) >= U32(it->second)) return 0;
    return U32(it->second + 4 + 4 * uint32_t(index));
  }
  // A missing chunk counts as an empty one, so loops over it do nothing.
  int Count(const std::string& tag) const {
    auto it = m_chunks.find(tag);
    return it == m_chunks.end() ? 0 : int(U32(it->second));
  }
  // An entry's first word is the offset of its name. With no entry the name is empty, which
  // matches none of the expected names.
  std::string Name(const std::string& tag, int index) const {
    uint32_t e = Entry(tag, index);
    return e ? Text(U32(e)) : "";
  }
  // For chunks such as GEN8 that are read by fixed field offsets rather than through an entry
  // table.
  uint32_t Chunk(const std::string& tag) const {
    auto it = m_chunks.find(tag);
    return it == m_chunks.end() ? 0 : it->second;
  }

 private:
  std::vector<uint8_t> m_bytes;
  // Chunk tag to the offset of its contents; were a tag to appear twice, the later chunk would
  // replace the earlier.
  std::map<std::string, uint32_t> m_chunks;
};

// Loads the file once for the whole suite. The tests share s_data and read it through const
// methods, so their order does not matter.
class GameDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_data = new GameData(VX_GAME_DATA_PATH); }
  static void TearDownTestSuite() { delete s_data; }
  static GameData* s_data;
};
GameData* GameDataTest::s_data = nullptr;

TEST_F(GameDataTest, ResourcesLieAtTheIndicesTheScriptsUse) {
  ASSERT_TRUE(s_data->Loaded());
  // Pins index to name, so a resource inserted or removed in the middle shifts the later ones and
  // fails here. Indices left out, such as objects 6, 7 and 12, are not checked by name.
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
  // The last object listed is 58, so a count of 59 also rules out objects added after it.
  EXPECT_EQ(s_data->Count("OBJT"), 59);
  EXPECT_EQ(s_data->Count("ROOM"), 5);
}

TEST_F(GameDataTest, ObjectsCarryTheirFlagsParentsAndDepths) {
  ASSERT_TRUE(s_data->Loaded());
  // Bits of the flags word. The whole word is compared, so VISIBLE | PERSISTENT must read exactly
  // 6 and an extra bit fails.
  enum { SOLID = 1, VISIBLE = 2, PERSISTENT = 4 };
  // Parents are object indices from the same file: 36 is objBlockBase for the block and the tile,
  // 35 is objUIElement for the label, and 5 is objControllerBase for the two controllers.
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
    // Stops the test here, because with entry 0 the reads below would take their fields from the
    // start of the file.
    ASSERT_NE(e, 0u) << o.index;
    EXPECT_EQ(s_data->U32(e + 8), o.flags) << o.index;
    // Depth and parent are read signed, as both hold negative values.
    EXPECT_EQ(s_data->S32(e + 12), o.depth) << o.index;
    EXPECT_EQ(s_data->S32(e + 16), o.parent) << o.index;
  }
  // The shadow draws sprDollShadow and collides with sprShadow.
  uint32_t shadow = s_data->Entry("OBJT", 51);
  // An object's words at 4 and 20 hold sprite indices, not offsets, so Name has to look them up in
  // SPRT.
  EXPECT_EQ(s_data->Name("SPRT", s_data->S32(shadow + 4)), "sprDollShadow");
  EXPECT_EQ(s_data->Name("SPRT", s_data->S32(shadow + 20)), "sprShadow");
}

TEST_F(GameDataTest, SpritesHaveTheirSizesOriginsAndFrames) {
  ASSERT_TRUE(s_data->Loaded());
  // These sprites are found by name, so the table stays valid if their indices move. Centred
  // origins are the halved size rounded down: 173 by 175 gives 86, 87. Others sit elsewhere on
  // purpose of their drawing, such as sprGradation, whose origin y of 96 equals its height and
  // lies on its bottom edge.
  const struct {
    const char* name;
    int width, height, originX, originY, frames;
  } kSprites[] = {
      {.name = "sprNULL", .width = 1, .height = 1, .originX = 0, .originY = 0, .frames = 1},          {.name = "sprRotateCenter", .width = 9, .height = 9, .originX = 4,
                                            .originY = 4, .frames = 1},     {.name = "sprParticleLight",
                                                                                    .width = 96, .height = 96,
                                                                                    .originX = 48, .originY = 48,
                                                                                    .frames = 1},
      {.name = "sprFluid", .width = 32, .height = 32, .originX = 16, .originY = 16, .frames = 1},     {.name = "sprBlock", .width = 32, .height = 32, .originX = 0, .originY = 0,
                                            .frames = 1},          {.name = "sprSmoke", .width = 78,
                                                                                    .height = 76, .originX = 41,
                                                                                    .originY = 46, .frames = 10},
      {.name = "sprGrass", .width = 100, .height = 148, .originX = 17, .originY = 138, .frames = 6},  {.name = "sprVarnuTitleBack", .width = 16, .height = 376, .originX = 0,
                                            .originY = 0, .frames = 1}, {.name = "sprVarnuTitle",
                                                                                     .width = 873, .height = 376,
                                                                                     .originX = 436, .originY = 188,
                                                                                     .frames = 1},
      {.name = "sprVarnuPressStart", .width = 741, .height = 147, .originX = 370, .originY = 73, .frames = 1}, {.name = "sprMeter", .width = 490, .height = 93, .originX = 0,
                                                     .originY = 0, .frames = 1}, {.name = "sprMeterHP",
                                                                                     .width = 325, .height = 24,
                                                                                     .originX = 0, .originY = 0,
                                                                                     .frames = 1},
      {.name = "sprMeterMP", .width = 337, .height = 12, .originX = 0, .originY = 0, .frames = 1},    {.name = "sprDollShadow", .width = 34, .height = 11, .originX = 17,
                                            .originY = 5, .frames = 1},    {.name = "sprMouse", .width = 17,
                                                                                    .height = 17, .originX = 8,
                                                                                    .originY = 8, .frames = 1},
      {.name = "sprMapEditorHelp", .width = 534, .height = 320, .originX = 0, .originY = 0, .frames = 1}, {.name = "sprNemMagicCircle", .width = 173, .height = 175,
                                                .originX = 86, .originY = 87, .frames = 30},
      {.name = "sprNemMagicLine", .width = 89, .height = 53, .originX = 19, .originY = 28, .frames = 4}, {.name = "sprNemLaser", .width = 32, .height = 122, .originX = 0,
                                               .originY = 61, .frames = 2}, {.name = "sprGradation", .width = 4,
                                                                                   .height = 96, .originX = 0,
                                                                                   .originY = 96, .frames = 1},
      {.name = "sprEnemyCreator", .width = 32, .height = 32, .originX = 16, .originY = 16, .frames = 1},
  };
  // Name to entry offset; of two sprites with one name, the later index is kept.
  std::map<std::string, uint32_t> byName;
  for (int i = 0; i < s_data->Count("SPRT"); i++) byName[s_data->Name("SPRT", i)] = s_data->Entry("SPRT", i);
  for (const auto& s : kSprites) {
    // Must come before the lookup by operator[], which would insert a missing name with offset 0
    // and let the checks read the file's header.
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
  // The words at 12 and 16 are the first and last pixel of the box along one axis, both included:
  // 16 to 16 is one pixel, and the mouse's 7 to 9 is three, centred on its origin at 8. The names
  // used here are all in kSprites, so the loop above has already proved them present.
  EXPECT_EQ(s_data->S32(fluid + 12), 16);
  EXPECT_EQ(s_data->S32(fluid + 16), 16);
  EXPECT_EQ(s_data->S32(mouse + 12), 7);
  EXPECT_EQ(s_data->S32(mouse + 16), 9);
  EXPECT_EQ(s_data->U32(byName["sprBlock"] + 44), 1u);  // precise
}

TEST_F(GameDataTest, RoomsComeInOrderWithTheirSizesColoursAndInstances) {
  ASSERT_TRUE(s_data->Loaded());
  uint32_t gen = s_data->Chunk("GEN8");
  // The room order is a count at 124 followed by that many room indices from 128 on. Each position
  // must hold its own number, so the order in play equals the order of the ROOM chunk.
  ASSERT_EQ(s_data->U32(gen + 124), 5u);
  for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(s_data->U32(gen + 128 + 4 * i), i);
  // Indexed by room number, so the rows must stay in the order rmInit, rmStageSetup, rmStageMain,
  // rmDollEditor, rmStageEditor. The third row's 0x4C4C4C is the value the effect tests use as
  // kStageColour, 5000268.
  const struct {
    int width, height;
    uint32_t colour, views, instances;
  } kRooms[] = {
      {.width = 1280, .height = 720, .colour = 0, .views = 1, .instances = 1}, {.width = 1024, .height = 720, .colour = 0, .views = 0, .instances = 1}, {.width = 1280, .height = 720, .colour = 0x4C4C4C, .views = 1,
                                                   .instances = 6}, {.width = 1280, .height = 720,
                                                                                .colour = 0x705954, .views = 1,
                                                                                .instances = 6},
      {.width = 3000, .height = 1280, .colour = 0xE8CDCA, .views = 1, .instances = 4},
  };
  for (int i = 0; i < 5; i++) {
    uint32_t e = s_data->Entry("ROOM", i);
    EXPECT_EQ(s_data->S32(e + 8), kRooms[i].width) << i;
    EXPECT_EQ(s_data->S32(e + 12), kRooms[i].height) << i;
    EXPECT_EQ(s_data->S32(e + 16), 30) << i;
    EXPECT_EQ(s_data->U32(e + 24), kRooms[i].colour) << i;
    // Compares the lowest bit alone; the other bits of this word may be set without failing the
    // test.
    EXPECT_EQ(s_data->U32(e + 36) & 1, kRooms[i].views) << i;
    uint32_t list = s_data->U32(e + 48);
    // The list begins with its count. Offset 0 means the room has no list and counts as no
    // instances.
    EXPECT_EQ(list ? s_data->U32(list) : 0, kRooms[i].instances) << i;
  }
  // rmInit holds objInit alone.
  uint32_t list = s_data->U32(s_data->Entry("ROOM", 0) + 48);
  // The records follow the count directly, so the first begins at list + 4 and its object, the
  // third word, lies 8 further on. Object 24 is objInit, and the loop above has shown that the
  // room holds one instance.
  EXPECT_EQ(s_data->S32(list + 4 + 8), 24);  // records of x, y, object, id, code
}

TEST_F(GameDataTest, TheEditorFontHoldsEveryCaptionCharacter) {
  ASSERT_TRUE(s_data->Loaded());
  uint32_t font = s_data->Entry("FONT", 0);
  ASSERT_NE(font, 0u);
  const int glyphs = s_data->S32(font + 40);
  std::vector<uint16_t> codes;
  // The glyph offsets follow the glyph count. A glyph's character code is the low half of its
  // first word, so the upper half is masked off.
  for (int g = 0; g < glyphs; g++) codes.push_back(uint16_t(s_data->U32(s_data->U32(font + 44 + 4 * uint32_t(g))) & 0xFFFF));
  std::ifstream f(VX_TEST_SOURCE_DIR "/../game/content/captions.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Without this, a captions file that cannot be opened would give no characters to look up.
  ASSERT_FALSE(text.empty());
  int checked = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = uint8_t(text[i]);
    // Decodes UTF-8 by its lead byte: below 0x80 a character is one byte, below 0xE0 two,
    // otherwise three. The lead's marker bits are masked off and each following byte adds six
    // bits: E3 81 82 gives 3, then 0xC1, then 0x3042. Captions must keep to characters of at most
    // three bytes, which also fit the 16-bit glyph codes.
    int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    if (more) c &= more == 1 ? 0x1F : 0x0F;
    for (int k = 1; k <= more; k++) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3F);
    i += size_t(more) + 1;
    // Line feeds separate the captions and need no glyph. Other control characters are looked up
    // like any character, so the captions file needs plain line feeds.
    if (c == '\n') continue;
    // The binary search relies on the glyphs being stored in ascending order of code; a font
    // holding every character but out of order can fail here too.
    EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), uint16_t(c))) << "U+" << std::hex << c;
    checked++;
  }
  // Guards against a captions file that has shrunk to almost nothing. Repeated characters count
  // each time.
  EXPECT_GT(checked, 100);
  // Printable ASCII, from the space at 32 to the tilde at 126, must be there whether or not a
  // caption uses it.
  for (uint16_t c = 32; c < 127; c++) EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), c)) << c;
}

}  // namespace

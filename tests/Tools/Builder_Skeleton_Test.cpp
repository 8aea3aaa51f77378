// Skeleton sprites in the game description: the builder writes the named
// JSON, atlas and page image as a type-2 sprite's data.
#include <gtest/gtest.h>

#include <cstring>

#include "Builder/Builder_Json.h"
#include "Skeleton/Skeleton_TestSupport.h"
#include "Sprite/Sprite_Skeleton.h"

namespace {

// Copies four bytes out in the machine's own byte order, which works at any alignment. The caller
// must have checked that they lie inside the data.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

const std::string kFolder = std::string(VX_TEST_SOURCE_DIR) + "/Sprite/data/";

}  // namespace

TEST(BuilderSkeleton, TheDescriptionNamesTheSkeletonsFiles) {
  const char* json = R"({"sprites": [{"name": "sprStickman",
      "skeleton": {"json": "stickman.json", "atlas": "stickman.atlas", "image": "stickman.png"}}]})";
  vxbuilder::GameDef g;
  std::vector<std::string> inputs;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_ReadJsonText(json, kFolder, &g, &inputs, &error)) << error;
  ASSERT_EQ(g.sprites.size(), 1u);
  // Sprite slots are optional values, since a description may leave one empty, hence the
  // dereference.
  const vxbuilder::SpriteDef& s = *g.sprites[0];
  EXPECT_EQ(s.typeWord, 2);
  EXPECT_TRUE(s.frames.empty());
  const std::string text = SkeletonTest_File("stickman.json"), atlas = SkeletonTest_File("stickman.atlas"),
                    png = SkeletonTest_File("stickman.png");
  const std::vector<uint8_t>& d = s.typedData;
  // The data is five 4-byte words, 20 bytes, then the JSON, the atlas and the image with nothing
  // between them. The first three words are the lengths in that order, so each part's start
  // follows from the ones before it. This is an ASSERT because the reads below rely on the size.
  ASSERT_EQ(d.size(), 20 + text.size() + atlas.size() + png.size());
  EXPECT_EQ(Word(d, 0), text.size());
  EXPECT_EQ(Word(d, 4), atlas.size());
  EXPECT_EQ(Word(d, 8), png.size());
  EXPECT_EQ(Word(d, 12), 64u);
  EXPECT_EQ(Word(d, 16), 32u);
  // The texts are stored scrambled and come back whole; the image as it is.
  std::vector<uint8_t> stored(d.begin() + 20, d.begin() + 20 + long(text.size()));
  EXPECT_NE(std::string(stored.begin(), stored.end()), text);
  // Scrambling is its own inverse: a second run over the stored bytes restores the text.
  Skeleton_Scramble(stored.data(), stored.size());
  EXPECT_EQ(std::string(stored.begin(), stored.end()), text);
  std::vector<uint8_t> storedAtlas(d.begin() + 20 + long(text.size()), d.begin() + 20 + long(text.size() + atlas.size()));
  // The atlas is restored from its own first byte, apart from the JSON before it, so the two texts
  // are scrambled separately.
  Skeleton_Scramble(storedAtlas.data(), storedAtlas.size());
  EXPECT_EQ(std::string(storedAtlas.begin(), storedAtlas.end()), atlas);
  EXPECT_EQ(std::string(d.end() - long(png.size()), d.end()), png);
  // The reader lists each file it used: the JSON, the atlas and the image.
  EXPECT_EQ(inputs.size(), 3u);

  // In turn: an atlas given as the page image, a JSON file that does not exist, and a sprite with
  // both frames and a skeleton.
  for (const char* bad : {
           R"({"sprites": [{"name": "s", "skeleton": {"json": "stickman.json", "atlas": "stickman.atlas", "image": "stickman.atlas"}}]})",
           R"({"sprites": [{"name": "s", "skeleton": {"json": "gone.json", "atlas": "stickman.atlas", "image": "stickman.png"}}]})",
           R"({"sprites": [{"name": "s", "frames": ["stickman.png"], "skeleton": {"json": "stickman.json", "atlas": "stickman.atlas", "image": "stickman.png"}}]})",
       }) {
    vxbuilder::GameDef b;
    // Cleared so that a message left by the case before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(vxbuilder::Builder_ReadJsonText(bad, kFolder, &b, &inputs, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

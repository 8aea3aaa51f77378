#pragma once
// Builder-made games loaded the way the runner loads them (checks, then the
// chunk dispatcher), and sprites with masks and bitmaps made in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"

class CSprite;

// A game with a header and nothing else; tests add their resources.
vxbuilder::GameDef SpriteTest_Game();
// A w x h image of one colour (bytes red, green, blue, alpha in rgba order of
// the word: 0xAABBGGRR).
vxbuilder::Image SpriteTest_Image(int w, int h, uint32_t rgba);

// The bytes of a game; empty (with a test failure) when the builder refuses.
std::vector<uint8_t> SpriteTest_Build(const vxbuilder::GameDef& game);

// Takes the bytes as the loaded data file and reads every chunk. Frees the
// tables, the pages and the image when it goes.
class LoadedGame {
 public:
  // path: the data file's path as loading records it (its folder is the
  // game's folder).
  explicit LoadedGame(const std::vector<uint8_t>& bytes, const char* path = "test.win");
  explicit LoadedGame(const vxbuilder::GameDef& game) : LoadedGame(SpriteTest_Build(game)) {}
  ~LoadedGame();
  LoadedGame(const LoadedGame&) = delete;
  LoadedGame& operator=(const LoadedGame&) = delete;
  bool ok = false;
  std::string error;
};

// The offset of entry i of a resource chunk in a built file.
uint32_t SpriteTest_Entry(const std::vector<uint8_t>& bytes, const char* tag, uint32_t i);
// The offset of a chunk's body; 0 when the file has no such chunk.
uint32_t SpriteTest_Body(const std::vector<uint8_t>& bytes, const char* tag);
void SpriteTest_Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value);

// A bitmap sprite made in memory: w x h, origin (ox, oy), box the whole
// frame, frames frames and masks masks, every mask solid where solid(x, y).
CSprite* SpriteTest_MaskSprite(int w, int h, int ox, int oy, int frames, int masks, bool (*solid)(int x, int y));
// Gives the sprite frames bitmaps filled by fill(frame, x, y) (ARGB words).
void SpriteTest_SetBitmaps(CSprite* sprite, int frames, uint32_t (*fill)(int frame, int x, int y));
void SpriteTest_Destroy(CSprite* sprite);

// Compares with tests/<area>/golden/<name>.png (VX_UPDATE_GOLDEN=1 writes it).
void SpriteTest_ExpectGolden(const std::string& area, const std::string& name, const std::vector<uint32_t>& pixels,
                             int width, int height);

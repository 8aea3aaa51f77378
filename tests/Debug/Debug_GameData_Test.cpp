// The game-structure packet of a loaded game: the room section carries
// each room instance's creation-code text, across rooms, and the string
// section the address of the data file's table of string offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Debug/Debug_TestSupport.h"
#include "Game/Game_RunFixture.h"
#include "Data/Data_Image.h"

namespace {

// Builds a two-room game, starts it, sends packet 2 and decodes the reply. The reply is one
// forward stream, so SkipToRooms has to consume each earlier section to its exact length before
// the test can read the rooms. The section tags checked on the way show where a misread began.
LinkTable s_none;

class DebugGameDataTest : public GameRunTest {};

// Reads past the sections before the room section.
void SkipToRooms(Reply& r, std::string* firstString, uint64_t* stringTable) {
  r.Skip(12);  // VER_, version, platform
  EXPECT_EQ(r.U32(), 0x434F4445u);
  for (uint32_t n = r.U32(); n > 0; --n) {
    r.U32();
    r.Str();
    // The length is read first, then the skip is rounded up to a multiple of 4: a length of 5
    // skips 8 bytes.
    r.Skip((r.U32() + 3) & ~3u);
  }
  EXPECT_EQ(r.U32(), 0x4F424A5Fu);
  for (uint32_t n = r.U32(); n > 0; --n) {
    r.Skip(24);
    r.Str();
    for (int type = 0; type < 11; ++type)
      for (uint32_t e = r.U32(); e > 0; --e) {
        r.Skip(16);
        r.Str();
      }
  }
  EXPECT_EQ(r.U32(), 0x53435254u);
  for (uint32_t n = r.U32(); n > 0; --n) {
    r.Skip(12);
    r.Str();
  }
  EXPECT_EQ(r.U32(), 0x46554E43u);
  for (uint32_t n = r.U32(); n > 0; --n) r.Str();
  for (uint32_t n = r.U32(); n > 0; --n) r.Str();
  for (uint32_t n = r.U32(); n > 0; --n) {
    r.U32();
    r.Str();
  }
  *stringTable = r.U64();
  const uint32_t strings = r.U32();
  // Each string is read though only the first is kept, because the next tag follows the last one.
  for (uint32_t i = 0; i < strings; ++i) {
    const std::string s = r.Str();
    if (i == 0) *firstString = s;
  }
  EXPECT_EQ(r.U32(), 0x43434F44u);
}

TEST_F(DebugGameDataTest, InstanceCodeTextsAndTheStringTable) {
  vxbuilder::GameDef g;
  vxbuilder::ObjectDef o;
  o.name = "objThing";
  g.objects.push_back(o);
  vxbuilder::RoomDef first;
  first.name = "rmFirst";
  first.instances.push_back({0, 0, 0, 0, g.AddCode("RoomCreate_1", std::string("y = 2;"))});
  // With code index -1 this instance must add no entry, or the texts compared at the end would
  // number four.
  first.instances.push_back({8, 0, 0, 0, -1});
  first.instances.push_back({16, 0, 0, 0, g.AddCode("RoomCreate_3", std::string("y = 4;"))});
  vxbuilder::RoomDef second;
  second.name = "rmSecond";
  second.instances.push_back({0, 0, 0, 0, g.AddCode("RoomCreate_4", std::string("z = 3;"))});
  g.rooms = {first, second};
  ASSERT_TRUE(Start(g, s_none));

  Reply r = Exchange(Packet(2));
  std::string firstString;
  uint64_t table = 0;
  SkipToRooms(r, &firstString, &table);
  ASSERT_NE(table, 0u);
  uint32_t offset;
  // The address is in this same process, so the table's first offset can be copied straight from
  // memory.
  std::memcpy(&offset, reinterpret_cast<const void*>(uintptr_t(table)), 4);
  EXPECT_EQ(DataFile_Text(offset), firstString);

  std::vector<std::string> texts;
  ASSERT_EQ(r.U32(), 2u);
  for (int room = 0; room < 2; ++room) {
    r.Str();
    // An index of 0xFFFFFFFF stands alone; otherwise 8 more bytes follow it.
    if (r.U32() != 0xFFFFFFFFu) r.U64();
    for (uint32_t n = r.U32(); n > 0; --n) {
      r.U32();
      r.U64();
      texts.push_back(r.Str());
      EXPECT_EQ(r.U32(), 0u);  // the object
    }
  }
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(texts, (std::vector<std::string>{"y = 2;", "y = 4;", "z = 3;"}));
}

}  // namespace

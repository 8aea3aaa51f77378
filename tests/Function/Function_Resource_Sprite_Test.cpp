// The sprite and background resource built-ins over a loaded game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Function/Function_Resource.h"
#include "Function/Function_TestSupport.h"
#include "Image/Image_Bitmap.h"
#include "Image/Image_File.h"
#include "IO/IO_Sandbox.h"
#include "Object/Object_Sprite.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_TestSupport.h"

namespace {

// Sprite and background built-ins are called by name on a game with a two-frame sprite at index 0,
// an empty sprite slot at 1 and one background at 0. What they did is then read from three places:
// the sprite and background tables, the PNG files in the sandbox's save area, and the messages.
// Script errors arrive in log, while notices such as a missing bitmap arrive in the sandbox's
// debug log. Sprites from the data file have no bitmaps of their own, so the saving and merging
// tests first make sprites at run time and fill them with computed colours.
class SpriteResources : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_RegisterSprite();
    Function_Resource_RegisterBackground();
    m_sandbox = std::make_unique<Sandbox>();
    vxbuilder::GameDef g = SpriteTest_Game();
    vxbuilder::SpriteDef a;
    a.name = "sprA";
    a.frames = {SpriteTest_Image(16, 8, 0xFF0000FF), SpriteTest_Image(16, 8, 0xFF00FF00)};
    a.originX = 3;
    a.originY = 4;
    g.sprites.push_back(a);
    // Keeps index 1 as a slot without a sprite, which the tests use as a non-existing sprite
    // inside the table's range. It also makes 2 the index of the first sprite added later.
    g.sprites.push_back(std::nullopt);
    vxbuilder::BackgroundDef bg;
    bg.name = "bgA";
    bg.image = SpriteTest_Image(8, 4, 0xFFFFFFFF);
    g.backgrounds.push_back(bg);
    m_game = std::make_unique<LoadedGame>(g);
    ASSERT_TRUE(m_game->ok) << m_game->error;
    // Drops whatever loading wrote, so the tests see only the output of their own calls.
    m_sandbox->debugLog.clear();
  }
  // Whether the debug console's text ends with text.
  bool DebugEndsWith(const std::string& text) {
    const std::string& d = m_sandbox->debugLog;
    // The size test comes first because the subtraction is unsigned: with a log of 5 characters
    // and a text of 20 it would wrap to a huge position.
    return d.size() >= text.size() && d.compare(d.size() - text.size(), text.size(), text) == 0;
  }
  void TearDown() override {
    // The game goes before the sandbox, the reverse of the order in which SetUp made them.
    m_game.reset();
    m_sandbox.reset();
    BuiltinTest::TearDown();
  }
  ScriptValue Name(const char* text) {
    // The fixture keeps the string and releases it in its destructor, so a test can pass Name(...)
    // straight into a call and must not release it itself.
    m_names.push_back(MakeString(text));
    return m_names.back();
  }
  // The PNG in the save area: bytes red, green, blue, alpha.
  std::vector<uint8_t> Png(const char* name, int* w, int* h) {
    const std::string bytes = Sandbox::Read(m_sandbox->save + "/" + name);
    // A missing or empty file gives an empty vector and leaves w and h untouched; the callers'
    // size checks then fail before any pixel is read.
    if (bytes.empty()) return {};
    uint8_t* px = PNG_Load(bytes.data(), bytes.size(), w, h);
    if (!px) return {};
    // Four bytes per pixel. The pixels are copied out so that the decoder's buffer can be freed
    // before returning.
    std::vector<uint8_t> out(px, px + size_t(*w) * *h * 4);
    PNG_Free(px);
    return out;
  }
  ~SpriteResources() override {
    for (ScriptValue& v : m_names) ReleaseValue(&v);
  }
  std::unique_ptr<Sandbox> m_sandbox;
  std::unique_ptr<LoadedGame> m_game;
  std::vector<ScriptValue> m_names;
};

TEST_F(SpriteResources, GettersAndSetters) {
  EXPECT_EQ(Real("sprite_get_width", {0}), 16);
  EXPECT_EQ(Real("sprite_get_height", {0}), 8);
  EXPECT_EQ(Real("sprite_get_number", {0}), 2);
  EXPECT_EQ(Real("sprite_get_xoffset", {0}), 3);
  EXPECT_EQ(Real("sprite_get_yoffset", {0.5}), 4);  // index rounded, halves to even
  EXPECT_EQ(Real("sprite_get_width", {1}), -1);       // an empty slot
  EXPECT_STREQ(Call("sprite_get_name", {Value_MakeReal(1)}).str, "<undefined>");
  EXPECT_STREQ(Call("sprite_name", {Value_MakeReal(0)}).str, "sprA");

  // With the origin at (8, 2) in a 16 by 8 sprite, the farthest corner is 16 - 8 = 8 across and 8
  // - 2 = 6 down, which gives the radius of 10 checked below.
  Call("sprite_set_offset", {Value_MakeReal(0), Value_MakeReal(8), Value_MakeReal(2)});
  EXPECT_EQ(Real("sprite_get_xoffset", {0}), 8);
  EXPECT_EQ(Sprite_Data(0)->m_maxRadius, 10);  // the culling radius follows the origin: sqrt(8^2 + 6^2)
  Call("sprite_set_bbox_mode", {Value_MakeReal(0), Value_MakeReal(2)});  // the box is set in manual mode only
  EXPECT_EQ(Real("sprite_get_bbox_mode", {0}), 2);
  // The box goes in with left first and bottom last, so 1 and 6 come back from those two getters.
  Call("sprite_set_bbox", {Value_MakeReal(0), Value_MakeReal(1), Value_MakeReal(2), Value_MakeReal(5),
                           Value_MakeReal(6)});
  EXPECT_EQ(Real("sprite_get_bbox_left", {0}), 1);
  EXPECT_EQ(Real("sprite_get_bbox_bottom", {0}), 6);

  // A collision mask turns precise collision on.
  EXPECT_EQ(Real("sprite_get_precise", {0}), 0);
  Call("sprite_collision_mask", {Value_MakeReal(0), Value_MakeReal(0.5), Value_MakeReal(1), Value_MakeReal(0),
                                 Value_MakeReal(0), Value_MakeReal(15), Value_MakeReal(7), Value_MakeReal(1),
                                 Value_MakeReal(0)});
  EXPECT_EQ(Real("sprite_get_precise", {0}), 1);
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(SpriteResources, TableOperationsAndTheirMessages) {
  // The copy is appended at 2; the empty slot at 1 is not reused.
  const double copy = Real("sprite_duplicate", {0});
  EXPECT_EQ(copy, 2);
  EXPECT_EQ(Real("sprite_get_width", {copy}), 16);
  EXPECT_EQ(Real("sprite_assign", {copy, 0}), 0);  // 0 also when the copy worked
  EXPECT_TRUE(log.empty()) << log;

  // The failing index is either the empty slot 1 or one past the table, such as 7 or 9, and both
  // count as non-existing. The order of the arguments decides which message is due: the
  // destination comes first, then the source.
  struct Case {
    const char* name;
    std::initializer_list<double> args;
    const char* text;
  } cases[] = {
      {"sprite_assign", {9, 0}, "Cannot assign to non-existing sprite"},
      {"sprite_assign", {0, 1}, "Cannot assign from non-existing sprite"},
      {"sprite_merge", {1, 0}, "Trying to merge to non-existing sprite."},
      {"sprite_merge", {0, 7}, "Trying to merge from non-existing sprite."},
      {"sprite_delete", {1}, "Trying to delete non-existing sprite."},
      {"sprite_add_from_screen", {5, 0, 0, 1, 1, 0, 0}, "Trying to add to non-existing sprite."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptValue> values;
    for (double d : c.args) values.push_back(Value_MakeReal(d));
    int index;
    ASSERT_TRUE(Code_Function_Find(c.name, &index));
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    // No self or other instance is passed, as these built-ins work on the tables alone.
    VM_CallBuiltin(nullptr, nullptr, &m_result, int(ptrs.size()), index, ptrs.data());
    EXPECT_TRUE(LogHas(log, c.text)) << log;
    // Each case must produce its own message, so nothing may remain from the one before.
    ClearErrors();
  }
  EXPECT_EQ(Real("sprite_delete", {copy}), 1);
  EXPECT_EQ(Real("sprite_exists", {copy}), 0);

  ScriptValue file = Name("missing.png");
  EXPECT_EQ(Call("sprite_replace", {Value_MakeReal(1), file, Value_MakeReal(1), Value_MakeReal(0),
                                    Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(0)}).real, 0);
  EXPECT_TRUE(LogHas(log, "Trying to replace non-existing sprite.")) << log;
  ClearErrors();
  // Sprite 0 exists, so here it is the number in place of the file name that is refused, with a
  // different message.
  EXPECT_EQ(Call("sprite_replace", {Value_MakeReal(0), Value_MakeReal(3), Value_MakeReal(1), Value_MakeReal(0),
                                    Value_MakeReal(0), Value_MakeReal(0), Value_MakeReal(0)}).real, 0);
  EXPECT_TRUE(LogHas(log, "sprite_replace: illegal argument type")) << log;
  ClearErrors();

  EXPECT_EQ(Call("sprite_add_sprite", {file}).real, -1);
  EXPECT_TRUE(DebugEndsWith("unsupported function")) << m_sandbox->debugLog;  // no line end
}

// Alpha is 0x80, red is the frame times 0x40 and blue is x, so frame 1 at x = 1 gives 0x80400001.
// Red fits its byte up to frame 3 (0xC0); frame 4 would spill into alpha.
uint32_t FrameColour(int frame, int x, int) { return 0x80000000u | uint32_t(frame * 0x40) << 16 | uint32_t(x); }

TEST_F(SpriteResources, SavingFramesAndStrips) {
  // A sprite made at run time can be given bitmaps, which saving needs.
  const int index = Sprite_AddEmpty();
  CSprite* s = Sprite_Data(index);
  s->m_width = 2;
  s->m_height = 1;
  SpriteTest_SetBitmaps(s, 3, FrameColour);

  int w = 0, h = 0;
  Call("sprite_save", {Value_MakeReal(index), Value_MakeReal(4), Name("frame.png")});  // frame 4 mod 3 = 1
  std::vector<uint8_t> frame = Png("frame.png", &w, &h);
  // Two pixels of four bytes. The second pixel starts at byte 4, so its blue is byte 6.
  ASSERT_EQ(frame.size(), 8u);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(frame[0], 0x40);  // red of frame 1
  EXPECT_EQ(frame[3], 0x80);  // alpha kept
  EXPECT_EQ(frame[6], 1);     // blue is x

  Call("sprite_save_strip", {Value_MakeReal(index), Name("strip.png")});
  std::vector<uint8_t> strip = Png("strip.png", &w, &h);
  ASSERT_EQ(w, 6);
  ASSERT_EQ(h, 1);
  // Frames lie side by side, each 2 pixels or 8 bytes wide, so frame i starts at byte 8 * i and
  // the reds read 0, 0x40 and 0x80.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strip[i * 8], 0x40 * i) << i;

  // A sprite of the data file has no bitmaps to save.
  Call("sprite_save", {Value_MakeReal(0), Value_MakeReal(0), Name("none.png")});
  EXPECT_TRUE(DebugEndsWith("sprite_save() failed - no bitmap data available\n")) << m_sandbox->debugLog;
  // An empty file name is a script error and goes to log, unlike the missing bitmap above, which
  // only reaches the debug console.
  Call("sprite_save", {Value_MakeReal(index), Value_MakeReal(0), Name("")});
  EXPECT_TRUE(LogHas(log, "Trying to save sprite bitmap to empty image file name.")) << log;
  EXPECT_FALSE(Sandbox::Exists(m_sandbox->save + "/none.png"));
}

TEST_F(SpriteResources, Backgrounds) {
  EXPECT_EQ(Real("background_get_width", {0}), 8);
  EXPECT_EQ(Real("background_get_width", {5}), -1);
  // The colour holds red in its low byte, so 0x0000FF is pure red and the saved PNG has 255 in its
  // first byte and 0 in its third. The colour carries no alpha; the bitmap comes out opaque.
  const double red = Real("background_create_colour", {4, 2, 0x0000FF});
  EXPECT_EQ(red, 1);
  EXPECT_EQ(Real("background_get_height", {red}), 2);
  Call("background_save", {Value_MakeReal(red), Name("red.png")});
  int w = 0, h = 0;
  std::vector<uint8_t> px = Png("red.png", &w, &h);
  // 4 by 2 pixels of four bytes each.
  ASSERT_EQ(px.size(), 32u);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 255);

  const double copy = Real("background_duplicate", {red});
  EXPECT_EQ(copy, 2);
  EXPECT_EQ(Real("background_get_width", {copy}), 4);
  EXPECT_EQ(Real("background_delete", {copy}), 1);
  // The slot is empty after the first deletion, so the second returns 0 and reports an error.
  EXPECT_EQ(Real("background_delete", {copy}), 0);
  EXPECT_TRUE(LogHas(log, "Trying to delete non-existing background.")) << log;
  ClearErrors();
  Call("background_assign", {Value_MakeReal(0), Value_MakeReal(9)});
  EXPECT_TRUE(LogHas(log, "Error assigning a background.")) << log;
  ClearErrors();

  Call("background_save", {Value_MakeReal(0), Name("data.png")});  // the data file's: no bitmap
  EXPECT_TRUE(DebugEndsWith("background_save() failed - no bitmap data available\n")) << m_sandbox->debugLog;
  EXPECT_TRUE(log.empty()) << log;
}

// Changing a sprite's origin, box or precision marks the box of every
// instance of the running room that shows it, active or deactivated.
TEST_F(SpriteResources, InstancesShowingTheSpriteRecomputeTheirBoxes) {
  Object_InstallSpriteHooks();  // as the run's services connect them
  CGameRoom* room = new CGameRoom();
  // The current room is remembered so that it can be put back before the test's own room is
  // deleted.
  CGameRoom* saved = Run_Room;
  Run_SetRoom(room);
  CObjInstance* shows = new CObjInstance(0, 0, 100001, -1, false);
  CObjInstance* other = new CObjInstance(0, 0, 100002, -1, false);
  CObjInstance* asleep = new CObjInstance(0, 0, 100003, -1, false);
  shows->spriteIndex = asleep->spriteIndex = 0;
  // The control case: this instance shows another sprite, so changes to sprite 0 must leave its
  // box unmarked.
  other->spriteIndex = 1;
  room->AddInstance(shows);
  room->AddInstance(other);
  // A deactivated instance is set up by hand: its room, its flag and its place in the deactivated
  // list have to agree, since it does not go through AddInstance.
  asleep->room = room;
  asleep->inDeactivatedList = true;
  room->m_deactivated.Append(asleep);
  // The second string is the number of arguments to pass, not a value.
  const char* changes[][2] = {{"sprite_set_offset", "3"}, {"sprite_set_bbox_mode", "2"}, {"sprite_set_precise", "2"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c[0]);
    // Cleared in every round, so a mark left by the previous change cannot pass for this one.
    shows->bboxDirty = other->bboxDirty = asleep->bboxDirty = false;
    // Parentheses choose the constructor that repeats a value. With "3" this makes 1, 1, 1, and
    // the next line turns it into sprite 0 followed by two ones.
    std::vector<ScriptValue> values(std::stoi(c[1]), Value_MakeReal(1));
    values[0] = Value_MakeReal(0);
    int index;
    ASSERT_TRUE(Code_Function_Find(c[0], &index));
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &m_result, int(ptrs.size()), index, ptrs.data());
    EXPECT_TRUE(shows->bboxDirty);
    EXPECT_TRUE(asleep->bboxDirty);
    EXPECT_FALSE(other->bboxDirty);
  }
  // The instances leave the room's lists before they are freed, and the room goes last, once
  // Run_Room no longer points to it.
  room->Detach(shows);
  room->Detach(other);
  room->Detach(asleep);
  delete shows;
  delete other;
  delete asleep;
  Run_SetRoom(saved);
  delete room;
}

// The low byte is the frame number plus one, so each pixel tells which source frame it came from:
// frame 0 gives 0xFF000001.
uint32_t ByFrame(int frame, int, int) { return 0xFF000000u | uint32_t(frame + 1); }

TEST_F(SpriteResources, MergeAppendsSnapshotsOfTheSourceFrames) {
  const int a = Sprite_AddEmpty();
  CSprite* s = Sprite_Data(a);
  s->m_width = 2;
  s->m_height = 2;
  SpriteTest_SetBitmaps(s, 2, ByFrame);  // frames 1, 2

  // Merged with itself: the two frames are copied once, not while appending.
  Call("sprite_merge", {Value_MakeReal(a), Value_MakeReal(a)});
  EXPECT_TRUE(log.empty()) << log;
  ASSERT_EQ(Real("sprite_get_number", {double(a)}), 4);
  ASSERT_EQ(s->m_bitmapCount, 4);
  // The low bytes should read 1, 2, 1, 2: the original frames, then their copies in the same
  // order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->m_bitmaps[i]->GetData()[0] & 0xFF, uint32_t(i % 2 + 1)) << i;

  // Another size is resized to the destination's; an empty sprite takes the
  // source's size.
  const int b = Sprite_AddEmpty();
  CSprite* t = Sprite_Data(b);
  t->m_width = 4;
  t->m_height = 1;
  SpriteTest_SetBitmaps(t, 1, ByFrame);
  // The single 4 by 1 frame becomes bitmap 4 of the destination and is scaled to 2 by 2.
  Call("sprite_merge", {Value_MakeReal(a), Value_MakeReal(b)});
  EXPECT_EQ(Real("sprite_get_number", {double(a)}), 5);
  EXPECT_EQ(s->m_bitmaps[4]->GetWidth(), 2);
  EXPECT_EQ(s->m_bitmaps[4]->GetHeight(), 2);
  const int c = Sprite_AddEmpty();
  Call("sprite_merge", {Value_MakeReal(c), Value_MakeReal(b)});
  EXPECT_EQ(Real("sprite_get_number", {double(c)}), 1);
  EXPECT_EQ(Real("sprite_get_width", {double(c)}), 4);
  EXPECT_TRUE(log.empty()) << log;

  // The data file's sprite has no bitmaps of its own.
  Call("sprite_merge", {Value_MakeReal(a), Value_MakeReal(0)});
  EXPECT_TRUE(LogHas(log, "sprite_merge() requires the source sprite to have been duplicated")) << log;
  ClearErrors();
  // Sprites without bitmaps are refused as a destination as well as a source, and the refused
  // merge leaves sprite 0 with its two frames.
  Call("sprite_merge", {Value_MakeReal(0), Value_MakeReal(a)});
  EXPECT_TRUE(LogHas(log, "sprite_merge() requires the destination sprite to have been duplicated")) << log;
  EXPECT_EQ(Real("sprite_get_number", {0}), 2);
}

}  // namespace

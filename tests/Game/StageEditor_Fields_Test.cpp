// The stage editor's panels and save dialog as a designer meets them, by
// clicks and keys on the real widgets: a width or position the stage file
// cannot hold is refused in the panel as it is typed (the saved file, read
// back, holds what the panel kept, not a number clamped at the save), and a
// save path too long for the dialog's answer is said to be too long and
// asked again instead of being taken for a cancel.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "Game/Game_StageEditorFixture.h"

namespace {

using namespace cvx;
using namespace game;

class StageEditorFieldsTest : public StageEditorTest {
 protected:
  bool Open() {
    Picture("data/Map/T/m.spr", 32, 32, 0xFFFF0000u, true);
    Picture("data/Map/T/t.spr", 32, 16, 0xFF0000FFu, true);
    Picture("data/Map/T/b.spr", 16, 16, 0xFF808080u, true);
    return StartEditorOn("0,0,T/m.spr\r\n", "1,0,0,T/t.spr\r\n", "T/b.spr\r\n");
  }
  std::string File() const { return folder + "/data/Map/T/A.dat"; }
  // A click in the middle of a widget, and the step its owner sees it in.
  void ClickWidget(double id) {
    ClickAt(int32_t(B(id, "x") + F(id, instance::Width) / 2), int32_t(B(id, "y") + F(id, instance::Height) / 2));
    EXPECT_TRUE(Step(1)) << errors;
  }
  // Keys that type text, one a frame ("-" is the minus key).
  void TypeKeys(const std::string& text) {
    for (char c : text) {
      const int32_t key = c == '-' ? 189 : c;
      const char typed[2] = {c, 0};
      KeyDown(key);
      Type(typed);
      EXPECT_TRUE(Step(1)) << errors;
      KeyUp(key);
    }
    Chord({13});
  }
  int Said(const std::string& text) const {
    const std::string line = "Dialog answer for message \"" + text + "\"";
    int n = 0;
    for (size_t at = debug.find(line); at != std::string::npos; at = debug.find(line, at + 1)) ++n;
    return n;
  }
  // The saved stage's size and its first tile's position, read back from
  // the file (version 8: the size record, scroll limits, wind, a start
  // point, blocks, then tiles).
  struct Saved {
    int width = -1, height = -1, tileX = -1, tileY = -1;
  };
  Saved Read() const {
    std::ifstream f(File(), std::ios::binary);
    const std::string b(std::istreambuf_iterator<char>(f), {});
    auto u16 = [&](size_t at) { return at + 1 < b.size() ? int(uint8_t(b[at])) << 8 | int(uint8_t(b[at + 1])) : -1; };
    Saved s;
    size_t at = 2;
    while (at < b.size()) {
      const int code = uint8_t(b[at++]);
      if (code == 100) {
        s.width = u16(at), s.height = u16(at + 2), at += 4;
      } else if (code == 102) {
        at += 8;
      } else if (code == 103) {
        at += 5;
      } else if (code == 101) {
        at += 4;
      } else if (code == 0) {
        at += 20 + 1 + 2;
      } else if (code == 1) {
        s.tileX = u16(at + 2), s.tileY = u16(at + 4);
        break;
      } else {
        break;
      }
    }
    return s;
  }
};

// A width of "-" or "0" (a stage of no width opened as a black editor) and
// a tile position of 99999 (saved as 65535) are refused as they are typed,
// with the range; the saved stage keeps its width and the position the box
// took.
TEST_F(StageEditorFieldsTest, AValueTheStageFileCannotHoldIsRefusedInThePanel) {
  ASSERT_TRUE(Open()) << errors;
  const double data = F(editor, instance::EditTarget);
  const double tile = Tile(600, 400, Num(Fn(vxf_ds_list_find_value, SlotOf(data, instance::TileSpriteData), 0)));
  Select({tile});
  const double rooms = First(object::objMapRoomInfo)->id, detail = First(object::objMapDetailWindow)->id;
  const double width = F(rooms, instance::RoomSizeXBox), height = F(rooms, instance::RoomSizeYBox);
  const double x = F(detail, instance::PosXBox);
  ClickAt(30, 44);  // the Launcher's room-information button
  ASSERT_TRUE(Settle());
  ASSERT_EQ(F(F(editor, instance::RoomInfoWindow), instance::Available), 1);
  for (const char* typed : {"-", "0"}) {
    SCOPED_TRACE(typed);
    AnswerDialogs({"ok"});
    ClickWidget(width);
    TypeKeys(typed);
    ClickWidget(height);  // the focus leaves the width box
    EXPECT_EQ(F(data, instance::StageWidth), 640);
  }
  EXPECT_EQ(Said("入力できる値は 1 から 65535 までです。"), 2);
  ClickAt(30, 44);  // the room information closed, the details opened
  ClickAt(66, 44);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(F(F(editor, instance::MapPartsInfoWindow), instance::Available), 1);
  AnswerDialogs({"ok"});
  ClickWidget(x);
  TypeKeys("99999");
  EXPECT_EQ(Said("入力できる値は 0 から 65535 までです。"), 1);
  EXPECT_EQ(F(tile, instance::PosX), 9999);
  ClickWidget(F(detail, instance::PosYBox));
  AnswerDialogs({File()});
  Chord({17, 83});
  EXPECT_EQ(F(editor, instance::SaveFlag), 0) << debug;
  const Saved saved = Read();
  EXPECT_EQ(saved.width, 640);
  EXPECT_EQ(saved.height, 480);
  EXPECT_EQ(saved.tileX, 9999);
  EXPECT_EQ(saved.tileY, 400);
}

// A save path of more than 259 bytes (the name of 85 Japanese characters)
// is not a cancel: the dialog says the name is too long and asks again;
// the shorter name then gets the stage.
TEST_F(StageEditorFieldsTest, ASavePathTooLongIsSaidAndAskedAgain) {
  ASSERT_TRUE(Open()) << errors;
  std::string name;
  for (int i = 0; i < 85; ++i) name += "面";
  const std::string longPath = folder + "/data/Map/T/" + name + ".dat";
  ASSERT_GT(longPath.size(), 259u);
  Set(F(editor, instance::EditTarget), instance::StageWidth, 900);
  AnswerDialogs({longPath, "ok", File()});
  Chord({17, 83});
  EXPECT_NE(debug.find("Dialog answer for message \"The file name is too long: " + std::to_string(longPath.size()) +
                       " bytes"),
            std::string::npos)
      << debug.substr(debug.size() > 2000 ? debug.size() - 2000 : 0);
  EXPECT_EQ(F(editor, instance::SaveFlag), 0);
  EXPECT_EQ(Read().width, 900);
}

}  // namespace

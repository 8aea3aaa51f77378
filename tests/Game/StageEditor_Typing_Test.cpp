// Typing into the stage editor's detail panel from an input recording, as a
// level designer types: the recording opens the panel with the Launcher's
// button, clicks the position box of the selected tile, types digits,
// deletes one with Backspace, types another and commits with Enter. The box
// and the tile take every key as they take live typing.
#include <string>

#include "Code/Code_Constant.h"
#include "Game/Game_StageEditorFixture.h"
#include "InputScript/InputScript.h"
#include "Widgets/Widgets.h"

namespace {

using namespace cvx;
using namespace game;

// Window pixels (the editor's view is at the room's corner): the Launcher's
// detail button and the first position box of the detail panel.
constexpr int kDetailButtonX = 75, kDetailButtonY = 52;
constexpr int kPosXBoxX = 348, kPosXBoxY = 133;

// Steps of the recording; the editor has run steps 0 to 5 when the test
// selects the tile.
constexpr const char* kScript = R"(
step 8
  mouse move %BUTTON%
step 9
  mouse down left
step 10
  mouse up left
step 18
  mouse move %BOX%
step 19
  mouse down left
step 20
  mouse up left
step 22
  type "123"
step 24
  key tap backspace
step 26
  type "5"
step 28
  key tap enter
step 31
)";

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  return s.replace(s.find(what), what.size(), with);
}

class StageEditorTypingTest : public StageEditorTest {
 protected:
  // Runs up to (not including) step n of the recording.
  void RunTo(int n) {
    for (; steps < n; ++steps) ASSERT_TRUE(Step(1)) << errors;
  }
  int steps = 6;  // StartEditor settles for six steps
};

TEST_F(StageEditorTypingTest, DigitsBackspaceAndEnterFromARecordingReachTheFocusedBox) {
  const std::string rec = folder + "/typing.rec";
  std::string error;
  Code_Constant_Init();
  const bool written = vxinput::InputScript_Write(
      Replace(Replace(kScript, "%BUTTON%", std::to_string(kDetailButtonX) + " " + std::to_string(kDetailButtonY)),
              "%BOX%", std::to_string(kPosXBoxX) + " " + std::to_string(kPosXBoxY)),
      rec, &error);
  Code_Constant_Free();
  ASSERT_TRUE(written) << error;
  ASSERT_TRUE(StartEditor({"-playback", rec})) << errors;
  const double t = Tile(600, 400, sprite::sprBlock);
  Select({t});
  const double d = First(object::objMapDetailWindow)->id;
  const double box = F(d, instance::PosXBox);
  const double button = F(editor, instance::MapDetailInfoButton);
  // The recording's points are on the button and on the box.
  EXPECT_TRUE(widgets::Widget_Contains(B(button, "x"), B(button, "y"), F(button, instance::Width),
                                       F(button, instance::Height), kDetailButtonX, kDetailButtonY))
      << B(button, "x") << ", " << B(button, "y");
  EXPECT_TRUE(widgets::Widget_Contains(B(box, "x"), B(box, "y"), F(box, instance::Width), F(box, instance::Height),
                                       kPosXBoxX, kPosXBoxY))
      << B(box, "x") << ", " << B(box, "y");
  RunTo(22);
  EXPECT_EQ(F(F(editor, instance::MapPartsInfoWindow), instance::Available), 1);
  EXPECT_EQ(F(box, instance::isFocus), 1);
  EXPECT_EQ(Text(box, instance::Value), "600");  // focusing alone changes nothing

  // The panel writes the box's text into the tile in the step after.
  struct Expected {
    const char* value;
    double posX;
    double decide;
  } table[] = {
      {"123", 600, 0},  // step 22: the first digit replaces the shown text
      {"123", 123, 0},
      {"12", 123, 0},   // step 24: Backspace
      {"12", 12, 0},
      {"125", 12, 0},   // step 26
      {"125", 125, 0},
      {"125", 125, 1},  // step 28: Enter commits and the box keeps the focus
      {"125", 125, 0},
  };
  errors.clear();
  for (const Expected& e : table) {
    RunTo(steps + 1);
    EXPECT_EQ(Text(box, instance::Value), e.value) << "step " << steps - 1;
    EXPECT_EQ(F(t, instance::PosX), e.posX) << "step " << steps - 1;
    EXPECT_EQ(F(box, instance::Decide), e.decide) << "step " << steps - 1;
    EXPECT_EQ(F(box, instance::isFocus), 1) << "step " << steps - 1;
  }
  // The box saw each key as keyboard_key (it writes one debug line a key).
  EXPECT_EQ(errors, "objInputBox:51\nobjInputBox:8\nobjInputBox:53\nobjInputBox:13\n");
}

}  // namespace

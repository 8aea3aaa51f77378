// A level designer's road through the rig editor, played from input
// recordings on a copy of the game's data root: in develop mode Page Down on
// the title opens the editor on Dov; the first standing motion gets a new
// key frame holding the pose of its second key with the sword arm raised,
// and the motion is saved over Dov's own files. The game is then started
// anew with the first character, and its rig plays the new key with the
// raised arm. The run ends in a state dump and a picture of the edited pose
// (VX_WRITE_GOLDEN=1 writes both anew).
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Game_Playthrough.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace game;

namespace {

// Dov's parts as the editor lists them (in part order).
constexpr int kArmF = 5;
constexpr int kParts = 12;

// The editor's session (keys by number: 17 Control, 18 Alt, 34 Page Down,
// 67 C, 83 S, 86 V, 88 X). Page Down opens the editor; S steps to key 1,
// Control+C copies it; a click on the add button appends key 3; S S and
// Control+V give it key 1's values; X five times selects the front arm,
// an Alt drag of 60 pixels up turns it by -60; Control+S saves the motion.
constexpr const char* kEditorScript = R"(
step 2
  key down 34
step 3
  key up 34
step 10
  key tap 83
step 12
  key down 17
step 13
  key tap 67
step 14
  key up 17
step 16
  mouse move 626 90
step 18
  mouse down left
step 19
  mouse up left
step 22
  key tap 83
step 24
  key tap 83
step 26
  key down 17
step 27
  key tap 86
step 28
  key up 17
step 30
  key tap 88
step 32
  key tap 88
step 34
  key tap 88
step 36
  key tap 88
step 38
  key tap 88
step 40
  mouse move 100 600
step 41
  key down 18
step 42
  mouse down left
step 43
  mouse move 100 570
step 44
  mouse move 100 540
step 45
  mouse up left
step 46
  key up 18
step 50
  key down 17
step 51
  key tap 83
step 52
  key up 17
step 56
)";

// The game's session: Enter on the title (the first character), then nothing.
constexpr const char* kGameScript = R"(
step 0
  key tap 13
step 2
)";

class RigPlaythroughTest : public PlaythroughTest {
 protected:
  std::string Dov(const char* file) { return folder + "/data/Doll/Dov/" + file; }
  static double N(CObjInstance* i, int32_t slot) { return cvx::Num(cvx::Slot(i, slot)); }
  static double Key(CObjInstance* holder, int32_t slot, int m, int k) {
    return cvx::Num(cvx::Read(cvx::Slot(holder, slot), m, k));
  }
  CObjInstance* ListItem(CObjInstance* any, const cvx::Local& list, int i) {
    return Live(cvx::Builtin(&any, &any, vxf_ds_list_find_value, list, i));
  }
};

TEST_F(RigPlaythroughTest, AnEditedPoseIsSavedAndPlayedByTheGame) {
  const std::vector<uint8_t> base0 = Bytes(Dov("stand0.motbase")), part0 = Bytes(Dov("stand0.motpart"));
  const std::vector<uint8_t> chr0 = Bytes(Dov("chrpart.dat")), run0 = Bytes(Dov("run.motpart"));
  ASSERT_FALSE(base0.empty());
  std::ostringstream dump;

  // The editor.
  ASSERT_TRUE(Play(kEditorScript, "editor", true));
  Drawing(false);
  AnswerDialogs({"Dov", "", Dov("stand0.motbase")});
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmDollEditor; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmDollEditor) << errors;
  CObjInstance* editor = First(object::objDollEditor);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Step(56 - 3)) << errors;
  CObjInstance* data = Live(cvx::SlotOf(cvx::Slot(editor, instance::EditTarget), instance::Data));
  ASSERT_NE(data, nullptr);
  CObjInstance* arm = ListItem(editor, cvx::Slot(data, instance::PartsList), kArmF);
  ASSERT_NE(arm, nullptr);
  const double raised = Key(arm, instance::mot_angle, 0, 1) - 60;
  EXPECT_EQ(Key(arm, instance::mot_angle, 0, 3), raised);
  dump << "editor: motion " << cvx::Num(cvx::Read(cvx::Slot(editor, instance::EditMotNum), 0)) << " key "
       << cvx::Num(cvx::Read(cvx::Slot(editor, instance::EditKeyNum), 0)) << " part "
       << cvx::Num(cvx::Read(cvx::Slot(editor, instance::EditPartNum), 0)) << "\n";
  End();

  // The saved files: the motion grew by one key, the rest is Dov's own.
  const std::vector<uint8_t> base1 = Bytes(Dov("stand0.motbase")), part1 = Bytes(Dov("stand0.motpart"));
  EXPECT_GT(base1.size(), base0.size());
  EXPECT_GT(part1.size(), part0.size());
  EXPECT_EQ(Bytes(Dov("chrpart.dat")), chr0);
  EXPECT_EQ(Bytes(Dov("run.motpart")), run0);
  {
    int scratch = 0;  // the save's own temporary folder and files are gone
    for (const auto& e : std::filesystem::directory_iterator(Dov("")))
      scratch += e.path().filename().string().find(".vxsave-") != std::string::npos;
    EXPECT_EQ(scratch, 0);
  }
  dump << "stand0.motbase " << base0.size() << " -> " << base1.size() << " bytes, stand0.motpart " << part0.size()
       << " -> " << part1.size() << " bytes\n";

  // The game, started anew with the first character.
  debug.clear();
  errors.clear();
  AnswerDialogs({"yes"});
  ASSERT_TRUE(Play(kGameScript, "game", false));
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmStageMain; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmStageMain) << errors;
  CObjInstance* player = Live(cvx::Global(global::PlayerDoll));
  ASSERT_NE(player, nullptr);
  CObjInstance* rigData = Live(cvx::Slot(player, instance::Data));
  ASSERT_NE(rigData, nullptr);
  // The loaded motion: keys 0, 22, 44 and the new 45; key 3 is key 1 but
  // for the raised arm.
  const cvx::Local steps = cvx::Slot(rigData, instance::mot_step);
  CObjInstance* p = player;
  const int keys = cvx::ToInt(cvx::Builtin(&p, &p, vxf_array_length_2d, steps, 0));
  dump << "stand0 keys";
  for (int k = 0; k < keys; ++k) dump << " " << cvx::Num(cvx::Read(steps, 0, k));
  dump << "\n";
  ASSERT_EQ(keys, 4);
  int differ = 0;
  for (int i = 0; i < kParts; ++i) {
    CObjInstance* h = ListItem(player, cvx::Slot(rigData, instance::PartsList), i);
    ASSERT_NE(h, nullptr);
    for (int32_t slot : {instance::mot_angle, instance::mot_posx, instance::mot_posy, instance::mot_order}) {
      if (Key(h, slot, 0, 3) == Key(h, slot, 0, 1)) continue;
      ++differ;
      dump << "key 3 differs from key 1: part " << i << " " << (slot == instance::mot_angle ? "angle" : "other") << " "
           << Key(h, slot, 0, 1) << " -> " << Key(h, slot, 0, 3) << "\n";
    }
  }
  EXPECT_EQ(differ, 1);
  // Played (undrawn) until the motion's clock stands at key 2: the next
  // update reaches key 2 and, the new key one step after it, turns the
  // pose to the new key at once. That step is drawn.
  CObjInstance* armPart = ListItem(player, cvx::Slot(player, instance::PartsList), kArmF);
  ASSERT_NE(armPart, nullptr);
  Drawing(false);
  int step = 0;
  std::string motions;
  double last = -1;
  for (; step < 200; ++step) {
    ASSERT_TRUE(Step()) << errors;
    const double m = N(player, instance::MotNum);
    if (m != last) motions += " " + std::to_string(int(m));
    last = m;
    if (m == 0 && N(player, instance::KeyNum) == 2 && N(player, instance::Step) >= 44) break;
  }
  ASSERT_LT(step, 200) << "the motion never reached key 2";
  EXPECT_NE(N(armPart, instance::Angle), raised);
  Drawing(true);
  ASSERT_TRUE(Step()) << errors;
  EXPECT_EQ(N(player, instance::KeyNum), 3);
  EXPECT_NEAR(N(armPart, instance::Angle), raised, 1e-6);
  dump << "played: motions" << motions << "; key 3 after " << step + 2 << " steps, arm angle " << N(armPart, instance::Angle)
       << ", rig at " << player->x << ", " << player->y << "\n";
  ExpectPicture("playthrough_rig.png", player->x, player->y);
  ExpectDump("playthrough_rig.txt", dump.str());
}

}  // namespace

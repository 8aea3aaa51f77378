// The rig editor's parts list as a level designer works with it, in develop
// mode on a copy of the game's data root (Page Down on the title opens the
// editor on Dov):
// - a tick box (素体, スケール, 表示) clicked on the torso's row, the torso
//   selected with X and moved below the head with Down (the head now in the
//   torso's old row, the clicked box still holding the focus), a few steps,
//   then Control+Shift+S over Dov's own files: only the torso's flag
//   changes, in the editor and in the part file the game reads back;
// - a value typed into a text box (相対レート, 親No., 画像No.) before the
//   same move and an Enter after it goes to the part it was typed for;
// - every row of the parts list and of the image list within reach of a
//   pointer in the game's 1280 x 720 window.
#include <cstdlib>
#include <ostream>
#include <string>

#include "Game/Game_Playthrough.h"
#include "Game_Names.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameCode.h"
#include "Run/Run_Link.h"

using namespace game;

namespace {

struct TickBox {
  const char* caption;
  int32_t field;  // the row's box
  int dx, dy;     // its offset in the row
};

// Dov's parts, each drawn with the picture of its name ("/hip[a].spr"), in the
// order of its part and image lists.
const char* const kDovParts[] = {"hip",    "torso",  "head",   "armB",  "foreB",  "armF",
                                 "foreF",  "sword",  "thighB", "shinB", "thighF", "shinF"};

// The torso's row is row 1: the window at (707, 50), the list at (10, 20)
// in it, rows from 20 every 56 pixels.
constexpr int kRowX = 717, kRow1Y = 146;

// The editor's session (keys by number: 13 Enter, 16 Shift, 17 Control,
// 34 Page Down, 40 Down, 83 S, 88 X); the box clicked at (x, y), then, when
// given, the text typed into it before X and Down and an Enter after them.
std::string EditorScript(int x, int y, const std::string& typed = "") {
  return "step 2\n  key down 34\nstep 3\n  key up 34\n"
         "step 14\n  mouse move " + std::to_string(x) + " " + std::to_string(y) +
         "\nstep 16\n  mouse down left\nstep 17\n  mouse up left\n" +
         (typed.empty() ? "" : "step 18\n  type \"" + typed + "\"\n") +
         "step 20\n  mouse move 300 650\n"
         "step 22\n  key tap 88\n"
         "step 26\n  key tap 40\n" +
         (typed.empty() ? "" : "step 29\n  key tap 13\n") +
         "step 34\n  key down 17\n  key down 16\nstep 35\n  key tap 83\nstep 36\n  key up 83\n  key up 16\n  key up 17\n"
         "step 40\n";
}

// What a row's text boxes edit: the relative rate, the parent number and
// the picture's name.
struct Settings {
  double rate = 0, parent = 0;
  std::string picture;
  bool operator==(const Settings&) const = default;
};
::std::ostream& operator<<(::std::ostream& o, const Settings& s) {
  return o << "rate " << s.rate << ", parent " << s.parent << ", picture " << s.picture;
}

class PartsListTest : public PlaythroughTest {
 protected:
  std::string Dov(const char* file) { return folder + "/data/Doll/Dov/" + file; }
  static double N(CObjInstance* i, int32_t slot) { return cvx::Num(cvx::Slot(i, slot)); }
  CObjInstance* Item(CObjInstance* any, const cvx::Local& list, double i) {
    return Live(cvx::Builtin(&any, &any, vxf_ds_list_find_value, list, i));
  }
  // The part of a rig data instance drawn with a picture (by its name in
  // the image list), or -1.
  int PartWith(CObjInstance* data, const char* picture) {
    CObjInstance* a = data;
    const double at = cvx::Num(cvx::Builtin(&a, &a, vxf_ds_list_find_index, cvx::Slot(data, instance::SpriteFileNameData), picture));
    const double sprite = cvx::Num(cvx::Builtin(&a, &a, vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteData), at));
    const int n = cvx::ToInt(cvx::Builtin(&a, &a, vxf_ds_list_size, cvx::Slot(data, instance::PartsList)));
    for (int i = 0; i < n; ++i)
      if (CObjInstance* h = Item(a, cvx::Slot(data, instance::PartsList), i); h && N(h, instance::Sprite) == sprite) return i;
    return -1;
  }
  // What a row's text boxes edit, as part holder `part` keeps it.
  Settings Of(CObjInstance* data, int part) {
    CObjInstance* holder = Item(data, cvx::Slot(data, instance::PartsList), part);
    if (!holder) return {};
    CObjInstance* a = data;
    const cvx::Local at = cvx::Builtin(&a, &a, vxf_ds_list_find_index, cvx::Slot(data, instance::SpriteData), cvx::Slot(holder, instance::Sprite));
    const cvx::Local name = cvx::Builtin(&a, &a, vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteFileNameData), at);
    const ScriptValue& v = name.Value();
    return {N(holder, instance::ParentOffsetRate), N(holder, instance::Parent),
            v.Kind() == VALUE_STRING && v.str ? v.str : ""};
  }
  // The flag a box shows: the holder's, or the part instance's visible.
  double Flag(CObjInstance* rig, CObjInstance* data, int part, int32_t field) {
    if (field == instance::IsVisibleBox) return cvx::Num(cvx::Var(Item(rig, cvx::Slot(rig, instance::PartsList), part), vxv_visible));
    CObjInstance* holder = Item(data, cvx::Slot(data, instance::PartsList), part);
    return N(holder, field == instance::IsBaseDollBox ? instance::IsBaseDoll : instance::IsApplyParentScale);
  }
};

TEST_F(PartsListTest, ATickStaysWithItsPartThroughAReorderAndTheSave) {
  const TickBox boxes[] = {{"素体", instance::IsBaseDollBox, 160, 34},
                           {"スケール", instance::IsApplyParentScaleBox, 220, 18},
                           {"表示", instance::IsVisibleBox, 160, 18}};
  for (const TickBox& b : boxes) {
    SCOPED_TRACE(b.caption);
    // Dov's own files anew for each box.
    std::system(("rm -rf '" + folder + "/data' && cp -r '" VX_GAME_ROOT_DIR "/data' '" + folder + "/'").c_str());
    ASSERT_TRUE(Play(EditorScript(kRowX + b.dx + 6, kRow1Y + b.dy + 6), "editor", true));
    Drawing(false);
    AnswerDialogs({"Dov", "", Dov("chrbase.dat")});
    for (int i = 0; i < 10 && Run_RoomIndex != room::rmDollEditor; ++i) ASSERT_TRUE(Step()) << errors;
    ASSERT_EQ(Run_RoomIndex, room::rmDollEditor) << errors;
    CObjInstance* editor = First(object::objDollEditor);
    ASSERT_NE(editor, nullptr);
    CObjInstance* rig = Live(cvx::Slot(editor, instance::EditTarget));
    ASSERT_NE(rig, nullptr);
    CObjInstance* data = Live(cvx::Slot(rig, instance::Data));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(PartWith(data, "/torso[a].spr"), 1);
    ASSERT_EQ(PartWith(data, "/head[a].spr"), 2);
    const double torso0 = Flag(rig, data, 1, b.field), head0 = Flag(rig, data, 2, b.field);
    ASSERT_TRUE(Step(20 - 3)) << errors;
    // The click reached the torso's box, which keeps the focus.
    CObjInstance* panel = First(object::objPartsList);
    ASSERT_NE(panel, nullptr);
    CObjInstance* row = Item(panel, cvx::Slot(panel, instance::PartInfoButton), 1);
    ASSERT_NE(row, nullptr);
    CObjInstance* box = Live(cvx::Slot(row, b.field));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, kRowX + b.dx);
    EXPECT_EQ(box->y, kRow1Y + b.dy);
    EXPECT_EQ(N(box, instance::isFocus), 1);
    EXPECT_EQ(Flag(rig, data, 1, b.field), 1 - torso0);
    ASSERT_TRUE(Step(30 - 20)) << errors;
    // Selected with X and moved below the head with Down.
    EXPECT_EQ(cvx::Num(cvx::Read(cvx::Slot(editor, instance::EditPartNum), 0)), 2);
    ASSERT_EQ(PartWith(data, "/torso[a].spr"), 2);
    ASSERT_EQ(PartWith(data, "/head[a].spr"), 1);
    EXPECT_EQ(N(box, instance::isFocus), 1);
    EXPECT_EQ(Flag(rig, data, 2, b.field), 1 - torso0) << "the torso";
    EXPECT_EQ(Flag(rig, data, 1, b.field), head0) << "the head";
    EXPECT_EQ(cvx::Num(cvx::Slot(box, instance::Value)), head0) << "the head's row";
    ASSERT_TRUE(Step(40 - 30)) << errors;
    EXPECT_EQ(Flag(rig, data, 1, b.field), head0) << "the head";
    EXPECT_NE(debug.find("Dialog answer for save dialog"), std::string::npos) << "not saved";
    End();
    if (b.field == instance::IsVisibleBox) continue;  // an editing view only: not saved

    // The saved rig, opened by the game with the first character.
    debug.clear();
    errors.clear();
    AnswerDialogs({"yes"});
    ASSERT_TRUE(Play("step 0\n  key tap 13\nstep 2\n", "game", false));
    for (int i = 0; i < 10 && Run_RoomIndex != room::rmStageMain; ++i) ASSERT_TRUE(Step()) << errors;
    ASSERT_EQ(Run_RoomIndex, room::rmStageMain) << errors;
    CObjInstance* player = Live(cvx::Global(global::PlayerDoll));
    ASSERT_NE(player, nullptr);
    CObjInstance* saved = Live(cvx::Slot(player, instance::Data));
    ASSERT_NE(saved, nullptr);
    const int torso = PartWith(saved, "/torso[a].spr"), head = PartWith(saved, "/head[a].spr");
    ASSERT_EQ(torso, 2);
    ASSERT_EQ(head, 1);
    EXPECT_EQ(Flag(player, saved, torso, b.field), 1 - torso0) << "the torso";
    EXPECT_EQ(Flag(player, saved, head, b.field), head0) << "the head";
    End();
  }
}

// A text typed into a box of a row, the torso selected with X and moved
// below the head with Down while the box still has the focus, then Enter
// and Control+Shift+S: the typed value is the part's the box showed when
// it was typed (a parent number names the part it named then), in the
// editor and in the part file the game reads back, and the head, now in
// the torso's old row, keeps its own.
TEST_F(PartsListTest, ATypedValueStaysWithItsPartThroughAReorderAndTheSave) {
  // The parts the move touches, by their places before and after it.
  enum { kTorso, kHead, kArmB };
  const char* const names[] = {"torso", "head", "armB"};
  const int before[] = {1, 2, 3}, after[] = {2, 1, 3};
  struct TextBox {
    const char* caption;
    int part;    // the part of the row typed into
    int dx, dy;  // the box's offset in the row
    const char* typed;
    void (*typedInto)(Settings*);
  };
  const TextBox boxes[] = {{"相対レート", kTorso, 160, 2, "0.5", [](Settings* s) { s->rate = 0.5; }},
                           {"親No.", kTorso, 100, 18, "8", [](Settings* s) { s->parent = 8; }},  // thighB
                           {"画像No.", kTorso, 100, 34, "7", [](Settings* s) { s->picture = "/sword[a].spr"; }},
                           // Part 2 when typed: the head, part 1 once moved.
                           {"親No. of armB", kArmB, 100, 18, "2", [](Settings* s) { s->parent = 1; }}};
  for (const TextBox& b : boxes) {
    SCOPED_TRACE(b.caption);
    std::system(("rm -rf '" + folder + "/data' && cp -r '" VX_GAME_ROOT_DIR "/data' '" + folder + "/'").c_str());
    const int y = kRow1Y + (before[b.part] - 1) * 56 + b.dy + 6;
    ASSERT_TRUE(Play(EditorScript(kRowX + b.dx + 6, y, b.typed), "editor", true));
    Drawing(false);
    AnswerDialogs({"Dov", "", Dov("chrbase.dat")});
    for (int i = 0; i < 10 && Run_RoomIndex != room::rmDollEditor; ++i) ASSERT_TRUE(Step()) << errors;
    ASSERT_EQ(Run_RoomIndex, room::rmDollEditor) << errors;
    CObjInstance* editor = First(object::objDollEditor);
    ASSERT_NE(editor, nullptr);
    CObjInstance* rig = Live(cvx::Slot(editor, instance::EditTarget));
    ASSERT_NE(rig, nullptr);
    CObjInstance* data = Live(cvx::Slot(rig, instance::Data));
    ASSERT_NE(data, nullptr);
    for (int p : {kTorso, kHead, kArmB}) ASSERT_EQ(PartWith(data, (std::string("/") + names[p] + "[a].spr").c_str()), before[p]);
    // What each part holds after the move: the parent links renumbered (the
    // head's and armB's parent is the torso), the typed value in its part.
    Settings expected[3];
    for (int p : {kTorso, kHead, kArmB}) expected[p] = Of(data, before[p]);
    ASSERT_EQ(expected[kTorso].parent, 0);  // the hip
    ASSERT_EQ(expected[kHead].parent, 1);
    ASSERT_EQ(expected[kArmB].parent, 1);
    expected[kHead].parent = expected[kArmB].parent = 2;
    const Settings untyped = expected[b.part];
    b.typedInto(&expected[b.part]);
    ASSERT_NE(expected[b.part], untyped);
    ASSERT_TRUE(Step(40 - 3)) << errors;
    for (int p : {kTorso, kHead, kArmB}) EXPECT_EQ(Of(data, after[p]), expected[p]) << "the " << names[p];
    EXPECT_NE(debug.find("Dialog answer for save dialog"), std::string::npos) << "not saved";
    End();

    // The saved rig, opened by the game with the first character.
    debug.clear();
    errors.clear();
    AnswerDialogs({"yes"});
    ASSERT_TRUE(Play("step 0\n  key tap 13\nstep 2\n", "game", false));
    for (int i = 0; i < 10 && Run_RoomIndex != room::rmStageMain; ++i) ASSERT_TRUE(Step()) << errors;
    ASSERT_EQ(Run_RoomIndex, room::rmStageMain) << errors;
    CObjInstance* player = Live(cvx::Global(global::PlayerDoll));
    ASSERT_NE(player, nullptr);
    CObjInstance* saved = Live(cvx::Slot(player, instance::Data));
    ASSERT_NE(saved, nullptr);
    for (int p : {kTorso, kHead, kArmB}) EXPECT_EQ(Of(saved, after[p]), expected[p]) << "the " << names[p];
    End();
  }
}

// Every row of the parts list within reach of a pointer in the game's
// 1280 x 720 window: Dov's twelve rows and one added with the list's add
// button. Each part, selected with X from the first (the added one as it
// is added), has its row on the screen, and a click on the row's スケール
// box there ticks that part.
TEST_F(PartsListTest, EveryRowIsReachedOnTheScreen) {
  ASSERT_TRUE(Play("step 2\n  key down 34\nstep 3\n  key up 34\nstep 12\n", "editor", true));
  Drawing(false);
  AnswerDialogs({"Dov", ""});
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmDollEditor; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmDollEditor) << errors;
  ASSERT_TRUE(Step(12)) << errors;
  CObjInstance* editor = First(object::objDollEditor);
  ASSERT_NE(editor, nullptr);
  CObjInstance* rig = Live(cvx::Slot(editor, instance::EditTarget));
  ASSERT_NE(rig, nullptr);
  CObjInstance* data = Live(cvx::Slot(rig, instance::Data));
  ASSERT_NE(data, nullptr);
  CObjInstance* panel = First(object::objPartsList);
  ASSERT_NE(panel, nullptr);
  // A click on a widget where it stands, seen by its owner in the next step.
  auto click = [&](CObjInstance* w) {
    const int x = int(w->x) + 6, y = int(w->y) + 6;
    MouseDown(1, x, y);
    ASSERT_TRUE(Step()) << errors;
    MouseUp(1, x, y);
    ASSERT_TRUE(Step(2)) << errors;
  };
  auto tick = [&](int part) {
    SCOPED_TRACE("part " + std::to_string(part));
    CObjInstance* row = Item(panel, cvx::Slot(panel, instance::PartInfoButton), part);
    ASSERT_NE(row, nullptr);
    CObjInstance* box = Live(cvx::Slot(row, instance::IsApplyParentScaleBox));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(row->y, 0);
    ASSERT_LE(row->y + N(row, instance::Height), 720) << "the row lies below the screen";
    const double was = Flag(rig, data, part, instance::IsApplyParentScaleBox);
    click(box);
    EXPECT_EQ(Flag(rig, data, part, instance::IsApplyParentScaleBox), 1 - was);
  };
  const int parts = 12;
  ASSERT_EQ(cvx::ToInt(cvx::Builtin(&editor, &editor, vxf_ds_list_size, cvx::Slot(panel, instance::PartInfoButton))), parts);
  for (int part = 0; part < parts; ++part) {
    if (part > 0) {
      KeyDown(88);  // X
      ASSERT_TRUE(Step()) << errors;
      KeyUp(88);
      ASSERT_TRUE(Step()) << errors;
    }
    ASSERT_EQ(cvx::Num(cvx::Read(cvx::Slot(editor, instance::EditPartNum), 0)), part);
    tick(part);
  }
  // One part more, from the add button (found where it stands now).
  click(Live(cvx::Slot(panel, instance::PartsAddButton)));
  ASSERT_EQ(cvx::ToInt(cvx::Builtin(&editor, &editor, vxf_ds_list_size, cvx::Slot(panel, instance::PartInfoButton))), parts + 1);
  tick(parts);
}

// Every row of the image list within reach of a pointer in the game's
// 1280 x 720 window: Dov's twelve images and one added with the list's add
// button. Each part, selected with X from the first, has the row of its
// image on the screen (the added image as it is added), and a number typed
// into the row's x origin box there, with Enter, moves that image's origin.
TEST_F(PartsListTest, EveryImageRowIsReachedOnTheScreen) {
  const std::string added = Dov("added.png");
  std::system(("cp '" VX_GAME_CONTENT_DIR "/pictures/sprRotateCenter.png' '" + added + "'").c_str());
  ASSERT_TRUE(Play("step 2\n  key down 34\nstep 3\n  key up 34\nstep 12\n", "editor", true));
  Drawing(false);
  AnswerDialogs({"Dov", ""});
  for (int i = 0; i < 10 && Run_RoomIndex != room::rmDollEditor; ++i) ASSERT_TRUE(Step()) << errors;
  ASSERT_EQ(Run_RoomIndex, room::rmDollEditor) << errors;
  ASSERT_TRUE(Step(12)) << errors;
  CObjInstance* editor = First(object::objDollEditor);
  ASSERT_NE(editor, nullptr);
  CObjInstance* rig = Live(cvx::Slot(editor, instance::EditTarget));
  ASSERT_NE(rig, nullptr);
  CObjInstance* data = Live(cvx::Slot(rig, instance::Data));
  ASSERT_NE(data, nullptr);
  CObjInstance* list = First(object::objDollSpriteList);
  ASSERT_NE(list, nullptr);
  auto press = [&](int key, const char* text) {
    KeyDown(key);
    if (text) Type(text);
    ASSERT_TRUE(Step()) << errors;
    KeyUp(key);
    ASSERT_TRUE(Step()) << errors;
  };
  auto click = [&](CObjInstance* w) {
    const int x = int(w->x) + 6, y = int(w->y) + 6;
    MouseDown(1, x, y);
    ASSERT_TRUE(Step()) << errors;
    MouseUp(1, x, y);
    ASSERT_TRUE(Step(2)) << errors;
  };
  auto reach = [&](int image) {
    SCOPED_TRACE("image " + std::to_string(image));
    CObjInstance* row = Item(list, cvx::Slot(list, instance::SpriteInfoButton), image);
    ASSERT_NE(row, nullptr);
    CObjInstance* box = Live(cvx::Slot(row, instance::RotateOrigXBox));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(row->y, 0);
    ASSERT_LE(row->y + N(row, instance::Height), 720) << "the row lies below the screen";
    const double sprite = cvx::Num(cvx::Builtin(&list, &list, vxf_ds_list_find_value, cvx::Slot(data, instance::SpriteData), image));
    const int origin = cvx::ToInt(cvx::Builtin(&list, &list, vxf_sprite_get_xoffset, sprite)) + 1;
    click(box);
    const std::string typed = std::to_string(origin);
    for (char c : typed) {
      const char text[2] = {c, 0};
      press(c, text);
    }
    press(13, nullptr);  // Enter
    EXPECT_EQ(cvx::Num(cvx::Builtin(&list, &list, vxf_sprite_get_xoffset, sprite)), origin);
  };
  const int images = 12;
  ASSERT_EQ(cvx::ToInt(cvx::Builtin(&editor, &editor, vxf_ds_list_size, cvx::Slot(list, instance::SpriteInfoButton))), images);
  for (int part = 0; part < images; ++part) {
    if (part > 0) press(88, nullptr);  // X
    ASSERT_EQ(cvx::Num(cvx::Read(cvx::Slot(editor, instance::EditPartNum), 0)), part);
    ASSERT_EQ(PartWith(data, ("/" + std::string(kDovParts[part]) + "[a].spr").c_str()), part);
    reach(part);
  }
  // One image more, from the add button (found where it stands now).
  AnswerDialogs({added});
  click(Live(cvx::Slot(list, instance::SpriteAddButton)));
  ASSERT_EQ(cvx::ToInt(cvx::Builtin(&editor, &editor, vxf_ds_list_size, cvx::Slot(list, instance::SpriteInfoButton))), images + 1);
  reach(images);
}

}  // namespace

#pragma once
// The rig editor entered as the game enters it: rigs made in the test and
// cached under their names (each with its folder under the data root), the
// prompts answered, the room rmDollEditor started and its first frame run.
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Game_RigFixture.h"
#include "Object/Object_InstanceLife.h"
#include "RigEditor/RigEditor.h"

class RigEditorTest : public RigTest {
 protected:
  void SetUp() override {
    RigTest::SetUp();
    setenv("LOCALAPPDATA", "/home/player/.local/share", 1);
    Begin();
    cvx::Global(game::global::rootDir) = folder.c_str();
    cvx::Global(game::global::tempDir) = (folder + "/tmp").c_str();  // the pictures' unscrambled copies
    std::system(("mkdir -p '" + folder + "/tmp'").c_str());
  }
  void TearDown() override {
    unsetenv("LOCALAPPDATA");
    RigTest::TearDown();
  }

  // A rig cached under name with a folder of that name under the data root,
  // as its load would leave it (folder, motion names).
  CObjInstance* Rig(const std::string& name, int parts, const std::vector<std::vector<double>>& keyTimes) {
    std::system(("mkdir -p '" + folder + "/data/Doll/" + name + "'").c_str());
    CObjInstance* data = MakeRig(name, std::vector<PartDef>(parts), keyTimes);
    cvx::Slot(data, game::instance::PartsNum) = parts;
    cvx::Slot(data, game::instance::DollName) = name.c_str();
    cvx::Slot(data, game::instance::DollDirectory) = (folder + "/data/Doll/" + name).c_str();
    // The names its motion list would give: "walk", "walk1", ...
    for (size_t m = 0; m < keyTimes.size(); ++m)
      cvx::Elem(cvx::Slot(data, game::instance::MotionNames), double(m)) =
          m == 0 ? std::string("walk").c_str() : ("walk" + std::to_string(m)).c_str();
    cvx::Slot(data, game::instance::SpriteData) = Fn(vxf_ds_list_create);
    cvx::Slot(data, game::instance::SpriteFileNameData) = Fn(vxf_ds_list_create);
    return data;
  }
  // A rig of the game's content (as the content tool makes it) copied under
  // the test's data root.
  void CopyContentRig(const std::string& name) {
    std::system(("mkdir -p '" + folder + "/data/Doll' && cp -r '" VX_GAME_CONTENT_DIR "/data/Doll/" + name + "' '" +
                 folder + "/data/Doll/'")
                    .c_str());
  }
  // Enters rmDollEditor with the given prompt answers and runs one frame
  // there (the widgets laid out).
  void Enter(std::initializer_list<std::string> answers) {
    AnswerDialogs(answers);
    Fn(vxf_room_goto, game::room::rmDollEditor);
    for (int i = 0; i < 3 && !editor; ++i) {
      ASSERT_TRUE(Step()) << debug << errors;
      editor = First(game::object::objDollEditor);
    }
    ASSERT_NE(editor, nullptr) << "ERRORS:" << errors << "DEBUG:" << debug.substr(debug.size() > 3000 ? debug.size() - 3000 : 0);
    m_any = editor;
    // The walls keep their places in the room (their base position is the
    // placed one; the stage elements' own defaults are not relied on here).
    for (CObjInstance* b : Instances(game::object::objBlock)) {
      cvx::Slot(b, game::instance::PosX) = Real(b, "xstart");
      cvx::Slot(b, game::instance::PosY) = Real(b, "ystart");
      cvx::Var(b, vxv_x) = Real(b, "xstart");
      cvx::Var(b, vxv_y) = Real(b, "ystart");
    }
    ASSERT_TRUE(Step());
  }
  // A key pressed for one frame (and released after it).
  void Press(int key) {
    KeyDown(key);
    Step();
    KeyUp(key);
  }
  // A key that types a character, for one frame.
  void TypeKey(int key, const char* typed) {
    KeyDown(key);
    Type(typed);
    Step();
    KeyUp(key);
  }
  // A chord: modifiers held while key goes down, all released after.
  void Chord(std::initializer_list<int> held, int key) {
    for (int k : held) KeyDown(k);
    Press(key);
    for (int k : held) KeyUp(k);
    Step();
  }
  // Left button down at (x, y) for one frame, then up.
  void ClickAt(int x, int y) {
    MouseDown(1, x, y);
    Step();
    MouseUp(1, x, y);
  }
  // Clicks the middle of a widget (or the point dx, dy in it) and runs the
  // frame its owner sees it in.
  void Click(double id, int dx = -1, int dy = -1) {
    CObjInstance* w = Widget(id);
    ASSERT_NE(w, nullptr);
    const int x = int(Real(w, "x")) + (dx < 0 ? int(N(w, game::instance::Width) / 2) : dx);
    const int y = int(Real(w, "y")) + (dy < 0 ? int(N(w, game::instance::Height) / 2) : dy);
    ClickAt(x, y);
    Step();
  }
  // Types text into a box (clicked first, so that it has the focus) and
  // presses Enter.
  void TypeInto(double box, const std::string& text) {
    Click(box);
    for (char c : text) {
      const char typed[2] = {c, 0};
      TypeKey(c == '-' ? 189 : c == '.' ? 190 : c, typed);
    }
    Press(13);
    Step();
  }
  // A field of row i of the parts list panel (a widget id).
  double Row(int i, int32_t field) {
    CObjInstance* panel = First(game::object::objPartsList);
    return N(Widget(List(cvx::Slot(panel, game::instance::PartInfoButton))[i]), field);
  }
  double Ed(int32_t slot) { return N(editor, slot); }
  double Sel(int32_t slot, int i = -1) {
    return cvx::Num(cvx::Read(cvx::Slot(editor, slot), i < 0 ? Ed(game::instance::EditTargetIndex) : i));
  }
  CObjInstance* Doll(int i) { return RigTest::Rig(List(cvx::Slot(editor, game::instance::EditTargetList))[i]); }
  CObjInstance* Data(CObjInstance* doll) { return Instance_Find(cvx::ToInt(cvx::Slot(doll, game::instance::Data))); }
  CObjInstance* Holder(CObjInstance* data, int i) {
    return Instance_Find(cvx::ToInt(Fn(vxf_ds_list_find_value, cvx::Slot(data, game::instance::PartsList), i)));
  }
  double Key(CObjInstance* holder, int32_t slot, int m, int k) { return cvx::Num(cvx::Read(cvx::Slot(holder, slot), m, k)); }
  CObjInstance* Widget(double id) { return Instance_Find(cvx::ToInt(id)); }
  CObjInstance* Window(const char* title) {
    for (CObjInstance* w : Instances(game::object::objWindow))
      if (ValueText(cvx::Slot(w, game::instance::Title)) == title) return w;
    return nullptr;
  }

  CObjInstance* editor = nullptr;
};

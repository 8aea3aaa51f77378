// Every caption of the rig editor fits its slot in the editor's font: the
// text ends before the next widget to its right on its line in the same
// window (a box, a check box, the next caption).
#include <string>
#include <vector>

#include "Game/Game_RigEditorFixture.h"

using namespace game;

namespace {

class RigEditorCaptionTest : public RigEditorTest {
 protected:
  CObjInstance* ParentOf(CObjInstance* w) { return Widget(N(w, instance::Parent)); }
  CObjInstance* WindowOf(CObjInstance* w) {
    for (CObjInstance* p = w; p; p = ParentOf(p))
      if (!ParentOf(p)) return p;
    return nullptr;
  }
  bool Encloses(CObjInstance* outer, CObjInstance* w) {
    for (CObjInstance* p = ParentOf(w); p; p = ParentOf(p))
      if (p == outer) return true;
    return false;
  }
};

TEST_F(RigEditorCaptionTest, EveryCaptionFitsItsSlot) {
  CopyContentRig("Dov");
  Enter({"Dov", ""});
  ASSERT_TRUE(Step(2));
  Fn(vxf_draw_set_font, font::EditorUI);
  const std::vector<CObjInstance*> widgets = Instances(object::objUIElement);
  int captions = 0;
  for (CObjInstance* label : Instances(object::objLabel)) {
    const std::string text = ValueText(cvx::Slot(label, instance::Text));
    if (text.empty() || !Real(label, "visible")) continue;
    const double x = Real(label, "x"), y = Real(label, "y");
    const double width = cvx::Num(Fn(vxf_string_width, text.c_str()));
    const double height = cvx::Num(Fn(vxf_string_height, text.c_str()));
    CObjInstance* window = WindowOf(label);
    CObjInstance* next = nullptr;
    for (CObjInstance* w : widgets) {
      if (w == label || Encloses(w, label) || WindowOf(w) != window || !Real(w, "visible")) continue;
      const double wx = Real(w, "x"), wy = Real(w, "y"), wh = N(w, instance::Height);
      if (wx <= x || wy >= y + height || wy + std::max(wh, 1.0) <= y) continue;
      if (!next || wx < Real(next, "x")) next = w;
    }
    if (!next) continue;
    ++captions;
    EXPECT_LE(x + width, Real(next, "x")) << "\"" << text << "\" at " << x << ", " << y << ": " << width
                                           << " pixels before the widget at " << Real(next, "x");
  }
  EXPECT_GT(captions, 20);
}

}  // namespace

#pragma once
// The stage editor's controller made in an empty room (no camera unless a
// test makes one) on an empty stage without list files: its lists are empty, its
// image list shows backgrounds (so clicks on the stage place nothing) until
// a test picks a mode. The Launcher covers (16, 16) to (176, 112) of the
// window: tests work on the stage below and right of it. Helpers make elements and sprites, press keys for a
// frame and read the selection.
#include <cmath>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include <cstdlib>
#include <fstream>

#include "Files/Files_Format.h"
#include "Game/Game_WidgetFixture.h"
#include "Sprite/Sprite_ImageFiles.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"

class StageEditorTest : public WidgetTest {
 protected:
  void TearDown() override {
    // Nothing here is to be saved: leaving asks no question.
    if (editor && Alive(editor)) Set(editor, game::instance::SaveFlag, 0);
    WidgetTest::TearDown();
  }
  // What the start-up object gives the stage scripts: the map cache and the
  // tile list.
  bool StartWidgetsForStages(std::vector<std::string> args = {}) {
    if (!StartWidgets(std::move(args))) return false;
    cvx::Global(game::global::MapCacheObject) = cvx::Create(0, 0, game::object::objMapCache);
    cvx::Global(game::global::MapTileList) = Fn(vxf_ds_list_create);
    return true;
  }
  bool StartEditor(std::vector<std::string> args = {}) {
    if (!StartWidgetsForStages(std::move(args))) return false;
    cvx::Global(game::global::rootDir) = folder.c_str();
    // A stage that cannot be loaded would send the game back to its title.
    Write("data/Map/none/none.dat", std::string("\x00\x08\xFF", 3));  // version 8, the end
    cvx::Global(game::global::LoadMapData) = "none/none.dat";
    AnswerDialogs({"ok", "ok", "ok"});  // the three missing lists
    editor = cvx::Create(0, 0, game::object::objMapEditor);
    SetMode(2);
    return Alive(editor) && Settle();
  }
  // A hidden window hides its subtree one level per step: after six steps
  // no widget of the hidden tool windows takes the mouse.
  bool Settle() { return Step(6); }
  // The editor on the stage T/A (an empty stage file) whose three list
  // files hold these lines; pictures are written with Picture first.
  bool StartEditorOn(const std::string& masks, const std::string& tiles, const std::string& backs) {
    if (!StartWidgetsForStages()) return false;
    cvx::Global(game::global::rootDir) = folder.c_str();
    cvx::Global(game::global::tempDir) = (folder + "/tmp").c_str();
    Write("tmp/.keep", "");
    Write("data/Map/T/A_mask.sprlist", masks);
    Write("data/Map/T/A_tile.sprlist", tiles);
    Write("data/Map/T/A_back.sprlist", backs);
    // Version 8: the size record and the end.
    Write("data/Map/T/A.dat", std::string("\x00\x08\x64\x02\x80\x01\xE0\xFF", 8));
    cvx::Global(game::global::LoadMapData) = "T/A.dat";
    editor = cvx::Create(0, 0, game::object::objMapEditor);
    return Alive(editor) && Settle();
  }
  // A file below the test's folder (folders made as needed).
  void Write(const std::string& relative, const std::string& bytes) {
    const std::string path = folder + "/" + relative;
    std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A w x h picture in one colour (0xAARRGGBB), plain PNG or scrambled.
  void Picture(const std::string& relative, int w, int h, uint32_t colour, bool scrambled) {
    static uint32_t fill;
    fill = colour;
    std::string png = ImageFile_Png(w, h, [](int, int) { return fill; });
    if (scrambled)
      for (char& c : png) c = char(c ^ files::kScrambleKey);
    Write(relative, png);
  }
  // The image list panel in a mode (0 blocks, 1 tiles, 2 background).
  void SetMode(double mode) {
    const double panel = F(editor, game::instance::MapSpriteList);
    Set(panel, game::instance::MASK_SPRITE, 0);
    Set(panel, game::instance::TILE_SPRITE, 1);
    Set(panel, game::instance::BACK_SPRITE, 2);
    Set(panel, game::instance::Mode, mode);
  }
  // The blocks tinted red after one step (the tint is reset before it).
  std::vector<double> RedAfterStep(const std::vector<double>& blocks) {
    for (double b : blocks) SetB(b, "image_blend", 16777215);
    EXPECT_TRUE(Step(1)) << errors;
    std::vector<double> red;
    for (double b : blocks)
      if (B(b, "image_blend") == 255) red.push_back(b);
    return red;
  }
  // A tile at (x, y) drawn with sprite.
  double Tile(double x, double y, double sprite) {
    const double t = cvx::Create(x, y, game::object::objTile);
    SetB(t, "sprite_index", sprite);
    SetB(t, "mask_index", sprite);
    return t;
  }
  // The mouse moved over the point (lx, ly) of an element's own frame (its
  // turned picture), the view at the room's corner, and one frame run.
  void MouseOver(double id, double lx = 8, double ly = 8) {
    const double a = B(id, "image_angle") * M_PI / 180, x = B(id, "x"), y = B(id, "y");
    MoveAndStep(int32_t(std::lround(x + lx * std::cos(a) + ly * std::sin(a))),
                int32_t(std::lround(y - lx * std::sin(a) + ly * std::cos(a))));
  }
  // A sprite of w x h pixels with its origin at (xo, yo).
  double Sprite(int w, int h, double xo = 0, double yo = 0) {
    cvx::Local s = Fn(vxf_surface_create, w, h);
    const double sprite = cvx::Num(Fn(vxf_sprite_create_from_surface, s, 0, 0, w, h, 0, 0, xo, yo));
    Fn(vxf_surface_free, s);
    return sprite;
  }
  template <class... A>
  cvx::Local Fn(int index, A&&... args) {
    return cvx::Builtin(&tracker, &trackerOther, index, std::forward<A>(args)...);
  }
  // The selection, in order.
  std::vector<double> Selection() {
    std::vector<double> ids;
    const cvx::Local list = cvx::SlotOf(editor, game::instance::SelectedObject);
    const double n = cvx::Num(Fn(vxf_ds_list_size, list));
    for (double i = 0; i < n; ++i) ids.push_back(cvx::Num(Fn(vxf_ds_list_find_value, list, i)));
    return ids;
  }
  void Select(std::initializer_list<double> ids) {
    const cvx::Local list = cvx::SlotOf(editor, game::instance::SelectedObject);
    Fn(vxf_ds_list_clear, list);
    for (double id : ids) Fn(vxf_ds_list_add, list, id);
  }
  // Keys held for one frame (pressed and released around it).
  void Chord(std::initializer_list<int32_t> keys) {
    for (int32_t k : keys) KeyDown(k);
    EXPECT_TRUE(Step(1)) << errors;
    for (int32_t k : keys) KeyUp(k);
  }
  double editor = 0;
};

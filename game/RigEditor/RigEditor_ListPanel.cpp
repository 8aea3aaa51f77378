// What the parts list and the image list panels share: widget making, the
// panel's create event, the release of its rows and the window moved to
// bring a row onto the screen.
#include "RigEditor/RigEditor.h"

using namespace cvx;
using namespace game;

namespace rigeditor {

double Make(CObjInstance** self, CObjInstance** other, int32_t object, double parent, double x, double y, double w,
            double h) {
  return widgets::CreateUIElement(self, other, object, parent, x, y, w, h);
}

void ListPanelCreate(CObjInstance** self, CObjInstance** other, int32_t addField, int32_t rowsField) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Width) = 0;
  Slot(me, instance::Height) = 0;
  const double add = Create(0, 0, object::objButton);
  SlotOf(add, instance::Parent) = static_cast<double>(me->id);
  SlotOf(add, instance::Width) = 32;
  SlotOf(add, instance::Value) = " 追加";
  Slot(me, addField) = add;
  Slot(me, instance::LOAD_EVENT) = 14;
  Slot(me, instance::RELEASE_EVENT) = 15;
  Slot(me, rowsField) = Builtin(self, other, vxf_ds_list_create);
  EventUser(self, other, 14);
}

void ListPanelRelease(CObjInstance** self, CObjInstance** other, int32_t rowsField) {
  Local rows = Slot(*self, rowsField);
  const double n = ListSize(self, other, rows);
  for (double i = 0; i < n; ++i)
    for (With w(self, other, ListAt(self, other, rows, i)); w; w.Next()) Destroy(self);
  Builtin(self, other, vxf_ds_list_clear, rows);
}

namespace {

// Row i's place on the GUI layer: the window's position and the offsets
// below it (the rows are laid out from them in the end step). The window is
// moved the least it takes to put the row 4 pixels inside the screen.
void ListPanelShowRow(CObjInstance** self, CObjInstance** other, int32_t rowsField, double i) {
  CObjInstance* panel = *self;
  Tgt window = Slot(panel, instance::Parent);
  Tgt row = ListAt(self, other, Slot(panel, rowsField), i);
  const double top = Num(SlotOf(window, instance::PosY)) + Num(Slot(panel, instance::PosY)) + Num(SlotOf(row, instance::PosY));
  const double bottom = top + Num(SlotOf(row, instance::Height));
  const double screen = Num(Builtin(self, other, vxf_display_get_gui_height));
  double shift = 0;
  if (bottom > screen - 4) shift = screen - 4 - bottom;
  if (top + shift < 4) shift = 4 - top;
  if (shift != 0) SlotOf(window, instance::PosY) = Num(SlotOf(window, instance::PosY)) + shift;
}

}  // namespace

void ListPanelFollow(CObjInstance** self, CObjInstance** other, int32_t rowsField, double rowsBefore, double selected,
                     int32_t seenField) {
  CObjInstance* panel = *self;
  const double n = ListSize(self, other, Slot(panel, rowsField));
  const double shown = n > rowsBefore ? n - 1 : selected != Num(Slot(panel, seenField)) ? selected : -1;
  if (shown >= 0 && shown < n) ListPanelShowRow(self, other, rowsField, shown);
  Slot(panel, seenField) = selected;
}

}  // namespace rigeditor

// What the parts list and the image list panels share: widget making, the
// panel's create event and the release of its rows.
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

}  // namespace rigeditor

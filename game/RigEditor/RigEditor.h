#pragma once
// What the rig editor's controller (objDollEditor) and its panels share:
// the editor's selection, live-instance tests, the 27 key values in the
// orders the editor walks them, and safe element reads. A selection of -1
// (a motion without key frames, a rig without motions or parts) means
// nothing is selected: the editor then edits nothing.
#include <cmath>
#include <cstdint>

#include "Game_Names.h"
#include "Rig/Rig_Common.h"
#include "Run/Run_GameCode.h"
#include "Widgets/Widgets.h"

namespace rigeditor {

using namespace cvx;

constexpr int kKeyValues = 27;

// The 27 key values of a part in the order of the rig's variables (the copy
// order); paste order moves mot_order behind the twelve placement values.
extern const int32_t kCopyOrder[kKeyValues];   // mot_ slots
extern const int32_t kPasteOrder[kKeyValues];  // mot_ slots
// The clipboard buffer of a mot_ slot.
int32_t BufferOf(int32_t motSlot);

// Live(id): the instance an id names while it is live; null for noone,
// undefined, an object index (the editor's 0 of "no rig") or a removed
// instance. ListSize, ListAt: ds_list_size, ds_list_find_value.
using cvx::Live;
using rig::ListAt;
using rig::ListSize;

// Element i (or [i, j]) of an array value, or fallback where there is none.
Local ElemOr(const ScriptValue& array, double i, double fallback);
Local ElemOr(const ScriptValue& array, double i, double j, double fallback);
inline bool IsReal(const ScriptValue& v) { return v.Kind() == VALUE_REAL; }
// Whether element [i, j] of an array value exists.
bool Has(const ScriptValue& array, double i, double j);

// The editor's selection of the rig at position i of EditTargetList
// (motion, key frame, part); -1 where there is no such entry.
struct Selection {
  double motion = -1, key = -1, part = -1;
  bool Valid() const { return motion >= 0 && key >= 0 && part >= 0; }
};
Selection SelectionOf(CObjInstance* editor, double index);
// The edited rig's selection (at EditTargetIndex).
inline Selection Current(CObjInstance* editor) {
  return SelectionOf(editor, Num(Slot(editor, game::instance::EditTargetIndex)));
}

// The edited rig, its rig data holder and part holder i of it; null when
// there is none.
CObjInstance* EditedRig(CObjInstance* editor);
CObjInstance* EditedData(CObjInstance* editor);
CObjInstance* PartHolder(CObjInstance** self, CObjInstance** other, CObjInstance* data, double i);
// The first objDollEditor, or null.
CObjInstance* Editor(CObjInstance** self, CObjInstance** other);

// keyboard_check / keyboard_check_pressed.
using widgets::Held;
using widgets::Pressed;

// The handlers of the editor's step, in the order they run; each returns
// false to end the step (playback). Tests read the order.
struct StepState;  // what one run of the step keeps from handler to handler
struct StepHandler {
  const char* name;
  bool (*run)(CObjInstance** self, CObjInstance** other, StepState& step);
};
const StepHandler* StepHandlers(int* count);

// The clipboard commands of the step (Control+C, Control+V).
void CopyKeyValues(CObjInstance** self, CObjInstance** other, const Selection& at);
void PasteKeyValues(CObjInstance** self, CObjInstance** other, const Selection& at);

// A parent number as the part list's look-up takes it (to the nearest
// whole number, halves to even): the one rounding of parent numbers for the
// editor's checks, its stores and the rig's links.
inline double ParentIndex(double parent) { return std::nearbyint(parent); }
// Whether making part `part` a child of `parent` keeps the rig data's
// parent links free of cycles (parent -1 or -4: no parent).
bool ParentKeepsTree(CObjInstance** self, CObjInstance** other, CObjInstance* data, double part, double parent);

// createUIElement (a label with its text is widgets::CreateLabel).
double Make(CObjInstance** self, CObjInstance** other, int32_t object, double parent, double x, double y,
            double w = game::c_NULL, double h = game::c_NULL);
// The list panels' create event (base fields, the " 追加" button kept in
// addField, the event numbers, the row list in rowsField, the first build)
// and their user event 15 (every row destroyed, the list emptied).
void ListPanelCreate(CObjInstance** self, CObjInstance** other, int32_t addField, int32_t rowsField);
void ListPanelRelease(CObjInstance** self, CObjInstance** other, int32_t rowsField);
// A list of more rows than the 720-pixel screen holds lists some below it,
// and a pointer drags a window by its title only as far as the screen's
// top. The panel's step brings onto the screen the row just added (the
// rows grew from rowsBefore) or else the row `selected` when it differs
// from the one kept in seenField (which then keeps it), by moving the
// panel's window the least it takes; -1 selects no row.
void ListPanelFollow(CObjInstance** self, CObjInstance** other, int32_t rowsField, double rowsBefore, double selected,
                     int32_t seenField);

// The parts panel rebuilds the edited rig's process order.
void RebuildProcessOrder(CObjInstance** self, CObjInstance** other, CObjInstance* rig);

}  // namespace rigeditor

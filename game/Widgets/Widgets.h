#pragma once
// The editor widgets as their owners use them from C++ (the editors'
// controllers and panels). A widget is an instance of objUIElement or of a
// child object; owners create it, write its fields and poll its flags every
// step (docs/widgets.md). The scripts themselves (createUIElement,
// setImageThumb, getChildElements, deleteChild, string2, real2,
// outputDebugMessage, isNumChar) are called with cvx::Call as any script.
#include <string>

#include "Game_Names.h"
#include "Run/Run_GameCode.h"

namespace widgets {

// createUIElement(object, parent, x, y, width, height): the new widget's id,
// -1 when the object does not exist.
double CreateUIElement(CObjInstance** self, CObjInstance** other, int32_t object, double parent, double x, double y,
                       double width = game::c_NULL, double height = game::c_NULL);

// A label with its text (createUIElement, then Text), and a widget of
// another kind whose caption is its Value (a button).
double CreateLabel(CObjInstance** self, CObjInstance** other, double parent, double x, double y, const char* text,
                   double width = game::c_NULL, double height = game::c_NULL);
double CreateCaptioned(CObjInstance** self, CObjInstance** other, int32_t object, double parent, double x, double y,
                       double width, double height, const char* caption);

// Binds a numeric field to an input box for one step. While the box has the
// focus and its text was edited since it got the focus, gives the text read
// with real2 in *value and returns true (the owner writes the field); while
// it has no focus, shows string2 of current in the box and returns false.
// A box that only got the focus leaves the field as it is, and so does a
// text outside the box's range (SetRange).
bool BindNumberBox(CObjInstance** self, CObjInstance** other, double box, double current, int decimals,
                   double* value);

// keyboard_check / keyboard_check_pressed, as the editors test their keys.
inline bool Held(CObjInstance** self, CObjInstance** other, double key) {
  return cvx::Truth(cvx::Builtin(self, other, vxf_keyboard_check, key));
}
inline bool Pressed(CObjInstance** self, CObjInstance** other, double key) {
  return cvx::Truth(cvx::Builtin(self, other, vxf_keyboard_check_pressed, key));
}

// Script colours of the editors' palette.
constexpr double kGrey = 4210752;  // dark grey: the runner has no constant for it

// Draw the current widget in the GUI layer. DrawFace fills (x, y) to
// (x + Width, y + height) shading from top to bottom (height < 0: the
// widget's Height); DrawFrame outlines the widget with its top corners in
// frameTop and its bottom corners in frameBottom and writes the caption
// (when given) in white at its corner.
void DrawFace(CObjInstance** self, CObjInstance** other, double top, double bottom, double height = -1);
void DrawFrame(CObjInstance** self, CObjInstance** other, double frameTop, double frameBottom,
               const ScriptValue* caption);

// Whether an input box committed an edited text in its last step (Decide
// with Edited): a box that only got and lost the focus commits nothing.
bool BoxCommitted(double box);

// The range of the field a number box edits (what its file can hold): the
// box refuses a typed character that would take its number outside
// [lo, hi], with a message naming the range. Owners that write while the
// box has the focus write only a number InRange (a box emptied by
// Backspace reads 0, which may lie outside).
void SetRange(double box, double lo, double hi);
bool InRange(double box, double value);
// A bound as the message writes it: at most four decimals, no trailing zeros.
std::string RangeNumber(double v);

// The bounding test of the hover: a point is over a widget at (x, y) of
// size (w, h) when x <= px < x + w and y <= py < y + h.
inline bool Widget_Contains(double x, double y, double w, double h, double px, double py) {
  return x <= px && px < x + w && y <= py && py < y + h;
}

}  // namespace widgets

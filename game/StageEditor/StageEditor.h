#pragma once
// The stage editor's step, section by section. Each section runs with the
// controller (objMapEditor) as the current instance.
#include "Rig/Rig_Common.h"
#include "Widgets/Widgets.h"

namespace stageeditor {

using rig::ListAt;
using rig::ListSize;
using cvx::Live;

// What the first sections of a step find out for the later ones.
struct StepFacts {
  bool overWidget = false;           // the mouse is over an editor widget
  double under = cvx::noone;  // the stage element under the mouse
};

// The unsaved-changes flag, Control+S, Control+M moving every element of
// the edited kind (returns false: the step ends there), the start marker,
// the mouse facts, picking, the show flags and the zoom.
bool StepFirstSections(CObjInstance** self, CObjInstance** other, StepFacts* facts);

// Y (wind reset), Control+E (link to the element under the mouse),
// Control+C, Control+V and the right button (delete), in that order.
void Commands(CObjInstance** self, CObjInstance** other, double under);

// Space held: a left-button drag moves every camera's view with the mouse.
// Returns true while Space is held (the handles, clicks and drags of the
// step are off).
bool Pan(CObjInstance** self, CObjInstance** other);

// Entry 0 of the selection, or noone.
double FirstSelected(CObjInstance** self, CObjInstance** other);
// Taking, dropping and working the rotation and scale handles of first.
void Handles(CObjInstance** self, CObjInstance** other, double first);
// A left click on the stage: select, add, step through a stack, or place a
// new element of the chosen image on empty ground.
void Click(CObjInstance** self, CObjInstance** other, double under, double first);
// The held left button moves every selected element (kept in 0..65535).
void Drag(CObjInstance** self, CObjInstance** other);
// Where the rotation and scale handles of first stand.
void PlaceHandles(CObjInstance** self, CObjInstance** other, double first);
// The Launcher's buttons, Tab, the wind boxes and the game-camera box.
void Launcher(CObjInstance** self, CObjInstance** other);

// Whether linking element to parent (noone: unlinking) keeps the parent
// links free of cycles. The walk up from parent ends at noone, at a link to
// an element that no longer exists and at a chain that already loops.
bool LinkKeepsTree(double element, double parent);

// The number of value bindings the detail panel runs every step (its boxes
// and the four corner rules).
int DetailBindingCount();

// Key codes that type a digit, "-" or "." (top row and numeric pad).
bool TypesNumber(double key);

}  // namespace stageeditor

#pragma once
// The stage editor's step, section by section. Each section runs with the
// controller (objMapEditor) as the current instance.
#include "Widgets/Widgets.h"

namespace stageeditor {

// What the first sections of a step find out for the later ones.
struct StepFacts {
  bool overWidget = false;           // the mouse is over an editor widget
  double under = widgets::kNoone;    // the stage element under the mouse
};

// The unsaved-changes flag, Control+S, Control+M moving every element of
// the edited kind (returns false: the step ends there), the start marker,
// the mouse facts, picking, the show flags and the zoom.
bool StepFirstSections(CObjInstance** self, CObjInstance** other, StepFacts* facts);

// Space held: a left-button drag moves every camera's view with the mouse.
// Returns true while Space is held (the handles, clicks and drags of the
// step are off).
bool Pan(CObjInstance** self, CObjInstance** other);

// Key codes that type a digit, "-" or "." (top row and numeric pad).
bool TypesNumber(double key);

}  // namespace stageeditor

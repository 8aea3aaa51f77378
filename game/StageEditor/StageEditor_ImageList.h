#pragma once
// The stage editor's image list panel (objMapSpriteList): what its create
// event, its step and its file actions share.
#include "StageEditor/StageEditor.h"

namespace stageeditor {

// The kind of image a mode of the panel shows, by the panel's mode names:
// instance::MASK_SPRITE (collision), TILE_SPRITE or BACK_SPRITE (background);
// -1 for a mode that names none.
int32_t KindOf(CObjInstance* panel, double mode);
// The stage data's lists of a mode (the collision lists for one that names
// no kind).
struct ModeLists {
  int32_t images, names;
};
ModeLists ListsOf(CObjInstance* panel, double mode);

// The edited stage's data record (objMapEditor's EditTarget), or null.
CObjInstance* EditedStage(CObjInstance** self, CObjInstance** other);
// The panel's row list of a mode.
cvx::Local RowsOf(CObjInstance* panel, double mode);

// The precise-mask copies the panel keeps of the tile images, one per entry
// of the stage's TileSpriteData at the same position (picking tests tiles
// with them): one more for an added image, or all made anew from the list
// (the old copies deleted), as after a reload.
void AddPreciseMask(CObjInstance** self, CObjInstance** other, CObjInstance* panel, const ScriptValue& image);
void RebuildPreciseMasks(CObjInstance** self, CObjInstance** other, CObjInstance* panel, CObjInstance* data);

// The panel's file actions, each run in the step with the panel as self:
// the add button, the two reload buttons and the export button.
void AddImage(CObjInstance** self, CObjInstance** other);
void ReloadImages(CObjInstance** self, CObjInstance** other);
void ExportImages(CObjInstance** self, CObjInstance** other, const ScriptValue& names);

}  // namespace stageeditor

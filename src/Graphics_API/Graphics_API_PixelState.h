#pragma once
// The plain 2D state of drawing over the whole window (the debug overlay,
// the virtual buttons, the application surface's bars), set and put back
// around such a draw.

// Saves the projection and view matrices and the render states it changes,
// then sets a plain 2D state: x right and y down in back-buffer pixels from
// the top-left corner, no culling, no depth test, lighting or fog, world
// identity, alpha blending on. One set is kept; saving again overwrites it.
void PixelState_Save();
// Puts back what PixelState_Save saved and applies the whole
// render-state cache.
void PixelState_Restore();

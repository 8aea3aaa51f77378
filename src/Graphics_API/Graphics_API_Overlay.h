#pragma once
// A whole-window image shown over the game's frame: presented at once (the
// runner's own modal dialog boxes, while the frame loop waits for them), or
// blended into the frame before it is shown (the boxes of asynchronous
// dialogs, while the game runs). Every device state it touches is put back, so the
// frame that was being drawn carries on unchanged afterwards.
#include <cstdint>

// The device can show such an image.
bool WindowOverlay_Available();
// Shows a width x height ARGB image (rows top-down) stretched over the whole
// window and presents it; false without a device.
bool WindowOverlay_Present(const uint32_t* argb, int width, int height);
// Blends a width x height ARGB image (its alpha) over the whole window's
// back buffer, not presenting it; false without a device.
bool WindowOverlay_Draw(const uint32_t* argb, int width, int height);

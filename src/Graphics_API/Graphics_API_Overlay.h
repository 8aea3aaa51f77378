#pragma once
// A whole-window image shown over the game's frame: presented at once (the
// runner's own modal dialog boxes, while the frame loop waits for them), or
// blended into the frame before it is shown (the boxes of asynchronous
// dialogs, while the game runs). Every device state it touches is put back, so the
// frame that was being drawn carries on unchanged afterwards.
#include <cstdint>
#include <vector>

// The device can show such an image.
bool WindowOverlay_Available();
// Shows a width x height ARGB image (rows top-down) stretched over the whole
// window and presents it; false without a device.
bool WindowOverlay_Present(const uint32_t* argb, int width, int height);
// Blends a width x height ARGB image (its alpha) over the whole window's
// back buffer, not presenting it; false without a device.
bool WindowOverlay_Draw(const uint32_t* argb, int width, int height);
// Shows the back buffer (after WindowOverlay_Draw); false without a device.
bool WindowOverlay_Show();
// The frame the window shows now (the last one presented, or the one whose
// showing is still pending), as width x height ARGB rows top-down at the
// window's drawable size: what a modal box is drawn over. False without a
// device or when it cannot be read.
bool WindowOverlay_GrabShown(std::vector<uint32_t>* argb, int* width, int* height);

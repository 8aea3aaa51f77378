#pragma once
// What the overlay's files share.
#include <cstdint>

// Script colour (0xAABBGGRR) to device ARGB: the lowest and third bytes swap.
inline uint32_t DebugOverlay_ToARGB(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}
// Makes the font texture when there is none (or it went with the table).
void DebugOverlay_EnsureFont();
// Once per frame: this step's left-button release as a tap.
void DebugOverlay_HandleTaps();
void DebugOverlay_DrawMenu();

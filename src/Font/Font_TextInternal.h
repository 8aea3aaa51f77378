#pragma once
// Shared by the text layer's files.

// A separation or wrap width as whole pixels: truncated toward zero,
// saturating at the 32-bit limits; NaN gives 0.
int Text_Pixels(float value);

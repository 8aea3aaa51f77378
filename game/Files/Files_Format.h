#pragma once
// Constants of the rig files that the game's scripts and the content tool's
// rig writer share. Plain C++: the tool includes it without the runner.
#include <cstdint>

namespace files {

// Every byte of a scrambled picture (".spr") is the picture's byte XOR this.
constexpr int kScrambleKey = 0xA7;

// The codec's biases of the signed widths (selectors 3, 4, 5).
constexpr int64_t kBias3 = 127;
constexpr int64_t kBias4 = 2047;
constexpr int64_t kBias5 = 134217727;

// What a field written through the codec can hold, in the field's own
// units: [lo, hi] for a selector and the factor the writer multiplies the
// value by before the codec truncates it (a one-byte width takes the low 8
// bits, the others their bytes, so anything outside comes back as another
// value).
struct FieldRange {
  double lo, hi;
};
constexpr FieldRange RangeOf(int selector, double scale = 1) {
  const double top = selector == 0 || selector == 3 ? 255.0 : selector == 1 || selector == 4 ? 65535.0 : 4294967295.0;
  const double bias = selector == 3 ? double(kBias3) : selector == 4 ? double(kBias4) : selector == 5 ? double(kBias5) : 0.0;
  return {-bias / scale, (top - bias) / scale};
}
// v kept inside a field's range: the editor's wheel and drags stop at the
// ends of what the file holds.
constexpr double Within(double v, FieldRange r) { return v < r.lo ? r.lo : v > r.hi ? r.hi : v; }

// The end byte of a rig-file frame, where the next key would stand.
constexpr int kFrameEnd = 255;

// The 27 value keys of a motion part file in the order the writer writes
// them: 0 to 18, then the hard limits 23 and 24, then 19 to 22, 25, 26.
constexpr int kMotionWriteOrder[27] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                       14, 15, 16, 17, 18, 23, 24, 19, 20, 21, 22, 25, 26};
// Each value key's codec selector, and whether it is stored times 100.
constexpr int kMotionSelector[27] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3,
                                     3, 0, 0, 4, 4, 0, 0, 4, 1, 4, 4, 1, 0};
constexpr bool kMotionTimes100[27] = {false, false, false, false, true,  true,  true,  true,  true,
                                      true,  true,  true,  false, false, false, false, false, false,
                                      false, true,  true,  false, true,  false, false, false, false};
// What value key k can hold.
constexpr FieldRange MotionRange(int k) { return RangeOf(kMotionSelector[k], kMotionTimes100[k] ? 100 : 1); }
// The value before reading (setDefPartMotionDataValue); key 3, the draw
// order, takes the part number instead.
constexpr double kMotionDefault[27] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
                                       0, 0, 0, -20, 20, 0.05, 0.8, -90, 0.98, -1000, 1000, 32, 1};

}  // namespace files

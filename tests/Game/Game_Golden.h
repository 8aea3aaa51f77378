#pragma once
// A golden-image check of the game tests: RGBA pixels against a PNG in the
// test sources (VX_WRITE_GOLDEN=1 in the environment writes it anew).
#include <cstdint>
#include <string>
#include <vector>

// The number of channels that differ by more than 8 from the golden image
// (software GL may round a channel differently; edges may not move); -1 with
// a test failure when the image is missing or of another size.
int GoldenChannelsOff(const std::string& golden, const std::vector<uint8_t>& rgba, int width, int height);
// The screen's pixels from (x0, y0), width by height, as RGBA.
std::vector<uint8_t> ScreenRgba(int x0, int y0, int width, int height);
// A text against a golden text file (VX_WRITE_GOLDEN=1 writes it anew); a
// test failure naming the file where they differ.
void ExpectGoldenText(const std::string& golden, const std::string& text);

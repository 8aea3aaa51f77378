#pragma once
// Colour words. A script colour holds red in bits 0-7, green in 8-15 and blue
// in 16-23; a device colour (what vertices and textures carry) holds alpha in
// bits 24-31, red in 16-23, green in 8-15 and blue in 0-7.
#include <cstdint>

// Alpha 0..1 as a byte: clamped, times 255.0, rounded toward zero.
uint32_t Colour_AlphaToByte(float alpha);
// (alpha << 24) | (red << 16) | (green << 8) | blue from a script colour.
uint32_t Colour_MakeARGB(uint32_t colour, uint32_t alphaByte);
// The device colour of a script colour with alpha 0..1.
uint32_t Colour_ToARGB(uint32_t colour, float alpha);
// Per channel a x (1 - t) + b x t, with 1 - t taken in single precision and
// the result rounded to the nearest integer (halves to even), kept to 8 bits.
// Script colours in and out; the alpha byte of the result is 0.
uint32_t Colour_Merge(uint32_t a, uint32_t b, float t);
// Hue, saturation and value bytes 0..255 (hue 255 is the whole circle) to a
// script colour; each channel rounded to nearest and clamped to 0..255.
uint32_t Colour_FromHSV(int hue, int saturation, int value);
uint32_t Colour_PackHSV(int hue, int saturation, int value);
// A script colour to hue, saturation and value bytes 0..255.
void Colour_ToHSV(uint32_t colour, int* hue, int* saturation, int* value);

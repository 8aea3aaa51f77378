#pragma once
// Sprite drawing: one frame of a sprite put into the vertex batch through the
// texture-page drawers (sprites with page entries) or the whole-texture
// drawers (frames drawn from their own texture). Vector and skeleton sprites
// go to their own code (none yet: they draw nothing).
//
// Every operation takes the frame modulo the frame count (-1 is the last
// frame) and draws nothing for a sprite without frames. Positions and sizes
// are room pixels, angles degrees counter-clockwise, colours script colours
// (red in the low byte), alpha 0..1. When a drawer refuses (no entry, no such
// texture, a scale it does not take) the debug console gets "Error
// attempting to draw sprite <name>" and nothing else happens.
//
// The part, general, stretched, tiled and four-corner forms are methods of
// CSprite (Sprite_Class.h).
#include <cstdint>

class CSprite;

// The general draw: the frame placed with its origin at (x, y), scaled,
// turned and tinted. Culled against the visible rectangle (a square of half
// side max radius x the larger scale around (x, y)) unless 3D drawing or
// culling-off is on, or the sprite is a skeleton.
void SpriteDraw(const CSprite* sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha);
// The plain draw: unscaled, unturned, in white with the current draw alpha.
// Culled by the max radius unless a surface is the target, culling is off,
// or the sprite is a skeleton.
void SpriteDrawSimple(const CSprite* sprite, int frame, float x, float y);

// What a sub-image argument means to the drawing built-ins: its floor, or,
// when that is below 0, the floor of the calling instance's image_index.
int Sprite_SubImage(double subimage, float imageIndex);

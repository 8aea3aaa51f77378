#pragma once
// What sprite fonts need of the sprite area: the sprite's size and frames,
// and its two drawers. They are the sprite area's own routines (the sprite
// table, SpriteDraw, CSprite::DrawGeneral) unless others are installed, as
// tests do with stand-in sprites; an empty slot means no sprite exists.
#include <cstdint>

struct TPageEntry;

struct FontSpriteAccess {
  bool (*exists)(int sprite) = nullptr;
  int (*frameCount)(int sprite) = nullptr;
  int (*width)(int sprite) = nullptr;
  int (*height)(int sprite) = nullptr;
  // The frame's texture-page entry when the sprite has frame entries, else null.
  const TPageEntry* (*framePage)(int sprite, int frame) = nullptr;
  // The part of a frame that holds pixels (left, top, right, bottom).
  void (*frameBounds)(int sprite, int frame, int* left, int* top, int* right, int* bottom) = nullptr;
  // Draws a frame at (x, y) with the sprite's origin applied; angle in
  // degrees counter-clockwise, colour a script colour, alpha 0..1.
  void (*draw)(int sprite, int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha) = nullptr;
  // Draws part of a frame with its top-left at (x, y), no origin; corner
  // colours top-left, top-right, bottom-right, bottom-left; angle in degrees.
  void (*drawGeneral)(int sprite, int frame, float left, float top, float width, float height, float x, float y,
                      float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                      uint32_t colour4, float alpha) = nullptr;
};

// Installs other routines (copied); null goes back to the sprite area's.
void Font_SetSpriteAccess(const FontSpriteAccess* access);
const FontSpriteAccess& Font_Sprites();
// Exists through the installed routines; false without them.
bool Font_SpriteExists(int sprite);

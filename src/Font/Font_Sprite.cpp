/*
 * Gives the font code one replaceable set of sprite routines. It starts out filled with small
 * adapters over the sprite table; Font_SetSpriteAccess swaps the whole set and Font_Sprites hands
 * out a reference to the one in force.
 */
#include "Font/Font_Sprite.h"

#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Draw.h"
#include "Sprite/Sprite_Main.h"

namespace {
// The sprite area's own routines.
FontSpriteAccess SpriteArea() {
  FontSpriteAccess a;
  a.exists = [](int sprite) { return Sprite_Exists(sprite); };
  // This routine and those below use the result of Sprite_Data without a null test, so callers ask
  // Font_SpriteExists first.
  a.frameCount = [](int sprite) { return Sprite_Data(sprite)->m_frameCount; };
  a.width = [](int sprite) { return Sprite_Data(sprite)->m_width; };
  a.height = [](int sprite) { return Sprite_Data(sprite)->m_height; };
  a.framePage = [](int sprite, int frame) -> const TPageEntry* {
    const CSprite* s = Sprite_Data(sprite);
    return s->m_frameEntries && frame >= 0 && frame < s->m_frameCount ? s->m_frameEntries[frame] : nullptr;
  };
  a.frameBounds = [](int sprite, int frame, int* left, int* top, int* right, int* bottom) {
    const SpriteRect r = Sprite_Data(sprite)->GetFrameBounds(frame);
    *left = r.left, *top = r.top, *right = r.right, *bottom = r.bottom;
  };
  a.draw = [](int sprite, int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
              float alpha) { SpriteDraw(Sprite_Data(sprite), frame, x, y, xscale, yscale, angle, colour, alpha); };
  a.drawGeneral = [](int sprite, int frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha) {
    Sprite_Data(sprite)->DrawGeneral(frame, left, top, width, height, x, y, xscale, yscale, angle, c1, c2, c3, c4,
                                     alpha);
  };
  return a;
}

struct State {
  FontSpriteAccess sprites = SpriteArea();
};
State s;
}  // namespace

void Font_SetSpriteAccess(const FontSpriteAccess* access) {
  // The set is replaced as a whole: a slot left null in access stays null and does not fall back
  // to the sprite area's routine. With a null access the fresh state restores SpriteArea().
  s = {};
  if (access) s.sprites = *access;
}

const FontSpriteAccess& Font_Sprites() { return s.sprites; }

bool Font_SpriteExists(int sprite) { return s.sprites.exists && s.sprites.exists(sprite); }

#include "Font/Font_Sprite.h"

namespace {
FontSpriteAccess g_sprites;
}  // namespace

void Font_SetSpriteAccess(const FontSpriteAccess* access) { g_sprites = access ? *access : FontSpriteAccess{}; }

const FontSpriteAccess& Font_Sprites() { return g_sprites; }

bool Font_SpriteExists(int sprite) { return g_sprites.exists && g_sprites.exists(sprite); }

// Sprites downloaded from web addresses.
#include "Platform/Console.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

void Sprite_LoadFromUrl(int32_t /*index*/, const char* url, const SpriteLoadOptions& /*options*/) {
  dbg_csol.Output("Sprite downloads are not available: %s\n", url);
}

#pragma once
// Texture coordinates of the texture values scripts hold: -1 for none, an
// index of the texture table, or the address of a registered page entry
// (TextureArgument_GetPage, Graphics_API_TexturePages.h).
#include "Graphics_API/Graphics_API_Texture.h"

// Left, top, right, bottom of a value's image on its texture. A page entry
// spans its source position and its target size (not the source size) over
// the page texture's full size, with the reciprocals of that size taken as
// floats. -1, a value not above the size of the texture table (an own
// texture, compared as unsigned), or an entry whose page is not in use give
// 0, 0, 1, 1.
void Draw_TextureUVs(TextureArgument value, double uvs[4]);

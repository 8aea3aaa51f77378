#pragma once
// Texture values that scripts hold: -1 for none, an index of the texture
// table (up to TEXTURE_ARGUMENT_MAX_INDEX), or the address of a TPageEntry,
// kept whole at 64 bits. Only entries registered here count as handles, so a
// number a script made up is refused rather than read as an entry.
#include "Graphics_API/Graphics_API_Texture.h"

struct TPageEntry;

// The owners of page entries register them while the entries live: the data
// file's entries when it is loaded, a resource's own entries while it holds
// them. A run of count entries laid out one after another; it is taken back
// as it was registered (by its first entry).
void TextureHandle_Register(const TPageEntry* first, int count);
void TextureHandle_Unregister(const TPageEntry* first);
void TextureHandle_Clear();
// The entry a value names when it is a registered handle, else null.
const TPageEntry* TextureHandle_GetEntry(TextureArgument value);

// Texture coordinates of an entry on its page: left, top, right, bottom,
// from its source position and its target size (not the source size) over
// the page texture's full size. 0, 0, 1, 1 when the page is not in use.
void TextureHandle_GetUVs(const TPageEntry* entry, double uvs[4]);

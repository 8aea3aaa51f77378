#pragma once
// The texture pages of the game data: the TPAG chunk's page entries (read in
// place; sprites, backgrounds and fonts point at them) and the TXTR chunk's
// page images, which become textures of the texture table.
//
// A page entry names its page by the page's index in TXTR. The table index of
// that page's texture is only known once the texture exists, so the entry's
// texture field is rewritten in place (the loaded image is our own copy):
// the table index once the texture is made, -1 until then or when the page
// cannot be made, so that an entry never draws from a texture it does not
// own. Forgetting the pages puts the page numbers back.
//
// The registry answers whether a pointer is a page entry that may be handed
// to scripts as a texture handle, so that a made-up number is refused rather
// than read.
#include <cstdint>

struct TPageEntry;

// The TPAG reader: registers every entry and keeps its page number.
bool TPage_Load(const uint8_t* body, uint32_t size);
// The TXTR reader: keeps the page images and makes their textures now when
// the device exists (else TexturePage_CreateTextures makes them later).
bool TexturePage_Load(const uint8_t* body, uint32_t size);
// Makes the texture of every page that has none yet and points the entries
// at them. Needs the device. Only the page's size is read here; its pixels
// are put on the device when it is first drawn from, read or copied (or by
// TexturePage_MakeDecoded), so a frame waits only for the pages it uses.
// A page whose image is no PNG of a usable size stays without a texture,
// and one whose pixels do not decode stays clear; both are reported as
// errors. Returns the number of pages without a texture afterwards.
int TexturePage_CreateTextures();
// Called after each frame is shown: puts one page whose decode is done on
// the device (none after the first frame, which should not wait for them),
// and reports pages found damaged. Returns the pages still to come.
int TexturePage_MakeDecoded();
// Frees the page textures, puts the entries' page numbers back and forgets
// both chunks. Runs when the resource tables are reset and at shutdown
// (before the device and the loaded image go).
void TexturePage_Free();

// The number of pages, and the table index of a page's texture (-1 none).
int TexturePage_Count();
int TexturePage_GetTexture(int page);
// For tests: the record of the loaded image's pages is a fresh one (none
// held, no image named).
bool TexturePage_FreshForTests();

// --- Texture handles ------------------------------------------------------------
// Page entries of the loaded data are registered by TPage_Load; other code
// that hands out page entries as handles registers them itself.
void TPage_Register(const TPageEntry* entry);
void TPage_Unregister(const TPageEntry* entry);
bool TPage_IsRegistered(const TPageEntry* entry);

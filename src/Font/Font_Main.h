#pragma once
// The font table: fonts by index with a parallel table of names. Slots are
// never reused: an add always appends, and a deleted slot stays empty.
// An index is valid when it is 0 or more, below the count, and its slot
// holds a font. Main thread only.
#include <cstdint>

class CFontCV;

// Starts FreeType once, then empties the table (every font destroyed).
// The chunk dispatcher calls it when it resets the resource tables.
void Font_Init();
// Reads the FONT chunk: one font per non-empty entry, and the character
// table in the chunk's last 512 bytes. Always true.
bool Font_Load(const uint8_t* body, uint32_t size);
// The start-up step during "Init Graphics": fonts draw from the texture
// pages, their sprite or their cache, so nothing needs making here.
void Font_InitTextures();

int Font_Count();
bool Font_Exists(int index);
// "<undefined>" for an invalid index.
const char* Font_GetName(int index);
// The lowest index whose font's name equals name byte for byte, else -1.
int Font_Find(const char* name);
// The font of a slot from 0 to count - 1 (null when empty), null outside.
CFontCV* Font_Data(int index);

// The character code a sprite frame number names through the FONT chunk's
// table; 63 ("?") outside 0..255 and without a table.
uint16_t Font_CharTableEntry(int index);

// New fonts are appended as "__newfont<index>"; each returns the new index.
int Font_AddFromFile(const char* fileName, int size, bool bold, bool italic, int first, int last);
// Frame i shows character table entry first + i.
int Font_AddFromSprite(int sprite, int first, bool proportional, int separation);
// Frame i shows character i of the UTF-8 text.
int Font_AddFromSpriteExt(int sprite, const char* characters, bool proportional, int separation);

// Replace a slot from 0 to count - 1 (possibly empty) with a new font,
// keeping its name; false for any other index, with nothing made.
bool Font_Replace(int index, const char* fileName, int size, bool bold, bool italic, int first, int last);
// Frame i shows the code first + i itself.
bool Font_ReplaceFromSprite(int index, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceFromSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation);

// False for an invalid index; else the font and its name are gone.
bool Font_Delete(int index);
// Every font releases its own texture.
void Font_FreeTextures();
// Shutdown: textures, fonts and names freed; the table is empty.
void Font_Free();
// The whole font area back to that of a new process: Font_Free, the text
// state (Text_Reset: the default font, alignments, current font) and the
// sprite area's routines for sprite fonts. The text markers and the reset
// call are wiring the areas above fill and are kept. A run's end, the
// tests and the data-file fuzz target call it.
void Font_Reset();

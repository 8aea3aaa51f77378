#pragma once
// The background table: backgrounds by index with a parallel table of owned
// names (a ResourceTable). Adds always append; a deleted slot stays empty. An index is valid when it is 0 or more, below the count and
// its slot holds a background. Main thread only.
#include <cstdint>

class CBackground;

// Empties the table (the chunk dispatcher's reset before BGND is read).
void Background_Init();
// The BGND reader (the chunk has passed its checks).
bool Background_Load(const uint8_t* body, uint32_t size);
// "Init Graphics": every background remakes its own texture.
void Background_InitTextures();

int32_t Background_Count();
bool Background_Exists(int32_t index);
// The name of a valid index, else "<undefined>".
const char* Background_GetName(int32_t index);
// The lowest valid index with exactly this name (case counts), else -1.
int32_t Background_Find(const char* name);
// The record of an index from 0 to count - 1 (null for an empty slot), null
// outside.
CBackground* Background_Data(int32_t index);
// Appends a new empty background named "__newbackground<index>".
int32_t Background_AddEmpty();
bool Background_Delete(int32_t index);
// A copy in a new slot with a bitmap of its own; -1 for an invalid index.
int32_t Background_Duplicate(int32_t index);
// The destination (0 to count - 1; an empty slot gets a record) becomes a
// copy of the source. False when the source is not valid or the destination
// is outside the table; a background assigned to itself stays as it is.
bool Background_Assign(int32_t destination, int32_t source);
// A new background from an image file: a name in the save area or the game
// folder, or an absolute path (LoadSave_FindReadFile); with keep alpha
// unless transparent. The new index, or -1 with the table unchanged when the
// file is missing or does not decode. A web address ("http://", "https://")
// gives a new empty background at once, filled when the download completes
// (event 60).
int32_t Background_AddFromFile(const char* name, bool transparent, bool smooth, bool preload);
// Reloads a slot (0 to count - 1; an empty one gets a record): true when
// reloaded; false for a web address (replaced when the download completes),
// a bad index, a missing file or one that does not decode, which keeps the
// old image.
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
// Starts the download of a web address into a slot (Background_Url.cpp).
void Background_LoadFromUrl(int32_t index, const char* url, bool transparent, bool smooth, bool preload);
void Background_DeleteAll();
// Shutdown: own textures, records, names (before the device goes).
void Background_Free();

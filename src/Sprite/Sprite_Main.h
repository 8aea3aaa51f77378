#pragma once
// The sprite table: sprites by index with a parallel table of names. Slots
// are never reused: an add always appends, and a deleted slot stays empty.
// An index is valid when it is 0 or more, below the count and its slot holds
// a sprite. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Platform/Platform_AreaState.h"

class CSprite;
struct SpriteLoadOptions;

// Empties the table (the chunk dispatcher's reset before SPRT is read).
void Sprite_Init();
// The SPRT reader (the chunk has passed its checks).
bool Sprite_Load(const uint8_t* body, uint32_t size);
// "Init Graphics": every sprite makes its own textures and local entries
// (sprites of the data file draw from the texture pages and need nothing).
void Sprite_InitTextures();

int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// The name of a valid index, else "<undefined>".
const char* Sprite_GetName(int32_t index);
// The lowest used index with exactly this name (case counts), else -1.
int32_t Sprite_Find(const char* name);
// The record of an index from 0 to count - 1 (null for an empty slot), null
// outside.
CSprite* Sprite_Data(int32_t index);
// Appends a new empty sprite named "__newsprite<index>"; returns the index.
int32_t Sprite_AddEmpty();
// False for an invalid index; else the sprite is destroyed and its slot and
// name emptied.
bool Sprite_Delete(int32_t index);
// A copy of a sprite in a new slot (a data-file sprite gets bitmaps and
// textures of its own read back from its pages; its masks stay absent until
// rebuilt); -1 for an invalid index.
int32_t Sprite_Duplicate(int32_t index);
// The destination becomes a copy of the source, keeping its own index and
// name. False when either index is outside the table or the source slot is
// empty. A sprite assigned to itself stays as it is (true).
bool Sprite_Assign(int32_t destination, int32_t source);
// A new sprite from an image file: a name in the save area or the game
// folder, or an absolute path (LoadSave_FindReadFile); the new index, or -1
// with the table unchanged when the file is missing or does not decode. A
// web address ("http://", "https://") gives a new empty sprite at once that
// gets its frames when the download completes (event 60).
int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options);
// Reloads a slot (0 to count - 1) from a file: true when it was reloaded;
// false for a web address (the download replaces it later), a bad index, a
// missing file or a failed load, which keeps the old frames. Instances
// showing the sprite recompute their boxes.
bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options);
// Sprite_Add and Sprite_Replace for images whose alpha is kept as the file
// has it (transparent, not smoothed); no web addresses and no vector files:
// a name is always a file, resolved before any slot is touched.
int32_t Sprite_AddAlpha(const char* name, const SpriteLoadOptions& options);
bool Sprite_ReplaceAlpha(int32_t index, const char* name, const SpriteLoadOptions& options);
// Starts the download of a web address into a slot (Sprite_Url.cpp).
void Sprite_LoadFromUrl(int32_t index, const char* url, const SpriteLoadOptions& options);
// Every instance of the running room (active or deactivated) showing the
// sprite or using it as its mask recomputes its bounding box before the box
// is next used (through the hook below).
void Sprite_MarkInstancesDirty(int32_t sprite);
// What the instances' area does when a sprite changes (filled with the
// run's services, Object_InstallSpriteHooks); an empty hook does nothing.
struct SpriteHooks {
  void (*changed)(int32_t sprite) = nullptr;  // marks the boxes of the instances using it
};
// Wiring filled at start-up: a restart keeps it.
extern AreaState<SpriteHooks, "Sprite"> Sprite_HooksKept;
// Fills one slot, null empties it: Sprite_SetHook(&SpriteHooks::changed, f).
template <class F>
void Sprite_SetHook(F SpriteHooks::*slot, std::type_identity_t<F> call) {
  Sprite_HooksKept.Mut<"Sprite">().*slot = call;
}
// Destroys every sprite and frees the record array.
void Sprite_DeleteAll();
// Shutdown: names, own textures, records (before the device goes).
void Sprite_Free();
// The whole sprite area back to that of a new process: Sprite_Free and the
// vector sprites' anti-aliasing off at level 1. The hooks are wiring the
// areas above fill and are kept; so is the skeleton poses' serial counter,
// which only ever counts up (a pose's serial is never taken twice). A run's
// end, the tests and the data-file fuzz target call it.
void Sprite_Reset();

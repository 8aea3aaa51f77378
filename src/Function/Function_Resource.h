#pragma once
// The resource built-ins: sprites, backgrounds, fonts and sounds (89
// names), paths, scripts, timelines, objects, rooms and the asset lookups
// (95 names). Each checks that the resource exists, converts its arguments
// and calls the resource's own table and record operations.
void Function_Resource_Register();

// The families, in registration order.
void Function_Resource_RegisterSprite();
void Function_Resource_RegisterBackground();
void Function_Resource_RegisterFont();
void Function_Resource_RegisterSound();
void Function_Resource_RegisterPath();
void Function_Resource_RegisterScript();
void Function_Resource_RegisterTimeline();
void Function_Resource_RegisterObject();
void Function_Resource_RegisterRoom();
void Function_Resource_RegisterAsset();

// ---- Sounds ----------------------------------------------------------------------
// What the sound built-ins need of audio. The audio area installs these;
// until it does no audio system exists: no sound asset and no older sound
// exists, names are "<undefined>", kinds and preload flags -1, and adding
// an older sound fails.
struct FunctionSoundHooks {
  bool (*newSystem)();  // the audio system of the options chunk is in use
  // The audio system's sound assets and voices.
  bool (*audioExists)(int index);
  const char* (*audioName)(int index);  // "<undefined>" when none
  // The older sound table.
  bool (*soundExists)(int index);
  const char* (*soundName)(int index);  // "<undefined>" when none
  int (*soundKind)(int index);          // -1 when none
  int (*soundPreload)(int index);       // -1 when none
  void (*soundRelease)(int index);      // frees its hardware slot
  void (*soundLoad)(int index);         // loads it into a slot again
  int (*soundAdd)(const char* file, int kind, bool preload);  // the new index, -1 when the load failed
  bool (*soundReplace)(int index, const char* file, int kind, bool preload);
  bool (*soundDelete)(int index);
};
// Copies the hooks; null returns to no audio system.
void Function_Resource_SetSoundHooks(const FunctionSoundHooks* hooks);
// Sets the audio area's hooks here and its sound finders of constant names
// (start-up).
void Function_Resource_InstallSound();

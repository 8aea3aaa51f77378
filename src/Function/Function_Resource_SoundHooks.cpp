// The audio area in the resource built-ins (the sound hooks) and in the
// constant names (the sound finders).
#include "Code/Code_Constant.h"
#include "Function/Function_Resource.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_Main.h"

namespace {

// Connects the resource built-ins and the constant lookup to the Sound and Audio tables. The
// install function gathers small adapters and lambdas into one hook table, passes it on, and then
// registers a name finder for each of the two resource kinds.
int SoundKind(int index) { return Sound_Exists(index) ? Sound_Get(index)->kind : -1; }
int SoundPreload(int index) { return Sound_Exists(index) ? (Sound_Get(index)->preload ? 1 : 0) : -1; }
void SoundRelease(int index) {
  // An index for which Sound_Get gives null is skipped.
  if (CSound* s = Sound_Get(index)) s->Release();
}
void SoundLoad(int index) {
  if (CSound* s = Sound_Get(index)) s->Load();
}

}  // namespace

void Function_Resource_InstallSound() {
  // Filled by position, so the order must match the fields. Lambdas without captures convert to
  // plain function pointers.
  static const FunctionSoundHooks kHooks = {
      [] { return Audio_NewSystem; },
      [](int i) { return Audio_Exists(i); },
      [](int i) { return Audio_GetName(i); },
      [](int i) { return Sound_Exists(i); },
      [](int i) { return Sound_GetName(i); },
      SoundKind,
      SoundPreload,
      SoundRelease,
      SoundLoad,
      [](const char* file, int kind, bool preload) { return int(Sound_Add(file, kind, preload)); },
      [](int i, const char* file, int kind, bool preload) { return Sound_Replace(i, file, kind, preload); },
      [](int i) { return Sound_Delete(i); },
  };
  Function_Resource_SetSoundHooks(&kHooks);
  Code_Constant_SetResourceFinder(RESOURCE_SOUND, [](const char* n) { return int(Sound_Find(n)); });
  Code_Constant_SetResourceFinder(RESOURCE_AUDIO, [](const char* n) { return int(Audio_FindSound(n)); });
}

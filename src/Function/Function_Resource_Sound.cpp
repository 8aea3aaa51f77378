// The sound resource built-ins. While the audio system of the options chunk
// is in use the older sound table stays empty and the built-ins that change
// it do nothing.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Data/Data_Header.h"

using namespace resource_args;

namespace {

// No audio system: nothing exists and nothing can be added.
bool NewSystemFromOptions() { return Run_NewAudio; }
// Fills the existence hook of both systems, so with no hooks installed every index counts as
// missing.
bool NoSound(int) { return false; }
// A string literal lives as long as the program, so the pointer can be handed out freely.
const char* NoName(int) { return "<undefined>"; }
int NoValue(int) { return -1; }
void NoAction(int) {}
int NoAdd(const char*, int, bool) { return -1; }
bool NoReplace(int, const char*, int, bool) { return false; }
bool NoDelete(int) { return false; }

// The values go in by position, so their order must follow the fields of FunctionSoundHooks.
// Several fields share a signature, and the compiler would not notice two of them being swapped.
const FunctionSoundHooks kNoAudio = {NewSystemFromOptions, NoSound, NoName, NoSound,   NoName,    NoValue,
                                     NoValue,             NoAction, NoAction, NoAdd, NoReplace, NoDelete};
// The sound system's hooks (wiring, kept).
struct Kept {
  // Starts as the fallback set, so a built-in can call a hook before any have been installed.
  FunctionSoundHooks audio = kNoAudio;
};
Kept kept;

BUILTIN(F_SoundExists) {
  const int index = Int(args, 0);
  // The switch is asked on each call, so a change of system shows at the next lookup.
  const bool exists = kept.audio.newSystem() ? kept.audio.audioExists(index) : kept.audio.soundExists(index);
  Value_SetReal(result, exists ? 1.0 : 0.0);
}

BUILTIN(F_SoundGetName) {
  const int index = Int(args, 0);
  Resource_SetName(result, kept.audio.newSystem() ? kept.audio.audioName(index) : kept.audio.soundName(index));
}

BUILTIN(F_SoundGetKind) {
  const int index = Int(args, 0);
  // Asks the older table without consulting newSystem; while that table is empty the answer is -1.
  Value_SetReal(result, kept.audio.soundExists(index) ? kept.audio.soundKind(index) : -1);
}

BUILTIN(F_SoundGetPreload) {
  const int index = Int(args, 0);
  Value_SetReal(result, kept.audio.soundExists(index) ? kept.audio.soundPreload(index) : -1);
}

// The built-ins of the older table only: nothing at all (no result) while
// the audio system is in use.
#define LEGACY_ONLY \
  if (kept.audio.newSystem()) return

BUILTIN(F_SoundDiscard) {
  // Must stand before the first write to result, because the skipped built-in leaves result
  // untouched.
  LEGACY_ONLY;
  const int index = Int(args, 0);
  if (kept.audio.soundExists(index)) kept.audio.soundRelease(index);
}

BUILTIN(F_SoundRestore) {
  LEGACY_ONLY;
  const int index = Int(args, 0);
  if (kept.audio.soundExists(index)) kept.audio.soundLoad(index);
}

BUILTIN(F_SoundAdd) {
  LEGACY_ONLY;
  const char* file = Text(args, 0);
  // Without a file name the call ends here and result keeps what it held.
  if (!file) return;
  Value_SetReal(result, kept.audio.soundAdd(file, Int(args, 1), Flag(args, 2)));
}

BUILTIN(F_SoundReplace) {
  LEGACY_ONLY;
  // The failure value for the paths below: a missing sound is reported, a missing file name
  // returns 0 silently.
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!kept.audio.soundExists(index)) return Resource_Report("Trying to replace non-existing sound.");
  const char* file = Text(args, 1);
  if (!file) return;
  Value_SetReal(result, kept.audio.soundReplace(index, file, Int(args, 2), Flag(args, 3)) ? 1.0 : 0.0);
}

BUILTIN(F_SoundDelete) {
  LEGACY_ONLY;
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!kept.audio.soundExists(index)) return Resource_Report("Trying to delete non-existing sound.");
  Value_SetReal(result, kept.audio.soundDelete(index) ? 1.0 : 0.0);
}

#undef LEGACY_ONLY

}  // namespace

// Hooks left empty keep the answer of no audio system.
void Function_Resource_SetSoundHooks(const FunctionSoundHooks* hooks) {
  // The struct is copied, so the caller's table need not outlive the call. Null puts the whole
  // fallback set back.
  kept.audio = hooks ? *hooks : kNoAudio;
  // The hook is taken by reference so that the fallback is written into kept.audio itself. This is
  // why the built-ins call hooks without testing them for null.
  auto keep = [](auto& hook, auto fallback) {
    if (!hook) hook = fallback;
  };
  // A field added to FunctionSoundHooks needs a line here and a value in kNoAudio, or it could
  // stay null and be called.
  keep(kept.audio.newSystem, kNoAudio.newSystem);
  keep(kept.audio.audioExists, kNoAudio.audioExists);
  keep(kept.audio.audioName, kNoAudio.audioName);
  keep(kept.audio.soundExists, kNoAudio.soundExists);
  keep(kept.audio.soundName, kNoAudio.soundName);
  keep(kept.audio.soundKind, kNoAudio.soundKind);
  keep(kept.audio.soundPreload, kNoAudio.soundPreload);
  keep(kept.audio.soundRelease, kNoAudio.soundRelease);
  keep(kept.audio.soundLoad, kNoAudio.soundLoad);
  keep(kept.audio.soundAdd, kNoAudio.soundAdd);
  keep(kept.audio.soundReplace, kNoAudio.soundReplace);
  keep(kept.audio.soundDelete, kNoAudio.soundDelete);
}

void Function_Resource_RegisterSound() {
  // The counts include the index where there is one: sound_replace takes an index, a file name, a
  // kind and a preload flag, so 4.
  static const BuiltinEntry entries[] = {
      {"sound_exists", F_SoundExists, 1},       {"sound_get_name", F_SoundGetName, 1},
      {"sound_name", F_SoundGetName, 1},        {"sound_get_kind", F_SoundGetKind, 1},
      {"sound_get_preload", F_SoundGetPreload, 1}, {"sound_discard", F_SoundDiscard, 1},
      {"sound_restore", F_SoundRestore, 1},     {"sound_add", F_SoundAdd, 3},
      {"sound_replace", F_SoundReplace, 4},     {"sound_delete", F_SoundDelete, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

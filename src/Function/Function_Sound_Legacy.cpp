// The older system's sound built-ins, CD audio and media commands. The sound
// built-ins do nothing at all while the audio system is in use or there is
// no audio.
#include "Function/Function_Sound.h"
#include "Function/Function_Sound_Internal.h"
#include "Sound/Sound_CD.h"
#include "Sound/Sound_Hardware.h"
#include "Sound/Sound_Main.h"

using namespace sound_args;

namespace {

// Each sound built-in first asks whether the older system is active, then turns its first argument
// into a CSound through SoundArg and passes that sound's file name and slot to the SoundSystem_
// calls. The CSound keeps the volume between calls: sound_volume stores it, and Play applies it
// again on the next start. The CD built-ins and MCI_command do not ask this question and go
// straight to their CD_ and MCI_ routines. Function_Sound_RegisterLegacy ties the script names to
// these routines.
bool LegacyOff() { return Audio_NewSystem || Audio_NoAudio; }

// The return belongs to the built-in that uses the macro, so result keeps whatever it held on
// entry. The semicolon comes from the place of use.
#define LEGACY_ONLY \
  if (LegacyOff()) return

// The sound of the first argument, or null after "Sound does not exist.".
CSound* SoundArg(const ScriptValue* args) {
  // The id is rounded first, so 2.4 looks up sound 2.
  CSound* s = Sound_Get(Id(args, 0));
  if (!s) Code_Error_Report("Sound does not exist.", false);
  return s;
}

// The slot is fetched once and used for both calls. The volume follows the start, so a sound
// begins with the value last stored by sound_volume, not with one left in the slot by sound_fade.
void Play(ScriptValue* args, bool loop) {
  CSound* s = SoundArg(args);
  if (!s) return;
  const int32_t slot = s->GetSlot();
  SoundSystem_Play(s->fileName, slot, loop);
  SoundSystem_SetVolume(slot, s->volume, 1);
}

BUILTIN(F_SoundPlay) {
  LEGACY_ONLY;
  Play(args, false);
}
BUILTIN(F_SoundLoop) {
  LEGACY_ONLY;
  Play(args, true);
}
BUILTIN(F_SoundStop) {
  LEGACY_ONLY;
  if (CSound* s = SoundArg(args)) SoundSystem_Stop(s->fileName, s->GetSlot());
}
BUILTIN(F_SoundStopAll) {
  LEGACY_ONLY;
  SoundSystem_StopAll();
}
BUILTIN(F_SoundIsPlaying) {
  LEGACY_ONLY;
  // Looked up without SoundArg, so an unknown id answers 0 and reports nothing.
  CSound* s = Sound_Get(Id(args, 0));
  Value_SetReal(result, s && SoundSystem_IsPlaying(s->fileName, s->GetSlot()) ? 1.0 : 0.0);
}
BUILTIN(F_SoundVolume) {
  LEGACY_ONLY;
  CSound* s = SoundArg(args);
  if (!s) return;
  // Stored as well as applied, because Play reads this field at the next start.
  s->volume = Real(args, 1);
  SoundSystem_SetVolume(s->GetSlot(), s->volume, 1);
}
BUILTIN(F_SoundFade) {
  LEGACY_ONLY;
  // The target volume is not written to the sound, so the next Play goes back to the stored one.
  // The third argument takes the place of the fixed 1 used by sound_volume.
  if (CSound* s = SoundArg(args)) SoundSystem_SetVolume(s->GetSlot(), Real(args, 1), Id(args, 2));
}
// Pan, effects and 3D settings: the slot is loaded, nothing more is done.
BUILTIN(F_SoundSlotOnly) {
  LEGACY_ONLY;
  if (CSound* s = SoundArg(args)) s->GetSlot();
}
// Registered so that scripts using these names still find them; neither the arguments nor the
// result is touched.
BUILTIN(F_SoundNothing) {}
BUILTIN(F_SoundGlobalVolume) {
  LEGACY_ONLY;
  SoundSystem_SetMasterVolume(Real(args, 0));
}

// ---- CD audio ------------------------------------------------------------------------

template <bool (*Op)()>
BUILTIN(F_CdTest) {
  // Op is a template argument, so each CD routine in the table gets its own function of the
  // built-in signature.
  Value_SetReal(result, Op() ? 1.0 : 0.0);
}
template <int32_t (*Op)()>
BUILTIN(F_CdValue) {
  Value_SetReal(result, Op());
}
template <void (*Op)()>
BUILTIN(F_CdAction) {
  Op();
}
BUILTIN(F_CdInit) { CD_Init(); }
BUILTIN(F_CdTrackLength) {
  Value_SetReal(result, CD_TrackLength(Id(args, 0)));
}
BUILTIN(F_CdPlay) {
  CD_Play(Id(args, 0), Id(args, 1));
}
BUILTIN(F_CdSetPosition) {
  CD_SetPosition(Id(args, 0));
}
BUILTIN(F_CdSetTrackPosition) {
  CD_SetTrackPosition(Id(args, 0));
}

// A command that is not text is not sent; the reply is empty.
BUILTIN(F_MciCommand) {
  // Set before the kind check, so the early return below already has its answer.
  Value_SetString(result, "");
  if (args[0].Kind() != VALUE_STRING) {
    Code_Error_Report("MCI_command argument 1 incorrect type expecting a String", false);
    return;
  }
  // A string value may hold a null pointer, which is replaced by an empty text before the call.
  Value_SetString(result, MCI_Command(args[0].str ? args[0].str : ""));
}

}  // namespace

void Function_Sound_RegisterLegacy() {
  static const BuiltinEntry entries[] = {
      {"sound_play", F_SoundPlay, 1},
      {"sound_loop", F_SoundLoop, 1},
      {"sound_stop", F_SoundStop, 1},
      {"sound_stop_all", F_SoundStopAll, 0},
      {"sound_isplaying", F_SoundIsPlaying, 1},
      {"sound_volume", F_SoundVolume, 2},
      {"sound_fade", F_SoundFade, 3},
      {"sound_pan", F_SoundSlotOnly, 2},
      {"sound_background_tempo", F_SoundNothing, 1},
      {"sound_global_volume", F_SoundGlobalVolume, 1},
      {"sound_set_search_directory", F_SoundNothing, 1},
      {"sound_effect_set", F_SoundSlotOnly, 2},
      {"sound_effect_chorus", F_SoundSlotOnly, 8},
      {"sound_effect_compressor", F_SoundSlotOnly, 7},
      {"sound_effect_echo", F_SoundSlotOnly, 6},
      {"sound_effect_flanger", F_SoundSlotOnly, 8},
      {"sound_effect_gargle", F_SoundSlotOnly, 3},
      {"sound_effect_equalizer", F_SoundSlotOnly, 4},
      {"sound_effect_reverb", F_SoundSlotOnly, 5},
      {"sound_3d_set_sound_position", F_SoundSlotOnly, 4},
      {"sound_3d_set_sound_velocity", F_SoundSlotOnly, 4},
      {"sound_3d_set_sound_distance", F_SoundSlotOnly, 3},
      {"sound_3d_set_sound_cone", F_SoundSlotOnly, 7},
      {"cd_init", F_CdInit, 0},
      {"cd_present", F_CdTest<CD_Present>, 0},
      {"cd_number", F_CdValue<CD_Number>, 0},
      {"cd_playing", F_CdTest<CD_Playing>, 0},
      {"cd_paused", F_CdTest<CD_Paused>, 0},
      {"cd_track", F_CdValue<CD_Track>, 0},
      {"cd_length", F_CdValue<CD_Length>, 0},
      {"cd_track_length", F_CdTrackLength, 1},
      {"cd_position", F_CdValue<CD_Position>, 0},
      {"cd_track_position", F_CdValue<CD_TrackPosition>, 0},
      {"cd_play", F_CdPlay, 2},
      {"cd_stop", F_CdAction<CD_Stop>, 0},
      {"cd_pause", F_CdAction<CD_Pause>, 0},
      {"cd_resume", F_CdAction<CD_Resume>, 0},
      {"cd_set_position", F_CdSetPosition, 1},
      {"cd_set_track_position", F_CdSetTrackPosition, 1},
      {"cd_open_door", F_CdAction<CD_OpenDoor>, 0},
      {"cd_close_door", F_CdAction<CD_CloseDoor>, 0},
      BuiltinCountBy({"MCI_command", F_MciCommand, 1}, BUILTIN_COUNT_CALL_EMPTY_TEXT),
  };
  // The count mode given here is for the table as a whole; the MCI_command row carries its own
  // through BuiltinCountBy.
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

// The audio system's built-ins: each converts its arguments and calls one
// operation of the audio area.
#include "Function/Function_Sound.h"

#include "Function/Function_Sound_Internal.h"
#include "Platform/Console.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Sound.h"
#include "Sound/Audio_Voice.h"

using namespace sound_args;

namespace {

BUILTIN(F_AudioSystem) { Value_SetReal(result, Audio_GetSystem()); }
BUILTIN(F_AudioChannelNum) {
  Audio_SetChannelCount(Id(args, 0));
}

BUILTIN(F_AudioPlaySound) {
  // Stays the answer when the argument check fails, so a script can tell a refused call from a
  // handle.
  Value_SetReal(result, -1.0);
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL})) return;
  // The third argument acts as a flag: any converted value above 0 is true, zero and negative
  // values are false.
  Value_SetReal(result, Audio_PlaySound(Id(args, 0), Real(args, 1), Id(args, 2) > 0));
}

BUILTIN(F_AudioPlaySoundOn) {
  // No argument check here: the entry is registered under BUILTIN_COUNT_CALL, not the
  // BUILTIN_COUNT_ROUTINE mode of F_AudioPlaySound.
  Value_SetReal(result, Audio_PlaySoundOn(Id(args, 0), Id(args, 1), Id(args, 2) > 0, Real(args, 3)));
}

BUILTIN(F_AudioPlaySoundAt) {
  // The flag is the eighth argument here and the ninth is a real, so the order differs from
  // F_AudioPlaySound, where the flag comes last.
  Value_SetReal(result, Audio_PlaySoundAt(Id(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4),
                                          Real(args, 5), Real(args, 6), Id(args, 7) > 0, Real(args, 8)));
}

// Built-ins of one handle argument and no result.
template <void (*Op)(int32_t)>
BUILTIN(F_HandleAction) {
  // Op is a template argument, so each use in the table, such as F_HandleAction<Audio_StopSound>,
  // becomes its own plain handler. An operation fits only if it takes one int32_t and returns
  // nothing. The result is left untouched.
  Op(Id(args, 0));
}

// Built-ins of a handle (or index) and a real, and no result.
template <void (*Op)(int32_t, double)>
BUILTIN(F_HandleReal) {
  // The first argument need not be a sound handle: audio_set_master_gain uses this with
  // Audio_SetMasterGain, whose first parameter is an index.
  Op(Id(args, 0), Real(args, 1));
}

// Built-ins of one handle argument and a true/false result.
template <bool (*Op)(int32_t)>
BUILTIN(F_HandleTest) {
  // Scripts get the bool as a number, 1 or 0.
  Value_SetReal(result, Op(Id(args, 0)) ? 1.0 : 0.0);
}

// Built-ins of one handle argument and a number result.
template <class R, R (*Op)(int32_t)>
BUILTIN(F_HandleValue) {
  // R has to be written out in the table, as in F_HandleValue<float, Audio_GetGain>, because the
  // type of Op depends on it. The conversion to double is exact for both types used there, int32_t
  // and float.
  Value_SetReal(result, double(Op(Id(args, 0))));
}

BUILTIN(F_AudioPauseAll) { Audio_PauseAll(); }
BUILTIN(F_AudioResumeAll) { Audio_ResumeAll(); }
BUILTIN(F_AudioStopAll) { Audio_StopAll(0); }

BUILTIN(F_AudioGetName) {
  Value_SetString(result, Audio_GetName(Id(args, 0)));
}

BUILTIN(F_AudioSoundGain) {
  // The third argument is converted with Id, as an integer, and not with Real like the gain.
  Audio_SetGain(Id(args, 0), Real(args, 1), Id(args, 2));
}

BUILTIN(F_AudioMasterGain) {
  // Always sets index 0. The form with an index goes through F_HandleReal, and
  // F_AudioGetMasterGain takes its index from the script.
  Audio_SetMasterGain(0, Real(args, 0));
}

BUILTIN(F_AudioGetMasterGain) {
  Value_SetReal(result, Audio_GetMasterGain(Id(args, 0)));
}

BUILTIN(F_AudioFalloffSetModel) {
  Audio_SetFalloffModel(Id(args, 0));
}

// The listener built-ins without an index use listener 0.
BUILTIN(F_AudioListenerPosition) {
  // The coordinates start at argument 0 here. In the indexed form below the listener takes that
  // place and every coordinate moves up by one, which is why that entry is registered with 4
  // arguments and this one with 3.
  Audio_SetListenerPosition(0, Float(args, 0), Float(args, 1), Float(args, 2));
}
BUILTIN(F_AudioListenerVelocity) {
  Audio_SetListenerVelocity(0, Float(args, 0), Float(args, 1), Float(args, 2));
}
BUILTIN(F_AudioListenerOrientation) {
  // Six floats describe the orientation and are passed on in the script's order, without any
  // normalising here.
  Audio_SetListenerOrientation(0, Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                               Float(args, 5));
}
BUILTIN(F_AudioListenerSetPosition) {
  Audio_SetListenerPosition(Id(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}
BUILTIN(F_AudioListenerSetVelocity) {
  Audio_SetListenerVelocity(Id(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}
BUILTIN(F_AudioListenerSetOrientation) {
  // The same six floats as above, shifted by one to make room for the listener index, so seven
  // arguments in all.
  Audio_SetListenerOrientation(Id(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                               Float(args, 5), Float(args, 6));
}
BUILTIN(F_AudioListenerGetData) {
  // The result is a single number from the audio area; what it refers to is decided there and not
  // here.
  Value_SetReal(result, Audio_GetListenerData(Id(args, 0)));
}
BUILTIN(F_AudioGetListenerInfo) {
  Value_SetReal(result, Audio_GetListenerInfo(Arg_GetInt(args, 0)));
}
BUILTIN(F_AudioGetListenerCount) { Value_SetReal(result, Audio_GetListenerCount()); }
// A double holds every 32-bit mask exactly, so no bit is lost on the way to the script: 0xFFFFFFFF
// arrives as 4294967295.
BUILTIN(F_AudioGetListenerMask) { Value_SetReal(result, double(Audio_GetListenerMask())); }
BUILTIN(F_AudioSetListenerMask) {
  // The argument is read as a signed integer and then wraps to unsigned, so a script can pass -1
  // to set all 32 bits; -2 sets all but the lowest.
  Audio_SetListenerMask(uint32_t(Arg_GetInt(args, 0)));
}
BUILTIN(F_AudioSoundGetListenerMask) {
  Value_SetReal(result, double(Audio_GetVoiceListenerMask(Arg_GetInt(args, 0))));
}
BUILTIN(F_AudioSoundSetListenerMask) {
  // Reading the id in its own statement fixes the order of the two conversions. Inside the call
  // the language would leave that order open.
  const int32_t id = Arg_GetInt(args, 0);
  Audio_SetVoiceListenerMask(id, uint32_t(Arg_GetInt(args, 1)));
}
BUILTIN(F_AudioEmitterGetListenerMask) {
  Value_SetReal(result, double(Audio_GetEmitterListenerMask(Arg_GetInt(args, 0))));
}
BUILTIN(F_AudioEmitterSetListenerMask) {
  // Same order as for sounds: the emitter index is converted first, then the mask, with the same
  // wrap of negative values.
  const int32_t index = Arg_GetInt(args, 0);
  Audio_SetEmitterListenerMask(index, uint32_t(Arg_GetInt(args, 1)));
}

// ---- Emitters ------------------------------------------------------------------------

BUILTIN(F_AudioEmitterCreate) { Value_SetReal(result, Audio_CreateEmitter()); }
BUILTIN(F_AudioEmitterPosition) {
  // The emitter comes first and the three coordinates follow, as in the listener setters that take
  // an index.
  Audio_SetEmitterPosition(Id(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}
BUILTIN(F_AudioEmitterVelocity) {
  Audio_SetEmitterVelocity(Id(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}
BUILTIN(F_AudioEmitterGain) {
  // Gain and pitch are read as floats, so these two have handlers of their own; F_HandleReal reads
  // a double and needs an Op that takes one.
  Audio_SetEmitterGain(Id(args, 0), Float(args, 1));
}
BUILTIN(F_AudioEmitterPitch) {
  Audio_SetEmitterPitch(Id(args, 0), Float(args, 1));
}
BUILTIN(F_AudioEmitterFalloff) {
  Audio_SetEmitterFalloff(Id(args, 0), Float(args, 1), Float(args, 2), Float(args, 3));
}

// One component of an emitter's position (Velocity false) or velocity.
template <bool Velocity, int Component>
BUILTIN(F_AudioEmitterComponent) {
  // Receives the whole vector, of which one element is returned, so a script that wants all three
  // components makes three calls.
  float v[3];
  (Velocity ? Audio_GetEmitterVelocity : Audio_GetEmitterPosition)(Id(args, 0), v);
  // Component must be 0, 1 or 2 to stay inside v. The table uses <false, 1> for y and <true, 2>
  // for vz, for example.
  Value_SetReal(result, v[Component]);
}

// ---- Groups, streams, debug ------------------------------------------------------------

BUILTIN(F_AudioGroupSetGain) {
  // This handler makes its own argument check, and on failure it returns before the group is
  // touched. It writes no result in either case.
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL})) return;
  Audio_SetGroupGain(Id(args, 0), Real(args, 1), Id(args, 2));
}

BUILTIN(F_AudioCreateStream) {
  // The check comes before args[0].str is read, because the text member only has meaning for a
  // string value.
  if (!Builtin_CheckArgs(argc, args, {VALUE_STRING})) return;
  Value_SetReal(result, Audio_CreateStream(args[0].str));
}

BUILTIN(F_AudioDestroyStream) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  // Whatever number Audio_DestroyStream returns is handed to the script as it is.
  Value_SetReal(result, Audio_DestroyStream(Arg_GetInt(args, 0)));
}

BUILTIN(F_AudioDebug) {
  if (!Builtin_CheckArgs(argc, args, {VALUE_REAL})) return;
  Audio_SetDebug(Flag(args, 0));
}

// The music functions of an earlier version: a line on the debug console.
#define DEPRECATED(routine, name)                                \
  BUILTIN(routine) { dbg_csol.Output(name " :: deprecated function\n"); }
// Each line expands to a handler that only prints. The macro joins the name to the rest of the
// message as adjacent string literals, so the name must be a literal and not a variable.
DEPRECATED(F_AudioPlayMusic, "audio_play_music")
DEPRECATED(F_AudioStopMusic, "audio_stop_music")
DEPRECATED(F_AudioPauseMusic, "audio_pause_music")
DEPRECATED(F_AudioResumeMusic, "audio_resume_music")
DEPRECATED(F_AudioMusicGain, "audio_music_gain")
#undef DEPRECATED
BUILTIN(F_AudioMusicIsPlaying) {
  // Written out by hand because this one also has to answer: 0, so that scripts asking whether
  // music plays are told it does not.
  dbg_csol.Output("audio_music_is_playing :: deprecated function\n");
  Value_SetReal(result, 0.0);
}

}  // namespace

// One call registers this table and then the runtime and legacy sound built-ins, so a caller needs
// no separate step for those two.
void Function_Sound_Register() {
  // The entries marked BUILTIN_COUNT_ROUTINE are exactly those whose handlers call
  // Builtin_CheckArgs; the rest use the mode passed to AddAll below. Keep the two in step: a
  // handler that gains or loses its own check needs its entry changed as well.
  static const BuiltinEntry entries[] = {
      {"audio_system", F_AudioSystem, 0},
      {"audio_channel_num", F_AudioChannelNum, 1},
      BuiltinCountBy({"audio_play_sound", F_AudioPlaySound, 3}, BUILTIN_COUNT_ROUTINE),
      {"audio_play_sound_on", F_AudioPlaySoundOn, 4},
      {"audio_play_sound_at", F_AudioPlaySoundAt, 9},
      {"audio_stop_sound", F_HandleAction<Audio_StopSound>, 1},
      {"audio_pause_sound", F_HandleAction<Audio_PauseSound>, 1},
      {"audio_resume_sound", F_HandleAction<Audio_ResumeSound>, 1},
      {"audio_pause_all", F_AudioPauseAll, 0},
      {"audio_resume_all", F_AudioResumeAll, 0},
      {"audio_stop_all", F_AudioStopAll, 0},
      {"audio_is_playing", F_HandleTest<Audio_IsPlaying>, 1},
      {"audio_is_paused", F_HandleTest<Audio_IsPaused>, 1},
      {"audio_exists", F_HandleTest<Audio_Exists>, 1},
      {"audio_get_type", F_HandleValue<int32_t, Audio_GetType>, 1},
      {"audio_get_name", F_AudioGetName, 1},
      {"audio_sound_gain", F_AudioSoundGain, 3},
      {"audio_sound_pitch", F_HandleReal<Audio_SetPitch>, 2},
      {"audio_sound_get_gain", F_HandleValue<float, Audio_GetGain>, 1},
      {"audio_sound_get_pitch", F_HandleValue<float, Audio_GetPitch>, 1},
      {"audio_sound_length", F_HandleValue<float, Audio_GetSoundLength>, 1},
      {"audio_sound_set_track_position", F_HandleReal<Audio_SetTrackPos>, 2},
      {"audio_sound_get_track_position", F_HandleValue<float, Audio_GetTrackPos>, 1},
      {"audio_master_gain", F_AudioMasterGain, 1},
      {"audio_set_master_gain", F_HandleReal<Audio_SetMasterGain>, 2},
      {"audio_get_master_gain", F_AudioGetMasterGain, 1},
      {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
      {"audio_listener_position", F_AudioListenerPosition, 3},
      {"audio_listener_velocity", F_AudioListenerVelocity, 3},
      {"audio_listener_orientation", F_AudioListenerOrientation, 6},
      {"audio_listener_set_position", F_AudioListenerSetPosition, 4},
      {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4},
      {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7},
      {"audio_listener_get_data", F_AudioListenerGetData, 1},
      {"audio_get_listener_info", F_AudioGetListenerInfo, 1},
      {"audio_get_listener_count", F_AudioGetListenerCount, 0},
      {"audio_get_listener_mask", F_AudioGetListenerMask, 0},
      {"audio_set_listener_mask", F_AudioSetListenerMask, 1},
      {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1},
      {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2},
      {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1},
      {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2},
      {"audio_emitter_create", F_AudioEmitterCreate, 0},
      {"audio_emitter_free", F_HandleAction<Audio_FreeEmitter>, 1},
      {"audio_emitter_exists", F_HandleTest<Audio_EmitterExists>, 1},
      {"audio_emitter_position", F_AudioEmitterPosition, 4},
      {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
      {"audio_emitter_gain", F_AudioEmitterGain, 2},
      {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
      {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
      {"audio_emitter_get_gain", F_HandleValue<float, Audio_GetEmitterGain>, 1},
      {"audio_emitter_get_pitch", F_HandleValue<float, Audio_GetEmitterPitch>, 1},
      {"audio_emitter_get_x", F_AudioEmitterComponent<false, 0>, 1},
      {"audio_emitter_get_y", F_AudioEmitterComponent<false, 1>, 1},
      {"audio_emitter_get_z", F_AudioEmitterComponent<false, 2>, 1},
      {"audio_emitter_get_vx", F_AudioEmitterComponent<true, 0>, 1},
      {"audio_emitter_get_vy", F_AudioEmitterComponent<true, 1>, 1},
      {"audio_emitter_get_vz", F_AudioEmitterComponent<true, 2>, 1},
      BuiltinCountBy({"audio_group_set_gain", F_AudioGroupSetGain, 3}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"audio_create_stream", F_AudioCreateStream, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"audio_destroy_stream", F_AudioDestroyStream, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"audio_debug", F_AudioDebug, 1}, BUILTIN_COUNT_ROUTINE),
      {"audio_play_music", F_AudioPlayMusic, 2},
      {"audio_stop_music", F_AudioStopMusic, 0},
      {"audio_pause_music", F_AudioPauseMusic, 0},
      {"audio_resume_music", F_AudioResumeMusic, 0},
      {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
      {"audio_music_gain", F_AudioMusicGain, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
  Function_Sound_RegisterRuntime();
  Function_Sound_RegisterLegacy();
}

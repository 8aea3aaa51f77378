// Plays, stop, pause and resume, and the queries of voices.
#include "Sound/Audio_Voice.h"

#include <AL/alc.h>

#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Sound/Audio_Buffer.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Sound.h"

namespace {

// Starts, stops, pauses and resumes voices and sets their gain and pitch. A play checks the sound,
// takes a voice, fills its record and sets up its source; Audio_StartVoice comes last and marks
// the voice active once something has started. From then on the voice's streamed flag decides
// whether stop, pause and resume go to the Ogg engine or to the AL source. Gain and pitch are kept
// both in the sound and in its voices, so a call must say which it means by the kind of handle. A
// voice without a source reports the initial state here.
ALint SourceState(const AudioVoice* v) {
  const ALuint src = Audio_SourceOf(v);
  ALint state = AL_INITIAL;
  if (src) alGetSourcei(src, AL_SOURCE_STATE, &state);
  return state;
}

// The checks every play makes first; the sound, or null with *result set.
AudioSound* PlayableSound(int32_t handle, int32_t notLoadedResult, int32_t* result) {
  AudioSound* s = Audio_GetSound(handle);
  if (!s) {
    dbg_csol.Output("Error: no sound exists for soundid %d\n", handle);
    *result = -1;
    return nullptr;
  }
  // The caller picks the result for a group that is not loaded: a plain play returns -1, a play at
  // a position or on an emitter returns 0.
  if (!AudioGroup_IsLoaded(s->group)) {
    dbg_csol.Output("%s: Audio Group %d is not loaded\n", Audio_GetName(handle), s->group);
    *result = notLoadedResult;
    return nullptr;
  }
  return s;
}

// Gives the record a new id, so an id kept from an earlier play in the same record no longer
// matches it. The gain and fade of that earlier play are reset as well.
void FillVoice(AudioVoice* v, int32_t handle, bool loop, double priority) {
  v->id = AudioOwn.nextVoiceId++;
  v->sound = handle;
  v->loop = loop;
  v->priority = float(priority);
  v->gain = 1.0f;
  v->fadeStep = 0.0f;
  v->fadeTicks = 0;
}

// The format needs one %d for the error code. Taking the error also clears it, so the next check
// reports just what happened after this one.
void LogPending(const char* format) {
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) dbg_csol.Output(format, e);
}

// Without an emitter the factor is 1, which leaves a product of gains unchanged.
float EmitterGain(const AudioVoice* v) { return v->emitter ? v->emitter->gain : 1.0f; }

// Applies fn to every voice of a sound handle, or to the voice of a voice id.
template <class Fn>
void ForHandle(int32_t handle, Fn fn) {
  // An id that matches no voice calls nothing.
  if (Audio_IsVoiceId(handle)) {
    if (AudioVoice* v = Audio_FindVoice(handle)) fn(v);
    return;
  }
  // Inactive voices are visited too, so fn has to test for that itself where it matters.
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i)
    if (AudioVoice* v = AudioOwn.voices.Get(i); v && v->sound == handle) fn(v);
}

// A voice's own value for a voice id, a sound's for a sound handle; the
// fallback when neither is found or the system is not in use.
float VoiceOrSoundValue(int32_t handle, float AudioVoice::*voiceField, float AudioSound::*soundField, float fallback) {
  if (!AudioOwn.newSystem) return fallback;
  if (Audio_IsVoiceId(handle)) {
    // A voice id that is no longer found gives the fallback, not the value of the sound it played.
    const AudioVoice* v = Audio_FindVoice(handle);
    return v ? v->*voiceField : fallback;
  }
  const AudioSound* s = Audio_GetSound(handle);
  return s ? s->*soundField : fallback;
}

}  // namespace

// ---- Plays -------------------------------------------------------------------------

int32_t Audio_PlaySound(int32_t handle, double priority, bool loop) {
  if (!Audio_On()) return -1;
  int32_t failed = -1;
  AudioSound* s = PlayableSound(handle, -1, &failed);
  if (!s) return failed;
  // The voice is taken after the checks, so a refused play does not use one up.
  AudioVoice* v = Audio_AllocVoice(handle, float(priority));
  if (!v) return -1;
  // A play queue that is already sounding is not started a second time.
  if (Audio_IsPlayQueueId(handle) && SourceState(v) == AL_PLAYING) return -1;
  LogPending("Error before playing sample %d\n");
  FillVoice(v, handle, loop, priority);
  v->listenerMask = AudioOwn.listenerMask;
  // The voice's own gain is 1 at this point, so the sound's gain alone is the right value for the
  // source.
  AudioVoice_SetPlainSource(v, s->gain, s->pitch);
  Audio_StartVoice(s, v);
  LogPending("Error playing simple sound %d\n");
  return v->id;
}

int32_t Audio_PlaySoundAt(int32_t handle, double x, double y, double z, double reference, double maximum, double factor,
                          bool loop, double priority) {
  if (!Audio_On()) return -1;
  int32_t failed = -1;
  AudioSound* s = PlayableSound(handle, 0, &failed);
  if (!s) return failed;
  AudioVoice* v = Audio_AllocVoice(handle, float(priority));
  if (!v) return -1;
  FillVoice(v, handle, loop, priority);
  // Clears whatever was pending, so that the messages below speak of their own step.
  if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error prior to playing sample\n");
  const ALuint src = Audio_SourceOf(v);
  // A plain play sets this flag on its source; it has to be off here for the position to count in
  // the world and not from the listener.
  alSourcei(src, AL_SOURCE_RELATIVE, 0);
  alSourcef(src, AL_GAIN, s->gain);
  alSourcef(src, AL_PITCH, s->pitch);
  if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error setting sample buffer\n");
  alSourcef(src, AL_MAX_DISTANCE, float(maximum));
  if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error playing sample\n");
  alSourcef(src, AL_REFERENCE_DISTANCE, float(reference));
  alSourcef(src, AL_ROLLOFF_FACTOR, float(factor));
  alSource3f(src, AL_POSITION, float(x), float(y), float(z));
  alSource3f(src, AL_VELOCITY, 0, 0, 0);
  if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error updating sample position\n");
  Audio_StartVoice(s, v);
  return v->id;
}

int32_t Audio_PlaySoundOn(int32_t emitterIndex, int32_t handle, bool loop, double priority) {
  if (!Audio_On()) return -1;
  LogPending("Error prior to playing sample 2 %d\n");
  // The range is checked before the lookup, so an index outside the table returns without a
  // message, unlike an emitter that is missing.
  if (emitterIndex < 0 || emitterIndex >= Audio_EmitterTableSize()) return -1;
  AudioEmitter* e = Audio_GetEmitter(emitterIndex);
  if (!e) {
    dbg_csol.Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
    return -1;
  }
  int32_t failed = -1;
  AudioSound* s = PlayableSound(handle, 0, &failed);
  if (!s) return failed;
  AudioVoice* v = Audio_AllocVoice(handle, float(priority));
  if (!v) return -1;
  FillVoice(v, handle, loop, priority);
  // Joins the voice to the emitter before it starts; AudioVoice_Release undoes this through
  // RemoveVoice.
  e->AddVoice(v);
  LogPending("Error prior to playing sample %d\n");
  const ALuint src = Audio_SourceOf(v);
  alSourcei(src, AL_SOURCE_RELATIVE, 0);
  alSourcef(src, AL_MAX_DISTANCE, e->maximum);
  // Sound and emitter multiply, so gains of 0.5 and 0.5 start the source at 0.25. The voice's own
  // gain is 1 after FillVoice and can be left out.
  alSourcef(src, AL_GAIN, float(double(s->gain) * double(e->gain)));
  alSourcef(src, AL_PITCH, float(double(s->pitch) * double(e->pitch)));
  alSourcef(src, AL_REFERENCE_DISTANCE, e->reference);
  alSourcef(src, AL_ROLLOFF_FACTOR, e->factor);
  alSource3f(src, AL_POSITION, e->x, e->y, e->z);
  alSource3f(src, AL_VELOCITY, e->vx, e->vy, e->vz);
  Audio_StartVoice(s, v);
  LogPending("Error playing sample %d\n");
  return v->id;
}

// Places the source at the listener: relative with position 0, it has no distance and no
// direction. This also overwrites the position and velocity that an earlier positioned play left
// on the same source.
void AudioVoice_SetPlainSource(AudioVoice* v, float gain, float pitch) {
  const ALuint src = Audio_SourceOf(v);
  alSourcef(src, AL_MAX_DISTANCE, AUDIO_PLAIN_MAX_DISTANCE);
  alSourcef(src, AL_GAIN, gain);
  alSourcef(src, AL_PITCH, pitch);
  alSourcei(src, AL_SOURCE_RELATIVE, 1);
  alSource3f(src, AL_POSITION, 0, 0, 0);
  alSource3f(src, AL_VELOCITY, 0, 0, 0);
}

bool Audio_StartVoice(AudioSound* s, AudioVoice* v) {
  if (AudioOwn.noAudio || !s || !v) return false;
  const ALuint src = Audio_SourceOf(v);
  bool started = false;
  // The order of the cases matters: a play queue just needs its source started, a stream goes to
  // the engine, and a sound with a buffer plays it directly. A sound that fits none of them, such
  // as one with no buffer yet, is not started.
  if (s->playQueue) {
    alSourcePlay(src);
    started = true;
  } else if (s->Streamed()) {
    // The bundle path is looked up at the first play and kept in the sound. When the file is not
    // found the field stays null, so the next play tries again.
    if (s->streamedFromFile && !s->resolvedPath && s->fileName) {
      char path[1024];
      if (LoadSave_BundlePath(path, sizeof path, s->fileName) && LoadSave_BundleFileExists(s->fileName))
        s->resolvedPath = String_Duplicate(path);
    }
    // The engine is given the index of the source, not its AL id as the other cases use.
    started = Ogg_Engine->audio->PlaySound(v->source, s, v->loop, s->startOffset, -1);
  } else if (s->alBuffer > 0) {
    // The buffer has to be attached before the offset is set, because the offset applies to the
    // source's current buffer; an offset set before the play is where the play begins.
    alSourcei(src, AL_BUFFER, s->alBuffer);
    if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error setting sample buffer\n");
    alSourcei(src, AL_LOOPING, v->loop ? 1 : 0);
    if (s->startOffset > 0) {
      alSourcef(src, AL_SEC_OFFSET, s->startOffset);
      Audio_CheckError("set track position offset failed");
    }
    alSourcePlay(src);
    started = true;
  }
  // The flags change only after a start. The streamed flag is fixed here, and stop, pause and
  // resume go by it without asking the sound again.
  if (started) {
    v->stopRequested = false;
    v->streamed = s->Streamed();
    v->active = true;
  }
  return started;
}

// ---- Stop, pause, resume --------------------------------------------------------------

void AudioVoice_Release(AudioVoice* v) {
  v->active = false;
  v->stopCounter = 0;
  v->stopRequested = false;
  if (v->emitter) v->emitter->RemoveVoice(v);
  Audio_ProcessQueueBuffers(v, v->sound, true);
  // Buffer 0 detaches the sound's buffer, which AL would refuse to delete while a source still
  // holds it. The source must be stopped by now, since AL does not allow this change while it
  // plays or is paused.
  if (const ALuint src = Audio_SourceOf(v)) alSourcei(src, AL_BUFFER, 0);
}

void AudioVoice_Stop(AudioVoice* v, bool immediate) {
  if (AudioOwn.noAudio || !v) return;
  // A play queue's voice may be stopped even when it is not active; other voices must be active.
  if (!v->active && !Audio_IsPlayQueueId(v->sound)) return;
  if (immediate) {
    v->stopRequested = true;
    // A stream returns without AudioVoice_Release here. Until the engine is done the stop request
    // stays set, so Audio_GetTrackPos reports 0 and Audio_StopSound passes the voice over.
    if (v->streamed) {
      Ogg_Engine->audio->StopSound(v->source);
      return;
    }
    // The source must stop before AudioVoice_Release takes its buffer away.
    alSourceStop(Audio_SourceOf(v));
    if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR)
      dbg_csol.Output("Error stopping sound %d error code %d\n", v->sound, e);
    AudioVoice_Release(v);
    return;
  }
  // A second gentle stop changes nothing, so it cannot set the count back and delay the end.
  if (v->stopCounter != 0) return;
  // Starts the count that Audio_Tick carries on: the next tick reaches 2 and stops the voice at
  // once. The source is muted until then.
  v->stopCounter = 1;
  v->gain = 0.0f;
  v->priority = AUDIO_FADING_PRIORITY;
  if (const ALuint src = Audio_SourceOf(v)) alSourcef(src, AL_GAIN, 0.0f);
}

void Audio_StopSound(int32_t handle) {
  if (!Audio_On()) return;
  ForHandle(handle, [&](AudioVoice* v) {
    if (!v->stopRequested) AudioVoice_Stop(v, false);
  });
}

void AudioVoice_Pause(AudioVoice* v) {
  if (!Audio_On() || !v || !v->active || !Audio_GetSound(v->sound)) return;
  if (v->streamed) return Ogg_Engine->audio->PauseSound(v->source);
  // A source that has stopped by itself is left as it is.
  if (SourceState(v) != AL_PLAYING) return;
  alSourcePause(Audio_SourceOf(v));
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) dbg_csol.Output("Error pausing sound %d error code %d\n", v->sound, e);
}

void AudioVoice_Resume(AudioVoice* v) {
  if (!Audio_On() || !v || !v->active || !Audio_GetSound(v->sound)) return;
  if (v->streamed) return Ogg_Engine->audio->ResumeSound(v->source);
  // Playing a source that is not paused would start it again from the beginning, so anything else
  // is left alone.
  if (SourceState(v) != AL_PAUSED) return;
  alSourcePlay(Audio_SourceOf(v));
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR)
    dbg_csol.Output("Error resuming sound %d error code %d\n", v->sound, e);
}

void Audio_PauseSound(int32_t handle) {
  if (Audio_On()) ForHandle(handle, AudioVoice_Pause);
}

void Audio_ResumeSound(int32_t handle) {
  if (Audio_On()) ForHandle(handle, AudioVoice_Resume);
}

// Whether the system is on is tested for each voice in AudioVoice_Pause.
void Audio_PauseAll() {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i)
    if (AudioVoice* v = AudioOwn.voices.Get(i); v && v->active) AudioVoice_Pause(v);
}

// Voices that were paused singly before Audio_PauseAll start again as well, because nothing
// records who paused them.
void Audio_ResumeAll() {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i)
    if (AudioVoice* v = AudioOwn.voices.Get(i); v && v->active) AudioVoice_Resume(v);
}

// ---- Queries -------------------------------------------------------------------------

bool AudioVoice_IsPaused(const AudioVoice* v) { return v && v->active && SourceState(v) == AL_PAUSED; }

// A paused voice counts as playing. For a stream the active flag is enough and the source is not
// asked.
bool AudioVoice_IsPlaying(const AudioVoice* v) {
  if (!v || !v->active) return false;
  if (v->streamed) return true;
  const ALint state = SourceState(v);
  return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_IsPlaying(int32_t handle) {
  if (!Audio_On()) return false;
  bool any = false;
  ForHandle(handle, [&](AudioVoice* v) { any = any || AudioVoice_IsPlaying(v); });
  return any;
}

bool Audio_IsPaused(int32_t handle) {
  if (!Audio_On()) return false;
  bool any = false;
  ForHandle(handle, [&](AudioVoice* v) { any = any || AudioVoice_IsPaused(v); });
  return any;
}

bool Audio_Exists(int32_t handle) {
  if (AudioOwn.noAudio) return false;
  // A voice id exists while its voice plays or is paused; a voice that is not found counts as not
  // playing. Other handles are looked up in the asset table alone.
  if (Audio_IsVoiceId(handle)) return AudioVoice_IsPlaying(Audio_FindVoice(handle));
  return handle >= 0 && handle < AudioOwn.sounds.GetLength() && AudioOwn.sounds.Get(handle);
}

// ---- Gains ------------------------------------------------------------------------------

float AudioSound_GetGain(int32_t handle) {
  // A sound that is not found counts as 1, so it does not silence the product it goes into.
  const AudioSound* s = AudioOwn.noAudio ? nullptr : Audio_GetSound(handle);
  return s ? s->gain : 1.0f;
}

float Audio_GetGain(int32_t handle) { return VoiceOrSoundValue(handle, &AudioVoice::gain, &AudioSound::gain, 0.0f); }

void AudioVoice_ApplyGain(AudioVoice* v) {
  // A voice on its way out has been muted, and writing a gain now would make it heard again before
  // it ends.
  if (!v || !v->active || v->stopCounter != 0 || v->source < 0) return;
  const double g = double(AudioSound_GetGain(v->sound)) * double(v->gain) * double(EmitterGain(v));
  alSourcef(Audio_SourceOf(v), AL_GAIN, float(g));
}

void Audio_ApplySoundGain(int32_t handle) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i)
    if (AudioVoice* v = AudioOwn.voices.Get(i); v && v->sound == handle) AudioVoice_ApplyGain(v);
}

void AudioVoice_SetGain(AudioVoice* v, float gain, int32_t ms) {
  if (AudioOwn.noAudio || !v) return;
  // A fade changes nothing yet; Audio_Tick adds the step until the count runs out. From 1 to 0.25
  // in 3 updates the step is -0.25, giving 0.75, 0.5 and 0.25.
  if (ms > 0) {
    const int32_t updates = Audio_FadeUpdates(ms);
    v->fadeStep = (gain - v->gain) / float(updates);
    v->fadeTicks = updates;
    return;
  }
  // An equal gain may return early only when no fade is running, since otherwise the call still
  // has to end the fade.
  if (gain == v->gain && v->fadeTicks == 0) return;
  v->gain = gain;
  v->fadeTicks = 0;
  v->fadeStep = 0;
  AudioVoice_ApplyGain(v);
}

void Audio_SetGain(int32_t handle, double gain, int32_t ms) {
  if (!Audio_On()) return;
  // A voice that is not found arrives as null, which AudioVoice_SetGain ignores.
  if (Audio_IsVoiceId(handle)) return AudioVoice_SetGain(Audio_FindVoice(handle), float(gain), ms);
  AudioSound* s = Audio_GetSound(handle);
  if (!s) return;
  if (ms > 0) {
    const int32_t updates = Audio_FadeUpdates(ms);
    s->fadeStep = (float(gain) - s->gain) / float(updates);
    s->fadeTicks = updates;
    return;
  }
  // A gain set at once is stored as given; the range 0..1 is applied while a fade runs.
  s->gain = float(gain);
  s->fadeTicks = 0;
  s->fadeStep = 0;
  // Writes the new product to the sound's voices now, without waiting for the next tick.
  Audio_ApplySoundGain(handle);
}

// Goes by the active voices but sets the gain of their sounds, so a sound of the group with
// nothing playing keeps its gain. A sound with two voices is set twice with the same outcome, as
// its gain does not move between the calls in a way that alters the second.
void Audio_SetGroupGain(int32_t group, double gain, int32_t ms) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    const AudioVoice* v = AudioOwn.voices.Get(i);
    if (!v || !v->active) continue;
    const AudioSound* s = Audio_GetSound(v->sound);
    if (s && s->group == group) Audio_SetGain(v->sound, gain, ms);
  }
}

// ---- Pitch --------------------------------------------------------------------------------

float Audio_GetPitch(int32_t handle) { return VoiceOrSoundValue(handle, &AudioVoice::pitch, &AudioSound::pitch, 1.0f); }

void Audio_SetPitch(int32_t handle, double pitch) {
  if (!Audio_On()) return;
  float p = float(pitch);
  // Written as a negation so that a value that is not a number is caught too, as it fails every
  // comparison. Pitches therefore run from 0.0039 to 256, and 0 or less becomes 0.0039.
  if (!(p >= 0.0039f)) p = 0.0039f;
  if (p > 256.0f) p = 256.0f;
  if (Audio_IsVoiceId(handle)) {
    AudioVoice* v = Audio_FindVoice(handle);
    if (!v) return;
    v->pitch = p;
    if (const ALuint src = Audio_SourceOf(v)) alSourcef(src, AL_PITCH, p);
    return;
  }
  AudioSound* s = Audio_GetSound(handle);
  if (!s) return;
  // Kept in the sound for later plays; the loop below brings the running voices into line.
  s->pitch = p;
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (!v || v->sound != handle || !v->active || v->stopCounter != 0) continue;
    // An emitter's pitch multiplies the sound's, as when the play began: 1.5 on an emitter of 2
    // gives 3.
    alSourcef(Audio_SourceOf(v), AL_PITCH, v->emitter ? float(double(p) * double(v->emitter->pitch)) : p);
  }
}

// The listener and the emitters.
#include "Sound/Audio_Emitter.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>

#include "Base/Base_Array.h"
#include "Platform/Console.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// The sound area lives as long as the process (its shutdown frees these).
struct Kept {
  // Null before Audio_CreateListener and after Audio_FreeEmitters, so the index functions go
  // through ListenerOk before they touch it.
  AudioListener* listener = nullptr;
  // The position in this table is the emitter's handle. The table grows by eight slots at a time,
  // and a slot may have no record yet.
  cARRAY_CLASS<AudioEmitter> emitters;
};
Kept kept;

bool ListenerOk(int32_t index) { return index == 0 && kept.listener; }

// An emitter that may be changed: the system on, the slot filled and in use.
AudioEmitter* Usable(int32_t index) {
  if (!Audio_On()) return nullptr;
  AudioEmitter* e = kept.emitters.Get(index);
  return e && e->inUse ? e : nullptr;
}

}  // namespace

// ---- Listener ---------------------------------------------------------------

void AudioListener::Update() {
  // OpenAL calls need a current context, so without one the stored values just wait for a later
  // call.
  if (!alcGetCurrentContext()) return;
  alListener3f(AL_POSITION, x, y, z);
  // alGetError also clears the error, so asking after each call ties the message to the value that
  // failed.
  if (ALenum e = alGetError(); e != AL_NO_ERROR) dbg_csol.Output("Error setting listener position %d\n", e);
  alListener3f(AL_VELOCITY, vx, vy, vz);
  if (ALenum e = alGetError(); e != AL_NO_ERROR) dbg_csol.Output("Error setting listener velocity %d\n", e);
  // AL_ORIENTATION takes six floats in this order: the look-at vector, then the up vector.
  const ALfloat orientation[6] = {lookX, lookY, lookZ, upX, upY, upZ};
  alListenerfv(AL_ORIENTATION, orientation);
  if (ALenum e = alGetError(); e != AL_NO_ERROR) dbg_csol.Output("Error setting listener orientation %d\n", e);
}

// Goes to OpenAL at once, unlike position, velocity and orientation, which are only stored until
// Update pushes them.
void AudioListener::SetGain(float g) {
  gain = g;
  alListenerf(AL_GAIN, g);
}

AudioListener* Audio_Listener() { return kept.listener; }

void Audio_CreateListener() {
  // A second call keeps the listener and its values, so running Audio_Init again does not reset
  // them.
  if (!kept.listener) kept.listener = new AudioListener;
}

void Audio_SetListenerPosition(int32_t index, float x, float y, float z) {
  if (!ListenerOk(index)) return;
  kept.listener->x = x, kept.listener->y = y, kept.listener->z = z;
}

void Audio_SetListenerVelocity(int32_t index, float x, float y, float z) {
  if (!ListenerOk(index)) return;
  kept.listener->vx = x, kept.listener->vy = y, kept.listener->vz = z;
}

void Audio_SetListenerOrientation(int32_t index, float lx, float ly, float lz, float ux, float uy, float uz) {
  if (!ListenerOk(index)) return;
  AudioListener& l = *kept.listener;
  l.lookX = lx, l.lookY = ly, l.lookZ = lz, l.upX = ux, l.upY = uy, l.upZ = uz;
}

int32_t Audio_GetListenerData(int32_t index) {
  if (!ListenerOk(index)) return -1;
  const AudioListener& l = *kept.listener;
  // Each entry is a key, a number and a text, with a null text for a numeric entry. The leading
  // count must match the number of triples.
  return DsMap_CreateWithValues(12, "x", double(l.x), nullptr, "y", double(l.y), nullptr, "z", double(l.z), nullptr, "vx",
                                double(l.vx), nullptr, "vy", double(l.vy), nullptr, "vz", double(l.vz), nullptr, "lookat_x",
                                double(l.lookX), nullptr, "lookat_y", double(l.lookY), nullptr, "lookat_z", double(l.lookZ),
                                nullptr, "up_x", double(l.upX), nullptr, "up_y", double(l.upY), nullptr, "up_z",
                                double(l.upZ), nullptr);
}

void Audio_SetMasterGain(int32_t index, double gain) {
  if (!Audio_On() || !ListenerOk(index)) return;
  // AL_GAIN may not be negative, so anything below zero becomes silence.
  kept.listener->SetGain(gain < 0 ? 0.0f : float(gain));
}

float Audio_GetMasterGain(int32_t index) { return ListenerOk(index) ? kept.listener->gain : 0.0f; }

int32_t Audio_GetListenerInfo(int32_t index) {
  if (!ListenerOk(index)) return -1;
  return DsMap_CreateWithValues(3, "name", 0.0, "default", "mask", double(1u << index), nullptr, "index", double(index),
                                nullptr);
}

int32_t Audio_GetListenerCount() { return 1; }
uint32_t Audio_GetListenerMask() { return AudioOwn.listenerMask; }
// Reset copies this mask into each newly created emitter; emitters already in use keep the mask
// they have.
void Audio_SetListenerMask(uint32_t mask) { AudioOwn.listenerMask = mask; }

void Audio_SetFalloffModel(int32_t model) {
  if (AudioOwn.noAudio) return;
  // The model number is the index here, so 0 turns distance attenuation off and 3 picks
  // AL_LINEAR_DISTANCE. The range test below has to change along with this table.
  static const ALenum kModels[] = {AL_NONE,
                                   AL_INVERSE_DISTANCE,
                                   AL_INVERSE_DISTANCE_CLAMPED,
                                   AL_LINEAR_DISTANCE,
                                   AL_LINEAR_DISTANCE_CLAMPED,
                                   AL_EXPONENT_DISTANCE,
                                   AL_EXPONENT_DISTANCE_CLAMPED};
  if (model < 0 || model > 6) {
    dbg_csol.Output("Attempting to set audio falloff to unknown model\n");
    return;
  }
  alDistanceModel(kModels[model]);
}

// ---- Emitters ---------------------------------------------------------------

void AudioEmitter::Reset() {
  // Leaves inUse false, so Audio_CreateEmitter must set it after this call.
  x = y = z = vx = vy = vz = 0;
  inUse = false;
  reference = 100.0f, maximum = 100000.0f, factor = 1.0f, gain = 1.0f, pitch = 1.0f;
  listenerMask = AudioOwn.listenerMask;
  voices.clear();
}

void AudioEmitter::AddVoice(AudioVoice* v) {
  v->emitter = this;
  v->listenerMask = listenerMask;
  // Takes the first slot that is empty or holds an inactive voice, so the list does not grow with
  // every play.
  for (AudioVoice*& slot : voices)
    if (!slot || !slot->active) {
      slot = v;
      return;
    }
  voices.push_back(v);
}

void AudioEmitter::RemoveVoice(AudioVoice* v) {
  for (AudioVoice*& slot : voices)
    if (slot == v) {
      // The slot is emptied rather than erased, so the other slots keep their places and a loop
      // over the list stays valid.
      slot = nullptr;
      break;
    }
  v->emitter = nullptr;
}

void AudioEmitter_RemoveVoice(AudioEmitter* e, AudioVoice* v) { e->RemoveVoice(v); }

AudioEmitter* Audio_GetEmitter(int32_t index) {
  // Unlike Usable, this does not ask whether the audio system is on.
  AudioEmitter* e = kept.emitters.Get(index);
  return e && e->inUse ? e : nullptr;
}

int32_t Audio_EmitterTableSize() { return kept.emitters.GetLength(); }

int32_t Audio_CreateEmitter() {
  if (!Audio_On()) return -1;
  int32_t index = -1;
  // Stops at the first free slot and makes missing records on the way. With emitters 0 to 7 all in
  // use the loop finds none, the table grows to 16 and the new emitter is 8; slot 9 gets its
  // record on a later call.
  for (int i = 0; i < kept.emitters.GetLength() && index < 0; ++i) {
    if (!kept.emitters.Get(i)) kept.emitters.Set(i, new AudioEmitter);
    if (!kept.emitters.Get(i)->inUse) index = i;
  }
  if (index < 0) {
    index = kept.emitters.GetLength();
    kept.emitters.setLength(index + 8);
    kept.emitters.Set(index, new AudioEmitter);
  }
  AudioEmitter* e = kept.emitters.Get(index);
  e->Reset();
  e->inUse = true;
  return index;
}

void Audio_FreeEmitter(int32_t index) {
  AudioEmitter* e = Usable(index);
  if (!e) return;
  // Walks by index and reads the size afresh each time, so a change to the list during
  // Audio_StopSound would not break the loop.
  for (size_t i = 0; i < e->voices.size(); ++i) {
    AudioVoice* v = e->voices[i];
    // A nonzero stopCounter means the voice is already stopping, so it is not asked again.
    if (v && v->active && v->stopCounter == 0 && v->source >= 0) Audio_StopSound(v->id);
  }
  // The record stays in the table with its values until Audio_CreateEmitter reuses the slot.
  e->inUse = false;
}

bool Audio_EmitterExists(int32_t index) { return !AudioOwn.noAudio && Audio_GetEmitter(index); }

void Audio_SetEmitterPosition(int32_t index, float x, float y, float z) {
  if (AudioEmitter* e = Usable(index)) e->x = x, e->y = y, e->z = z;
}

void Audio_SetEmitterVelocity(int32_t index, float x, float y, float z) {
  if (AudioEmitter* e = Usable(index)) e->vx = x, e->vy = y, e->vz = z;
}

// The last values of a freed emitter still read back; only a missing slot
// gives (0, 0, 0).
void Audio_GetEmitterPosition(int32_t index, float out[3]) {
  const AudioEmitter* e = Audio_On() ? kept.emitters.Get(index) : nullptr;
  out[0] = e ? e->x : 0, out[1] = e ? e->y : 0, out[2] = e ? e->z : 0;
}

void Audio_GetEmitterVelocity(int32_t index, float out[3]) {
  const AudioEmitter* e = Audio_On() ? kept.emitters.Get(index) : nullptr;
  out[0] = e ? e->vx : 0, out[1] = e ? e->vy : 0, out[2] = e ? e->vz : 0;
}

void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor) {
  AudioEmitter* e = Usable(index);
  if (!e) return;
  // Kept on the record and also pushed below to the voices that play now, whereas a new position
  // waits for Audio_UpdateEmitters.
  e->reference = reference, e->maximum = maximum, e->factor = factor;
  for (AudioVoice* v : e->voices) {
    if (!v || !AudioVoice_IsPlaying(v)) continue;
    const ALuint src = Audio_SourceOf(v);
    alSourcef(src, AL_MAX_DISTANCE, maximum);
    alSourcef(src, AL_REFERENCE_DISTANCE, reference);
    alSourcef(src, AL_ROLLOFF_FACTOR, factor);
    if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error updating emitter\n");
  }
}

void Audio_SetEmitterGain(int32_t index, float gain) {
  AudioEmitter* e = Usable(index);
  if (e && gain >= 0) e->gain = gain;  // NaN fails the test too
}

float Audio_GetEmitterGain(int32_t index) {
  const AudioEmitter* e = Usable(index);
  return e ? e->gain : 0.0f;
}

void Audio_SetEmitterPitch(int32_t index, float pitch) {
  AudioEmitter* e = Usable(index);
  // Written as a negated test so that NaN is refused as well; pitch < 0 would let it through.
  if (!e || !(pitch >= 0)) return;
  e->pitch = pitch;
  for (AudioVoice* v : e->voices) {
    if (!v || !v->active || v->stopCounter != 0 || v->source < 0) continue;
    // AL_PITCH replaces the old value, so the sound's own pitch has to be multiplied in again: a
    // sound at 1.5 on an emitter at 2 plays at 3.
    if (const AudioSound* s = Audio_GetSound(v->sound)) alSourcef(Audio_SourceOf(v), AL_PITCH, s->pitch * pitch);
  }
}

float Audio_GetEmitterPitch(int32_t index) {
  const AudioEmitter* e = Usable(index);
  // 1 is the neutral factor for a pitch, while the gain getter answers 0 for a missing emitter.
  return e ? e->pitch : 1.0f;
}

void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask) {
  // Voices took their own copy of the mask in AddVoice, so those already attached keep the old
  // one.
  if (AudioEmitter* e = Usable(index)) e->listenerMask = mask;
}

uint32_t Audio_GetEmitterListenerMask(int32_t index) {
  const AudioEmitter* e = Usable(index);
  return e ? e->listenerMask : 1u;
}

void Audio_SetVoiceListenerMask(int32_t id, uint32_t mask) {
  if (!Audio_On() || !Audio_IsVoiceId(id)) return;
  // Audio_FindVoice finds active voices that are not stopping, so for other ids the call changes
  // nothing.
  if (AudioVoice* v = Audio_FindVoice(id)) v->listenerMask = mask;
}

uint32_t Audio_GetVoiceListenerMask(int32_t id) {
  if (!Audio_On() || !Audio_IsVoiceId(id)) return 1u;
  const AudioVoice* v = Audio_FindVoice(id);
  return v ? v->listenerMask : 1u;
}

void Audio_UpdateEmitters() {
  for (int i = 0; i < kept.emitters.GetLength(); ++i) {
    AudioEmitter* e = kept.emitters.Get(i);
    if (!e || !e->inUse) continue;
    // A reference to the slot, so that the branch for ended voices can empty it in place.
    for (AudioVoice*& v : e->voices) {
      if (!v) continue;
      bool playing = false;
      if (v->active) {
        if (v->streamed) {
          // A streaming source can report AL_STOPPED when its queue runs dry although the stream
          // goes on, so its state is not asked.
          playing = true;
        } else {
          // Starts as stopped, so a query that fails to write a state counts as not playing.
          ALint state = AL_STOPPED;
          alGetSourcei(Audio_SourceOf(v), AL_SOURCE_STATE, &state);
          // A paused voice stays attached and keeps following the emitter.
          playing = state == AL_PLAYING || state == AL_PAUSED;
        }
      }
      if (playing) {
        const ALuint src = Audio_SourceOf(v);
        alSource3f(src, AL_POSITION, e->x, e->y, e->z);
        alSource3f(src, AL_VELOCITY, e->vx, e->vy, e->vz);
        if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("Error updating emitter\n");
      } else {
        // Clearing active hands the voice back to Audio_AllocVoice. The slot goes last because v
        // is the slot itself, and the fields could not be reached through it afterwards.
        v->active = false;
        v->stopCounter = 0;
        v->stopRequested = false;
        v->emitter = nullptr;
        v = nullptr;
      }
    }
  }
}

// Must run before the voice table is cleared, as Audio_Quit and Audio_SetChannelCount do, or the
// lists would hold pointers to deleted voices. It covers free emitters too, since their lists
// outlive Audio_FreeEmitter.
void Audio_ClearEmitterVoices() {
  for (int i = 0; i < kept.emitters.GetLength(); ++i)
    if (AudioEmitter* e = kept.emitters.Get(i)) {
      for (AudioVoice* v : e->voices)
        if (v) v->emitter = nullptr;
      e->voices.clear();
    }
}

void Audio_FreeEmitters() {
  kept.emitters.Clear();
  delete kept.listener;
  // With the pointer null, ListenerOk refuses later calls and Audio_CreateListener can make a new
  // listener.
  kept.listener = nullptr;
}

// The audio system's state: tables, sources, start-up and shutdown, the
// channel count and voice allocation.
#include "Sound/Audio_Main.h"

#include <AL/alc.h>

#include "Base/Base_String.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Sound/Audio_Buffer.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_OggSync.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"

AreaState<AudioState, "Sound"> Audio_State;

namespace {

// The device's layer and the channel count outlive a restart (the sound area
// lives as long as the process).
struct Kept {
  SoundHardware* hardware = nullptr;
  // The count last asked for; the device may have given fewer.
  int32_t requested = 128;
};
Kept kept;

void FreeSources() {
  if (!AudioOwn.sources) return;
  for (int32_t i = 0; i < AudioOwn.channelCount; ++i) alSourcei(AudioOwn.sources[i], AL_BUFFER, 0);
  alDeleteSources(AudioOwn.channelCount, AudioOwn.sources);
  MemoryManager_Free(AudioOwn.sources);
  AudioOwn.sources = nullptr;
}

}  // namespace

ALenum Audio_TakeError() { return alcGetCurrentContext() ? alGetError() : AL_NO_ERROR; }

void Audio_CheckError(const char* label) {
  const ALenum e = Audio_TakeError();
  if (e == AL_NO_ERROR) return;
  if (label)
    dbg_csol.Output("OpenAL error: %d (%s)\n", e, label);
  else
    dbg_csol.Output("OpenAL error: %d\n", e);
}

int32_t Audio_FadeUpdates(int32_t ms) {
  int32_t speed = Run_Room ? Run_Room->m_speed : 30;
  if (speed < 1) speed = 1;
  int32_t perFrame = 1000 / speed;
  if (perFrame < 1) perFrame = 1;
  const int32_t updates = ms / perFrame;
  return updates < 1 ? 1 : updates;
}

ALuint Audio_SourceOf(const AudioVoice* v) {
  return v && AudioOwn.sources && v->source >= 0 && v->source < AudioOwn.channelCount ? AudioOwn.sources[v->source] : 0;
}

void Audio_CreateSources(int32_t n) {
  kept.requested = n;
  AudioOwn.sources = static_cast<ALuint*>(MEM_ALLOC(sizeof(ALuint) * size_t(n)));
  Audio_TakeError();
  alGenSources(n, AudioOwn.sources);
  int32_t made = n;
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) {
    dbg_csol.Output("Error creating audio sources %d\n", e);
    // A failed batch makes none; the device gives what it has one by one,
    // and the game plays on those instead of on names that are no sources.
    made = 0;
    while (made < n) {
      alGenSources(1, &AudioOwn.sources[made]);
      if (Audio_TakeError() != AL_NO_ERROR) break;
      ++made;
    }
    dbg_csol.Output("Audio: the device gives %d of the %d channels asked for\n", made, n);
  }
  AudioOwn.channelCount = made;
  Ogg_Engine->audio->Init(4, made);
  AudioOwn.voiceLimit = made;
  Audio_CheckError("Audio_CreateSources");
}

void Audio_Init(SoundHardware* hardware) {
  kept.hardware = hardware;
  AudioOwn.debugDisplays.voices = true;
  if (AudioOwn.noAudio) {
    AudioOwn.newSystem = false;
    return;
  }
  if (!AudioOwn.newSystem) return;
  Audio_CreateListener();
  AudioOwn.debugDisplays.syncGroup = true;
  Audio_CreateSources(AudioOwn.voiceLimit + 1);
  alDistanceModel(AL_INVERSE_DISTANCE);
  alListener3f(AL_POSITION, 0, 0, 0);
  const ALfloat orientation[6] = {0, 0, 1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, orientation);
  Audio_CheckError("Audio_Init");
}

void Audio_Quit() {
  if (!Audio_On()) return;
  Audio_StopAll(1);
  Ogg_Engine->audio->Shutdown();
  Audio_FreeRecorders();
  AudioGroup_Free();
  Audio_ClearEmitterVoices();
  FreeSources();
  // The next start-up (a restart of the game) asks for as many sources again.
  AudioOwn.voiceLimit = kept.requested - 1;
  AudioOwn.sounds.Clear();
  AudioOwn.voices.Clear();
  AudioOwn.soundNames.Clear();
  Audio_FreeRuntimeSounds();
  AudioOwn.streams.Clear();
}

int32_t Audio_AddSoundForTests(AudioSound* sound, const char* name) {
  const int32_t index = AudioOwn.sounds.GetLength();
  AudioOwn.sounds.setLength(index + 1);
  AudioOwn.sounds.Set(index, sound);
  AudioOwn.soundNames.setLength(index + 1);
  AudioOwn.soundNames.Set(index, String_Duplicate(name));
  return index;
}

int Audio_GetSystem() { return AudioOwn.newSystem ? 1 : 0; }

void Audio_SetChannelCount(int32_t n) {
  if (!Audio_On()) return;
  if (n < 2) n = 2;
  if (n == AudioOwn.channelCount || n == kept.requested) return;
  dbg_csol.Output("Audio setting channel count to %d\n", n);
  Audio_StopAll(1);
  Ogg_Engine->audio->Shutdown();
  // The voices go: emitters must not keep pointers to them (streamed voices
  // that were only asked to stop are still listed).
  Audio_ClearEmitterVoices();
  FreeSources();
  AudioOwn.voices.Clear();
  Audio_CreateSources(n);
}

AudioSound* Audio_GetSound(int32_t h) {
  if (h >= 0 && h < AudioOwn.sounds.GetLength()) return AudioOwn.sounds.Get(h);
  if (h >= AUDIO_BUFFER_SOUND_BASE && h < AUDIO_PLAY_QUEUE_BASE) return AudioOwn.bufferSounds.Get(h - AUDIO_BUFFER_SOUND_BASE);
  if (Audio_IsPlayQueueId(h)) return AudioOwn.playQueues.Get(h - AUDIO_PLAY_QUEUE_BASE);
  if (Audio_IsStreamId(h)) return AudioOwn.streams.Get(h - AUDIO_STREAM_BASE);
  return nullptr;
}

AudioVoice* Audio_FindVoice(int32_t id) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (v && v->active && v->stopCounter == 0 && v->id == id) return v;
  }
  return nullptr;
}

AudioVoice* Audio_FindQueueVoice(int32_t handle) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (v && v->stopCounter == 0 && v->sound == handle) return v;
  }
  return nullptr;
}

void Audio_StopAll(int immediate) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) AudioVoice_Stop(AudioOwn.voices.Get(i), immediate != 0);
}

AudioVoice* Audio_AllocVoice(int32_t handle, float priority) {
  if (AudioOwn.noAudio) return nullptr;
  const AudioSound* sound = Audio_GetSound(handle);
  const bool streamed = sound && sound->Streamed();
  if (sound && sound->playQueue)
    if (AudioVoice* v = Audio_FindQueueVoice(handle)) return v;

  const int count = AudioOwn.voices.GetLength();
  for (int i = 0; i < count; ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (!v) continue;
    const ALuint src = Audio_SourceOf(v);
    if (Audio_IsPlayQueueId(v->sound) && src) {
      ALint queued = 0;
      alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
      if (queued > 0) continue;
    }
    if (!v->active) return v;
    if (!v->streamed) {
      ALint state = AL_STOPPED;
      if (src) alGetSourcei(src, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED || state == AL_INITIAL) {
        AudioVoice_Release(v);
        return v;
      }
      continue;
    }
    if (v->stopRequested && v->stopCounter == 0 && streamed) {
      if (v->emitter) AudioEmitter_RemoveVoice(v->emitter, v);
      return v;
    }
  }

  if (count < AudioOwn.voiceLimit) {
    AudioVoice* v = new AudioVoice;
    v->source = count;
    AudioOwn.voices.setLength(count + 1);
    AudioOwn.voices.Set(count, v);
    return v;
  }

  // Steal the earliest voice of the lowest priority strictly below the new
  // one; a streamed voice only for a streamed sound.
  double bound = priority;
  AudioVoice* candidate = nullptr;
  for (int i = 0; i < count; ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (!v) continue;
    if (bound > double(v->priority) && (!v->streamed || streamed)) {
      candidate = v;
      bound = v->priority;
    }
  }
  if (!candidate) return nullptr;
  AudioVoice_Stop(candidate, true);
  // A streamed voice is only asked to stop and keeps its emitter; the new
  // play must not follow that emitter.
  if (candidate->emitter) AudioEmitter_RemoveVoice(candidate->emitter, candidate);
  return candidate;
}

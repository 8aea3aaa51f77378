// Length and play position of sounds, and the per-frame update.
#include <AL/alc.h>

#include <cmath>

#include "Session/Session_CommandLine.h"
#include "Platform/Console.h"
#include "Sound/Audio_Buffer.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"

namespace {

// Works out the length and play position of sounds and voices, and brings the whole sound system
// forward once a frame. A handle may name a voice, a play queue or a sound, and the position calls
// branch on that; streamed voices are answered by the Ogg engine, others by their AL source.
// Audio_Tick moves the fades of the sounds before it writes the gains of the voices, so a source
// gets this frame's values. A fade adds a fixed step for a counted number of ticks, with the gain
// held to 0..1.
void FadeSounds(cARRAY_CLASS<AudioSound>& table) {
  for (int i = 0; i < table.GetLength(); ++i) {
    AudioSound* s = table.Get(i);
    if (!s || s->fadeTicks <= 0) continue;
    s->gain += s->fadeStep;
    if (s->gain < 0) s->gain = 0;
    if (s->gain > 1) s->gain = 1;
    --s->fadeTicks;
  }
}

}  // namespace

float Audio_GetSoundLength(int32_t handle) {
  if (!Audio_On()) return -1.0f;
  if (Audio_IsVoiceId(handle)) {
    const AudioVoice* v = Audio_FindVoice(handle);
    if (!v) return -1.0f;
    handle = v->sound;
  }
  AudioSound* s = Audio_GetSound(handle);
  if (!s) return -1.0f;
  // A length of 0 or more has been found before and is not worked out again.
  if (s->length >= 0) return s->length;
  if (s->Streamed()) return Ogg_Engine->audio->ReadSoundInfo(s) ? s->length : -1.0f;
  if (s->alBuffer == -1) return s->length;
  ALint size = 0, bits = 0, channels = 0, frequency = 0;
  // Clears errors left by earlier calls, so the check below sees those of the four queries alone.
  Audio_TakeError();
  const ALuint b = ALuint(s->alBuffer);
  alGetBufferi(b, AL_SIZE, &size);
  alGetBufferi(b, AL_BITS, &bits);
  alGetBufferi(b, AL_CHANNELS, &channels);
  alGetBufferi(b, AL_FREQUENCY, &frequency);
  // The limits also protect the divisions: fewer than 8 bits would make the bytes per sample 0.
  if (Audio_TakeError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
  // For example, 88200 bytes in 2 channels of 16 bits are 22050 frames, which at 44100 a second
  // last 0.5 seconds.
  const uint32_t frames = uint32_t(size) / uint32_t(channels) / (uint32_t(bits) / 8);
  s->length = float(frames) / float(frequency);
  return s->length;
}

void Audio_SetTrackPos(int32_t handle, double seconds) {
  if (seconds < 0) seconds = 0;
  if (Audio_IsVoiceId(handle)) {
    AudioVoice* v = Audio_FindVoice(handle);
    if (!v) return;
    if (v->streamed) return Ogg_Engine->audio->SetTrackPosition(v->source, float(seconds));
    if (AudioVoice_IsPlaying(v)) {
      alSourcef(Audio_SourceOf(v), AL_SEC_OFFSET, float(seconds));
      Audio_CheckError("Set track position failed");
    }
    return;
  }
  if (Audio_IsPlayQueueId(handle)) {
    dbg_csol.Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
    return;
  }
  AudioSound* s = handle >= 0 ? Audio_GetSound(handle) : nullptr;
  // For a sound this sets where later plays begin and moves no running voice. A position at or
  // past the end is ignored, and so is any position when the length is unknown, since that is -1.
  if (s && seconds < Audio_GetSoundLength(handle)) s->startOffset = float(seconds);
}

float Audio_GetTrackPos(int32_t handle) {
  const AudioVoice* v = nullptr;
  if (Audio_IsVoiceId(handle)) {
    v = Audio_FindVoice(handle);
  } else if (Audio_IsPlayQueueId(handle)) {
    v = Audio_FindQueueVoice(handle);
  } else {
    const AudioSound* s = Audio_GetSound(handle);
    return s ? s->startOffset : 0.0f;
  }
  AudioSound* s = v ? Audio_GetSound(v->sound) : nullptr;
  if (!s) return 0.0f;
  if (!v->streamed) {
    ALfloat at = 0;
    alGetSourcef(Audio_SourceOf(v), AL_SEC_OFFSET, &at);
    return at;
  }
  // A stream asked to stop reports 0 at once, even if the engine has yet to finish with it.
  if (v->stopRequested) return 0.0f;
  // The position needs the sample rate, so a sound whose details have not been read gets them now.
  if (s->sampleRate < 1) Ogg_Engine->audio->ReadSoundInfo(s);
  if (!Ogg_Engine->audio->FindChannel(v->source) || s->sampleRate < 1) return 0.0f;
  float at = Ogg_Engine->audio->GetPosition(v->source, s->channels, s->sampleRate);
  Audio_CheckError("Audio_GetTrackPos");
  // The position can run past the end. With a length of 10 seconds, 23.5 becomes 3.5 in a looping
  // voice and 10 in one that plays once.
  if (s->length > 0 && at > s->length) at = v->loop ? std::fmod(at, s->length) : s->length;
  return at;
}

void Audio_Tick() {
  if (!AudioOwn.newSystem) return;
  AudioGroup_Tick();
  if (AudioListener* l = Audio_Listener()) l->Update();
  Audio_CheckError("Audio_Tick Start");
  Ogg_Engine->audio->Update();
  FadeSounds(AudioOwn.sounds);
  FadeSounds(AudioOwn.bufferSounds);
  FadeSounds(AudioOwn.playQueues);
  const int count = AudioOwn.voices.GetLength();
  for (int i = 0; i < count; ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (!v || !v->active) continue;
    // A gentle stop sets the counter to 1 and mutes the voice; the next tick makes it 2 and stops
    // it for good. If the voice is still active a tick later, as a stream may be, the counter goes
    // back to 0.
    if (v->stopCounter != 0) {
      ++v->stopCounter;
      if (v->stopCounter == 2)
        AudioVoice_Stop(v, true);
      else if (v->stopCounter > 2)
        v->stopCounter = 0;
      continue;
    }
    if (v->fadeTicks > 0) {
      v->gain += v->fadeStep;
      if (v->gain < 0) v->gain = 0;
      if (v->gain > 1) v->gain = 1;
      --v->fadeTicks;
    }
    const ALuint src = Audio_SourceOf(v);
    if (!src) continue;
    const double soundGain = AudioOwn.noAudio ? 1.0 : double(AudioSound_GetGain(v->sound));
    const double emitterGain = v->emitter ? double(v->emitter->gain) : 1.0;
    // The three gains multiply: 0.5 for the voice, 0.8 for the sound and 0.5 for the emitter give
    // 0.2.
    alSourcef(src, AL_GAIN, float(double(v->gain) * soundGain * emitterGain));
  }
  Audio_UpdateEmitters();
  Audio_TickRecorders();
  Audio_TickQueues();
  Audio_CheckError("Audio_Tick End");
}

void Audio_SetDebug(bool on) { DebugOverlay_SetFlags(on ? 16 : 0); }

void Audio_DebugRows(std::vector<AudioDebugRow>* rows) {
  rows->clear();
  if (!AudioOwn.sources) return;
  for (int32_t i = 0; i < AudioOwn.channelCount; ++i) {
    const ALuint src = AudioOwn.sources[i];
    ALint state = 0, buffer = 0, processed = 0, queued = 0, offset = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) continue;
    ALfloat gain = 0;
    alGetSourcei(src, AL_BUFFER, &buffer);
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    alGetSourcef(src, AL_GAIN, &gain);
    alGetSourcei(src, AL_SAMPLE_OFFSET, &offset);
    ALint size = 0, bits = 16, channels = 1;
    if (buffer > 0) {
      alGetBufferi(ALuint(buffer), AL_SIZE, &size);
      alGetBufferi(ALuint(buffer), AL_BITS, &bits);
      alGetBufferi(ALuint(buffer), AL_CHANNELS, &channels);
    }
    // The offset in frames is turned into bytes and then into percent of the buffer: 11025 frames
    // of 16-bit stereo are 44100 bytes, or 50 in a buffer of 88200. Without a buffer it is 0.
    const float marker = size > 0 ? 100.0f * float(offset) * float(bits / 8) * float(channels) / float(size) : 0.0f;
    // The gain is given in 65536ths, so 0.5 becomes 32768.
    rows->push_back({src, buffer, processed, queued, int32_t(gain * 65536.0f), offset, marker});
  }
}

// Buffer sounds and play queues.
#include "Sound/Audio_Buffer.h"

#include <map>

#include "Buffer/Buffer_Table.h"
#include "Value/Value_Error.h"
#include "IO/IO_Async.h"
#include "Platform/Console.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// The sound area lives as long as the process (Audio_FreeRuntimeSounds
// empties this with the buffer sounds).
struct Kept {
  std::map<int32_t, int32_t> useCount;  // data buffer -> buffer sounds made from it
};
Kept kept;

// 3D sounds get a mono format, since OpenAL places only mono buffers in space. Callers have
// already refused types other than U8 and S16, so the rest is taken as 16-bit.
ALenum Format(int32_t type, int32_t layout) {
  const bool stereo = layout == AUDIO_STEREO;
  if (type == AUDIO_TYPE_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
  return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

int32_t ClampRate(int32_t rate) { return rate < AUDIO_MIN_RATE ? AUDIO_MIN_RATE : rate > AUDIO_MAX_RATE ? AUDIO_MAX_RATE : rate; }

bool KnownLayout(int32_t layout) { return layout == AUDIO_MONO || layout == AUDIO_STEREO || layout == AUDIO_3D; }

// The first empty slot, else the table grows by `grow` slots.
int FreeSlot(cARRAY_CLASS<AudioSound>& table, int grow) {
  // Slots are reused, so a handle can come to name a new sound after the old one is freed. When
  // the table is full, the old length is the index of the first added slot.
  const int n = table.GetLength();
  for (int i = 0; i < n; ++i)
    if (!table.Get(i)) return i;
  table.setLength(n + grow);
  return n;
}

// Must run before the sound's OpenAL buffer goes, as OpenAL does not delete a buffer that is still
// attached to a source.
void StopVoicesOf(int32_t handle) {
  for (int i = 0; i < AudioOwn.voices.GetLength(); ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (v && v->sound == handle) AudioVoice_Stop(v, true);
  }
}

// Frees the buffer sound that owns the OpenAL buffer; its data buffer's
// index, or -1 when none owns it.
int32_t FreeOwnerOf(ALuint alBuffer) {
  for (int i = 0; i < AudioOwn.bufferSounds.GetLength(); ++i) {
    const AudioSound* s = AudioOwn.bufferSounds.Get(i);
    if (s && s->alBuffer > 0 && ALuint(s->alBuffer) == alBuffer) {
      // Copied first, because freeing the sound also frees the record s points to.
      const int32_t data = s->bufferIndex;
      Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + i);
      return data;
    }
  }
  return -1;
}

void RaiseQueueEvent(int32_t queue, int32_t buffer, bool shutdown) {
  const int32_t map = DsMap_CreateWithValues(3, "queue_id", double(queue), static_cast<const char*>(nullptr),
                                             "buffer_id", double(buffer), static_cast<const char*>(nullptr),
                                             "queue_shutdown", shutdown ? 1.0 : 0.0, static_cast<const char*>(nullptr));
  Async_CreateEventWithMap(map, ASYNC_EVENT_PLAY_QUEUE);
}

}  // namespace

// ---- Buffer sounds -----------------------------------------------------------------------

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t type, int32_t rate, int32_t offset, int32_t length,
                                int32_t layout) {
  if (type != AUDIO_TYPE_U8 && type != AUDIO_TYPE_S16) {
    Code_Error_Report("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
    return -1;
  }
  IBuffer* b = Buffer_Get(buffer);
  if (!b) {
    dbg_csol.Output("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
    return -1;
  }
  const int64_t used = b->UsedSize();
  if (used <= 0) {
    dbg_csol.Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
    return -1;
  }
  // The clamped rate is the one OpenAL gets and the one the length in seconds is worked out from,
  // so the two agree.
  rate = ClampRate(rate);
  if (!KnownLayout(layout)) {
    Code_Error_Report("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
    return -1;
  }
  // A negative offset or length, or a slice past the data, is refused: no
  // read outside the buffer and no empty sound.
  const int64_t bytes = length == 0 ? used - offset : int64_t(length);
  // Length 0 means the rest of the data: 1000 bytes used and offset 200 give 800. The sum is done
  // in 64 bits so that a large offset and length cannot wrap round and pass the test.
  if (offset < 0 || length < 0 || bytes <= 0 || int64_t(offset) + bytes > used) {
    dbg_csol.Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d\n",
                    offset, length);
    return -1;
  }
  const int slot = FreeSlot(AudioOwn.bufferSounds, 16);
  auto* s = new AudioSound;
  ALuint al = 0;
  alGenBuffers(1, &al);
  Audio_CheckError("Audio_CreateBufferSound(1)");
  // OpenAL copies the samples here, so the sound no longer depends on the data buffer's contents
  // afterwards.
  alBufferData(al, Format(type, layout), b->Data() + offset, ALsizei(bytes), rate);
  Audio_CheckError("Audio_CreateBufferSound(2)");
  s->alBuffer = int32_t(al);
  s->channels = layout == AUDIO_STEREO ? 2 : 1;
  s->sampleRate = rate;
  const int sampleBytes = type == AUDIO_TYPE_U8 ? 1 : 2;
  // Bytes over bytes per second: 88200 bytes of stereo S16 at 22050 Hz are 88200 / (22050 * 2 * 2)
  // = 1 second.
  s->length = float(double(bytes) / (double(rate) * s->channels * sampleBytes));
  s->bufferIndex = buffer;
  AudioOwn.bufferSounds.Set(slot, s);
  // Taken back in Audio_FreeBufferSound, so each sound made must be freed through there or wiped
  // by Audio_FreeRuntimeSounds.
  ++kept.useCount[buffer];
  return AUDIO_BUFFER_SOUND_BASE + slot;
}

// Returns 1 when a sound was freed and 0 for a handle that names none, so freeing twice does no
// harm while the slot stays empty. Voices stop first, and the data buffer's index is read from the
// record before the slot is emptied.
int32_t Audio_FreeBufferSound(int32_t handle) {
  const int slot = handle - AUDIO_BUFFER_SOUND_BASE;
  if (handle < AUDIO_BUFFER_SOUND_BASE || slot >= AudioOwn.bufferSounds.GetLength()) return 0;
  AudioSound* s = AudioOwn.bufferSounds.Get(slot);
  if (!s) return 0;
  StopVoicesOf(handle);
  auto it = kept.useCount.find(s->bufferIndex);
  if (it != kept.useCount.end() && Buffer_Get(s->bufferIndex) && --it->second <= 0) kept.useCount.erase(it);
  AudioOwn.bufferSounds.Set(slot, nullptr);  // frees the record and its OpenAL buffer
  return 1;
}

void Audio_FreeRuntimeSounds() {
  AudioOwn.playQueues.Clear();
  AudioOwn.bufferSounds.Clear();
  // The tables are emptied without going through Audio_FreeBufferSound, so the counts have to be
  // dropped here as well.
  kept.useCount.clear();
}

int32_t Audio_BufferUseCount(int32_t buffer) {
  // Looks up with find because indexing the map would add an entry for every buffer asked about.
  auto it = kept.useCount.find(buffer);
  return it == kept.useCount.end() ? 0 : it->second;
}

// ---- Play queues --------------------------------------------------------------------------

int32_t Audio_CreatePlayQueue(int32_t type, int32_t rate, int32_t layout) {
  if (!KnownLayout(layout)) {
    Code_Error_Report("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
    return -1;
  }
  if (type != AUDIO_TYPE_U8 && type != AUDIO_TYPE_S16) {
    Code_Error_Report("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
    return -1;
  }
  // A queue is a sound record without samples of its own. It keeps the type, rate and layout, and
  // Audio_QueueSound makes every piece with them, since OpenAL wants all buffers queued on one
  // source to share a format.
  const int slot = FreeSlot(AudioOwn.playQueues, 1);
  auto* s = new AudioSound;
  s->playQueue = true;
  s->alBuffer = 0;
  s->channels = 1;
  s->length = 0;
  s->sampleRate = ClampRate(rate);
  s->queueBufferType = type;
  s->queueLayout = layout;
  AudioOwn.playQueues.Set(slot, s);
  const int32_t handle = AUDIO_PLAY_QUEUE_BASE + slot;
  dbg_csol.Output("create queue %d\n", handle);
  return handle;
}

int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length) {
  if (!Audio_On()) return -1;
  AudioSound* q = Audio_IsPlayQueueId(queue) ? Audio_GetSound(queue) : nullptr;
  if (!q) {
    dbg_csol.Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queue);
    return -1;
  }
  // Each queued slice becomes a buffer sound of its own. It belongs to the queue from here on and
  // is freed by Audio_ProcessQueueBuffers once played; the caller never sees its handle.
  const int32_t made = Audio_CreateBufferSound(buffer, q->queueBufferType, q->sampleRate, offset, length, q->queueLayout);
  const AudioSound* piece = made >= 0 ? Audio_GetSound(made) : nullptr;
  if (!piece) {
    dbg_csol.Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", made);
    return -1;
  }
  // A voice released since and taken by another sound is no longer the queue's.
  if (q->queueVoice && q->queueVoice->sound != queue) q->queueVoice = nullptr;
  // The first slice takes a voice and later ones join it, so they all play in turn on one source.
  // The voice carries the queue's handle as its sound, which is how the checks above and in
  // Audio_FreePlayQueue tell whether it is still the queue's.
  if (!q->queueVoice) {
    AudioVoice* v = Audio_AllocVoice(queue, 10.0f);
    if (!v) {
      // Without a voice the slice never reaches a source, so nothing would hand it back later; it
      // is freed here.
      Audio_FreeBufferSound(made);
      return -1;
    }
    v->id = AudioOwn.nextVoiceId++;
    v->sound = queue;
    v->gain = 1.0f;
    v->fadeStep = 0.0f;
    v->fadeTicks = 0;
    v->listenerMask = AudioOwn.listenerMask;
    v->loop = false;
    v->priority = 10.0f;
    AudioVoice_SetPlainSource(v, q->gain, q->pitch);
    q->queueVoice = v;
  }
  AudioVoice* v = q->queueVoice;
  const ALuint src = Audio_SourceOf(v);
  if (piece->alBuffer > 0) {
    const ALuint b = ALuint(piece->alBuffer);
    alSourceQueueBuffers(src, 1, &b);
    if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR)
      dbg_csol.Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
    // A looping source never reports its buffers as processed, so played slices would neither be
    // freed nor raise their event.
    alSourcei(src, AL_LOOPING, 0);
  }
  if (Audio_TakeError() != AL_NO_ERROR) dbg_csol.Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
  // The id is the voice's, so slices queued while the same voice is held return the same number.
  return v->id;
}

void Audio_ProcessQueueBuffers(AudioVoice* v, int32_t queue, bool shuttingDown) {
  const ALuint src = Audio_SourceOf(v);
  if (!v || !src) return;
  ALint processed = 0;
  alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
  // Buffers come off the source oldest first and one at a time, so each gets its own event in the
  // order played.
  for (ALint i = 0; i < processed; ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(src, 1, &b);
    // The buffer has to be off the source before this, or OpenAL would refuse to delete it.
    // Freeing the slice stops voices that play the slice itself; the queue's voice goes on, as its
    // sound is the queue's handle.
    const int32_t data = FreeOwnerOf(b);
    // Raised after the slice is freed, so the event carries the index of the data buffer it was
    // made from, or -1 when no buffer sound owned the OpenAL buffer.
    if (Audio_IsPlayQueueId(v->sound)) RaiseQueueEvent(queue, data, shuttingDown);
  }
}

int32_t Audio_FreePlayQueue(int32_t handle) {
  const int slot = handle - AUDIO_PLAY_QUEUE_BASE;
  if (!Audio_IsPlayQueueId(handle) || slot >= AudioOwn.playQueues.GetLength()) return 0;
  AudioSound* q = AudioOwn.playQueues.Get(slot);
  if (!q) return 0;
  // A voice that now plays another sound is let go of here, or freeing the queue would cut that
  // sound off.
  if (q->queueVoice && q->queueVoice->sound != handle) q->queueVoice = nullptr;
  if (AudioVoice* v = q->queueVoice) {
    // Played and stopped, every queued buffer counts as processed.
    const ALuint src = Audio_SourceOf(v);
    // Stopping a source that has never played leaves its buffers pending, so it is started first
    // to make the stop count for all of them.
    alSourcePlay(src);
    alSourceStop(src);
    // Has to come before the voice is stopped, while its source still holds the queue; each slice
    // left raises an event with queue_shutdown set to 1.
    Audio_ProcessQueueBuffers(v, handle, true);
    AudioVoice_Stop(v, true);
    q->queueVoice = nullptr;
  }
  AudioOwn.playQueues.Set(slot, nullptr);
  return 1;
}

// Needs to be called regularly: between the creation and the freeing of a queue, this is where
// played slices are taken off the source, freed and reported. Queues that have no voice yet are
// passed over.
void Audio_TickQueues() {
  for (int i = 0; i < AudioOwn.playQueues.GetLength(); ++i) {
    if (!AudioOwn.playQueues.Get(i)) continue;
    const int32_t handle = AUDIO_PLAY_QUEUE_BASE + i;
    if (AudioVoice* v = Audio_FindQueueVoice(handle)) Audio_ProcessQueueBuffers(v, handle, false);
  }
}

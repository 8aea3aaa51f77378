// Ogg Vorbis decoding (the integer decoder), the memory data source, the
// stream record of a channel and the main-thread side of the player.
#include "Sound/Audio_Ogg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_OggSync.h"
#include "Sound/Audio_Own.h"
#include "Sound/Audio_Voice.h"

// Turns Ogg Vorbis data into 16-bit samples in two ways: in one go for a single OpenAL buffer, or
// half by half for a channel whose decoder stays open between calls. Bytes in memory reach the
// decoder through OggMemSource and its callbacks, while a streamed file is opened by its path.
// COggAudio is the main thread's side: it maps a channel number to a group and a slot, posts
// requests there and reads the in-use mark back under the group's lock. Init has to run before a
// channel can be found, and Update has to be called repeatedly, since it releases the voices whose
// streams have ended.
COggAudio* Ogg_MakeEngine() { return new COggAudio; }
AreaState<OggEngine, "Sound"> Ogg_Engine;

// A seek callback makes the source seekable for the decoder, which ov_pcm_total and the rewind in
// DecodeHalf depend on.
const ov_callbacks OggMem_Callbacks = {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};

// ---- The memory data source ---------------------------------------------------------

size_t OggMem_Read(void* out, size_t size, size_t count, void* source) {
  // With 10 bytes left, a request for 1 x 4096 copies 10 and moves pos to the end; the next read
  // returns 0, which the decoder takes as the end of the data. A zero count skips memcpy, so an
  // empty source may have null bytes.
  auto* m = static_cast<OggMemSource*>(source);
  const size_t left = m->pos < m->size ? m->size - m->pos : 0;
  size_t n = size * count;
  if (count && n / count != size) n = left;  // overflow: as much as there is
  if (n > left) n = left;
  if (n) std::memcpy(out, m->bytes + m->pos, n);
  m->pos += uint32_t(n);
  return n;
}

int OggMem_Seek(void* source, ogg_int64_t offset, int origin) {
  auto* m = static_cast<OggMemSource*>(source);
  // Positions are worked out in 64 bits, so a negative offset or one past the end shows up in the
  // range check instead of wrapping in the 32-bit pos. For a size of 100, SEEK_END with -20 gives
  // 80; exactly 100 is still valid.
  ogg_int64_t at;
  switch (origin) {
    case SEEK_SET: at = offset; break;
    case SEEK_CUR: at = ogg_int64_t(m->pos) + offset; break;
    case SEEK_END: at = ogg_int64_t(m->size) + offset; break;
    default: return -1;
  }
  if (at < 0 || at > ogg_int64_t(m->size)) {
    m->pos = m->size;
    return -1;
  }
  m->pos = uint32_t(at);
  return 0;
}

// The source does not own its bytes, so ov_clear has nothing to release here.
int OggMem_Close(void*) { return 0; }
long OggMem_Tell(void* source) { return long(static_cast<OggMemSource*>(source)->pos); }

namespace {

// Opens a decoder over a file or bytes; false with the decoder's code (0
// for a file that cannot be opened).
bool OpenDecoder(const OggSourceDesc& d, OggVorbis_File* vf, OggMemSource* mem, int* error) {
  *error = 0;
  // An empty path is what selects memory. The decoder keeps the address of mem, so mem must stay
  // in place for as long as vf is open.
  if (d.path[0]) {
    FILE* f = std::fopen(d.path, "rb");
    if (!f) return false;
    const int r = ov_open(f, vf, nullptr, 0);
    if (r < 0) {
      // A failed ov_open leaves the file with the caller; after a successful one, ov_clear closes
      // it.
      std::fclose(f);
      *error = r;
      return false;
    }
    return true;
  }
  *mem = OggMemSource{d.bytes, d.bytes ? d.size : 0, 0};
  const int r = ov_open_callbacks(mem, vf, nullptr, 0, OggMem_Callbacks);
  if (r < 0) {
    *error = r;
    return false;
  }
  return true;
}

// An opened stream over bytes in memory; closed with the object.
class OggReader {
 public:
  OggReader(const uint8_t* bytes, size_t size) : m_src{bytes, uint32_t(size), 0} {
    // OggMemSource counts in 32 bits, so a larger image is refused here instead of being read with
    // a cut size.
    m_error = !bytes || !size || size > UINT32_MAX ? OV_EREAD : ov_open_callbacks(&m_src, &m_file, nullptr, 0, OggMem_Callbacks);
    m_open = m_error == 0;
  }
  ~OggReader() {
    // Only an opened decoder is cleared; a failed open has already released its own state.
    if (m_open) ov_clear(&m_file);
  }
  bool Open() const { return m_open; }
  int Error() const { return m_error; }  // the open's error, 0 when open
  OggVorbis_File* File() { return &m_file; }

 private:
  OggMemSource m_src;
  OggVorbis_File m_file{};
  bool m_open = false;
  int m_error = 0;
};

ALuint MakeBuffer(const OggPcm& pcm) {
  ALuint buffer = 0;
  // Drops an error left by earlier calls, so that the check below reports only what happened to
  // this buffer.
  Audio_TakeError();
  alGenBuffers(1, &buffer);
  // OpenAL copies the samples during this call, so pcm may be freed as soon as the function
  // returns.
  alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
               ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) {
    dbg_csol.Output("OpenAL error: %d (DecompressOgg: alBufferData)\n", e);
    if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

}  // namespace

// ---- Whole-stream decoding ----------------------------------------------------------

bool Ogg_ReadInfo(const uint8_t* bytes, size_t size, int32_t* rate, int32_t* channels, int64_t* samples) {
  OggReader r(bytes, size);
  if (!r.Open()) return false;
  const vorbis_info* info = ov_info(r.File(), -1);
  // The three outputs are written only after this check, so they keep their old values on failure.
  if (!info || info->channels < 1 || info->rate < 1) return false;
  const ogg_int64_t total = ov_pcm_total(r.File(), -1);
  *rate = int32_t(info->rate), *channels = info->channels, *samples = total > 0 ? total : 0;
  return true;
}

bool Ogg_Decode(const uint8_t* bytes, size_t size, OggPcm* out, OggDecodeReport* report) {
  OggDecodeReport none;
  if (!report) report = &none;
  *report = OggDecodeReport{};
  OggReader r(bytes, size);
  if (!r.Open()) {
    report->openError = r.Error();
    return false;
  }
  const vorbis_info* info = ov_info(r.File(), -1);
  if (!info || info->channels < 1 || info->rate < 1) {
    report->openError = OV_EBADHEADER;
    return false;
  }
  const int inChannels = info->channels;
  // The output has at most two channels. For wider streams the copy loop takes samples 0 and 1 of
  // each frame and drops the others; nothing is summed.
  out->channels = inChannels > 2 ? 2 : inChannels;
  out->rate = int32_t(info->rate);
  out->samples.clear();
  // The stated length only sizes the first allocation, and only when it is
  // sane; the data decides the end.
  const ogg_int64_t total = ov_pcm_total(r.File(), -1);
  // One second of stereo at 44100 Hz gives 44100 x 2 x 2 = 176400 bytes.
  if (total > 0) report->expectedBytes = int64_t(total) * out->channels * 2;
  if (total > 0 && uint64_t(report->expectedBytes) <= OGG_MAX_DECODED_BYTES)
    out->samples.reserve(size_t(total) * size_t(out->channels));
  int16_t chunk[4096];
  int section = 0;
  for (;;) {
    const long got = ov_read(r.File(), reinterpret_cast<char*>(chunk), int(sizeof chunk), &section);
    if (got < 0) {
      // A hole or a damaged link ends the sound: what was decoded before it
      // plays.
      report->readError = int32_t(got);
      break;
    }
    if (got == 0) break;
    // Frames are counted with the stream's own channel count, the output size with the reduced
    // one. For six channels, 8184 bytes are 682 frames and add 682 x 2 samples.
    const size_t frames = size_t(got) / (sizeof(int16_t) * size_t(inChannels));
    const size_t wanted = (out->samples.size() + frames * size_t(out->channels)) * sizeof(int16_t);
    // The limit is checked before the samples are added, so a stream that states no length, or a
    // false one, cannot grow the vector past it.
    if (wanted > OGG_MAX_DECODED_BYTES) {
      report->tooBig = int64_t(wanted);
      return false;
    }
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < out->channels; ++c) out->samples.push_back(chunk[f * size_t(inChannels) + size_t(c)]);
  }
  return !out->samples.empty();
}

// An open error or an oversized result gives 0, but a read error is only logged: the samples
// decoded before it still go to the buffer. The size message then tells how far the sound fell
// short.
ALuint DecompressOgg(const uint8_t* bytes, size_t size, const char* fileName) {
  if (!bytes || !size) return 0;
  const char* name = fileName ? fileName : "";
  dbg_csol.Output("Decoding ogg %s ...\n", name);
  OggPcm pcm;
  OggDecodeReport report;
  const bool decoded = Ogg_Decode(bytes, size, &pcm, &report);
  if (report.openError) {
    dbg_csol.Output("Error %d opening ogg stream for %s\n", report.openError, name);
    return 0;
  }
  if (report.tooBig) {
    dbg_csol.Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                    int(std::min<int64_t>(report.tooBig, INT32_MAX)), name);
    return 0;
  }
  if (report.readError) dbg_csol.Output("ov_read error: %d\n", report.readError);
  const int64_t got = int64_t(pcm.samples.size() * sizeof(int16_t));
  if (got != report.expectedBytes)
    dbg_csol.Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int(got), int(report.expectedBytes));
  if (!decoded) return 0;
  return MakeBuffer(pcm);
}

// ---- The stream record --------------------------------------------------------------

void OggSourceDesc::From(const AudioSound* s) {
  // Cleared first, since a leftover path would make OpenDecoder choose the file over the bytes.
  path[0] = 0;
  bytes = nullptr, size = 0;
  if (!s) return;
  if (s->streamedFromFile) {
    const char* p = s->resolvedPath ? s->resolvedPath : "";
    std::snprintf(path, sizeof path, "%s", p);
  } else {
    bytes = s->oggBytes, size = s->oggSize;
  }
}

SOggChannel::SOggChannel() = default;
SOggChannel::~SOggChannel() { Destroy(); }

void SOggChannel::Init(ALuint src, int32_t channelIndex) {
  source = src;
  index = channelIndex;
  Audio_CheckError("SOggChannel before alGenBuffers");
  alGenBuffers(2, buffers);
  Audio_CheckError("SOggChannel alGenBuffers");
  buffersMade = true;
  // One block holds both halves; the second starts 65536 bytes in. Destroy frees it through own
  // alone.
  own = static_cast<uint8_t*>(MEM_ALLOC(2 * OGG_HALF_BYTES));
  ownHalf[0] = own, ownHalf[1] = own + OGG_HALF_BYTES;
  ownCurrent = 0;
}

// Each part is released only if its mark says it exists and the mark is then reset, so the
// destructor may follow an explicit call.
void SOggChannel::Destroy() {
  if (state != OGG_CLOSED) {
    ov_clear(&vf);
    state = OGG_CLOSED;
  }
  if (buffersMade) {
    alDeleteBuffers(2, buffers);
    buffersMade = false;
  }
  MemoryManager_Free(own);
  own = nullptr;
  ownHalf[0] = ownHalf[1] = nullptr;
}

// Does not touch state. The caller must set it after a success, because CloseStream and Destroy
// clear the decoder only when state is not OGG_CLOSED.
bool SOggChannel::Open(int* error) {
  if (!OpenDecoder(current, &vf, &mem, error)) return false;
  info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->rate < 1) {
    ov_clear(&vf);
    *error = OV_EBADHEADER;
    return false;
  }
  return true;
}

// The source must be stopped first: OpenAL refuses to unqueue a buffer that has not been
// processed, and stopping marks all of them as processed.
void Ogg_UnqueueAll(ALuint source) {
  ALint queued = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  for (ALint i = 0; i < queued; ++i) {
    ALuint b;
    alSourceUnqueueBuffers(source, 1, &b);
  }
}

void Ogg_AppendLog(char (&log)[OGG_LOG_BYTES], bool* pending, Mutex& lock, const char* format, va_list args) {
  // Formatting happens before the lock is taken, which keeps the hold short for the other thread.
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  OggLock l(lock);
  *pending = true;
  const size_t used = std::strlen(log);
  if (used + 1 < sizeof log) std::snprintf(log + used, sizeof log - used, "%s", text);
}

long SOggChannel::DecodeHalf(uint8_t* half, bool loop, int* readError, int* seekError) {
  long decoded = 0;
  bool rewound = false;  // a rewind with nothing decoded since
  while (decoded < OGG_HALF_BYTES) {
    const long got = Read(half + decoded, int(OGG_HALF_BYTES - decoded));
    if (got > 0) {
      decoded += got;
      rewound = false;
      continue;
    }
    if (got < 0) {
      *readError = int(got);
      // The part of the half decoded before the error is given up; the caller gets -1 and not a
      // byte count.
      return -1;
    }
    // A sound shorter than a half is repeated within it: 20000 bytes fill 65536 with three whole
    // passes and 5536 bytes of a fourth. Each pass that yields data resets rewound, so only two
    // ends in a row stop the loop.
    if (!loop || rewound) break;
    if (const int r = ov_raw_seek(&vf, 0); r != 0) {
      *seekError = r;
      break;
    }
    rewound = true;
  }
  return decoded;
}

void SOggChannel::CloseStream() {
  if (state == OGG_CLOSED) return;
  // A sync member has source 0 and therefore no queue of its own to empty.
  if (source) {
    alSourceStop(source);
    Ogg_UnqueueAll(source);
  }
  ov_clear(&vf);
  // info points into the decoder that was just cleared and must not be used after it.
  info = nullptr;
  state = OGG_CLOSED;
  bufferCounter.store(0, std::memory_order_relaxed);
}

long SOggChannel::Read(uint8_t* out, int n) {
  int section = 0;
  const int channels = info ? info->channels : 1;
  if (channels <= 2) return ov_read(&vf, reinterpret_cast<char*>(out), n, &section);
  // More than two channels: decode whole frames and keep the first two.
  int16_t wide[4096];
  const int frameBytes = 2 * channels;
  // n / 4 is the number of stereo frames that fit in out. With six channels and n = 65536 this
  // asks for 196608 bytes, cut to 682 whole frames of 12 bytes (8184), so one call returns at most
  // 2728 bytes. DecodeHalf calls again for the rest.
  int want = (n / 4) * frameBytes;
  if (want > int(sizeof wide)) want = int(sizeof wide) / frameBytes * frameBytes;
  if (want < frameBytes) return 0;
  const long got = ov_read(&vf, reinterpret_cast<char*>(wide), want, &section);
  if (got <= 0) return got;
  const long frames = got / frameBytes;
  auto* dst = reinterpret_cast<int16_t*>(out);
  for (long f = 0; f < frames; ++f) {
    // Four bytes are the first two 16-bit samples of the frame.
    std::memcpy(dst + 2 * f, wide + f * channels, 4);
  }
  return frames * 4;
}

// ---- The player (main thread) -------------------------------------------------------

void COggAudio::Init(int threads, int sources) {
  Shutdown();
  m_threads = threads > 0 ? threads : 1;
  // Rounding up gives every group the same number of slots: 130 sources on 4 threads become 132
  // channels, 33 per group.
  m_channels = (sources + m_threads - 1) / m_threads * m_threads;
  m_groups = std::make_unique<OggChannelGroup[]>(size_t(m_threads));
}

void COggAudio::Shutdown() {
  // Groups are shut down before their array is freed, as their threads work on the channels in it.
  // With the counts at zero afterwards, GroupOf returns null and a second call finds nothing to
  // do.
  for (int g = 0; g < m_threads; ++g) m_groups[g].Shutdown();
  m_groups.reset();
  for (auto& s : m_sync)
    if (s) s->Shutdown();
  m_sync.clear();
  m_threads = 0;
  m_channels = 0;
  m_syncDebug = -1;
}

OggChannelGroup* COggAudio::GroupOf(int channel) {
  if (!m_groups || channel < 0 || channel >= m_channels) return nullptr;
  // With 4 threads, channel 6 belongs to group 2, slot 1, so neighbouring channels are spread over
  // different threads.
  return &m_groups[channel % m_threads];
}

OggChannelGroup* COggAudio::GetChannelGroup(int channel, int* slot) {
  OggChannelGroup* g = GroupOf(channel);
  if (!g) return nullptr;
  // A group is created on the first request for one of its channels. slot is written only on
  // success.
  if (!g->active && !g->Create(channel % m_threads, m_threads, m_channels / m_threads)) return nullptr;
  *slot = channel / m_threads;
  return g;
}

SOggChannel* COggAudio::FindChannel(int channel, int syncGroup) {
  if (syncGroup != -1) {
    OggSyncGroup* s = SyncGroup(syncGroup);
    if (!s) return nullptr;
    for (int i = 0; i < s->memberCount; ++i)
      if (s->members[i].index == channel) return &s->members[i];
    return nullptr;
  }
  OggChannelGroup* g = GroupOf(channel);
  return g && g->active ? &g->channels[channel / m_threads] : nullptr;
}

bool COggAudio::PlaySound(int channel, AudioSound* s, bool loop, float start, int syncGroup) {
  if (!s) return false;
  // Without a path the source description would be empty and OpenDecoder would treat the sound as
  // bytes in memory.
  if (s->streamedFromFile && !s->resolvedPath) {
    dbg_csol.Output("COggAudio::PlaySound- could not find audio file for sound %s\n", s->fileName ? s->fileName : "");
    return false;
  }
  // A sync group takes only the sound; channel, loop and start are not passed on.
  if (syncGroup != -1) {
    OggSyncGroup* g = SyncGroup(syncGroup);
    if (g) g->AddSound(-1, s);
    return true;
  }
  int slot = 0;
  OggChannelGroup* g = GetChannelGroup(channel, &slot);
  if (!g) return false;
  g->PostPlay(slot, s, loop, start);
  return true;
}

void COggAudio::StopSound(int channel) {
  int slot = 0;
  if (OggChannelGroup* g = GetChannelGroup(channel, &slot)) g->PostStop(slot);
}

void COggAudio::SetTrackPosition(int channel, float seconds) {
  int slot = 0;
  if (OggChannelGroup* g = GetChannelGroup(channel, &slot)) g->PostSeek(slot, seconds);
}

namespace {

ALint SourceState(int channel) {
  // AL_INITIAL also stands for a channel without a source, so pause and resume then go to the
  // group's mark and leave OpenAL alone.
  ALint state = AL_INITIAL;
  if (AudioOwn.sources && channel >= 0 && channel < AudioOwn.channelCount)
    alGetSourcei(AudioOwn.sources[channel], AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

void COggAudio::PauseSound(int channel) {
  const ALint state = SourceState(channel);
  if (state == AL_PLAYING) {
    alSourcePause(AudioOwn.sources[channel]);
    return;
  }
  if (state == AL_PAUSED) return;
  // The source is not playing yet or is between buffers, so the pause is left with the group.
  int slot = 0;
  if (OggChannelGroup* g = GetChannelGroup(channel, &slot)) g->MarkPaused(slot, true);
}

void COggAudio::ResumeSound(int channel) {
  const ALint state = SourceState(channel);
  if (state == AL_PAUSED) {
    alSourcePlay(AudioOwn.sources[channel]);
    return;
  }
  if (state == AL_PLAYING) return;
  int slot = 0;
  if (OggChannelGroup* g = GetChannelGroup(channel, &slot)) g->MarkPaused(slot, false);
}

bool COggAudio::ChannelInUse(int channel) {
  OggChannelGroup* g = GroupOf(channel);
  if (!g || !g->active) return false;
  g->lock->Lock();
  const bool inUse = g->channels[channel / m_threads].inUse;
  g->lock->Unlock();
  return inUse;
}

void COggAudio::Update() {
  for (int g = 0; g < m_threads; ++g)
    if (m_groups[g].active) m_groups[g].FlushLog();
  // A streamed voice whose channel closed (or whose group never ran) is let go.
  const int count = AudioOwn.voices.GetLength();
  // Voice i plays on channel i, so the voice index serves as the channel number; voices past the
  // last channel have no stream to ask about.
  for (int i = 0; i < count && i < m_channels; ++i) {
    AudioVoice* v = AudioOwn.voices.Get(i);
    if (v && v->active && v->streamed && !ChannelInUse(i)) AudioVoice_Release(v);
  }
  for (auto& s : m_sync)
    if (s) s->PublishGains();
}

float COggAudio::GetPosition(int channel, int soundChannels, int rate) {
  OggChannelGroup* g = GroupOf(channel);
  if (!g || !g->active || rate < 1 || !AudioOwn.sources) return 0.0f;
  const SOggChannel& c = g->channels[channel / m_threads];
  ALint offset = 0;
  alGetSourcei(AudioOwn.sources[channel], AL_SAMPLE_OFFSET, &offset);
  // A 64 KB half holds 32768 mono or 16384 stereo frames; wider sounds count as stereo because
  // Read reduces them. At 44100 Hz stereo, 3 buffers and an offset of 4410 make 53562 frames,
  // about 1.21 s, plus the start time. The result is not wrapped when a stream loops.
  const int64_t perBuffer = OGG_HALF_BYTES / ((soundChannels == 1 ? 1 : 2) * 2);
  const int64_t frames = perBuffer * c.bufferCounter.load(std::memory_order_relaxed) + offset;
  return float(double(frames) / double(rate) + double(c.startTime));
}

bool COggAudio::UsesBytes(const uint8_t* begin, const uint8_t* end) {
  // Only the first byte's address is tested, which suffices when each image lies wholly inside the
  // range.
  auto inside = [&](const uint8_t* p) { return p && p >= begin && p < end; };
  for (int g = 0; g < m_threads; ++g) {
    OggChannelGroup& grp = m_groups[g];
    if (!grp.active) continue;
    grp.lock->Lock();
    bool used = false;
    for (int i = 0; i < grp.count && !used; ++i) {
      const SOggChannel& c = grp.channels[i];
      // posted counts only while the channel is in use, but current counts regardless, since the
      // worker may still be closing that stream.
      used = (c.inUse && inside(c.posted.bytes)) || inside(c.current.bytes);
    }
    grp.lock->Unlock();
    if (used) return true;
  }
  for (auto& s : m_sync)
    if (s && s->UsesBytes(begin, end)) return true;
  return false;
}

bool COggAudio::ReadSoundInfo(AudioSound* s) {
  if (!s) return false;
  if (s->streamedFromFile && !s->resolvedPath && s->fileName) {
    char path[OGG_PATH_BYTES];
    // The path found is kept in the record, and PlaySound refuses a file-streamed sound that has
    // none.
    if (LoadSave_BundlePath(path, sizeof path, s->fileName) && LoadSave_BundleFileExists(s->fileName))
      s->resolvedPath = String_Duplicate(path);
  }
  OggSourceDesc d;
  d.From(s);
  if (!d.path[0] && !d.bytes) return false;
  OggVorbis_File vf{};
  OggMemSource mem;
  int error = 0;
  if (!OpenDecoder(d, &vf, &mem, &error)) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  const bool ok = info && info->channels > 0 && info->rate > 0;
  // The record's format fields change only when the header is usable. 66150 frames at 44100 Hz
  // give a length of 1.5 s; an unknown total gives 0.
  if (ok) {
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    s->sampleRate = int32_t(info->rate);
    s->channels = info->channels;
    s->samples = total > 0 ? total : 0;
    s->length = total > 0 ? float(double(total) / double(info->rate)) : 0.0f;
  }
  ov_clear(&vf);
  return ok;
}

// Ogg Vorbis decoding (the integer decoder) and the player of streamed sounds.
#include "Sound/Audio_Ogg.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/Platform_Thread.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Voice.h"

COggAudio& OggAudio = *new COggAudio;

namespace {

struct MemorySource {
  const uint8_t* bytes;
  size_t size, pos;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemorySource*>(source);
  if (size == 0) return 0;
  size_t n = (m->size - m->pos) / size;
  if (n > count) n = count;
  std::memcpy(out, m->bytes + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(source);
  ogg_int64_t at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? ogg_int64_t(m->pos) + offset : ogg_int64_t(m->size) + offset;
  if (at < 0 || at > ogg_int64_t(m->size)) return -1;
  m->pos = size_t(at);
  return 0;
}

int MemClose(void*) { return 0; }
long MemTell(void* source) { return long(static_cast<MemorySource*>(source)->pos); }

const ov_callbacks kMemoryCallbacks = {MemRead, MemSeek, MemClose, MemTell};

// An opened stream over bytes in memory; closed with the object.
class OggReader {
 public:
  OggReader(const uint8_t* bytes, size_t size) : m_src{bytes, size, 0} {
    m_open = bytes && size && ov_open_callbacks(&m_src, &m_file, nullptr, 0, kMemoryCallbacks) == 0;
  }
  ~OggReader() {
    if (m_open) ov_clear(&m_file);
  }
  bool Open() const { return m_open; }
  OggVorbis_File* File() { return &m_file; }

 private:
  MemorySource m_src;
  OggVorbis_File m_file{};
  bool m_open = false;
};

// The bytes of a streamed sound: its in-memory Ogg image or its file.
bool SoundBytes(const AudioSound* s, std::vector<uint8_t>* file, const uint8_t** bytes, size_t* size) {
  if (s->compressed && !s->streamedFromFile) {
    *bytes = s->oggBytes, *size = s->oggSize;
    return s->oggBytes && s->oggSize;
  }
  const char* path = s->resolvedPath ? s->resolvedPath : s->fileName;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bool ok = n > 0 && size_t(n) <= OGG_MAX_DECODED_BYTES;
  if (ok) {
    file->resize(size_t(n));
    ok = std::fread(file->data(), 1, file->size(), f) == file->size();
  }
  std::fclose(f);
  *bytes = file->data(), *size = file->size();
  return ok;
}

ALuint MakeBuffer(const OggPcm& pcm) {
  ALuint buffer = 0;
  Audio_TakeError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
               ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) {
    dbg_csol.Output("OpenAL error: %d (DecompressOgg)\n", e);
    if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

}  // namespace

// One whole-stream decode on a worker thread. The worker only touches the
// job; the main thread reads the result once the thread has ended.
struct OggDecodeJob {
  std::vector<uint8_t> file;  // the bytes when they came from a file
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  OggPcm pcm;
  bool ok = false;
  CThread thread;
};

static void DecodeRoutine(CThread* thread) {
  auto* job = static_cast<OggDecodeJob*>(thread->Data());
  job->ok = Ogg_Decode(job->bytes, job->size, &job->pcm);
}

bool Ogg_ReadInfo(const uint8_t* bytes, size_t size, int32_t* rate, int32_t* channels, int64_t* samples) {
  OggReader r(bytes, size);
  if (!r.Open()) return false;
  const vorbis_info* info = ov_info(r.File(), -1);
  if (!info || info->channels < 1 || info->rate < 1) return false;
  const ogg_int64_t total = ov_pcm_total(r.File(), -1);
  *rate = int32_t(info->rate), *channels = info->channels, *samples = total > 0 ? total : 0;
  return true;
}

bool Ogg_Decode(const uint8_t* bytes, size_t size, OggPcm* out) {
  OggReader r(bytes, size);
  if (!r.Open()) return false;
  const vorbis_info* info = ov_info(r.File(), -1);
  if (!info || info->channels < 1 || info->rate < 1) return false;
  const int inChannels = info->channels;
  out->channels = inChannels > 2 ? 2 : inChannels;
  out->rate = int32_t(info->rate);
  out->samples.clear();
  // The stated length only sizes the first allocation, and only when it is
  // sane; the data decides the end.
  const ogg_int64_t total = ov_pcm_total(r.File(), -1);
  if (total > 0 && uint64_t(total) * uint64_t(out->channels) * 2 <= OGG_MAX_DECODED_BYTES)
    out->samples.reserve(size_t(total) * size_t(out->channels));
  int16_t chunk[4096];
  int section = 0;
  for (;;) {
    const long got = ov_read(r.File(), reinterpret_cast<char*>(chunk), int(sizeof chunk), &section);
    if (got == OV_HOLE) continue;
    if (got < 0) return false;
    if (got == 0) break;
    const size_t frames = size_t(got) / (sizeof(int16_t) * size_t(inChannels));
    if ((out->samples.size() + frames * size_t(out->channels)) * sizeof(int16_t) > OGG_MAX_DECODED_BYTES) return false;
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < out->channels; ++c) out->samples.push_back(chunk[f * size_t(inChannels) + size_t(c)]);
  }
  return !out->samples.empty();
}

ALuint DecompressOgg(const uint8_t* bytes, size_t size) {
  OggPcm pcm;
  if (!Ogg_Decode(bytes, size, &pcm)) {
    dbg_csol.Output("DecompressOgg: the Ogg Vorbis data cannot be decoded\n");
    return 0;
  }
  return MakeBuffer(pcm);
}

// ---- The player ---------------------------------------------------------------

void COggAudio::Init(int, int channels) { m_channels.assign(size_t(channels > 0 ? channels : 0), OggChannel{}); }

void COggAudio::Shutdown() {
  for (size_t i = 0; i < m_channels.size(); ++i)
    if (m_channels[i].inUse) StopSound(int(i));
  m_channels.clear();
  for (auto& [sound, job] : m_jobs) job->thread.Join();
  m_jobs.clear();
}

OggChannel* COggAudio::FindChannel(int source) {
  return source >= 0 && size_t(source) < m_channels.size() ? &m_channels[size_t(source)] : nullptr;
}

bool COggAudio::ReadSoundInfo(AudioSound* s) {
  std::vector<uint8_t> file;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!s || !SoundBytes(s, &file, &bytes, &size)) return false;
  int32_t rate = 0, channels = 0;
  int64_t samples = 0;
  if (!Ogg_ReadInfo(bytes, size, &rate, &channels, &samples)) return false;
  s->sampleRate = rate, s->channels = channels, s->samples = samples;
  s->length = float(double(samples) / double(rate));
  return true;
}

bool COggAudio::PlaySound(int source, AudioSound* s, bool loop, float offset, int) {
  OggChannel* ch = FindChannel(source);
  if (!ch || !s || !Audio_Sources) return false;
  if (!s->streamBuffer && !Decoding(s)) {
    auto job = std::make_unique<OggDecodeJob>();
    if (!SoundBytes(s, &job->file, &job->bytes, &job->size)) {
      dbg_csol.Output("Ogg: cannot read \"%s\"\n", s->fileName ? s->fileName : "");
      return false;
    }
    if (!job->thread.Start(DecodeRoutine, job.get())) DecodeRoutine(&job->thread);  // no thread: decode here
    m_jobs[s] = std::move(job);
  }
  alSourceStop(Audio_Sources[source]);
  ch->inUse = true, ch->loop = loop, ch->sound = s, ch->startTime = offset;
  ch->waiting = true, ch->paused = false;
  FinishJobs();
  if (ch->waiting && s->streamBuffer) Start(source);
  return ch->inUse;
}

void COggAudio::Start(int source) {
  OggChannel* ch = FindChannel(source);
  const ALuint src = Audio_Sources[source];
  ch->waiting = false;
  alSourcei(src, AL_BUFFER, ALint(ch->sound->streamBuffer));
  alSourcei(src, AL_LOOPING, ch->loop ? 1 : 0);
  if (ch->startTime > 0) alSourcef(src, AL_SEC_OFFSET, ch->startTime);
  alSourcePlay(src);
  if (ch->paused) alSourcePause(src);
}

// Takes the results of the workers that have ended: the buffer goes to the
// sound, the channels waiting for it start (or close when it failed).
void COggAudio::FinishJobs() {
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    OggDecodeJob& job = *it->second;
    if (job.thread.IsRunning()) {
      ++it;
      continue;
    }
    job.thread.Join();
    auto* s = const_cast<AudioSound*>(it->first);
    if (job.ok) s->streamBuffer = MakeBuffer(job.pcm);
    if (s->streamBuffer) {
      s->sampleRate = job.pcm.rate, s->channels = job.pcm.channels;
      s->samples = int64_t(job.pcm.samples.size() / size_t(job.pcm.channels));
      s->length = float(double(s->samples) / double(job.pcm.rate));
    } else {
      dbg_csol.Output("Ogg: cannot decode \"%s\"\n", s->fileName ? s->fileName : "");
    }
    for (size_t i = 0; i < m_channels.size(); ++i) {
      OggChannel& ch = m_channels[i];
      if (!ch.inUse || !ch.waiting || ch.sound != s) continue;
      if (s->streamBuffer)
        Start(int(i));
      else
        ch = OggChannel{};
    }
    it = m_jobs.erase(it);
  }
}

void COggAudio::ForgetSound(AudioSound* s) {
  auto it = m_jobs.find(s);
  if (it != m_jobs.end()) {
    it->second->thread.Join();
    m_jobs.erase(it);
  }
  for (OggChannel& ch : m_channels)
    if (ch.sound == s) ch = OggChannel{};
}

void COggAudio::StopSound(int source) {
  OggChannel* ch = FindChannel(source);
  if (!ch || !Audio_Sources) return;
  alSourceStop(Audio_Sources[source]);
  alSourcei(Audio_Sources[source], AL_BUFFER, 0);
  *ch = OggChannel{};
}

void COggAudio::PauseSound(int source) {
  OggChannel* ch = FindChannel(source);
  if (!ch || !Audio_Sources) return;
  if (ch->waiting) {
    ch->paused = true;
    return;
  }
  alSourcePause(Audio_Sources[source]);
}

void COggAudio::ResumeSound(int source) {
  OggChannel* ch = FindChannel(source);
  if (!ch || !Audio_Sources) return;
  if (ch->waiting) {
    ch->paused = false;
    return;
  }
  ALint state = 0;
  alGetSourcei(Audio_Sources[source], AL_SOURCE_STATE, &state);
  if (state == AL_PAUSED) alSourcePlay(Audio_Sources[source]);
}

void COggAudio::SetTrackPosition(int source, float seconds) {
  OggChannel* ch = FindChannel(source);
  if (!ch || !ch->inUse || !Audio_Sources) return;
  if (ch->waiting) {
    ch->startTime = seconds;
    return;
  }
  alSourcef(Audio_Sources[source], AL_SEC_OFFSET, seconds);
}

float COggAudio::GetPosition(int source) {
  OggChannel* ch = FindChannel(source);
  if (!ch || !ch->inUse || !Audio_Sources) return 0.0f;
  if (ch->waiting) return ch->startTime;
  ALfloat at = 0;
  alGetSourcef(Audio_Sources[source], AL_SEC_OFFSET, &at);
  return at;
}

void COggAudio::Update() {
  FinishJobs();
  for (int i = 0; i < Audio_Voices.GetLength(); ++i) {
    AudioVoice* v = Audio_Voices.Get(i);
    if (!v || !v->active || !v->streamed) continue;
    OggChannel* ch = FindChannel(v->source);
    if (ch && ch->inUse && !ch->loop && !ch->waiting) {
      ALint state = AL_STOPPED;
      alGetSourcei(Audio_Sources[v->source], AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) StopSound(v->source);
    }
    if (!ch || !ch->inUse) AudioVoice_Release(v);
  }
}

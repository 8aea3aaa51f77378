// Sync groups: members decoded on one thread, mixed into one source.
#include "Sound/Audio_OggSync.h"

#include <pthread.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Session/Session_CommandLine.h"
#include "IO/LoadSave.h"
#include "Base/Base_String.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Sound.h"

namespace {

void SyncThread(CThread* thread) {
  pthread_setname_np(pthread_self(), "vx ogg sync");
  static_cast<OggSyncGroup*>(thread->Data())->Run();
}

// A member below this gain is not decoded at all. UpdateStreams seeks it to the group's position
// once it is audible again.
constexpr float SILENT_GAIN = 0.01f;

// Main-thread facts of a member for the overlay, taken when it was added.
struct MemberInfo {
  std::string name;
  int32_t channels = 1, rate = 44100;
  int64_t frames = 0;
};

constexpr int64_t TIMING_SPAN_US = 2000000;
// The function-local static is built on first use, and the language makes that safe even when two
// threads arrive together.
Mutex& TimingLock() {
  static Mutex m("OggTiming");
  return m;
}
// The sound area lives as long as the process. The timing records are shared
// with the sync threads (under TimingLock) and the switch is an atomic they
// read, so this record is never assigned afresh.
struct Kept {
  std::vector<std::vector<MemberInfo>> memberInfo;  // by sync-group index
  std::vector<OggTimingRecord> timing;  // oldest first, under TimingLock
  std::atomic<bool> timingOn{false};
};
Kept kept;

// Times a step of a sync thread into a record of that colour.
class Timed {
 public:
  // A start of 0 means timing was off when the step began, and the destructor then records
  // nothing, even if timing was switched on meanwhile.
  explicit Timed(uint32_t colour)
      : m_colour(colour), m_start(kept.timingOn.load(std::memory_order_relaxed) ? Timing_Time() : 0) {}
  ~Timed() {
    if (m_start) OggTiming_Add(m_colour, m_start, Timing_Time());
  }

 private:
  uint32_t m_colour;
  int64_t m_start;
};

}  // namespace

void OggTiming_Add(uint32_t colour, int64_t start, int64_t end) {
  if (!kept.timingOn.load(std::memory_order_relaxed)) return;
  OggLock l(TimingLock());
  // Old records go as new ones come, so the list stays small without a reader.
  size_t old = 0;
  while (old < kept.timing.size() && kept.timing[old].end < end - TIMING_SPAN_US) ++old;
  // With an end of 5000000, the leading records that ended before 3000000 are removed. The scan
  // stops at the first newer one.
  kept.timing.erase(kept.timing.begin(), kept.timing.begin() + long(old));
  kept.timing.push_back({colour, start, end});
}

// Drops the old records and returns a copy of the rest, newest first, which the caller can read
// without holding the lock.
std::vector<OggTimingRecord> OggTiming_Prune(int64_t now) {
  OggLock l(TimingLock());
  size_t old = 0;
  while (old < kept.timing.size() && kept.timing[old].end < now - TIMING_SPAN_US) ++old;
  kept.timing.erase(kept.timing.begin(), kept.timing.begin() + long(old));
  return std::vector<OggTimingRecord>(kept.timing.rbegin(), kept.timing.rend());
}

// Adds samples onto what the mix already holds, while the gain moves in a straight line. From 0 to
// 1 over 8 bytes, the four samples get 0, 0.25, 0.5 and 0.75; the end value itself is left to the
// next chunk. With 0 bytes the loop does not run, so nothing is divided by zero.
void OggSync_MixSamples(int16_t* mix, const int16_t* samples, int bytes, float from, float to) {
  const int n = bytes / 2;
  for (int i = 0; i < n; ++i) {
    const float gain = float(double(from) + (double(to) - double(from)) * double(i) / double(n));
    const float sum = gain * float(samples[i]) + float(mix[i]);
    int32_t v = int32_t(sum);  // toward zero
    // Clamping happens after each member rather than at the end: 30000 added to 10000 is held at
    // 32767 before the next member is mixed in.
    if (v > 32767) v = 32767;
    if (v < -32767) v = -32767;
    mix[i] = int16_t(v);
  }
}

OggSyncGroup::OggSyncGroup() = default;
OggSyncGroup::~OggSyncGroup() { Shutdown(); }

bool OggSyncGroup::Create(int32_t groupIndex, int32_t n, bool loop) {
  members = std::make_unique<SOggChannel[]>(size_t(n));
  memberCount = n;
  index = groupIndex;
  m_loop = loop;
  m_handles.assign(size_t(n), -1);
  m_rates.assign(size_t(n), 44100);
  m_gains.assign(size_t(n), 1.0f);
  m_mix = static_cast<uint8_t*>(MEM_ALLOC(2 * OGG_HALF_BYTES));
  m_mixHalf[0] = m_mix, m_mixHalf[1] = m_mix + OGG_HALF_BYTES;
  alGenSources(1, &m_source);
  // The source stays silent until Restart has queued its first buffers and raises the gain to 1.
  alSourcef(m_source, AL_GAIN, 0.0f);
  alGenBuffers(2, m_buffers);
  m_currentMix = 0;
  // Members get no source of their own, since their samples are heard only through m_source.
  for (int32_t i = 0; i < n; ++i) members[i].Init(0, -1);
  m_lock = std::make_unique<Mutex>("OggMutex");
  m_active = true;
  if (!m_thread.Start(SyncThread, this)) {
    dbg_csol.Output("Error %d creating ogg thread\n", int(m_thread.LastError()));
    Destroy();
    return false;
  }
  return true;
}

void OggSyncGroup::Destroy() {
  m_lock.reset();
  members.reset();
  memberCount = 0;
  MemoryManager_Free(m_mix);
  m_mix = nullptr;
  if (m_source) {
    alSourceStop(m_source);
    alDeleteSources(1, &m_source);
  }
  // The source goes first, because OpenAL refuses to delete a buffer that is still queued on one.
  alDeleteBuffers(2, m_buffers);
  m_source = 0;
  m_buffers[0] = m_buffers[1] = 0;
  m_active = false;
  m_playing = false;
}

void OggSyncGroup::Shutdown() {
  if (!m_active) return;
  {
    OggLock l(*m_lock);
    m_quit = true;
  }
  // Joined without the lock, which the thread needs to see m_quit. Text logged in its last turn is
  // printed afterwards, before Destroy frees the lock.
  m_thread.Join();
  {
    OggLock l(*m_lock);
    if (m_logPending) dbg_csol.Output("%s", m_log);
    m_log[0] = 0;
    m_logPending = false;
  }
  Destroy();
}

void OggSyncGroup::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Ogg_AppendLog(m_log, &m_logPending, *m_lock, format, args);
  va_end(args);
}

// ---- Main thread ------------------------------------------------------------------------

void OggSyncGroup::AddSound(int32_t handle, const AudioSound* sound) {
  if (!m_active || !sound) return;
  // The count keeps rising for sounds that are turned away, so code that walks the members limits
  // it to memberCount.
  const int32_t m = added++;
  if (m >= memberCount) {
    dbg_csol.Output("Too many sounds added to sync group, not adding this one.\n");
    return;
  }
  auto* s = const_cast<AudioSound*>(sound);
  // A rate below 1 means the sound's header has not been read yet. Reading it fills in the record,
  // hence the const_cast.
  if (s->sampleRate < 1) Ogg_Engine->audio->ReadSoundInfo(s);
  m_handles[size_t(m)] = handle;
  m_rates[size_t(m)] = s->sampleRate > 0 ? s->sampleRate : 44100;
  if (size_t(index) >= kept.memberInfo.size()) kept.memberInfo.resize(size_t(index) + 1);
  auto& info = kept.memberInfo[size_t(index)];
  if (info.size() < size_t(memberCount)) info.resize(size_t(memberCount));
  info[size_t(m)] = MemberInfo{s->fileName ? s->fileName : "NULL", s->channels, m_rates[size_t(m)], s->samples};
  // Only the fields the thread also reads are written under the lock; reading the sound's info
  // above may take a while and does not hold the thread up.
  OggLock l(*m_lock);
  SOggChannel& c = members[m];
  c.posted.From(s);
  c.postedSound = s;
  c.inUse = true;
  c.bufferCounter.store(0, std::memory_order_relaxed);
  // Run clears this without acting on it. The member is first heard when Play makes the thread
  // restart the group.
  c.command = OGG_PLAY;
  c.postedTime = 0.0f;
  c.gain = s->gain;
}

// Takes a pointer to one of the request flags and raises it. Run reads and clears the four flags
// together, so repeating a request before its next turn has no further effect.
void OggSyncGroup::Request(bool OggSyncGroup::*request) {
  if (!m_active) return;
  OggLock l(*m_lock);
  this->*request = true;
}

void OggSyncGroup::Play() {
  if (added <= 0) return;
  Request(&OggSyncGroup::m_playRequest);
  // The flag follows the request at once, before the thread has started anything, and stays false
  // for an inactive group.
  m_playing = m_active;
}
void OggSyncGroup::Stop() {
  Request(&OggSyncGroup::m_stopRequest);
  m_playing = false;
}
void OggSyncGroup::Pause() { Request(&OggSyncGroup::m_pauseRequest); }
void OggSyncGroup::Resume() { Request(&OggSyncGroup::m_resumeRequest); }

void OggSyncGroup::PublishGains() {
  if (!m_active) return;
  // Limited to the members that exist, since added also counts rejected sounds. A member whose
  // sound is gone keeps its last gain.
  const int32_t n = added < memberCount ? added : memberCount;
  OggLock l(*m_lock);
  for (int32_t i = 0; i < n; ++i)
    if (const AudioSound* s = m_handles[size_t(i)] >= 0 ? Audio_GetSound(m_handles[size_t(i)]) : nullptr)
      members[i].gain = s->gain;
}

// Gives seconds at the first member's rate: a published count plus offset of 66150 frames at 44100
// is 1.5. An inactive group gives -1.
float OggSyncGroup::TrackPos() {
  if (!m_active) return -1.0f;
  ALint offset = 0;
  alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
  const int32_t rate = added > 0 ? m_rates[0] : 44100;
  return float(double(published.load(std::memory_order_acquire) + offset) / double(rate));
}

// Tells whether a member still refers to memory in the range from begin up to, but not including,
// end. Both records count: posted may be waiting while the thread still decodes from current.
bool OggSyncGroup::UsesBytes(const uint8_t* begin, const uint8_t* end) {
  if (!m_active) return false;
  auto inside = [&](const uint8_t* p) { return p && p >= begin && p < end; };
  OggLock l(*m_lock);
  for (int32_t i = 0; i < memberCount; ++i)
    if (inside(members[i].posted.bytes) || inside(members[i].current.bytes)) return true;
  return false;
}

int32_t OggSyncGroup::DebugQueued(float* marker) {
  ALint queued = 0, offset = 0;
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
  const bool known = size_t(index) < kept.memberInfo.size() && !kept.memberInfo[size_t(index)].empty();
  // The marker is the play offset in bytes as a percentage of 65536. An offset of 8192 stereo
  // frames is 32768 bytes and gives 50.
  const int32_t channels = added > 0 && known ? kept.memberInfo[size_t(index)][0].channels : 1;
  *marker = float(double(offset) * 100.0 * 2.0 * channels / 65536.0);
  return queued;
}

void OggSyncGroup::DebugLines(std::vector<std::string>* lines, std::vector<uint32_t>* colours) {
  char text[1200];
  auto add = [&](uint32_t colour) {
    lines->push_back(text);
    if (colours) colours->push_back(colour);
  };
  std::snprintf(text, sizeof text, "Audio Sync Debug %d, %d channels, %d fails", index, added, fails.load());
  add(0xffffffffu);
  ALint queued = 0, state = AL_INITIAL;
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  std::snprintf(text, sizeof text, "%d buffers queued", queued);
  add(0xffffffffu);
  const auto& info =
      size_t(index) < kept.memberInfo.size() ? kept.memberInfo[size_t(index)] : std::vector<MemberInfo>{};
  const int32_t n = added < memberCount ? added : memberCount;
  const int64_t at = position.load(std::memory_order_relaxed);
  // Both limits are needed, as added may exceed the members and the info list may be shorter or
  // empty.
  for (int32_t i = 0; i < n && size_t(i) < info.size(); ++i) {
    const MemberInfo& m = info[size_t(i)];
    const AudioSound* s = m_handles[size_t(i)] >= 0 ? Audio_GetSound(m_handles[size_t(i)]) : nullptr;
    const uint32_t byGain = s && s->gain > 0.01f ? 0xff00ff00u : 0xff0000ffu;
    // While the source plays, the colour shows whether the member is above the silence threshold;
    // the other states replace it with their own.
    uint32_t colour = byGain;
    int64_t frames = 0;
    switch (state) {
      case AL_INITIAL: colour = 0xff00ffffu; break;
      case AL_PLAYING: frames = m.frames; break;
      case AL_PAUSED: colour = 0xffff0000u, frames = m.frames; break;
      case AL_STOPPED: colour = 0xffff00ffu, frames = m.frames; break;
      default: break;
    }
    // An unknown length becomes a huge divisor, which avoids a division by zero and prints the
    // position unchanged.
    const int64_t total = m.frames > 0 ? m.frames : INT64_MAX;
    std::snprintf(text, sizeof text, "Channel %d : %s : %" PRId64 " bytes %d channels %d hz synclen %" PRId64 " (%" PRId64 ")",
                  i, m.name.c_str(), frames, m.channels, m.rate, m.frames, at % total);
    add(colour);
  }
}

// ---- The thread ---------------------------------------------------------------------------

void OggSyncGroup::DropMember(SOggChannel& m) {
  // A closed member has no open decoder to clear.
  if (m.state != OGG_CLOSED) ov_clear(&m.vf);
  m.state = OGG_CLOSED;
  m.info = nullptr;
  m.bufferCounter.store(0, std::memory_order_relaxed);
  // Taken only for the flag, which AddSound sets from the main thread. The decoder fields are used
  // by this thread alone while it runs.
  OggLock l(*m_lock);
  m.inUse = false;
}

// Decodes one chunk of a member and adds it to the current mix half. It returns 0 at the end of
// the stream or on an error, and the callers drop the member in both cases.
long OggSyncGroup::MixChunk(SOggChannel& m, float gain, bool loop) {
  uint8_t* half = m.ownHalf[m.ownCurrent];
  int readError = 0, seekError = 0;
  const long decoded = m.DecodeHalf(half, loop, &readError, &seekError);
  if (seekError) Log("ov_raw_seek error %d\n", seekError);
  if (decoded < 0) {
    Log("ov_read error: %d\n", readError);
    m.ownCurrent ^= 1;
    return 0;
  }
  if (decoded == 0) {
    m.ownCurrent ^= 1;
    return 0;
  }
  OggSync_MixSamples(reinterpret_cast<int16_t*>(m_mixHalf[m_currentMix]), reinterpret_cast<const int16_t*>(half),
                     int(decoded), m.mixedGain, gain);
  // The next chunk starts its ramp here. A change from 1.0 to 0.5 fades across this chunk and then
  // holds at 0.5, which avoids a click.
  m.mixedGain = gain;
  m.ownCurrent ^= 1;
  return decoded;
}

void OggSyncGroup::OpenStreams(int count, bool loop, int32_t startMs) {
  Timed t(0xffff0000u);
  for (int i = 0; i < count; ++i) {
    SOggChannel& m = members[i];
    const float gain = m_gains[size_t(i)];
    // Starting from the target gain makes the first chunk play at full level instead of fading in
    // from an old value.
    m.mixedGain = gain;
    int error = 0;
    if (!m.current.path[0] && !m.current.bytes) continue;
    if (!m.Open(&error)) continue;
    m.state = loop ? OGG_LOOPING : OGG_OPEN;
    m.bufferCounter.store(0, std::memory_order_relaxed);
    m.totalFrames = ov_pcm_total(&m.vf, -1);
    // A silent member is opened but adds no first chunk, so it is ready when its gain rises later.
    if (gain < SILENT_GAIN) {
      m.ownCurrent = 0;
      continue;
    }
    if (startMs > 0) ov_time_seek(&m.vf, startMs);
    m.ownCurrent = 0;
    if (MixChunk(m, gain, loop) == 0) DropMember(m);
  }
}

void OggSyncGroup::UpdateStreams(int count, int chunks, bool loop) {
  // Every member is placed by this one position, which the callers move between calls. It is read
  // once, so it fits a single chunk per call, which is what both callers ask for.
  const int64_t at = position.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    SOggChannel& m = members[i];
    bool inUse;
    {
      OggLock l(*m_lock);
      inUse = m.inUse;
    }
    // A skipped member's decoder stands still while the position moves on, and the seek below
    // makes up for that.
    if (m_gains[size_t(i)] < SILENT_GAIN || !inUse) continue;
    if (m.state == OGG_CLOSED) {
      // Added but never opened: the decoder has nothing to read.
      Log("ov_read error: %d\n", OV_EINVAL);
      DropMember(m);
      continue;
    }
    // A stream of unknown or zero length cannot be placed by the position.
    const int64_t expected = m.totalFrames > 0 ? at % m.totalFrames : -1;
    for (int c = 0; c < chunks; ++c) {
      m.bufferCounter.fetch_add(1, std::memory_order_relaxed);
      // A member that has been decoded without a break is already there, so the costly seek
      // happens only after a silence or a drift.
      if (expected >= 0 && ov_pcm_tell(&m.vf) != expected) {
        Timed t(0xff0000ffu);
        ov_pcm_seek(&m.vf, expected);
      }
      Timed t(0xff00ff00u);
      if (MixChunk(m, m_gains[size_t(i)], loop) == 0) m.state = OGG_EXHAUSTED;
    }
    if (m.state == OGG_EXHAUSTED) DropMember(m);
  }
}

// The whole half is handed over however little was decoded. The rest is silence because the half
// was cleared before mixing.
void OggSyncGroup::Load(ALuint buffer, int half) {
  alBufferData(buffer, m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_mixHalf[half], OGG_HALF_BYTES,
               m_rate);
}

// A start: every member from frame 0. A start while playing first takes back
// the buffers still queued, so none is queued twice.
void OggSyncGroup::Restart(int count) {
  alSourceStop(m_source);
  // Stopping first marks the queued buffers as processed, and only processed buffers can be
  // unqueued.
  Ogg_UnqueueAll(m_source);
  // Mixing adds to what is there, so both halves must start at zero or old sound would leak into
  // the new start.
  std::memset(m_mix, 0, 2 * OGG_HALF_BYTES);
  position.store(0, std::memory_order_relaxed);
  published.store(0, std::memory_order_release);
  for (int32_t i = 0; i < memberCount; ++i)
    if (members[i].state != OGG_CLOSED) {
      ov_clear(&members[i].vf);
      members[i].state = OGG_CLOSED;
      members[i].info = nullptr;
    }
  m_currentMix = 0;
  OpenStreams(count, true, 0);
  const SOggChannel* format = nullptr;
  // The first open member sets the format of the whole mix. Samples are added one to one without
  // conversion, so the members are expected to share rate and channel count.
  for (int i = 0; i < count && !format; ++i)
    if (members[i].info) format = &members[i];
  if (!format) {
    Log("sync group %d: no member could be opened\n", index);
    return;
  }
  m_channels = format->info->channels == 1 ? 1 : 2;
  m_rate = int32_t(format->info->rate);
  // A sample takes two bytes, so a half of 65536 bytes would hold 32768 mono or 16384 stereo
  // frames.
  m_chunkFrames = OGG_HALF_BYTES / (2 * m_channels);
  Load(m_buffers[0], 0);
  m_currentMix = 1;
  // OpenStreams has already used up the first chunk. Moving the position before the second one
  // makes it match where the decoders stand, so they are not sought back.
  position.fetch_add(m_chunkFrames, std::memory_order_relaxed);
  published.store(position.load(std::memory_order_relaxed), std::memory_order_release);
  UpdateStreams(count, 1, m_loop);
  Load(m_buffers[1], 1);
  position.fetch_add(m_chunkFrames, std::memory_order_relaxed);
  alSourceQueueBuffers(m_source, 2, m_buffers);
  published.store(position.load(std::memory_order_relaxed), std::memory_order_release);
  alSourcePlay(m_source);
  alSourcef(m_source, AL_GAIN, 1.0f);
  // The first buffer to finish is the one filled from half 0, so refilling goes on from there.
  m_currentMix = 0;
}

void OggSyncGroup::Refill(int count) {
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(m_source, 1, &b);
    // The position itself moves only after the mix, because UpdateStreams reads it as the first
    // frame of the chunk being made.
    const int64_t next = position.load(std::memory_order_relaxed) + m_chunkFrames;
    published.store(next, std::memory_order_release);
    // When no member adds anything, this silent half is still queued, which keeps the source and
    // the shared position running.
    std::memset(m_mixHalf[m_currentMix], 0, OGG_HALF_BYTES);
    UpdateStreams(count, 1, m_loop);
    Load(b, m_currentMix);
    m_currentMix ^= 1;
    position.store(next, std::memory_order_relaxed);
    alSourceQueueBuffers(m_source, 1, &b);
  }
}

void OggSyncGroup::Run() {
  // The number of leading member slots to mix, or 0 before a start and after a stop.
  int inPlay = 0;
  for (;;) {
    const int64_t start = Timing_Time();
    bool quit, play, stop, pause, resume;
    if (Ogg_HoldWorkers.load(std::memory_order_acquire)) {
      {
        OggLock l(*m_lock);
        quit = m_quit;
      }
      if (quit) break;
      CThread::Sleep(1);
      continue;
    }
    {
      OggLock l(*m_lock);
      quit = m_quit;
      play = m_playRequest, stop = m_stopRequest, pause = m_pauseRequest, resume = m_resumeRequest;
      m_playRequest = m_stopRequest = m_pauseRequest = m_resumeRequest = false;
      for (int32_t i = 0; i < memberCount; ++i) {
        SOggChannel& m = members[i];
        // A member's record is renewed only when a different sound was posted.
        if (m.currentSound != m.postedSound) {
          m.current = m.posted;
          m.currentSound = m.postedSound;
        }
        m.command = 0;
        // Gains are copied once per turn, so each chunk ramps to a fixed target even if
        // PublishGains runs meanwhile.
        m_gains[size_t(i)] = m.gain;
      }
    }
    if (quit) break;
    ALint state = AL_INITIAL;
    if (play) {
      int count = 0;
      for (int32_t i = 0; i < memberCount; ++i)
        if (members[i].currentSound) count = i + 1;
      Restart(count);
      inPlay = count;
    }
    // Read after a possible start, so a group started in this turn already counts as playing.
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    bool restart = false;
    // Handled after play, so when both were requested in one turn the group ends up stopped.
    if (stop) {
      alSourceStop(m_source);
      Ogg_UnqueueAll(m_source);
      inPlay = 0;
    } else if (inPlay > 0 && state == AL_STOPPED) {
      restart = true;  // the source ran dry
    }
    // A paused source is left alone. One that ran dry is refilled before it is played again, so
    // that it has something to play.
    if (state == AL_PLAYING || restart) Refill(inPlay);
    if (restart) {
      alSourcePlay(m_source);
      fails.fetch_add(1, std::memory_order_relaxed);
    }
    // Both tests use the same state, so of a pause and a resume asked for in one turn only one
    // takes effect: a playing group pauses and a paused one resumes.
    if (pause && state == AL_PLAYING) alSourcePause(m_source);
    if (resume && state == AL_PAUSED) alSourcePlay(m_source);
    turns.fetch_add(1, std::memory_order_release);
    const int elapsed = int(double(Timing_Time() - start) * 0.001);
    if (OGG_TURN_MS - elapsed > 0) {
      // The sleep is timed as well, so the overlay's records show idle time next to decoding and
      // seeking.
      Timed t(0xff7f004fu);
      CThread::Sleep(OGG_TURN_MS - elapsed);
    }
  }
  alSourceStop(m_source);
  for (int32_t i = 0; i < memberCount; ++i)
    if (members[i].state != OGG_CLOSED) {
      ov_clear(&members[i].vf);
      members[i].state = OGG_CLOSED;
      members[i].bufferCounter.store(0, std::memory_order_relaxed);
    }
  OggLock l(*m_lock);
  for (int32_t i = 0; i < memberCount; ++i) members[i].inUse = false;
}

// ---- The player's list of sync groups ------------------------------------------------------

int COggAudio::CreateSyncGroup(bool loop) {
  // The first free slot is reused: if group 1 of 0, 1 and 2 was destroyed, the next one gets index
  // 1.
  size_t slot = 0;
  while (slot < m_sync.size() && m_sync[slot]) ++slot;
  if (slot == m_sync.size()) m_sync.emplace_back();
  m_sync[slot] = std::make_unique<OggSyncGroup>();
  // Each group gets the channels one thread would serve, so 128 channels on 4 threads give 32.
  // Without threads, or when the quotient is 0, it is 32 too.
  const int per = m_threads > 0 ? m_channels / m_threads : 32;
  m_sync[slot]->Create(int32_t(slot), per > 0 ? per : 32, loop);
  // A reused index must not show the members of the group that had it before.
  if (slot < kept.memberInfo.size()) kept.memberInfo[slot].clear();
  return int(slot);
}

// A bad index and an emptied slot both give null, which the callers take as nothing to do.
OggSyncGroup* COggAudio::SyncGroup(int index) {
  return index >= 0 && size_t(index) < m_sync.size() ? m_sync[size_t(index)].get() : nullptr;
}

void COggAudio::DestroySyncGroup(int index) {
  OggSyncGroup* g = SyncGroup(index);
  if (!g) return;
  g->Shutdown();
  // The slot is emptied but stays in the list, so the indices of the other groups remain valid.
  m_sync[size_t(index)].reset();
  if (size_t(index) < kept.memberInfo.size()) kept.memberInfo[size_t(index)].clear();
}

bool COggAudio::SyncGroupIsPlaying(int index) {
  OggSyncGroup* g = SyncGroup(index);
  return g && g->Playing();
}

float COggAudio::GetSyncGroupTrackPos(int index) {
  OggSyncGroup* g = SyncGroup(index);
  return g ? g->TrackPos() : -1.0f;
}

// ---- The audio system's operations -----------------------------------------------------------

int32_t Audio_CreateSyncGroup(bool looping) {
  const int32_t index = Ogg_Engine->audio->CreateSyncGroup(looping);
  Audio_CheckError("Audio_CreateSyncGroup");
  return index;
}

void Audio_DestroySyncGroup(int32_t index) { Ogg_Engine->audio->DestroySyncGroup(index); }

// Adds a sound to a group without starting it; Audio_StartSyncGroup does that. It returns -1 when
// the sound is refused, but 0 both on success and when its file is not found or the group does not
// exist.
int32_t Audio_PlayInSyncGroup(int32_t index, int32_t handle) {
  if (!Audio_On()) return -1;
  AudioSound* s = Audio_GetSound(handle);
  if (!s) {
    dbg_csol.Output("Error: no sound exists for soundid %d\n", handle);
    return -1;
  }
  if (!s->Streamed()) {
    dbg_csol.Output("Error: cannot play uncompressed sounds in a sync group\n");
    return -1;
  }
  if (!AudioGroup_IsLoaded(s->group)) {
    dbg_csol.Output("%s: Audio Group %d is not loaded\n", Audio_GetName(handle), s->group);
    return -1;
  }
  // The path is looked up once and kept on the sound, so adding it again skips the file check.
  if (s->streamedFromFile && !s->resolvedPath && s->fileName) {
    char path[OGG_PATH_BYTES];
    if (LoadSave_BundlePath(path, sizeof path, s->fileName) && LoadSave_BundleFileExists(s->fileName))
      s->resolvedPath = String_Duplicate(path);
  }
  if (s->streamedFromFile && !s->resolvedPath) {
    dbg_csol.Output("COggAudio::PlaySound- could not find audio file for sound %s\n", s->fileName ? s->fileName : "");
    return 0;
  }
  if (OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(index)) g->AddSound(handle, s);
  return 0;
}

void Audio_StartSyncGroup(int32_t index) {
  if (OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(index)) g->Play();
}
void Audio_StopSyncGroup(int32_t index) {
  if (OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(index)) g->Stop();
}
void Audio_PauseSyncGroup(int32_t index) {
  if (OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(index)) g->Pause();
}
void Audio_ResumeSyncGroup(int32_t index) {
  if (OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(index)) g->Resume();
}
float Audio_GetSyncGroupTrackPos(int32_t index) { return Ogg_Engine->audio->GetSyncGroupTrackPos(index); }
// Audio_On is asked first, so the engine is not touched while audio is off.
bool Audio_SyncGroupIsPlaying(int32_t index) { return Audio_On() && Ogg_Engine->audio->SyncGroupIsPlaying(index); }

void Audio_SetSyncGroupDebug(int32_t index) {
  DebugOverlay_SetFlags(index == -1 ? 0 : 32);
  Ogg_Engine->audio->SetSyncDebugGroup(index);
  kept.timingOn = index != -1;
  // With this value as the present, records of any real time count as old, so the list is emptied.
  // The switch goes off first so that later steps add no more.
  if (index == -1) OggTiming_Prune(INT64_MAX);
}

void Audio_SyncDebugLines(std::vector<std::string>* lines) {
  // Cleared before the lookup, so the caller gets an empty list when no group is selected.
  lines->clear();
  if (OggSyncGroup* g = Ogg_Engine->audio->SyncGroup(Ogg_Engine->audio->SyncDebugGroup())) g->DebugLines(lines);
}

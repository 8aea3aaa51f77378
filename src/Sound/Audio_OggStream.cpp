// The channel groups of the streamed-Ogg player: posting commands (main
// thread) and the worker loop that decodes into two buffers per channel.
#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_Own.h"

namespace {

// The new thread starts here with the group that Create passed to Start. When Run returns the
// thread ends, which is what the Join in Shutdown waits for.
void GroupThread(CThread* thread) {
  pthread_setname_np(pthread_self(), "vx ogg group");
  static_cast<OggChannelGroup*>(thread->Data())->Run();
}

// Without stream info, or with a channel count other than one, the format falls back to 16-bit
// stereo.
ALenum Format(const SOggChannel& c) { return c.info && c.info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

OggChannelGroup::OggChannelGroup() = default;
OggChannelGroup::~OggChannelGroup() { Shutdown(); }

bool OggChannelGroup::Create(int32_t group, int32_t stride, int32_t n) {
  channels = std::make_unique<SOggChannel[]>(size_t(n));
  count = n;
  log[0] = 0;
  logPending = false;
  quit = false;
  first = group;
  // Both halves live in one allocation, so Destroy frees scratch alone and only clears the two
  // pointers into it.
  scratch = static_cast<uint8_t*>(MEM_ALLOC(2 * OGG_HALF_BYTES));
  halves[0] = scratch, halves[1] = scratch + OGG_HALF_BYTES;
  currentHalf = 0;
  for (int32_t s = 0; s < n; ++s) {
    // Slots are spread over the audio channels by stride: group 1 with stride 4 and n 3 owns
    // channels 1, 5 and 9. A channel past channelCount gets source 0.
    const int32_t c = group + s * stride;
    channels[s].Init(AudioOwn.sources && c < AudioOwn.channelCount ? AudioOwn.sources[c] : 0, c);
  }
  snapshot.assign(size_t(n), 0);
  // The lock, the channels and the snapshot must exist before the thread starts, because Run uses
  // them in its first turn.
  lock = std::make_unique<Mutex>("OggMutex");
  if (!thread.Start(GroupThread, this)) {
    dbg_csol.Output("Error %d creating ogg thread\n", int(thread.LastError()));
    Destroy();
    return false;
  }
  // Set only once the thread runs, so Shutdown returns early after a failed Create, which has
  // already released everything.
  active = true;
  return true;
}

// Call this only when no worker is running: it frees the channels, the scratch memory and the lock
// that Run uses.
void OggChannelGroup::Destroy() {
  channels.reset();
  count = 0;
  MemoryManager_Free(scratch);
  scratch = nullptr;
  halves[0] = halves[1] = nullptr;
  snapshot.clear();
  lock.reset();
  active = false;
}

void OggChannelGroup::Shutdown() {
  if (!active) return;
  {
    // The lock is let go before the Join, since the worker needs it to read quit and would
    // otherwise block for good. Flushing after the Join also catches the worker's last messages.
    OggLock l(*lock);
    quit = true;
  }
  thread.Join();
  FlushLog();
  Destroy();
}

void OggChannelGroup::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Ogg_AppendLog(log, &logPending, *lock, format, args);
  va_end(args);
}

void OggChannelGroup::FlushLog() {
  if (!lock) return;
  OggLock l(*lock);
  if (!logPending) return;
  dbg_csol.Output("(%d): ", first);
  dbg_csol.Output("%s", log);
  log[0] = 0;
  logPending = false;
}

// ---- Posting (main thread) ------------------------------------------------------------

void OggChannelGroup::PostPlay(int32_t slot, const AudioSound* sound, bool loop, float start) {
  SOggChannel& c = channels[slot];
  OggLock l(*lock);
  // Assigning, rather than adding a bit, replaces whatever still waits: a pending stop, seek or
  // pause is dropped in favour of this play.
  c.command = loop ? OGG_PLAY | OGG_LOOP : OGG_PLAY;
  if (start > 0) {
    c.command |= OGG_SEEK;
    c.postedTime = start;
  } else {
    c.postedTime = 0.0f;
  }
  c.posted.From(sound);
  c.postedSound = sound;
  c.inUse = true;
  c.bufferCounter.store(0, std::memory_order_relaxed);
  c.startTime = c.postedTime;
}

void OggChannelGroup::PostStop(int32_t slot) {
  SOggChannel& c = channels[slot];
  OggLock l(*lock);
  // This also discards a play that the worker has not taken yet. The channel stays in use until
  // the worker reaches EndStream.
  c.command = OGG_STOP;
}

void OggChannelGroup::PostSeek(int32_t slot, float seconds) {
  SOggChannel& c = channels[slot];
  OggLock l(*lock);
  if (c.command == OGG_STOP) return;  // the stop stands; a seek must not turn it into something else
  // The bit is added to what waits, so a seek posted right after a play makes that play start at
  // the new time.
  c.command |= OGG_SEEK;
  c.postedTime = seconds;
  c.startTime = seconds;
}

void OggChannelGroup::MarkPaused(int32_t slot, bool paused) {
  SOggChannel& c = channels[slot];
  OggLock l(*lock);
  // Only a play the worker has not yet picked up can be marked. After Run has cleared the command
  // this does nothing.
  if (!(c.command & OGG_PLAY)) return;
  if (paused)
    c.command |= OGG_PAUSED;
  else
    c.command &= uint8_t(~OGG_PAUSED);
}

// ---- The worker ------------------------------------------------------------------------

// The stream is over: the channel no longer reads its bytes and, unless a new
// play waits, is no longer in use.
void OggChannelGroup::EndStream(SOggChannel& c) {
  c.CloseStream();
  OggLock l(*lock);
  // A play may have been posted after this turn's snapshot was taken; its bit keeps the channel
  // reserved until the next turn starts it.
  if (!(c.command & OGG_PLAY)) c.inUse = false;
  c.current.bytes = nullptr;
  c.current.size = 0;
  c.current.path[0] = 0;
}

void OggChannelGroup::Run() {
  for (;;) {
    const int64_t start = Timing_Time();
    bool leave;
    // While the hold is on, no stream is touched, but quit is still read so that Shutdown can
    // finish.
    if (Ogg_HoldWorkers.load(std::memory_order_acquire)) {
      {
        OggLock l(*lock);
        leave = quit;
      }
      if (leave) break;
      CThread::Sleep(1);
      continue;
    }
    {
      // All commands are taken in one short locked pass and carried out afterwards without the
      // lock, so posting does not wait for decoding.
      OggLock l(*lock);
      leave = quit;
      for (int32_t s = 0; s < count; ++s) {
        SOggChannel& c = channels[s];
        snapshot[size_t(s)] = c.command;
        // The sound is copied only for a play; a lone seek goes on with the stream that is already
        // open.
        if (c.command & OGG_PLAY) {
          c.current = c.posted;
          c.currentSound = c.postedSound;
        }
        c.seekMs = int32_t(c.postedTime * 1000.0f);
        // Clearing the command under the same lock means that one posted during this turn is kept
        // for the next.
        c.command = 0;
      }
    }
    if (leave) break;
    for (int32_t s = 0; s < count; ++s) {
      SOggChannel& c = channels[s];
      const uint8_t cmd = snapshot[size_t(s)];
      if (cmd == 0 && c.state == OGG_CLOSED) continue;
      if (cmd & OGG_STOP) {
        EndStream(c);
        continue;
      }
      // A play on a busy channel replaces its stream, so the old one is closed before Open reuses
      // the decoder.
      if ((cmd & OGG_PLAY) && c.state != OGG_CLOSED) c.CloseStream();
      if (cmd & OGG_PLAY)
        StartStream(c, (cmd & OGG_LOOP) != 0, (cmd & OGG_SEEK) ? c.seekMs : 0, (cmd & OGG_PAUSED) != 0);
      else if (cmd & OGG_SEEK)
        SeekStream(c, c.seekMs);
      if (c.state != OGG_CLOSED) ServiceStream(c, c.state == OGG_LOOPING);
    }
    turns.fetch_add(1, std::memory_order_release);
    // The factor turns the clock's microseconds into whole milliseconds, so 3700 gives 3. A turn
    // that used up OGG_TURN_MS is followed by the next without a sleep.
    const int elapsed = int(double(Timing_Time() - start) * 0.001);
    if (OGG_TURN_MS - elapsed > 0) CThread::Sleep(OGG_TURN_MS - elapsed);
  }
  CloseAll();
}

void OggChannelGroup::CloseAll() {
  for (int32_t s = 0; s < count; ++s) EndStream(channels[s]);
  OggLock l(*lock);
  // EndStream keeps a channel in use when a play waits, but after the last turn no one would start
  // it, so the flags are cleared regardless.
  for (int32_t s = 0; s < count; ++s) channels[s].inUse = false;
}

void OggChannelGroup::StartStream(SOggChannel& c, bool loop, int32_t startMs, bool paused) {
  int error = 0;
  if (!c.Open(&error)) {
    if (c.current.path[0] && error == 0)
      Log("Could not open Ogg file %s\n", c.current.path);
    else if (c.current.path[0])
      Log("ov_open error %d\n", error);
    else
      Log("ov_open_callbacks error %d\n", error);
    EndStream(c);
    return;
  }
  c.state = loop ? OGG_LOOPING : OGG_OPEN;
  c.bufferCounter.store(0, std::memory_order_relaxed);
  alSourcei(c.source, AL_BUFFER, 0);
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) Log("AL Error %x detaching buffer", e);
  // Looping is left to the decoder. A source that loops its own queue would repeat the two buffers
  // and not report them as processed.
  alSourcei(c.source, AL_LOOPING, 0);
  if (ALenum e = Audio_TakeError(); e != AL_NO_ERROR) Log("AL Error %x set looping to false", e);
  if (startMs > 0) ov_time_seek(&c.vf, startMs);
  if (!QueueFirstBuffers(c, loop)) return;
  // Pausing has to follow the play in QueueFirstBuffers, as a source that is not playing ignores a
  // pause.
  if (paused) alSourcePause(c.source);
}

bool OggChannelGroup::QueueFirstBuffers(SOggChannel& c, bool loop) {
  currentHalf = 0;
  if (FillBuffer(c, c.buffers[0], loop) <= 0) {
    EndStream(c);
    return false;
  }
  // A sound that fits in the first buffer leaves nothing for the second, so only one is queued.
  const long second = FillBuffer(c, c.buffers[1], loop);
  alSourceQueueBuffers(c.source, second > 0 ? 2 : 1, c.buffers);
  alSourcePlay(c.source);
  return true;
}

// Returns the bytes decoded, or 0 at the end of the stream and after a read error, so callers
// treat both alike. The halves alternate on every path, and alBufferData copies the samples before
// the half is used again.
long OggChannelGroup::FillBuffer(SOggChannel& c, ALuint buffer, bool loop) {
  uint8_t* half = halves[currentHalf];
  int readError = 0, seekError = 0;
  const long decoded = c.DecodeHalf(half, loop, &readError, &seekError);
  if (seekError) Log("ov_raw_seek error %d\n", seekError);
  if (decoded < 0) {
    Log("ov_read error: %d\n", readError);
    currentHalf ^= 1;
    return 0;
  }
  if (decoded > 0) alBufferData(buffer, Format(c), half, ALsizei(decoded), ALsizei(c.info->rate));
  currentHalf ^= 1;
  return decoded;
}

void OggChannelGroup::ServiceStream(SOggChannel& c, bool loop) {
  ALint processed = 0;
  alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(c.source, 1, &b);
    c.bufferCounter.fetch_add(1, std::memory_order_relaxed);
    // A buffer that gets no data is not queued again. The source then plays out what is left, and
    // the stream is closed below only once it has stopped, so the tail is heard.
    if (FillBuffer(c, b, loop) > 0)
      alSourceQueueBuffers(c.source, 1, &b);
    else
      c.state = OGG_EXHAUSTED;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(c.source, AL_SOURCE_STATE, &state);
  if (state != AL_STOPPED) return;
  if (c.state == OGG_EXHAUSTED)
    EndStream(c);
  else
    alSourcePlay(c.source);  // refilling fell behind: the source ran dry
}

void OggChannelGroup::SeekStream(SOggChannel& c, int32_t ms) {
  if (c.state == OGG_CLOSED) return;
  ALint state = AL_INITIAL;
  alGetSourcei(c.source, AL_SOURCE_STATE, &state);
  // Read before the stop, which would wipe out the paused state that has to be restored at the
  // end.
  const bool paused = state == AL_PAUSED;
  alSourceStop(c.source);
  Ogg_UnqueueAll(c.source);
  c.bufferCounter.store(0, std::memory_order_relaxed);
  ov_time_seek(&c.vf, ms);
  if (!QueueFirstBuffers(c, c.state == OGG_LOOPING)) return;
  alSourcef(c.source, AL_SAMPLE_OFFSET, 0.0f);
  if (paused) alSourcePause(c.source);
}

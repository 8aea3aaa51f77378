// Streamed Ogg playback on the channel-group threads, and sync groups: the
// command byte protocol, the memory data source, mixing, and shutdown with
// streams playing. These tests also run under ThreadSanitizer
// (scripts/test builds them alone into build-tsan).
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "Debug/Debug_Overlay.h"
#include "Graphics_API/Graphics_API_Batch.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "IO/LoadSave.h"
#include "Platform/Timing.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Ogg.h"
#include "Sound/Audio_OggSync.h"
#include "Sound_TestSupport.h"
#include "Test_Wait.h"

namespace {

// Threads of this process whose name starts with the prefix.
int ThreadsNamed(const std::string& prefix) {
  // Walks the process's own thread list. The result is -1 if the list cannot be opened, which no
  // caller mistakes for a count of 0.
  int n = 0;
  DIR* d = opendir("/proc/self/task");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    // A thread may exit between the listing and this open. The read then fails, the name stays
    // empty and the thread is not counted.
    std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    std::getline(f, name);
    // Searching backwards from position 0 can match only at the start. The prefix "vx ogg"
    // therefore covers both "vx ogg group" and "vx ogg sync".
    if (name.rfind(prefix, 0) == 0) ++n;
  }
  closedir(d);
  return n;
}

// Waits until cond() holds (false once the tests' watchdog runs out).
template <class Cond>
bool WaitFor(Cond cond) {
  return PollUntil(cond, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}

// Waits for n whole turns of a channel's worker.
bool WaitTurns(int channel, uint32_t n = 2) {
  // Two turns are the default because the one under way at the call may already be past the point
  // where it takes commands. Once the counter has moved by two, at least one turn has begun after
  // the call.
  OggChannelGroup* g = Ogg_Engine->audio->GroupOf(channel);
  if (!g || !g->active) return false;
  const uint32_t start = g->turns.load();
  // The unsigned difference stays right when the counter wraps: from 0xffffffff to 1 is still 2.
  return WaitFor([&] { return g->turns.load() - start >= n; });
}

ALint SourceInt(int channel, ALenum what) {
  // Stays 0 if OpenAL rejects the query, since a failed get leaves the variable alone.
  ALint v = 0;
  alGetSourcei(Audio_Sources[channel], what, &v);
  return v;
}

// The sizes of the channel's buffers, in the order a start fills them, as
// many as the source has queued.
std::vector<ALint> QueuedSizes(int channel) {
  std::vector<ALint> sizes;
  const SOggChannel* c = Ogg_Engine->audio->FindChannel(channel);
  const ALint queued = SourceInt(channel, AL_BUFFERS_QUEUED);
  // Stops at the channel's two buffers, and gives an empty list for an unknown channel. The sizes
  // match the queue order only until playback starts recycling buffers, so the tests call it on
  // paused channels.
  for (ALint i = 0; c && i < queued && i < 2; ++i) {
    ALint size = 0;
    alGetBufferi(c->buffers[i], AL_SIZE, &size);
    sizes.push_back(size);
  }
  return sizes;
}

// Only the header pages of an Ogg Vorbis stream: it opens, and holds no sample.
std::vector<uint8_t> HeadersOnly(const std::vector<uint8_t>& ogg) {
  size_t at = 0;
  // A page has 27 fixed bytes, with the granule position at byte 6 and the segment count at byte
  // 26. The segment lengths follow and add up to the body: one segment of 30 bytes makes a page of
  // 27 + 1 + 30 = 58. The walk stops at the first page whose granule is not 0, where the audio
  // begins.
  while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
    int64_t granule;
    std::memcpy(&granule, &ogg[at + 6], 8);
    if (granule != 0) break;
    const size_t segments = ogg[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
    at += 27 + segments + body;
  }
  return std::vector<uint8_t>(ogg.begin(), ogg.begin() + long(at));
}

// Base for tests that hold the channel workers still, issue several commands, and then let one
// turn see them together. That makes the outcome independent of thread timing.
class AudioStreamTest : public AudioFixture {
 protected:
  void TearDown() override {
    // A failed ASSERT leaves the test body early, perhaps with the workers still held, so the hold
    // is lifted before the fixture shuts the sound system down.
    Ogg_SetHoldWorkers(false);
    AudioFixture::TearDown();
  }
  // Plays the sound and returns its voice.
  AudioVoice* Play(int32_t sound, bool loop) {
    const int32_t id = Audio_PlaySound(sound, 1, loop);
    return id > 0 ? Audio_FindVoice(id) : nullptr;
  }
  // Ticks until the voice has been let go.
  bool WaitReleased(AudioVoice* v) {
    // The tick is part of the condition because a streamed voice is let go by Audio_Tick and not
    // by its worker.
    return WaitFor([&] {
      Audio_Tick();
      return !v->active;
    });
  }
};

TEST(AudioOggMemory, SeekAndReadRules) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  OggMemSource m{bytes, 10, 0};
  const struct {
    uint32_t from;
    ogg_int64_t offset;
    int origin;
    int result;
    uint32_t pos;
  } seeks[] = {
      {.from = 0, .offset = 4, .origin = SEEK_SET, .result = 0, .pos = 4},   {.from = 4, .offset = 3, .origin = SEEK_CUR, .result = 0, .pos = 7},    {.from = 7, .offset = -2, .origin = SEEK_END, .result = 0,
                                                            .pos = 8}, {.from = 8, .offset = 0,
                                                                                     .origin = SEEK_END, .result = 0,
                                                                                     .pos = 10},
      {.from = 3, .offset = 11, .origin = SEEK_SET, .result = -1, .pos = 10}, {.from = 3, .offset = -4, .origin = SEEK_CUR, .result = -1, .pos = 10}, {.from = 3, .offset = 1, .origin = SEEK_END, .result = -1,
                                                             .pos = 10}, {.from = 3, .offset = 0,
                                                                                       .origin = 7, .result = -1,
                                                                                       .pos = 3},
      {.from = 3, .offset = 10, .origin = SEEK_SET, .result = 0, .pos = 10},
  };
  // Each row sets its own start position. From the end, -2 leads to 10 - 2 = 8. A target before
  // the start or past the end returns -1 and leaves the position at 10, while an unknown origin
  // returns -1 and does not move it. Position 10 itself, just past the last byte, is a valid
  // target.
  for (const auto& s : seeks) {
    m.pos = s.from;
    EXPECT_EQ(OggMem_Seek(&m, s.offset, s.origin), s.result) << s.from << " " << s.offset << " " << s.origin;
    EXPECT_EQ(m.pos, s.pos) << s.from << " " << s.offset << " " << s.origin;
    EXPECT_EQ(OggMem_Tell(&m), long(s.pos));
  }
  uint8_t out[16] = {};
  // From position 6 a request for 16 bytes yields the four bytes 6 to 9.
  m.pos = 6;
  EXPECT_EQ(OggMem_Read(out, 1, 16, &m), 4u) << "only what is left";
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(OggMem_Read(out, 1, 16, &m), 0u) << "nothing at the end";
  EXPECT_EQ(OggMem_Close(&m), 0);
}

TEST_F(AudioStreamTest, PlayAndStopInOneTickLeaveTheChannelIdle) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_stereo.ogg"));
  // With the workers held, the play and the stop both wait for the same turn, so the channel must
  // end idle without having been heard.
  Ogg_SetHoldWorkers(true);
  AudioVoice* v = Play(music, true);
  ASSERT_NE(v, nullptr);
  const int channel = v->source;
  EXPECT_TRUE(Ogg_Engine->audio->ChannelInUse(channel));
  AudioVoice_Stop(v, true);
  EXPECT_TRUE(v->active) << "a streamed voice waits for its channel";
  Ogg_SetHoldWorkers(false);
  // The channel becomes idle on its worker's turn, the voice only at the tick after that. Reusing
  // the voice any earlier could hand out a source that the worker still drives.
  ASSERT_TRUE(WaitTurns(channel));
  EXPECT_FALSE(Ogg_Engine->audio->ChannelInUse(channel));
  EXPECT_NE(SourceInt(channel, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(channel, AL_BUFFERS_QUEUED), 0);
  Audio_Tick();
  EXPECT_FALSE(v->active) << "released at the next tick";

  // A play after the stop in the same tick wins.
  Ogg_SetHoldWorkers(true);
  v = Play(music, true);
  ASSERT_NE(v, nullptr);
  AudioVoice_Stop(v, true);
  // The new play gets the same voice, so its command follows the stop on the same channel. The
  // later command has to decide, or the stop would silence the new sound.
  AudioVoice* again = Play(music, true);
  ASSERT_EQ(again, v) << "the stop-requested streamed voice is taken again";
  Ogg_SetHoldWorkers(false);
  ASSERT_TRUE(WaitTurns(v->source));
  EXPECT_TRUE(Ogg_Engine->audio->ChannelInUse(v->source));
  EXPECT_EQ(SourceInt(v->source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioStreamTest, SeekAndPauseBeforeTheStartAreHonoured) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_stereo.ogg"));  // 0.5 s, 22050 Hz
  Ogg_SetHoldWorkers(true);
  AudioVoice* v = Play(music, false);
  ASSERT_NE(v, nullptr);
  // Both commands arrive before the stream has been opened. They have to be remembered and applied
  // at the start, not dropped for want of an open stream.
  Audio_SetTrackPos(v->id, 0.3);
  Audio_PauseSound(v->id);
  Ogg_SetHoldWorkers(false);
  ASSERT_TRUE(WaitTurns(v->source));
  EXPECT_EQ(SourceInt(v->source, AL_SOURCE_STATE), AL_PAUSED);
  // What is left after 0.3 s: 0.2 s of 16-bit stereo in one buffer.
  const std::vector<ALint> sizes = QueuedSizes(v->source);
  ASSERT_EQ(sizes.size(), 1u);
  // 0.5 s is 11,025 frames and 0.3 s is 6,615, which leaves 4,410 frames of 4 bytes, or 17,640
  // bytes. The seek may be off by up to 64 frames.
  EXPECT_NEAR(sizes[0], 4410 * 4, 4 * 64);
  EXPECT_EQ(SourceInt(v->source, AL_BUFFERS_QUEUED), 1);
  // The position is bounded by the seek target and the sound's length.
  const float at = Audio_GetTrackPos(v->id);
  EXPECT_GE(at, 0.3f);
  EXPECT_LE(at, 0.5f);
  // A seek on the open stream while paused stays paused.
  Audio_SetTrackPos(v->id, 0.1);
  // The seek discards what was queued and refills from 0.1 s: 11,025 - 2,205 = 8,820 frames, or
  // 35,280 bytes, again in one buffer.
  ASSERT_TRUE(WaitTurns(v->source));
  EXPECT_EQ(SourceInt(v->source, AL_SOURCE_STATE), AL_PAUSED);
  ASSERT_EQ(QueuedSizes(v->source).size(), 1u);
  EXPECT_NEAR(QueuedSizes(v->source)[0], 8820 * 4, 4 * 64);
  // The sound does not loop, so once resumed it plays out its remaining 0.4 s and the voice is
  // released.
  Audio_ResumeSound(v->id);
  EXPECT_TRUE(WaitReleased(v)) << "played to its end and let go";
}

TEST_F(AudioStreamTest, AResumeBeforeTheStartClearsThePause) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  Ogg_SetHoldWorkers(true);
  AudioVoice* v = Play(music, true);
  // Both calls come before the worker has started the source. If the resume acted only on a source
  // that is already paused, the remembered pause would survive it and the sound would start
  // silent.
  Audio_PauseSound(v->id);
  Audio_ResumeSound(v->id);
  Ogg_SetHoldWorkers(false);
  ASSERT_TRUE(WaitTurns(v->source));
  EXPECT_EQ(SourceInt(v->source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioStreamTest, ALoopingStreamFillsWholeBuffersAcrossItsEnd) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_stereo.ogg"));  // 44,100 bytes decoded
  Ogg_SetHoldWorkers(true);
  AudioVoice* v = Play(music, true);
  // Paused so that no buffer is played and refilled before its size is read.
  Audio_PauseSound(v->id);
  Ogg_SetHoldWorkers(false);
  ASSERT_TRUE(WaitTurns(v->source));
  const std::vector<ALint> sizes = QueuedSizes(v->source);
  // One pass gives 11,025 frames x 4 bytes = 44,100 bytes. A stream that stopped at its end would
  // leave a short buffer, so two full ones mean that decoding went round to the start.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], OGG_HALF_BYTES) << "continued from the start in the same buffer";
  EXPECT_EQ(sizes[1], OGG_HALF_BYTES);
}

TEST_F(AudioStreamTest, StreamsWithoutSamplesEnd) {
  const std::vector<uint8_t> empty = HeadersOnly(ReadTestFile("tone_mono.ogg"));
  // Makes sure the header pages were really found; an empty image would test the same failure as
  // the junk does.
  ASSERT_GT(empty.size(), 100u);
  std::vector<uint8_t> junk(300, 'x');
  const int32_t silent = AddStreamedSound(empty);
  const int32_t broken = AddStreamedSound(junk);
  ConsoleCapture log;
  AudioVoice* a = Play(silent, true);  // a rewind that yields nothing must not loop for ever
  AudioVoice* b = Play(broken, false);
  ASSERT_TRUE(a && b);
  // The first stream opens but has no samples, the second does not open at all. Either way the
  // channel has to give up so that the voice is not held for ever.
  EXPECT_TRUE(WaitReleased(a));
  EXPECT_TRUE(WaitReleased(b));
  EXPECT_TRUE(log.Has("ov_open_callbacks error")) << log.Text();
}

TEST_F(AudioStreamTest, StreamsFromFilesAndTheirPosition) {
  char dir[] = "/tmp/vx_stream_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/tone.ogg";
  const std::vector<uint8_t> ogg = ReadTestFile("tone_mono.ogg");
  std::ofstream(path, std::ios::binary).write((const char*)ogg.data(), std::streamsize(ogg.size()));
  LoadSave_SetGameFolder(dir);
  const int32_t stream = Audio_CreateStream("tone.ogg");
  // Stream handles start at AUDIO_STREAM_BASE, which keeps them apart from sound indices.
  ASSERT_GE(stream, AUDIO_STREAM_BASE);
  Ogg_SetHoldWorkers(true);
  AudioVoice* v = Play(stream, true);
  ASSERT_NE(v, nullptr);
  Audio_PauseSound(v->id);
  // Destroying the stream while its channel still has to open it: the
  // channel has its own copy of the path.
  EXPECT_EQ(Audio_DestroyStream(stream), 1);
  Ogg_SetHoldWorkers(false);
  // The voice was looping and paused, so neither its end nor a resume releases it here; destroying
  // the stream does.
  EXPECT_TRUE(WaitReleased(v));
  const int32_t again = Audio_CreateStream("tone.ogg");
  v = Play(again, false);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(WaitTurns(v->source));
  const float at = Audio_GetTrackPos(v->id);
  EXPECT_GE(at, 0.0f);
  EXPECT_LE(at, 0.5f);
  // The sound entry of a file stream has no image in memory, so its rate and length have to come
  // from the file.
  EXPECT_EQ(Audio_GetSound(again)->sampleRate, 22050) << "read from the file for the position";
  EXPECT_NEAR(Audio_GetSoundLength(again), 0.5f, 0.01f);
  // The channel may still have the file open. On Linux the name can go while the data stays until
  // the last close, and rmdir needs the folder to be empty.
  std::remove(path.c_str());
  rmdir(dir);
  LoadSave_Reset();
}

TEST_F(AudioStreamTest, CommandsInAnyOrderEndWithEveryVoiceReleased) {
  const int32_t sounds[2] = {AddStreamedSound(ReadTestFile("tone_stereo.ogg")),
                             AddStreamedSound(ReadTestFile("tone_mono.ogg"))};
  uint32_t seed = 12345;
  // A fixed seed gives the same numbers in each run, so a failure can be repeated. The first value
  // is 21468, and 21468 % 7 = 6 makes the first command a resume with no voice yet, on id -1.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  std::vector<int32_t> ids;
  for (int i = 0; i < 400; ++i) {
    // Ids are not removed from the list, so commands also reach voices that ended long ago and ids
    // of refused plays.
    const int32_t id = ids.empty() ? -1 : ids[next() % ids.size()];
    switch (next() % 7) {
      case 0:
      // The order in which the two arguments are evaluated is up to the compiler, so the sound and
      // the loop flag may swap their numbers. The generator moves on by two either way.
      case 1: ids.push_back(Audio_PlaySound(sounds[next() % 2], 1, next() % 2)); break;
      case 2: Audio_StopSound(id); break;
      case 3: AudioVoice_Stop(Audio_FindVoice(id), true); break;
      // Positions run from 0 to 0.59 s while the sounds last 0.5 s, so some seeks go past the end.
      case 4: Audio_SetTrackPos(id, double(next() % 60) / 100.0); break;
      case 5: Audio_PauseSound(id); break;
      case 6: Audio_ResumeSound(id); break;
    }
    Audio_Tick();
    // Sleeping on every eighth pass lets the workers catch up now and then. In between, several
    // commands can pile up before one turn.
    if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Audio_StopAll(1);
  // Ticks until no voice is active. The channels are checked after that, because a channel still
  // in use under a released voice would clash with the next play.
  EXPECT_TRUE(WaitFor([] {
    Audio_Tick();
    for (int i = 0; i < Audio_Voices.GetLength(); ++i)
      if (Audio_Voices.Get(i)->active) return false;
    return true;
  }));
  for (int i = 0; i < Audio_Voices.GetLength(); ++i) EXPECT_FALSE(Ogg_Engine->audio->ChannelInUse(i)) << i;
}

TEST_F(AudioStreamTest, ShutdownWithStreamsPlayingLeavesNoThread) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_stereo.ogg"));
  for (int i = 0; i < 8; ++i) ASSERT_NE(Play(music, true), nullptr);
  const int32_t sync = Audio_CreateSyncGroup(true);
  ASSERT_EQ(Audio_PlayInSyncGroup(sync, music), 0);
  Audio_StartSyncGroup(sync);
  // Waits until the four channel-group threads and the one sync thread exist, since a thread may
  // appear under its name a little after the call that starts it.
  EXPECT_TRUE(WaitFor([] { return ThreadsNamed("vx ogg group") == 4 && ThreadsNamed("vx ogg sync") == 1; }));
  EXPECT_TRUE(WaitTurns(0));
  SoundSystem_Quit();
  // Checked without waiting: the threads must already be gone when SoundSystem_Quit returns.
  EXPECT_EQ(ThreadsNamed("vx ogg"), 0);
}

// ---- Sync groups -------------------------------------------------------------------

TEST(AudioSyncMix, RampTruncationAndClamp) {
  // The gain moves by (to - from) / number of values and does not reach "to" itself: 0 to 1 over
  // four values gives 0, 0.25, 0.5, 0.75. The scaled sample is truncated before it is added, 1.5
  // to 1 and -1.5 to -1. The sum is limited to -32767 and 32767, so even a lone -32768 becomes
  // -32767.
  const struct {
    std::vector<int16_t> mix, samples;
    float from, to;
    std::vector<int16_t> expected;
  } cases[] = {
      {{0, 0, 0, 0}, {1000, 1000, 1000, 1000}, 0.0f, 1.0f, {0, 250, 500, 750}},  // ramp across the values
      {{0, 0, 10, -10}, {3, -3, 3, -3}, 0.5f, 0.5f, {1, -1, 11, -11}},          // truncated toward zero
      {{30000, -30000, 0, 0}, {10000, -10000, -32768, 32767}, 1.0f, 1.0f, {32767, -32767, -32767, 32767}},
      {{100, 100}, {7, 7}, 1.0f, 3.0f, {107, 114}},  // a stereo frame's two values: gains one step apart
  };
  for (const auto& c : cases) {
    std::vector<int16_t> mix = c.mix;
    // The length is passed in bytes, so four values are 8.
    OggSync_MixSamples(mix.data(), c.samples.data(), int(c.samples.size() * 2), c.from, c.to);
    EXPECT_EQ(mix, c.expected);
  }
}

class AudioSyncTest : public AudioStreamTest {
 protected:
  OggSyncGroup* Group(int32_t index) { return Ogg_Engine->audio->SyncGroup(index); }
  bool WaitSyncTurns(int32_t index, uint32_t n = 2) {
    // The group must exist here, as its turn counter is read without a check. The two turns serve
    // the same purpose as in WaitTurns.
    OggSyncGroup* g = Group(index);
    const uint32_t start = g->turns.load();
    return WaitFor([&] { return g->turns.load() - start >= n; });
  }
};

TEST_F(AudioSyncTest, StartPlaysFromTwoBuffersAhead) {
  const int32_t a = AddStreamedSound(ReadTestFile("tone_stereo.ogg"));
  const int32_t b = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  const int32_t wav = AddSound(MakeWav(100));
  const int32_t g = Audio_CreateSyncGroup(true);
  ConsoleCapture log;
  // A start of an empty group is ignored, so the sounds have to be added first. Sounds that are
  // not streamed and unknown indices are refused with -1.
  Audio_StartSyncGroup(g);
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g)) << "nothing added: no start";
  EXPECT_EQ(Audio_PlayInSyncGroup(g, wav), -1);
  EXPECT_TRUE(log.Has("Error: cannot play uncompressed sounds in a sync group\n"));
  EXPECT_EQ(Audio_PlayInSyncGroup(g, 555), -1);
  EXPECT_EQ(Audio_PlayInSyncGroup(g, a), 0);
  EXPECT_EQ(Audio_PlayInSyncGroup(g, b), 0);
  Audio_SetGain(b, 0.005, 0);  // silent: opened, not decoded
  Audio_Tick();
  Audio_StartSyncGroup(g);
  EXPECT_TRUE(Audio_SyncGroupIsPlaying(g));
  ASSERT_TRUE(WaitFor([&] { return Group(g)->published.load() >= 2 * 16384; }));
  // Two chunks of 16,384 stereo frames at 22,050 Hz were handed over.
  const float start = 2.0f * 16384.0f / 22050.0f;
  // 2 x 16,384 frames at 22,050 Hz are about 1.486 s, already more than the 0.5 s sounds, so the
  // position keeps counting across loops. The upper bound is wide to allow for slow runs.
  const float at = Audio_GetSyncGroupTrackPos(g);
  EXPECT_GE(at, start - 1e-4f);
  EXPECT_LT(at, start + 30.0f);
  // A start while playing takes the queued buffers back first.
  Audio_StartSyncGroup(g);
  ASSERT_TRUE(WaitSyncTurns(g));
  ALint queued = 0;
  std::vector<std::string> lines;
  // Choosing the group for the debug display also switches on the timing of its thread; choosing
  // -1 below ends both.
  Audio_SetSyncGroupDebug(g);
  Audio_SyncDebugLines(&lines);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Audio Sync Debug 0, 2 channels, ", 0), 0u) << lines[0];
  // Two buffers after the restart show that the old ones were taken back and not added to.
  std::sscanf(lines[1].c_str(), "%d buffers queued", &queued);
  EXPECT_EQ(queued, 2);
  // The overlay draws the group: its lines' glyphs and the buffers' boxes.
  static int drawn;
  // The counter is static so that a lambda without captures can reach it, and is set to 0 because
  // a static keeps its value if the test is repeated in one process.
  drawn = 0;
  Graphics_SetHook(&GraphicsHooks::batchDrawn, [](int, const GraphicsTexture*, int, const void*, int count) { drawn += count; });
  ASSERT_TRUE(Audio_DebugDisplays.syncGroup) << "the sound system's start offers the display";
  DebugOverlay_DrawAudioSyncGroup();
  // The flush has to come before the hook is removed, so that geometry still waiting in a batch is
  // counted.
  GraphicsFlush();
  Graphics_SetHook(&GraphicsHooks::batchDrawn, nullptr);
  EXPECT_GT(drawn, 6 * 2 * 4) << "more than the two boxes";
  // While the overlay shows the group, its thread's turns are timed.
  ASSERT_TRUE(WaitSyncTurns(g, 3));
  const std::vector<OggTimingRecord> timed = OggTiming_Prune(Timing_Time());
  ASSERT_FALSE(timed.empty());
  EXPECT_TRUE(std::any_of(timed.begin(), timed.end(), [](const OggTimingRecord& r) { return r.colour == 0xff7f004fu; }))
      << "the sleeps";
  for (const OggTimingRecord& r : timed) EXPECT_LE(r.start, r.end);
  Audio_SetSyncGroupDebug(-1);
  EXPECT_EQ(DebugOverlay_Flags, 0);
  EXPECT_TRUE(OggTiming_Prune(Timing_Time()).empty());
  Audio_StopSyncGroup(g);
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
  Audio_DestroySyncGroup(g);
  // The slot is empty after the destroy: the position reads -1, and the next create gets the same
  // index.
  EXPECT_EQ(Group(g), nullptr);
  EXPECT_EQ(Audio_GetSyncGroupTrackPos(g), -1.0f);
  EXPECT_EQ(Audio_CreateSyncGroup(false), g) << "the slot is reused";
}

TEST_F(AudioSyncTest, AStartAfterAStopBeginsAgainAtFrameZero) {
  const int32_t a = AddStreamedSound(ReadTestFile("tone_stereo.ogg"));
  const int32_t g = Audio_CreateSyncGroup(true);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, a), 0);
  const int64_t twoChunks = 2 * 16384;
  float marker = 0;
  for (int round = 0; round < 2; ++round) {
    // Started and paused in one turn: the two first chunks are handed over
    // and nothing more.
    Ogg_SetHoldWorkers(true);
    // The start and the pause are issued under the hold, so the thread meets them in one turn and
    // cannot go on to a third chunk.
    Audio_StartSyncGroup(g);
    Audio_PauseSyncGroup(g);
    Ogg_SetHoldWorkers(false);
    ASSERT_TRUE(WaitSyncTurns(g, 3));
    // Exactly 32,768 in both rounds. If a stop did not reset the frame counter, the second round
    // would begin where the first had ended.
    EXPECT_EQ(Group(g)->published.load(), twoChunks) << round;
    EXPECT_EQ(Group(g)->DebugQueued(&marker), 2) << round;
    EXPECT_GE(Audio_GetSyncGroupTrackPos(g), float(twoChunks) / 22050.0f) << round;
    Audio_ResumeSyncGroup(g);
    ASSERT_TRUE(WaitSyncTurns(g, 3));
    Audio_StopSyncGroup(g);
    // The buffers are taken back on the group's own thread, so the check has to wait for its
    // turns.
    ASSERT_TRUE(WaitSyncTurns(g, 2));
    EXPECT_EQ(Group(g)->DebugQueued(&marker), 0) << "a stop takes the buffers back";
    EXPECT_EQ(Group(g)->fails.load(), 0);
  }
}

TEST_F(AudioSyncTest, TooManySoundsAreRefused) {
  const int32_t a = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  const int32_t g = Audio_CreateSyncGroup(false);
  ConsoleCapture log;
  // The same sound may be added repeatedly and takes a place each time. 32 fit without a message;
  // the next one is refused and logged.
  for (int i = 0; i < 32; ++i) Audio_PlayInSyncGroup(g, a);
  EXPECT_FALSE(log.Has("Too many sounds"));
  Audio_PlayInSyncGroup(g, a);
  EXPECT_TRUE(log.Has("Too many sounds added to sync group, not adding this one.\n"));
}

}  // namespace

// Buffer sounds, play queues with their event 74, and recording: the answers
// without a capture device and the delivery of samples as event 73.
#include <algorithm>
#include <chrono>
#include <thread>

#include "Value/Value_Error.h"
#include "Sound/Audio_Buffer.h"
#include "Sound_TestSupport.h"
#include "Test_Wait.h"

namespace {

// Runs buffer sounds, play queues and recording against the audio fixture and checks handles,
// OpenAL buffer properties, console messages and async events. Tests make a buffer with Bytes,
// turn it or a slice of it into a sound or queue entry, and read the result back through
// Audio_GetSound, BufferInt or an AsyncCapture. Buffers, sounds and voices live in tables shared
// by the whole process, so teardown empties them between tests. Queue events appear only once
// Audio_Tick has run and the capture has delivered them, which is why that test polls.
class AudioBufferTest : public AudioFixture {
 protected:
  // The base teardown comes before the buffers are freed, because buffer sounds count as users of
  // their buffer. Starting from an empty buffer table matters too: BadArgumentsAreRefused expects
  // its second buffer to get id 1.
  void TearDown() override {
    AudioFixture::TearDown();
    Buffer_FreeAll();
  }
  // A buffer of n bytes, all of them used.
  int Bytes(int32_t n, uint8_t fill = 0) {
    const int b = Buffer_Create(n, 0, 1);
    // The fill matters for unsigned 8-bit samples, where 128 is the silent level; for signed
    // 16-bit samples zero bytes are silence.
    std::vector<uint8_t> bytes(size_t(n), fill);
    Buffer_Get(b)->CopyFromMemory(bytes.data(), n, 0, n, 0);
    return b;
  }
  // Asks OpenAL itself what was uploaded, not the sound's own fields. The handle must name a live
  // sound, since the result of Audio_GetSound is dereferenced. A failed query leaves 0, which
  // matches none of the expected values.
  ALint BufferInt(int32_t handle, ALenum what) {
    ALint v = 0;
    alGetBufferi(ALuint(Audio_GetSound(handle)->alBuffer), what, &v);
    return v;
  }
};

// Seconds follow from bytes / (rate * channels * bytes per sample): 32000 bytes of 16-bit stereo
// at 8000 Hz give 32000 / (8000 * 2 * 2) = 1 s. With offset 100 and length 0 the slice is the
// remaining 31900 bytes, so 8-bit mono lasts 3.9875 s. The last two rows pin the rate limits: 500
// is raised to 1000 and 96000 lowered to 48000, and the duration uses the limited rate, as in 4800
// / 48000 = 0.1 s.
TEST_F(AudioBufferTest, LayoutsRatesAndSlices) {
  const int b = Bytes(32000);
  const struct {
    int32_t type, rate, offset, length, layout;
    float seconds;
    ALint bytes, frequency, channels;
  } rows[] = {
      {.type = AUDIO_TYPE_S16, .rate = 8000, .offset = 0, .length = 32000, .layout = AUDIO_STEREO, .seconds = 1.0f,
       .bytes = 32000, .frequency = 8000, .channels = 2},
      {.type = AUDIO_TYPE_U8, .rate = 8000, .offset = 0, .length = 32000, .layout = AUDIO_MONO, .seconds = 4.0f,
       .bytes = 32000, .frequency = 8000, .channels = 1},
      {.type = AUDIO_TYPE_S16, .rate = 8000, .offset = 0, .length = 0, .layout = AUDIO_3D, .seconds = 2.0f,
       .bytes = 32000, .frequency = 8000, .channels = 1},  // 3D plays as mono; 0: the rest
      {.type = AUDIO_TYPE_U8, .rate = 8000, .offset = 100, .length = 0, .layout = AUDIO_MONO, .seconds = 3.9875f,
       .bytes = 31900, .frequency = 8000, .channels = 1},
      {.type = AUDIO_TYPE_U8, .rate = 500, .offset = 0, .length = 1000, .layout = AUDIO_MONO, .seconds = 1.0f,
       .bytes = 1000, .frequency = 1000, .channels = 1},
      {.type = AUDIO_TYPE_U8, .rate = 96000, .offset = 0, .length = 4800, .layout = AUDIO_MONO, .seconds = 0.1f,
       .bytes = 4800, .frequency = 48000, .channels = 1},
  };
  for (const auto& r : rows) {
    const int32_t h = Audio_CreateBufferSound(b, r.type, r.rate, r.offset, r.length, r.layout);
    // Fatal on failure, because BufferInt below would dereference a null sound for a refused
    // handle.
    ASSERT_GE(h, AUDIO_BUFFER_SOUND_BASE);
    EXPECT_NEAR(Audio_GetSoundLength(h), r.seconds, 1e-4) << r.rate << " " << r.offset;
    EXPECT_EQ(BufferInt(h, AL_SIZE), r.bytes);
    EXPECT_EQ(BufferInt(h, AL_FREQUENCY), r.frequency);
    EXPECT_EQ(BufferInt(h, AL_CHANNELS), r.channels);
  }
  // Each of the six sounds made above counts as one use of the same buffer, whatever slice it
  // took.
  EXPECT_EQ(Audio_BufferUseCount(b), 6);
  EXPECT_EQ(Audio_GetSound(AUDIO_BUFFER_SOUND_BASE + 16), nullptr) << "the table grew by 16";
}

TEST_F(AudioBufferTest, BadArgumentsAreRefused) {
  const int b = Bytes(1000);
  // A buffer of size 0: its id has to be valid for the call to get as far as the "is empty"
  // message and not stop at "Invalid buffer id".
  const int empty = Buffer_Create(0, 1, 1);
  ConsoleCapture log;
  // Each row breaks one argument and leaves the others valid, so the message shows which check
  // answered. In the last row offset + length is 4294966000, which wraps to -1296 in 32 bits; a
  // plain 32-bit sum compared with the 1000 bytes available would let it through.
  const struct {
    int32_t buffer, type, offset, length, layout;
    const char* message;
  } rows[] = {
      {.buffer = b, .type = 2, .offset = 0, .length = 0, .layout = 0,
       .message = "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)"},
      {.buffer = 77, .type = 1, .offset = 0, .length = 0, .layout = 0,
       .message = "audio_create_buffer_sound: Invalid buffer id: 77\n"},
      {.buffer = empty, .type = 1, .offset = 0, .length = 0, .layout = 0,
       .message = "audio_create_buffer_sound: not queueing data, buffer 1 is empty\n"},
      {.buffer = b, .type = 1, .offset = 0, .length = 0, .layout = 3,
       .message = "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d"},
      {.buffer = b, .type = 1, .offset = 900, .length = 200, .layout = 0,
       .message = "not enough data in buffer to create sound with offset 900 length 200"},
      {.buffer = b, .type = 1, .offset = -1, .length = 10, .layout = 0,
       .message = "not enough data in buffer to create sound with offset -1 length 10"},
      {.buffer = b, .type = 1, .offset = 10, .length = -5, .layout = 0,
       .message = "not enough data in buffer to create sound with offset 10 length -5"},
      {.buffer = b, .type = 1, .offset = 1000, .length = 0, .layout = 0,
       .message = "not enough data in buffer to create sound with offset 1000 length 0"},
      {.buffer = b, .type = 1, .offset = 2147483000, .length = 2147483000, .layout = 0,
       .message = "offset 2147483000 length 2147483000"},
  };
  for (const auto& r : rows) {
    // The captured text is emptied for each row, so a message left by an earlier row cannot
    // satisfy this one.
    ConsoleCapture::Text().clear();
    Value_Error_Reset();
    EXPECT_EQ(Audio_CreateBufferSound(r.buffer, r.type, 8000, r.offset, r.length, r.layout), -1) << r.message;
    EXPECT_TRUE(log.Has(r.message)) << r.message << "\n" << log.Text();
  }
  // A refused call must not leave a use behind on the buffer.
  EXPECT_EQ(Audio_BufferUseCount(b), 0);
  EXPECT_EQ(Audio_CreatePlayQueue(AUDIO_TYPE_S16, 8000, 5), -1);
  EXPECT_EQ(Audio_CreatePlayQueue(2, 8000, AUDIO_MONO), -1);
  EXPECT_EQ(Audio_QueueSound(AUDIO_PLAY_QUEUE_BASE + 3, b, 0, 0), -1);
  EXPECT_TRUE(log.Has("audio_queue_buffer_sound : Invalid queue id: 200003\n"));
}

TEST_F(AudioBufferTest, FreeingAPlayingBufferSoundStopsIt) {
  const int b = Bytes(16000, 128);
  // 16000 bytes of 8-bit mono at 8000 Hz last 2 s, and the voice below loops, so it cannot end by
  // itself before the free.
  const int32_t h = Audio_CreateBufferSound(b, AUDIO_TYPE_U8, 8000, 0, 0, AUDIO_MONO);
  const int32_t id = Audio_PlaySound(h, 1, true);
  ASSERT_TRUE(Audio_IsPlaying(id));
  // The voice is looked up while it is still playing; the pointer is then read after the free to
  // see that the voice itself was released.
  AudioVoice* v = Audio_FindVoice(id);
  EXPECT_EQ(Audio_FreeBufferSound(h), 1);
  EXPECT_FALSE(v->active) << "stopped at once";
  // Freeing answers 0, with no other effect expected, for a handle already freed and for a number
  // that is no buffer sound handle.
  EXPECT_EQ(Audio_FreeBufferSound(h), 0);
  EXPECT_EQ(Audio_FreeBufferSound(5), 0);
  EXPECT_EQ(Audio_BufferUseCount(b), 0);
}

TEST_F(AudioBufferTest, AQueueHandsBackEachBufferAsEvent74) {
  AsyncCapture events;
  const int32_t q = Audio_CreatePlayQueue(AUDIO_TYPE_S16, 8000, AUDIO_MONO);
  ASSERT_EQ(q, AUDIO_PLAY_QUEUE_BASE);
  const int data[3] = {Bytes(160), Bytes(160), Bytes(160)};  // 10 ms each
  int32_t voice = -1;
  for (int d : data) voice = Audio_QueueSound(q, d, 0, 0);
  ASSERT_GT(voice, 0);
  // Queueing data[0] a second time is allowed and makes a fourth entry, so its id must come back
  // twice below.
  EXPECT_EQ(Audio_QueueSound(q, data[0], 0, 0), voice) << "one voice for the queue";
  const int32_t id = Audio_PlaySound(q, 1, false);
  ASSERT_GT(id, 0);
  EXPECT_EQ(Audio_PlaySound(q, 1, false), -1) << "already playing";
  // Waits for the result and not for a fixed time: each round sleeps 1 ms and ticks the audio,
  // until the four entries of 10 ms have been handed back.
  PollUntil([&] { return events.Deliver().size() >= 4; }, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Audio_Tick();
  });
  const auto& got = events.Records();
  ASSERT_EQ(got.size(), 4u);
  std::vector<double> buffers;
  for (const auto& r : got) {
    EXPECT_EQ(r.event, 74);
    EXPECT_EQ(r.reals.at("queue_id"), double(q));
    EXPECT_EQ(r.reals.at("queue_shutdown"), 0.0);
    buffers.push_back(r.reals.at("buffer_id"));
  }
  // Sorted so that the check covers which buffers came back and how often, not the order of the
  // events. The expected list relies on the three ids having been given out in rising order.
  std::sort(buffers.begin(), buffers.end());
  EXPECT_EQ(buffers, (std::vector<double>{double(data[0]), double(data[0]), double(data[1]), double(data[2])}));
  // Queueing made a buffer sound for each entry, in the first four handles; these must be free
  // again once their buffers are returned.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Audio_GetSound(AUDIO_BUFFER_SOUND_BASE + i), nullptr) << "handed back, freed";

  // Freed with buffers still queued: each comes back with queue_shutdown 1.
  AsyncCapture more;
  const int32_t q2 = Audio_CreatePlayQueue(AUDIO_TYPE_S16, 8000, AUDIO_MONO);
  const int big = Bytes(16000);
  // This queue is never played, so both entries are certain to be waiting when it is freed. They
  // share one buffer, which is therefore reported twice.
  Audio_QueueSound(q2, big, 0, 0);
  Audio_QueueSound(q2, big, 0, 8000);
  EXPECT_EQ(Audio_FreePlayQueue(q2), 1);
  EXPECT_EQ(Audio_FreePlayQueue(q2), 0);
  const auto& shut = more.Deliver();
  ASSERT_EQ(shut.size(), 2u);
  for (const auto& r : shut) {
    EXPECT_EQ(r.reals.at("queue_id"), double(q2));
    EXPECT_EQ(r.reals.at("buffer_id"), double(big));
    EXPECT_EQ(r.reals.at("queue_shutdown"), 1.0);
  }
}

TEST_F(AudioBufferTest, RecordingWithoutACaptureDevice) {
  ConsoleCapture log;
  EXPECT_EQ(Audio_StartRecording(0), -1);
  EXPECT_TRUE(log.Has("audio_start_recording: device 0 not available\n")) << log.Text();
  EXPECT_EQ(Audio_StartRecording(1), -1);
  EXPECT_TRUE(log.Has("audio_start_recording: device 1 out of range\n"));
  // With no capture devices the count is 0, yet device 0 and other numbers get different messages,
  // so each message is matched in full.
  EXPECT_EQ(Audio_GetRecorderCount(), 0) << "the null output has no capture device";
  EXPECT_EQ(Audio_GetRecorderInfo(0), -1);
  EXPECT_TRUE(log.Has("audio_get_recorder_info: device 0 no longer attached\n"));
  EXPECT_EQ(Audio_GetRecorderInfo(-1), -1);
  EXPECT_TRUE(log.Has("audio_get_recorder_info: device -1 not available\n"));
  EXPECT_EQ(Audio_StopRecording(0), -1);
  EXPECT_TRUE(log.Has("audio_stop_recording : recorder 0 is not currently recording\n"));
}

TEST_F(AudioBufferTest, RecordedSamplesArriveAsEvent73) {
  AsyncCapture events;
  // 1601 samples of 2 bytes make the 3202 bytes expected in data_len. The values run from -3000 to
  // 8200, so they fit in 16 bits and cover both signs.
  std::vector<int16_t> samples(1601);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 7 - 3000);
  Audio_DeliverRecording(2, samples.data(), int32_t(samples.size()));
  const auto& got = events.Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event, 73);
  EXPECT_EQ(got[0].reals.at("channel_index"), 2.0);
  EXPECT_EQ(got[0].reals.at("data_len"), 3202.0);
  ASSERT_EQ(got[0].bytes.size(), 3202u);
  EXPECT_EQ(std::memcmp(got[0].bytes.data(), samples.data(), 3202), 0);
  // The buffer lives only as long as the event, so the comparison above uses the bytes the capture
  // kept during delivery.
  EXPECT_EQ(Buffer_Get(int(got[0].reals.at("buffer_id"))), nullptr) << "deleted after the event";
}

}  // namespace

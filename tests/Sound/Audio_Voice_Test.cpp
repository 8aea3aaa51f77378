// Voices on the null output: ids, the allocation rule, stop with its fade-out,
// pause and resume, frame-counted fades, pitch, length and play position.
#include <AL/al.h>

#include <chrono>
#include <thread>

#include "Debug/Debug_Overlay.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Sound/Audio_Emitter.h"
#include "Sound/Audio_Ogg.h"
#include "Sound_TestSupport.h"
#include "Test_Wait.h"

namespace {

// The state comes from OpenAL and not from the voice record, so a test can tell what the source
// does from what the record says. The 0 it starts with is none of the source states, so a failed
// query matches no expectation.
ALint SourceState(const AudioVoice* v) {
  ALint state = 0;
  alGetSourcei(Audio_SourceOf(v), AL_SOURCE_STATE, &state);
  return state;
}

// Starts at -1, which neither a gain nor a pitch can be, so a query that fails also fails the
// comparison.
float SourceFloat(const AudioVoice* v, ALenum what) {
  ALfloat f = -1;
  alGetSourcef(Audio_SourceOf(v), what, &f);
  return f;
}

// A room of the given speed is current while the object lives.
class RoomSpeed {
 public:
  explicit RoomSpeed(int speed) {
    m_room.m_speed = speed;
    Run_SetRoom(&m_room);
  }
  // The destructor body runs before the members are destroyed, so the current room is cleared
  // while m_room still exists.
  ~RoomSpeed() { Run_SetRoom(nullptr); }

 private:
  CGameRoom m_room;
};

class AudioVoiceTest : public AudioFixture {
 protected:
  // 128 looping voices of the sound at that priority.
  void FillVoices(int32_t sound, double priority) {
    // The voices loop so that none can end during a test. An ended voice is reused by the next
    // play, and then nothing would have to be stolen.
    for (int i = 0; i < 128; ++i) ASSERT_GE(Audio_PlaySound(sound, priority, true), AUDIO_FIRST_VOICE_ID) << i;
    ASSERT_EQ(Audio_Voices.GetLength(), 128);
  }
};

TEST_F(AudioVoiceTest, VoiceIdsCountUpAndAreNeverReused) {
  const int32_t snd = AddSound(MakeWav(200));
  const int32_t first = Audio_PlaySound(snd, 1, false);
  EXPECT_GE(first, AUDIO_FIRST_VOICE_ID);
  AudioVoice* v = Audio_FindVoice(first);
  ASSERT_NE(v, nullptr);
  // With true the voice is given up at once: the id is unknown on the next line without an
  // Audio_Tick in between. Audio_StopSound, by contrast, fades for one update.
  AudioVoice_Stop(v, true);
  EXPECT_EQ(Audio_FindVoice(first), nullptr);
  const int32_t second = Audio_PlaySound(snd, 1, false);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Audio_FindVoice(second), v) << "the stopped voice record is reused under a new id";
  EXPECT_EQ(Audio_FindVoice(first), nullptr);
  EXPECT_EQ(Audio_GetSound(second), nullptr) << "voice ids are not sound handles";
  EXPECT_EQ(Audio_GetSound(AUDIO_BUFFER_SOUND_BASE), nullptr);
}

TEST_F(AudioVoiceTest, AnUnknownSoundPlaysNothingAndDoesNotAliasAssetZero) {
  AddSound(MakeWav(50));
  ConsoleCapture log;
  // The table holds a single sound, so 57 and -3 both lie outside it. Each has to give -1 and take
  // no voice, which the empty voice list at the end confirms.
  EXPECT_EQ(Audio_PlaySound(57, 1, false), -1);
  EXPECT_TRUE(log.Has("Error: no sound exists for soundid 57\n")) << log.Text();
  EXPECT_EQ(Audio_PlaySoundAt(-3, 0, 0, 0, 100, 1000, 1, false, 1), -1);
  EXPECT_EQ(Audio_Voices.GetLength(), 0);
}

TEST_F(AudioVoiceTest, PriorityDecidesWhichVoiceIsTaken) {
  const int32_t snd = AddSound(MakeWav(300));
  FillVoices(snd, 5);
  // The id has to be read before the steal, because the record stays at index 0 and only its id
  // changes.
  const int32_t firstId = Audio_Voices.Get(0)->id;
  EXPECT_EQ(Audio_PlaySound(snd, 5, false), -1) << "equal priority never steals";
  const int32_t stolen = Audio_PlaySound(snd, 6, false);
  ASSERT_GT(stolen, 0);
  EXPECT_EQ(Audio_Voices.Get(0)->id, stolen) << "the first voice of the lowest priority";
  EXPECT_EQ(Audio_FindVoice(firstId), nullptr);
  EXPECT_EQ(Audio_Voices.GetLength(), 128);
  // The next steal at 6 takes the second voice (the first now has 6).
  const int32_t next = Audio_PlaySound(snd, 6, false);
  EXPECT_EQ(Audio_Voices.Get(1)->id, next);
}

TEST_F(AudioVoiceTest, AFadingVoiceIsTakenWhateverTheNewPriority) {
  const int32_t snd = AddSound(MakeWav(300));
  FillVoices(snd, 5);
  AudioVoice* fading = Audio_Voices.Get(10);
  // The stopped voice stays in the list until the next update, but its priority drops to
  // AUDIO_FADING_PRIORITY. That is why a play of priority 0 can take it although the other 127
  // voices hold 5.
  Audio_StopSound(fading->id);
  EXPECT_EQ(fading->priority, AUDIO_FADING_PRIORITY);
  const int32_t id = Audio_PlaySound(snd, 0, false);
  ASSERT_GT(id, 0);
  EXPECT_EQ(fading->id, id);
  // Taking the voice also clears the count of its fade-out, so the new play does not inherit the
  // old stop.
  EXPECT_EQ(fading->stopCounter, 0);
}

TEST_F(AudioVoiceTest, OnlyAStreamedSoundTakesAStreamedVoice) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  const int32_t wav = AddSound(MakeWav(100));
  FillVoices(music, 1);
  EXPECT_TRUE(Audio_Voices.Get(0)->streamed);
  // Priority 100 against 1 would win on priority alone. The refusal shows that the kind of voice
  // is checked as well: a sound played from a buffer cannot take a streamed voice.
  EXPECT_EQ(Audio_PlaySound(wav, 100, false), -1);
  const int32_t id = Audio_PlaySound(music, 100, false);
  ASSERT_GT(id, 0);
  EXPECT_EQ(Audio_Voices.Get(0)->id, id);
  EXPECT_TRUE(Audio_IsPlaying(id));
}

TEST_F(AudioVoiceTest, AStolenStreamedVoiceLeavesItsEmitter) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  const int32_t e = Audio_CreateEmitter();
  Audio_SetEmitterGain(e, 0.25f);
  // The emitter's voice has priority 1 and the 127 that follow have 2, which makes 128. It is
  // therefore the only voice of the lowest priority, and the play at 3 has to take it.
  ASSERT_GT(Audio_PlaySoundOn(e, music, true, 1), 0);
  for (int i = 1; i < 128; ++i) ASSERT_GT(Audio_PlaySound(music, 2, true), 0);
  const int32_t id = Audio_PlaySound(music, 3, true);
  AudioVoice* v = Audio_FindVoice(id);
  ASSERT_EQ(v, Audio_Voices.Get(0));
  EXPECT_EQ(v->emitter, nullptr);
  // The update gives the emitter its chance to set gains. Were the stolen voice still tied to it,
  // the source would end at the emitter's 0.25 and not at 1.
  Audio_Tick();
  ALfloat gain = 0;
  alGetSourcef(Audio_SourceOf(v), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 1.0f);
}

TEST_F(AudioVoiceTest, StopFadesForOneUpdateThenStops) {
  const int32_t snd = AddSound(MakeWav(500));
  const int32_t id = Audio_PlaySound(snd, 1, true);
  AudioVoice* v = Audio_FindVoice(id);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(Audio_IsPlaying(id));
  // The record is fetched before the stop, since the id no longer finds it afterwards. The stop
  // only sets the source's gain to 0 and lets it run on; the next Audio_Tick stops the source and
  // clears active.
  Audio_StopSound(id);
  EXPECT_FALSE(Audio_IsPlaying(id)) << "a fading voice is not found by its id";
  EXPECT_EQ(SourceFloat(v, AL_GAIN), 0.0f);
  EXPECT_EQ(SourceState(v), AL_PLAYING);
  Audio_Tick();
  EXPECT_FALSE(v->active);
  EXPECT_EQ(SourceState(v), AL_STOPPED);
}

TEST_F(AudioVoiceTest, PauseAndResume) {
  const int32_t snd = AddSound(MakeWav(500));
  // Two voices of one sound: pausing the first must leave the second alone, while a query with the
  // sound's handle looks at both.
  const int32_t a = Audio_PlaySound(snd, 1, true), b = Audio_PlaySound(snd, 1, true);
  Audio_PauseSound(a);
  EXPECT_TRUE(Audio_IsPaused(a));
  EXPECT_TRUE(Audio_IsPlaying(a)) << "a paused voice counts as playing";
  EXPECT_FALSE(Audio_IsPaused(b));
  EXPECT_TRUE(Audio_IsPaused(snd)) << "a sound is paused when any voice of it is";
  Audio_ResumeSound(a);
  EXPECT_FALSE(Audio_IsPaused(a));
  Audio_PauseAll();
  EXPECT_TRUE(Audio_IsPaused(a) && Audio_IsPaused(b));
  Audio_ResumeAll();
  EXPECT_EQ(SourceState(Audio_FindVoice(b)), AL_PLAYING);
}

TEST_F(AudioVoiceTest, AFinishedOneShotReadsStoppedButKeepsItsVoiceUntilReused) {
  const int32_t snd = AddSound(MakeWav(20));
  const int32_t id = Audio_PlaySound(snd, 1, false);
  // No Audio_Tick runs in this test. That the sound has ended is seen from the query alone, while
  // active stays true until another play takes the record over.
  WaitUntil([&] { return !Audio_IsPlaying(id); });
  EXPECT_FALSE(Audio_IsPlaying(id));
  EXPECT_TRUE(Audio_Voices.Get(0)->active);
  EXPECT_FALSE(Audio_Exists(id));
  EXPECT_GT(Audio_PlaySound(snd, 1, false), id);
  EXPECT_EQ(Audio_Voices.GetLength(), 1) << "the ended voice was reused";
}

TEST_F(AudioVoiceTest, FadesCountFramesOfTheRoomSpeed) {
  RoomSpeed room(60);
  const int32_t snd = AddSound(MakeWav(500));
  const int32_t id = Audio_PlaySound(snd, 1, true);
  AudioVoice* v = Audio_FindVoice(id);
  Audio_SetGain(id, 0.5, 1000);  // 1000 / 16 ms per frame
  // At 60 frames a second a frame is 1000 / 60 = 16 whole milliseconds, and 1000 / 16 = 62.5 is
  // cut to 62 steps. The step is the way to go, 0.5 - 1.0, divided by that count.
  EXPECT_EQ(v->fadeTicks, 62);
  EXPECT_FLOAT_EQ(v->fadeStep, -0.5f / 62);
  EXPECT_FLOAT_EQ(v->gain, 1.0f) << "the gain changes from the next update on";
  for (int i = 0; i < 62; ++i) Audio_Tick();
  EXPECT_NEAR(v->gain, 0.5f, 1e-5);
  EXPECT_NEAR(SourceFloat(v, AL_GAIN), 0.5f, 1e-5);

  // On the sound: set at once the gain is not limited; a fade is.
  Audio_SetGain(snd, 2.0, 0);
  EXPECT_FLOAT_EQ(Audio_GetGain(snd), 2.0f);
  Audio_SetGain(snd, 0.5, 0);
  // 100 / 16 gives 6 steps from 0.5 towards 2.0, but the fade ends at 1.0. The voice still has its
  // own 0.5 from the first fade, so its source plays at 0.5 * 1.0.
  Audio_SetGain(snd, 2.0, 100);
  EXPECT_EQ(Audio_GetSound(snd)->fadeTicks, 6);
  for (int i = 0; i < 6; ++i) Audio_Tick();
  EXPECT_FLOAT_EQ(Audio_GetGain(snd), 1.0f);
  EXPECT_NEAR(SourceFloat(v, AL_GAIN), 0.5f, 1e-5) << "voice gain times sound gain";
}

TEST(AudioFadeUpdates, WithoutARoomThirtyStepsASecond) {
  Run_SetRoom(nullptr);
  EXPECT_EQ(Audio_FadeUpdates(1000), 30);  // 33 ms a frame
  EXPECT_EQ(Audio_FadeUpdates(0), 1);
  // 10 / 33 is 0 in whole numbers and is raised to 1. The gain step is a difference divided by
  // this count, so the count must not become 0.
  EXPECT_EQ(Audio_FadeUpdates(10), 1);
}

TEST_F(AudioVoiceTest, PitchIsClamped) {
  const int32_t snd = AddSound(MakeWav(300));
  const int32_t id = Audio_PlaySound(snd, 1, true);
  const struct {
    double given;
    float kept;
  } cases[] = {{0, 0.0039f}, {-5, 0.0039f}, {300, 256.0f}, {1.5, 1.5f}};
  for (const auto& c : cases) {
    Audio_SetPitch(id, c.given);
    EXPECT_FLOAT_EQ(Audio_GetPitch(id), c.kept) << c.given;
    Audio_SetPitch(snd, c.given);
    EXPECT_FLOAT_EQ(Audio_GetPitch(snd), c.kept) << c.given;
  }
  // The voice and its sound both hold 1.5 now, yet the source reads 1.5 and not 2.25: here the two
  // pitches are not multiplied as gains are.
  EXPECT_FLOAT_EQ(SourceFloat(Audio_FindVoice(id), AL_PITCH), 1.5f);
}

TEST_F(AudioVoiceTest, LengthAndTrackPosition) {
  const int32_t snd = AddSound(MakeWav(1000));
  EXPECT_NEAR(Audio_GetSoundLength(snd), 1.0f, 1e-3);
  Audio_SetTrackPos(snd, 5.0);
  EXPECT_EQ(Audio_GetTrackPos(snd), 0.0f) << "beyond the length nothing changes";
  // On a sound the position is where later plays begin; on a voice, as further down, it moves the
  // playing source. The upper bounds leave 0.3 s for the time that passes between the call and the
  // query.
  Audio_SetTrackPos(snd, 0.5);
  EXPECT_FLOAT_EQ(Audio_GetTrackPos(snd), 0.5f);
  const int32_t id = Audio_PlaySound(snd, 1, false);
  EXPECT_GE(Audio_GetTrackPos(id), 0.5f) << "the next play starts in the middle";
  EXPECT_LT(Audio_GetTrackPos(id), 0.8f);
  Audio_SetTrackPos(id, 0.1);
  EXPECT_LT(Audio_GetTrackPos(id), 0.4f);
  EXPECT_EQ(Audio_GetSoundLength(123), -1.0f);
  EXPECT_NEAR(Audio_GetSoundLength(id), 1.0f, 1e-3) << "a voice stands for its sound";
}

TEST_F(AudioVoiceTest, SoundGainScalesItsVoices) {
  const int32_t snd = AddSound(MakeWav(300), "quiet", 0.16f);
  const int32_t id = Audio_PlaySound(snd, 1, true);
  EXPECT_NEAR(SourceFloat(Audio_FindVoice(id), AL_GAIN), 0.16f, 1e-6);
  // A change over 0 ms reaches the source without an update: 0.5 * 0.16 = 0.08.
  Audio_SetGain(id, 0.5, 0);
  EXPECT_NEAR(SourceFloat(Audio_FindVoice(id), AL_GAIN), 0.08f, 1e-6);
}

TEST_F(AudioVoiceTest, ChannelCountRebuildsTheSourcesAndForgetsEmitterVoices) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  const int32_t e = Audio_CreateEmitter();
  const int32_t id = Audio_PlaySoundOn(e, music, true, 1);
  ASSERT_GT(id, 0);
  // An immediate stop of a streamed voice only asks the player: the voice
  // stays listed on its emitter until the player lets it go.
  AudioVoice_Stop(Audio_FindVoice(id), true);
  Audio_SetChannelCount(16);
  EXPECT_EQ(Audio_ChannelCount, 16);
  EXPECT_EQ(Audio_Voices.GetLength(), 0);
  Audio_Tick();  // the emitter pass must not reach the deleted voices
  EXPECT_FALSE(Audio_IsPlaying(id));
  // Ids go on counting when the sources are rebuilt, so the old id cannot come to mean a new
  // voice. The emitter itself outlives the change and can be played on again.
  EXPECT_GT(Audio_PlaySoundOn(e, music, false, 1), id);
  // A request for 1 channel is raised to 2.
  Audio_SetChannelCount(1);
  EXPECT_EQ(Audio_ChannelCount, 2);
}

TEST_F(AudioVoiceTest, StreamedVoicesEndThroughThePlayer) {
  const int32_t music = AddStreamedSound(ReadTestFile("tone_mono.ogg"));
  EXPECT_NEAR(Audio_GetSoundLength(music), 0.5f, 0.01f);
  const int32_t id = Audio_PlaySound(music, 1, false);
  AudioVoice* v = Audio_FindVoice(id);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->streamed);
  // Jumps close to the end of the half-second tone, so that the poll has only about 0.05 s of
  // sound to wait for.
  Audio_SetTrackPos(id, 0.45);
  // Each round sleeps and then runs an update. Unlike a one-shot played from a buffer, the
  // streamed voice has to become inactive without another play taking it.
  PollUntil([&] { return !v->active; }, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Audio_Tick();
  });
  EXPECT_FALSE(v->active);
}

TEST_F(AudioVoiceTest, TheVoiceOverlayListsPlayingSources) {
  const int32_t snd = AddSound(MakeWav(1000));
  Audio_PlaySound(snd, 1, true);
  const int32_t second = Audio_PlaySound(snd, 1, true);
  Audio_SetGain(second, 0.5, 0);
  Audio_PauseSound(Audio_Voices.Get(0)->id);
  Audio_SetDebug(true);
  EXPECT_EQ(DebugOverlay_Flags, 16);
  std::vector<AudioDebugRow> rows;
  Audio_DebugRows(&rows);
  ASSERT_EQ(rows.size(), 1u) << "a paused source is left out";
  EXPECT_EQ(rows[0].source, Audio_SourceOf(Audio_FindVoice(second)));
  // The gain is shown in 65536ths: 0.5 * 65536 = 32768.
  EXPECT_EQ(rows[0].gain65536, 32768);
  EXPECT_GT(rows[0].buffer, 0);
  EXPECT_GE(rows[0].marker, 0.0f);
  EXPECT_LT(rows[0].marker, 100.0f);
  Audio_SetDebug(false);
  EXPECT_EQ(DebugOverlay_Flags, 0);
}

TEST(AudioNoAudio, EverythingIsOff) {
  const char* tokens[] = {"vx_tests", "-noaudio"};
  CommandLine_SetTokens(2, tokens);
  CommandLine_Parse();
  // This test has no fixture, so it parses the option and creates the sound system itself, in that
  // order. The audio system is asked for with true, and "-noaudio" still has to leave it without a
  // device.
  ASSERT_TRUE(UseAudioSystemOfOptions(true));
  SoundSystem_Create();
  EXPECT_EQ(Audio_GetSystem(), 0);
  EXPECT_EQ(Audio_PlaySound(0, 1, false), -1);
  EXPECT_EQ(Audio_CreateEmitter(), -1);
  Audio_Tick();
  SoundTick();
  Sound_Reset();
  Data_Reset();
  // The parsed options belong to the whole process. The fixtures reset them in SetUp, but a plain
  // TEST does not and would otherwise run with "-noaudio".
  CommandLine_Reset();
}

}  // namespace

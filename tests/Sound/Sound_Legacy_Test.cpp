// The older sound system: slots of four sources, frame-counted fades and the
// music player's routing; CD audio and media commands on this platform.
#include <AL/al.h>

#include "Code/Code_Function.h"
#include "Sound/Sound_CD.h"
#include "Sound/Sound_Hardware.h"
#include "Sound_TestSupport.h"

namespace {

// Runs on the older slots: UseAudioSystemOfOptions gets false here, where AudioFixture passes
// true.
class SoundLegacyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandLine_Reset();  // no "-noaudio"
    ASSERT_TRUE(UseAudioSystemOfOptions(false));
    SoundSystem_Create();
    m_image = MakeWav(300);
    // The length is taken before the insert, so it counts the WAV alone: 300 ms at 22050 Hz are
    // 6615 samples of 2 bytes, with the 44-byte header 13274.
    const uint32_t n = uint32_t(m_image.size());
    m_image.insert(m_image.begin(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
  }
  void TearDown() override {
    Sound_Reset();
    Data_Reset();
  }
  std::vector<uint8_t> m_image;  // u32 count, then the WAV
};

ALint State(ALuint source) {
  ALint s = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &s);
  return s;
}

TEST_F(SoundLegacyTest, FourPlaysOverlapAndTheFifthRestartsTheFirst) {
  const int32_t slot = SoundSystem_LoadFromData(m_image.data(), 0);
  const HardwareSound* h = SoundSystem_Slot(slot)->hardware;
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 4; ++i) SoundSystem_Play("beep.wav", slot, false);
  for (ALuint s : h->sources) EXPECT_EQ(State(s), AL_PLAYING);
  // After four plays the index has gone 1, 2, 3 and back to 0, so the next play uses the first
  // source again although it is still playing.
  EXPECT_EQ(h->nextSource, 0);
  // Moves the first source well into the sound. If the fifth play restarts it, the offset falls
  // back below 0.15; if not, it stays at 0.2 or more.
  alSourcef(h->sources[0], AL_SEC_OFFSET, 0.2f);
  SoundSystem_Play("beep.wav", slot, false);
  ALfloat at = 1;
  alGetSourcef(h->sources[0], AL_SEC_OFFSET, &at);
  EXPECT_LT(at, 0.15f);
  EXPECT_TRUE(SoundSystem_IsPlaying("beep.wav", slot));
  SoundSystem_Stop("beep.wav", slot);
  EXPECT_FALSE(SoundSystem_IsPlaying("beep.wav", slot));
}

TEST_F(SoundLegacyTest, VolumeFadesCountFramesAndStopAtOne) {
  const int32_t slot = SoundSystem_LoadFromData(m_image.data(), 0);
  HardwareSound* h = SoundSystem_Slot(slot)->hardware;
  SoundSystem_SetVolume(slot, 0.5, 0);
  SoundTick();
  EXPECT_FLOAT_EQ(h->gain, 0.5f) << "0 ms is one step";
  SoundSystem_SetVolume(slot, 2.0, 100);  // 3 frames at 30 a second
  // Without a room a frame is 33 ms, and 100 / 33 gives 3 steps. The goal of 2.0 is not reached:
  // the gain ends at 1.0.
  EXPECT_EQ(h->fadeSteps, 3);
  for (int i = 0; i < 3; ++i) SoundTick();
  EXPECT_FLOAT_EQ(h->gain, 1.0f);
  // Music: the music marker of a music slot; its fade is not clamped.
  const int32_t music = SoundSystem_LoadFromData(nullptr, 1);
  SoundSystem_SetVolume(music, 3.0, 0);
  SoundTick();
  EXPECT_FLOAT_EQ(SoundSystem_MusicVolume, 3.0f);
}

TEST_F(SoundLegacyTest, MusicFilesGoToTheMusicPlayer) {
  const int32_t slot = SoundSystem_LoadFromData(m_image.data(), 0);
  ConsoleCapture log;
  // The slot holds a playable WAV, yet the ending of the name decides. ".midi" is looked for as
  // ".mp3", and the slot's first source stays in its initial state.
  SoundSystem_Play("theme.midi", slot, true);
  EXPECT_TRUE(log.Has("error opening mp3 file theme.mp3")) << log.Text();
  EXPECT_FALSE(SoundSystem_IsPlaying("theme.midi", slot));
  EXPECT_EQ(State(SoundSystem_Slot(slot)->hardware->sources[0]), AL_INITIAL);
  SoundSystem_Play("LOUD.MP3", slot, false);  // endings compare in lower case only
  EXPECT_EQ(State(SoundSystem_Slot(slot)->hardware->sources[0]), AL_PLAYING);
}

TEST_F(SoundLegacyTest, AnUndecodableImageKeepsAnEmptySlot) {
  // A count of 4, low byte first, and then four bytes that are no sound. The slot is still handed
  // out, with no hardware behind it, so playing and asking must both cope with a null there.
  const uint8_t junk[] = {4, 0, 0, 0, 'j', 'u', 'n', 'k'};
  ConsoleCapture log;
  const int32_t slot = SoundSystem_LoadFromData(junk, 0);
  EXPECT_EQ(SoundSystem_Slot(slot)->hardware, nullptr);
  EXPECT_TRUE(log.Has("ALUT error on load")) << log.Text();
  SoundSystem_Play("junk.wav", slot, false);
  EXPECT_FALSE(SoundSystem_IsPlaying("junk.wav", slot));
}

TEST(SoundCd, ThisPlatformHasNoDiscAndNoMediaCommands) {
  EXPECT_FALSE(CD_Present());
  EXPECT_EQ(CD_Number(), 0);
  EXPECT_EQ(CD_TrackLength(1), 0);
  EXPECT_FALSE(CD_Playing());
  // Nothing can be read back from this call; with no disc it only has to return.
  CD_Play(1, 3);
  EXPECT_STREQ(MCI_Command("status cdaudio mode"), "");
}

}  // namespace

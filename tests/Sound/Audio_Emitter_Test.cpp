// Emitters and the listener on the null output.
#include <AL/al.h>

#include <chrono>
#include <thread>

#include "Sound/Audio_Emitter.h"
#include "Sound_TestSupport.h"
#include "Support/Support_Data_Structures.h"
#include "Test_Wait.h"

namespace {

using AudioEmitterTest = AudioFixture;

// Three creates already give a table of 8, so it grows in blocks. Slots 3 to 7 then fill that
// block, and the ninth emitter, index 8, brings the size to 16. In between, index 1 is freed and
// has to be handed out again before a higher index is used.
TEST_F(AudioEmitterTest, TheTableGrowsByEightAndReusedEmittersStartFresh) {
  EXPECT_EQ(Audio_CreateEmitter(), 0);
  EXPECT_EQ(Audio_CreateEmitter(), 1);
  EXPECT_EQ(Audio_CreateEmitter(), 2);
  EXPECT_EQ(Audio_EmitterTableSize(), 8);
  // Falloff, gain and pitch are set away from the defaults checked after the reuse, so a create
  // that kept the old slot's values would show up there.
  Audio_SetEmitterFalloff(1, 5, 50, 3);
  Audio_SetEmitterGain(1, 0.25f);
  Audio_SetEmitterPitch(1, 2.0f);
  Audio_SetEmitterPosition(1, 10, 20, 30);
  Audio_FreeEmitter(1);
  EXPECT_FALSE(Audio_EmitterExists(1));
  float at[3];
  Audio_GetEmitterPosition(1, at);
  EXPECT_EQ(at[1], 20.0f) << "a freed emitter keeps its last position";
  // Index 100 is past the table. The array still holds the freed emitter's 10, 20, 30, so a sum of
  // 0 proves that the getter writes zeros and does not just return.
  Audio_GetEmitterPosition(100, at);
  EXPECT_EQ(at[0] + at[1] + at[2], 0.0f);
  EXPECT_EQ(Audio_CreateEmitter(), 1);
  const AudioEmitter* e = Audio_GetEmitter(1);
  EXPECT_EQ(e->reference, 100.0f);
  EXPECT_EQ(e->maximum, 100000.0f);
  EXPECT_EQ(e->factor, 1.0f);
  EXPECT_EQ(Audio_GetEmitterGain(1), 1.0f);
  EXPECT_EQ(Audio_GetEmitterPitch(1), 1.0f);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(Audio_CreateEmitter(), i);
  EXPECT_EQ(Audio_CreateEmitter(), 8);
  EXPECT_EQ(Audio_EmitterTableSize(), 16);
}

TEST_F(AudioEmitterTest, InvalidValuesAreIgnored) {
  const int32_t e = Audio_CreateEmitter();
  Audio_SetEmitterGain(e, -1.0f);
  Audio_SetEmitterPitch(e, -1.0f);
  // NaN compares false with everything, so a plain "less than zero" test would let it through; the
  // setter has to reject it separately.
  Audio_SetEmitterGain(e, std::nanf(""));
  EXPECT_EQ(Audio_GetEmitterGain(e), 1.0f);
  EXPECT_EQ(Audio_GetEmitterPitch(e), 1.0f);
  // Nothing was created at index 5. The getters answer with fixed fallbacks, gain 0 but pitch 1
  // and mask 1, and a play is refused with -1.
  EXPECT_EQ(Audio_GetEmitterGain(5), 0.0f);
  EXPECT_EQ(Audio_GetEmitterPitch(5), 1.0f);
  EXPECT_EQ(Audio_GetEmitterListenerMask(5), 1u);
  EXPECT_EQ(Audio_PlaySoundOn(5, 0, false, 1), -1);
}

TEST_F(AudioEmitterTest, VoicesFollowTheirEmitterAndLeaveWhenEnded) {
  const int32_t snd = AddSound(MakeWav(400));
  const int32_t shortSnd = AddSound(MakeWav(20));
  // The sound's pitch of 0.5 times the emitter's 2.0 gives the 1.0 read from the source below. No
  // tick runs before that read, so the play itself must apply the product.
  Audio_GetSound(snd)->pitch = 0.5f;
  const int32_t e = Audio_CreateEmitter();
  Audio_SetEmitterPitch(e, 2.0f);
  Audio_SetEmitterGain(e, 0.5f);
  const int32_t id = Audio_PlaySoundOn(e, snd, true, 1);
  const int32_t brief = Audio_PlaySoundOn(e, shortSnd, false, 1);
  AudioVoice* v = Audio_FindVoice(id);
  AudioVoice* b = Audio_FindVoice(brief);
  ASSERT_TRUE(v && b);
  EXPECT_EQ(v->emitter, Audio_GetEmitter(e));
  ALfloat pitch = 0, gain = 0, pos[3] = {};
  alGetSourcef(Audio_SourceOf(v), AL_PITCH, &pitch);
  EXPECT_FLOAT_EQ(pitch, 1.0f);
  Audio_SetEmitterPosition(e, 1, 2, 3);
  // The new position is checked on the OpenAL source after a tick, unlike the pitch above.
  Audio_Tick();
  alGetSourcefv(Audio_SourceOf(v), AL_POSITION, pos);
  EXPECT_EQ(pos[0], 1.0f);
  EXPECT_EQ(pos[2], 3.0f);
  alGetSourcef(Audio_SourceOf(v), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.5f) << "voice gain x sound gain x emitter gain";
  // The short sound ends by itself, but its voice record stays taken until a tick. That is why b
  // is a pointer kept from earlier and is read again after the tick.
  WaitUntil([&] { return !Audio_IsPlaying(brief); });
  Audio_Tick();
  EXPECT_FALSE(b->active) << "the emitter pass frees a voice that has ended";
  EXPECT_EQ(b->emitter, nullptr);
  EXPECT_TRUE(v->active);
  // Two stages: the id stops counting as playing at once, while the voice record is released at
  // the next tick.
  Audio_FreeEmitter(e);
  EXPECT_FALSE(Audio_IsPlaying(id)) << "freeing an emitter fades its voices out";
  Audio_Tick();
  EXPECT_FALSE(v->active);
}

TEST_F(AudioEmitterTest, ListenerMasksAreStoredAndCopied) {
  // The mask is set before the create because a new emitter takes over the listener's current
  // mask. A voice then copies its emitter's mask, here 3, or the listener's 6 when it is played
  // without an emitter.
  Audio_SetListenerMask(6);
  const int32_t e = Audio_CreateEmitter();
  EXPECT_EQ(Audio_GetEmitterListenerMask(e), 6u);
  Audio_SetEmitterListenerMask(e, 3);
  const int32_t snd = AddSound(MakeWav(200));
  const int32_t onEmitter = Audio_PlaySoundOn(e, snd, true, 1);
  const int32_t plain = Audio_PlaySound(snd, 1, true);
  EXPECT_EQ(Audio_GetVoiceListenerMask(onEmitter), 3u);
  EXPECT_EQ(Audio_GetVoiceListenerMask(plain), 6u);
  Audio_SetVoiceListenerMask(plain, 9);
  EXPECT_EQ(Audio_GetVoiceListenerMask(plain), 9u);
  EXPECT_EQ(Audio_GetVoiceListenerMask(snd), 1u) << "only voice ids";
  // Puts the mask back to 1 so that the 6 is not left behind for later tests.
  Audio_SetListenerMask(1);
}

TEST_F(AudioEmitterTest, TheListener) {
  Audio_SetListenerPosition(0, 4, 5, 6);
  // There is one listener, index 0. Writing to index 1 must leave x at 4, and reads with a wrong
  // index give -1 or 0.
  Audio_SetListenerPosition(1, 7, 7, 7);
  EXPECT_EQ(Audio_Listener()->x, 4.0f);
  EXPECT_EQ(Audio_GetListenerData(1), -1);
  const int32_t map = Audio_GetListenerData(0);
  EXPECT_GE(map, 0);
  EXPECT_TRUE(DS_Exists(map, DS_KIND_MAP));
  Audio_SetMasterGain(0, -2);
  EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
  Audio_SetMasterGain(0, 0.5);
  EXPECT_EQ(Audio_GetMasterGain(0), 0.5f);
  EXPECT_EQ(Audio_GetMasterGain(1), 0.0f);
  // The master gain is read from OpenAL before any tick, the position after one.
  ALfloat gain = 0;
  alGetListenerf(AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.5f);
  EXPECT_EQ(Audio_GetListenerCount(), 1);
  EXPECT_EQ(Audio_GetListenerInfo(2), -1);
  Audio_Tick();
  ALfloat pos[3] = {};
  alGetListenerfv(AL_POSITION, pos);
  EXPECT_EQ(pos[1], 5.0f);
}

TEST_F(AudioEmitterTest, FalloffModels) {
  const struct {
    int model;
    ALenum al;
  } cases[] = {{0, AL_NONE},
               {1, AL_INVERSE_DISTANCE},
               {2, AL_INVERSE_DISTANCE_CLAMPED},
               {3, AL_LINEAR_DISTANCE},
               {4, AL_LINEAR_DISTANCE_CLAMPED},
               {5, AL_EXPONENT_DISTANCE},
               {6, AL_EXPONENT_DISTANCE_CLAMPED}};
  for (const auto& c : cases) {
    Audio_SetFalloffModel(c.model);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), c.al) << c.model;
  }
  ConsoleCapture log;
  // Model 7 is refused and the previous model stays. The last check therefore relies on the table
  // ending with model 6.
  Audio_SetFalloffModel(7);
  EXPECT_TRUE(log.Has("Attempting to set audio falloff to unknown model\n"));
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_EXPONENT_DISTANCE_CLAMPED);
}

}  // namespace

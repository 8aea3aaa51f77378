// A game that asks for more channels than the device gives (OpenAL Soft held
// to 200 sources) plays on the channels it got: the sounds are heard in the
// wave output, voices are stolen by priority on the real count, and the
// shortfall is reported once.
#include "Builder/Builder_Game.h"
#include "Sound_WaveRun.h"

namespace {

std::vector<uint8_t> ChannelGame() {
  vxbuilder::GameDef g;
  g.audio = {MakeWav(300, 22050, 1, 0.004)};
  vxbuilder::SoundDef s;
  s.name = "sndTone";
  s.file = "tone.wav";
  s.audio = 0;
  g.sounds.push_back(s);
  vxbuilder::ObjectDef o;
  o.name = "objChannels";
  o.events.push_back({0, 0, g.AddCode("Object_objChannels_Create_0", std::string("t = 0;"))});
  o.events.push_back({3, 0, g.AddCode("Object_objChannels_Step_0", std::string(R"(
    t += 1;
    if (t == 20) {
      audio_channel_num(300);
      audio_channel_num(300);
      n = 0;
      repeat (300) {
        v = audio_play_sound(sndTone, 1, true);
        if (audio_is_playing(v)) n += 1;
      }
      low = audio_play_sound(sndTone, 0, false);
      high = audio_play_sound(sndTone, 5, false);
      show_debug_message("voices " + string(n) + " low " + string(low) + " high " + string(audio_is_playing(high)));
    }
    // On until the mix has played the stealing voice to its end (however
    // late it runs).
    if (t > 20 && (!audio_is_playing(high) || t == 3000)) game_end();
  )"))});
  g.objects.push_back(o);
  return OneRoomGame(g, "rmChannels");
}

TEST(AudioChannels, MoreChannelsThanTheDeviceGivesStillPlay) {
  const WaveRun run = RunWithWaveOutput(ChannelGame(), "sources = 200\n");
  const ProcessResult& r = run.run;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Every source the device gave takes a voice; a lower priority finds none,
  // a higher one steals.
  EXPECT_NE(r.output.find("voices 200 low -1 high 1\n"), std::string::npos) << r.output;
  const std::string shortfall = "Audio: the device gives 200 of the 300 channels asked for\n";
  const size_t at = r.output.find(shortfall);
  EXPECT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(shortfall, at + 1), std::string::npos) << "reported once";
  EXPECT_EQ(r.output.find("OpenAL error"), std::string::npos) << r.output;
  ASSERT_TRUE(run.read) << r.output;
  int peak = 0;
  for (int16_t v : run.wave.samples) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 1000) << "silence only";
}

}  // namespace

// A game that asks for more channels than the device gives (OpenAL Soft held
// to 200 sources) plays on the channels it got: the sounds are heard in the
// wave output, voices are stolen by priority on the real count, and the
// shortfall is reported once.
#include <fstream>

#include "Builder/Builder_Game.h"
#include "Run/Run_Process.h"
#include "Sound_TestSupport.h"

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
    if (t == 40) game_end();
  )"))});
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rmChannels";
  r.speed = 60;
  r.instances.push_back({0, 0, 0, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

TEST(AudioChannels, MoreChannelsThanTheDeviceGivesStillPlay) {
  char dir[] = "/tmp/vx_channels_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  const std::vector<uint8_t> game = ChannelGame();
  std::ofstream(folder + "/game.win", std::ios::binary).write((const char*)game.data(), std::streamsize(game.size()));
  std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                            "frequency = 22050\nsources = 200\n[wave]\nfile = "
                                         << folder << "/out.wav\n";
  const ProcessResult r = RunProgram("timeout 30 env ALSOFT_DRIVERS=wave ALSOFT_CONF=" + folder + "/alsoft.conf " +
                                     std::string(VX_RUNNER_PATH) + " -game " + folder + "/game.win -oldexec");
  Wave w;
  const bool read = ReadWave(folder + "/out.wav", &w);
  std::system(("rm -rf " + folder).c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Every source the device gave takes a voice; a lower priority finds none,
  // a higher one steals.
  EXPECT_NE(r.output.find("voices 200 low -1 high 1\n"), std::string::npos) << r.output;
  const std::string shortfall = "Audio: the device gives 200 of the 300 channels asked for\n";
  const size_t at = r.output.find(shortfall);
  EXPECT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(shortfall, at + 1), std::string::npos) << "reported once";
  EXPECT_EQ(r.output.find("OpenAL error"), std::string::npos) << r.output;
  ASSERT_TRUE(read) << r.output;
  int peak = 0;
  for (int16_t v : w.samples) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 1000) << "silence only";
}

}  // namespace

// A whole run of a game that plays one WAV, with OpenAL Soft writing the mix
// to a wave file: the sound is heard, for as long as it lasts, and the
// game's sound built-ins answer from the running game. The game goes on by
// what the mix has done (a voice that has played to its end reads stopped),
// never by how long its steps took, so a loaded machine that mixes late
// writes the same file.
#include <fstream>

#include "Builder/Builder_Game.h"
#include "Run/Run_Process.h"
#include "Sound_TestSupport.h"
#include "Sound_WaveRun.h"

namespace {

std::vector<uint8_t> CaptureGame() {
  vxbuilder::GameDef g;
  g.header.displayName = "Audio Game";
  g.audio = {MakeWav(200, 22050, 1, 0.8)};
  vxbuilder::SoundDef s;
  s.name = "sndBeep";
  s.file = "beep.wav";
  s.audio = 0;
  g.sounds.push_back(s);
  vxbuilder::ObjectDef o;
  o.name = "objAudio";
  o.events.push_back({0, 0, g.AddCode("Object_objAudio_Create_0",
                                      std::string("t = 0; phase = 0; v = -1; q = -1; m = -1; k = -1; s = 0;"))});
  o.events.push_back({3, 0, g.AddCode("Object_objAudio_Step_0", std::string(R"(
    t += 1;
    if (t == 30) {
      v = audio_play_sound(sndBeep, 10, false);
      show_debug_message("play " + string(v) + " " + string(audio_is_playing(v)));
    }
    // Mixed to its end: the same beep unheard, 200 ms of the mix without
    // sound after it.
    if (phase == 0 && t > 30 && !audio_is_playing(v)) {
      audio_sound_gain(sndBeep, 0, 0);
      q = audio_play_sound(sndBeep, 10, false);
      phase = 1;
    }
    if (phase == 1 && !audio_is_playing(q)) {
      m = audio_create_stream("tone_mono.ogg");
      k = audio_play_sound(m, 1, true);
      audio_sound_gain(k, 0.5, 0);
      show_debug_message("stream " + string(m) + " " + string(audio_is_playing(k)) + " " +
                         string(audio_is_playing(sndBeep)) + " " + string(audio_sound_get_gain(k)));
      s = t;
      phase = 2;
    }
    if (phase == 2 && t == s + 5) audio_stop_all();
    // A streamed voice is let go once its thread has closed the stream.
    if (phase == 2 && t >= s + 7 && (!audio_is_playing(m) || t == s + 600)) {
      show_debug_message("stopped " + string(audio_is_playing(m)));
      game_end();
    }
  )"))});
  g.objects.push_back(o);
  return OneRoomGame(g, "rmAudio");
}

TEST(AudioCapture, AGameThatPlaysOneWav) {
  const WaveRun run = RunWithWaveOutput(CaptureGame(), "", {{"tone_mono.ogg", ReadTestFile("tone_mono.ogg")}});
  const ProcessResult& r = run.run;
  const Wave& w = run.wave;
  const bool read = run.read;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("play 400001 1\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("stream 300000 1 0 0.50\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("stopped 0\n"), std::string::npos) << r.output;
  ASSERT_TRUE(read) << r.output;
  ASSERT_EQ(w.channels, 2);

  // The first sound heard: the beep, from step 30, after the silence of the
  // start-up and the steps before (the file starts when the device opens,
  // while the window and the graphics device are made). Where in the file
  // it falls depends on how soon the machine ran those, so only its order
  // is checked.
  const size_t frames = w.samples.size() / 2;
  auto level = [&](size_t f) { return std::max(std::abs(int(w.samples[2 * f])), std::abs(int(w.samples[2 * f + 1]))); };
  size_t onset = 0;
  while (onset < frames && level(onset) < 1000) ++onset;
  ASSERT_LT(onset, frames) << "silence only";
  EXPECT_GT(onset, 0u) << "a sound from the file's start";
  const double start = double(onset) / w.rate;
  // It lasts 200 ms: the first quiet stretch of 20 ms comes after that.
  size_t end = onset, quiet = 0, peak = 0;
  for (size_t f = onset; f < frames && quiet < size_t(w.rate / 50); ++f) {
    if (level(f) < 1000) {
      ++quiet;
    } else {
      quiet = 0;
      end = f;
      peak = std::max(peak, size_t(level(f)));
    }
  }
  std::printf("heard at %.3f s for %.3f s, peak %zu\n", start, double(end - onset) / w.rate, peak);
  EXPECT_NEAR(double(end - onset) / w.rate, 0.2, 0.03);
  EXPECT_GT(peak, 0.5 * 0.8 * 32767) << "a mono source in the middle";
  EXPECT_LE(peak, 32767u);
}

}  // namespace

namespace {

TEST(AudioCapture, WithoutADeviceTheGameRunsSilently) {
  char dir[] = "/tmp/vx_nodevice_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  const std::vector<uint8_t> game = CaptureGame();
  std::ofstream(folder + "/game.win", std::ios::binary).write((const char*)game.data(), std::streamsize(game.size()));
  const ProcessResult r = RunProgram("env ALSOFT_DRIVERS=no-such-output " + std::string(VX_RUNNER_PATH) +
                                     " -game " + folder + "/game.win -oldexec");
  std::system(("rm -rf " + folder).c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string line = "Sound: no audio device";
  const size_t at = r.output.find(line);
  EXPECT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "one line only";
  EXPECT_NE(r.output.find("play -1 0\n"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// The two audio overlays drawn in a running game: the voices (audio_debug)
// and a playing sync group (audio_sync_group_debug).
TEST(AudioCapture, TheAudioOverlaysDraw) {
  char dir[] = "/tmp/vx_overlay_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  vxbuilder::GameDef g;
  g.audio = {MakeWav(500, 22050, 1, 0.5), ReadTestFile("tone_stereo.ogg")};
  vxbuilder::SoundDef beep;
  beep.name = "sndBeep", beep.file = "beep.wav", beep.audio = 0;
  vxbuilder::SoundDef music = beep;
  music.name = "sndMusic", music.file = "music.ogg", music.audio = 1, music.kind = 102;
  g.sounds = {beep, music};
  vxbuilder::ObjectDef o;
  o.name = "objOverlay";
  o.events.push_back({0, 0, g.AddCode("Object_objOverlay_Create_0", std::string("t = 0; s = -1;"))});
  o.events.push_back({3, 0, g.AddCode("Object_objOverlay_Step_0", std::string(R"(
    t += 1;
    if (t == 2) { audio_play_sound(sndBeep, 1, true); audio_debug(true); }
    if (t == 6) {
      s = audio_create_sync_group(true);
      audio_play_in_sync_group(s, sndMusic);
      audio_start_sync_group(s);
      audio_sync_group_debug(s);
    }
    if (t == 20) {
      show_debug_message("sync " + string(audio_sync_group_is_playing(s)));
      game_end();
    }
  )"))});
  g.objects.push_back(o);
  vxbuilder::RoomDef r;
  r.name = "rmOverlay";
  r.speed = 60;
  r.instances.push_back({0, 0, 0, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  std::ofstream(folder + "/game.win", std::ios::binary).write((const char*)bytes.data(), std::streamsize(bytes.size()));
  const ProcessResult run = RunProgram("env ALSOFT_DRIVERS=null " + std::string(VX_RUNNER_PATH) + " -game " +
                                       folder + "/game.win -oldexec");
  std::system(("rm -rf " + folder).c_str());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("sync 1\n"), std::string::npos) << run.output;
}

}  // namespace

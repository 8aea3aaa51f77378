#pragma once
// A whole run of a builder-made game in the runner, with OpenAL Soft writing
// the mix to a wave file, in a temporary folder removed afterwards.
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Builder/Builder_Game.h"
#include "Run/Run_OneRoomGame.h"
#include "Run/Run_Process.h"
#include "Sound_TestSupport.h"

struct WaveRun {
  ProcessResult run;
  Wave wave;
  bool read = false;  // the wave file was written and read back
};

// The game and the files put beside it; general holds further lines of the
// output's [general] section.
inline WaveRun RunWithWaveOutput(const std::vector<uint8_t>& game, const std::string& general = "",
                                 const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {}) {
  WaveRun r;
  char dir[] = "/tmp/vx_wave_XXXXXX";
  if (!mkdtemp(dir)) {
    ADD_FAILURE() << "no temporary folder";
    return r;
  }
  const std::string folder = dir;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write("game.win", game);
  for (const auto& [name, bytes] : files) write(name, bytes);
  std::ofstream(folder + "/alsoft.conf") << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                            "frequency = 22050\n"
                                         << general << "[wave]\nfile = " << folder << "/out.wav\n";
  r.run = RunProgram("env ALSOFT_DRIVERS=wave ALSOFT_CONF=" + folder + "/alsoft.conf " +
                     std::string(VX_RUNNER_PATH) + " -game " + folder + "/game.win -oldexec");
  r.read = ReadWave(folder + "/out.wav", &r.wave);
  std::system(("rm -rf " + folder).c_str());
  return r;
}

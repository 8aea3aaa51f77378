// Writes the seeds of fuzz_script's corpus: the script corpus's units and
// the game's own code in pieces.
//   seeds_script DIR
#include <fstream>
#include <string>

#include "Fuzz_ScriptCorpus.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  int written = 0;
  for (const auto& seeds : {FuzzSeed_ScriptUnits(VX_SOURCE_DIR "/tests/Code/Scripts"), FuzzSeed_GameCode(VX_SOURCE_DIR "/game")})
    for (const FuzzSeedText& s : seeds) {
      std::ofstream(dir + "/seed_" + s.name, std::ios::binary) << s.text;
      ++written;
    }
  return written > 0 ? 0 : 1;
}

// vx_input_script: writes the input recording of an input script, for
// "-playback".
//   vx_input_script SCRIPT.txt -o RECORDING
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Code/Code_Constant.h"
#include "InputScript/InputScript.h"

// Exits with 2 for a bad command line, 1 when reading, parsing or writing fails, and 0 on success.
int main(int argc, char** argv) {
  std::string input, output;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // A trailing -o with no path fails this test and is reported as unknown. A repeated -o
    // overrides the earlier one, while a second script name is rejected.
    if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!a.empty() && a[0] != '-' && input.empty()) {
      input = a;
    } else {
      std::fprintf(stderr, "vx_input_script: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    std::fprintf(stderr, "usage: vx_input_script SCRIPT.txt -o RECORDING\n");
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vx_input_script: cannot read %s\n", input.c_str());
    return 1;
  }
  std::stringstream text;
  // An empty file sets failbit on text, but str() still returns an empty script.
  text << in.rdbuf();
  Code_Constant_Init();
  std::string error;
  const bool ok = vxinput::InputScript_Write(text.str(), output, &error);
  // Freed before ok is tested, so both outcomes release the table.
  Code_Constant_Free();
  if (!ok) {
    std::fprintf(stderr, "vx_input_script: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

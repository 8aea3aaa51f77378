// Writes the seeds of fuzz_bytecode's corpus: every unit of the script
// corpus that compiles with the target's built-ins, as its bytecode, run-time
// strings, debug information and source.
//   seeds_bytecode DIR
#include <fstream>
#include <string>

#include "Code/Code_Record.h"
#include "Fuzz_BytecodeInput.h"
#include "Fuzz_ScriptCorpus.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  Value_Error_SetShowErrors(false);
  FuzzBytecode_RegisterBuiltins();
  int written = 0;
  for (const FuzzSeedText& s : FuzzSeed_ScriptUnits(VX_SOURCE_DIR "/tests/Code/Scripts")) {
    CCode unit(CODE_PROGRAM, s.text.c_str(), s.name.c_str());
    if (CCode::Compile(&unit, s.name.c_str()) && unit.m_bytecode) {
      FuzzBytecodeInput in;
      in.stringBase = unit.m_bytecode->stringBase;
      for (int32_t i = 0; i < unit.m_bytecode->stringCount; ++i) in.strings.push_back(unit.m_bytecode->strings[i]);
      if (unit.m_debugInfo)
        in.debugInfo.assign(reinterpret_cast<const char*>(unit.m_debugInfo->data), size_t(unit.m_debugInfo->length));
      in.source = s.text;
      in.code.assign(reinterpret_cast<const char*>(unit.m_bytecode->data), size_t(unit.m_bytecode->length));
      std::ofstream(dir + "/seed_" + s.name, std::ios::binary) << FuzzBytecode_Write(in);
      ++written;
    }
    Value_Error_Reset();
  }
  return written > 0 ? 0 : 1;
}

// libFuzzer target: any text through the script compiler (lexer, name
// resolution, parser, checks, bytecode generation) as a program and as an
// expression, with the runner's built-ins, constants and variables known, as
// data files and extensions hand it source. The answer is a compile error or
// a tree; never a crash, a hang or memory without bound. What the compiler
// makes of a text it accepts must pass the checks code from outside gets
// (VM_CheckStack): the compiler and the checker agree on what the machine
// may run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Code/Code_Record.h"
#include "Code/VM_Format.h"
#include "Function/Function_Service.h"
#include "Platform/Console.h"
#include "Run/Run_Register.h"
#include "Session/Session_State.h"
#include "Value/Value_Error.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dbg_csol.SetEchoToStdout(false);
  rel_csol.SetEchoToStdout(false);
  Function_RegisterAll();
  Vexa_Functions_RegisterConstants();
  Run_RegisterVariables();
  Value_Error_SetShowErrors(false);
  Value_Error_SetExitTargetMode(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text up to its first 0 byte, as a data file's string is read.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (CodeKind kind : {CODE_PROGRAM, CODE_EXPRESSION}) {
    CCode unit(kind, text.c_str(), "fuzz");
    if (CCode::Compile(&unit, "fuzz") && unit.m_bytecode) {
      char error[256];
      if (!VM_CheckStack(unit.m_bytecode, error, sizeof error, true)) {
        std::fprintf(stderr, "the compiler's bytecode fails the checks: %s\n", error);
        std::abort();
      }
    }
    Value_Error_Reset();
    Run_State_Reset();
  }
  return 0;
}

// The builder's compile pass: the game's data file, written with source only,
// is loaded into the runner's own tables in a child process and every unit
// is compiled there by the start-up steps the runner itself runs; the child
// sends back each unit's bytecode, debug information and string constants,
// and the user variable names in id order.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Builder/Builder_Game.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Code/VM_Format.h"
#include "Extension/Extension_Main.h"
#include "Function/Function_Service.h"
#include "Object/Object_Main.h"
#include "Object/Object_Motion.h"
#include "Platform/Console.h"
#include "Room/Room_Main.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Run/Run_Register.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Names.h"

namespace vxbuilder {

namespace {

// The child's report: u32 words and length-prefixed byte runs.
struct Report {
  std::vector<uint8_t> bytes;
  void U32(uint32_t v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Run(const void* p, uint32_t n) {
    U32(n);
    Raw(p, n);
  }
};

struct Reader {
  const std::vector<uint8_t>& bytes;
  // The position never passes the end of bytes, since both methods check before they advance it.
  size_t at = 0;
  // Cleared by the first read that runs past the end and not set again, so a caller may do several
  // reads and test it once.
  bool ok = true;
  uint32_t U32() {
    uint32_t v = 0;
    if (at + 4 > bytes.size()) return ok = false, 0;
    std::memcpy(&v, &bytes[at], 4);
    at += 4;
    return v;
  }
  const uint8_t* Run(uint32_t* n) {
    *n = U32();
    // The length is compared with what is left, not added to the position, so a huge length cannot
    // overflow the check. A run of length 0 passes, even at the very end.
    if (!ok || *n > bytes.size() - at) return ok = false, nullptr;
    const uint8_t* p = bytes.data() + at;
    at += *n;
    return p;
  }
};

// Stands where a unit's index would. Indices come from a non-negative int32_t, so none can equal
// it.
constexpr uint32_t kEndOfUnits = 0xFFFFFFFFu;

// In the child: the runner's start-up up to the compile of every unit, on a
// fresh set of built-in, constant and name tables.
Report CompileInThisProcess(const std::vector<uint8_t>& file) {
  Report r;
  rel_csol.SetEchoToStdout(false);
  dbg_csol.SetEchoToStdout(false);
  Value_Error_SetShowErrors(false);
  Code_SetOldExec(false);
  Code_SetNativeScripts(false);
  // The forked child inherits whatever tables the caller had filled. They are freed here before
  // the calls below fill them again.
  Code_Function_Free();
  Code_Constant_Free();
  Variable_Names_Free();
  Code_Constant_Init();
  Vexa_Functions_RegisterConstants();
  Run_RegisterVariables();
  Run_InstallServices();
  Function_RegisterAll();
  char* why = nullptr;
  std::string error;
  // Nothing is in the report yet, so a failed load returns an empty one, which the parent takes as
  // a failure.
  if (!DataFile_Use(file.data(), file.size(), "build.win", &why) || !LoadGameData(&error)) return r;
  Extension_Prepare();  // its constants; a library that does not load changes no compile
  Code_Constant_Prepare();
  Script_Prepare();
  TimeLine_Prepare();
  Object_Prepare();
  Room_Prepare();
  for (int32_t i = 0; i < Code_Count; i++) {
    const CCode* c = Code_Get(i);
    // A unit skipped here leaves no entry at all. Its CodeDef then stays without bytecode, because
    // the parent clears the old results before it reads the report.
    if (!c || !c->m_bytecode || c->m_bytecode->length <= 0) continue;
    const VMBuffer* code = c->m_bytecode;
    // What the loader would refuse stays source, compiled at load.
    char why[256];
    if (!VM_CheckStack(code, why, sizeof why, true)) {
      std::fprintf(stderr, "vx_build: %s: the bytecode fails the loader's check (%s); it is compiled at load\n",
                   c->m_name, why);
      continue;
    }
    r.U32(uint32_t(i));
    r.Run(code->data, uint32_t(code->length));
    const VMBuffer* debug = c->m_debugInfo;
    // A unit without debug information still sends a run, of length 0, because the reader expects
    // the fields in a fixed order.
    r.Run(debug ? debug->data : nullptr, debug && debug->length > 0 ? uint32_t(debug->length) : 0);
    r.U32(uint32_t(code->stringBase));
    r.U32(uint32_t(code->stringCount));
    // The strings travel without their terminating zero; the length prefix marks where each one
    // ends.
    for (int32_t k = 0; k < code->stringCount; k++) r.Run(code->strings[k], uint32_t(std::strlen(code->strings[k])));
  }
  r.U32(kEndOfUnits);
  const int32_t users = Code_Variable_UserCount();
  r.U32(uint32_t(users));
  for (int32_t k = 0; k < users; k++) {
    const char* name = Code_Variable_GetName(VARIABLE_USER_BASE + k);
    r.Run(name, uint32_t(std::strlen(name)));
    r.U32(Variable_Global_IsDefined(VARIABLE_USER_BASE + k) ? 1 : 0);
  }
  return r;
}

// One write to a pipe may take only part of the bytes, so the loop goes on from where the last one
// stopped. An interrupted call is repeated.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads the fields in exactly the order CompileInThisProcess writes them, so a change to one needs
// the same change in the other. Strings and variable names are appended, so the caller must have
// emptied those lists.
bool Take(const std::vector<uint8_t>& report, GameDef* game, std::string* error) {
  Reader in{report};
  for (;;) {
    const uint32_t index = in.U32();
    // A report that breaks off also leaves the loop here; the test of in.ok at the end tells it
    // from a proper end.
    if (!in.ok || index == kEndOfUnits) break;
    if (index >= game->code.size() || !game->code[index]) return *error = "the compile pass names a unit it was not given", false;
    CodeDef& c = *game->code[index];
    uint32_t n;
    const uint8_t* p = in.Run(&n);
    if (p) c.bytecode.assign(p, p + n);
    p = in.Run(&n);
    // The run's length is in bytes and the entries are 32-bit, so 24 bytes become 6 entries.
    c.debugInfo.resize(n / 4);
    if (p && n) std::memcpy(c.debugInfo.data(), p, n / 4 * 4);
    c.stringBase = int32_t(in.U32());
    const uint32_t strings = in.U32();
    // Testing in.ok stops a damaged count from running the loop up to four billion times.
    for (uint32_t k = 0; k < strings && in.ok; k++) {
      p = in.Run(&n);
      if (p) c.strings.emplace_back(reinterpret_cast<const char*>(p), n);
    }
  }
  const uint32_t users = in.U32();
  for (uint32_t k = 0; k < users && in.ok; k++) {
    uint32_t n;
    const uint8_t* p = in.Run(&n);
    if (p) game->userVariables.emplace_back(reinterpret_cast<const char*>(p), n);
    game->userDeclaredGlobal.push_back(in.U32() != 0);
  }
  if (!in.ok) *error = "the compile pass sent a damaged report";
  return in.ok;
}

}  // namespace

bool Builder_CompileCode(GameDef* game, std::string* error) {
  // The work is done on a copy, so the game keeps its old results until the child has succeeded.
  GameDef plain = *game;
  // With this flag set, Builder_Write would itself call the compile pass, and the two would call
  // each other without end.
  plain.bytecode = false;
  plain.userVariables.clear();
  plain.userDeclaredGlobal.clear();
  for (auto& c : plain.code)
    if (c) c->bytecode.clear(), c->debugInfo.clear(), c->strings.clear();
  std::vector<uint8_t> file;
  if (!Builder_Write(plain, &file, error)) return false;
  bool anySource = false;
  for (const auto& c : plain.code) anySource = anySource || (c && c->source);
  if (!anySource) return true;

  int fds[2];
  if (pipe(fds) != 0) return *error = "the compile pass cannot make a pipe", false;
  // The child gets a copy of the stdio buffers. Text still waiting in them could otherwise be
  // written by both processes.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return *error = "the compile pass cannot start", false;
  }
  if (pid == 0) {
    close(fds[0]);
    Report r = CompileInThisProcess(file);
    // _exit ends the child without running the exit handlers and static destructors it inherited
    // from the parent.
    _exit(WriteAll(fds[1], r.bytes) ? 0 : 1);
  }
  // read reports the end only when no write end is open, so the parent must close its own or the
  // loop below would never finish.
  close(fds[1]);
  std::vector<uint8_t> report;
  uint8_t chunk[65536];
  // The pipe is emptied before waitpid. A report larger than the pipe holds would block the child
  // in write, and waiting first would then hang both.
  for (;;) {
    ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.insert(report.end(), chunk, chunk + n);
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child whose data file did not load still exits with 0, since writing no bytes succeeds; the
  // empty report gives it away. A complete report has at least the end mark and the variable
  // count, 8 bytes.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
    return *error = "the compile pass failed (the data file does not load in the runner)", false;
  // Every unit is emptied, also those the report does not name, so no bytecode from an earlier
  // pass survives.
  for (auto& c : game->code)
    if (c) c->bytecode.clear(), c->debugInfo.clear(), c->strings.clear();
  game->userVariables.clear();
  game->userDeclaredGlobal.clear();
  return Take(report, game, error);
}

}  // namespace vxbuilder

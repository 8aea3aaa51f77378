/*
 * Builds a game description into an in-memory data file, hands it with a link table to the
 * runner's start-up, and drives the run one frame at a time inside the test process. SetUp must
 * come first, since it makes the folder and points both consoles at the fixture's strings; Start
 * then fills the link and opens the run, and Step advances it. The injected input goes through the
 * input layer and the readers go straight to the runner's objects and variables. The runner's
 * state is global to the process, so TearDown ends the run and resets what the next test would
 * inherit.
 */
#include "Game/Game_RunFixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>

#include "Builder/Builder_Json.h"
#include "Session/Session_State.h"
#include "Value/Value_Error.h"
#include "Code/Code_Record.h"
#include "Value/Value_Text.h"
#include "Game_Builtins.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "IO/IO_DialogAnswers.h"
#include "IO/IO_Input.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_Loop.h"
#include "Run/Run_Main.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

namespace {

// AnswerDialogs sets this variable; SetUp and TearDown clear it, so no answers leak between tests.
const char* const kDialogAnswers = "VX_DIALOG_ANSWERS";

}  // namespace

std::string ValueText(const ScriptValue& v) {
  // The new string belongs to the caller, so it is copied and freed here; a null one reads as
  // empty text.
  char* text = Value_ToNewString(&v);
  std::string s = text ? text : "";
  MEM_FREE(text);
  return s;
}

void GameRunTest::SetUp() {
  // mkdtemp overwrites the X's in place, which needs a writable array rather than a pointer to a
  // literal.
  char dir[] = "/tmp/vx_gamerun_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  folder = dir;
  unsetenv(kDialogAnswers);
  DialogAnswers_Reset();  // a new run reads its answers afresh
  rel_csol.SetEchoToStdout(false);
  rel_csol.SetCapture(&errors);
  dbg_csol.SetEchoToStdout(false);
  dbg_csol.SetCapture(&debug);
}

void GameRunTest::TearDown() {
  // Ends the run while the captures are still attached, so shutdown messages land in the test's
  // strings.
  if (m_started && !m_ended) End();
  CommandLine_Free();
  // The switches a run's command line set for the process ("-oldexec",
  // "-noerrors", "-trace") go back for the tests after this one.
  Code_Reset();
  Value_Reset();
  rel_csol.SetCapture(nullptr);
  rel_csol.SetEchoToStdout(true);
  dbg_csol.SetCapture(nullptr);
  dbg_csol.SetEchoToStdout(true);
  unsetenv(kDialogAnswers);
  DialogAnswers_Reset();
  std::system(("rm -rf '" + folder + "'").c_str());
}

bool GameRunTest::Start(const vxbuilder::GameDef& game, LinkTable& table, std::vector<std::string> args) {
  std::string error;
  if (!vxbuilder::Builder_Write(game, &m_data, &error)) {
    ADD_FAILURE() << "the game cannot be built: " << error;
    return false;
  }
  if (!table.shared) table.shared = &Game_BuiltinNames();
  m_globalNames = game.globalSlots;
  m_instanceNames = game.instanceSlots;
  m_globalPtrs.clear();
  m_instancePtrs.clear();
  // The pointers are taken from the member copies once those are complete: they must outlast the
  // description, which is a local in StartFile.
  for (const std::string& n : m_globalNames) m_globalPtrs.push_back(n.c_str());
  for (const std::string& n : m_instanceNames) m_instancePtrs.push_back(n.c_str());
  // The link holds raw pointers into the fixture's members, so these must stay unchanged until the
  // run has ended.
  m_link = GameLink{m_data.data(),         m_data.size(),         int32_t(m_globalNames.size()),
                    int32_t(m_instanceNames.size()), m_globalPtrs.data(), m_instancePtrs.data(), &table};
  // Errors go to the consoles, never to a message box.
  std::vector<std::string> tokens = {"vx_tests", "-noerrors"};
  tokens.insert(tokens.end(), args.begin(), args.end());
  std::vector<const char*> raw;
  for (const std::string& t : tokens) raw.push_back(t.c_str());
  CommandLine_SetTokens(int(raw.size()), raw.data());
  // Set before the start-up call, so that TearDown also shuts down a run that failed to start.
  m_started = true;
  m_ended = false;
  bool running = Run_TurnStart(&m_link);
  Loop_SetFrameWait(false);
  if (!running) ADD_FAILURE() << "the game did not start:\n" << debug << errors;
  return running;
}

bool GameRunTest::StartFile(const std::string& descriptionPath, LinkTable& table, std::vector<std::string> args) {
  vxbuilder::GameDef game;
  std::vector<std::string> inputs;
  std::string error;
  // The game's pictures and sounds are made by the build into the content
  // folder; other descriptions keep their files beside them.
  if (!vxbuilder::Builder_ReadJson(descriptionPath, &game, &inputs, &error, VX_GAME_CONTENT_DIR)) {
    ADD_FAILURE() << error;
    return false;
  }
  return Start(game, table, std::move(args));
}

bool GameRunTest::Step(int frames) {
  for (int i = 0; i < frames; i++)
    if (!m_started || m_ended || !Run_TurnFrame()) return false;
  return true;
}

bool GameRunTest::Running() const { return m_started && !m_ended && Run_Running; }

int GameRunTest::End() {
  // A second call, or one without a run, gives 0 rather than the earlier exit code.
  if (!m_started || m_ended) return 0;
  m_ended = true;
  return Run_TurnEnd();
}

void GameRunTest::KeyDown(int32_t key) { IO_InjectKey(key, true); }
void GameRunTest::KeyUp(int32_t key) { IO_InjectKey(key, false); }
void GameRunTest::Type(const char* utf8) { IO_InjectText(utf8); }
void GameRunTest::MouseMove(int32_t x, int32_t y) { IO_InjectMouseMove(x, y); }
void GameRunTest::MouseDown(int32_t button, int32_t x, int32_t y) {
  IO_InjectMouseMove(x, y);
  IO_InjectMouseButton(button, true);
}
void GameRunTest::MouseUp(int32_t button, int32_t x, int32_t y) {
  IO_InjectMouseMove(x, y);
  IO_InjectMouseButton(button, false);
}
void GameRunTest::Wheel(int32_t delta) { IO_InjectWheel(delta); }

// The file and the variable serve a run that starts later (and any child
// process); the queue is set at once for a run already going.
void GameRunTest::AnswerDialogs(std::initializer_list<std::string> answers) {
  const std::string path = folder + "/dialog_answers.txt";
  std::string text;
  // One answer per line: "yes" and "Alice" become "yes\nAlice\n", so an answer cannot itself hold
  // a line break.
  for (const std::string& a : answers) text += a + "\n";
  std::ofstream(path, std::ios::trunc) << text;
  setenv(kDialogAnswers, path.c_str(), 1);
  DialogAnswers_SetText(text.c_str());
}

std::vector<CObjInstance*> GameRunTest::Instances(int32_t object) {
  std::vector<CObjInstance*> out;
  CGameObject* o = Object_Get(object);
  if (!o) return out;
  for (int32_t i = 0; i < o->m_instancesRecursive.Count(); ++i)
    if (CObjInstance* inst = o->m_instancesRecursive.At(i); inst->Live()) out.push_back(inst);
  return out;
}

CObjInstance* GameRunTest::First(int32_t object) {
  std::vector<CObjInstance*> all = Instances(object);
  return all.empty() ? nullptr : all.front();
}

cvx::Local GameRunTest::Value(CObjInstance* inst, const char* name, int32_t index) {
  cvx::Local v;
  // A null instance fails the test without stopping it; the caller gets the default value.
  EXPECT_NE(inst, nullptr) << "no instance to read " << name << " of";
  if (inst) Variable_GetValue(inst, Code_Variable_FindOrAdd(name), index, v.Place());
  return v;
}

cvx::Local GameRunTest::Global(const char* name, int32_t index) {
  cvx::Local v;
  Variable_GetGlobal(Code_Variable_FindOrAdd(name), index, v.Place());
  return v;
}

double GameRunTest::Real(CObjInstance* inst, const char* name, int32_t index) {
  return cvx::Num(Value(inst, name, index));
}
double GameRunTest::GlobalReal(const char* name, int32_t index) { return cvx::Num(Global(name, index)); }
std::string GameRunTest::GlobalText(const char* name, int32_t index) { return ValueText(Global(name, index)); }

#include "Run/Run_Main.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "IO/IO_BufferAsync.h"
#include "Buffer/Buffer_Error.h"
#include "Buffer/Buffer_Table.h"
#include "Code/VM_Exec.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Fold.h"
#include "Code/Code_Record.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Debug/Debug_VM.h"
#include "Graphics_API/Graphics_API_Device.h"
#include "Font/Font_Main.h"
#include "Graphics_API/Graphics_API_PageDecode.h"
#include "Graphics_API/Graphics_API_Shader.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Function/Function_3D.h"
#include "Function/Function_File.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Service.h"
#include "IO/IO_Async.h"
#include "IO/IO_Input.h"
#include "IO/IO_Highscore.h"
#include "Networking/Networking_Main.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Object/Object_Target.h"
#include "Particle/Particle_Main.h"
#include "Platform/Console.h"
#include "Platform/Platform_Files.h"
#include "Platform/Platform_Process.h"
#include "Platform/Platform_Window.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_AtFiles.h"
#include "Data/Data_ChunkFormat.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Image.h"
#include "Run/Run_Game.h"
#include "Run/Run_GameLink.h"
#include "Run/Run_Header.h"
#include "IO/LoadSave.h"
#include "Run/Run_Load.h"
#include "Run/Run_SaveLoad.h"
#include "Run/Run_Loop.h"
#include "Graphics/Graphics_Draw.h"
#include "Run/Run_Register.h"
#include "Run/Run_Reset.h"
#include "Session/Session_State.h"
#include "Run/Run_Step.h"
#include "Path/Path_Main.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Main.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Main.h"
#include "Steam/Steam_Main.h"
#include "Support/Support_Data_Structures.h"
#include "Variable/Variable_State.h"

AreaState<RunTurnsKept, "Run"> Run_TurnsKept;

void Run_Reset() {
  Loop_Reset();
  Loop_ResetClock();
  Step_Reset();
  Step_ResetInput();
  Link_ResetResolver();
  Game_ResetSaveLoad();
  Header_Reset();
}

namespace {

void Step(const char* text) { dbg_csol.Output("%s\n", text); }

// Every area back to its state before a game (Run/Run_Reset.h), then the
// timer, the built-in constants and variable table, and the services each
// run starts afresh.
void PreInitialise() {
  Run_ResetAreas();
  Timing_Init();
  Code_Constant_Init();
  Vexa_Functions_RegisterConstants();
  Run_RegisterVariables();
  File_InitTempFolder();
  Run_InstallServices();
  Services_SetFirstTurn(Run_FirstTurn);
}

// The fixed order in which everything is freed at the end of a run.
void Shutdown() {
  struct Free {
    const char* name;
    void (*free)();
  };
  static const Free kFrees[] = {
      {"IO_End", IO_End},
      {"Network_FreeAll", Network_FreeAll},
      {"Steam_Shutdown", Steam_Shutdown},
      {"Services_Shutdown", Services_Shutdown},
      {"Highscore_Save", Highscore_Save},
      {"Code_Function_Free", Code_Function_Free},
      {"DS_FreeAll", DS_FreeAll},
      {"Buffer_FreeAll", [] {
         BufferAsync_Reset();
         Async_FreeAll();
         Buffer_FreeAll();
       }},
      {"Room_Free", Room_Free},
      {"Instance_FreeAll", Instance_FreeAll},
      {"Object_Free", Object_Free},
      {"ParticleSystem_ClearAll", ParticleSystem_ClearAll},
      {"Sprite_Reset", Sprite_Reset},
      {"TexturePage_Free", [] {
         PageDecode_Discard();
         TexturePage_Free();
       }},
      {"Script_Free", Script_Free},
      {"Font_Reset", Font_Reset},
      {"TimeLine_Reset", TimeLine_Reset},
      {"Path_Free", Path_Free},
      {"Background_Free", Background_Free},
      {"Function_File_Shutdown", Function_File_Shutdown},
      {"File_DeleteTempFolder", File_DeleteTempFolder},
      {"VM_FreeInstanceList", VM_FreeInstanceList},
      {"Code_Free", [] {
         Code_Free();
         Code_Phase1_Shutdown();
         Code_Phase4_Shutdown();
         Code_Constant_Free();
         Variable_Reset();
         RunnerUnloadGame();
         Header_Reset();
       }},
      {"Sound_FreeAll", [] {
         Sound_FreeAll();
         SoundSystem_DiscardAhead();
       }},
      {"Profiler_Shutdown", [] {
         Profiler_Shutdown();
         DebugOverlay_PrintFpsStats();
       }},
      {"Function_3D_Shutdown", Function_3D_Shutdown},
      // The game's shaders go with it: a next game without shaders of its
      // own would otherwise find these at its indices.
      {"Shader_FreeAll", Shader_FreeAll},
      {"GraphicsDevice_Shutdown", GraphicsDevice_Shutdown},
      {"Window_Destroy", Window_Destroy},
  };
  for (const Free& f : kFrees) {
    dbg_csol.Output("Shutdown: %s\n", f.name);
    f.free();
  }
  Value_Error_FreeForm();
  // What the start installed for the run goes with it: an error reported
  // after the end is not put on the dialog of a window that is gone nor
  // told in the context of an event or stack that is gone, and the next
  // start finds its save area afresh.
  Async_SetDispatcher(nullptr);
  Value_Error_SetDialog(nullptr);
  Value_Error_SetInputClear(nullptr);
  Value_Error_SetContextProvider(nullptr);
  Value_Error_SetStackProvider(nullptr);
  LoadSave_Reset();
}

// The start-up steps up to "Do The Work"; false when the run cannot start
// (exitCode says how the process ends).
bool StartUp(const GameLink* link, int* exitCode) {
  Step("varnu runner");
  if (!RunnerLoadGame(link, exitCode)) return false;
  // The page images decode, the audio device opens and the GL driver loads
  // while the rest starts. The driver's load comes last: while it runs, any
  // other library load or new thread waits for it.
  Window_StartVideo();
  PageDecode_Start();
  SoundSystem_OpenAhead();
  Window_LoadDriverAhead();
  // Files named with "@" are moved into folders only for a game that
  // loaded, only in its own folder, and never over an existing file.
  if (Run_FirstTurn) Run_MoveAtFiles(GetGameFileFolder());
  IO_ReadVirtualButtons(Run_OptionsIni);

  Step("Get Resolution");
  if (const DataChunk* h = DataFile_Image().Find(datafile::TAG_GEN8)) Header_Load(DataFileBase + h->body, h->size);
  // The save area is named after the game, so its unfinished saves are
  // looked for only once the header has given the name.
  if (Run_FirstTurn) LoadSave_RepairSaveArea();
  dbg_csol.Output("Game \"%s\", data format %u\n", Run_DisplayName ? Run_DisplayName : "", Run_FormatNumber);
  Function_RegisterAll();

  Step("Create Window");
  if (!Window_Create(Run_WindowWidth, Run_WindowHeight, Run_DisplayName ? Run_DisplayName : "", 0)) {
    rel_csol.Output("The window cannot be made\n");
    *exitCode = 1;
    return false;
  }
  Step("Init Graphics");
  if (!GraphicsDevice_Init()) {
    rel_csol.Output("The graphics device cannot be made\n");
    *exitCode = 1;
    return false;
  }
  Background_InitTextures();
  Sprite_InitTextures();
  Font_InitTextures();
  Step("IO Init");
  if (!IO_Init()) {
    *exitCode = 1;
    return false;
  }
  Step("Process Messages");
  Window_ProcessMessages();
  Step("Splash!");
  Step("Start Frame");
  GraphicsDevice_ShowClearedFrame(0);
  Step("Part Create Textures");
  Particle_Init();
  Step("Debug Init Remote Interface");
  Debug_InitRemoteInterface();
  Step("VM Init");
  VM_Init();
  Step("Create Score Form");
  Step("Create Error Form");
  Value_Error_CreateForm();
  return true;
}

// The turn under way, set by its start and read by its end (a reset of the
// areas in between leaves it).
struct Kept {
  int turnExitCode = 0;
  bool turnStarted = false;
};
Kept kept;

}  // namespace

bool Run_TurnStart(const GameLink* link) {
  CommandLine_Parse();
  if (Run_Args.debugOutputFile) dbg_csol.SetFile(Run_Args.debugOutputFile);
  if (Run_Args.outputFile) rel_csol.SetFile(Run_Args.outputFile);
  Header_Reset();
  PreInitialise();
  Value_Error_SetShowErrors(!Run_Args.noErrors);
  Code_SetOldExec(Run_Args.oldExec);
  VM_SetTrace(Run_Args.trace);
  // The tests' switch to run bytecode word by word (VM_SetPlain).
  const char* plain = std::getenv("VX_VM_PLAIN");
  VM_SetPlain(plain && *plain && std::strcmp(plain, "0") != 0);
  Value_Error_SetStackProvider(VM_DescribeStack);
  Code_SetNativeScripts(link != nullptr);

  kept.turnExitCode = 0;
  Run_SetRunning(false);
  kept.turnStarted = StartUp(link, &kept.turnExitCode);
  if (kept.turnStarted) {
    Step("Do The Work");
    Run_SetRunning(Run_DoTheWork(link));
    if (!Run_Running && kept.turnExitCode == 0) kept.turnExitCode = 1;
  }
  return Run_Running;
}

bool Run_TurnFrame() {
  if (!Run_Running) return false;
  IO_CopyPointerRecords();
  Mainloop_Process();
  if (!Window_ProcessMessages() || Run_QuitPosted) Run_SetRunning(false);
  return Run_Running;
}

int Run_TurnEnd() {
  int exitCode = kept.turnExitCode;
  if (kept.turnStarted) {
    // The game's end runs game code (room end, game end, the extensions'
    // finalisation): a fatal error there ends the process as one anywhere.
    EndGame();
    if ((Run_EndReason == RUN_END_ABORT || Value_Error_RunAborted()) && !GameChange_Pending())
      exitCode = CODE_FATAL_EXIT_CODE;
    Profiler_DumpAtExit();
    Run_PostQuit();  // the quit message of the run
    SoundSystem_Quit();
  }
  kept.turnStarted = false;
  Run_SetRunning(false);
  Shutdown();
  dbg_csol.SetFile(nullptr);
  rel_csol.SetFile(nullptr);
  return exitCode;
}

namespace {

// One whole run of a game; the exit code of the process.
int RunTurn(const GameLink* link) {
  if (Run_TurnStart(link))
    while (Run_TurnFrame()) {
    }
  return Run_TurnEnd();
}

// The command line of the next turn when the run asked for another game
// (or returns to its exit target); false when the loop ends.
// The switches of how the runner runs (not of which game) go on to the next
// game: a source-only game started with -oldexec returns to one that needs
// it too.
std::vector<std::string> CarriedSwitches(const std::vector<std::string>& tokens) {
  static const char* const kCarried[] = {"-oldexec", "-noaudio", "-noerrors", "-inawindow", "-ext", "-debug", "-trace"};
  std::vector<std::string> carried;
  for (size_t i = 1; i < tokens.size(); ++i)
    for (const char* s : kCarried)
      if (tokens[i] == s) carried.push_back(s);
  return carried;
}

bool NextCommandLine(std::vector<std::string>* tokens, bool* startedWithExitTarget, const std::string& exitTarget) {
  std::string program = tokens->empty() ? std::string("varnu") : (*tokens)[0];
  const std::vector<std::string> carried = CarriedSwitches(*tokens);
  if (GameChange_Pending()) {
    *tokens = {program, "-game", GameChange_Request.game};
    tokens->insert(tokens->end(), carried.begin(), carried.end());
    if (GameChange_Request.exitTarget) {
      tokens->push_back("-exit");
      tokens->push_back(GameChange_Request.exitTarget);
    }
    *startedWithExitTarget = true;
    GameChange_Clear();
    return true;
  }
  // A game started to return somewhere goes back there when it ends.
  if (!exitTarget.empty()) {
    *tokens = {program, "-game", exitTarget};
    tokens->insert(tokens->end(), carried.begin(), carried.end());
    *startedWithExitTarget = false;
    return true;
  }
  return false;
}

}  // namespace

int Run_Main(int argc, char** argv, const GameLink* link) {
  std::vector<std::string> tokens(argv, argv + argc);
  VX_OWN(Run_TurnsKept).firstTurn = true;
  bool startedWithExitTarget = false;
  int code = 0;
  for (;;) {
    std::vector<const char*> raw;
    for (const std::string& t : tokens) raw.push_back(t.c_str());
    CommandLine_SetTokens(int(raw.size()), raw.data());
    CommandLine_SetStartedWithExitTarget(startedWithExitTarget);
    VX_OWN(Run_TurnsKept).restart = false;
    code = RunTurn(link);
    const std::string exitTarget = Run_Args.exitTarget ? Run_Args.exitTarget : "";
    CommandLine_Free();
    // A fatal end stands whatever ending the game asked for: a fatal error
    // in the game end event of a restart is not followed by the game again
    // (a game started to return somewhere still goes back there).
    if (Run_EndReason == RUN_END_RESTART && code != CODE_FATAL_EXIT_CODE) {
      VX_OWN(Run_TurnsKept).restart = true;
    } else if (NextCommandLine(&tokens, &startedWithExitTarget, exitTarget)) {
      VX_OWN(Run_TurnsKept).restart = true;
    }
    if (!Run_Restart) break;
    VX_OWN(Run_TurnsKept).firstTurn = false;
  }
  return code;
}

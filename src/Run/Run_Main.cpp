#include "Run/Run_Main.h"

#include "Background/Background_Main.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Fold.h"
#include "Code/Code_Function.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase_Compile.h"
#include "Code/Code_Record.h"
#include "Graphics_API/Graphics_API_TexturePages.h"
#include "Platform/Console.h"
#include "Run/Run_ChunkDispatch.h"
#include "Run/Run_ChunkFormat.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Data.h"
#include "Run/Run_Header.h"
#include "Run/Run_Link.h"
#include "Run/Run_Load.h"
#include "Run/Run_Start.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Main.h"

// One whole run of the game; the exit code of the process.
static int RunGame(const GameLink* link) {
  dbg_csol.Output("varnu runner\n");
  int exitCode = 0;
  if (!RunnerLoadGame(link, &exitCode)) return exitCode;

  dbg_csol.Output("Get Resolution\n");
  if (const DataChunk* h = DataFile_Image().Find(datafile::TAG_GEN8)) Header_Load(DataFileBase + h->body, h->size);
  dbg_csol.Output("Game \"%s\", data format %u\n", Run_DisplayName ? Run_DisplayName : "", Run_FormatNumber);

  dbg_csol.Output("Do The Work\n");
  std::string error;
  if (!LoadGameData(&error)) {
    rel_csol.Output("The game data \"%s\" cannot be loaded: %s\n", DataFilePath, error.c_str());
    return 1;
  }
  int problems = Link_Bind(link);
  if (problems) {
    rel_csol.Output("The compiled code and the game data \"%s\" do not match: %d names are unbound (see above)\n",
                    DataFilePath, problems);
    return 1;
  }
  dbg_csol.Output("Link: every name is bound\n");
  dbg_csol.Output("Code_Constant_Prepare() \n");
  if (!Code_Constant_Prepare()) return 1;
  dbg_csol.Output("Script_Prepare() \n");
  Script_Prepare();
  return Run_StartFirstRoom() ? 0 : 1;
}

int Run_Main(int argc, char** argv, const GameLink* link) {
  CommandLine_SetTokens(argc, argv);
  CommandLine_Parse();
  if (Run_Args.debugOutputFile) dbg_csol.SetFile(Run_Args.debugOutputFile);
  if (Run_Args.outputFile) rel_csol.SetFile(Run_Args.outputFile);
  Header_Reset();
  Code_ShowErrors = !Run_Args.noErrors;
  Code_OldExec = Run_Args.oldExec;
  Code_NativeScripts = link != nullptr;
  int code = RunGame(link);
  Background_Free();
  Sprite_Free();
  TexturePage_Free();
  Script_Free();
  Code_Free();
  Code_Phase1_Shutdown();
  Code_Phase4_Shutdown();
  RunnerUnloadGame();
  Header_Reset();
  CommandLine_Free();
  dbg_csol.SetFile(nullptr);
  rel_csol.SetFile(nullptr);
  return code;
}

/*
 * Connects the runtime's areas at start-up through three routines. One walks a table of families
 * so that each registers its built-in functions, one has the areas register their built-in
 * variables, and one hands functions of some areas to others as callbacks. The callbacks carry
 * error reports, events and window messages across areas, so they must be in place before scripts
 * run. The table and the call lists hold the order, and new registrations join them here.
 */
#include "Run/Run_Register.h"

#include "Function/Function_3D.h"
#include "Function/Function_Action.h"
#include "Function/Function_Shader.h"
#include "Function/Function_Array.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Date.h"
#include "Function/Function_Debug.h"
#include "Function/Function_Dialog.h"
#include "Function/Function_Highscore.h"
#include "Function/Function_Display.h"
#include "Function/Function_File.h"
#include "Function/Function_Gamepad.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Instance.h"
#include "Function/Function_Math.h"
#include "Function/Function_Matrix.h"
#include "Function/Function_Misc.h"
#include "Function/Function_Motion.h"
#include "Function/Function_Particle.h"
#include "Function/Function_Physics.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Room.h"
#include "Function/Function_Skeleton.h"
#include "Function/Function_Service.h"
#include "Function/Function_Sound.h"
#include "Function/Function_String.h"
#include "Function/Function_Surface.h"
#include "Function/Function_Tile.h"
#include "Function/Function_Vertex.h"
#include "Function/Function_Networking.h"
#include "Function/Function_IAP.h"
#include "Function/Function_Steam.h"
#include "Buffer/Buffer_Error.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/VM_Exec.h"
#include "IO/IO_Async.h"
#include "IO/IO_ErrorDialog.h"
#include "IO/IO_Input.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Object/Object_Sprite.h"
#include "Object/Object_Target.h"
#include "Platform/Platform_Process.h"
#include "Platform/Platform_Window.h"
#include "Room/Room_Draw.h"
#include "Graphics_API/Graphics_API_SurfaceBuffer.h"
#include "Motion/Motion_Main.h"
#include "Particle/Particle_Main.h"
#include "Physics/Physics_World.h"
#include "Networking/Networking_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_SaveLoad.h"
#include "IO/IO_Services.h"
#include "Run/Run_Step.h"
#include "Sound/Sound_Main.h"
#include "Steam/Steam_Main.h"
#include "IAP/IAP_Main.h"
#include "Support/Support_Data_Structures.h"
#include "Object/Object_Variables.h"
#include "Platform/Console.h"
#include "Room/Room_Variables.h"
#include "Run/Run_GlobalVariables.h"
#include "Run/Run_Variables.h"
#include "Motion/Motion_Variables.h"
#include "Physics/Physics_Variables.h"
#include "Variable/Variable_Arguments.h"

namespace {

// A family: the debug-console line that announces it (null: none) and its
// registration routine.
struct Family {
  // Printed just before the family registers, so the console shows which announced family was
  // reached last if start-up stops.
  const char* announce;
  // Called without a null check, so a row must name a routine even when it announces nothing.
  void (*registerAll)();
};

// In registration order. The highscore table loads first; then the core
// families and the game loop's; the input and dialog ("Interaction"),
// drawing, resource, shader and vertex-format, Steam, audio, 3D, particle,
// miscellaneous (with purchases), physics and gamepad families join here as
// their areas are built, gamepads last.
const Family kFamilies[] = {
    {"HighScore..", Function_Highscore_Register},
    {nullptr, Function_Math_Register},
    {nullptr, Function_MathMore_Register},
    {nullptr, Function_String_Register},
    {nullptr, Function_Array_Register},
    {nullptr, Function_Debug_Register},
    {nullptr, Function_Instance_Register},
    {nullptr, Function_Room_Register},
    {nullptr, Function_Motion_Register},
    {nullptr, Function_Collision_Register},
    {nullptr, Function_Action_Register},
    {nullptr, Function_SaveLoad_Register},
    {nullptr, Function_Dialog_Register},
    {nullptr, Function_Data_Structures_Register},
    {nullptr, Function_Buffer_Register},
    {nullptr, Function_File_Register},
    {nullptr, Function_Networking_Register},
    {"Interaction..", Function_Interaction_Register},
    {nullptr, Function_Display_Register},
    {nullptr, Function_Graphics_Register},
    {nullptr, Function_Skeleton_Register},
    {nullptr, Function_Shader_Register},
    {nullptr, Function_Vertex_Register},
    {nullptr, Function_Surface_Register},
    {nullptr, Function_Tile_Register},
    {nullptr, Function_Matrix_Register},
    {nullptr, Function_3D_Register},
    {nullptr, Function_Resource_Register},
    {nullptr, Vexa_Functions_Register},
    {nullptr, Function_Win8_Register},
    {nullptr, InitPushFunctions},
    {nullptr, Function_Steam_Register},
    {nullptr, Function_Sound_Register},
    {nullptr, Function_Particle_Register},
    {nullptr, Function_Misc_Register},
    {nullptr, Function_IAP_Register},
    {"Physics..", Function_Physics_Register},
    {"Gamepad..", Function_Gamepad_Register},
};

}  // namespace

// Runs the table from top to bottom; a row's place is the whole of its ordering, as nothing here
// sorts or looks for duplicates.
void Function_RegisterAll() {
  for (const Family& f : kFamilies) {
    // The text goes in as an argument, not as the format, so a percent sign in it would print as
    // it stands.
    if (f.announce) dbg_csol.Output("%s\n", f.announce);
    f.registerAll();
  }
}

// Has the areas add their own variables one after another, the script arguments first and the
// interaction variables last. An area whose routine is not called here has no variables registered
// by this path.
void Run_RegisterVariables() {
  Variable_Arguments_Register();
  Function_Date_RegisterVariables();
  Vexa_Functions_RegisterVariables();
  Object_Variables_Register();
  Room_Variables_Register();
  Run_Variables_Register();
  Motion_Variables_Register();
  Physics_Variables_Register();
  Run_GlobalVariables_Register();
  Function_Interaction_RegisterVariables();
}

// Mostly stores callbacks, so calling it again for the next run puts the same wiring back; the
// saved-game call is different, as it also drops state.
void Run_InstallServices() {
  DS_SetErrorReporter(Code_Error_Report);
  Buffer_SetErrorReporter(Code_Error_Report);
  Value_Error_SetDialog(ErrorDialog_Show);
  Value_Error_SetInputClear(IO_Clear);
  Event_InstallErrorContext();
  Object_InstallTargetServices();
  Code_Constant_SetResourceFinder(RESOURCE_OBJECT, Object_Find);
  Code_Constant_SetResourceFinder(RESOURCE_ROOM, Room_Find);
  Async_SetDispatcher(Async_DispatchEvent);
  // Static because its address is handed on: a local table would be gone once this function
  // returns. The unnamed fourth entry answers an object's parent and gives -1 for an object that
  // does not exist.
  static const FunctionEventHooks kEventHooks = {
      Event_Perform, Event_PerformObject, Object_Exists,
      [](int object) { return Object_Get(object) ? Object_Get(object)->m_parent : -1; }, Event_GetCurrent};
  Function_Event_SetHooks(&kEventHooks);
  IO_InstallHooks();
  // The member pointer picks the one window hook to fill, so losing the window's focus can ask for
  // the pause event.
  Window_SetInputHook(&WindowInputHooks::deactivate, Services_RequestPauseEvent);
  // The lambda gives the setter a function that takes and returns nothing, whatever the signature
  // of the window's routine.
  File_SetMessagePump([] { Window_ProcessMessages(); });
  // A long script loop keeps the window answering: the pump only records
  // input and the quit request (no step, draw or event runs inside it).
  VM_SetMessagePump(ProcessMessages);
  Room_InstallDrawHooks();
  Surface_InstallBufferAccess();
  Motion_Install();
  // Frees the name of a saved game still waiting to be loaded, so that a request left from one run
  // cannot take effect in the next.
  Game_ResetSaveLoad();
  Physics_Install();
  Particle_InstallRoomHooks();
  Object_InstallSpriteHooks();
  Room_InstallSpriteHooks();
  Function_Resource_InstallSound();
  // The purchase area passes on just an event number; the lambda adds the event type, so a
  // purchase event is performed as one of the "other" events.
  IAP_SetEventDispatcher([](int event) { Event_PerformAll(EVENT_OTHER, event); });
}

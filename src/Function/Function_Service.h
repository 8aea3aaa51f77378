#pragma once
// The service built-ins: virtual keys, the per-device mouse, URLs, system
// and display queries, the GUI size, the application surface switches,
// digests and Base64, the change to another game, the timer and the
// achievement queue; and the built-ins of other platforms, which answer
// with fixed values. Everything that asks the system goes through the
// platform hooks (Platform/Platform_Services.h).
//
// The state other areas own (the input state, the save area, the run's
// header and command line, the graphics layer's application surface) is
// reached through narrow hook sets, each starting as a stand-in that keeps
// a state of its own, so the built-ins work before those areas install
// theirs. The input's and the save area's sets are the files area's
// (IO/IO_ServiceInput.h, IO/IO_ServiceFiles.h), as is the achievement queue
// the built-ins fill (IO/IO_Achievements.h).
#include <cstddef>
#include <cstdint>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_GUI.h"
#include "IO/IO_Achievements.h"
#include "IO/IO_ServiceFiles.h"
#include "IO/IO_ServiceInput.h"
#include "Platform/Platform_AreaState.h"

// ---- Registration and the game loop ---------------------------------------------

// Makes the two locks, loads the achievement cache, clears the
// achievements-available flag and registers every built-in of the family
// (the built-ins of other platforms included).
void Vexa_Functions_Register();
// The 82 platform, device, browser, achievement, asset, data-structure and
// login constants.
void Vexa_Functions_RegisterConstants();
// os_type, os_device, os_version, os_browser, browser_width, browser_height.
void Vexa_Functions_RegisterVariables();
// The store-app and local-notification families (with the rest of the
// other platforms' built-ins they answer with fixed values).
void Function_Win8_Register();
void InitPushFunctions();

// Once a step, right after the input snapshot: the platform's step hook,
// the achievement pump, then the pause latch.
void Services_Step();
// At shutdown: writes the achievement cache file.
void Services_Shutdown();
// In the asynchronous pass: runs queued script callbacks (none are queued
// on this platform).
void Services_RunScriptCallbacks();
// The empty per-step hook of local notifications (asynchronous pass).
void Services_LocalNotificationsStep();

// ---- Pause latch ----------------------------------------------------------------------
// The window calls this when the main window is deactivated; the next
// Services_Step makes os_is_paused() 1 for exactly that step.
void Services_RequestPauseEvent();
void Services_PauseEventStep();
bool Services_IsPaused();

// ---- Input -------------------------------------------------------------------------------
// The virtual-key and device built-ins read the input state through the
// input area's hook set (IO/IO_ServiceInput.h: its stand-in until IO_Init
// installs the real one).

// ---- Display: GUI size and the application surface ------------------------------------
// The GUI settings (GUI_Settings) and the application surface's flags
// (AppSurface_Flags) are the graphics layer's records.
// What the GUI and surface built-ins need of the graphics layer.
struct ServiceDisplayHooks {
  // Where the application surface is drawn, in window pixels.
  void (*appSurfaceRect)(int* left, int* top, int* right, int* bottom);
  bool (*guiDrawing)();       // the GUI draw events are running
  void (*setGuiViewMatrix)();
};
void Services_InstallDisplay(const ServiceDisplayHooks* hooks);  // null: the graphics layer's own

// ---- The run ---------------------------------------------------------------------------------
// What the services read of the loaded game and the command line.
struct ServiceRunHooks {
  const char* (*configName)();  // the header's configuration name, or null
  const char* (*launchArgs)();  // the launch argument, or null
  bool (*firstTurn)();          // the first run of the process
  const char* (*exitTarget)();  // the current run's exit target, or null
  void (*orientations)(bool out[4]);  // allowed by options.ini
};
// Null restores the default: the header's configuration name, the
// command line's launch argument and exit target, the orientations of
// options.ini, and the first-turn flag below.
void Services_InstallRun(const ServiceRunHooks* hooks);
// The restart loop clears it after the first run of the process.
void Services_SetFirstTurn(bool first);

// The change to another game that vxg_player_run asks for; the frame loop
// ends the run while it is pending and restarts with "-game" (and "-exit").
struct GameChangeRequestRecord {
  bool pending = false;
  char* game = nullptr;        // resolved path of the new game
  char* exitTarget = nullptr;  // copied from the current run, or null
  char* saveFolder = nullptr;  // the next run's save folder
  bool operator==(const GameChangeRequestRecord&) const = default;
};
extern AreaState<GameChangeRequestRecord, "Function"> Function_GameChange;
inline constexpr const GameChangeRequestRecord& GameChange_Request = *Function_GameChange;
void GameChange_Clear();

// ---- Hooks of the family ------------------------------------------------------------------
// The map of display-adapter facts (os_get_info); returns its index.
int32_t Platform_GetAdapterInfo();

// The service family's registration, constants and variables, the work of
// each step and of shutdown, and the system, display, surface, timer and
// game-change built-ins.
#include "Function/Function_Service.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Base/Base_String.h"
#include "Code/Code_Args.h"
#include "Code/Code_Constant.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Service_Internal.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Mutex.h"
#include "Platform/Platform_Services.h"
#include "Platform/Platform_Window.h"
#include "Platform/Timing.h"
#include "Session/Session_CommandLine.h"
#include "Data/Data_Header.h"
#include "Data/Data_Folders.h"
#include "Session/Session_ReleaseMode.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Variable/Variable_Names.h"

// The one pending change of game. F_VxgPlayerRun fills it and GameChange_Clear empties it, while
// other code reads it through the const reference GameChange_Request.
AreaState<GameChangeRequestRecord, "Function"> Function_GameChange;

namespace {

// ---- Installed hooks ---------------------------------------------------------------

// By default the graphics layer's own.
bool GuiDrawing() { return GUI_Settings.drawing; }
const ServiceDisplayHooks kDisplayStandIn = {Window_GetAppSurfaceRect, GuiDrawing, GUI_SetViewMatrix};

// By default the facts of the loaded game and its command line.
const char* GameConfigName() { return Run_ConfigName; }
const char* GameLaunchArgs() { return Run_LaunchArgs(); }
// Declared ahead of its body because kRunDefault needs its address, while the body reads kept,
// which in turn starts out pointing at kRunDefault.
bool GameFirstTurn();
const char* GameExitTarget() { return Run_Args.exitTarget; }
void GameOrientations(bool out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = Options_Orientations[i];
}
const ServiceRunHooks kRunDefault = {GameConfigName, GameLaunchArgs, GameFirstTurn, GameExitTarget, GameOrientations};

// What the process keeps: the hooks installed at start-up and the restart
// loop's first-turn flag.
struct Kept {
  const ServiceDisplayHooks* display = &kDisplayStandIn;
  const ServiceRunHooks* run = &kRunDefault;
  // Registration resets the pause latch but leaves this flag alone, so it lasts across runs until
  // Services_SetFirstTurn changes it.
  bool firstTurn = true;
};
Kept kept;
bool GameFirstTurn() { return kept.firstTurn; }

// ---- Pause latch and the callback queue ------------------------------------------------

// A run's pause latch, afresh with each registration of the family.
struct State {
  // Set by Services_RequestPauseEvent and held until the next Services_PauseEventStep turns it
  // into paused.
  bool pauseRequested = false;
  bool paused = false;
};
State s;

// The mutex is built on the first call, not at program start. Vexa_Functions_Register makes a call
// just for that, so the lock exists before a callback pass needs it.
Mutex& CallbackLock() {
  static Mutex lock("scriptcallbacks");
  return lock;
}

// ---- System queries ------------------------------------------------------------------------

bool NoArguments(int argc) {
  // On a wrong count the error is reported here and the caller returns at once, leaving its result
  // as it was.
  if (argc == 0) return true;
  Code_Error_Report("Illegal argument count", false);
  return false;
}

BUILTIN(F_GetTimer) {
  if (!NoArguments(argc)) return;
  Value_SetReal(result, static_cast<double>(Timing_Time()));
}

BUILTIN(F_OsGetConfig) {
  Value_SetString(result, kept.run->configName());
}

BUILTIN(F_OsGetInfo) {
  // Every call builds a new map, so two calls in a script give two separate maps, and the script
  // receives the index of its own.
  Value_SetReal(result, Platform_GetAdapterInfo());
}

BUILTIN(F_OsGetLanguage) {
  Value_SetStringOwned(result, Platform_GetLanguage());
}

BUILTIN(F_OsGetRegion) {
  Value_SetStringOwned(result, Platform_GetRegion());
}

BUILTIN(F_OsIsNetworkConnected) {
  Value_SetReal(result, Platform_IsNetworkConnected() ? 1.0 : 0.0);
}

BUILTIN(F_OsIsPaused) {
  if (!NoArguments(argc)) return;
  Value_SetReal(result, s.paused ? 1.0 : 0.0);
}

BUILTIN(F_WindowHasFocus) {
  Value_SetReal(result, Window_HasFocus() ? 1.0 : 0.0);
}

BUILTIN(F_CodeIsCompiled) {
  Value_SetReal(result, 1.0);
}

BUILTIN(F_DisplayGetDpiX) {
  Value_SetReal(result, Platform_GetDPIX());
}

BUILTIN(F_DisplayGetDpiY) {
  Value_SetReal(result, Platform_GetDPIY());
}

// ---- GUI size ----------------------------------------------------------------------------------

BUILTIN(F_DisplaySetGuiSize) {
  // Set first so that a call with fewer than two arguments still answers 0, with the GUI size
  // unchanged.
  Value_SetReal(result, 0.0);
  if (argc < 2) return;
  GUI_SetSize(Arg_GetInt(args, 0), Arg_GetInt(args, 1));
  // While GUI events are running the matrix in use still reflects the old size, so it is set again
  // at once. Outside them only the stored size changes.
  if (kept.display->guiDrawing()) kept.display->setGuiViewMatrix();
}

BUILTIN(F_DisplaySetGuiMaximise) {
  // Scale, then offset; those not given keep 1 and no offset.
  float given[4] = {1.0f, 1.0f, GUI_OFFSET_UNSET, GUI_OFFSET_UNSET};
  // Bounded by argc as well as by the array, so missing arguments are not read. A call with 2 and
  // 3 gives scales 2 and 3 and leaves both offsets at GUI_OFFSET_UNSET.
  for (int i = 0; i < argc && i < 4; ++i) given[i] = static_cast<float>(Arg_GetReal(args, i));
  GUI_SetMaximise(given[0], given[1], given[2], given[3]);
  if (kept.display->guiDrawing()) kept.display->setGuiViewMatrix();
}

BUILTIN(F_DisplayGetGuiWidth) {
  // A negative stored width means no GUI size is in force, and the display's width is given
  // instead. Zero counts as a set size and is returned as it is.
  Value_SetReal(result, GUI_Settings.width >= 0 ? GUI_Settings.width : Platform_GetDisplayWidth());
}

BUILTIN(F_DisplayGetGuiHeight) {
  Value_SetReal(result, GUI_Settings.height >= 0 ? GUI_Settings.height : Platform_GetDisplayHeight());
}

// ---- Application surface -----------------------------------------------------------------------

BUILTIN(F_ApplicationSurfaceDrawEnable) {
  Value_SetReal(result, 0.0);
  if (argc != 1) {
    Code_Error_Show("Illegal argument count", false);
  } else if (args[0].Kind() != VALUE_REAL) {
    Code_Error_Show("Illegal argument type", false);
  }
  // A bad call shows its error and still carries on, with 0 standing in for a missing or non-real
  // argument. The argc test comes first so that args[0] is not read when there is none. Given two
  // arguments with a real first one, the error appears and that first value is used.
  const double flag = argc >= 1 && args[0].Kind() == VALUE_REAL ? args[0].real : 0.0;
  AppSurface_SetDrawAutomatically(flag > 0.5);
}

BUILTIN(F_ApplicationSurfaceEnable) {
  Value_SetReal(result, 0.0);
  // Unlike the draw switch above, a call without an argument changes nothing here.
  if (argc < 1) return;
  AppSurface_SetEnabled(Arg_GetReal(args, 0) > 0.5);
}

BUILTIN(F_ApplicationSurfaceIsEnabled) {
  Value_SetReal(result, AppSurface_Flags.enabled ? 1.0 : 0.0);
}

BUILTIN(F_ApplicationGetPosition) {
  int left, top, right, bottom;
  // Goes through the installed display hook, so the script sees the rectangle the graphics side
  // reports. The array holds left, top, right and bottom, in that order: corner positions, not a
  // width and height.
  Services_AppSurfaceRect(&left, &top, &right, &bottom);
  const double reals[4] = {double(left), double(top), double(right), double(bottom)};
  ScriptArray_FromReals(result, 4, reals);
}

BUILTIN(F_CvxReleaseMode) {
  Value_SetReal(result, 0.0);
  const bool wellFormed = argc == 1 && args[0].Kind() == VALUE_REAL;
  if (!wellFormed) Code_Error_Show("Too few arguments to cvx_release_mode()", false);
  const double flag = wellFormed ? args[0].real : 0.0;
  // The argument is inverted on its way in: 1 passes false and 0 passes true. A malformed call
  // counts as 0 after its error, so it also passes true.
  Run_SetReleaseMode(!(flag > 0.5));
}

// ---- Game change ------------------------------------------------------------------------------------

char* ResolveGame(const char* name) {
  // The save area is searched before the bundle, so a saved file hides a bundled one of the same
  // name. A name found in neither still gets a save-area path, which means the result does not
  // prove that the file exists.
  const ServiceFileSystem* files = Services_Files();
  char path[SERVICE_PATH_SIZE];
  if (files->saveFileExists(name)) {
    files->savePath(path, sizeof path, name);
  } else if (files->bundleFileExists(name)) {
    files->bundlePath(path, sizeof path, name);
  } else {
    files->savePath(path, sizeof path, name);
  }
  // The path sits in a stack buffer, so the caller gets a copy of its own. Stored in the change
  // record, it is later freed by GameChange_Clear.
  return String_Duplicate(path);
}

BUILTIN(F_VxgPlayerRun) {
  // A wrong count is only reported. The two reads below therefore check argc themselves and use
  // null for an argument that is absent or not a string. The third and fourth arguments are not
  // read.
  if (argc != 4) Code_Error_Show("Incorrect arguments to player_run()", false);
  const char* game = argc >= 1 && args[0].Kind() == VALUE_STRING ? args[0].str : nullptr;
  const char* save = argc >= 2 && args[1].Kind() == VALUE_STRING ? args[1].str : nullptr;
  // This return comes before GameChange_Clear, so a call without a game name leaves an earlier
  // request standing.
  if (!game || !*game) return;  // nothing to change to
  char saveFolder[SERVICE_PATH_SIZE];
  // Without a save argument the folder stays an empty string, and that is what gets copied into
  // the record.
  saveFolder[0] = '\0';
  if (save) Services_Files()->savePath(saveFolder, sizeof saveFolder, save);
  // Frees the strings of an earlier request before the pointers are overwritten. Of two calls made
  // before the change takes place, the last one wins.
  GameChange_Clear();
  GameChangeRequestRecord& change = VX_OWN(Function_GameChange);
  change.game = ResolveGame(game);
  change.saveFolder = String_Duplicate(saveFolder);
  change.exitTarget = String_Duplicate(kept.run->exitTarget());
  // Raised last, once all the strings are in place, because this is the flag that tells the frame
  // loop to act on the record.
  change.pending = true;
}

BUILTIN(F_VxgPlayerRestarted) {
  // The flag is turned round: 0 during the first run of the process, and 1 once
  // Services_SetFirstTurn(false) has been called.
  Value_SetReal(result, kept.run->firstTurn() ? 0.0 : 1.0);
}

BUILTIN(F_VxgPlayerLaunchArgs) {
  Value_SetString(result, kept.run->launchArgs());
}

// ---- Constants and variables ---------------------------------------------------------------------------

struct Constant {
  const char* name;
  double value;
};
// Values repeat both across groups and within them: os_win32 and os_windows are both 0, and
// device_ios_ipad and device_tablet are both 2. A value alone therefore does not identify a name.
const Constant kConstants[] = {
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}, {"os_psp", 2}, {"os_ios", 3},
    {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8},
    {"os_win8native", 9}, {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538},
    {"os_llvm_ios", 65539}, {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542},
    {"os_llvm_winphone", 65543},
    {"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1}, {"device_ios_ipad", 2},
    {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4}, {"device_emulator", 256}, {"device_tablet", 2},
    {"browser_not_a_browser", -1}, {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2},
    {"browser_chrome", 3}, {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6},
    {"browser_android_default", 7}, {"browser_windows_store", 8}, {"browser_tizen", 9}, {"browser_ie_mobile", 10},
    {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2}, {"leaderboard_type_number", 0},
    {"leaderboard_type_time_mins_secs", 1},
    {"achievement_our_info", 1002}, {"achievement_friends_info", 1003}, {"achievement_leaderboard_info", 1004},
    {"achievement_achievement_info", 1005}, {"achievement_pic_loaded", 1006},
    {"achievement_challenge_completed", 1007}, {"achievement_challenge_completed_by_remote", 1008},
    {"achievement_challenge_received", 1009}, {"achievement_challenge_list_received", 1010},
    {"achievement_challenge_launched", 1011}, {"achievement_filter_all_players", 0},
    {"achievement_filter_friends_only", 1}, {"achievement_filter_favorites_only", 2},
    {"achievement_type_achievement_challenge", 0}, {"achievement_type_achievement_score", 1},
    {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1}, {"asset_sound", 2}, {"asset_room", 3},
    {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6}, {"asset_font", 7}, {"asset_timeline", 8},
    {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4}, {"ds_type_grid", 5},
    {"ds_type_priority", 6},
    {"fb_login_default", 0}, {"fb_login_fallback_to_webview", 1}, {"fb_login_no_fallback_to_webview", 2},
    {"fb_login_forcing_webview", 3}, {"fb_login_use_system_account", 4}, {"fb_login_forcing_safari", 5},
};
// Adding or removing a row stops the build until this count is changed too, and the header's
// comment states the same number.
static_assert(sizeof kConstants / sizeof kConstants[0] == 82, "the service family has 82 constants");

template <int (*Hook)()>
bool ReadHook(CObjInstance*, int32_t, ScriptValue* out) {
  // The hook is a template argument, so each one gets a reader function of its own and a row needs
  // no extra data. It is called on every read, so a script sees the current value, not one stored
  // at registration.
  Value_SetReal(out, Hook());
  return true;
}
// Gives os_browser the value of browser_not_a_browser.
int BrowserNone() { return -1; }

}  // namespace

// ---- Hooks ------------------------------------------------------------------------------------------------

void Services_InstallDisplay(const ServiceDisplayHooks* hooks) { kept.display = hooks ? hooks : &kDisplayStandIn; }
void Services_InstallRun(const ServiceRunHooks* hooks) { kept.run = hooks ? hooks : &kRunDefault; }
void Services_SetFirstTurn(bool first) { kept.firstTurn = first; }

void Services_AppSurfaceRect(int* left, int* top, int* right, int* bottom) {
  kept.display->appSurfaceRect(left, top, right, bottom);
}

void Services_AllowedOrientations(bool out[4]) { kept.run->orientations(out); }

void GameChange_Clear() {
  GameChangeRequestRecord& change = VX_OWN(Function_GameChange);
  MEM_FREE(change.game);
  MEM_FREE(change.exitTarget);
  MEM_FREE(change.saveFolder);
  // Clears pending together with the pointers just freed, so the record holds no stale pointer and
  // a second clear finds nothing left to free.
  change = {};
}

int32_t Platform_GetAdapterInfo() {
  const int32_t map = DsMap_CreateWithValues(0);
  PlatformAdapter adapter;
  // The longest key is the driver_version_high one: 34 fixed characters, up to 10 digits and the
  // terminator make 45, which fits in 64.
  char key[64];
  // Adapters are numbered from 0 until the platform has no more, and the number becomes part of
  // each key, as in video_adapter_0_name. With no adapter at all the script gets an empty map.
  for (int i = 0; Platform_GetAdapter(i, &adapter); ++i) {
    std::snprintf(key, sizeof key, "video_adapter_%d_name", i);
    DsMap_AddString(map, key, adapter.name.c_str());
    std::snprintf(key, sizeof key, "video_adapter_%d_device_name", i);
    DsMap_AddString(map, key, adapter.deviceName.c_str());
    std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_high", i);
    DsMap_AddReal(map, key, adapter.driverVersionHigh);
    std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_low", i);
    DsMap_AddReal(map, key, adapter.driverVersionLow);
    std::snprintf(key, sizeof key, "video_adapter_%d_device_identifier", i);
    DsMap_AddString(map, key, adapter.identifier);
  }
  return map;
}

// ---- The game loop -------------------------------------------------------------------------------------------

void Services_RequestPauseEvent() { s.pauseRequested = true; }

void Services_PauseEventStep() {
  // A request is tested before the current state. One made before step 5 gives paused at step 5
  // and not paused at step 6, but another arriving between the two keeps it paused through step 6.
  // Several requests before one step count as one.
  if (s.pauseRequested) {
    dbg_csol.Output("Pause event has been registered for this frame\n");
    s.paused = true;
    // Without this the first branch would be taken at every later step and the pause would never
    // end.
    s.pauseRequested = false;
  } else if (s.paused) {
    dbg_csol.Output("Pause event has been unregistered\n");
    s.paused = false;
  }
}

bool Services_IsPaused() { return s.paused; }

void Services_Step() {
  Platform_Step();
  Achievements_Pump();
  // Run last, so a pause requested during the two calls above takes effect in this same step.
  Services_PauseEventStep();
}

// Counterpart of the AchievementCache_Load call in Vexa_Functions_Register.
void Services_Shutdown() { AchievementCache_Write(); }

void Services_RunScriptCallbacks() {
  // No service of this platform queues script callbacks; the lock keeps the
  // pass ready for one that answers on another thread.
  Mutex& lock = CallbackLock();
  lock.Lock();
  lock.Unlock();
}

void Services_LocalNotificationsStep() {}

// ---- Registration -----------------------------------------------------------------------------------------------

void Vexa_Functions_RegisterConstants() {
  for (const Constant& c : kConstants) Code_Constant_Add(c.name, c.value);
}

void Vexa_Functions_RegisterVariables() {
  // Both browser sizes read the display's size, the same source display_get_gui_width and
  // display_get_gui_height fall back on when no GUI size is set.
  static constexpr BuiltinVariableEntry rows[] = {
      {"os_type", ReadHook<Platform_GetOSType>},
      {"os_device", ReadHook<Platform_GetDevice>},
      {"os_version", ReadHook<Platform_GetOSVersion>},
      {"os_browser", ReadHook<BrowserNone>},
      {"browser_width", ReadHook<Platform_GetDisplayWidth>},
      {"browser_height", ReadHook<Platform_GetDisplayHeight>},
  };
  Variable_BuiltIn_AddAll(rows);
}

void Vexa_Functions_Register() {
  // Called only to build the mutex now; the returned reference is not needed.
  CallbackLock();
  AchievementCache_Load();
  Achievements_SetAvailable(false);
  // Drops a pause or a pause request left over from an earlier run. The hooks and the first-turn
  // flag live in kept and are deliberately outside this reset, since a restart must not lose them.
  s = {};
  GUI_Reset();
  // A new run's settings; a surface the device still holds is kept.
  AppSurface_ResetSettings();

  Function_Service_RegisterInput();
  Function_Service_RegisterUrl();
  Function_Service_RegisterText();
  // A second name follows the first.
  static const BuiltinEntry entries[] = {
      {"get_timer", F_GetTimer, 0},
      {"Vexa_GetTimer", F_GetTimer, 0},
      {"os_get_config", F_OsGetConfig, 0},
      {"Vexa_GetConfig", F_OsGetConfig, 0},
      {"os_get_info", F_OsGetInfo, 0},
      {"os_get_language", F_OsGetLanguage, 0},
      {"os_get_region", F_OsGetRegion, 0},
      {"os_is_network_connected", F_OsIsNetworkConnected, 0},
      {"os_is_paused", F_OsIsPaused, 0},
      {"Vexa_OSPauseEvent", F_OsIsPaused, 0},
      {"window_has_focus", F_WindowHasFocus, 0},
      {"code_is_compiled", F_CodeIsCompiled, 0},
      {"display_get_dpi_x", F_DisplayGetDpiX, 0},
      {"display_get_dpi_y", F_DisplayGetDpiY, 0},
      {"display_set_gui_size", F_DisplaySetGuiSize, 2},
      {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2, 0, 4},  // up to four optional values
      {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
      {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
      {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
      {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
      {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
      {"application_get_position", F_ApplicationGetPosition, 0},
      {"cvx_release_mode", F_CvxReleaseMode, 1},
      {"vxg_player_run", F_VxgPlayerRun, 4},
      {"vxg_player_restarted", F_VxgPlayerRestarted, 0},
      {"vxg_player_launch_args", F_VxgPlayerLaunchArgs, 0},
  };
  Code_Function_AddAll(entries);
  Function_Service_RegisterStubs();
}

/*
 * Loads the store's shared library at run time, binds its entry points into one table and owns the
 * receivers registered with it. Steam_Init fills the table and starts the families; Steam_Tick
 * then runs the library's callbacks, whose records reach the handlers through RunCallback and
 * RunCallResult. The interface getters read the same table, so they give null before start-up and
 * after Steam_Shutdown. Steam_FindWork joins the families' tables into one lookup by name.
 */
#include "Steam/Steam_Main.h"

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "IO/IO_Async.h"
#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Data/Data_Header.h"
#include "Data/Data_Folders.h"
#include "Steam/Steam_Internal.h"

namespace {

constexpr int kSteamEvent = 69;

struct SteamCallback : SteamReceiver {
  void (*handler)(void* record) = nullptr;
};

struct State {
  bool started = false;
  // Stays set after a failed start, so Steam_Init refuses to try again. A normal Steam_Shutdown
  // leaves both flags false and allows a new start.
  bool failed = false;
  const char* failure = nullptr;
  void* module = nullptr;
  bool missingEntry = false;
  SteamApi api;  // bound while the services run
  std::vector<SteamCallback*> callbacks;
  std::vector<SteamCallResult*> callResults;  // waiting for their record
};
State s;
// Where the library and its id file are looked for: set before start-up,
// they outlive a shutdown.
struct Kept {
  std::string appIdFolder;  // empty: the executable's folder
  std::string libraryPath;  // empty: beside the executable
};
Kept kept;

std::string ExecutableFolder() {
  std::string path = GetExecutablePath();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void WriteAppIdFile(int32_t appId) {
  const std::string folder = kept.appIdFolder.empty() ? ExecutableFolder() : kept.appIdFolder;
  const std::string path = folder + "/steam_appid.txt";
  dbg_csol.Output("steamfile:%s\n", path.c_str());
  const std::string text = std::to_string(appId);
  FileRoadError err;
  if (!FileRoad_Write(path, LoadSave_AreaOf(path), text.data(), text.size(), 0, &err))
    dbg_csol.Output("Failed to open %s: %s\n", path.c_str(), err.Reason().c_str());
}

// Ends a failed start. The table is emptied before the library is unloaded, so no getter can call
// into unmapped code. text is kept by pointer, so pass a string that lives on, such as a literal.
void Fail(const char* text) {
  s.failed = true;
  s.failure = text;
  dbg_csol.Output("SteamInit failed: %s\n", text);
  s.api = SteamApi{};
  if (s.module) dlclose(s.module);
  s.module = nullptr;
}

// A missing entry sets a flag instead of stopping, so one start logs each missing name and
// Steam_Init checks once after BindAll.
template <typename F>
void Bind(F* slot, const char* name) {
  dlerror();
  void* entry = dlsym(s.module, name);
  if (!entry) {
    dbg_csol.Output("ERROR: Failed to find function %s error %d\n", name, ENOENT);
    s.missingEntry = true;
    return;
  }
  *slot = reinterpret_cast<F>(entry);
}

void BindAll() {
  SteamApi& a = s.api;
  Bind(&a.init, "SteamAPI_Init");
  Bind(&a.runCallbacks, "SteamAPI_RunCallbacks");
  Bind(&a.shutdown, "SteamAPI_Shutdown");
  Bind(&a.client, "SteamClient");
  Bind(&a.friends, "SteamFriends");
  Bind(&a.remoteStorage, "SteamRemoteStorage");
  Bind(&a.screenshots, "SteamScreenshots");
  Bind(&a.user, "SteamUser");
  Bind(&a.userStats, "SteamUserStats");
  Bind(&a.utils, "SteamUtils");
  Bind(&a.ugc, "SteamUGC");
  Bind(&a.registerCallback, "SteamAPI_RegisterCallback");
  Bind(&a.unregisterCallback, "SteamAPI_UnregisterCallback");
  Bind(&a.registerCallResult, "SteamAPI_RegisterCallResult");
  Bind(&a.unregisterCallResult, "SteamAPI_UnregisterCallResult");
}

void WarningHook(int32_t, const char* text) { dbg_csol.Output("%s", text ? text : ""); }

void RunCallback(SteamReceiver* self, void* record) { static_cast<SteamCallback*>(self)->handler(record); }

void ForgetCallResult(SteamCallResult* result) {
  for (size_t i = 0; i < s.callResults.size(); ++i)
    if (s.callResults[i] == result) {
      s.callResults.erase(s.callResults.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Delivers one answer, then frees the receiver or keeps it. An answer to a call other than the
// current one is ignored. The old call is unregistered before the handler runs, because
// Steam_Rearm changes result->call and registers the new one; unregistering afterwards would
// cancel that new call.
void RunCallResult(SteamReceiver* self, void* record, bool ioFailure, uint64_t call) {
  auto* result = static_cast<SteamCallResult*>(self);
  if (call != result->call) return;
  if (s.api.unregisterCallResult) s.api.unregisterCallResult(result, result->call);
  result->rearmed = false;
  result->handler(result, record, ioFailure);
  if (result->rearmed) return;
  ForgetCallResult(result);
  delete result;
}

// This path brings no call handle or failure flag, so the receiver's own handle is passed and the
// comparison in RunCallResult holds.
void RunCallResultAsCallback(SteamReceiver* self, void* record) {
  auto* result = static_cast<SteamCallResult*>(self);
  RunCallResult(self, record, false, result->call);
}

}  // namespace

SteamFriendsApi* Steam_Friends() { return s.api.friends ? s.api.friends() : nullptr; }
SteamRemoteStorageApi* Steam_RemoteStorage() {
  return s.api.remoteStorage ? s.api.remoteStorage() : nullptr;
}
SteamScreenshotsApi* Steam_Screenshots() { return s.api.screenshots ? s.api.screenshots() : nullptr; }
SteamUserApi* Steam_User() { return s.api.user ? s.api.user() : nullptr; }
SteamUserStatsApi* Steam_UserStats() { return s.api.userStats ? s.api.userStats() : nullptr; }
SteamUtilsApi* Steam_Utils() { return s.api.utils ? s.api.utils() : nullptr; }
SteamUGCApi* Steam_UGC() { return s.api.ugc ? s.api.ugc() : nullptr; }

uint32_t Steam_AppId() {
  SteamUtilsApi* utils = Steam_Utils();
  return utils ? utils->GetAppID() : 0;
}

bool Steam_LoggedOn() {
  SteamUserApi* user = Steam_User();
  return user && user->BLoggedOn();
}

// Needs a bound table, as registerCallback is called without a null check. The list owns the
// receiver until Steam_Shutdown unregisters and deletes it.
void Steam_AddCallback(int32_t callbackId, int32_t recordSize, void (*handler)(void* record)) {
  auto* callback = new SteamCallback();
  callback->owner = callback;
  callback->recordSize = recordSize;
  callback->callbackId = callbackId;
  callback->run = RunCallback;
  callback->handler = handler;
  s.callbacks.push_back(callback);
  s.api.registerCallback(callback, callbackId);
}

// callResults owns the receiver: callers may fill its fields but must not delete it. The handler
// and call handle are set before registration, since RunCallResult depends on both.
SteamCallResult* Steam_StartCallResult(uint64_t call, int32_t recordId, int32_t recordSize,
                                       SteamCallResult::Handler handler, int32_t requestId) {
  if (call == 0) return nullptr;
  auto* result = new SteamCallResult();
  result->owner = result;
  result->recordSize = recordSize;
  result->callbackId = recordId;
  result->run = RunCallResultAsCallback;
  result->runResult = RunCallResult;
  result->handler = handler;
  result->requestId = requestId;
  result->call = call;
  s.callResults.push_back(result);
  s.api.registerCallResult(result, call);
  return result;
}

// Belongs inside the receiver's own handler, since RunCallResult looks at rearmed once the handler
// returns. Call handle 0 leaves rearmed false, so the receiver is then freed.
void Steam_Rearm(SteamCallResult* result, uint64_t call) {
  result->call = call;
  result->rearmed = call != 0;
  if (call != 0) s.api.registerCallResult(result, call);
}

void Steam_RaiseEvent(int32_t map) { Async_CreateEventWithMap(map, kSteamEvent); }

// When both places have the file, the save area wins. If neither does, path is left untouched.
bool Steam_FindLocalFile(const char* name, std::string* path) {
  char buffer[1025];
  if (LoadSave_SaveFileExists(name) && LoadSave_SavePath(buffer, sizeof buffer, name)) {
    *path = buffer;
    return true;
  }
  if (LoadSave_BundleFileExists(name) && LoadSave_BundlePath(buffer, sizeof buffer, name)) {
    *path = buffer;
    return true;
  }
  return false;
}

int32_t Steam_ArgInt(const ScriptValue* args, int n) {
  const double v = args[n].real;
  // The negated range test also catches NaN, which gives INT32_MIN like any value out of range.
  // Within range, lrint in the default rounding mode sends ties to even: 2.5 gives 2 and 3.5 gives
  // 4.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(std::lrint(v));
}

uint64_t Steam_ArgId(const ScriptValue* args, int n) { return static_cast<uint64_t>(args[n].v64); }

void Steam_Init() {
  if (s.started || s.failed) {
    dbg_csol.Output("Steam already initialised\n");
    return;
  }
  if (Run_SteamAppId == 0) return;
  // SteamAPI_Init can take the app id from steam_appid.txt, so the file is written before the
  // library starts. A failed write is logged and start-up goes on.
  WriteAppIdFile(Run_SteamAppId);
  dbg_csol.Output("Steam_Init\n");
  const std::string path = kept.libraryPath.empty() ? ExecutableFolder() + "/steam_api.so" : kept.libraryPath;
  s.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!s.module) {
    dbg_csol.Output("ERROR: Failed to load steam_api.dll error %d\n", ENOENT);
    Fail("Error loading steam_api.dll");
    return;
  }
  s.missingEntry = false;
  BindAll();
  if (s.missingEntry) {
    Fail("Failed to find steam api functions");
    return;
  }
  if (!s.api.init()) {
    dbg_csol.Output("SteamAPI_Init() failed\n");
    Fail("the platform is not running for the user");
    return;
  }
  if (SteamClientApi* client = s.api.client()) client->SetWarningMessageHook(WarningHook);
  Steam_StatsStart();
  Steam_CloudStart();
  Steam_UserStart();
  Steam_UGCStart();
  s.started = true;
}

bool Steam_IsInitialised() { return s.started; }

void Steam_Tick() {
  if (!s.started) return;
  s.api.runCallbacks();
  Steam_StatsStoreIfNeeded();
}

// The order matters: families stop while the table is still bound, receivers are unregistered
// before they are deleted, and the library is unloaded only after its own shutdown call and once
// the table is empty.
void Steam_Shutdown() {
  if (!s.started) return;
  dbg_csol.Output("Steam_Shutdown\n");
  Steam_StatsShutdown();
  Steam_CloudShutdown();
  Steam_UserShutdown();
  Steam_UGCShutdown();
  for (SteamCallback* callback : s.callbacks) {
    s.api.unregisterCallback(callback);
    delete callback;
  }
  s.callbacks.clear();
  for (SteamCallResult* result : s.callResults) {
    s.api.unregisterCallResult(result, result->call);
    delete result;
  }
  s.callResults.clear();
  s.api.shutdown();
  s.started = false;
  s.api = SteamApi{};
  dlclose(s.module);
  s.module = nullptr;
}

void Steam_SetAppIdFolder(const char* folder) { kept.appIdFolder = folder ? folder : ""; }
void Steam_SetLibraryPath(const char* path) { kept.libraryPath = path ? path : ""; }

// Shutdown comes first because clearing s would lose the receivers and the library handle. The
// reset also clears failed, while the paths in kept stay.
void Steam_ResetForTests() {
  Steam_Shutdown();
  s = {};
}

// Families are searched in the listed order and the first row with the name wins; an unknown name
// gives null.
SteamWork Steam_FindWork(const char* name) {
  for (SteamWorkTable (*family)() : {Steam_UserWork, Steam_CloudWork, Steam_StatsWork, Steam_LeaderboardWork,
                                     Steam_UGCWork, Steam_UGCQueryWork}) {
    const SteamWorkTable table = family();
    for (size_t i = 0; i < table.count; ++i)
      if (std::strcmp(table.rows[i].name, name) == 0) return table.rows[i].work;
  }
  return nullptr;
}

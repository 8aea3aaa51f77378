#pragma once
// What the store services' modules share: the bound back end, the receivers
// and the per-family start-up and shutdown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Value/Value_Main.h"
#include "Steam/Steam_Backend.h"
#include "Steam/Steam_Main.h"

struct SteamApi {
  SteamAPI_Init_f init = nullptr;
  SteamAPI_RunCallbacks_f runCallbacks = nullptr;
  SteamAPI_Shutdown_f shutdown = nullptr;
  SteamClient_f client = nullptr;
  SteamFriends_f friends = nullptr;
  SteamRemoteStorage_f remoteStorage = nullptr;
  SteamScreenshots_f screenshots = nullptr;
  SteamUser_f user = nullptr;
  SteamUserStats_f userStats = nullptr;
  SteamUtils_f utils = nullptr;
  SteamUGC_f ugc = nullptr;
  SteamAPI_RegisterCallback_f registerCallback = nullptr;
  SteamAPI_UnregisterCallback_f unregisterCallback = nullptr;
  SteamAPI_RegisterCallResult_f registerCallResult = nullptr;
  SteamAPI_UnregisterCallResult_f unregisterCallResult = nullptr;
};

// The interfaces; null when the back end gives none.
SteamFriendsApi* Steam_Friends();
SteamRemoteStorageApi* Steam_RemoteStorage();
SteamScreenshotsApi* Steam_Screenshots();
SteamUserApi* Steam_User();
SteamUserStatsApi* Steam_UserStats();
SteamUtilsApi* Steam_Utils();
SteamUGCApi* Steam_UGC();
uint32_t Steam_AppId();  // from the utilities interface, 0 without one
bool Steam_LoggedOn();

// A receiver of every record of one callback id, alive until shutdown.
void Steam_AddCallback(int32_t callbackId, int32_t recordSize, void (*handler)(void* record));

// A receiver of the one record answering a call handle. It is freed after
// its handler ran; the handler may hand it to Steam_Rearm to wait for a new
// call instead. Call handle 0 makes nothing (the request never answers).
struct SteamCallResult : SteamReceiver {
  using Handler = void (*)(SteamCallResult* self, void* record, bool ioFailure);
  uint64_t call = 0;
  Handler handler = nullptr;
  int32_t requestId = 0;
  int32_t number = 0;  // handler's own use (post id, sort...)
  int32_t number2 = 0;
  bool flag = false;
  bool rearmed = false;
  std::string text;
};
SteamCallResult* Steam_StartCallResult(uint64_t call, int32_t recordId, int32_t recordSize,
                                       SteamCallResult::Handler handler, int32_t requestId);
void Steam_Rearm(SteamCallResult* result, uint64_t call);

// Raises asynchronous event 69 with the map in the next asynchronous pass.
void Steam_RaiseEvent(int32_t map);

// Finding a local file in the save area, then the game's folder.
bool Steam_FindLocalFile(const char* name, std::string* path);

// Families' start-up (in the start-up's order) and shutdown.
void Steam_StatsStart();
void Steam_StatsStoreIfNeeded();
void Steam_StatsShutdown();
void Steam_CloudStart();
void Steam_CloudShutdown();
void Steam_UserStart();
void Steam_UserShutdown();
void Steam_UGCStart();
void Steam_UGCShutdown();

struct SteamWorkRow {
  const char* name;
  SteamWork work;
};
struct SteamWorkTable {
  const SteamWorkRow* rows;
  size_t count;
};
SteamWorkTable Steam_UserWork();
SteamWorkTable Steam_CloudWork();
SteamWorkTable Steam_StatsWork();
SteamWorkTable Steam_LeaderboardWork();
SteamWorkTable Steam_UGCWork();
SteamWorkTable Steam_UGCQueryWork();

// Shared conversions.
int32_t Steam_ArgInt(const ScriptValue* args, int n);  // rounded to 32 bits
uint64_t Steam_ArgId(const ScriptValue* args, int n);  // a 64-bit integer

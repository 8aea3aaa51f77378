// The user's stats and achievements: requested at start-up, changed in the
// back end's local copy, stored by the per-step pump.
#include "Platform/Console.h"
#include "Steam/Steam_Internal.h"

// Carries script changes to achievements and stats into the back end and gets them stored.
// Steam_StatsStart registers the callbacks and asks for the current stats; until a successful
// reply for this game arrives, the built-ins below answer 0. An accepted change raises a pending
// mark, and Steam_StatsStoreIfNeeded turns that into a store call, so several changes between two
// pumps share one store. The leaderboards are started and shut down along with it.
void Steam_LeaderboardStart();
void Steam_LeaderboardShutdown();

namespace {

struct State {
  // Gates the reads and writes below, through Ready, as well as the store.
  bool arrived = false;
  // Raised by an accepted change or a reset, and lowered once StoreStats accepts the call.
  bool pending = false;
};
State s;

// The records carry a 64-bit game id, so the application id is widened before comparing; the
// callbacks drop records of other games.
bool OurGame(uint64_t game) { return game == static_cast<uint64_t>(Steam_AppId()); }

void OnReceived(void* record) {
  const auto* r = static_cast<SteamStatsReceivedRecord*>(record);
  if (!OurGame(r->game)) return;
  // A result of 1 is success. Otherwise arrived keeps its value, so after a failed first request
  // the built-ins go on answering 0.
  if (r->result == 1) {
    dbg_csol.Output("Received stats and achievements from Steam\n");
    s.arrived = true;
  } else {
    dbg_csol.Output("RequestStats - failed: %d\n", r->result);
  }
}

// Logs the outcome and leaves the state alone: pending was already lowered when StoreStats
// accepted the call.
void OnStored(void* record) {
  const auto* r = static_cast<SteamStatsStoredRecord*>(record);
  if (!OurGame(r->game)) return;
  if (r->result == 1)
    dbg_csol.Output("StoreStats - success\n");
  else if (r->result == 8)
    dbg_csol.Output("StoreStats - some failed to validate\n");
  else
    dbg_csol.Output("Error storing stats\n");
}

void OnAchievementStored(void* record) {
  const auto* r = static_cast<SteamAchievementStoredRecord*>(record);
  if (!OurGame(r->game)) return;
  dbg_csol.Output("achievement store SUCCESS\n");
}

const char* Text(const ScriptValue* args, int n) { return args[n].str ? args[n].str : ""; }

// A change: 1 and pending when the back end took it, else 0.
void Changed(ScriptValue* result, bool taken) {
  // A refused change leaves pending as it is, so an earlier accepted change still gets stored.
  if (taken) s.pending = true;
  Value_SetReal(result, taken ? 1 : 0);
}

// Writes the default 0 before anything else, so a caller that gets null, or whose read fails, can
// simply return.
SteamUserStatsApi* Ready(ScriptValue* result) {
  Value_SetReal(result, 0);
  return s.arrived ? Steam_UserStats() : nullptr;
}

void StatsReady(ScriptValue* result, ScriptValue*) { Value_SetReal(result, s.arrived ? 1 : 0); }

void SetAchievement(ScriptValue* result, ScriptValue* args) {
  if (SteamUserStatsApi* api = Ready(result)) Changed(result, api->SetAchievement(Text(args, 0)));
}
void ClearAchievement(ScriptValue* result, ScriptValue* args) {
  if (SteamUserStatsApi* api = Ready(result)) Changed(result, api->ClearAchievement(Text(args, 0)));
}
void GetAchievement(ScriptValue* result, ScriptValue* args) {
  // The call's own return says whether the read worked, and achieved holds the answer; a failed
  // read keeps the 0 from Ready.
  bool achieved = false;
  if (SteamUserStatsApi* api = Ready(result))
    if (api->GetAchievement(Text(args, 0), &achieved)) Value_SetReal(result, achieved ? 1 : 0);
}
void SetStatInt(ScriptValue* result, ScriptValue* args) {
  if (SteamUserStatsApi* api = Ready(result)) Changed(result, api->SetStatInt(Text(args, 0), Steam_ArgInt(args, 1)));
}
void SetStatFloat(ScriptValue* result, ScriptValue* args) {
  if (SteamUserStatsApi* api = Ready(result))
    Changed(result, api->SetStatFloat(Text(args, 0), static_cast<float>(args[1].real)));
}
void SetStatAvgRate(ScriptValue* result, ScriptValue* args) {
  // Argument 1 is the amount counted in this session and argument 2 the session's length, which
  // stays a double.
  if (SteamUserStatsApi* api = Ready(result))
    Changed(result, api->UpdateAvgRateStat(Text(args, 0), static_cast<float>(args[1].real), args[2].real));
}
void GetStatInt(ScriptValue* result, ScriptValue* args) {
  int32_t value = 0;
  if (SteamUserStatsApi* api = Ready(result))
    if (api->GetStatInt(Text(args, 0), &value)) Value_SetReal(result, value);
}
void GetStatFloat(ScriptValue* result, ScriptValue* args) {
  float value = 0;
  if (SteamUserStatsApi* api = Ready(result))
    if (api->GetStatFloat(Text(args, 0), &value)) Value_SetReal(result, value);
}
// Answers 1 and marks a store as due whenever the stats have arrived, without looking at what
// ResetAllStats returns.
void Reset(ScriptValue* result, bool achievementsToo) {
  if (SteamUserStatsApi* api = Ready(result)) {
    api->ResetAllStats(achievementsToo);
    Changed(result, true);
  }
}
void ResetStats(ScriptValue* result, ScriptValue*) { Reset(result, false); }
void ResetAll(ScriptValue* result, ScriptValue*) { Reset(result, true); }

// Script names and the functions that do their work. An average-rate stat is read back as a float,
// so its getter shares GetStatFloat.
const SteamWorkRow kRows[] = {
    {"steam_stats_ready", StatsReady},
    {"steam_set_achievement", SetAchievement},
    {"steam_clear_achievement", ClearAchievement},
    {"steam_get_achievement", GetAchievement},
    {"steam_set_stat_int", SetStatInt},
    {"steam_set_stat_float", SetStatFloat},
    {"steam_set_stat_avg_rate", SetStatAvgRate},
    {"steam_get_stat_int", GetStatInt},
    {"steam_get_stat_float", GetStatFloat},
    {"steam_get_stat_avg_rate", GetStatFloat},
    {"steam_reset_all_stats", ResetStats},
    {"steam_reset_all_stats_achievements", ResetAll},
};

}  // namespace

SteamWorkTable Steam_StatsWork() { return {kRows, sizeof kRows / sizeof kRows[0]}; }

void Steam_StatsStart() {
  Steam_AddCallback(kSteamUserStatsReceived, sizeof(SteamStatsReceivedRecord), OnReceived);
  Steam_AddCallback(kSteamUserStatsStored, sizeof(SteamStatsStoredRecord), OnStored);
  Steam_AddCallback(kSteamUserAchievementStored, sizeof(SteamAchievementStoredRecord), OnAchievementStored);
  Steam_LeaderboardStart();
  // Cleared before the request goes out, so that the reply to it cannot be wiped.
  s = {};
  if (SteamUserStatsApi* api = Steam_UserStats()) api->RequestCurrentStats();
}

// Does nothing until stats have arrived and something has changed. If StoreStats refuses, pending
// stays up and the next call tries again.
void Steam_StatsStoreIfNeeded() {
  if (!s.arrived || !s.pending) return;
  dbg_csol.Output("StoreStats called\n");
  SteamUserStatsApi* api = Steam_UserStats();
  if (api && api->StoreStats()) s.pending = false;
}

void Steam_StatsShutdown() {
  Steam_LeaderboardShutdown();
  s = {};
}

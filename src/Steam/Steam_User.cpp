// The user, the overlay and screenshots.
#include <cmath>
#include <string>

#include "Code/Code_Args.h"
#include "Platform/Console.h"
#include "Steam/Steam_Internal.h"

namespace {

// Answers the built-ins for the overlay, screenshots and the user's identity. Two back end
// callbacks record overlay changes and screenshot requests in a small shared state, and scripts
// poll that state instead of receiving events. The other built-ins ask the back end directly at
// the time of the call. Steam_UserStart clears the state before hooking up the callbacks, and
// shutdown clears it again.
struct State {
  // Set once the overlay callback is registered; until then overlayActive is not reported.
  bool overlayReceiver = false;
  bool overlayActive = false;
  // Stays up until a script reads it, so a request between two polls is not lost; several requests
  // before a read count as one.
  bool screenshotRequested = false;
};
State s;

// Indexed by the script's dialog number, 0 to 5; the range check in ActivateOverlay must follow
// its length.
const char* const kDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup", "Achievements"};

void OnOverlay(void* record) {
  const auto* r = static_cast<SteamOverlayRecord*>(record);
  s.overlayActive = r->active != 0;
  dbg_csol.Output(s.overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
}

void OnScreenshot(void*) { s.screenshotRequested = true; }

void ActivateOverlay(ScriptValue* result, ScriptValue* args) {
  // Fractions drop towards zero, so 2.9 opens "Players" and -0.5 counts as 0.
  const double dialog = std::trunc(args[0].real);
  SteamFriendsApi* friends = Steam_Friends();
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // cast to int.
  if (!friends || !(dialog >= 0 && dialog <= 5)) {
    Value_SetReal(result, 0);
    return;
  }
  friends->ActivateGameOverlay(kDialogs[static_cast<int>(dialog)]);
  Value_SetReal(result, 1);
}

void OverlayEnabled(ScriptValue* result, ScriptValue*) {
  SteamUtilsApi* utils = Steam_Utils();
  Value_SetReal(result, utils && utils->IsOverlayEnabled() ? 1 : 0);
}

void OverlayActivated(ScriptValue* result, ScriptValue*) {
  Value_SetReal(result, s.overlayReceiver && s.overlayActive ? 1 : 0);
}

void PersonaName(ScriptValue* result, ScriptValue*) {
  SteamFriendsApi* friends = Steam_Friends();
  if (!friends) {
    Value_SetString(result, "Unknown");
    return;
  }
  const char* name = friends->GetPersonaName();
  Value_SetString(result, name ? name : "");
}

// Reading takes the request: a second call answers 0 until another one arrives.
void ScreenshotRequested(ScriptValue* result, ScriptValue*) {
  Value_SetReal(result, s.screenshotRequested ? 1 : 0);
  s.screenshotRequested = false;
}

void SendScreenshot(ScriptValue* result, ScriptValue* args) {
  const char* name = args[0].str ? args[0].str : "";
  std::string path;
  if (!Steam_FindLocalFile(name, &path)) {
    dbg_csol.Output("steam_send_screenshot: failed to find file %s\n", name);
    // Leaves the result as the caller set it, as does a missing screenshots interface below.
    return;
  }
  SteamScreenshotsApi* shots = Steam_Screenshots();
  if (!shots) return;
  // No thumbnail is passed; arguments 1 and 2 are the picture's width and height.
  const uint32_t handle = shots->AddScreenshotToLibrary(path.c_str(), nullptr, Steam_ArgInt(args, 1), Steam_ArgInt(args, 2));
  Value_SetReal(result, handle);
}

void LoggedOn(ScriptValue* result, ScriptValue*) { Value_SetReal(result, Steam_LoggedOn() ? 1 : 0); }

uint64_t UserId() {
  SteamUserApi* user = Steam_User();
  return user ? user->GetSteamID() : 0;
}

void UserSteamId(ScriptValue* result, ScriptValue*) { Value_SetReal(result, static_cast<double>(UserId())); }
void UserAccountId(ScriptValue* result, ScriptValue*) {
  // The account number is the low 32 bits of the Steam id, small enough for a double to hold
  // exactly.
  Value_SetReal(result, static_cast<uint32_t>(UserId() & 0xFFFFFFFFu));
}
void AppId(ScriptValue* result, ScriptValue*) { Value_SetReal(result, Steam_AppId()); }

const SteamWorkRow kRows[] = {
    {"steam_activate_overlay", ActivateOverlay},
    {"steam_is_overlay_enabled", OverlayEnabled},
    {"steam_is_overlay_activated", OverlayActivated},
    {"steam_get_persona_name", PersonaName},
    {"steam_is_screenshot_requested", ScreenshotRequested},
    {"steam_send_screenshot", SendScreenshot},
    {"steam_is_user_logged_on", LoggedOn},
    {"steam_get_user_steam_id", UserSteamId},
    {"steam_get_user_account_id", UserAccountId},
    {"steam_get_app_id", AppId},
};

}  // namespace

SteamWorkTable Steam_UserWork() { return {kRows, sizeof kRows / sizeof kRows[0]}; }

void Steam_UserStart() {
  s = {};
  Steam_AddCallback(kSteamScreenshotRequested, sizeof(SteamScreenshotRecord), OnScreenshot);
  // Hooking tells Steam that the game takes the screenshots itself, so a key press arrives as a
  // request. The callback is registered first so that a receiver is in place.
  if (SteamScreenshotsApi* shots = Steam_Screenshots()) shots->HookScreenshots(true);
  Steam_AddCallback(kSteamGameOverlayActivated, sizeof(SteamOverlayRecord), OnOverlay);
  s.overlayReceiver = true;
}

void Steam_UserShutdown() { s = {}; }

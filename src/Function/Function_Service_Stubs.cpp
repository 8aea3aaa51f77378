// The built-ins of mobile, console, store and social platforms. They are
// registered everywhere so a game written for several platforms finds every
// built-in it calls; here each checks its arguments where its row says so
// and gives its fixed answer, some with a console line.
//
// One table holds them all: name, second name, argument count, checks,
// answer and line. Most rows share one routine, which finds its row by the
// index of the built-in being called; the few with work of their own have
// routines below.
#include <cstdio>
#include <string>
#include <vector>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Service_Internal.h"
#include "IO/IO_Async.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Services.h"
#include "Platform/Platform_Files.h"

namespace {

// Turns one constant table into registered built-ins and answers their calls from it. The three
// functions at the end each run RegisterFamily for their share of the rows, which adds the names
// and notes in kept the row behind each index. On a call, F_Stub finds its row through CurrentRow,
// sets the answer, then runs the row's checks and prints its line. The lookup depends on
// registration having run and on Code_CurrentBuiltin pointing at the built-in being called.
// Routines of their own use the same lookup where several names share them.
enum class Family : uint8_t { Service, Win8, Push };
// Applied by RowChecks, which F_Stub alone calls, so a row with its own routine has to test its
// arguments there. CountRange also matters at registration, where it sets the counts a call may
// compile with.
enum class Check : uint8_t {
  None,
  Count,      // exactly the registered count
  Types,      // Count, then the kinds of `types`
  CountRange, // minArgs..registered count
};
// NoText is a string set from a null pointer and EmptyText one with no characters; SetAnswer keeps
// the two apart.
enum class Answer : uint8_t { Zero, MinusOne, NoText, EmptyText, Idle, Available, AsyncId };
// Debug goes to dbg_csol and User to rel_csol. A row left at None prints nothing, even if it has a
// line.
enum class Out : uint8_t { None, Debug, User };

// Filled by position, both in the row makers and in the rows written out in full, so a new or
// moved field must be matched in all of them. The text pointers refer to literals and own nothing.
struct StubRow {
  const char* name;
  const char* alias;  // second name, or null
  // With Check::None this count is used for registration and not tested again when the built-in
  // runs.
  int argc;           // as registered; -1 any
  Check check;
  // Under Check::Types its length must equal argc, since RowChecks compares the count with argc
  // and then reads one argument per letter. F_WinphoneTile also reads the first letter, although
  // its rows have Check::None.
  const char* types;  // 's' string, 'r' real, one per argument
  Answer answer;
  Out console;
  const char* line;
  // Counted from 0: ads_move has 2, so its third argument is the slot.
  int slotArg;  // the argument that must be an advertising slot 0..4, or -1
  BuiltinRoutine routine;  // null: the table's own routine
  Family family;
  // Read for CountRange rows alone; the values other rows carry here have no effect.
  int minArgs;
  // For example, ads_disable is registered with 1 argument and its second name with 0.
  int aliasArgc;  // the second name's count when it differs, else -1
};

// Declared ahead because Tile, the table and RegisterFamily take the addresses of these routines
// before their bodies appear.
BUILTIN(F_Stub);
BUILTIN(F_CloudSave);
BUILTIN(F_ImmersionPlay);
BUILTIN(F_WinphoneTile);
BUILTIN(F_WinphoneWideContent);
BUILTIN(F_WinphoneCycleImages);
BUILTIN(F_OsPowersaveEnable);
BUILTIN(F_OsLockOrientation);
BUILTIN(F_AnalyticsEvent);
BUILTIN(F_AnalyticsEventExt);

// Row makers: R plain, C count-checked, T kind-checked, L with a line.
constexpr StubRow R(const char* name, int argc, Answer answer = Answer::Zero, const char* alias = nullptr) {
  return {name, alias, argc, Check::None, "", answer, Out::None, nullptr, -1, nullptr, Family::Service, argc, -1};
}
// The one argc serves both as the registered count and as the count RowChecks demands.
constexpr StubRow C(const char* name, int argc, Answer answer = Answer::Zero, const char* alias = nullptr) {
  return {name, alias, argc, Check::Count, "", answer, Out::None, nullptr, -1, nullptr, Family::Service, argc, -1};
}
// The count is taken from the kind letters, so the two cannot disagree: "sr" registers with 2
// arguments, "rrrrr" with 5.
constexpr StubRow T(const char* name, const char* types, const char* alias = nullptr, int slotArg = -1) {
  return {name, alias, static_cast<int>(std::char_traits<char>::length(types)), Check::Types, types, Answer::Zero,
          Out::None, nullptr, slotArg, nullptr, Family::Service, 0, -1};
}
// With a routine set, F_Stub is not used for the row, so the check and answer filled in here are
// not applied; the routine sets its own result.
constexpr StubRow Special(const char* name, int argc, BuiltinRoutine routine, const char* types = "") {
  return {name, nullptr, argc, Check::None, types, Answer::Zero, Out::None, nullptr, -1, routine, Family::Service,
          argc, -1};
}
// With no check, the line is printed and 0 given whatever the arguments are. The family keeps
// these rows out of Function_Service_RegisterStubs.
constexpr StubRow Win8(const char* name, int argc) {
  return {name,    nullptr, argc,         Check::None, "", Answer::Zero, Out::Debug, "Windows8 functionality not supported\n",
          -1,      nullptr, Family::Win8, argc,        -1};
}
constexpr StubRow ConsoleRow(const char* name, int argc) { return R(name, argc, Answer::MinusOne); }
// A phone tile of one argument of the given kind, with its line for wrong arguments.
constexpr StubRow Tile(const char* name, const char* kind, const char* line) {
  // The line has another meaning here: F_WinphoneTile prints it for wrong arguments only and has a
  // fixed text for right ones. The kind goes into types for that routine to read.
  return {name, nullptr, 1, Check::None, kind, Answer::Zero, Out::Debug, line, -1, F_WinphoneTile, Family::Service,
          1,    -1};
}

// The rows live as long as the program, which kept relies on, since it holds their addresses.
// Within a family, the order here is the order in which the names are registered.
const StubRow kRows[] = {
    // Achievements and leaderboards.
    C("achievement_login", 0, Answer::Zero, "Vexa_LoginAchievements"),
    C("achievement_logout", 0, Answer::Zero, "Vexa_LogoutAchievements"),
    C("achievement_available", 0, Answer::Available, "Vexa_AchievementsAvailable"),
    T("achievement_post", "sr", "Vexa_PostAchievement"),
    T("achievement_increment", "sr"),
    T("achievement_post_score", "sr", "Vexa_PostScore"),
    {"achievement_event", nullptr, 1, Check::None, "", Answer::Zero, Out::User, "Calling F_Vexa_AchievementEvent\n",
     -1, nullptr, Family::Service, 1, -1},
    R("achievement_show", 2), R("achievement_get_pic", 1), R("achievement_get_info", 1),
    R("achievement_load_leaderboard", 4), R("achievement_show_challenge_notifications", 3),
    R("achievement_show_achievements", 0), R("achievement_show_leaderboards", 0), R("achievement_load_friends", 0),
    R("achievement_load_progress", 0), R("achievement_get_challenges", 0), R("achievement_reset", 0),
    R("achievement_send_challenge", 5),
    C("achievement_login_status", 0, Answer::Zero, "Vexa_OF_IsOnline"),
    C("achievement_map_achievement", 2, Answer::Zero, "Vexa_OF_AddAchievement"),
    {"achievement_map_leaderboard", "Vexa_OF_AddLeaderboard", 3, Check::CountRange, "", Answer::Zero, Out::None,
     nullptr, -1, nullptr, Family::Service, 2, -1},
    // Cloud storage.
    Special("cloud_file_save", 2, F_CloudSave),
    Special("cloud_string_save", 2, F_CloudSave),
    R("cloud_synchronise", 0, Answer::AsyncId),
    // Advertising, engagement, shop and rating.
    T("ads_enable", "rrr"),
    T("Vexa_EnableAds", "rrrrr"),
    {"ads_disable", "Vexa_DisableAds", 1, Check::Types, "r", Answer::Zero, Out::None, nullptr, 0, nullptr,
     Family::Service, 1, 0},
    T("ads_move", "rrr", nullptr, 2),
    T("ads_get_display_width", "r"), T("ads_get_display_height", "r"),
    C("ads_event", 1), C("ads_event_preload", 1),
    R("ads_interstitial_available", 0), R("ads_interstitial_display", 0), R("ads_engagement_available", 1),
    R("ads_engagement_active", 1), R("ads_engagement_launch", 1), R("ads_setup", 2), R("ads_set_reward_callback", 1),
    R("playhaven_add_notification_badge", 5), R("playhaven_position_notification_badge", 4),
    R("playhaven_hide_notification_badge", 0), R("playhaven_update_notification_badge", 0),
    R("pocketchange_display_shop", 0), R("pocketchange_display_reward", 0),
    R("clickable_add", 6), R("clickable_add_ext", 8), R("clickable_change", 4), R("clickable_change_ext", 5),
    R("clickable_delete", 1), R("clickable_exists", 1), R("clickable_set_style", 2),
    T("shop_leave_rating", "ssss", "Vexa_LeaveRating"),
    // Device and platform queries.
    C("Vexa_GetPlatform", 0), C("Vexa_GetDevice", 0, Answer::MinusOne), C("Vexa_GetCPUDetails", 0),
    C("device_get_tilt_x", 0, Answer::Zero, "Vexa_GetTiltX"), C("device_get_tilt_y", 0, Answer::Zero, "Vexa_GetTiltY"),
    C("device_get_tilt_z", 0, Answer::Zero, "Vexa_GetTiltZ"),
    R("device_is_keypad_open", 0, Answer::Zero, "Vexa_IsKeypadOpen"),
    C("device_ios_get_imagename", 0, Answer::MinusOne, "Vexa_SelectPicture"),
    C("device_ios_get_image", 0, Answer::MinusOne, "Vexa_GetPictureSprite"),
    // Social platform.
    R("facebook_init", 0), C("facebook_login", 2), C("facebook_graph_request", 4), C("facebook_dialog", 3),
    C("facebook_post_message", 7), C("facebook_send_invite", 5), C("facebook_logout", 0),
    R("facebook_launch_offerwall", 1), C("facebook_check_permission", 1),
    C("facebook_request_read_permissions", 1, Answer::MinusOne),
    C("facebook_request_publish_permissions", 1, Answer::MinusOne), R("facebook_status", 0, Answer::Idle),
    C("facebook_user_id", 0, Answer::EmptyText), C("facebook_accesstoken", 0, Answer::EmptyText),
    // Social game network.
    C("openfeint_start", 0, Answer::Zero, "Vexa_OF_StartDashboard"),
    C("openfeint_send_challenge", 3, Answer::Zero, "Vexa_OF_SendChallenge"),
    C("openfeint_send_invite", 1, Answer::Zero, "Vexa_OF_SendInvite"),
    C("openfeint_send_social", 3, Answer::Zero, "Vexa_OF_SendSocial"),
    C("openfeint_set_url", 1, Answer::Zero, "Vexa_OF_SetURL"),
    C("openfeint_send_result", 2, Answer::Zero, "Vexa_OF_SendChallengeResult"),
    C("openfeint_accept_challenge", 0, Answer::EmptyText, "Vexa_OF_AcceptChallenge"),
    // Save-game service.
    R("zureverivaLogin", 2, Answer::NoText), R("zureverivaSave", 2, Answer::NoText),
    R("zureverivaLoad", 1, Answer::NoText), R("zureverivaIsLoggedIn", 0, Answer::NoText),
    R("zureverivaIsLoaded", 0, Answer::NoText),
    // Haptics.
    Special("immersion_play_effect", 1, F_ImmersionPlay), R("immersion_stop", 0),
    // Phone tiles.
    Tile("winphone_tile_title", "s", "incorrect arguments to winphone_tile_title( title )\n"),
    Tile("winphone_tile_count", "r", "incorrect arguments to winphone_tile_count( count )\n"),
    Tile("winphone_tile_back_title", "s", "incorrect arguments to winphone_tile_back_title( title )\n"),
    Tile("winphone_tile_back_content", "s", "incorrect arguments to winphone_tile_back_content( content )\n"),
    Tile("winphone_tile_back_content_wide", "s",
         "incorrect arguments to winphone_tile_back_content_wide( content )\n"),
    Tile("winphone_tile_front_image", "s", "incorrect arguments to winphone_tile_front_image( filename )\n"),
    Tile("winphone_tile_front_image_small", "s",
         "incorrect arguments to winphone_tile_front_image_small( filename )\n"),
    Tile("winphone_tile_front_image_wide", "s", "incorrect arguments to winphone_tile_front_image_wide( filename )\n"),
    Tile("winphone_tile_back_image", "s", "incorrect arguments to winphone_tile_back_image( filename )\n"),
    Tile("winphone_tile_back_image_wide", "s", "incorrect arguments to winphone_tile_back_image_wide( filename )\n"),
    Tile("winphone_tile_background_color", "r", "incorrect arguments to winphone_tile_background_color( color )\n"),
    Tile("winphone_tile_background_colour", "r", "incorrect arguments to winphone_tile_background_color( color )\n"),
    Tile("winphone_tile_icon_image", "s", "incorrect arguments to winphone_tile_icon_image( filename )\n"),
    Tile("winphone_tile_small_icon_image", "s", "incorrect arguments to winphone_tile_small_icon_image( filename )\n"),
    Tile("winphone_tile_small_background_image", "s",
         "incorrect arguments to winphone_tile_small_background_image( filename )\n"),
    Special("winphone_tile_wide_content", 2, F_WinphoneWideContent),
    Special("winphone_tile_cycle_images", -1, F_WinphoneCycleImages),
    // Windows store apps.
    Win8("win8_livetile_tile_notification", 4), Win8("win8_livetile_tile_clear", 0),
    Win8("win8_livetile_badge_notification", 1), Win8("win8_livetile_badge_clear", 0),
    Win8("win8_livetile_queue_enable", 1), Win8("win8_appbar_enable", 1), Win8("win8_appbar_add_element", 6),
    Win8("win8_appbar_remove_element", 1), Win8("win8_share_image", 3), Win8("win8_share_screenshot", 2),
    Win8("win8_share_file", 3), Win8("win8_share_url", 3), Win8("win8_share_text", 3),
    Win8("win8_settingscharm_add_entry", 2), Win8("win8_settingscharm_add_html_entry", 3),
    Win8("win8_settingscharm_add_xaml_entry", 4), Win8("win8_settingscharm_set_xaml_property", 4),
    Win8("win8_settingscharm_get_xaml_property", 3), Win8("win8_settingscharm_remove_entry", 1),
    Win8("win8_search_enable", 1), Win8("win8_search_disable", 0), Win8("win8_search_add_suggestions", 1),
    Win8("win8_device_touchscreen_available", 0), Win8("win8_secondarytile_pin", 8),
    Win8("win8_secondarytile_delete", 1), Win8("win8_secondarytile_badge_notification", 2),
    Win8("win8_livetile_notification_begin", 1), Win8("win8_livetile_notification_secondary_begin", 2),
    Win8("win8_livetile_notification_expiry", 1), Win8("win8_livetile_notification_tag", 1),
    Win8("win8_livetile_notification_text_add", 1), Win8("win8_livetile_notification_image_add", 1),
    Win8("win8_livetile_notification_end", 0),
    // Local notifications.
    {"push_local_notification", nullptr, 4, Check::None, "", Answer::Zero, Out::Debug,
     "Push notification functionality not supported on this platform\n", -1, nullptr, Family::Push, 4, -1},
    {"push_get_first_local_notification", nullptr, 1, Check::None, "", Answer::MinusOne, Out::None, nullptr, -1,
     nullptr, Family::Push, 1, -1},
    {"push_get_next_local_notification", nullptr, 1, Check::None, "", Answer::MinusOne, Out::None, nullptr, -1,
     nullptr, Family::Push, 1, -1},
    {"push_cancel_local_notification", nullptr, 1, Check::None, "", Answer::MinusOne, Out::None, nullptr, -1,
     nullptr, Family::Push, 1, -1},
    // Game consoles.
    ConsoleRow("ps4_share_screenshot_enable", 1), ConsoleRow("ps4_share_video_enable", 1),
    ConsoleRow("xboxone_get_user_count", 0), ConsoleRow("xboxone_get_user", 1), ConsoleRow("xboxone_get_activating_user", 1),
    ConsoleRow("xboxone_user_is_active", 1), ConsoleRow("xboxone_user_is_guest", 1), ConsoleRow("xboxone_user_is_signed_in", 1),
    ConsoleRow("xboxone_user_is_remote", 1), ConsoleRow("xboxone_gamedisplayname_for_user", 1),
    ConsoleRow("xboxone_appdisplayname_for_user", 1), ConsoleRow("xboxone_user_id_for_user", 1),
    ConsoleRow("xboxone_agegroup_for_user", 1), ConsoleRow("xboxone_gamerscore_for_user", 1),
    ConsoleRow("xboxone_reputation_for_user", 1), ConsoleRow("xboxone_user_for_pad", 1),
    ConsoleRow("xboxone_pad_count_for_user", 1), ConsoleRow("xboxone_pad_for_user", 2), ConsoleRow("xboxone_sponsor_for_user", 2),
    ConsoleRow("xboxone_show_account_picker", 2), ConsoleRow("xboxone_sprite_add_from_gamerpicture", 4),
    ConsoleRow("xboxone_show_profile_card_for_user", 2), ConsoleRow("xboxone_set_savedata_user", 1),
    ConsoleRow("xboxone_get_savedata_user", 0), ConsoleRow("xboxone_get_file_error", 0), ConsoleRow("xboxone_was_terminated", 0),
    ConsoleRow("xboxone_is_suspending", 0), ConsoleRow("xboxone_is_constrained", 0), ConsoleRow("xboxone_suspend", 0),
    ConsoleRow("xboxone_show_help", 1), ConsoleRow("xboxone_check_privilege", 3), ConsoleRow("xboxone_fire_event", -1),
    ConsoleRow("xboxone_get_stats_for_user", -1), ConsoleRow("xboxone_stats_setup", 2),
    ConsoleRow("xboxone_set_rich_presence", 3), ConsoleRow("xboxone_establish_connection_ip", 3),
    ConsoleRow("xboxone_establish_connection_user", 3), ConsoleRow("xboxone_destroy_connection", 1),
    ConsoleRow("xboxone_create_secure_server", 3), ConsoleRow("xboxone_matchmaking_create", 1),
    // Extension placeholders.
    R("extension_stubfunc_real", 0), R("extension_stubfunc_string", 0, Answer::NoText),
    // Operating-system hints and analytics.
    Special("os_powersave_enable", 1, F_OsPowersaveEnable),
    Special("os_lock_orientation", 1, F_OsLockOrientation),
    Special("analytics_event", 1, F_AnalyticsEvent),
    Special("analytics_event_ext", -1, F_AnalyticsEventExt),
};

// The row of each registered built-in index (null for the others):
// registration's, kept.
struct Kept {
  // Indexed by a built-in's position in Code_Function_Table. The pointers refer into kRows and are
  // not owned.
  std::vector<const StubRow*> rowOfIndex;
};
Kept kept;

// A family's rows, their second names after them, as one table; each index
// remembers its row.
void RegisterFamily(Family family) {
  // The table of a fresh registration may reuse indices of an earlier one.
  if (Code_Function_Count == 0) kept.rowOfIndex.clear();
  // The two lists grow in step: rows[i] is the row behind entries[i]. The last loop depends on
  // this, so nothing may be added to one alone.
  std::vector<BuiltinEntry> entries;
  std::vector<const StubRow*> rows;
  auto add = [&](const char* name, const StubRow& row, int argc) {
    // A row without a routine gets F_Stub, which then has to find its row by index. The count is
    // passed in because a second name may have a different one.
    BuiltinEntry entry{name, row.routine ? row.routine : F_Stub, argc};
    // A row with optional arguments compiles with any count of its range.
    if (row.check == Check::CountRange) entry.argcMin = row.minArgs, entry.argcMax = argc;
    entries.push_back(entry);
    rows.push_back(&row);
  };
  for (const StubRow& row : kRows) {
    if (row.family != family) continue;
    add(row.name, row, row.argc);
    // The second name gets an entry and an index of its own but points to the same row, so both
    // names give the same answer and run the same checks.
    if (row.alias) add(row.alias, row, row.aliasArgc >= 0 ? row.aliasArgc : row.argc);
  }
  // The entries are taken to sit one after another from the returned index. If that is 100,
  // achievement_login is 100, its second name 101 and achievement_logout 102.
  const size_t first = static_cast<size_t>(Code_Function_AddAll(entries));
  // The list only grows here, so rows noted by an earlier family stay. Indices skipped over belong
  // to built-ins registered elsewhere and are filled with null, which CurrentRow passes on as
  // having no row.
  if (kept.rowOfIndex.size() < first + rows.size()) kept.rowOfIndex.resize(first + rows.size(), nullptr);
  for (size_t i = 0; i < rows.size(); ++i) kept.rowOfIndex[first + i] = rows[i];
}

const StubRow* CurrentRow() {
  if (!Code_CurrentBuiltin || !Code_Function_Table) return nullptr;
  // The distance between the two pointers is the index, so Code_CurrentBuiltin has to point into
  // the same table. A built-in registered after the last family lies past the end of the list and
  // gives null instead of a read out of range.
  const size_t index = static_cast<size_t>(Code_CurrentBuiltin - Code_Function_Table);
  return index < kept.rowOfIndex.size() ? kept.rowOfIndex[index] : nullptr;
}

void SetAnswer(ScriptValue* result, Answer answer) {
  switch (answer) {
    case Answer::Zero: Value_SetReal(result, 0.0); break;
    case Answer::MinusOne: Value_SetReal(result, -1.0); break;
    case Answer::NoText: Value_SetString(result, nullptr); break;
    case Answer::EmptyText: Value_SetString(result, ""); break;
    case Answer::Idle: Value_SetString(result, "IDLE"); break;
    // Asked anew on each call, so the answer can change while the game runs.
    case Answer::Available: Value_SetReal(result, Achievements_Available() ? 1.0 : 0.0); break;
    // The id is read and not advanced, so two calls in a row can give the same number.
    case Answer::AsyncId: Value_SetReal(result, Async_NextId); break;
  }
}

// Any letter other than 's' demands a real, so a mistyped letter in a row is not noticed here.
bool KindMatches(const ScriptValue& v, char kind) {
  return kind == 's' ? v.Kind() == VALUE_STRING : v.Kind() == VALUE_REAL;
}

void CountError() { Code_Error_Report("Illegal argument count", false); }
void TypeError() { Code_Error_Report("Illegal argument type", false); }

// The checks of a row: false after the report when the call does nothing more.
bool RowChecks(const StubRow& row, int argc, const ScriptValue* args) {
  switch (row.check) {
    case Check::None:
      break;
    case Check::Count:
      // The comma runs the report first and then gives false as the value returned.
      if (argc != row.argc) return CountError(), false;
      break;
    case Check::CountRange:
      if (argc < row.minArgs || argc > row.argc) return CountError(), false;
      break;
    case Check::Types:
      // The count comes first so that each letter of types has an argument to compare with;
      // otherwise the loop could read beyond args.
      if (argc != row.argc) return CountError(), false;
      for (int i = 0; row.types[i]; ++i) {
        if (!KindMatches(args[i], row.types[i])) return TypeError(), false;
      }
      break;
  }
  // Runs after the kind check, so for ads_move and ads_disable the slot is known to be a real by
  // now. The comparison with argc guards rows whose check does not fix the count.
  if (row.slotArg >= 0 && row.slotArg < argc) {
    // As an unsigned number a negative slot becomes very large, -1 turning into 4294967295, so the
    // one comparison with 4 refuses both ends.
    const uint32_t slot = static_cast<uint32_t>(Arg_GetInt(args, row.slotArg));
    if (slot > 4) {
      Code_Error_Report("Illegal advertising slot number", false);
      return false;
    }
  }
  return true;
}

void PrintLine(const StubRow& row) {
  if (!row.line) return;
  if (row.console == Out::User) {
    // The text is passed through "%s" so that a percent sign in it is printed and not read as a
    // format.
    rel_csol.Output("%s", row.line);
  } else if (row.console == Out::Debug) {
    dbg_csol.Output("%s", row.line);
  }
}

BUILTIN(F_Stub) {
  const StubRow* row = CurrentRow();
  // Without a row there is no answer to give, and result stays as the caller left it.
  if (!row) return;
  // Set before the checks, so a refused call still gives the row's answer:
  // facebook_request_read_permissions with a wrong count is reported and gives -1. The line is
  // printed only when the checks pass.
  SetAnswer(result, row->answer);
  if (RowChecks(*row, argc, args)) PrintLine(*row);
}

// ---- Rows with work of their own ---------------------------------------------------------

// cloud_file_save and cloud_string_save: the cloud of this platform never
// answers; the id they give is the next asynchronous id, not taken.
BUILTIN(F_CloudSave) {
  const StubRow* row = CurrentRow();
  // Stays as the answer on each failure below; the id replaces it at the end.
  Value_SetReal(result, 0.0);
  if (argc != 2) return CountError();
  // One string among the two is enough to pass. The first argument may therefore be something
  // else, which is why name can be null below and is tested before use.
  if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING) return TypeError();
  // Both save built-ins share this routine, and the row's name tells them apart. The string form,
  // or a call with no row, skips the file test and goes straight to the id.
  if (row && std::string(row->name) == "cloud_file_save") {
    const char* name = args[0].Kind() == VALUE_STRING ? args[0].str : nullptr;
    const ServiceFileSystem* files = Services_Files();
    char path[SERVICE_PATH_SIZE];
    bool found = false;
    // A file in the save area hides one of the same name in the bundle. The bundle is not tried
    // when the save file exists but its path cannot be made.
    if (name && files->saveFileExists(name)) {
      found = files->savePath(path, sizeof path, name);
    } else if (name && files->bundleFileExists(name)) {
      found = files->bundlePath(path, sizeof path, name);
    }
    // The file is opened just to prove that it can be read. The path is used only if one of the
    // hooks filled it, since the array starts uninitialised.
    FILE* f = found ? File_OpenRegular(path, "rb") : nullptr;
    if (!f) {
      dbg_csol.Output("ERROR!!! :: Failed to open file: %s\n", name ? name : "");
      return;
    }
    std::fclose(f);  // the cloud of this platform takes nothing
  }
  Value_SetReal(result, Async_NextId);
}

BUILTIN(F_ImmersionPlay) {
  Value_SetReal(result, 0.0);
  // The result is 0 with or without the argument, and its kind is not looked at; a missing one
  // only adds the message.
  if (argc < 1) Code_Error_Show("Too few arguments to immersion_play()", false);
}

BUILTIN(F_WinphoneTile) {
  Value_SetReal(result, 0.0);
  const StubRow* row = CurrentRow();
  if (!row) return;
  // The count is tested first, so args[0] is not read in a call without arguments. The expected
  // kind comes from the row: a real for winphone_tile_count, a string for winphone_tile_title. A
  // mismatch changes the console line and raises no error report.
  const bool right = argc == 1 && KindMatches(args[0], row->types[0]);
  dbg_csol.Output("%s", right ? "Windows Phone functionality not supported on this platform\n" : row->line);
}

// Right when the content is a string or the index a real.
BUILTIN(F_WinphoneWideContent) {
  Value_SetReal(result, 0.0);
  const bool right = argc == 2 && (args[0].Kind() == VALUE_STRING || args[1].Kind() == VALUE_REAL);
  if (right) {
    dbg_csol.Output("Windows Phone functionality not supported on this platform\n");
    return;
  }
  dbg_csol.Output("incorrect arguments to winphone_tile_wide_content( content, index )\n");
  // With two arguments the failure must lie in their kinds, so the count decides which report
  // fits.
  argc != 2 ? CountError() : TypeError();
}

BUILTIN(F_WinphoneCycleImages) {
  Value_SetReal(result, 0.0);
  // The row is registered with -1, which accepts any count, so the range of 1 to 9 has to be
  // tested here. Of the filenames, only the first has its kind checked.
  if (argc >= 1 && argc <= 9 && args[0].Kind() == VALUE_STRING) {
    dbg_csol.Output("Windows Phone functionality not supported on this platform\n");
    return;
  }
  dbg_csol.Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
  CountError();
}

BUILTIN(F_OsPowersaveEnable) {
  Value_SetReal(result, 0.0);  // the power-save hook of this platform does nothing
}

BUILTIN(F_OsLockOrientation) {
  Value_SetReal(result, 0.0);
  // Without an argument the current lock is left alone.
  if (argc < 1) return;
  const int32_t which = Arg_GetInt(args, 0);
  bool flags[4];
  // Zero and negative numbers bring back the orientations that the options allow, so index 0
  // cannot be chosen alone by the loop below.
  if (which < 1) {
    Services_AllowedOrientations(flags);
  } else {
    // At most one flag is set: 2 gives false, false, true, false. A number of 4 or more matches no
    // index and leaves all four false.
    for (int i = 0; i < 4; ++i) flags[i] = which == i;
  }
  Platform_LockOrientation(flags[0], flags[1], flags[2], flags[3]);
}

BUILTIN(F_AnalyticsEvent) {
  Value_SetString(result, nullptr);  // the analytics hook of this platform sends nothing
}

// A name, then (key, value) pairs of a string and a real; a trailing odd
// argument is ignored.
BUILTIN(F_AnalyticsEventExt) {
  Value_SetString(result, nullptr);
  // A missing name, or one that is not a string, ends the call without a message; only a bad pair
  // further on is reported.
  if (argc < 1 || args[0].Kind() != VALUE_STRING) return;
  // The bound i + 1 < argc ensures that both halves of a pair exist. With six arguments the pairs
  // are 1 with 2 and 3 with 4, and argument 5 is left over.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (args[i].Kind() != VALUE_STRING || args[i + 1].Kind() != VALUE_REAL) {
      Code_Error_Show("malformed analytics parameter must be string, number pair", false);
      // The first bad pair ends the loop, so one call shows the message at most once.
      return;
    }
  }
}

}  // namespace

// Each family adds its own rows and extends the shared index list, so the three registrations may
// come in any order. A start with an empty built-in table clears the list first, which means all
// families in use must then be registered again.
void Function_Service_RegisterStubs() { RegisterFamily(Family::Service); }
void Function_Win8_Register() { RegisterFamily(Family::Win8); }
void InitPushFunctions() {
  dbg_csol.Output("InitPushFunctions...\n");
  RegisterFamily(Family::Push);
}

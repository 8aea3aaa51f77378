// The "steam_" built-ins. All share one frame: set the default answer, check
// the arguments, and stop unless the services started; then the family's
// work. With no back end present the frame is the whole built-in.
#include "Function/Function_Steam.h"

#include <cstring>
#include <string_view>

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Steam/Steam_Main.h"

namespace {

// A constant table drives these built-ins: each row names one, spells its argument kinds as
// letters and picks its default answer from this enum. F_SteamFrame is instantiated once for each
// row index, and Function_Steam_Register builds the matching entries at compile time. When a
// script calls one, the frame finds the work by the row's name and lets it replace the default.
// Adding a built-in of this family therefore takes one row here and a work routine under the same
// name.
enum class Default : uint8_t { MinusOne, MinusOne64, EmptyText };

// The row is the one source for the registered name, the argument count, the kind check and the
// default, so these cannot drift apart.
struct SteamRow {
  // Used twice: as the script's name for the built-in and as the key given to Steam_FindWork. The
  // two uses need the same spelling.
  const char* name;
  // The length is the argument count, so "ssr" means three arguments: two strings and a real.
  // CheckKinds handles at most seven letters.
  const char* kinds;  // one letter an argument: r real, s string, i 64-bit integer, a array
  Default answer;
};

constexpr Default R = Default::MinusOne;
constexpr Default I = Default::MinusOne64;
constexpr Default S = Default::EmptyText;

// Has to be constexpr, since the entries are computed from it at compile time. The order of the
// rows carries no meaning: name, frame and count are taken from the same index.
constexpr SteamRow kRows[] = {
    // User, overlay and screenshots (steam_initialised has its own routine).
    {"steam_activate_overlay", "r", R},
    {"steam_is_overlay_enabled", "", R},
    {"steam_is_overlay_activated", "", R},
    {"steam_get_persona_name", "", S},
    {"steam_is_screenshot_requested", "", R},
    {"steam_send_screenshot", "srr", R},
    {"steam_is_user_logged_on", "", R},
    {"steam_get_user_steam_id", "", R},
    {"steam_get_user_account_id", "", R},
    {"steam_get_app_id", "", R},
    // Cloud files and workshop publishing.
    {"steam_is_cloud_enabled_for_app", "", R},
    {"steam_is_cloud_enabled_for_account", "", R},
    {"steam_file_persisted", "s", R},
    {"steam_get_quota_total", "", R},
    {"steam_get_quota_free", "", R},
    {"steam_file_write", "ssr", R},
    {"steam_file_write_file", "ss", R},
    {"steam_file_read", "s", S},
    {"steam_file_delete", "s", R},
    {"steam_file_exists", "s", R},
    {"steam_file_size", "s", R},
    {"steam_file_share", "s", R},
    {"steam_publish_workshop_file", "ssss", R},
    // Stats and achievements.
    {"steam_stats_ready", "", R},
    {"steam_set_achievement", "s", R},
    {"steam_clear_achievement", "s", R},
    {"steam_get_achievement", "s", R},
    {"steam_set_stat_int", "sr", R},
    {"steam_set_stat_float", "sr", R},
    {"steam_set_stat_avg_rate", "srr", R},
    {"steam_get_stat_int", "s", R},
    {"steam_get_stat_float", "s", R},
    {"steam_get_stat_avg_rate", "s", R},
    {"steam_reset_all_stats", "", R},
    {"steam_reset_all_stats_achievements", "", R},
    // Leaderboards.
    {"steam_create_leaderboard", "srr", R},
    {"steam_upload_score", "sr", R},
    {"steam_upload_score_buffer", "srr", R},
    {"steam_download_scores", "srr", R},
    {"steam_download_scores_around_user", "srr", R},
    {"steam_download_friends_scores", "s", R},
    // Workshop items.
    {"steam_ugc_create_item", "rr", R},
    {"steam_ugc_start_item_update", "ri", I},
    {"steam_ugc_set_item_title", "is", R},
    {"steam_ugc_set_item_description", "is", R},
    {"steam_ugc_set_item_visibility", "ir", R},
    {"steam_ugc_set_item_tags", "ia", R},
    {"steam_ugc_set_item_content", "is", R},
    {"steam_ugc_set_item_preview", "is", R},
    {"steam_ugc_submit_item_update", "is", R},
    {"steam_ugc_get_item_update_progress", "ir", R},
    {"steam_ugc_subscribe_item", "i", R},
    {"steam_ugc_unsubscribe_item", "i", R},
    {"steam_ugc_num_subscribed_items", "", R},
    {"steam_ugc_get_subscribed_items", "r", R},
    {"steam_ugc_get_item_install_info", "ir", R},
    {"steam_ugc_get_item_update_info", "ir", R},
    {"steam_ugc_download", "is", R},
    // Workshop queries and item details.
    {"steam_ugc_create_query_user", "rrrr", I},
    {"steam_ugc_create_query_user_ex", "rrrrrrr", I},
    {"steam_ugc_create_query_all", "rrr", I},
    {"steam_ugc_create_query_all_ex", "rrrrr", I},
    {"steam_ugc_query_add_required_tag", "is", R},
    {"steam_ugc_query_add_excluded_tag", "is", R},
    {"steam_ugc_query_set_return_long_description", "ir", R},
    {"steam_ugc_query_set_return_total_only", "ir", R},
    {"steam_ugc_query_set_allow_cached_response", "ir", R},
    {"steam_ugc_query_set_cloud_filename_filter", "is", R},
    {"steam_ugc_query_set_match_any_tag", "ir", R},
    {"steam_ugc_query_set_search_text", "is", R},
    {"steam_ugc_query_set_ranked_by_trend_days", "ir", R},
    {"steam_ugc_send_query", "i", R},
    {"steam_ugc_request_item_details", "ir", R},
};

// Any letter other than s, i and a falls to the default and is checked as a real, so a mistyped
// letter in a row gives no error here.
uint32_t KindOf(char letter) {
  switch (letter) {
    case 's': return VALUE_STRING;
    case 'i': return VALUE_INT64;
    case 'a': return VALUE_ARRAY;
    default: return VALUE_REAL;
  }
}

bool CheckKinds(const SteamRow& row, int argc, const ScriptValue* args) {
  const size_t n = std::strlen(row.kinds);
  uint32_t kinds[8] = {};
  // For "ia" this fills kinds[0] with VALUE_INT64 and kinds[1] with VALUE_ARRAY; the rest stay 0
  // and are not passed on.
  for (size_t i = 0; i < n; ++i) kinds[i] = KindOf(row.kinds[i]);
  // Builtin_CheckArgs takes a list of fixed length; the rows have 0 to 7.
  switch (n) {
    // The empty list still goes through the check, which gets argc with it.
    case 0: return Builtin_CheckArgs(argc, args, {});
    case 1: return Builtin_CheckArgs(argc, args, {kinds[0]});
    case 2: return Builtin_CheckArgs(argc, args, {kinds[0], kinds[1]});
    case 3: return Builtin_CheckArgs(argc, args, {kinds[0], kinds[1], kinds[2]});
    case 4: return Builtin_CheckArgs(argc, args, {kinds[0], kinds[1], kinds[2], kinds[3]});
    case 5: return Builtin_CheckArgs(argc, args, {kinds[0], kinds[1], kinds[2], kinds[3], kinds[4]});
    // Reached by the seven-letter row. No row has six letters; one that did would need a case of
    // its own, because this list is always seven long.
    default:
      return Builtin_CheckArgs(argc, args, {kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], kinds[6]});
  }
}

// The kind of the answer matters as well as its value: handles such as those of
// steam_ugc_create_query_all are 64-bit integers, the kind that the "i" arguments of later calls
// name.
void SetDefault(ScriptValue* result, Default answer) {
  switch (answer) {
    case Default::MinusOne: Value_SetReal(result, -1.0); break;
    case Default::MinusOne64: Value_SetInt64(result, -1); break;
    case Default::EmptyText: Value_SetString(result, ""); break;
  }
}

// The frame of row I.
template <size_t I>
BUILTIN(F_SteamFrame) {
  const SteamRow& row = kRows[I];
  // Comes first so that each early way out, and a missing work routine, leaves a defined answer.
  SetDefault(result, row.answer);
  // Checked before the services are asked about, so wrong arguments are treated alike whether or
  // not Steam started.
  if (!CheckKinds(row, argc, args)) return;
  if (!Steam_IsInitialised()) return;
  // A null work routine means nothing more to do, and the default stands. The routine is not given
  // argc, as the count has been checked by now.
  if (SteamWork work = Steam_FindWork(row.name)) work(result, args);
}

BUILTIN(F_SteamInitialised) {
  // Answers 0 rather than the frame's -1 when the services did not start, which is why it stands
  // outside the table.
  Value_SetReal(result, Steam_IsInitialised() ? 1.0 : 0.0);
}

}  // namespace

void Function_Steam_Register() {
  Steam_Init();
  static const BuiltinEntry initialised[] = {
      {"steam_initialised", F_SteamInitialised, 0},
  };
  Code_Function_AddAll(initialised);
  // One entry a row, its count the row's kinds.
  static constexpr auto kEntries = Code_Function_Rows<std::size(kRows)>([](auto i) {
    return BuiltinEntry{kRows[i].name, F_SteamFrame<i>, static_cast<int>(std::string_view(kRows[i].kinds).size())};
  });
  Code_Function_AddAll(kEntries);
}

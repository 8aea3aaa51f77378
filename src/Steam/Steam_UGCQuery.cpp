// Workshop queries and item details.
#include <cstring>
#include <string>

#include "IO/IO_Async.h"
#include "Steam/Steam_Internal.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Builds Workshop queries, sends them and turns the replies into script events. A script creates a
// query and gets a handle, adjusts it through the setters, then sends it; the send answers with an
// asynchronous id. When the reply comes, OnQuery copies the results into nested maps, releases the
// query and raises the event. Details of a single item take a shorter path with no query handle,
// ending in OnDetails, and both paths describe an item through AddDetails.
const char* Text(const ScriptValue* args, int n) { return args[n].str ? args[n].str : ""; }
void Answer(ScriptValue* result, bool yes) { Value_SetReal(result, yes ? 1 : 0); }
// Goes through a signed integer first, so an argument of -1 arrives as 4294967295.
uint32_t U(const ScriptValue* args, int n) { return static_cast<uint32_t>(Steam_ArgInt(args, n)); }

// A text field of a record, read up to its own size even without an ending
// zero.
template <size_t N>
std::string Field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// Writes one item's fields into a map the caller owns. OnQuery gives it a fresh map per item,
// while OnDetails passes the event map itself, so there the fields sit beside "id" and
// "event_type".
void AddDetails(int32_t map, const SteamUGCDetails& d) {
  DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
  DsMap_AddReal(map, "result", d.result);
  DsMap_AddReal(map, "file_type", d.fileType);
  DsMap_AddReal(map, "creator_app_id", d.creatorAppId);
  DsMap_AddReal(map, "consumer_app_id", d.consumerAppId);
  // Text is cut by bytes, not characters: at most 128 for the title, 7999 for the description and
  // 1024 for the tags.
  DsMap_AddString(map, "title", Field(d.title).substr(0, 128).c_str());
  DsMap_AddString(map, "description", Field(d.description).substr(0, 7999).c_str());
  DsMap_AddInt64(map, "steam_id_owner", static_cast<int64_t>(d.owner));
  DsMap_AddReal(map, "time_created", d.timeCreated);
  DsMap_AddReal(map, "time_updated", d.timeUpdated);
  DsMap_AddReal(map, "time_added_to_user_list", d.timeAddedToUserList);
  DsMap_AddReal(map, "visibility", d.visibility);
  DsMap_AddReal(map, "banned", d.banned ? 1 : 0);
  DsMap_AddReal(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
  DsMap_AddReal(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
  DsMap_AddString(map, "tags", Field(d.tags).substr(0, 1024).c_str());
  DsMap_AddInt64(map, "handle_file", static_cast<int64_t>(d.file));
  DsMap_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
  DsMap_AddString(map, "filename", Field(d.fileName).c_str());
  DsMap_AddReal(map, "file_size", d.fileSize);
  DsMap_AddReal(map, "preview_file_size", d.previewFileSize);
  DsMap_AddString(map, "url", Field(d.url).c_str());
  DsMap_AddReal(map, "votes_up", d.votesUp);
  DsMap_AddReal(map, "votes_down", d.votesDown);
  DsMap_AddReal(map, "score", static_cast<double>(d.score));
  DsMap_AddReal(map, "num_children", d.numChildren);
  // The low 32 bits of a Steam id are the account number; here they are given as a signed 32-bit
  // value.
  DsMap_AddReal(map, "account_id_owner", static_cast<int32_t>(d.owner & 0xFFFFFFFFu));
}

void OnQuery(SteamCallResult* self, void* record, bool io) {
  const auto* r = static_cast<SteamUGCQueryRecord*>(record);
  // An I/O failure counts as 0, which also keeps the results from being read below.
  const int32_t result = io ? 0 : r->result;
  const int32_t map = DsMap_Create();
  DsMap_AddReal(map, "id", self->requestId);
  DsMap_AddString(map, "event_type", "ugc_query");
  DsMap_AddReal(map, "result", result);
  DsMap_AddReal(map, "num_results", r->returned);
  DsMap_AddReal(map, "total_matching", r->total);
  DsMap_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(r->query));
  DsMap_AddReal(map, "cached_data", r->cached ? 1 : 0);
  SteamUGCApi* ugc = Steam_UGC();
  // "results_list" exists only for a successful query that returned something, so a script has to
  // check for the key before using it.
  if (result == 1 && r->returned > 0 && ugc) {
    const int32_t list = DsList_Create();
    DsMap_AddList(map, "results_list", list);
    for (uint32_t i = 0; i < r->returned; ++i) {
      // The back end checks the index; one it does not answer is skipped.
      SteamUGCDetails details{};
      // Skipped entries make the list shorter than num_results: 10 returned with one unanswered
      // gives 9 maps.
      if (!ugc->GetQueryUGCResult(r->query, i, &details)) continue;
      const int32_t item = DsMap_Create();
      AddDetails(item, details);
      DsList_AddMap(list, item);
    }
  }
  // Must follow the loop, because the results are read through this handle. It runs for failed
  // queries too, so the query is freed either way, and the handle in the event is already released
  // when the script sees it.
  if (ugc) ugc->ReleaseQueryUGCRequest(r->query);
  Steam_RaiseEvent(map);
}

// Uses the result stored inside the details, as this record has no separate one. On failure the
// map holds just the four entries added here.
void OnDetails(SteamCallResult* self, void* record, bool io) {
  const auto* r = static_cast<SteamUGCDetailsRecord*>(record);
  const int32_t result = io ? 0 : r->details.result;
  const int32_t map = DsMap_Create();
  DsMap_AddReal(map, "id", self->requestId);
  DsMap_AddString(map, "event_type", "ugc_item_details");
  DsMap_AddReal(map, "result", result);
  DsMap_AddReal(map, "cached_data", r->cached ? 1 : 0);
  if (result == 1) AddDetails(map, r->details);
  Steam_RaiseEvent(map);
}

// Handles are 64-bit, so they go to the script as integers to keep all their bits.
void Query(ScriptValue* result, uint64_t handle) { Value_SetInt64(result, static_cast<int64_t>(handle)); }

// Queries the current user's items. The creator application is 0 and the consumer is this game.
void QueryUser(ScriptValue* result, ScriptValue* args) {
  SteamUserApi* user = Steam_User();
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  // The low 32 bits of the user's Steam id are the account number the query wants; without a user
  // it is 0.
  const uint32_t account = user ? static_cast<uint32_t>(user->GetSteamID() & 0xFFFFFFFFu) : 0;
  Query(result, ugc->CreateQueryUserUGCRequest(account, Steam_ArgInt(args, 0), Steam_ArgInt(args, 1),
                                               Steam_ArgInt(args, 2), 0, Steam_AppId(), U(args, 3)));
}
// The script's order differs from the back end's: argument 3 is the page, passed last, while 4 is
// the account and 5 and 6 are the creator and consumer applications.
void QueryUserEx(ScriptValue* result, ScriptValue* args) {
  if (SteamUGCApi* ugc = Steam_UGC())
    Query(result, ugc->CreateQueryUserUGCRequest(U(args, 4), Steam_ArgInt(args, 0), Steam_ArgInt(args, 1),
                                                 Steam_ArgInt(args, 2), U(args, 5), U(args, 6), U(args, 3)));
}
// Here argument 2 is the page, and the two application ids are filled in as 0 and this game.
void QueryAll(ScriptValue* result, ScriptValue* args) {
  if (SteamUGCApi* ugc = Steam_UGC())
    Query(result, ugc->CreateQueryAllUGCRequest(Steam_ArgInt(args, 0), Steam_ArgInt(args, 1), 0, Steam_AppId(),
                                                U(args, 2)));
}
// The page stays argument 2 as in QueryAll, so the added application ids come after it as 3 and 4.
void QueryAllEx(ScriptValue* result, ScriptValue* args) {
  if (SteamUGCApi* ugc = Steam_UGC())
    Query(result, ugc->CreateQueryAllUGCRequest(Steam_ArgInt(args, 0), Steam_ArgInt(args, 1), U(args, 3), U(args, 4),
                                                U(args, 2)));
}

// Makes one setter per use: argument 0 is the query handle, and the answer is 1 if the back end
// accepted the call. Arg is pasted into the function body, which is why it can refer to args and
// is evaluated only when a back end interface exists.
#define VX_QUERY_SETTER(Name, Call, Arg)                            \
  void Name(ScriptValue* result, ScriptValue* args) {               \
    SteamUGCApi* ugc = Steam_UGC();                                 \
    Answer(result, ugc && ugc->Call(Steam_ArgId(args, 0), Arg));    \
  }
VX_QUERY_SETTER(RequiredTag, AddRequiredTag, Text(args, 1))
VX_QUERY_SETTER(ExcludedTag, AddExcludedTag, Text(args, 1))
VX_QUERY_SETTER(LongDescription, SetReturnLongDescription, Steam_ArgInt(args, 1) != 0)
VX_QUERY_SETTER(TotalOnly, SetReturnTotalOnly, Steam_ArgInt(args, 1) != 0)
VX_QUERY_SETTER(AllowCached, SetAllowCachedResponse, U(args, 1))
VX_QUERY_SETTER(FileNameFilter, SetCloudFileNameFilter, Text(args, 1))
VX_QUERY_SETTER(MatchAnyTag, SetMatchAnyTag, Steam_ArgInt(args, 1) != 0)
VX_QUERY_SETTER(SearchText, SetSearchText, Text(args, 1))
VX_QUERY_SETTER(TrendDays, SetRankedByTrendDays, U(args, 1))
#undef VX_QUERY_SETTER

void SendQuery(ScriptValue* result, ScriptValue* args) {
  // The setters must have run before this, since the query goes out as it stands now.
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  const int32_t id = Async_TakeId();
  // Answered before the call is started, so the script has the id its "ugc_query" event will
  // carry.
  Value_SetReal(result, id);
  Steam_StartCallResult(ugc->SendQueryUGCRequest(Steam_ArgId(args, 0)), kSteamUGCQueryCompleted,
                        sizeof(SteamUGCQueryRecord), OnQuery, id);
}

void ItemDetails(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  const int32_t id = Async_TakeId();
  Value_SetReal(result, id);
  // Argument 1 is the greatest age in seconds at which a cached answer will do.
  Steam_StartCallResult(ugc->RequestUGCDetails(Steam_ArgId(args, 0), U(args, 1)), kSteamUGCRequestDetailsResult,
                        sizeof(SteamUGCDetailsRecord), OnDetails, id);
}

// The plain and "_ex" forms have separate functions because their argument lists differ.
const SteamWorkRow kRows[] = {
    {"steam_ugc_create_query_user", QueryUser},
    {"steam_ugc_create_query_user_ex", QueryUserEx},
    {"steam_ugc_create_query_all", QueryAll},
    {"steam_ugc_create_query_all_ex", QueryAllEx},
    {"steam_ugc_query_add_required_tag", RequiredTag},
    {"steam_ugc_query_add_excluded_tag", ExcludedTag},
    {"steam_ugc_query_set_return_long_description", LongDescription},
    {"steam_ugc_query_set_return_total_only", TotalOnly},
    {"steam_ugc_query_set_allow_cached_response", AllowCached},
    {"steam_ugc_query_set_cloud_filename_filter", FileNameFilter},
    {"steam_ugc_query_set_match_any_tag", MatchAnyTag},
    {"steam_ugc_query_set_search_text", SearchText},
    {"steam_ugc_query_set_ranked_by_trend_days", TrendDays},
    {"steam_ugc_send_query", SendQuery},
    {"steam_ugc_request_item_details", ItemDetails},
};

}  // namespace

SteamWorkTable Steam_UGCQueryWork() { return {kRows, sizeof kRows / sizeof kRows[0]}; }

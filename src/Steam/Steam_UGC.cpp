// Workshop items: creating and updating one, subscriptions, install and
// download state, downloading content into the save area.
#include <cstring>
#include <string>
#include <vector>

#include "IO/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/Platform_Files.h"
#include "Steam/Steam_Internal.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

#include "IO/IO_Async.h"

namespace {

// Does the work behind the Workshop built-ins for single items: creating, updating, subscribing,
// querying install state and downloading. Quick calls answer in the result at once. Slow ones
// answer with an asynchronous id from Request, and their handler later builds a map with the same
// id and raises it as an event. An update runs as a sequence: StartUpdate gives a handle, the
// setters fill it, and Submit sends it, with Progress reading how far it is. Steam_UGCStart
// registers the callbacks for changes that no script request is waiting for.
const char* Text(const ScriptValue* args, int n) { return args[n].str ? args[n].str : ""; }
void Answer(ScriptValue* result, bool yes) { Value_SetReal(result, yes ? 1 : 0); }

// On an I/O failure the record's result is not used and the script sees 0, which differs from the
// success value 1.
int32_t ResultOf(bool ioFailure, int32_t result) { return ioFailure ? 0 : result; }

// Builds the part shared by the replies to requests. The id is the one Request gave the script, so
// the script can match event to call; the handler adds its own fields and passes the map to
// Steam_RaiseEvent.
int32_t EventMap(const SteamCallResult* self, const char* type, bool ioFailure, int32_t result) {
  const int32_t map = DsMap_Create();
  DsMap_AddReal(map, "id", self->requestId);
  DsMap_AddString(map, "event_type", type);
  DsMap_AddReal(map, "result", ResultOf(ioFailure, result));
  return map;
}

void OnCreated(SteamCallResult* self, void* record, bool io) {
  const auto* r = static_cast<SteamCreateItemRecord*>(record);
  const int32_t map = EventMap(self, "ugc_create_item", io, r->result);
  DsMap_AddReal(map, "legal_agreement_required", r->legalAgreementRequired ? 1 : 0);
  // Item ids are 64-bit and go in as integers, because a double holds whole numbers exactly only
  // up to 2^53.
  DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r->item));
  Steam_RaiseEvent(map);
}

void OnSubmitted(SteamCallResult* self, void* record, bool io) {
  const auto* r = static_cast<SteamSubmitItemRecord*>(record);
  const int32_t map = EventMap(self, "ugc_update_item", io, r->result);
  DsMap_AddReal(map, "legal_agreement_required", r->legalAgreementRequired ? 1 : 0);
  Steam_RaiseEvent(map);
}

// Serves both directions; the flag that Subscribe set on the call result picks the event name.
void OnSubscription(SteamCallResult* self, void* record, bool io) {
  const auto* r = static_cast<SteamSubscribeRecord*>(record);
  const int32_t map = EventMap(self, self->flag ? "ugc_subscribe_item" : "ugc_unsubscribe_item", io, r->result);
  DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r->item));
  Steam_RaiseEvent(map);
}

void OnDownloaded(SteamCallResult* self, void* record, bool io) {
  const auto* r = static_cast<SteamDownloadRecord*>(record);
  const int32_t map = EventMap(self, "ugc_download", io, r->result);
  // One byte longer than the record's field and zeroed, so the copy ends in a zero even when the
  // file name fills the whole field.
  char name[sizeof r->fileName + 1] = {};
  std::memcpy(name, r->fileName, sizeof r->fileName);
  DsMap_AddString(map, "original_filename", name);
  // The name as the script gave it, cut to length by Download and without the save folder in
  // front.
  DsMap_AddString(map, "dest_filename", self->text.c_str());
  DsMap_AddInt64(map, "ugc_handle", static_cast<int64_t>(r->content));
  Steam_RaiseEvent(map);
}

// A request answered by one record: the next asynchronous id, whether or not
// the call started.
template <typename Record>
SteamCallResult* Request(ScriptValue* result, uint64_t call, int32_t recordId, SteamCallResult::Handler handler) {
  // The id is taken and answered before the call result is set up, so it is used up even if that
  // fails. Callers that keep extra data on the returned call result check it for null first.
  const int32_t id = Async_TakeId();
  Value_SetReal(result, id);
  // Record, recordId and handler must belong together: the size comes from Record, and the handler
  // casts the raw record to that same type.
  return Steam_StartCallResult(call, recordId, sizeof(Record), handler, id);
}

// Asks where an installed item lives and logs the folder. An item without install info is passed
// over silently.
void AllowItemFolder(uint64_t item) {
  SteamUGCApi* ugc = Steam_UGC();
  // Zeroed and passed as one byte shorter than it is, so the last byte stays zero and the text is
  // ended.
  char folder[1025] = {};
  uint64_t size = 0;
  bool legacy = false;
  if (!ugc || !ugc->GetItemInstallInfo(item, &size, folder, sizeof folder - 1, &legacy)) return;
  std::string path = folder;
  if (legacy) {
    // A legacy item's path names a file, so the last part is cut off to get its folder:
    // "/ws/12/map.bin" becomes "/ws/12". A path with no separator is kept whole.
    const size_t cut = path.find_last_of("/\\");
    if (cut != std::string::npos) path.resize(cut);
  }
  dbg_csol.Output("Workshop Item path: %s\n", path.c_str());
}

void OnItemSubscribed(void* record) {
  const auto* r = static_cast<SteamPublishedFileRecord*>(record);
  // Records for other applications are ignored.
  if (r->app != Steam_AppId()) return;
  // The log shows the low 32 bits of the id: item 4294967301 prints as 5.
  dbg_csol.Output("Steam UGC - an item was subscribed (%ld)\n", static_cast<long>(r->item & 0xFFFFFFFFu));
}

void OnItemUnsubscribed(void* record) {
  const auto* r = static_cast<SteamPublishedFileRecord*>(record);
  if (r->app != Steam_AppId()) return;
  dbg_csol.Output("Steam UGC - an item was unsubscribed (%ld)\n", static_cast<long>(r->item & 0xFFFFFFFFu));
}

// Raises an event without an "id" entry, since no script request is behind it; scripts recognise
// it by event_type and published_file_id.
void OnItemInstalled(void* record) {
  const auto* r = static_cast<SteamItemInstalledRecord*>(record);
  if (r->app != Steam_AppId()) return;
  dbg_csol.Output("SteamUGC - an item was installed (%x)\n", static_cast<unsigned>(r->item & 0xFFFFFFFFu));
  AllowItemFolder(r->item);
  const int32_t map = DsMap_Create();
  DsMap_AddString(map, "event_type", "ugc_item_installed");
  DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(r->item));
  Steam_RaiseEvent(map);
}

void CreateItem(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  // With no back end interface the result is left as the caller set it and no asynchronous id is
  // used up.
  if (!ugc) return;
  Request<SteamCreateItemRecord>(result, ugc->CreateItem(static_cast<uint32_t>(Steam_ArgInt(args, 0)), Steam_ArgInt(args, 1)),
                                 kSteamCreateItemResult, OnCreated);
}

// Answers the update handle as a 64-bit integer. The setters, Submit and Progress take it back as
// their argument 0.
void StartUpdate(ScriptValue* result, ScriptValue* args) {
  if (SteamUGCApi* ugc = Steam_UGC())
    Value_SetInt64(result, static_cast<int64_t>(ugc->StartItemUpdate(static_cast<uint32_t>(Steam_ArgInt(args, 0)),
                                                                     Steam_ArgId(args, 1))));
}

void SetTitle(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  Answer(result, ugc && ugc->SetItemTitle(Steam_ArgId(args, 0), Text(args, 1)));
}
void SetDescription(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  Answer(result, ugc && ugc->SetItemDescription(Steam_ArgId(args, 0), Text(args, 1)));
}
void SetVisibility(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  Answer(result, ugc && ugc->SetItemVisibility(Steam_ArgId(args, 0), Steam_ArgInt(args, 1)));
}

void SetTags(ScriptValue* result, ScriptValue* args) {
  // Holds pointers into the script's own strings, so the array must stay unchanged until
  // SetItemTags returns.
  std::vector<const char*> tags;
  const ScriptArray* array = args[1].arr;
  // Tags come from row 0 alone, and entries that are not strings are skipped: ["a", 5, "b"] sends
  // two tags. With no strings at all the answer is 0 and the back end is not called.
  if (array && array->rowCount > 0 && array->rows) {
    const ScriptArrayRow& row = array->rows[0];
    for (int32_t i = 0; i < row.count; ++i)
      if (row.values[i].Kind() == VALUE_STRING) tags.push_back(row.values[i].str ? row.values[i].str : "");
  }
  SteamUGCApi* ugc = Steam_UGC();
  Answer(result, !tags.empty() && ugc &&
                     ugc->SetItemTags(Steam_ArgId(args, 0), tags.data(), static_cast<int32_t>(tags.size())));
}

void SetContent(ScriptValue* result, ScriptValue* args) {
  const char* name = Text(args, 1);
  char path[1025];
  // The save area is tried first, so a folder there wins over one of the same name in the bundle.
  // Each try must both build a path and find an existing directory.
  bool found = LoadSave_SavePath(path, sizeof path, name) && File_DirectoryExists(path);
  // Overwrites path, which is fine because the save-area attempt has failed by then.
  if (!found) found = LoadSave_BundlePath(path, sizeof path, name) && File_DirectoryExists(path);
  if (!found) {
    dbg_csol.Output("ERROR:failed to find content directory %s\n", name);
    Answer(result, false);
    return;
  }
  dbg_csol.Output("Found content directory: %s\n", path);
  SteamUGCApi* ugc = Steam_UGC();
  const bool ok = ugc && ugc->SetItemContent(Steam_ArgId(args, 0), path);
  dbg_csol.Output("SetItemContent result=%d\n", ok ? 1 : 0);
  Answer(result, ok);
}

void SetPreview(ScriptValue* result, ScriptValue* args) {
  const char* name = Text(args, 1);
  std::string path;
  // The back end gets the full path found here, not the name the script passed.
  if (!Steam_FindLocalFile(name, &path)) {
    dbg_csol.Output("ERROR:failed to find preview file %s\n", name);
    Answer(result, false);
    return;
  }
  dbg_csol.Output("found preview file: %s\n", path.c_str());
  SteamUGCApi* ugc = Steam_UGC();
  const bool ok = ugc && ugc->SetItemPreview(Steam_ArgId(args, 0), path.c_str());
  dbg_csol.Output("SetItemPreview result=%d\n", ok ? 1 : 0);
  Answer(result, ok);
}

// Sends the update with argument 1 as its change note. The outcome comes later as a
// "ugc_update_item" event.
void Submit(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  Request<SteamSubmitItemRecord>(result, ugc->SubmitItemUpdate(Steam_ArgId(args, 0), Text(args, 1)),
                                 kSteamSubmitItemUpdateResult, OnSubmitted);
}

void Progress(ScriptValue* result, ScriptValue* args) {
  // Indexed by the status code, 0 to 5, so the order must match the back end's values.
  static const char* const kNames[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                       "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};
  SteamUGCApi* ugc = Steam_UGC();
  uint64_t processed = 0, total = 0;
  // Without a back end the status is 0, which reads as "Invalid" with both byte counts 0.
  const int32_t status = ugc ? ugc->GetItemUpdateProgress(Steam_ArgId(args, 0), &processed, &total) : 0;
  const int32_t map = Steam_ArgInt(args, 1);
  if (map >= 0 && DsMap_GetOrReport(map)) {
    // The script's map is emptied first, so entries from an earlier poll do not linger.
    DsMap_Clear(map);
    DsMap_AddReal(map, "status_code", status);
    // A status outside 0 to 5 would index past the table, so it becomes "unknown"; status_code
    // still shows the raw number.
    DsMap_AddString(map, "status_string", status >= 0 && status <= 5 ? kNames[status] : "unknown");
    DsMap_AddReal(map, "bytes_processed", static_cast<double>(processed));
    DsMap_AddReal(map, "bytes_total", static_cast<double>(total));
  }
  // Answers 1 whether or not a map was filled; the state itself is in status_code.
  Value_SetReal(result, 1);
}

void Subscribe(ScriptValue* result, ScriptValue* args, bool on) {
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  const uint64_t item = Steam_ArgId(args, 0);
  // The call and the record id must switch together, since each direction has its own result id
  // while sharing one record type.
  SteamCallResult* r = Request<SteamSubscribeRecord>(
      result, on ? ugc->SubscribeItem(item) : ugc->UnsubscribeItem(item),
      on ? kSteamSubscribeResult : kSteamUnsubscribeResult, OnSubscription);
  // OnSubscription needs the direction to name its event, so it is noted here as soon as the call
  // result exists.
  if (r) r->flag = on;
}
void SubscribeItem(ScriptValue* result, ScriptValue* args) { Subscribe(result, args, true); }
void UnsubscribeItem(ScriptValue* result, ScriptValue* args) { Subscribe(result, args, false); }

void NumSubscribed(ScriptValue* result, ScriptValue*) {
  SteamUGCApi* ugc = Steam_UGC();
  Value_SetReal(result, ugc ? ugc->GetNumSubscribedItems() : 0);
}

void SubscribedItems(ScriptValue* result, ScriptValue* args) {
  const int32_t list = Steam_ArgInt(args, 0);
  // Set first so that the early returns below answer 0.
  Value_SetReal(result, 0);
  SteamUGCApi* ugc = Steam_UGC();
  if (list < 0 || !ugc || !DsList_GetOrReport(list)) return;
  // Emptied before the count is known, so a user with no subscriptions gets an empty list and not
  // the previous contents.
  DsList_Clear(list);
  const uint32_t count = ugc->GetNumSubscribedItems();
  if (count == 0) return;
  std::vector<uint64_t> items(count);
  const uint32_t got = ugc->GetSubscribedItems(items.data(), count);
  // The second call may return a different number than the first. Both bounds are needed: with
  // count 5, got 3 adds three items, and got 7 adds five, the size of the buffer.
  for (uint32_t i = 0; i < got && i < count; ++i) DsList_AddInt64(list, static_cast<int64_t>(items[i]));
  Value_SetReal(result, got < count ? got : count);
}

void InstallInfo(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  char folder[513] = {};
  uint64_t size = 0;
  bool legacy = false;
  const bool ok = ugc && ugc->GetItemInstallInfo(Steam_ArgId(args, 0), &size, folder, sizeof folder - 1, &legacy);
  const int32_t map = Steam_ArgInt(args, 1);
  if (map >= 0 && DsMap_GetOrReport(map)) {
    // Cleared even when the lookup failed, so an empty map goes with an answer of 0 and old
    // details are not mistaken for new ones.
    DsMap_Clear(map);
    if (ok) {
      DsMap_AddReal(map, "size_on_disk", static_cast<double>(size));
      DsMap_AddReal(map, "legacy_item", legacy ? 1 : 0);
      DsMap_AddString(map, "folder", folder);
    }
  }
  Answer(result, ok);
}

void UpdateInfo(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  const uint64_t item = Steam_ArgId(args, 0);
  bool needsUpdate = false, downloading = false;
  uint64_t downloaded = 0, total = 0;
  // Both lookups must succeed for an answer of 1; if the state call fails, the download call is
  // not made.
  const bool ok = ugc && ugc->GetItemState(item, &needsUpdate, &downloading) &&
                  ugc->GetItemDownloadInfo(item, &downloaded, &total);
  const int32_t map = Steam_ArgInt(args, 1);
  if (map >= 0 && DsMap_GetOrReport(map)) {
    DsMap_Clear(map);
    // On failure the map stays empty, as the zeros above would look like real progress.
    if (ok) {
      DsMap_AddReal(map, "needs_update", needsUpdate ? 1 : 0);
      DsMap_AddReal(map, "is_downloading", downloading ? 1 : 0);
      DsMap_AddReal(map, "bytes_downloaded", static_cast<double>(downloaded));
      DsMap_AddReal(map, "bytes_total", static_cast<double>(total));
    }
  }
  Answer(result, ok);
}

// Downloads the content handle in argument 0 to the name in argument 1, placed under the save
// folder. Completion arrives as a "ugc_download" event.
void Download(ScriptValue* result, ScriptValue* args) {
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  // Cut to 1023 bytes before the save prefix is added, so the prefix does not count towards the
  // limit.
  const std::string name = std::string(Text(args, 1)).substr(0, 1023);
  const std::string path = std::string(GetSavePrePend()) + name;
  SteamCallResult* r = Request<SteamDownloadRecord>(result, ugc->UGCDownload(Steam_ArgId(args, 0), path.c_str()),
                                                    kSteamDownloadUGCResult, OnDownloaded);
  // Kept for OnDownloaded, which reports it as dest_filename; the download record itself carries
  // only the original name.
  if (r) r->text = name;
}

const SteamWorkRow kRows[] = {
    {"steam_ugc_create_item", CreateItem},
    {"steam_ugc_start_item_update", StartUpdate},
    {"steam_ugc_set_item_title", SetTitle},
    {"steam_ugc_set_item_description", SetDescription},
    {"steam_ugc_set_item_visibility", SetVisibility},
    {"steam_ugc_set_item_tags", SetTags},
    {"steam_ugc_set_item_content", SetContent},
    {"steam_ugc_set_item_preview", SetPreview},
    {"steam_ugc_submit_item_update", Submit},
    {"steam_ugc_get_item_update_progress", Progress},
    {"steam_ugc_subscribe_item", SubscribeItem},
    {"steam_ugc_unsubscribe_item", UnsubscribeItem},
    {"steam_ugc_num_subscribed_items", NumSubscribed},
    {"steam_ugc_get_subscribed_items", SubscribedItems},
    {"steam_ugc_get_item_install_info", InstallInfo},
    {"steam_ugc_get_item_update_info", UpdateInfo},
    {"steam_ugc_download", Download},
};

}  // namespace

SteamWorkTable Steam_UGCWork() { return {kRows, sizeof kRows / sizeof kRows[0]}; }

// Registers the callbacks, then walks the items already subscribed, since items installed before
// this run raise no install event now.
void Steam_UGCStart() {
  Steam_AddCallback(kSteamPublishedFileSubscribed, sizeof(SteamPublishedFileRecord), OnItemSubscribed);
  Steam_AddCallback(kSteamPublishedFileUnsubscribed, sizeof(SteamPublishedFileRecord), OnItemUnsubscribed);
  Steam_AddCallback(kSteamItemInstalled, sizeof(SteamItemInstalledRecord), OnItemInstalled);
  SteamUGCApi* ugc = Steam_UGC();
  if (!ugc) return;
  const uint32_t count = ugc->GetNumSubscribedItems();
  dbg_csol.Output("Found %d subscribed items\n", static_cast<int>(count));
  std::vector<uint64_t> items(count);
  // With no subscriptions the call is skipped, as the vector has no storage to fill.
  const uint32_t got = count ? ugc->GetSubscribedItems(items.data(), count) : 0;
  for (uint32_t i = 0; i < got && i < count; ++i) AllowItemFolder(items[i]);
}

// Nothing to undo: the functions above keep no state between calls.
void Steam_UGCShutdown() {}

// A small store back end for the tests, loaded by the runner through the
// real loading path. Everything lives in memory: one user and their friends'
// names, stats and achievements, leaderboards, cloud files and workshop
// items. Records are queued by the calls and delivered only inside
// SteamAPI_RunCallbacks. The TestStore_ functions let a test look inside and
// post the records the platform would send on its own.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Steam/Steam_Backend.h"

// C linkage keeps each name unmangled, so the runner can look it up by plain text after loading
// the library. Default visibility keeps the symbol exported even in a build that hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One queued record, held as raw bytes so that records of different types can share a single
// queue. A receiver gets a pointer into these bytes, good only while its handler runs.
struct Pending {
  int32_t id;
  uint64_t call;  // 0: a callback record for every receiver of the id
  std::vector<uint8_t> bytes;
  // Passed on to runResult only. Callback records carry the flag too, but delivery ignores it for
  // them.
  bool ioFailure;
};

// Rank is the position in rows: index 0 is rank 1. UploadScore sorts the rows from high to low.
struct Board {
  uint64_t handle;
  std::string name;
  struct Row {
    uint64_t user;
    int32_t score;
    std::vector<int32_t> details;
  };
  std::vector<Row> rows;
};

struct Item {
  SteamUGCDetails details;
  bool subscribed;
};

// Everything that changes during a test sits in this one object, so replacing it is enough to
// start afresh. The function tables below stay outside and hold no state.
struct Store {
  bool initFails = false;
  bool loggedOn = true;
  uint32_t appId = 480;
  uint64_t user = 0x0110000100000042ull;
  std::map<uint64_t, std::string> names;
  std::vector<Pending> pending;
  std::vector<std::pair<SteamReceiver*, int32_t>> callbacks;
  std::map<uint64_t, SteamReceiver*> callResults;
  // Starts at 1 because 0 has two other meanings: a refused call in Answer, and a callback record
  // in Pending.
  uint64_t nextCall = 1;
  // A one-shot flag: the next Answer consumes it.
  bool nextCallFails = false;
  std::map<std::string, std::vector<uint8_t>> cloud;
  std::map<std::string, int32_t> intStats;
  std::map<std::string, float> floatStats;
  // A false entry is a known achievement that is not earned; a missing entry makes GetAch fail.
  std::map<std::string, bool> achievements;
  int32_t storeCalls = 0;
  std::vector<Board> boards;
  // Keyed by the entries handle. Each value is a copy of the rows taken at download time, so later
  // uploads do not change it.
  std::map<uint64_t, std::vector<Board::Row>> downloads;
  // The map orders items by id, which gives Subscribed and Matches a repeatable, ascending order.
  std::map<uint64_t, Item> items;
  uint64_t nextItem = 1000;
  std::map<uint64_t, SteamUGCDetails> updates;  // update handle -> item changes
  std::map<uint64_t, std::string> queryTags;    // query handle -> required tag
  std::vector<uint64_t> released;
  std::string overlayDialog;
  std::string screenshot;
  bool hooked = false;
};
// Null until SteamAPI_Init or TestStore_Reset creates the store, and null again after
// TestStore_Free. The API functions use it without a check, so one of the first two must come
// before them.
Store* g = nullptr;

// Queues the result of an asynchronous call and returns the handle under which it will be
// delivered. The record is copied byte by byte, so it must be a plain struct without owning
// members. With the failure flag set it returns 0 and queues nothing, but whatever the caller
// changed in the store before this point stays changed.
template <typename Record>
uint64_t Answer(int32_t id, const Record& record) {
  if (g->nextCallFails) {
    g->nextCallFails = false;
    return 0;
  }
  const uint64_t call = g->nextCall++;
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  g->pending.push_back({id, call, std::vector<uint8_t>(p, p + sizeof record), false});
  return call;
}

// Queues a callback record under call 0, so it goes to the receivers registered for the id and not
// to a single waiting call. The failure flag of Answer has no effect here.
template <typename Record>
void Post(int32_t id, const Record& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  g->pending.push_back({id, 0, std::vector<uint8_t>(p, p + sizeof record), false});
}

// Cuts the text to fit and takes null as empty text. strncpy adds no terminator when the source
// fills the space, hence the explicit last byte: "abcdef" into 4 bytes becomes "abc". The size
// must be at least 1.
void Copy(char* to, size_t size, const char* from) {
  std::strncpy(to, from ? from : "", size - 1);
  to[size - 1] = '\0';
}

// Client, friends, user, utilities, screenshots.
std::string g_lastWarning;
// Calls the hook at once, so a test can see a warning arrive without having to provoke one.
void SetHook(void (*hook)(int32_t, const char*)) {
  if (hook) hook(0, "test store: warnings go here\n");
}
SteamClientApi g_client = {SetHook};

// The pointer leads into the store and lasts until that name changes or the store is replaced. A
// user without a name gets an empty entry here, unlike in FriendName, which adds nothing.
const char* Persona() { return g->names[g->user].c_str(); }
const char* FriendName(uint64_t user) {
  auto it = g->names.find(user);
  return it == g->names.end() ? "" : it->second.c_str();
}
void Overlay(const char* dialog) { g->overlayDialog = dialog; }
SteamFriendsApi g_friends = {Persona, FriendName, Overlay};

bool LoggedOn() { return g->loggedOn; }
uint64_t UserId() { return g->user; }
SteamUserApi g_user = {LoggedOn, UserId};

uint32_t AppId() { return g->appId; }
bool OverlayEnabled() { return true; }
SteamUtilsApi g_utils = {AppId, OverlayEnabled};

void Hook(bool on) { g->hooked = on; }
// Keeps the arguments as one string, so a test can check them in a single comparison: "a.png", 640
// and 480 give "a.png 640x480". The handle returned lies above the int32_t range and would turn
// negative if it passed through a signed 32-bit value.
uint32_t AddShot(const char* file, const char*, int32_t w, int32_t h) {
  g->screenshot = std::string(file) + " " + std::to_string(w) + "x" + std::to_string(h);
  return 0xFFFFFFF0u;
}
SteamScreenshotsApi g_shots = {Hook, AddShot};

// Cloud.
bool True() { return true; }
bool Persisted(const char* name) { return g->cloud.count(name) != 0; }
// The total is fixed at 1048576 bytes and only file contents count against it: files of 100 and 24
// bytes leave 1048452.
bool Quota(int32_t* total, int32_t* available) {
  int32_t used = 0;
  for (auto& f : g->cloud) used += static_cast<int32_t>(f.second.size());
  *total = 1 << 20;
  *available = *total - used;
  return true;
}
// Reports success but leaves the file in the map, so it can still be read afterwards.
bool Forget(const char*) { return true; }
// Replaces the whole file. A negative size is refused before it can reach the pointer arithmetic;
// size 0 leaves an empty file that Persisted still finds.
bool Write(const char* name, const void* data, int32_t size) {
  if (size < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  g->cloud[name] = std::vector<uint8_t>(p, p + size);
  return true;
}
// Copies no more than the caller's buffer takes: 4 bytes asked of a 10-byte file return 4. A
// missing file and an empty one both return 0.
int32_t Read(const char* name, void* data, int32_t size) {
  auto it = g->cloud.find(name);
  if (it == g->cloud.end()) return 0;
  const int32_t n = std::min<int32_t>(size, static_cast<int32_t>(it->second.size()));
  std::memcpy(data, it->second.data(), static_cast<size_t>(n));
  return n;
}
bool Delete(const char* name) { return g->cloud.erase(name) != 0; }
int32_t Size(const char* name) {
  auto it = g->cloud.find(name);
  return it == g->cloud.end() ? 0 : static_cast<int32_t>(it->second.size());
}
bool Sync(const char*, int32_t) { return true; }
uint64_t Share(const char*) { return Answer(kSteamFileShareResult, SteamFileShareRecord{1}); }
// A fixed answer: nothing is added to the store's items.
uint64_t Publish(const char*, const char*, uint32_t, const char*, const char*, int32_t, int32_t) {
  return Answer(kSteamPublishFileResult, SteamPublishRecord{1, 77});
}
SteamRemoteStorageApi g_cloud = {True, True, Persisted, Quota, Forget, Write, Read, Delete, Persisted, Size, Sync,
                                 Share, Publish};

// Stats, achievements and leaderboards.
bool Request() {
  Post(kSteamUserStatsReceived, SteamStatsReceivedRecord{g->appId, 1, g->user});
  return true;
}
// Posts the stats record first, then a single achievement record however many achievements there
// are. Cleared achievements count as well, since only an empty map suppresses that record.
bool StoreStats() {
  ++g->storeCalls;
  Post(kSteamUserStatsStored, SteamStatsStoredRecord{g->appId, 1});
  if (!g->achievements.empty()) Post(kSteamUserAchievementStored, SteamAchievementStoredRecord{g->appId, {}});
  return true;
}
bool SetAch(const char* name) {
  g->achievements[name] = true;
  return true;
}
// Keeps the entry with the value false instead of erasing it, so GetAch still succeeds for the
// name.
bool ClearAch(const char* name) {
  g->achievements[name] = false;
  return true;
}
// An unknown name returns false and leaves the output as it was; GetInt and GetFloat follow the
// same rule.
bool GetAch(const char* name, bool* achieved) {
  auto it = g->achievements.find(name);
  if (it == g->achievements.end()) return false;
  *achieved = it->second;
  return true;
}
bool SetInt(const char* name, int32_t v) {
  g->intStats[name] = v;
  return true;
}
bool SetFloat(const char* name, float v) {
  g->floatStats[name] = v;
  return true;
}
// Stores the plain rate over the last values in place of any older one, with no running average:
// 30 over 60 seconds gives 0.5. Zero or negative seconds give 0 and avoid the division.
bool AvgRate(const char* name, float count, double seconds) {
  g->floatStats[name] = seconds > 0 ? static_cast<float>(count / seconds) : 0.0f;
  return true;
}
bool GetInt(const char* name, int32_t* v) {
  auto it = g->intStats.find(name);
  if (it == g->intStats.end()) return false;
  *v = it->second;
  return true;
}
bool GetFloat(const char* name, float* v) {
  auto it = g->floatStats.find(name);
  if (it == g->floatStats.end()) return false;
  *v = it->second;
  return true;
}
bool ResetStats(bool achievementsToo) {
  g->intStats.clear();
  g->floatStats.clear();
  if (achievementsToo) g->achievements.clear();
  return true;
}
// The result points into the vector, so it must not be kept across a push_back, which may move the
// boards.
Board* BoardByName(const char* name) {
  for (Board& b : g->boards)
    if (b.name == name) return &b;
  return nullptr;
}
Board* BoardByHandle(uint64_t handle) {
  for (Board& b : g->boards)
    if (b.handle == handle) return &b;
  return nullptr;
}
// A missing board is not a failed call: the answer arrives as usual, with handle 0 and the found
// flag at 0.
uint64_t Find(const char* name) {
  Board* b = BoardByName(name);
  return Answer(kSteamLeaderboardFindResult, SteamLeaderboardFindRecord{b ? b->handle : 0, uint8_t(b ? 1 : 0)});
}
uint64_t FindOrCreate(const char* name, int32_t, int32_t) {
  // Boards are never removed singly, so the count gives each a handle of its own: 0x5000, then
  // 0x5001.
  if (!BoardByName(name)) g->boards.push_back({0x5000 + g->boards.size(), name, {}});
  return Find(name);
}
const char* BoardNameOf(uint64_t handle) {
  Board* b = BoardByHandle(handle);
  return b ? b->name.c_str() : "";
}
// Keeps one row per user and replaces it only for a higher score, whatever upload method is asked
// for. After 50, an upload of 40 or of another 50 reports no change and keeps the old details. An
// unknown handle is answered with a success flag of 0.
uint64_t UploadScore(uint64_t handle, int32_t, int32_t score, const int32_t* details, int32_t count) {
  Board* b = BoardByHandle(handle);
  bool changed = false;
  if (b) {
    auto it = std::find_if(b->rows.begin(), b->rows.end(), [](const Board::Row& r) { return r.user == g->user; });
    if (it == b->rows.end()) {
      b->rows.push_back({g->user, score, std::vector<int32_t>(details, details + count)});
      changed = true;
    } else if (score > it->score) {
      *it = {g->user, score, std::vector<int32_t>(details, details + count)};
      changed = true;
    }
    // A stable sort, so users with equal scores keep their earlier order.
    std::stable_sort(b->rows.begin(), b->rows.end(),
                     [](const Board::Row& x, const Board::Row& y) { return x.score > y.score; });
  }
  return Answer(kSteamLeaderboardScoreUploaded,
                SteamLeaderboardUploadRecord{uint8_t(b ? 1 : 0), handle, score, uint8_t(changed ? 1 : 0)});
}
// Takes ranks counted from 1, both ends included, and clips them to the board: 0 to 2 on a board
// of five rows gives ranks 1 and 2. The request type is ignored.
uint64_t DownloadEntries(uint64_t handle, int32_t, int32_t start, int32_t end) {
  Board* b = BoardByHandle(handle);
  std::vector<Board::Row> rows;
  if (b)
    for (int32_t rank = std::max(start, 1); rank <= end && rank <= static_cast<int32_t>(b->rows.size()); ++rank)
      rows.push_back(b->rows[static_cast<size_t>(rank - 1)]);
  const uint64_t entries = 0x9000 + g->downloads.size();
  g->downloads[entries] = rows;
  // The record may claim more entries than the download holds; the runner
  // must not read past what the store answers.
  const int32_t claimed = rows.empty() && end - start > 200 ? end - start + 1 : static_cast<int32_t>(rows.size());
  return Answer(kSteamLeaderboardScoresDownloaded, SteamLeaderboardDownloadRecord{handle, entries, claimed});
}
// The index counts from 0 within the download. A bad handle or index is refused before any output
// is written.
bool GetEntry(uint64_t entries, int32_t index, SteamLeaderboardEntry* entry, int32_t* details, int32_t max) {
  auto it = g->downloads.find(entries);
  if (it == g->downloads.end() || index < 0 || index >= static_cast<int32_t>(it->second.size())) return false;
  const Board::Row& row = it->second[static_cast<size_t>(index)];
  entry->user = row.user;
  entry->globalRank = index + 1;
  entry->score = row.score;
  entry->detailCount = static_cast<int32_t>(row.details.size());
  entry->content = 0;
  // Copies at most max details, while detailCount still reports how many the row has: 3 stored
  // with room for 2 writes 2 and reports 3.
  for (int32_t i = 0; i < max && i < entry->detailCount; ++i) details[i] = row.details[static_cast<size_t>(i)];
  return true;
}
SteamUserStatsApi g_stats = {Request, StoreStats,      SetAch,       ClearAch,        GetAch,          SetInt,
                             SetFloat, AvgRate,   GetInt,       GetFloat,        ResetStats,      Find,
                             FindOrCreate, BoardNameOf, UploadScore, DownloadEntries, GetEntry};

// Workshop.
uint64_t CreateItem(uint32_t app, int32_t fileType) {
  // Value initialisation matters: it zeroes the texts and leaves the new item unsubscribed.
  Item item{};
  item.details.publishedFileId = g->nextItem++;
  item.details.result = 1;
  item.details.fileType = fileType;
  item.details.consumerAppId = app;
  item.details.owner = g->user;
  g->items[item.details.publishedFileId] = item;
  return Answer(kSteamCreateItemResult, SteamCreateItemRecord{1, item.details.publishedFileId, 0});
}
// Starts from a copy of the item's details, so edits stay invisible until Submit. The handle
// follows from the item id (1000 gives 0x7000003E8), so a second start for the same item discards
// the edits not yet submitted.
uint64_t StartUpdate(uint32_t, uint64_t item) {
  auto it = g->items.find(item);
  if (it == g->items.end()) return 0;
  const uint64_t handle = item + 0x700000000ull;
  g->updates[handle] = it->second.details;
  return handle;
}
// Null for an unknown handle, which the setters below turn into a false return.
SteamUGCDetails* Update(uint64_t handle) {
  auto it = g->updates.find(handle);
  return it == g->updates.end() ? nullptr : &it->second;
}
bool SetTitle(uint64_t h, const char* t) {
  SteamUGCDetails* d = Update(h);
  if (d) Copy(d->title, sizeof d->title, t);
  return d != nullptr;
}
bool SetDescription(uint64_t h, const char* t) {
  SteamUGCDetails* d = Update(h);
  if (d) Copy(d->description, sizeof d->description, t);
  return d != nullptr;
}
bool SetVisibility(uint64_t h, int32_t v) {
  SteamUGCDetails* d = Update(h);
  if (d) d->visibility = v;
  return d != nullptr;
}
// Replaces all tags with one comma-separated text, the form that Matches searches: "a" and "b"
// become "a,b". Text beyond the field's size is cut.
bool SetTags(uint64_t h, const char* const* tags, int32_t count) {
  SteamUGCDetails* d = Update(h);
  if (!d) return false;
  std::string joined;
  for (int32_t i = 0; i < count; ++i) joined += (i ? "," : "") + std::string(tags[i]);
  Copy(d->tags, sizeof d->tags, joined.c_str());
  return true;
}
bool SetContent(uint64_t h, const char* folder) {
  SteamUGCDetails* d = Update(h);
  if (d) Copy(d->fileName, sizeof d->fileName, folder);
  return d != nullptr;
}
bool SetPreview(uint64_t h, const char*) { return Update(h) != nullptr; }
// Writes back the details only, so the item's subscription survives. The update handle stays valid
// afterwards. An unknown handle still gets an answer, with result 9.
uint64_t Submit(uint64_t h, const char*) {
  SteamUGCDetails* d = Update(h);
  if (d) g->items[d->publishedFileId].details = *d;
  return Answer(kSteamSubmitItemUpdateResult, SteamSubmitItemRecord{d ? 1 : 9, 0});
}
int32_t Progress(uint64_t, uint64_t* done, uint64_t* total) {
  *done = 10;
  *total = 20;
  return 3;
}
// The count check comes first because indexing the map would create an unknown item. For a known
// item the callback record is queued before the call result, so receivers hear of it in that
// order.
uint64_t Subscribe(uint64_t item) {
  const bool known = g->items.count(item) != 0;
  if (known) g->items[item].subscribed = true;
  if (known) Post(kSteamPublishedFileSubscribed, SteamPublishedFileRecord{item, g->appId});
  return Answer(kSteamSubscribeResult, SteamSubscribeRecord{known ? 1 : 9, item});
}
uint64_t Unsubscribe(uint64_t item) {
  const bool known = g->items.count(item) != 0;
  if (known) g->items[item].subscribed = false;
  if (known) Post(kSteamPublishedFileUnsubscribed, SteamPublishedFileRecord{item, g->appId});
  return Answer(kSteamUnsubscribeResult, SteamSubscribeRecord{known ? 1 : 9, item});
}
uint32_t NumSubscribed() {
  uint32_t n = 0;
  for (auto& i : g->items) n += i.second.subscribed ? 1 : 0;
  return n;
}
// Writes at most max ids and returns the number written, which can be less than NumSubscribed.
uint32_t Subscribed(uint64_t* out, uint32_t max) {
  uint32_t n = 0;
  for (auto& i : g->items)
    if (i.second.subscribed && n < max) out[n++] = i.first;
  return n;
}
// Only a subscribed item has install data; otherwise the outputs stay untouched. The folder is
// just a text built from the id, and nothing is created on disk.
bool InstallInfo(uint64_t item, uint64_t* size, char* folder, uint32_t folderSize, bool* legacy) {
  auto it = g->items.find(item);
  if (it == g->items.end() || !it->second.subscribed) return false;
  *size = 1234;
  *legacy = false;
  Copy(folder, folderSize, ("/tmp/workshop/" + std::to_string(item)).c_str());
  return true;
}
// The outputs are filled even when the item is unknown and the return value is false.
bool DownloadInfo(uint64_t item, uint64_t* done, uint64_t* total) {
  *done = 5;
  *total = 5;
  return g->items.count(item) != 0;
}
bool State(uint64_t item, bool* needsUpdate, bool* downloading) {
  *needsUpdate = false;
  *downloading = false;
  return g->items.count(item) != 0;
}
uint64_t UGCDownload(uint64_t content, const char*) {
  SteamDownloadRecord r{};
  r.result = 1;
  r.content = content;
  r.app = g->appId;
  Copy(r.fileName, sizeof r.fileName, "content.bin");
  return Answer(kSteamDownloadUGCResult, r);
}
uint64_t QueryUser(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) {
  const uint64_t q = 0x800000000ull + g->queryTags.size() + 1;
  // The entry itself marks the query as open: the option setters and SendQuery look for it and
  // refuse a handle without one.
  g->queryTags[q] = "";
  return q;
}
uint64_t QueryAll(int32_t, int32_t, uint32_t, uint32_t, uint32_t) { return QueryUser(0, 0, 0, 0, 0, 0, 0); }
// A query holds one tag, so a second call replaces the first.
bool RequiredTag(uint64_t q, const char* tag) {
  if (!g->queryTags.count(q)) return false;
  g->queryTags[q] = tag;
  return true;
}
// The text, flag and number options are accepted for an open query but do not influence Matches.
bool QueryText(uint64_t q, const char*) { return g->queryTags.count(q) != 0; }
bool QueryFlag(uint64_t q, bool) { return g->queryTags.count(q) != 0; }
bool QueryNumber(uint64_t q, uint32_t) { return g->queryTags.count(q) != 0; }
// Wraps both the item's tags and the wanted tag in commas so that only whole tags match: "map" is
// not found in ",maps,big,", because ",map," does not occur there.
std::vector<uint64_t> Matches(uint64_t q) {
  std::vector<uint64_t> out;
  const std::string tag = g->queryTags[q];
  for (auto& i : g->items)
    if (tag.empty() || std::string(",") .append(i.second.details.tags).append(",").find("," + tag + ",") !=
                           std::string::npos)
      out.push_back(i.first);
  return out;
}
// With three matches the record claims four results; with none it claims none. A query that is not
// open returns 0 and queues nothing.
uint64_t SendQuery(uint64_t q) {
  if (!g->queryTags.count(q)) return 0;
  const uint32_t n = static_cast<uint32_t>(Matches(q).size());
  // One more result claimed than the store holds: the index past the end
  // must be refused, not read.
  return Answer(kSteamUGCQueryCompleted, SteamUGCQueryRecord{q, 1, n ? n + 1 : 0, n, 0});
}
// Works out the matches afresh on each call, so items changed after SendQuery can shift what an
// index refers to.
bool QueryResult(uint64_t q, uint32_t index, SteamUGCDetails* details) {
  const std::vector<uint64_t> m = Matches(q);
  if (index >= m.size()) return false;
  *details = g->items[m[index]].details;
  return true;
}
// Notes every attempt, even for a handle that is not open, so a double release shows in
// TestStore_Released.
bool Release(uint64_t q) {
  g->released.push_back(q);
  return g->queryTags.erase(q) != 0;
}
// For an unknown item the call still succeeds; the failure shows only as result 9 inside the
// details.
uint64_t Details(uint64_t item, uint32_t) {
  SteamUGCDetailsRecord r{};
  auto it = g->items.find(item);
  if (it != g->items.end()) r.details = it->second.details;
  else r.details.result = 9;
  r.cached = 1;
  return Answer(kSteamUGCRequestDetailsResult, r);
}
// Filled by position, so the order must match the struct's fields. Many entries share a signature,
// and swapping two of those would still compile. RequiredTag fills two slots, so either one sets
// the query's single tag.
SteamUGCApi g_ugc = {CreateItem,  StartUpdate, SetTitle,      SetDescription, SetVisibility, SetTags,    SetContent,
                     SetPreview,  Submit,      Progress,      Subscribe,      Unsubscribe,   NumSubscribed,
                     Subscribed,  InstallInfo, DownloadInfo,  State,          UGCDownload,   QueryUser,  QueryAll,
                     RequiredTag, RequiredTag, QueryFlag,     QueryFlag,      QueryNumber,   QueryText,  QueryFlag,
                     QueryText,   QueryNumber, SendQuery,     QueryResult,    Release,       Details};

}  // namespace

// Keeps a store that already exists, so settings made after TestStore_Reset, such as SetInitFails,
// are in force here.
EXPORT bool SteamAPI_Init(void) {
  if (!g) g = new Store();
  return !g->initFails;
}

EXPORT void SteamAPI_RunCallbacks(void) {
  std::vector<Pending> now;
  // Empties the queue before delivery, so records queued by a handler wait for the next run and
  // cannot disturb this loop.
  now.swap(g->pending);
  for (Pending& p : now) {
    if (p.call != 0) {
      auto it = g->callResults.find(p.call);
      if (it != g->callResults.end()) {
        SteamReceiver* r = it->second;
        // Erased before the handler runs, because a call result is delivered once and the handler
        // may register or remove entries in this map. A result that has no receiver by now is
        // dropped.
        g->callResults.erase(it);
        r->runResult(r, p.bytes.data(), p.ioFailure, p.call);
      }
      continue;
    }
    // Works on a copy, since a handler may register or unregister while the loop runs. A receiver
    // removed during the round is still in the copy, so it must stay alive until the round ends.
    const auto receivers = g->callbacks;
    for (auto& [r, id] : receivers)
      if (id == p.id) r->run(r, p.bytes.data());
  }
}

// Drops registrations and undelivered records but keeps the data, so a test can still look at it;
// TestStore_Free removes the store itself.
EXPORT void SteamAPI_Shutdown(void) {
  g->callbacks.clear();
  g->callResults.clear();
  g->pending.clear();
}

// This and the getters below return static tables, which stay valid when the store is replaced:
// their functions look up the current store on each call.
EXPORT SteamClientApi* SteamClient(void) { return &g_client; }
EXPORT SteamFriendsApi* SteamFriends(void) { return &g_friends; }
EXPORT SteamRemoteStorageApi* SteamRemoteStorage(void) { return &g_cloud; }
EXPORT SteamScreenshotsApi* SteamScreenshots(void) { return &g_shots; }
EXPORT SteamUserApi* SteamUser(void) { return &g_user; }
EXPORT SteamUserStatsApi* SteamUserStats(void) { return &g_stats; }
EXPORT SteamUtilsApi* SteamUtils(void) { return &g_utils; }
EXPORT SteamUGCApi* SteamUGC(void) { return &g_ugc; }

EXPORT void SteamAPI_RegisterCallback(SteamReceiver* receiver, int32_t id) { g->callbacks.push_back({receiver, id}); }
// Removes the receiver from every id it was registered for.
EXPORT void SteamAPI_UnregisterCallback(SteamReceiver* receiver) {
  auto& v = g->callbacks;
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& e) { return e.first == receiver; }), v.end());
}
// Must follow the call that gave the handle and come before the next SteamAPI_RunCallbacks, or the
// result is dropped.
EXPORT void SteamAPI_RegisterCallResult(SteamReceiver* receiver, uint64_t call) { g->callResults[call] = receiver; }
EXPORT void SteamAPI_UnregisterCallResult(SteamReceiver*, uint64_t call) { g->callResults.erase(call); }

// The tests' window into the store.
EXPORT void TestStore_Reset(void) {
  delete g;
  g = new Store();
  g->names[g->user] = "Tester";
}
EXPORT void TestStore_SetInitFails(bool fails) { g->initFails = fails; }
EXPORT void TestStore_SetLoggedOn(bool on) { g->loggedOn = on; }
EXPORT void TestStore_AddUser(uint64_t user, const char* name) { g->names[user] = name; }
// Creates the board if needed and appends the row without sorting. Until an upload sorts the
// board, ranks follow the order in which scores were added.
EXPORT void TestStore_AddScore(const char* board, uint64_t user, int32_t score) {
  Board* b = BoardByName(board);
  if (!b) {
    g->boards.push_back({0x5000 + g->boards.size(), board, {}});
    b = &g->boards.back();
  }
  b->rows.push_back({user, score, {}});
}
EXPORT void TestStore_FailNextCall(void) { g->nextCallFails = true; }
// Marks only what is queued now, so the call under test must be made first and the callbacks run
// afterwards.
EXPORT void TestStore_FailPendingWithIo(void) {
  for (Pending& p : g->pending) p.ioFailure = true;
}
EXPORT void TestStore_PostOverlay(bool active) { Post(kSteamGameOverlayActivated, SteamOverlayRecord{uint8_t(active)}); }
EXPORT void TestStore_PostScreenshotRequest(void) { Post(kSteamScreenshotRequested, SteamScreenshotRecord{0}); }
// Lets a test send another game's id or a failing result, which Request never does.
EXPORT void TestStore_PostStatsReceived(uint64_t game, int32_t result) {
  Post(kSteamUserStatsReceived, SteamStatsReceivedRecord{game, result, g->user});
}
// Indexing creates the item when it is unknown, so any id can be announced as installed.
EXPORT void TestStore_PostItemInstalled(uint64_t item) {
  g->items[item].subscribed = true;
  g->items[item].details.publishedFileId = item;
  Post(kSteamItemInstalled, SteamItemInstalledRecord{g->appId, item});
}
EXPORT int32_t TestStore_StoreCalls(void) { return g->storeCalls; }
EXPORT const char* TestStore_OverlayDialog(void) { return g->overlayDialog.c_str(); }
EXPORT const char* TestStore_Screenshot(void) { return g->screenshot.c_str(); }
EXPORT bool TestStore_Hooked(void) { return g->hooked; }
EXPORT int32_t TestStore_CloudSize(const char* name) { return Size(name); }
// Counts registrations, not distinct receivers: one receiver registered for two ids counts twice.
EXPORT int32_t TestStore_Receivers(void) { return static_cast<int32_t>(g->callbacks.size() + g->callResults.size()); }
EXPORT int32_t TestStore_Released(void) { return static_cast<int32_t>(g->released.size()); }
EXPORT void TestStore_Free(void) {
  delete g;
  g = nullptr;
}

// Leaderboards: found by name once, then scores uploaded and entries
// downloaded. Requests made before their board is found wait in a queue.
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_Base64.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "IO/IO_Async.h"
#include "Platform/Console.h"
#include "Steam/Steam_Internal.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

constexpr int32_t kMaxEntries = 100;
// Also the size of the word array that OnDownloaded fills for an entry. Uploads meet the same
// limit, since 256 bytes make 64 words of 4 bytes.
constexpr int32_t kMaxDetails = 64;
constexpr int32_t kMaxUploadBytes = 256;

// One board known by name. It is added before its find is answered, so handle means something only
// once found is true. createRequested keeps CreateBoard from sending a second create call for the
// same entry.
struct Board {
  uint64_t handle = 0;
  std::string name;
  bool found = false;
  bool createRequested = false;
};

// A request held until its board has a handle. upload picks the fields that count: score, postId
// and words for an upload; requestId, mode, start and end for a download.
struct Waiting {
  std::string name;
  bool upload = false;
  int32_t score = 0;
  int32_t postId = 0;
  std::vector<int32_t> words;
  int32_t requestId = 0;
  int32_t mode = 0, start = 0, end = 0;
};

// The result of one download, kept by its request on the asynchronous list.
struct Download {
  std::string name;
  std::vector<SteamLeaderboardEntry> entries;
  std::vector<std::vector<int32_t>> details;
};

struct State {
  std::vector<Board> boards;
  std::vector<Waiting> queue;  // oldest first
  int32_t nextPostId = 1;
};
State s;

const char* Text(const ScriptValue* args, int n) { return args[n].str ? args[n].str : ""; }

// Names compare over at most 128 bytes.
Board* FindBoard(const std::string& name) {
  for (Board& b : s.boards)
    if (std::strncmp(b.name.c_str(), name.c_str(), 128) == 0) return &b;
  return nullptr;
}

void RemoveBoard(const std::string& name) {
  for (size_t i = 0; i < s.boards.size(); ++i)
    if (std::strncmp(s.boards[i].name.c_str(), name.c_str(), 128) == 0) {
      // The last board fills the gap, so the order changes and earlier pointers from FindBoard no
      // longer hold. With the name gone, the next request for it starts a new find.
      s.boards[i] = s.boards.back();
      s.boards.pop_back();
      return;
    }
}

std::string BoardName(uint64_t handle) {
  SteamUserStatsApi* api = Steam_UserStats();
  const char* name = api ? api->GetLeaderboardName(handle) : nullptr;
  return name ? name : "";
}

// Handlers look the request up by id instead of keeping a pointer, so one that answers after the
// request left the list gets null.
HTTP_REQ_CONTEXT* FindContext(int32_t id) {
  for (HTTP_REQ_CONTEXT* c = Async_RequestList; c; c = c->next)
    if (c->id == id) return c;
  return nullptr;
}

// Turns the upload's answer into a leaderboard_upload event, for failures too. post_id, which
// SendUpload kept in number, lets the script match the event to the value its upload call
// returned.
void OnUploaded(SteamCallResult* self, void* record, bool ioFailure) {
  const auto* r = static_cast<SteamLeaderboardUploadRecord*>(record);
  const std::string name = BoardName(r->board);
  const bool success = !ioFailure && r->success != 0;
  if (ioFailure)
    dbg_csol.Output("IO Error uploading score %d to \"%s\"\n", r->score, name.c_str());
  else if (success)
    dbg_csol.Output(r->changed ? "uploaded score %d to lb %s - score was updated\n"
                               : "uploaded score %d to lb %s - score was not updated\n",
                    r->score, name.c_str());
  else
    dbg_csol.Output("Failed to upload score %d to \"%s\"\n", r->score, name.c_str());
  const int32_t map = DsMap_Create();
  DsMap_AddString(map, "event_type", "leaderboard_upload");
  DsMap_AddString(map, "lb_name", name.c_str());
  DsMap_AddReal(map, "success", success ? 1 : 0);
  DsMap_AddReal(map, "updated", success && r->changed ? 1 : 0);
  DsMap_AddReal(map, "post_id", self->number);
  DsMap_AddReal(map, "score", r->score);
  Steam_RaiseEvent(map);
}

// Copies the entries into the Download held by the request. It raises no event itself: it marks
// the request finished and leaves the map to DownloadResult, which tells a failure by the negative
// status.
void OnDownloaded(SteamCallResult* self, void* record, bool ioFailure) {
  const auto* r = static_cast<SteamLeaderboardDownloadRecord*>(record);
  HTTP_REQ_CONTEXT* context = FindContext(self->requestId);
  if (!context) {
    dbg_csol.Output("ERROR: failed to identify context for leaderboard download result\n");
    return;
  }
  context->state = ASYNC_STATE_FINISHED;
  if (ioFailure) {
    context->status = -1;
    dbg_csol.Output("Download leaderboard scores: IO Failure\n");
    return;
  }
  context->status = 1;
  auto* download = static_cast<Download*>(context->userData);
  download->name = BoardName(r->board);
  // A count of 250 becomes 100 and one of -3 becomes 0.
  const int32_t count = r->count < 0 ? 0 : (r->count > kMaxEntries ? kMaxEntries : r->count);
  dbg_csol.Output("got scores for lb:%s %d entries\n", download->name.c_str(), count);
  SteamUserStatsApi* api = Steam_UserStats();
  for (int32_t i = 0; api && i < count; ++i) {
    SteamLeaderboardEntry entry{};
    int32_t words[kMaxDetails] = {};
    // A skipped entry must be missing from both lists, because EntriesJson pairs entries[i] with
    // details[i].
    if (!api->GetDownloadedLeaderboardEntry(r->entries, i, &entry, words, kMaxDetails)) continue;
    // words holds 64 values, so a larger detailCount would make the copy below read past the
    // array, and a negative one would end the range before its start.
    if (entry.detailCount > kMaxDetails) entry.detailCount = kMaxDetails;
    if (entry.detailCount < 0) entry.detailCount = 0;
    download->entries.push_back(entry);
    download->details.emplace_back(words, words + entry.detailCount);
  }
}

void SendUpload(uint64_t board, int32_t score, const std::vector<int32_t>& words, int32_t postId) {
  SteamUserStatsApi* api = Steam_UserStats();
  if (!api) return;
  const uint64_t call = api->UploadLeaderboardScore(board, 1, score, words.empty() ? nullptr : words.data(),
                                                  static_cast<int32_t>(words.size()));
  // Call handle 0 gives no receiver and so no event. Otherwise the post id stays in number until
  // OnUploaded reads it.
  if (SteamCallResult* result = Steam_StartCallResult(call, kSteamLeaderboardScoreUploaded,
                                                      sizeof(SteamLeaderboardUploadRecord), OnUploaded, 0))
    result->number = postId;
}

void SendDownload(uint64_t board, int32_t requestId, int32_t mode, int32_t start, int32_t end) {
  SteamUserStatsApi* api = Steam_UserStats();
  if (!api) return;
  Steam_StartCallResult(api->DownloadLeaderboardEntries(board, mode, start, end), kSteamLeaderboardScoresDownloaded,
                        sizeof(SteamLeaderboardDownloadRecord), OnDownloaded, requestId);
}

void Send(const Board& board, const Waiting& w) {
  if (w.upload) {
    dbg_csol.Output("Sending queued LB post: %s, %d \n", BoardName(board.handle).c_str(), w.score);
    SendUpload(board.handle, w.score, w.words, w.postId);
  } else {
    dbg_csol.Output("Sending queued LB get: %s, %d, %d, %d, %d \n", BoardName(board.handle).c_str(), w.requestId,
                    w.mode, w.start, w.end);
    SendDownload(board.handle, w.requestId, w.mode, w.start, w.end);
  }
}

void StartFind(SteamCallResult* retry, const std::string& name, bool create, int32_t sort, int32_t display);

// Settles a find or create call for the name in self->text. An I/O failure repeats the call with
// the same receiver, a found board releases the requests waiting for it, and a missing board is
// forgotten along with its requests.
void OnFound(SteamCallResult* self, void* record, bool ioFailure) {
  const auto* r = static_cast<SteamLeaderboardFindRecord*>(record);
  Board* board = FindBoard(self->text);
  if (!board) {
    dbg_csol.Output("ERROR: failed to find entry for leaderboard: %s\n", self->text.c_str());
    return;
  }
  if (ioFailure) {
    dbg_csol.Output("IO Error finding leaderboard \"%s\" - retrying\n", self->text.c_str());
    StartFind(self, self->text, self->flag, self->number, self->number2);
    return;
  }
  if (r->found) {
    dbg_csol.Output("found leaderboard: %s\n", self->text.c_str());
    board->found = true;
    board->handle = r->board;
    // Newest first; the ones still waiting for another board stay.
    std::vector<Waiting> queue;
    queue.swap(s.queue);
    std::vector<Waiting> kept;
    // Walking from the end sends the newest request first, while inserting at the front of kept
    // preserves oldest-first order. With A1, B2, A3 queued and only board A found, A3 goes out,
    // then A1, and B2 stays.
    for (size_t i = queue.size(); i-- > 0;) {
      const Board* b = FindBoard(queue[i].name);
      if (b && b->found)
        Send(*b, queue[i]);
      else
        kept.insert(kept.begin(), std::move(queue[i]));
    }
    for (Waiting& w : s.queue) kept.push_back(std::move(w));
    s.queue.swap(kept);
    return;
  }
  dbg_csol.Output("Failed to find leaderboard \"%s\"\n", self->text.c_str());
  std::vector<Waiting> kept;
  for (Waiting& w : s.queue) {
    if (std::strncmp(w.name.c_str(), self->text.c_str(), 128) != 0) {
      kept.push_back(std::move(w));
      continue;
    }
    // A download has a request the script is waiting on, so it is marked failed for DownloadResult
    // to report. An upload has none and just leaves the queue.
    if (!w.upload)
      if (HTTP_REQ_CONTEXT* c = FindContext(w.requestId)) {
        c->status = -1;
        c->state = ASYNC_STATE_FINISHED;
      }
  }
  s.queue.swap(kept);
  RemoveBoard(self->text);
}

// Sends the find or create call. With retry set, that receiver is armed again and keeps its
// fields; otherwise a new one is made and given what OnFound needs to repeat the call.
void StartFind(SteamCallResult* retry, const std::string& name, bool create, int32_t sort, int32_t display) {
  SteamUserStatsApi* api = Steam_UserStats();
  if (!api) return;
  const uint64_t call =
      create ? api->FindOrCreateLeaderboard(name.c_str(), sort, display) : api->FindLeaderboard(name.c_str());
  if (retry) {
    Steam_Rearm(retry, call);
    return;
  }
  SteamCallResult* result =
      Steam_StartCallResult(call, kSteamLeaderboardFindResult, sizeof(SteamLeaderboardFindRecord), OnFound, 0);
  if (!result) return;
  result->text = name;
  result->flag = create;
  result->number = sort;
  result->number2 = display;
}

// The board's handle when found; otherwise the request waits (a first
// request for a name starts its find).
const Board* FindOrWait(Waiting&& w) {
  Board* board = FindBoard(w.name);
  if (board && board->found) return board;
  // Only the first request for a name starts a find; later ones just join the queue. The name is
  // read here, before w is moved into the queue.
  if (!board) {
    Board fresh;
    fresh.name = w.name.substr(0, 127);
    s.boards.push_back(fresh);
    StartFind(nullptr, w.name, false, 0, 0);
  }
  s.queue.push_back(std::move(w));
  return nullptr;
}

// Gives 1 whenever the user is logged on, without waiting for the outcome, which arrives in
// OnFound. A board already found causes no new call.
void CreateBoard(ScriptValue* result, ScriptValue* args) {
  if (!Steam_LoggedOn()) {
    dbg_csol.Output("Create leaderboard failed: must be logged on\n");
    Value_SetReal(result, 0);
    return;
  }
  const std::string name = Text(args, 0);
  Board* board = FindBoard(name);
  if (!board) {
    Board fresh;
    fresh.name = name.substr(0, 127);
    s.boards.push_back(fresh);
    board = &s.boards.back();
  }
  if (!board->found && !board->createRequested) {
    board->createRequested = true;
    StartFind(nullptr, name, true, Steam_ArgInt(args, 1), Steam_ArgInt(args, 2));
  }
  Value_SetReal(result, 1);
}

// Shared by both upload functions; a negative bufferIndex means no details. With a buffer that
// does not exist, or whose cursor is at 0, the score is still uploaded, just without details.
void Upload(ScriptValue* result, ScriptValue* args, int32_t bufferIndex) {
  if (!Steam_LoggedOn()) {
    dbg_csol.Output("Upload score failed: must be logged on\n");
    return;
  }
  std::vector<int32_t> words;
  if (bufferIndex >= 0) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) {
      dbg_csol.Output("buffer index %d does not exist - no data will be uploaded\n", bufferIndex);
    } else {
      int32_t n = buffer->Cursor();
      if (n >= 1) {
        if (n > kMaxUploadBytes) {
          dbg_csol.Output(
              "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", n);
          n = kMaxUploadBytes;
        }
        uint8_t area[kMaxUploadBytes] = {};
        std::memcpy(area, buffer->Data(), static_cast<size_t>(n));
        // Rounds up to whole words, with the zeroed area padding the last one: 5 bytes before the
        // cursor make 2 words, the second ending in three zero bytes.
        words.resize(static_cast<size_t>((n + 3) / 4));
        std::memcpy(words.data(), area, words.size() * 4);
      }
    }
  }
  Waiting w;
  w.name = Text(args, 0);
  w.upload = true;
  w.score = Steam_ArgInt(args, 1);
  w.postId = s.nextPostId++;
  // Copied, not moved, because the direct send below still needs words.
  w.words = words;
  // nextPostId - 1 is the id just taken: the first upload stores 1 in w, the counter becomes 2,
  // and 1 is what is sent and returned.
  if (const Board* board = FindOrWait(std::move(w))) SendUpload(board->handle, Steam_ArgInt(args, 1), words, s.nextPostId - 1);
  Value_SetReal(result, s.nextPostId - 1);
}

void UploadScore(ScriptValue* result, ScriptValue* args) { Upload(result, args, -1); }
void UploadScoreBuffer(ScriptValue* result, ScriptValue* args) { Upload(result, args, Steam_ArgInt(args, 2)); }

int DownloadResult(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap);

// Frees the Download that StartDownload allocated. Clearing the pointer makes a repeated call
// harmless, since deleting null does nothing.
void FreeDownload(HTTP_REQ_CONTEXT* context) {
  delete static_cast<Download*>(context->userData);
  context->userData = nullptr;
}

// The asynchronous request is created first because the queued and the direct path both need its
// id. The script gets the same id back and finds it again in the event's map.
void StartDownload(ScriptValue* result, const char* name, int32_t mode, int32_t start, int32_t end) {
  if (!Steam_LoggedOn()) {
    dbg_csol.Output("Download scores failed: must be logged on\n");
    return;
  }
  auto* context = new HTTP_REQ_CONTEXT(nullptr, 0, DownloadResult, FreeDownload, new Download());
  Waiting w;
  w.name = name;
  w.requestId = context->id;
  w.mode = mode;
  w.start = start;
  w.end = end;
  if (const Board* board = FindOrWait(std::move(w))) SendDownload(board->handle, context->id, mode, start, end);
  Value_SetReal(result, context->id);
}

void DownloadScores(ScriptValue* result, ScriptValue* args) {
  StartDownload(result, Text(args, 0), 0, Steam_ArgInt(args, 1), Steam_ArgInt(args, 2));
}
void DownloadAround(ScriptValue* result, ScriptValue* args) {
  StartDownload(result, Text(args, 0), 1, Steam_ArgInt(args, 1), Steam_ArgInt(args, 2));
}
void DownloadFriends(ScriptValue* result, ScriptValue* args) { StartDownload(result, Text(args, 0), 2, 0, 0); }

// Puts a backslash before quotes and backslashes, so that a quote in a persona name cannot end its
// JSON string early: a"b becomes a\"b. Null gives an empty string.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

// Names and Base64 data are joined as strings outside line, so its 512 bytes cannot cut them;
// snprintf formats only the fixed text and the numbers.
std::string EntriesJson(const Download& d) {
  std::string json = "{\n\"entries\": [\n";
  SteamFriendsApi* friends = Steam_Friends();
  char line[512];
  for (size_t i = 0; i < d.entries.size(); ++i) {
    const SteamLeaderboardEntry& e = d.entries[i];
    const std::string name = Escaped(friends ? friends->GetFriendPersonaName(e.user) : "");
    if (d.details[i].empty()) {
      std::snprintf(line, sizeof line, "\" , \"score\":%d , \"rank\":%d }", e.score, e.globalRank);
      json += "{ \"name\":\"" + name + line;
    } else {
      const std::vector<int32_t>& words = d.details[i];
      std::vector<uint8_t> bytes(words.size() * 4);
      // Bytes are taken lowest first whatever the machine's byte order, so a single word 1 gives
      // 01 00 00 00, which is AQAAAA== in standard Base64.
      for (size_t w = 0; w < words.size(); ++w)
        for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[w]) >> (8 * b));
      std::string data(Base64_EncodedSize(bytes.size()), '\0');
      data.resize(Base64_Encode(bytes.data(), bytes.size(), data.data()));
      std::snprintf(line, sizeof line, "\" , \"score\":%d , \"rank\":%d, \"data\":\"", e.score, e.globalRank);
      json += "{ \"name\":\"" + name + line + data + "\" }";
    }
    json += i + 1 < d.entries.size() ? ",\n" : "\n";
  }
  return json + "]}";
}

// Builds the event map of a finished download. The script sees status -1 for a failure and 0
// otherwise, so the 1 set by OnDownloaded arrives as 0. On failure lb_name and entries are the
// number 0, not strings.
int DownloadResult(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap) {
  const auto* d = static_cast<Download*>(userData);
  const int32_t map = DsMap_Create();
  DsMap_AddString(map, "event_type", "leaderboard_download");
  DsMap_AddReal(map, "id", context->id);
  const bool failed = context->status < 0;
  DsMap_AddReal(map, "status", failed ? -1 : 0);
  if (failed) {
    DsMap_AddReal(map, "lb_name", 0);
    DsMap_AddReal(map, "num_entries", 0);
    DsMap_AddReal(map, "entries", 0);
  } else {
    DsMap_AddString(map, "lb_name", d->name.c_str());
    DsMap_AddReal(map, "num_entries", static_cast<double>(d->entries.size()));
    DsMap_AddString(map, "entries", EntriesJson(*d).c_str());
  }
  *outMap = map;
  return 69;
}

const SteamWorkRow kRows[] = {
    {"steam_create_leaderboard", CreateBoard},
    {"steam_upload_score", UploadScore},
    {"steam_upload_score_buffer", UploadScoreBuffer},
    {"steam_download_scores", DownloadScores},
    {"steam_download_scores_around_user", DownloadAround},
    {"steam_download_friends_scores", DownloadFriends},
};

}  // namespace

SteamWorkTable Steam_LeaderboardWork() { return {kRows, sizeof kRows / sizeof kRows[0]}; }

// The reserve has to follow the reset, which replaces the vector. Post ids start again at 1.
void Steam_LeaderboardStart() {
  s = {};
  s.boards.reserve(64);
}

void Steam_LeaderboardShutdown() { s = {}; }

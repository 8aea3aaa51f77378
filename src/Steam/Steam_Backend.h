/*
 * Carries every request from the runner to the store and every answer back. Once SteamAPI_Init has
 * succeeded, the accessors hand out tables of function pointers. A table call either answers at
 * once, through its return value and out-parameters, or starts work and returns a 64-bit call
 * handle. The runner registers a receiver for that handle, and a later SteamAPI_RunCallbacks
 * passes the finished record to runResult; events that no call asked for go to run, by callback
 * id. Both sides compile these layouts separately, so moving a table slot, a record field or an id
 * breaks a library built against the old order.
 */
#pragma once
// The store back end's interface: the entry points the runner binds by name
// from the back-end library, the interface tables its accessors return, the
// receiver the runner hands it, and the records it delivers. Plain C so that
// any back end can be built against it; the project's own test store is one.
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// A receiver: one callback id (every record of that id) or one call handle
// (the single record answering it). The back end calls run or runResult only
// inside SteamAPI_RunCallbacks.
typedef struct SteamReceiver SteamReceiver;
struct SteamReceiver {
  // The callbacks get no other context than the receiver itself, so this pointer is the way back
  // to whatever object registered it.
  void* owner;
  int32_t recordSize;
  int32_t callbackId;
  void (*run)(SteamReceiver* self, void* record);
  // ioFailure reports that the call itself broke down, apart from any result code in the record.
  // For a record that has a result, success therefore means ioFailure is false and result is 1.
  void (*runResult)(SteamReceiver* self, void* record, bool ioFailure, uint64_t call);
};

typedef struct {
  // The hook receives no user pointer, so anything it needs besides the severity and text must be
  // reachable from static state.
  void (*SetWarningMessageHook)(void (*hook)(int32_t severity, const char* text));
} SteamClientApi;

typedef struct {
  // Names come back as bare pointers and the table has no release call, so the caller must not
  // free them and should copy one it wants to keep.
  const char* (*GetPersonaName)(void);
  const char* (*GetFriendPersonaName)(uint64_t user);
  void (*ActivateGameOverlay)(const char* dialog);
} SteamFriendsApi;

typedef struct {
  bool (*IsCloudEnabledForApp)(void);
  bool (*IsCloudEnabledForAccount)(void);
  bool (*FilePersisted)(const char* name);
  // Both amounts are written through the pointers; the cloud code sets its variables to 0
  // beforehand so that they hold a defined value even if nothing is written.
  bool (*GetQuota)(int32_t* total, int32_t* available);
  bool (*FileForget)(const char* name);
  bool (*FileWrite)(const char* name, const void* data, int32_t size);
  // Returns the number of bytes read, which callers compare with the size they asked for to detect
  // a short read.
  int32_t (*FileRead)(const char* name, void* data, int32_t size);
  bool (*FileDelete)(const char* name);
  bool (*FileExists)(const char* name);
  int32_t (*GetFileSize)(const char* name);
  bool (*SetSyncPlatforms)(const char* name, int32_t platforms);
  // This and PublishWorkshopFile return call handles; their answers arrive as SteamFileShareRecord
  // and SteamPublishRecord.
  uint64_t (*FileShare)(const char* name);
  uint64_t (*PublishWorkshopFile)(const char* file, const char* preview, uint32_t app, const char* title,
                                  const char* description, int32_t visibility, int32_t fileType);
} SteamRemoteStorageApi;

typedef struct {
  void (*HookScreenshots)(bool hook);
  uint32_t (*AddScreenshotToLibrary)(const char* file, const char* thumbnail, int32_t width, int32_t height);
} SteamScreenshotsApi;

typedef struct {
  bool (*BLoggedOn)(void);
  uint64_t (*GetSteamID)(void);
} SteamUserApi;

// One downloaded leaderboard entry.
typedef struct {
  uint64_t user;
  int32_t globalRank;
  int32_t score;
  int32_t detailCount;
  uint64_t content;
} SteamLeaderboardEntry;

typedef struct {
  bool (*RequestCurrentStats)(void);
  // In Steam, changed stats and achievements are held locally until this sends them, so the Set
  // calls below need a StoreStats after them to last.
  bool (*StoreStats)(void);
  bool (*SetAchievement)(const char* name);
  bool (*ClearAchievement)(const char* name);
  bool (*GetAchievement)(const char* name, bool* achieved);
  bool (*SetStatInt)(const char* name, int32_t value);
  bool (*SetStatFloat)(const char* name, float value);
  bool (*UpdateAvgRateStat)(const char* name, float count, double seconds);
  bool (*GetStatInt)(const char* name, int32_t* value);
  bool (*GetStatFloat)(const char* name, float* value);
  bool (*ResetAllStats)(bool achievementsToo);
  uint64_t (*FindLeaderboard)(const char* name);
  uint64_t (*FindOrCreateLeaderboard)(const char* name, int32_t sort, int32_t display);
  const char* (*GetLeaderboardName)(uint64_t board);
  uint64_t (*UploadLeaderboardScore)(uint64_t board, int32_t method, int32_t score, const int32_t* details,
                                     int32_t detailCount);
  uint64_t (*DownloadLeaderboardEntries)(uint64_t board, int32_t mode, int32_t start, int32_t end);
  // The entries handle comes from a SteamLeaderboardDownloadRecord, whose count bounds index: with
  // count 10, the valid indexes are 0 to 9. The details array belongs to the caller and must have
  // room for detailsMax values.
  bool (*GetDownloadedLeaderboardEntry)(uint64_t entries, int32_t index, SteamLeaderboardEntry* entry,
                                        int32_t* details, int32_t detailsMax);
} SteamUserStatsApi;

typedef struct {
  uint32_t (*GetAppID)(void);
  bool (*IsOverlayEnabled)(void);
} SteamUtilsApi;

// One workshop item's details.
typedef struct {
  uint64_t publishedFileId;
  int32_t result;
  int32_t fileType;
  uint32_t creatorAppId;
  uint32_t consumerAppId;
  // The text fields are fixed arrays stored inside the struct, so one byte of each goes to the
  // terminator: title holds at most 128 bytes of text and tags 1024.
  char title[129];
  char description[8000];
  uint64_t owner;
  uint32_t timeCreated;
  uint32_t timeUpdated;
  uint32_t timeAddedToUserList;
  int32_t visibility;
  bool banned;
  bool acceptedForUse;
  bool tagsTruncated;
  char tags[1025];
  uint64_t file;
  uint64_t previewFile;
  char fileName[260];
  int32_t fileSize;
  int32_t previewFileSize;
  char url[256];
  uint32_t votesUp;
  uint32_t votesDown;
  float score;
  uint32_t numChildren;
} SteamUGCDetails;

typedef struct {
  uint64_t (*CreateItem)(uint32_t consumerApp, int32_t fileType);
  // The returned update handle is what the SetItem calls fill in; nothing is sent until
  // SubmitItemUpdate takes the same handle and returns a call handle for the outcome.
  uint64_t (*StartItemUpdate)(uint32_t app, uint64_t item);
  bool (*SetItemTitle)(uint64_t update, const char* title);
  bool (*SetItemDescription)(uint64_t update, const char* text);
  bool (*SetItemVisibility)(uint64_t update, int32_t visibility);
  bool (*SetItemTags)(uint64_t update, const char* const* tags, int32_t count);
  bool (*SetItemContent)(uint64_t update, const char* folder);
  bool (*SetItemPreview)(uint64_t update, const char* file);
  uint64_t (*SubmitItemUpdate)(uint64_t update, const char* note);
  int32_t (*GetItemUpdateProgress)(uint64_t update, uint64_t* processed, uint64_t* total);
  uint64_t (*SubscribeItem)(uint64_t item);
  uint64_t (*UnsubscribeItem)(uint64_t item);
  uint32_t (*GetNumSubscribedItems)(void);
  // Writes at most max ids and returns how many it wrote, so size the array from
  // GetNumSubscribedItems first and then trust the returned count, not the earlier one.
  uint32_t (*GetSubscribedItems)(uint64_t* items, uint32_t max);
  bool (*GetItemInstallInfo)(uint64_t item, uint64_t* size, char* folder, uint32_t folderSize, bool* legacy);
  bool (*GetItemDownloadInfo)(uint64_t item, uint64_t* downloaded, uint64_t* total);
  bool (*GetItemState)(uint64_t item, bool* needsUpdate, bool* downloading);
  uint64_t (*UGCDownload)(uint64_t content, const char* path);
  // A query is created, narrowed with the Set and Add calls, sent, read and finally released, in
  // that order, because options set after sending cannot affect the answer. Here account is the
  // low 32 bits of a 64-bit Steam user id, and pages count from 1.
  uint64_t (*CreateQueryUserUGCRequest)(uint32_t account, int32_t list, int32_t match, int32_t sort,
                                        uint32_t creatorApp, uint32_t consumerApp, uint32_t page);
  uint64_t (*CreateQueryAllUGCRequest)(int32_t queryType, int32_t match, uint32_t creatorApp, uint32_t consumerApp,
                                       uint32_t page);
  bool (*AddRequiredTag)(uint64_t query, const char* tag);
  bool (*AddExcludedTag)(uint64_t query, const char* tag);
  bool (*SetReturnLongDescription)(uint64_t query, bool on);
  bool (*SetReturnTotalOnly)(uint64_t query, bool on);
  bool (*SetAllowCachedResponse)(uint64_t query, uint32_t seconds);
  bool (*SetCloudFileNameFilter)(uint64_t query, const char* name);
  bool (*SetMatchAnyTag)(uint64_t query, bool on);
  bool (*SetSearchText)(uint64_t query, const char* text);
  bool (*SetRankedByTrendDays)(uint64_t query, uint32_t days);
  uint64_t (*SendQueryUGCRequest)(uint64_t query);
  // Valid once the query's SteamUGCQueryRecord has arrived, for indexes below its returned field;
  // total may be larger, since it also counts matches on other pages.
  bool (*GetQueryUGCResult)(uint64_t query, uint32_t index, SteamUGCDetails* details);
  bool (*ReleaseQueryUGCRequest)(uint64_t query);
  uint64_t (*RequestUGCDetails)(uint64_t item, uint32_t maxAgeSeconds);
} SteamUGCApi;

// Records, by callback id. Result code 1 is success.
enum {
  kSteamGameOverlayActivated = 331,
  kSteamUserStatsReceived = 1101,
  kSteamUserStatsStored = 1102,
  kSteamUserAchievementStored = 1103,
  kSteamLeaderboardFindResult = 1104,
  kSteamLeaderboardScoresDownloaded = 1105,
  kSteamLeaderboardScoreUploaded = 1106,
  kSteamFileShareResult = 1307,
  kSteamPublishFileResult = 1309,
  kSteamSubscribeResult = 1313,
  kSteamUnsubscribeResult = 1315,
  kSteamDownloadUGCResult = 1317,
  kSteamPublishedFileSubscribed = 1321,
  kSteamPublishedFileUnsubscribed = 1322,
  kSteamScreenshotRequested = 2302,
  kSteamUGCQueryCompleted = 3401,
  kSteamUGCRequestDetailsResult = 3402,
  kSteamCreateItemResult = 3403,
  kSteamSubmitItemUpdateResult = 3404,
  kSteamItemInstalled = 3405,
};

typedef struct { uint8_t active; } SteamOverlayRecord;
typedef struct { uint64_t game; int32_t result; uint64_t user; } SteamStatsReceivedRecord;
typedef struct { uint64_t game; int32_t result; } SteamStatsStoredRecord;
typedef struct { uint64_t game; char name[128]; } SteamAchievementStoredRecord;
typedef struct { uint64_t board; uint8_t found; } SteamLeaderboardFindRecord;
typedef struct { uint64_t board; uint64_t entries; int32_t count; } SteamLeaderboardDownloadRecord;
typedef struct { uint8_t success; uint64_t board; int32_t score; uint8_t changed; } SteamLeaderboardUploadRecord;
typedef struct { int32_t result; } SteamFileShareRecord;
// Alignment is part of the layout: where uint64_t is aligned to 8 bytes, result takes 4, padding
// takes 4 and item starts at offset 8, giving 16 bytes, not 12. Take sizes with sizeof, as the
// cloud code does.
typedef struct { int32_t result; uint64_t item; } SteamPublishRecord;
typedef struct { int32_t result; uint64_t item; } SteamSubscribeRecord;
typedef struct { int32_t result; uint64_t content; uint32_t app; int32_t size; char fileName[260]; uint64_t owner; }
    SteamDownloadRecord;
typedef struct { uint64_t item; uint32_t app; } SteamPublishedFileRecord;
// Standard C does not allow a struct without members, so a record that carries no data still needs
// one byte.
typedef struct { uint8_t unused; } SteamScreenshotRecord;
typedef struct { uint64_t query; int32_t result; uint32_t returned; uint32_t total; uint8_t cached; }
    SteamUGCQueryRecord;
// Holds a whole SteamUGCDetails by value, so its text arrays alone take over 9000 bytes and any
// change to that struct changes this record too.
typedef struct { SteamUGCDetails details; uint8_t cached; } SteamUGCDetailsRecord;
typedef struct { int32_t result; uint64_t item; uint8_t legalAgreementRequired; } SteamCreateItemRecord;
typedef struct { int32_t result; uint8_t legalAgreementRequired; } SteamSubmitItemRecord;
typedef struct { uint32_t app; uint64_t item; } SteamItemInstalledRecord;

// The entry points bound by name.
typedef bool (*SteamAPI_Init_f)(void);
typedef void (*SteamAPI_RunCallbacks_f)(void);
typedef void (*SteamAPI_Shutdown_f)(void);
typedef SteamClientApi* (*SteamClient_f)(void);
typedef SteamFriendsApi* (*SteamFriends_f)(void);
typedef SteamRemoteStorageApi* (*SteamRemoteStorage_f)(void);
typedef SteamScreenshotsApi* (*SteamScreenshots_f)(void);
typedef SteamUserApi* (*SteamUser_f)(void);
typedef SteamUserStatsApi* (*SteamUserStats_f)(void);
typedef SteamUtilsApi* (*SteamUtils_f)(void);
typedef SteamUGCApi* (*SteamUGC_f)(void);
typedef void (*SteamAPI_RegisterCallback_f)(SteamReceiver* receiver, int32_t callbackId);
// Takes no callback id, unlike the call-result version below, which needs both the receiver and
// the call handle. The receiver is known by its address, so it must not move or be freed while
// registered.
typedef void (*SteamAPI_UnregisterCallback_f)(SteamReceiver* receiver);
typedef void (*SteamAPI_RegisterCallResult_f)(SteamReceiver* receiver, uint64_t call);
typedef void (*SteamAPI_UnregisterCallResult_f)(SteamReceiver* receiver, uint64_t call);

#ifdef __cplusplus
}
#endif

#pragma once
// The asynchronous request list. Everything that finishes later than the
// call that started it (HTTP requests, dialogs, buffer save and load groups,
// audio, Steam and gamepad results) is an entry here. Once a step, in the
// asynchronous pass, the list is walked: each finished entry builds a result
// map, the matching "other" event is raised with the map as async_load, the
// map is destroyed and the entry freed.
//
// The list, the id counter and the walk belong to the main thread.
#include <cstdint>

#include "Platform/MemoryManager.h"
#include "Platform/Platform_AreaState.h"

class HTTP_REQ_CONTEXT;

// Builds the result map: stores its index through outMap and returns the
// event number (60 and up raise an event, lower numbers none).
using AsyncResultCallback = int (*)(HTTP_REQ_CONTEXT* entry, void* userData, int32_t* outMap);
// Releases the user data.
using AsyncFreeCallback = void (*)(HTTP_REQ_CONTEXT* entry);
// Called on every walk while the entry is active.
using AsyncStepCallback = void (*)(HTTP_REQ_CONTEXT* entry);

constexpr int32_t ASYNC_STATE_CREATED = 1;
constexpr int32_t ASYNC_STATE_IN_PROGRESS = 3;  // raises progress events
constexpr int32_t ASYNC_STATE_FINISHED = 7;     // delivered in the next walk

// The asynchronous events: "other" events from 60 up, each with the map of
// what arrived. The dialog's (63), the network's (68) and the audio
// buffers' (73, 74) are named beside their senders.
constexpr int ASYNC_EVENT_FIRST = 60;
constexpr int ASYNC_EVENT_IMAGE = 60;  // images downloaded for sprites and backgrounds
constexpr int ASYNC_EVENT_SOUND = 61;
constexpr int ASYNC_EVENT_HTTP = 62;
constexpr int ASYNC_EVENT_UNNAMED = 64;  // dispatched like its neighbours; the event list names it "<unknown>"
constexpr int ASYNC_EVENT_IAP = 66;
constexpr int ASYNC_EVENT_CLOUD = 67;
constexpr int ASYNC_EVENT_STEAM = 69;
constexpr int ASYNC_EVENT_SOCIAL = 70;
constexpr int ASYNC_EVENT_PUSH = 71;
constexpr int ASYNC_EVENT_SAVE_LOAD = 72;
constexpr int ASYNC_EVENT_SYSTEM = 75;  // gamepads found and lost

class HTTP_REQ_CONTEXT {
 public:
  static void* operator new(size_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, true); }
  static void operator delete(void* block) { MemoryManager_Free(block); }

  // Copies the URL (may be null), makes a data block of size bytes filled
  // with 0xFF (none for size 0), takes the next id and links the entry in at
  // the head of the list.
  HTTP_REQ_CONTEXT(const char* url, int32_t size, AsyncResultCallback result, AsyncFreeCallback free,
                   void* userData);
  // Frees the data block and the URL and destroys the header map.
  virtual ~HTTP_REQ_CONTEXT();

  HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
  HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

  HTTP_REQ_CONTEXT* next = nullptr;
  uint8_t active = 1;  // an inactive entry is skipped by the walk
  int32_t state = ASYNC_STATE_CREATED;
  AsyncResultCallback resultCallback = nullptr;
  AsyncFreeCallback freeCallback = nullptr;
  AsyncStepCallback stepCallback = nullptr;
  void* userData = nullptr;
  char* url = nullptr;
  int32_t id = 0;
  int32_t status = 200;
  int32_t headerMap = -1;  // a map the entry owns, or -1
  int32_t flags = 0;
  uint8_t* data = nullptr;
  int32_t capacity = 0;
  int32_t received = 0;
  int32_t expected = -1;
  // Creation order of entries; the walk leaves entries made during itself
  // for the next step.
  uint64_t serial = 0;
};

// The head of the list (newest first) and the map index that the
// async_load variable reads (-1 outside a delivery); a reset frees the list
// and gives the record back fresh.
struct AsyncList {
  HTTP_REQ_CONTEXT* requestList = nullptr;
  int32_t loadIndex = -1;
  bool operator==(const AsyncList&) const = default;
};
extern AreaState<AsyncList, "IO"> IO_Async;
inline constexpr HTTP_REQ_CONTEXT* const& Async_RequestList = IO_Async->requestList;
inline constexpr const int32_t& AsyncLoadIndex = IO_Async->loadIndex;

// The one counter of asynchronous ids, shared with every source that hands
// out ids without an entry. Kept through a restart: an old request's event
// never matches a new one.
struct AsyncIds {
  int32_t nextId = 0;
};
extern AreaState<AsyncIds, "IO"> IO_AsyncIds;
// Read anywhere; written by the list's own code and the two writers below.
inline constexpr const int32_t& Async_NextId = IO_AsyncIds->nextId;
// The next id, for a source that hands one out without an entry.
int32_t Async_TakeId();
// A delivery of another area's own (the network events) sets the map it
// raises its events with; gives back the one set before, which it restores.
int32_t Async_SetLoadIndex(int32_t map);

// Delivers a ready-made result map as the event in the next walk; the map
// (and the buffer, when one is given) is destroyed after the event.
void Async_CreateEventWithMap(int32_t map, int event);
void Async_CreateEventWithMapAndBuffer(int32_t map, int32_t buffer, int event);

// The progress map of an entry in progress ("id", "status" 1, "url",
// "contentLength", "sizeDownloaded"); returns 62.
int Async_ProgressMap(HTTP_REQ_CONTEXT* entry, void* userData, int32_t* outMap);

// A free callback for user data that is one managed block.
void Async_FreeUserData(HTTP_REQ_CONTEXT* entry);

// The walk of the asynchronous pass. Entries made while it runs (by the
// events it raises) wait for the next walk.
void Async_ProcessRequests();

// Hooks of the frame loop and the HTTP client. The dispatcher raises "other"
// event n in every instance that has it, reading the map through
// AsyncLoadIndex; the poll reaps finished HTTP workers before the walk. Null
// removes a hook.
using AsyncDispatcher = void (*)(int event);
using AsyncPoll = void (*)();
void Async_SetDispatcher(AsyncDispatcher dispatcher);
void Async_SetPoll(AsyncPoll poll);

// Deletes every entry (free callbacks first) and empties the list (end of
// the run, tests). The id counter keeps counting.
void Async_FreeAll();

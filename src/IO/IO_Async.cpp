#include "IO/IO_Async.h"

#include <cstring>

#include "Base/Base_String.h"
#include "Buffer/Buffer_Table.h"
#include "Support/Support_Data_Structures_Map.h"

HTTP_REQ_CONTEXT* Async_RequestList = nullptr;
int32_t Async_NextId = 0;
int32_t AsyncLoadIndex = -1;

int32_t Async_TakeId() { return Async_NextId++; }
int32_t Async_SetLoadIndex(int32_t map) {
  const int32_t before = AsyncLoadIndex;
  AsyncLoadIndex = map;
  return before;
}

namespace {

AsyncDispatcher g_dispatcher = nullptr;
uint64_t g_nextSerial = 1;
AsyncPoll g_poll = nullptr;

// Destroys a map without a report when its slot is already empty.
void DestroyMapQuietly(int32_t map) {
  if (map >= 0 && DsMap_Get(map)) DsMap_Destroy(map);
}

void Unlink(HTTP_REQ_CONTEXT* entry) {
  // Searched from the head: callbacks may have added entries in front of it.
  for (HTTP_REQ_CONTEXT** link = &Async_RequestList; *link; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      entry->next = nullptr;
      return;
    }
  }
}

void Dispatch(int event) {
  if (g_dispatcher) g_dispatcher(event);
}

struct AsyncEventData {
  int32_t map;
  int32_t event;
  int32_t buffer;
};

int EventResult(HTTP_REQ_CONTEXT*, void* userData, int32_t* outMap) {
  auto* d = static_cast<AsyncEventData*>(userData);
  *outMap = d->map;
  return d->event;
}

void EventFree(HTTP_REQ_CONTEXT* entry) {
  auto* d = static_cast<AsyncEventData*>(entry->userData);
  if (!d) return;
  DestroyMapQuietly(d->map);
  if (d->buffer >= 0) Buffer_Free(d->buffer);
  MemoryManager_Free(d);
  entry->userData = nullptr;
}

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url_, int32_t size, AsyncResultCallback result,
                                   AsyncFreeCallback free, void* userData_)
    : resultCallback(result), freeCallback(free), userData(userData_) {
  url = String_Duplicate(url_);
  if (size > 0) {
    data = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(size)));
    std::memset(data, 0xFF, static_cast<size_t>(size));
    capacity = size;
  }
  id = Async_NextId++;
  serial = g_nextSerial++;
  next = Async_RequestList;
  Async_RequestList = this;
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
  MemoryManager_Free(data);
  MemoryManager_Free(url);
  DestroyMapQuietly(headerMap);
}

void Async_CreateEventWithMapAndBuffer(int32_t map, int32_t buffer, int event) {
  auto* d = static_cast<AsyncEventData*>(MEM_ALLOC(sizeof(AsyncEventData)));
  *d = AsyncEventData{map, event, buffer};
  auto* entry = new HTTP_REQ_CONTEXT(nullptr, 0, EventResult, EventFree, d);
  entry->state = ASYNC_STATE_FINISHED;
}

void Async_CreateEventWithMap(int32_t map, int event) { Async_CreateEventWithMapAndBuffer(map, -1, event); }

int Async_ProgressMap(HTTP_REQ_CONTEXT* entry, void*, int32_t* outMap) {
  *outMap = DsMap_CreateWithValues(5, "id", static_cast<double>(entry->id), static_cast<const char*>(nullptr),
                                   "status", 1.0, static_cast<const char*>(nullptr), "url", 0.0,
                                   static_cast<const char*>(entry->url ? entry->url : ""), "contentLength",
                                   static_cast<double>(entry->expected), static_cast<const char*>(nullptr),
                                   "sizeDownloaded", static_cast<double>(entry->received),
                                   static_cast<const char*>(nullptr));
  return ASYNC_EVENT_HTTP;
}

void Async_FreeUserData(HTTP_REQ_CONTEXT* entry) {
  MemoryManager_Free(entry->userData);
  entry->userData = nullptr;
}

void Async_ProcessRequests() {
  if (g_poll) g_poll();
  // An event handler that starts a new request (a retry on failure, say)
  // would otherwise have it performed and delivered within this same walk,
  // again and again.
  const uint64_t limit = g_nextSerial;
  HTTP_REQ_CONTEXT* entry = Async_RequestList;
  while (entry) {
    if (!entry->active || entry->serial >= limit) {
      entry = entry->next;
      continue;
    }
    if (entry->stepCallback) entry->stepCallback(entry);
    if (entry->state == ASYNC_STATE_IN_PROGRESS && entry->resultCallback) {
      AsyncLoadIndex = -1;
      int32_t map = -1;
      int event = Async_ProgressMap(entry, entry->userData, &map);
      AsyncLoadIndex = map;
      Dispatch(event);
      DestroyMapQuietly(map);
      AsyncLoadIndex = -1;
    } else if (entry->state == ASYNC_STATE_FINISHED) {
      Unlink(entry);
      AsyncLoadIndex = -1;
      int event = -1;
      if (entry->resultCallback) event = entry->resultCallback(entry, entry->userData, &AsyncLoadIndex);
      if (event >= ASYNC_EVENT_FIRST) Dispatch(event);
      DestroyMapQuietly(AsyncLoadIndex);
      AsyncLoadIndex = -1;
      if (entry->freeCallback) entry->freeCallback(entry);
      delete entry;
      entry = Async_RequestList;  // start again from the head
      continue;
    }
    entry = entry->next;
  }
}

void Async_SetDispatcher(AsyncDispatcher dispatcher) { g_dispatcher = dispatcher; }
void Async_SetPoll(AsyncPoll poll) { g_poll = poll; }

void Async_FreeAll() {
  while (HTTP_REQ_CONTEXT* entry = Async_RequestList) {
    Async_RequestList = entry->next;
    if (entry->freeCallback) entry->freeCallback(entry);
    delete entry;
  }
}

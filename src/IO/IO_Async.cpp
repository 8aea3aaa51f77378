/*
 * Holds asynchronous requests in one list and delivers the finished ones as events. Constructing
 * an entry links it in at the head; Async_ProcessRequests steps it and, once it is finished, takes
 * it off the list, has its callback supply a map, raises the event with that map as the load
 * index, then deletes map and entry. Ready-made maps travel the same way, as entries that start
 * out finished. Ids and serials are counted outside the list's record, so Async_FreeAll does not
 * restart them.
 */
#include "IO/IO_Async.h"

#include <cstring>

#include "Base/Base_String.h"
#include "Buffer/Buffer_Table.h"
#include "Support/Support_Data_Structures_Map.h"

AreaState<AsyncList, "IO"> IO_Async;
AreaState<AsyncIds, "IO"> IO_AsyncIds;

namespace {
AsyncList& list = VX_OWN(IO_Async);
AsyncIds& ids = VX_OWN(IO_AsyncIds);
// The hooks the areas above install at start-up and the entries' creation
// count outlive a restart.
struct Kept {
  AsyncDispatcher dispatcher = nullptr;
  uint64_t nextSerial = 1;
  AsyncPoll poll = nullptr;
};
Kept kept;
}  // namespace

int32_t Async_TakeId() { return ids.nextId++; }
int32_t Async_SetLoadIndex(int32_t map) {
  const int32_t before = list.loadIndex;
  list.loadIndex = map;
  return before;
}

namespace {

// Destroys a map without a report when its slot is already empty.
void DestroyMapQuietly(int32_t map) {
  if (map >= 0 && DsMap_Get(map)) DsMap_Destroy(map);
}

void Unlink(HTTP_REQ_CONTEXT* entry) {
  // Searched from the head: callbacks may have added entries in front of it.
  for (HTTP_REQ_CONTEXT** link = &list.requestList; *link; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      entry->next = nullptr;
      return;
    }
  }
}

void Dispatch(int event) {
  if (kept.dispatcher) kept.dispatcher(event);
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
  // After a delivery the walk has already destroyed this map and the call does nothing; it matters
  // when Async_FreeAll deletes an entry that was not delivered.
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
  id = ids.nextId++;
  serial = kept.nextSerial++;
  next = list.requestList;
  list.requestList = this;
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
  // Runs before the limit is taken, so entries the poll itself creates still belong to this walk.
  if (kept.poll) kept.poll();
  // An event handler that starts a new request (a retry on failure, say)
  // would otherwise have it performed and delivered within this same walk,
  // again and again.
  const uint64_t limit = kept.nextSerial;
  // With nextSerial at 5 here, serials 1 to 4 are handled now, while an entry made by a handler
  // gets 5 and is passed over.
  HTTP_REQ_CONTEXT* entry = list.requestList;
  while (entry) {
    if (!entry->active || entry->serial >= limit) {
      entry = entry->next;
      continue;
    }
    if (entry->stepCallback) entry->stepCallback(entry);
    if (entry->state == ASYNC_STATE_IN_PROGRESS && entry->resultCallback) {
      list.loadIndex = -1;
      int32_t map = -1;
      // The entry's own result callback is not called here, it only has to be present. A local
      // keeps the map, so it is destroyed whatever the load index holds after the event.
      int event = Async_ProgressMap(entry, entry->userData, &map);
      list.loadIndex = map;
      Dispatch(event);
      DestroyMapQuietly(map);
      list.loadIndex = -1;
    } else if (entry->state == ASYNC_STATE_FINISHED) {
      // Off the list before the event runs, so a handler that calls Async_FreeAll cannot delete
      // this entry a second time.
      Unlink(entry);
      list.loadIndex = -1;
      int event = -1;
      // The callback stores its map straight into the load index, ready for the handlers. An event
      // below 60 is not raised, but the map is still destroyed.
      if (entry->resultCallback) event = entry->resultCallback(entry, entry->userData, &list.loadIndex);
      if (event >= ASYNC_EVENT_FIRST) Dispatch(event);
      DestroyMapQuietly(list.loadIndex);
      list.loadIndex = -1;
      if (entry->freeCallback) entry->freeCallback(entry);
      delete entry;
      // Handlers and free callbacks may have changed the list, so a next pointer saved earlier
      // could be stale. Unfinished entries nearer the head are stepped again, so a step callback
      // must bear several calls in one walk.
      entry = list.requestList;  // start again from the head
      continue;
    }
    entry = entry->next;
  }
}

void Async_SetDispatcher(AsyncDispatcher dispatcher) { kept.dispatcher = dispatcher; }
void Async_SetPoll(AsyncPoll poll) { kept.poll = poll; }

void Async_FreeAll() {
  while (HTTP_REQ_CONTEXT* entry = list.requestList) {
    // Unlinked before its free callback runs, and the head is read afresh each round, so entries a
    // callback adds are freed too.
    list.requestList = entry->next;
    if (entry->freeCallback) entry->freeCallback(entry);
    delete entry;
  }
  list = {};
}

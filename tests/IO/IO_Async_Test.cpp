// The walk of the asynchronous request list, driven directly as the frame
// loop's asynchronous pass will drive it.
#include "IO/IO_Async.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// What the dispatcher saw: the event and the map's contents at that moment.
struct Delivery {
  int event;
  // AsyncLoadIndex as it was during the event. Tests use it afterwards to check that this very map
  // has been destroyed.
  int32_t map;
  std::map<std::string, std::string> values;
};
std::vector<Delivery> g_deliveries;
// Called by Record after the delivery is stored, so a hook already counts its own event in
// g_deliveries. It is a plain function pointer: hooks cannot capture and reach test data through
// statics or globals.
void (*g_onDispatch)() = nullptr;

// Numbers lose their fraction, so an id of 7.0 compares as "7". A string value without text gives
// an empty string.
std::string ValueText(const ScriptValue& v) {
  if (v.Kind() == VALUE_STRING) return v.str ? v.str : "";
  return std::to_string(static_cast<long long>(v.real));
}

// Copies the map's contents as text, because the walk destroys the map once the event returns and
// tests look at it only later.
void Record(int event) {
  Delivery d{event, AsyncLoadIndex, {}};
  if (CDS_Map* m = DsMap_Get(AsyncLoadIndex)) {
    for (DsMapNode* n = m->FirstNode(); n; n = m->NextNode(n)) d.values[n->entry.key.str] = ValueText(n->entry.value);
  }
  g_deliveries.push_back(d);
  if (g_onDispatch) g_onDispatch();
}

class AsyncWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deliveries.clear();
    g_onDispatch = nullptr;
    Async_SetDispatcher(Record);
  }
  // Entries go first, while the maps and buffers they own still exist in their tables. The list,
  // the dispatcher and both tables are global, so leftovers would reach the next test.
  void TearDown() override {
    Async_FreeAll();
    Async_SetDispatcher(nullptr);
    Buffer_FreeAll();
    DsMap_FreeAll();
  }
  static int32_t MapWithId(double id) {
    return DsMap_CreateWithValues(1, "id", id, static_cast<const char*>(nullptr));
  }
};

TEST_F(AsyncWalk, ReadyMadeResultArrivesInTheNextWalkAndItsMapIsGoneAfter) {
  int32_t map = MapWithId(7);
  Async_CreateEventWithMap(map, 75);
  EXPECT_TRUE(g_deliveries.empty());  // nothing until the walk
  Async_ProcessRequests();
  ASSERT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(g_deliveries[0].event, 75);
  EXPECT_EQ(g_deliveries[0].map, map);  // async_load during the event
  EXPECT_EQ(g_deliveries[0].values["id"], "7");
  EXPECT_EQ(AsyncLoadIndex, -1);
  EXPECT_EQ(DsMap_Get(map), nullptr);
  EXPECT_EQ(Async_RequestList, nullptr);
  Async_ProcessRequests();
  EXPECT_EQ(g_deliveries.size(), 1u);
}

TEST_F(AsyncWalk, NumbersBelow60RaiseNothingButFreeTheEntry) {
  int32_t map = MapWithId(1);
  // 59 is the last number below the limit. The entry still owns its map, so dropping the event
  // must not leave the map behind.
  Async_CreateEventWithMap(map, 59);
  Async_ProcessRequests();
  EXPECT_TRUE(g_deliveries.empty());
  EXPECT_EQ(Async_RequestList, nullptr);
  EXPECT_EQ(DsMap_Get(map), nullptr);
}

TEST_F(AsyncWalk, FinishedEntriesAreDeliveredNewestFirst) {
  Async_CreateEventWithMap(MapWithId(1), 63);
  Async_CreateEventWithMap(MapWithId(2), 63);
  // The constructor itself links the entry into the list, at the front. This one sits between
  // finished entries, so the walk has to unlink on both sides of it.
  auto* waiting = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);  // never finishes
  Async_CreateEventWithMap(MapWithId(3), 63);
  Async_ProcessRequests();
  ASSERT_EQ(g_deliveries.size(), 3u);
  EXPECT_EQ(g_deliveries[0].values["id"], "3");
  EXPECT_EQ(g_deliveries[1].values["id"], "2");
  EXPECT_EQ(g_deliveries[2].values["id"], "1");
  EXPECT_EQ(Async_RequestList, waiting);
  // With id 3 gone from before it and ids 2 and 1 from behind it, the waiting entry is the whole
  // list.
  EXPECT_EQ(waiting->next, nullptr);
}

TEST_F(AsyncWalk, IdsComeFromOneCounter) {
  const int32_t first = Async_NextId;
  auto* a = new HTTP_REQ_CONTEXT("http://a", 4, nullptr, nullptr, nullptr);
  Async_CreateEventWithMap(MapWithId(0), 70);
  int32_t taken = Async_TakeId();  // a source that takes an id without an entry
  auto* b = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(a->id, first);
  // The ready-made event also used up an id. As newest entries stand first, b heads the list and
  // the event's entry is next after it.
  EXPECT_EQ(Async_RequestList->next->id, first + 1);
  EXPECT_EQ(taken, first + 2);
  EXPECT_EQ(b->id, first + 3);
  // A fresh entry: state 1, status 200, no header map, data filled with 0xFF.
  EXPECT_EQ(a->state, ASYNC_STATE_CREATED);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(a->headerMap, -1);
  EXPECT_EQ(a->expected, -1);
  // An assertion that stops the test, as the next line reads the fourth byte of the block.
  ASSERT_EQ(a->capacity, 4);
  EXPECT_EQ(a->data[3], 0xFF);
  EXPECT_STREQ(a->url, "http://a");
  EXPECT_EQ(b->data, nullptr);
}

TEST_F(AsyncWalk, ProgressEventsWhileInProgressAndSkippedInactiveEntries) {
  // A result callback hands its map out through the pointer and returns the event number. Its id
  // of 99 differs from the entry's own, so the checks below can tell a progress map from this one.
  auto result = [](HTTP_REQ_CONTEXT*, void*, int32_t* out) {
    *out = MapWithId(99);
    return 62;
  };
  auto* entry = new HTTP_REQ_CONTEXT("http://host/file", 0, result, nullptr, nullptr);
  entry->state = ASYNC_STATE_IN_PROGRESS;
  entry->expected = 1000;
  entry->received = 250;
  auto* inactive = new HTTP_REQ_CONTEXT(nullptr, 0, result, nullptr, nullptr);
  // Finished but inactive: the walk must neither deliver nor free it, which leaves the pointer
  // valid for the second half of the test.
  inactive->active = 0;
  inactive->state = ASYNC_STATE_FINISHED;
  Async_ProcessRequests();
  ASSERT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(g_deliveries[0].event, 62);
  EXPECT_EQ(g_deliveries[0].values["id"], std::to_string(entry->id));
  EXPECT_EQ(g_deliveries[0].values["status"], "1");
  EXPECT_EQ(g_deliveries[0].values["url"], "http://host/file");
  EXPECT_EQ(g_deliveries[0].values["contentLength"], "1000");
  EXPECT_EQ(g_deliveries[0].values["sizeDownloaded"], "250");
  EXPECT_EQ(DsMap_Get(g_deliveries[0].map), nullptr);
  EXPECT_EQ(AsyncLoadIndex, -1);
  // Both stay on the list; the finished one is delivered once it is made
  // active again.
  inactive->active = 1;
  entry->state = ASYNC_STATE_FINISHED;
  g_deliveries.clear();
  Async_ProcessRequests();
  // Two deliveries: the entry that only reported progress before, and the one passed over until
  // now. Both leave the list.
  EXPECT_EQ(g_deliveries.size(), 2u);
  EXPECT_EQ(Async_RequestList, nullptr);
}

TEST_F(AsyncWalk, StepCallbacksFinishEntriesAndOwnedMapsGoWithThem) {
  static int steps;
  // The static is needed by the captureless step callback and keeps its value when the test is
  // repeated in one process, hence the reset.
  steps = 0;
  auto result = [](HTTP_REQ_CONTEXT*, void*, int32_t* out) {
    *out = MapWithId(5);
    return 72;
  };
  auto* entry = new HTTP_REQ_CONTEXT(nullptr, 0, result, nullptr, nullptr);
  entry->headerMap = MapWithId(6);
  // Kept apart because the entry is freed on delivery and its field can't be read after that.
  const int32_t headers = entry->headerMap;
  // The first walk makes steps 1 and delivers nothing. The second makes it 2, and the entry is
  // delivered in that same walk, so the step runs before the check for finished entries.
  entry->stepCallback = [](HTTP_REQ_CONTEXT* e) {
    if (++steps == 2) e->state = ASYNC_STATE_FINISHED;
  };
  Async_ProcessRequests();
  EXPECT_TRUE(g_deliveries.empty());
  Async_ProcessRequests();
  ASSERT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(g_deliveries[0].event, 72);
  EXPECT_EQ(DsMap_Get(headers), nullptr);
}

TEST_F(AsyncWalk, RequestsMadeByAnEventWaitForTheNextWalk) {
  // A handler that answers every event with a new ready-made event must not
  // keep one walk going for ever.
  g_onDispatch = [] { Async_CreateEventWithMap(MapWithId(static_cast<double>(g_deliveries.size())), 63); };
  Async_CreateEventWithMap(MapWithId(0), 63);
  Async_ProcessRequests();
  EXPECT_EQ(g_deliveries.size(), 1u);
  Async_ProcessRequests();
  EXPECT_EQ(g_deliveries.size(), 2u);
  g_onDispatch = nullptr;
}

TEST_F(AsyncWalk, ResultWithABufferFreesTheBufferAfterTheEvent) {
  int buffer = Buffer_Create(8, BUFFER_FIXED, 1);
  static int seenBuffer;
  seenBuffer = buffer;
  // The buffer must still exist while the event runs, since that is the handler's chance to read
  // it; it is gone only after the walk.
  g_onDispatch = [] { EXPECT_NE(Buffer_Get(seenBuffer), nullptr); };
  Async_CreateEventWithMapAndBuffer(MapWithId(1), buffer, 73);
  Async_ProcessRequests();
  EXPECT_EQ(g_deliveries.size(), 1u);
  EXPECT_EQ(Buffer_Get(buffer), nullptr);
  g_onDispatch = nullptr;
}

TEST_F(AsyncWalk, ThePollRunsFirst) {
  static HTTP_REQ_CONTEXT* polled;
  polled = new HTTP_REQ_CONTEXT(nullptr, 0, [](HTTP_REQ_CONTEXT*, void*, int32_t* out) {
    *out = MapWithId(4);
    return 62;
  }, nullptr, nullptr);
  // The entry becomes finished only inside the poll. One walk is enough to deliver it only if the
  // poll comes before the list is examined.
  Async_SetPoll([] { polled->state = ASYNC_STATE_FINISHED; });
  Async_ProcessRequests();
  // The poll is cleared here, as tear-down leaves it alone and polled points to an entry that the
  // walk has freed.
  Async_SetPoll(nullptr);
  EXPECT_EQ(g_deliveries.size(), 1u);
}

}  // namespace

/*
 * Runs purchase requests against a store one at a time and turns the store's answers into script
 * events. A request is executed, queued or dropped by the current state, and executing it moves
 * the state on until an answer arrives. Answers are only queued when posted; IAP_ProcessEvents
 * later takes them, updates the state and tables, and raises the event for each. Each answer that
 * makes the store ready also starts the oldest deferred request.
 */
#include "IAP/IAP_Main.h"

#include <deque>
#include <memory>

#include "IAP/IAP_Internal.h"
#include "Platform/Console.h"
#include "Platform/Platform_Mutex.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Variable/Variable_Builtin.h"

namespace {

constexpr int kPurchaseEvent = 66;

// The store layer of this platform: activation fails at once, the rest do
// nothing.
const IAPStore kPlatformStore = {
    [] { IAP_PostActivationResult(-1); }, [](const std::string&, const std::string&, int32_t) {},
    [](const std::string&) {}, [](const std::string&) {}, [] {}};

struct State {
  int32_t state = -2;
  std::deque<IAPRequest> deferred;
  const IAPStore* store = &kPlatformStore;
};
State s;
// The posted events stay apart from s: the store layer may post from any
// thread, so they are emptied under their lock, never assigned afresh. The
// dispatcher is wiring, filled at start-up.
struct Kept {
  std::deque<IAPPostedEvent> events;
  std::unique_ptr<Mutex> eventLock;
  void (*dispatch)(int) = nullptr;
};
Kept kept;

void Post(IAPPostedEvent event) {
  IAP_EnsureLock();
  kept.eventLock->Lock();
  kept.events.push_back(std::move(event));
  kept.eventLock->Unlock();
}

void ReadyStep() {
  // Executing a deferred request makes the state busy again, so one answer releases one request.
  // With two waiting, the first runs now and the second stays queued until the first is answered.
  s.state = 1;
  if (s.deferred.empty()) return;
  IAPRequest request = std::move(s.deferred.front());
  s.deferred.pop_front();
  rel_csol.Output("BILLING: Executing deferred request=%d\n", request.type);
  IAP_ExecuteRequest(request);
}

// Writes the keys the scripts see and moves the state.
void HandleEvent(const IAPPostedEvent& event, int32_t map) {
  switch (event.type) {
    case 0:
      if (event.status != 0) {
        // Deferred requests stay queued through a failed activation; a later successful one starts
        // them.
        s.state = -1;
        return;
      }
      ReadyStep();
      return;
    case 1:
      IAP_HandleProductData(event.json, map);
      // Product data arriving during activation must not mark the store ready; the activation
      // result decides that.
      if (s.state != 0) ReadyStep();
      return;
    case 2:
      IAP_HandlePurchase(event.json, map);
      // A restore may deliver several purchases, so state 3 lasts until the restore finished
      // answer, type 4.
      if (s.state != 0 && s.state != 3) ReadyStep();
      return;
    case 3:
      IAP_HandleConsumeResult(event.json, map);
      ReadyStep();
      return;
    case 4: ReadyStep(); return;
    default: return;
  }
}

}  // namespace

void IAP_EnsureLock() {
  if (!kept.eventLock) kept.eventLock = std::make_unique<Mutex>("comsiapevents");
}

int32_t IAP_StoreState() { return s.state; }

void IAP_ExecuteRequest(const IAPRequest& request) {
  switch (request.type) {
    case 0: s.state = 0; s.store->activate(); break;
    case 1: s.state = 2; s.store->purchase(request.product, request.payload, request.purchaseIndex); break;
    case 2: s.state = 2; s.store->consume(request.product); break;
    case 3: s.state = 2; s.store->queryProduct(request.product); break;
    case 4: s.state = 3; s.store->restore(); break;
    // An unknown type reaches no store operation, so no answer would come; the state goes straight
    // back to ready.
    default: s.state = 1; break;
  }
}

void IAP_DispatchRequest(IAPRequest request, bool activation) {
  switch (s.state) {
    case -2:
    case -1:
      // Activation is the one request let through here, since it is what can bring the store out
      // of these states.
      if (activation) return IAP_ExecuteRequest(request);
      rel_csol.Output("BILLING: Request ignored; Store is not available\n");
      return;
    case 0:
    case 2:
      rel_csol.Output("BILLING: Request deferred, store isn't available right now\n");
      s.deferred.push_back(std::move(request));
      return;
    case 1:
      if (activation) {
        rel_csol.Output("BILLING: Activate request ignored; Store has already loaded\n");
        return;
      }
      return IAP_ExecuteRequest(request);
    default: return;  // restoring: dropped without a message
  }
}

void IAP_SetStore(const IAPStore* store) { s.store = store ? store : &kPlatformStore; }

void IAP_PostActivationResult(int32_t status) { Post({0, status, {}}); }
// Null text becomes an empty string, as a std::string cannot be built from a null pointer.
void IAP_PostProductData(const char* json) { Post({1, 0, json ? json : ""}); }
void IAP_PostPurchase(const char* json) { Post({2, 0, json ? json : ""}); }
void IAP_PostConsumeResult(const char* json) { Post({3, 0, json ? json : ""}); }
void IAP_PostRestoreFinished() { Post({4, 0, {}}); }

void IAP_SetEventDispatcher(void (*dispatch)(int)) { kept.dispatch = dispatch; }

void IAP_ProcessEvents() {
  std::deque<IAPPostedEvent> taken;
  if (kept.eventLock) {
    kept.eventLock->Lock();
    // Taking the whole queue at once keeps the lock short and leaves it free while events are
    // handled. An answer posted by a handler, such as from a deferred request started here, waits
    // for the next call.
    taken.swap(kept.events);
    kept.eventLock->Unlock();
  }
  for (const IAPPostedEvent& event : taken) {
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "type", event.type);
    if (event.type == 0) DsMap_AddReal(map, "status", event.status);
    HandleEvent(event, map);
    // Set once the map holds all its keys and before the event is raised, so scripts read the
    // finished record. The map lives only until the dispatch returns.
    IAP_SetDataIndex(map);
    if (kept.dispatch) kept.dispatch(kPurchaseEvent);
    DsMap_Destroy(map);
  }
}

void IAP_ResetForTests() {
  // Also puts this platform's store back, so a test must install its own again. The dispatcher and
  // the lock are kept.
  s = {};
  if (kept.eventLock) kept.eventLock->Lock();
  kept.events.clear();
  if (kept.eventLock) kept.eventLock->Unlock();
  IAP_ResetTables();
  IAP_SetDataIndex(-1);
}

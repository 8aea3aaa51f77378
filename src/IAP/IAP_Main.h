#pragma once
// The in-app purchase interface: products and purchases sold through a
// platform store, a store state deciding whether a request runs now, waits
// or is dropped, and the store's answers delivered as asynchronous event 66
// (the map read through iap_data).
//
// No store is available on this platform: activation answers at once with
// a failure, and every later request is dropped. A store of another kind
// (the tests' own) is installed with IAP_SetStore and posts its answers.
#include <cstdint>
#include <string>

// The first action of each step's asynchronous pass: handles every event
// the store posted, raising event 66 for each.
void IAP_ProcessEvents();

// Raises "other" event n in every instance that has it (the frame loop's
// event dispatch). Null: events are handled but raised nowhere.
void IAP_SetEventDispatcher(void (*dispatch)(int event));

// The store layer: the five operations a request reaches. Each answers
// later, by posting.
struct IAPStore {
  void (*activate)();
  void (*purchase)(const std::string& product, const std::string& payload, int32_t purchaseIndex);
  void (*consume)(const std::string& product);
  void (*queryProduct)(const std::string& product);
  void (*restore)();
};
// Installs a store (null: this platform's, which fails activation at once).
void IAP_SetStore(const IAPStore* store);

// The store's answers, handled at the next asynchronous pass; safe from any
// thread. An activation result (0 success, else failure); product data, a
// purchase and a consume result, each a JSON record (members matched in any
// letter case): product {"productId", "title", "description", "price",
// "type"}, purchase {"orderId", "productId", "purchaseToken",
// "developerPayload", "receipt", "purchaseState", "response",
// "purchaseTime", "purchaseIndex"}, consume {"productId", "token",
// "consumed"}; the end of a restore.
void IAP_PostActivationResult(int32_t status);
void IAP_PostProductData(const char* json);
void IAP_PostPurchase(const char* json);
void IAP_PostConsumeResult(const char* json);
void IAP_PostRestoreFinished();

// The store state: -2 not activated, -1 unavailable, 0 activating, 1 ready,
// 2 busy, 3 restoring.
int32_t IAP_StoreState();

// Tests: forget products, purchases, queues and the state.
void IAP_ResetForTests();

#pragma once
// Shared between the purchase interface's state machine and its built-ins.
#include <cstdint>
#include <string>

// A request waiting for, or handed to, the store.
struct IAPRequest {
  int32_t type = 0;  // 0 activate, 1 purchase, 2 consume, 3 product details, 4 restore
  std::string product;
  std::string payload;
  int32_t purchaseIndex = -1;
};

// An answer posted by the store layer: 0 activation result, 4 restore
// finished (the only kinds this platform's store can post).
struct IAPPostedEvent {
  int32_t type = 0;
  int32_t status = 0;
};

// Runs the request now, waits it or drops it, by the store state.
void IAP_DispatchRequest(IAPRequest request, bool activation);
void IAP_ExecuteRequest(const IAPRequest& request);
void IAP_EnsureLock();
void IAP_ResetTables();

#pragma once
// Shared between the purchase interface's state machine and its built-ins.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A request waiting for, or handed to, the store.
struct IAPRequest {
  int32_t type = 0;  // 0 activate, 1 purchase, 2 consume, 3 product details, 4 restore
  std::string product;
  std::string payload;
  int32_t purchaseIndex = -1;
};

// An answer posted by the store layer: 0 activation result (status), 1
// product data, 2 purchase, 3 consume result (each with its JSON record),
// 4 restore finished.
struct IAPPostedEvent {
  int32_t type = 0;
  int32_t status = 0;
  std::string json;
};

using IAPText = std::optional<std::string>;

struct IAPProduct {
  IAPText id, title, description, price, type;
  bool verified = false;
};

struct IAPPurchase {
  IAPText order, product, receipt, token, payload;
  int32_t response = 0;
  int32_t time = 0;
  int32_t state = -2;  // 0 purchased
};

// The tables: products only grow; a purchase slot is null once emptied.
std::vector<IAPProduct>& IAP_Products();
std::vector<std::unique_ptr<IAPPurchase>>& IAP_Purchases();
// The slot a new purchase takes: the first empty one, else one appended.
size_t IAP_NewPurchaseSlot();

// The readers of the records the store posts (IAP_Records.cpp): each
// updates the tables and writes the keys the scripts see into the map. The
// purchase reader gives the slot it names.
void IAP_HandleProductData(const std::string& json, int32_t map);
int32_t IAP_HandlePurchase(const std::string& json, int32_t map);
void IAP_HandleConsumeResult(const std::string& json, int32_t map);

// Runs the request now, waits it or drops it, by the store state.
void IAP_DispatchRequest(IAPRequest request, bool activation);
void IAP_ExecuteRequest(const IAPRequest& request);
void IAP_EnsureLock();
void IAP_ResetTables();

// The product and purchase tables: products only grow; a purchase slot is
// null once emptied.
#include <memory>
#include <vector>

#include "IAP/IAP_Internal.h"

namespace {

std::vector<IAPProduct> g_products;
std::vector<std::unique_ptr<IAPPurchase>> g_purchases;  // null: an emptied slot

}  // namespace

std::vector<IAPProduct>& IAP_Products() { return g_products; }
std::vector<std::unique_ptr<IAPPurchase>>& IAP_Purchases() { return g_purchases; }

size_t IAP_NewPurchaseSlot() {
  size_t slot = 0;
  while (slot < g_purchases.size() && g_purchases[slot]) ++slot;
  if (slot == g_purchases.size()) g_purchases.emplace_back();
  return slot;
}

void IAP_ResetTables() {
  g_products.clear();
  g_purchases.clear();
}

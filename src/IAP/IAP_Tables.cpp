// The product and purchase tables: products only grow; a purchase slot is
// null once emptied.
#include <memory>
#include <vector>

#include "IAP/IAP_Internal.h"

namespace {

struct State {
  std::vector<IAPProduct> products;
  std::vector<std::unique_ptr<IAPPurchase>> purchases;  // null: an emptied slot
};
State s;

}  // namespace

std::vector<IAPProduct>& IAP_Products() { return s.products; }
std::vector<std::unique_ptr<IAPPurchase>>& IAP_Purchases() { return s.purchases; }

size_t IAP_NewPurchaseSlot() {
  size_t slot = 0;
  while (slot < s.purchases.size() && s.purchases[slot]) ++slot;
  if (slot == s.purchases.size()) s.purchases.emplace_back();
  return slot;
}

void IAP_ResetTables() {
  s = {};
}

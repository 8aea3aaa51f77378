// The store's answers that carry a JSON record: product data, a purchase
// and a consume result, read into the product and purchase tables, with the
// keys the scripts see written into the event's map.
#include <json-c/json.h>
#include <strings.h>

#include <cmath>
#include <memory>
#include <string>

#include "IAP/IAP_Internal.h"
#include "Platform/Console.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// A parsed record, released with the object.
class Record {
 public:
  explicit Record(const std::string& json) : m_object(json_tokener_parse(json.c_str())) {}
  ~Record() {
    if (m_object) json_object_put(m_object);
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  // A member by name, any letter case; null when absent or not an object.
  json_object* Member(const char* name) const {
    if (!m_object || !json_object_is_type(m_object, json_type_object)) return nullptr;
    json_object_object_foreach(m_object, key, value) {
      if (strcasecmp(key, name) == 0) return value;
    }
    return nullptr;
  }
  // A member's text: strings only, or any value in its text form.
  IAPText Text(const char* name, bool stringsOnly) const {
    json_object* v = Member(name);
    if (!v || (stringsOnly && !json_object_is_type(v, json_type_string))) return std::nullopt;
    if (json_object_is_type(v, json_type_null)) return std::nullopt;
    return std::string(json_object_get_string(v));
  }
  int32_t Int(const char* name, int32_t absent) const {
    json_object* v = Member(name);
    return v ? json_object_get_int(v) : absent;
  }
  double Real(const char* name) const {
    json_object* v = Member(name);
    return v ? json_object_get_double(v) : 0;
  }

 private:
  json_object* m_object;
};

void TextOrZero(int32_t map, const char* key, const IAPText& text) {
  if (text)
    DsMap_AddString(map, key, text->c_str());
  else
    DsMap_AddReal(map, key, 0);
}

bool SameNoCase(const IAPText& a, const IAPText& b) { return a && b && strcasecmp(a->c_str(), b->c_str()) == 0; }

// The slot a purchase record answers: the slot it names when that holds the
// same product, else the slot of its order, else a purchased slot of the
// product, else a new one.
size_t PurchaseSlot(const IAPPurchase& record, int32_t named) {
  auto& slots = IAP_Purchases();
  if (named >= 0 && size_t(named) < slots.size() && slots[size_t(named)] &&
      SameNoCase(slots[size_t(named)]->product, record.product))
    return size_t(named);
  if (record.order)
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i] && slots[i]->order == record.order) return i;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] && slots[i]->product == record.product && slots[i]->state == 0) return i;
  return IAP_NewPurchaseSlot();
}

}  // namespace

void IAP_HandleProductData(const std::string& json, int32_t map) {
  const Record r(json);
  IAPProduct read;
  read.id = r.Text("productId", true);
  read.title = r.Text("title", true);
  read.description = r.Text("description", true);
  read.price = r.Text("price", true);
  read.type = r.Text("type", true);
  int32_t index = -1;
  if (read.id) {
    auto& products = IAP_Products();
    size_t i = 0;
    while (i < products.size() && products[i].id != read.id) ++i;
    if (i == products.size()) products.emplace_back();
    read.verified = true;
    products[i] = read;
    index = int32_t(i);
  }
  TextOrZero(map, "product", read.id);
  DsMap_AddReal(map, "index", index);
}

int32_t IAP_HandlePurchase(const std::string& json, int32_t map) {
  const Record r(json);
  IAPPurchase read;
  read.order = r.Text("orderId", false);
  read.product = r.Text("productId", false);
  read.token = r.Text("purchaseToken", false);
  read.payload = r.Text("developerPayload", false);
  read.receipt = r.Text("receipt", false);
  read.state = r.Int("purchaseState", 0);
  read.response = r.Int("response", 0);
  read.time = int32_t(std::trunc(r.Real("purchaseTime")));
  int32_t index = r.Int("purchaseIndex", -1);
  if (read.product) {
    const size_t slot = PurchaseSlot(read, index);
    IAP_Purchases()[slot] = std::make_unique<IAPPurchase>(read);
    index = int32_t(slot);
  }
  DsMap_AddReal(map, "index", index);
  DsMap_AddReal(map, "response", read.response);
  return index;
}

void IAP_HandleConsumeResult(const std::string& json, int32_t map) {
  const Record r(json);
  const IAPText product = r.Text("productId", false), token = r.Text("token", false);
  const IAPText consumedText = r.Text("consumed", false);
  const bool consumed = consumedText && strcasecmp(consumedText->c_str(), "true") == 0;
  if (product && consumed) {
    rel_csol.Output("BILLING(R): Product %s has been consumed\n", product->c_str());
    auto& slots = IAP_Purchases();
    for (size_t i = 0; token && i < slots.size(); ++i) {
      if (!slots[i] || !slots[i]->product || slots[i]->token != token) continue;
      rel_csol.Output("BILLING(R): Invalidating purchase %d\n", int(i));
      slots[i].reset();
    }
  }
  TextOrZero(map, "product", product);
  DsMap_AddReal(map, "consumed", consumed ? 1 : 0);
}

// The "iap_" built-ins over the product and purchase tables.
#include "Function/Function_IAP.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Support/Support_Json.h"
#include "IAP/IAP_Internal.h"
#include "IAP/IAP_Main.h"
#include "Platform/Console.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

using Text = IAPText;

// Demands the exact count. On a mismatch it reports the error and the caller returns at once,
// leaving its result as it was.
bool CountIs(int argc, int want) {
  if (argc == want) return true;
  Code_Error_Report("Illegal argument count", false);
  return false;
}

// Reads the real without looking at the kind, so callers must check for VALUE_REAL first.
int32_t RoundArg(const ScriptValue& v) { return static_cast<int32_t>(DS_RoundToInt(v.real)); }

// A product by number (a real, rounded) or by id (a string, first match).
int32_t FindProduct(const ScriptValue& arg) {
  if (arg.Kind() == VALUE_REAL) {
    const int32_t i = RoundArg(arg);
    // Valid numbers run from 0 to size - 1: with three products, 2 is accepted and 3 gives -1.
    return i >= 0 && i < static_cast<int32_t>(IAP_Products().size()) ? i : -1;
  }
  if (arg.Kind() != VALUE_STRING || !arg.str) return -1;
  for (size_t i = 0; i < IAP_Products().size(); ++i)
    if (IAP_Products()[i].id && *IAP_Products()[i].id == arg.str) return static_cast<int32_t>(i);
  return -1;
}

// Finds a purchase by slot number or by its order text, not by product id. Slots can be empty, so
// a number in range must also name a filled slot; otherwise the answer is -1.
int32_t FindPurchase(const ScriptValue& arg) {
  if (arg.Kind() == VALUE_REAL) {
    const int32_t i = RoundArg(arg);
    return i >= 0 && i < static_cast<int32_t>(IAP_Purchases().size()) && IAP_Purchases()[i] ? i : -1;
  }
  if (arg.Kind() != VALUE_STRING || !arg.str) return -1;
  for (size_t i = 0; i < IAP_Purchases().size(); ++i)
    if (IAP_Purchases()[i] && IAP_Purchases()[i]->order && *IAP_Purchases()[i]->order == arg.str)
      return static_cast<int32_t>(i);
  return -1;
}

// Gives an empty string for a null string or another kind, so the result can go straight to %s or
// into a std::string.
const char* TextOf(const ScriptValue& v) { return v.Kind() == VALUE_STRING && v.str ? v.str : ""; }

// The text of a map's key when its value is a string.
Text MapText(CDS_Map* map, const char* key) {
  ScriptValue k{};
  Value_SetString(&k, key);
  const DsMapEntry* e = map->Find(&k);
  // The key is needed only for the search and is released here; the entry found belongs to the
  // map.
  FreeValue(&k);
  if (!e || e->value.Kind() != VALUE_STRING || !e->value.str) return std::nullopt;
  return std::string(e->value.str);
}

// Copies a product's texts out of a script map. A handle without a map leaves the product
// unchanged.
void FillProduct(IAPProduct& p, int32_t mapIndex) {
  CDS_Map* map = DsMap_Get(mapIndex);
  if (!map) return;
  p.id = MapText(map, "id");
  p.title = MapText(map, "title");
  p.description = MapText(map, "description");
  p.type = MapText(map, "type");
  // "itemType" is a fallback, read only when the map has no string under "type".
  if (!p.type) p.type = MapText(map, "itemType");
  ScriptValue k{};
  Value_SetString(&k, "price");
  const DsMapEntry* e = map->Find(&k);
  FreeValue(&k);
  // The price may be text, taken as it is, or a number, written with two decimals: 1.5 becomes
  // "1.50". With any other kind, or no entry, the price is not touched.
  if (e && e->value.Kind() == VALUE_STRING && e->value.str) {
    p.price = std::string(e->value.str);
  } else if (e && e->value.Kind() == VALUE_REAL) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", e->value.real);
    p.price = std::string(buf);
  }
}

// Adds products from one of two forms: a number is the handle of a list of map handles, a string
// is JSON text. Products already in the table stay, so activating twice with the same list adds
// them twice, and a search by id finds the earlier one.
void AppendProductList(const ScriptValue& arg) {
  if (arg.Kind() == VALUE_REAL) {
    CDS_List* list = DsList_Get(RoundArg(arg));
    if (!list) return;
    for (int32_t i = 0; i < list->Size(); ++i) {
      const ScriptValue* v = list->Get(i);
      // Written as !(real >= 0) so that NaN is skipped along with negative numbers.
      if (!v || v->Kind() != VALUE_REAL || !(v->real >= 0)) continue;
      IAP_Products().emplace_back();
      FillProduct(IAP_Products().back(), static_cast<int32_t>(v->real));
    }
    return;
  }
  if (arg.Kind() != VALUE_STRING || !arg.str) return;
  // The JSON is decoded into a temporary map that this function must destroy itself. Text that
  // yields no map adds nothing.
  const int32_t top = JSON_DecodeIntoMap(arg.str, -1);
  CDS_Map* map = top >= 0 ? DsMap_Get(top) : nullptr;
  if (!map) return;
  for (DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
    IAPProduct p;
    // The key gives the product its id at first. An entry whose value is not a number from 0 up
    // still adds a product, with nothing but that id filled in.
    if (n->entry.key.Kind() == VALUE_STRING && n->entry.key.str) p.id = std::string(n->entry.key.str);
    const ScriptValue& v = n->entry.value;
    if (v.Kind() == VALUE_REAL && DS_RoundToInt(v.real) >= 0)
      FillProduct(p, static_cast<int32_t>(DS_RoundToInt(v.real)));
    IAP_Products().push_back(std::move(p));
  }
  // The products hold their own copies of the texts by now, so the temporary map can go.
  DsMap_Clear(top);
  DsMap_Destroy(top);
}

BUILTIN(F_IapActivate) {
  if (!CountIs(argc, 1)) return;
  AppendProductList(args[0]);
  // Dispatched after the products are appended, so the table already holds them when the request
  // is handled. It is the one request here sent with true.
  IAP_DispatchRequest(IAPRequest{0, "", "", -1}, true);
}

BUILTIN(F_IapStatus) {
  if (!CountIs(argc, 0)) return;
  Value_SetReal(result, IAP_StoreState());
}

// Starts a purchase and returns its slot number. The result is -1 for an unknown product and is
// left alone when the argument is of the wrong kind.
BUILTIN(F_IapAcquire) {
  if (!CountIs(argc, 2)) return;
  // Numbers are refused before the lookup, because FindProduct would accept them as table
  // positions.
  if (args[0].Kind() == VALUE_REAL) {
    Code_Error_Report("Illegal argument to iap_acquire() - product_id must be a string", false);
    return;
  }
  const int32_t found = FindProduct(args[0]);
  if (found < 0) {
    rel_csol.Output("BILLING(R): Error, product %s does not exist\n", TextOf(args[0]));
    Value_SetReal(result, -1);
    return;
  }
  auto purchase = std::make_unique<IAPPurchase>();
  purchase->product = IAP_Products()[found].id;
  const size_t slot = IAP_NewPurchaseSlot();
  // The purchase must be in its slot before the request goes out, since the request refers to it
  // only by slot number.
  IAP_Purchases()[slot] = std::move(purchase);
  IAP_DispatchRequest(IAPRequest{1, IAP_Products()[found].id.value_or(""), TextOf(args[1]), static_cast<int32_t>(slot)},
                      false);
  // This number can be passed to iap_purchase_details, where FindPurchase reads a real as a slot.
  Value_SetReal(result, static_cast<double>(slot));
}

BUILTIN(F_IapConsume) {
  if (!CountIs(argc, 1)) return;
  if (args[0].Kind() == VALUE_REAL) {
    Code_Error_Report("Illegal argument to iap_consume() - product_id must be a string", false);
    return;
  }
  // Set before the lookup, so the result is 0 both for an unknown product and for a request that
  // was sent.
  Value_SetReal(result, 0);
  const int32_t found = FindProduct(args[0]);
  if (found < 0) {
    rel_csol.Output("BILLING(R): Error, product %s does not exist\n", TextOf(args[0]));
    return;
  }
  IAP_DispatchRequest(IAPRequest{2, IAP_Products()[found].id.value_or(""), "", -1}, false);
}

BUILTIN(F_IapIsPurchased) {
  if (!CountIs(argc, 1)) return;
  const std::string id = TextOf(args[0]);
  bool purchased = false;
  // One purchase of the product with state 0 is enough, whatever state its other purchases are in.
  // Empty slots and purchases without a product are passed over.
  for (const auto& p : IAP_Purchases())
    if (p && p->product && *p->product == id && p->state == 0) purchased = true;
  Value_SetReal(result, purchased ? 1 : 0);
}

BUILTIN(F_IapEnumerateProducts) {
  if (!CountIs(argc, 1)) return;
  CDS_List* list = DsList_GetOrReport(DS_HandleRound(&args[0]));
  if (!list) return;
  for (const IAPProduct& p : IAP_Products()) {
    ScriptValue v{};
    // A product without an id is added as an empty string rather than skipped. In a list that was
    // empty before, each position therefore equals the product's number.
    Value_SetString(&v, p.id ? p.id->c_str() : "");
    list->Add(&v);
    FreeValue(&v);
  }
}

BUILTIN(F_IapRestoreAll) {
  if (!CountIs(argc, 0)) return;
  IAP_DispatchRequest(IAPRequest{4, "", "", -1}, false);
}

// Each step reports a missing map on its own, as the clearing and every key do.
void MapClear(int32_t map) {
  if (DsMap_GetOrReport(map)) DsMap_Clear(map);
}
void MapString(int32_t map, const char* key, const char* text) {
  if (DsMap_GetOrReport(map)) DsMap_AddString(map, key, text);
}
void MapReal(int32_t map, const char* key, double value) {
  if (DsMap_GetOrReport(map)) DsMap_AddReal(map, key, value);
}

// Fills the caller's map with a product's details and returns 1, or returns 0 and leaves the map
// alone when the product is unknown.
BUILTIN(F_IapProductDetails) {
  if (!CountIs(argc, 2)) return;
  const int32_t found = FindProduct(args[0]);
  if (found < 0) {
    Value_SetReal(result, 0);
    return;
  }
  // A product not yet verified causes a request each time its details are asked for. The
  // "verified" key tells how things stand once the dispatch has returned.
  if (!IAP_Products()[found].verified)
    IAP_DispatchRequest(IAPRequest{3, IAP_Products()[found].id.value_or(""), "", -1}, false);
  // Taken only after the dispatch: an earlier reference would dangle if handling the request made
  // the table grow.
  const IAPProduct& p = IAP_Products()[found];
  const int32_t map = DS_HandleRound(&args[1]);
  // Cleared first so no keys from an earlier product remain. Title, description, price and type
  // are left out when not set, while "id" and "verified" are written in every case.
  MapClear(map);
  MapString(map, "id", p.id ? p.id->c_str() : "");
  if (p.title) MapString(map, "title", p.title->c_str());
  if (p.description) MapString(map, "description", p.description->c_str());
  if (p.price) MapString(map, "price", p.price->c_str());
  if (p.type) MapString(map, "type", p.type->c_str());
  MapReal(map, "verified", p.verified ? 1 : 0);
  Value_SetReal(result, 1);
}

BUILTIN(F_IapPurchaseDetails) {
  if (!CountIs(argc, 2)) return;
  const int32_t found = FindPurchase(args[0]);
  if (found < 0) {
    Value_SetReal(result, 0);
    return;
  }
  const IAPPurchase& p = *IAP_Purchases()[found];
  const int32_t map = DS_HandleRound(&args[1]);
  // A missing text is written as an empty string, so unlike the product details, every key is
  // there for the script to read.
  auto text = [](const Text& t) { return t ? t->c_str() : ""; };
  MapClear(map);
  MapString(map, "product", text(p.product));
  MapString(map, "order", text(p.order));
  MapString(map, "receipt", text(p.receipt));
  MapString(map, "payload", text(p.payload));
  MapString(map, "token", text(p.token));
  MapReal(map, "status", p.state);
  MapReal(map, "time", p.time);
  MapReal(map, "response", p.response);
  Value_SetReal(result, 1);
}

BUILTIN(F_IapDeprecated) {
  Code_Error_Show("IAP routine has been deprecated", true);
}

}  // namespace

// The lock is made before the names are added, so no script can call in without it.
// "iap_store_status" is a second name for "iap_status".
void Function_IAP_Register() {
  IAP_EnsureLock();
  static const BuiltinEntry entries[] = {
      {"iap_activate", F_IapActivate, 1},
      {"iap_status", F_IapStatus, 0},
      {"iap_acquire", F_IapAcquire, 2},
      {"iap_consume", F_IapConsume, 1},
      {"iap_is_purchased", F_IapIsPurchased, 1},
      {"iap_enumerate_products", F_IapEnumerateProducts, 1},
      {"iap_restore_all", F_IapRestoreAll, 0},
      {"iap_product_details", F_IapProductDetails, 2},
      {"iap_purchase_details", F_IapPurchaseDetails, 2},
      {"iap_store_status", F_IapStatus, 0},
      {"iap_event_queue", F_IapDeprecated, 0},
      {"iap_product_status", F_IapDeprecated, 1},
      {"iap_is_downloaded", F_IapDeprecated, 1},
      {"iap_product_files", F_IapDeprecated, 2},
      {"iap_files_purchased", F_IapDeprecated, 0},
  };
  Code_Function_AddAll(entries);
}

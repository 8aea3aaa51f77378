// The purchase interface with this platform's store, which is never
// available: activation fails on the next asynchronous pass and later
// requests are dropped; products and purchase slots still work.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Function/Function_Json.h"
#include "Function/Function_TestSupport.h"
#include "Function/Function_IAP.h"
#include "IAP/IAP_Main.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Variable/Variable_Builtin.h"

namespace {

// What each raised event 66 saw through iap_data.
std::vector<std::string> g_seen;
void Record(int event) {
  std::string text = std::to_string(event) + ":";
  char* json = nullptr;
  if (JSON_EncodeMap(IAP_DataIndex, &json)) text += json;
  MEM_FREE(json);
  g_seen.push_back(text);
}

}  // namespace

class Purchases : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    IAP_ResetForTests();
    g_seen.clear();
    IAP_SetEventDispatcher(Record);
    Function_IAP_Register();
  }
  void TearDown() override {
    IAP_SetEventDispatcher(nullptr);
    IAP_ResetForTests();
    DS_FreeAll();
    BuiltinTest::TearDown();
  }
  void Activate(const char* json) {
    ScriptValue s = MakeString(json);
    Call("iap_activate", {s});
    ReleaseValue(&s);
  }
  double CallS(const char* name, const char* text, double extra) {
    ScriptValue s = MakeString(text);
    const ScriptValue& r = Call(name, {s, Value_MakeReal(extra)});
    ReleaseValue(&s);
    return r.Kind() == VALUE_REAL ? r.real : -999;
  }
};

TEST_F(Purchases, ActivationFailsOnTheNextAsynchronousPass) {
  EXPECT_EQ(Real("iap_status", {}), -2);
  EXPECT_EQ(Real("iap_store_status", {}), -2);
  Activate(R"({"coins": -1, "gems": -1})");
  EXPECT_EQ(Real("iap_status", {}), 0);
  EXPECT_TRUE(g_seen.empty());
  IAP_ProcessEvents();
  EXPECT_EQ(Real("iap_status", {}), -1);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0], R"(66:{ "type": 0.0, "status": -1.0 })");
  // The event's map is gone afterwards; iap_data keeps its index.
  EXPECT_EQ(DsMap_Get(IAP_DataIndex), nullptr);
  EXPECT_GE(IAP_DataIndex, 0);
  IAP_ProcessEvents();
  EXPECT_EQ(g_seen.size(), 1u);

  // From now on requests are dropped; a purchase still takes a slot.
  log.clear();
  EXPECT_EQ(CallS("iap_acquire", "gems", 0), 0);
  EXPECT_EQ(log, "BILLING: Request ignored; Store is not available\n");
  const int32_t map = DsMap_Create();
  EXPECT_EQ(Real("iap_purchase_details", {0, static_cast<double>(map)}), 1);
  char* json = nullptr;
  ASSERT_TRUE(JSON_EncodeMap(map, &json));
  EXPECT_NE(std::string(json).find(R"("product": "gems")"), std::string::npos) << json;
  EXPECT_NE(std::string(json).find(R"("status": -2.0)"), std::string::npos) << json;
  MEM_FREE(json);
  ScriptValue gems = MakeString("gems");
  EXPECT_EQ(Call("iap_is_purchased", {gems}).real, 0);
  ReleaseValue(&gems);

  // A second activation runs again with the same outcome.
  Activate("{}");
  EXPECT_EQ(Real("iap_status", {}), 0);
  IAP_ProcessEvents();
  EXPECT_EQ(Real("iap_status", {}), -1);
}

TEST_F(Purchases, ProductsFromAListOfMapsAndTheirDetails) {
  const int32_t product = DsMap_Create();
  DsMap_AddString(product, "id", "sword");
  DsMap_AddReal(product, "price", 2.5);
  DsMap_AddString(product, "itemType", "inapp");
  const int32_t list = DsList_Create();
  CDS_List* l = DsList_Get(list);
  for (double v : {static_cast<double>(product), -1.0}) {
    ScriptValue e = Value_MakeReal(v);
    l->Add(&e);
  }
  Call("iap_activate", {Value_MakeReal(list)});
  const int32_t out = DsMap_Create();
  log.clear();
  EXPECT_EQ(CallS("iap_product_details", "sword", out), 1);
  // The store is activating: the details request waits.
  EXPECT_EQ(log, "BILLING: Request deferred, store isn't available right now\n");
  char* json = nullptr;
  ASSERT_TRUE(JSON_EncodeMap(out, &json));
  const std::string text = json;
  MEM_FREE(json);
  for (const char* want : {R"("id": "sword")", R"("price": "2.50")", R"("type": "inapp")", R"("verified": 0.0)"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text;
  EXPECT_EQ(CallS("iap_product_details", "shield", out), 0);
  // Unknown products make no slot.
  log.clear();
  EXPECT_EQ(CallS("iap_acquire", "shield", 0), -1);
  EXPECT_EQ(log, "BILLING(R): Error, product shield does not exist\n");
  EXPECT_EQ(Real("iap_purchase_details", {0, static_cast<double>(out)}), 0);
  // Enumerating lists one product.
  const int32_t ids = DsList_Create();
  Call("iap_enumerate_products", {Value_MakeReal(ids)});
  EXPECT_EQ(DsList_Get(ids)->Size(), 1);
}

TEST_F(Purchases, ArgumentErrors) {
  Call("iap_acquire", {Value_MakeReal(1), Value_MakeReal(2)});
  EXPECT_TRUE(LogHas(log, "Illegal argument to iap_acquire() - product_id must be a string")) << log;
  ClearErrors();
  Call("iap_consume", {Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Illegal argument to iap_consume() - product_id must be a string")) << log;
  ClearErrors();
  Call("iap_status", {Value_MakeReal(1)});
  EXPECT_TRUE(LogHas(log, "Illegal argument count")) << log;
  ClearErrors();
  DS_SetErrorReporter(Code_Error_Report);
  Call("iap_enumerate_products", {Value_MakeReal(77)});
  DS_SetErrorReporter(nullptr);
  EXPECT_TRUE(LogHas(log, "Data structure with index does not exist.")) << log;
}

namespace {

// A map's members sorted by key, "key=value" (texts quoted, numbers as %g).
std::string Fields(int32_t index) {
  CDS_Map* map = DsMap_Get(index);
  if (!map) return "none";
  std::map<std::string, std::string> sorted;
  for (DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
    const ScriptValue& v = n->entry.value;
    char number[32];
    std::snprintf(number, sizeof number, "%g", v.Kind() == VALUE_REAL ? v.real : 0.0);
    sorted[n->entry.key.str ? n->entry.key.str : ""] =
        v.Kind() == VALUE_STRING ? "\"" + std::string(v.str ? v.str : "") + "\"" : number;
  }
  std::string text;
  for (const auto& [k, v] : sorted) text += (text.empty() ? "" : " ") + k + "=" + v;
  return text;
}

// A store of the tests' own, as a real one would behave: activation
// succeeds; the other requests are written down, and the test posts the
// answers a store would send for them.
std::vector<std::string> g_asked;
std::vector<std::string> g_fields;
const IAPStore kTestStore = {
    [] { IAP_PostActivationResult(0); },
    [](const std::string& product, const std::string& payload, int32_t index) {
      g_asked.push_back("purchase " + product + " " + payload + " " + std::to_string(index));
    },
    [](const std::string& product) { g_asked.push_back("consume " + product); },
    [](const std::string& product) { g_asked.push_back("details " + product); },
    [] { g_asked.push_back("restore"); }};

class StorePurchases : public Purchases {
 protected:
  void SetUp() override {
    Purchases::SetUp();
    g_asked.clear();
    IAP_SetStore(&kTestStore);
    Activate(R"({"sword": -1, "gem": -1})");
    IAP_ProcessEvents();
    EXPECT_EQ(Real("iap_status", {}), 1);
    g_seen.clear();
  }
  // The maps of the events raised by the next asynchronous pass.
  std::vector<std::string> Pass() {
    g_fields.clear();
    IAP_SetEventDispatcher([](int event) { g_fields.push_back(std::to_string(event) + ": " + Fields(IAP_DataIndex)); });
    IAP_ProcessEvents();
    IAP_SetEventDispatcher(Record);
    return g_fields;
  }
  std::string Details(const char* builtin, double which) {
    const int32_t map = DsMap_Create();
    Real(builtin, {which, double(map)});
    std::string text = Fields(map);
    DsMap_Destroy(map);
    return text;
  }
};

// Product data verifies a known product or adds a new one; only string
// members are read, and a record without an id changes nothing.
TEST_F(StorePurchases, ProductDataFillsAndVerifiesProducts) {
  IAP_PostProductData(R"({"PRODUCTID": "gem", "title": "Gem", "Price": "0.99", "price_currency_code": "EUR",
                          "description": 5})");
  IAP_PostProductData(R"({"productId": "axe", "type": "inapp"})");
  IAP_PostProductData(R"({"title": "nameless"})");
  EXPECT_EQ(Pass(), (std::vector<std::string>{R"(66: index=1 product="gem" type=1)",
                                              R"(66: index=2 product="axe" type=1)",
                                              R"(66: index=-1 product=0 type=1)"}));
  EXPECT_EQ(Details("iap_product_details", 1), R"(id="gem" price="0.99" title="Gem" verified=1)");
  EXPECT_EQ(Details("iap_product_details", 2), R"(id="axe" type="inapp" verified=1)");
  EXPECT_EQ(Details("iap_product_details", 0), R"(id="sword" verified=0)");
  EXPECT_EQ(g_asked, std::vector<std::string>{"details sword"});
}

// A purchase record answers the slot it names when that slot holds the
// same product (in any letter case), else the slot with its order id, else
// a purchased slot of its product, else a new slot; one that names no
// product stores nothing. Meanwhile a deferred request waits for the answer.
TEST_F(StorePurchases, PurchasesTakeTheirSlotsByTheRules) {
  EXPECT_EQ(CallS("iap_acquire", "sword", 0), 0);
  EXPECT_EQ(Real("iap_status", {}), 2);
  log.clear();
  EXPECT_EQ(CallS("iap_acquire", "gem", 0), 1);
  EXPECT_EQ(log, "BILLING: Request deferred, store isn't available right now\n");
  const char* records[] = {
      R"({"productId": "SWORD", "purchaseIndex": 0, "orderId": "A1", "purchaseState": 0, "purchaseToken": "t1"})",
      R"({"productId": "gem", "purchaseIndex": 1, "orderId": "A1", "purchaseState": 0})",
      R"({"productId": "gem", "orderId": "B2", "purchaseState": 0})",
      R"({"productId": "axe", "orderId": "A1", "purchaseTime": 12.9, "receipt": 42, "response": 3})",
      R"({"productId": "bow", "purchaseIndex": 7})",
      R"({"purchaseIndex": 5, "response": 7})",
  };
  for (const char* r : records) IAP_PostPurchase(r);
  log.clear();
  const std::vector<std::string> seen = Pass();
  const int want[][2] = {{0, 0}, {1, 0}, {1, 0}, {0, 3}, {2, 0}, {5, 7}};
  ASSERT_EQ(seen.size(), 6u);
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], "66: index=" + std::to_string(want[i][0]) + " response=" + std::to_string(want[i][1]) +
                           " type=2")
        << records[i];
  // The first answer took the ready step and ran the waiting request.
  EXPECT_EQ(log, "BILLING: Executing deferred request=1\n");
  EXPECT_EQ(g_asked, (std::vector<std::string>{"purchase sword  0", "purchase gem  1"}));
  EXPECT_EQ(Details("iap_purchase_details", 0),
            R"(order="A1" payload="" product="axe" receipt="42" response=3 status=0 time=12 token="")");
  EXPECT_NE(Details("iap_purchase_details", 2).find(R"(product="bow")"), std::string::npos);
  EXPECT_EQ(Details("iap_purchase_details", 3), "");
  ScriptValue gem = MakeString("gem");
  EXPECT_EQ(Call("iap_is_purchased", {gem}).real, 1);
  ReleaseValue(&gem);
}

// A consumed product empties every slot that holds its token; the next
// purchase takes the first emptied slot.
TEST_F(StorePurchases, AConsumeResultInvalidatesTheTokensSlots) {
  for (const char* p : {"gem", "gem", "sword"}) CallS("iap_acquire", p, 0);
  IAP_PostPurchase(R"({"productId": "gem", "purchaseIndex": 0, "purchaseToken": "tok", "purchaseState": 0})");
  IAP_PostPurchase(R"({"productId": "gem", "purchaseIndex": 1, "purchaseToken": "tok", "orderId": "o2"})");
  IAP_PostPurchase(R"({"productId": "sword", "purchaseIndex": 2, "purchaseToken": "other"})");
  Pass();
  ScriptValue gem = MakeString("gem");
  Call("iap_consume", {gem});
  ReleaseValue(&gem);
  EXPECT_EQ(g_asked.back(), "consume gem");
  IAP_PostConsumeResult(R"({"productId": "gem", "token": "tok", "consumed": false})");
  IAP_PostConsumeResult(R"({"productId": "gem", "token": "tok", "Consumed": "TRUE"})");
  log.clear();
  EXPECT_EQ(Pass(), (std::vector<std::string>{R"(66: consumed=0 product="gem" type=3)",
                                              R"(66: consumed=1 product="gem" type=3)"}));
  EXPECT_EQ(log,
            "BILLING(R): Product gem has been consumed\n"
            "BILLING(R): Invalidating purchase 0\n"
            "BILLING(R): Invalidating purchase 1\n");
  EXPECT_EQ(Details("iap_purchase_details", 0), "");
  EXPECT_NE(Details("iap_purchase_details", 2), "");
  // A restore ends with its event and the store ready again.
  Call("iap_restore_all", {});
  EXPECT_EQ(Real("iap_status", {}), 3);
  IAP_PostRestoreFinished();
  EXPECT_EQ(Pass(), std::vector<std::string>{"66: type=4"});
  EXPECT_EQ(Real("iap_status", {}), 1);
  EXPECT_EQ(CallS("iap_acquire", "sword", 0), 0);
}

}  // namespace

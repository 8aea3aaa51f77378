// The purchase interface with this platform's store, which is never
// available: activation fails on the next asynchronous pass and later
// requests are dropped; products and purchase slots still work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Function/Function_Json.h"
#include "Function/Function_TestSupport.h"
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

// Values nested hundreds of thousands of levels deep are freed, destroyed
// and encoded without running out of native stack.
#include <gtest/gtest.h>

#include <string>

#include "Value/Value_Array.h"
#include "Value/Value_Main.h"
#include "Function/Function_Json.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

TEST(DeepNesting, AnArrayNestedDeeplyIsFreed) {
  ScriptValue outer = Value_MakeUndefined();
  for (int i = 0; i < 300000; ++i) {
    ScriptValue next = Value_MakeUndefined();
    ScriptValue* slot = Value_GetArrayElementForWrite(&next, 0);
    *slot = outer;  // the element takes the previous level over
    // Ownership moves by plain assignment, so nothing may be released inside the loop: next and
    // outer share one array here.
    outer = next;
  }
  ReleaseValue(&outer);
  EXPECT_EQ(outer.Kind(), VALUE_UNDEFINED);
}

TEST(DeepNesting, MarkedListsNestedDeeplyAreDestroyed) {
  const int32_t top = DsList_Create();
  int32_t holder = top;
  for (int i = 0; i < 400000; ++i) {
    const int32_t inner = DsList_Create();
    ScriptValue v = Value_MakeReal(inner);
    // The mark goes into the kind before the value is added, so each list owns the next and
    // destroying the top one has to reach them all.
    v.kind |= DS_MARK_LIST;
    DsList_Get(holder)->Add(&v);
    holder = inner;
  }
  DsList_Destroy(top);
  EXPECT_EQ(DsList_Get(top), nullptr);
  // After the loop, holder is the innermost list, so its absence shows that destruction got to the
  // bottom.
  EXPECT_EQ(DsList_Get(holder), nullptr);
  DS_FreeAll();
}

TEST(DeepNesting, JsonOfDeeplyNestedMapsIsCutWithAMessage) {
  const int32_t top = DsMap_Create();
  int32_t holder = top;
  for (int i = 0; i < 100000; ++i) {
    const int32_t inner = DsMap_Create();
    ScriptValue key = Value_MakeUndefined(), v = Value_MakeReal(inner);
    Value_SetString(&key, "k");
    v.kind |= DS_MARK_MAP;
    DsMap_Get(holder)->Add(&key, &v);
    // Only the key is released, since v holds just a number.
    ReleaseValue(&key);
    holder = inner;
  }
  char* text = nullptr;
  ASSERT_TRUE(JSON_EncodeMap(top, &text));
  const std::string json = text;
  MemoryManager_Free(text);
  EXPECT_EQ(json.rfind("{ \"k\": { \"k\": ", 0), 0u) << json.substr(0, 40);
  // No null was put into the maps, so one in the text can only come from the place where the
  // nesting was cut.
  EXPECT_NE(json.find("null"), std::string::npos);
  DsMap_Destroy(top);
  DS_FreeAll();
}

}  // namespace

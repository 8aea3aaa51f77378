#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_TestSupport.h"
#include "Variable/Variable_List.h"

class VariableList : public CoreTest {
 protected:
  void TearDown() override {
    Variable_ReadOption = false;
    CoreTest::TearDown();
  }
};

TEST_F(VariableList, MissingVariablesReadAsZeroOrAsAFailedRead) {
  CVariableList* list = new CVariableList;
  ScriptValue out = MakeString("old");
  EXPECT_TRUE(list->Get(100005, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.Kind(), VALUE_REAL);
  EXPECT_EQ(out.real, 0);

  Variable_ReadOption = true;
  EXPECT_FALSE(list->Get(100005, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, VARIABLE_MISSING_VALUE);
  EXPECT_FALSE(list->Contains(100005));  // reading adds nothing
  delete list;
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

TEST_F(VariableList, SetStoresCopiesWholeOrByElementAndClearReleases) {
  CVariableList list;
  // Ids that share a bucket (id & 63) stay apart.
  const int32_t ids[] = {100000, 100064, 100128, 7};
  for (int32_t id : ids) {
    ScriptValue v = Value_MakeReal(id);
    list.Set(id, ARRAY_INDEX_NONE, &v);
  }
  for (int32_t id : ids) {
    ScriptValue out = Value_MakeUndefined();
    EXPECT_TRUE(list.Get(id, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, id);
  }
  ScriptValue text = MakeString("elem");
  list.Set(100200, 3, &text);
  EXPECT_NE(static_cast<void*>(list.Find(100200)->value.arr->rows[0].values[3].str), static_cast<void*>(text.str));  // a copy
  ScriptValue out = Value_MakeUndefined();
  EXPECT_TRUE(list.Get(100200, 3, &out));
  EXPECT_STREQ(out.str, "elem");
  EXPECT_FALSE(list.Get(100200, 9, &out));  // outside the array: real 0
  EXPECT_EQ(out.real, 0);

  VariableNode* fresh = list.FindOrAdd(100300);
  EXPECT_EQ(fresh->value.Kind(), VALUE_REAL);
  EXPECT_EQ(fresh, list.FindOrAdd(100300));
  list.Clear();
  EXPECT_FALSE(list.Contains(100000));
  ReleaseValue(&text);
  ReleaseValue(&out);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

#include <gtest/gtest.h>

#include <vector>

#include "Value/Value_Array.h"
#include "Code/Code_TestSupport.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_State.h"

class VariableList : public CoreTest {
 protected:
  void TearDown() override {
    Variable_Reset();
    CoreTest::TearDown();
  }
};

TEST_F(VariableList, MissingVariablesReadAsZeroOrAsAFailedRead) {
  CVariableList* list = new CVariableList;
  ScriptValue out = MakeString("old");
  EXPECT_TRUE(list->Get(100005, ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.Kind(), VALUE_REAL);
  EXPECT_EQ(out.real, 0);

  Variable_SetReadOption(true);  // as a game whose options have it loads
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
  EXPECT_NE(static_cast<void*>(list.Find(100200)->arr->rows[0].values[3].str), static_cast<void*>(text.str));  // a copy
  ScriptValue out = Value_MakeUndefined();
  EXPECT_TRUE(list.Get(100200, 3, &out));
  EXPECT_STREQ(out.str, "elem");
  EXPECT_FALSE(list.Get(100200, 9, &out));  // outside the array: real 0
  EXPECT_EQ(out.real, 0);

  ScriptValue* fresh = list.FindOrAdd(100300);
  EXPECT_EQ(fresh->Kind(), VALUE_REAL);
  EXPECT_EQ(fresh, list.FindOrAdd(100300));
  list.Clear();
  EXPECT_FALSE(list.Contains(100000));
  ReleaseValue(&text);
  ReleaseValue(&out);
  EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
}

// Lists of every size keep each variable in one cell that never moves (code
// holds cells while it adds variables), find every one, and list them by
// id & 63 with the newest first among equal ones.
TEST_F(VariableList, CellsStayPutAndTheListingOrderHolds) {
  for (int32_t n : {1, 4, 5, 12, 13, 40, 300}) {
    SCOPED_TRACE(n);
    CVariableList* list = new CVariableList;
    std::vector<int32_t> ids;
    std::vector<ScriptValue*> cells;
    for (int32_t k = 0; k < n; ++k) {
      // Ids far apart and close together, some sharing id & 63.
      const int32_t id = k % 3 == 0 ? 100000 + k * 64 : 100000 + (n - k) * 7;
      if (list->Contains(id)) continue;
      ScriptValue v = Value_MakeReal(id);
      list->Set(id, ARRAY_INDEX_NONE, &v);
      ids.push_back(id);
      cells.push_back(list->Find(id));
    }
    ASSERT_EQ(list->Count(), int32_t(ids.size()));
    for (size_t k = 0; k < ids.size(); ++k) {
      EXPECT_EQ(list->Find(ids[k]), cells[k]);
      EXPECT_EQ(list->FindOrAdd(ids[k]), cells[k]);
      EXPECT_EQ(cells[k]->real, ids[k]);
    }
    EXPECT_FALSE(list->Contains(99999));
    EXPECT_FALSE(list->Contains(100000 + 64 * 1000));

    std::vector<int32_t> expected;
    for (int32_t bucket = 0; bucket < 64; ++bucket)
      for (size_t k = ids.size(); k-- > 0;)
        if ((ids[k] & 63) == bucket) expected.push_back(ids[k]);
    std::vector<int32_t> listed;
    list->ForEach([&](int32_t id, const ScriptValue* v) {
      listed.push_back(id);
      EXPECT_EQ(v->real, id);
    });
    EXPECT_EQ(listed, expected);
    delete list;
    EXPECT_EQ(LiveBlocksSinceSetUp(), 0);
  }
}

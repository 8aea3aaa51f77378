// The compiled-code layer cannot corrupt memory: arguments are copies,
// element reads and writes never dangle across a growing write, and moved
// values take the ownership of their arrays along (locals, call results,
// array rows, data-structure storage). Each case is one statement form that
// the sanitizer build checks as well.
#include <gtest/gtest.h>

#include <utility>

#include "Code/Code_Compiled.h"
#include "Code/Code_TestSupport.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

using namespace cvx;

enum : int32_t { SLOT_hp, SLOT_arr, SLOT_r, SLOT_s, SLOT_COUNT };

struct TestInstance {
  InstanceHead head;
  int id;
};
TestInstance g_inst;
CObjInstance* g_self = nullptr;
CObjInstance* g_other = nullptr;

ScriptValue* SlotValue(int32_t slot) { return Instance_Slot(g_self, slot); }
bool OwnsItsArray(const ScriptValue* v) { return v->Kind() == VALUE_ARRAY && v->arr && v->arr->owner == v; }

// scrSetHp(hp): hp = 5 (the instance's); return argument0;
ScriptValue* cvx_Script_scrSetHp(CObjInstance** self, CObjInstance**, ScriptValue* result, int argc,
                                 ScriptValue** args) {
  Slot(*self, SLOT_hp) = 5;
  return Return(result, Argument(argc, args, 0));
}
// scrChangeArg(a): argument0 = "changed"; return argument0;
ScriptValue* cvx_Script_scrChangeArg(CObjInstance**, CObjInstance**, ScriptValue* result, int argc,
                                     ScriptValue** args) {
  if (argc > 0) Arg(args, 0) = "changed";
  return Return(result, Argument(argc, args, 0));
}
// scrGrow(v): arr[5000] = 1 (the instance's array grows); return argument0;
ScriptValue* cvx_Script_scrGrow(CObjInstance** self, CObjInstance**, ScriptValue* result, int argc,
                                ScriptValue** args) {
  Elem(Slot(*self, SLOT_arr), 5000) = 1;
  Elem(Slot(*self, SLOT_arr), 7, 3) = 2;
  return Return(result, Argument(argc, args, 0));
}
// scrMakeArray(): var a; a[0] = 1; a[1] = 2; return a;
ScriptValue* cvx_Script_scrMakeArray(CObjInstance**, CObjInstance**, ScriptValue* result, int, ScriptValue**) {
  Local a;
  Elem(a, 0) = 1;
  Elem(a, 1) = 2;
  return Return(result, std::move(a));
}

class CompiledSafety : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Variable_Instance_SetSlotCount(SLOT_COUNT);
    g_inst = TestInstance{{Variable_Instance_NewSlots(), nullptr}, 100000};
    g_self = reinterpret_cast<CObjInstance*>(&g_inst);
    g_other = g_self;
    // arr = ["first", ...]: the element is a string, so a dangling read shows.
    Elem(Slot(g_self, SLOT_arr), 0) = "first";
  }
  void TearDown() override {
    Variable_Instance_FreeHead(&g_inst.head);
    Variable_Reset();
    CoreTest::TearDown();
  }
  CObjInstance** self = &g_self;
  CObjInstance** other = &g_other;
};

// r = scrSetHp(hp): the callee's argument is a copy taken at the call.
TEST_F(CompiledSafety, CalleeSeesCopiesNotTheCallersPlaces) {
  Slot(g_self, SLOT_hp) = 1;
  Slot(g_self, SLOT_r) = Call(cvx_Script_scrSetHp, self, other, Slot(g_self, SLOT_hp));
  EXPECT_EQ(Num(Slot(g_self, SLOT_r)), 1);
  EXPECT_EQ(Num(Slot(g_self, SLOT_hp)), 5);

  // A callee that writes its argument leaves the caller's value alone.
  Slot(g_self, SLOT_s) = "mine";
  Slot(g_self, SLOT_r) = Call(cvx_Script_scrChangeArg, self, other, Slot(g_self, SLOT_s));
  EXPECT_STREQ(SlotValue(SLOT_s)->str, "mine");
  EXPECT_STREQ(SlotValue(SLOT_r)->str, "changed");
  EXPECT_TRUE(log.empty()) << log;
}

// r = f(arr[0]) and arr = f(arr[0]) where f grows arr; arr[i] = f(...) too.
TEST_F(CompiledSafety, ArgumentsAndResultsSurviveACalleeThatGrowsTheArray) {
  Slot(g_self, SLOT_r) = Call(cvx_Script_scrGrow, self, other, Elem(Slot(g_self, SLOT_arr), 0));
  EXPECT_STREQ(SlotValue(SLOT_r)->str, "first");
  Slot(g_self, SLOT_r) = Call(cvx_Script_scrGrow, self, other, Read(Slot(g_self, SLOT_arr), 0));
  EXPECT_STREQ(SlotValue(SLOT_r)->str, "first");

  // The element written by the statement is resolved after the call.
  Elem(Slot(g_self, SLOT_arr), 1) = Call(cvx_Script_scrGrow, self, other, "second");
  EXPECT_STREQ(Read(Slot(g_self, SLOT_arr), 1).Value().str, "second");
  EXPECT_EQ(ScriptArray_RowLength(SlotValue(SLOT_arr), 0), 5001);

  // The array itself is replaced by the result: its element was copied first.
  Slot(g_self, SLOT_arr) = Call(cvx_Script_scrGrow, self, other, Elem(Slot(g_self, SLOT_arr), 0));
  EXPECT_STREQ(SlotValue(SLOT_arr)->str, "first");
  EXPECT_TRUE(log.empty()) << log;
}

// arr[5000] = arr[0] and the 2-D form: the right side is taken before the
// write grows the row it lives in.
TEST_F(CompiledSafety, ElementCopiedIntoTheSameGrowingArray) {
  Elem(Slot(g_self, SLOT_arr), 5000) = Elem(Slot(g_self, SLOT_arr), 0);
  Elem(Slot(g_self, SLOT_arr), 9000) = Read(Slot(g_self, SLOT_arr), 0);
  Elem(Slot(g_self, SLOT_arr), 40, 3) = Elem(Slot(g_self, SLOT_arr), 0, 0);
  EXPECT_STREQ(Read(Slot(g_self, SLOT_arr), 5000).Value().str, "first");
  EXPECT_STREQ(Read(Slot(g_self, SLOT_arr), 9000).Value().str, "first");
  EXPECT_STREQ(Read(Slot(g_self, SLOT_arr), 40, 3).Value().str, "first");
  // Compound assignments grow the element they change.
  AddAssign(Elem(Slot(g_self, SLOT_arr), 12000), 2);
  AddAssign(Elem(Slot(g_self, SLOT_arr), 0), "!");
  EXPECT_EQ(Num(Elem(Slot(g_self, SLOT_arr), 12000)), 2);
  EXPECT_STREQ(Read(Slot(g_self, SLOT_arr), 0).Value().str, "first!");
  EXPECT_TRUE(log.empty()) << log;
}

// b = move(a); a = b; a[0] = 2 must not change b: a's old place no longer
// counts as the owner.
TEST_F(CompiledSafety, MovedLocalsTakeTheirArraysAlong) {
  Local a;
  Elem(a, 0) = 1;
  Local b = std::move(a);
  EXPECT_TRUE(OwnsItsArray(&b.Value()));
  a = b;
  Elem(a, 0) = 2;
  EXPECT_EQ(Num(Read(b, 0)), 1);
  EXPECT_EQ(Num(Read(a, 0)), 2);

  Local c;
  c = std::move(b);  // move assignment as well
  EXPECT_TRUE(OwnsItsArray(&c.Value()));
}

// A script's local array returned through the result lands in the caller's
// slot owned by that slot.
TEST_F(CompiledSafety, CallResultsOwnTheirArraysWhereTheyLand) {
  Slot(g_self, SLOT_r) = Call(cvx_Script_scrMakeArray, self, other);
  EXPECT_TRUE(OwnsItsArray(SlotValue(SLOT_r)));
  Slot(g_self, SLOT_s) = Slot(g_self, SLOT_r);  // shared
  Local elsewhere = Call(cvx_Script_scrMakeArray, self, other);
  Elem(Slot(g_self, SLOT_s), 0) = 9;  // not the owner: copies first
  EXPECT_EQ(Num(Read(Slot(g_self, SLOT_r), 0)), 1);
  EXPECT_EQ(Num(Read(Slot(g_self, SLOT_s), 0)), 9);
  EXPECT_TRUE(OwnsItsArray(&elsewhere.Value()));
}

// An element that owns an array keeps owning it when its row moves.
TEST_F(CompiledSafety, NestedArraysFollowTheirRowWhenItGrows) {
  Local inner;
  Elem(inner, 0) = 1;
  Elem(Slot(g_self, SLOT_arr), 1) = std::move(inner);
  const ScriptValue* before = ReadArrayElement(SlotValue(SLOT_arr), 1);
  ASSERT_TRUE(OwnsItsArray(before));
  Elem(Slot(g_self, SLOT_arr), 20000) = 0;  // the row reallocates
  const ScriptValue* after = ReadArrayElement(SlotValue(SLOT_arr), 1);
  EXPECT_NE(before, after);
  EXPECT_TRUE(OwnsItsArray(after));
}

// Data-structure storage moves its values on growth, insertion, deletion,
// sorting and shuffling; an owning cell stays the owner.
TEST_F(CompiledSafety, DataStructureStorageMovesOwnership) {
  auto* list = new CDS_List();
  ScriptValue zero = Value_MakeReal(0);
  list->Add(&zero);
  Value_GetArrayElementForWrite(list->Get(0), 0);  // the cell makes and owns an array
  ASSERT_TRUE(OwnsItsArray(list->Get(0)));
  list->Insert(0, &zero);  // shifts the owner one place on
  EXPECT_TRUE(OwnsItsArray(list->Get(1)));
  for (int i = 0; i < 300; ++i) list->Add(&zero);  // storage grows
  EXPECT_TRUE(OwnsItsArray(list->Get(1)));
  list->Delete(0);  // shifts it back
  EXPECT_TRUE(OwnsItsArray(list->Get(0)));
  delete list;

  auto* grid = new CDS_Grid(2, 40);
  for (int y = 0; y < 40; ++y) {
    ScriptValue key = Value_MakeReal(40 - y);
    grid->SetCell(0, y, &key);
  }
  Value_GetArrayElementForWrite(grid->Cell(1, 0), 0);
  grid->Sort(0, true);  // row 0 (key 40) becomes the last row
  EXPECT_TRUE(OwnsItsArray(grid->Cell(1, 39)));
  grid->Shuffle();
  int owners = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 2; ++x) owners += grid->Cell(x, y)->Kind() == VALUE_ARRAY && OwnsItsArray(grid->Cell(x, y));
  EXPECT_EQ(owners, 1);
  delete grid;
  EXPECT_TRUE(log.empty()) << log;
}

}  // namespace

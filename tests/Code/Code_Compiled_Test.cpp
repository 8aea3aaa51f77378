// A sample compiled script and a sample compiled event, written the way the
// game's compiled code is written, run against the runtime's services.
#include <gtest/gtest.h>

#include <limits>

#include "Code/Code_Compiled.h"
#include "Code/Code_Function.h"
#include "Code/Code_TestSupport.h"
#include "Function/Function_Array.h"
#include "Function/Function_Math.h"
#include "Variable/Variable_Instance.h"

namespace {

// ---- what the link record gives the compiled code ------------------------

enum : int32_t { SLOT_count = 0, SLOT_done = 1, SLOT_score = 2, SLOT_history = 3, SLOT_label = 4, SLOT_COUNT = 5 };
enum : int32_t { GLOBAL_total = 0, GLOBAL_COUNT = 1 };
constexpr int32_t OBJ_objCounter = 0;
int FN_clamp = -1;
int FN_array_length_1d = -1;

// ---- the compiled script scrScore(points, bonus) --------------------------
//   var total = clamp(argument0 + argument1, 0, 100);
//   switch (total) { case 100: label = "max"; break; default: label = "ok"; }
//   if (total > 50 && argument1) return total;
//   global.total += total;

cvx::Scratch s_scratch_scrScore;

ScriptValue* cvx_Script_scrScore(CObjInstance** self, CObjInstance** other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
  using namespace cvx;
  Local total = Add(Argument(argc, args, 0), Argument(argc, args, 1));
  Builtin(&total, *self, *other, FN_clamp, total, 0.0, 100.0);  // the result may be an argument
  if (Case(total, 100)) {
    Slot(*self, SLOT_label) = "max";
  } else {
    Slot(*self, SLOT_label) = "ok";
  }
  if (Logic(Gt(total, 50.0)) && Logic(Argument(argc, args, 1))) return Return(result, total);
  AddAssign(Global(GLOBAL_total), Num(total));
  Builtin(&s_scratch_scrScore, *self, *other, FN_clamp, 1.0, 2.0, 3.0);  // a result nobody uses
  return result;
}

// ---- the compiled step event of objCounter --------------------------------
//   count += 1;
//   history[count] = count;
//   if (count >= 3) done = 1;
//   with (objCounter) score = scrScore(count * 20, 1);

void cvx_Object_objCounter_Step_0(CObjInstance** self, CObjInstance** other) {
  using namespace cvx;
  AddAssign(Slot(*self, SLOT_count), 1);
  Elem(Slot(*self, SLOT_history), Index(Num(Slot(*self, SLOT_count)))) = Slot(*self, SLOT_count);
  if (Ge(Num(Slot(*self, SLOT_count)), 3.0)) Slot(*self, SLOT_done) = 1.0;
  for (With w(self, other, OBJ_objCounter); w; w.Next()) {
    Call(cvx_Script_scrScore, self, other, &Slot(*self, SLOT_score), Num(Slot(*self, SLOT_count)) * 20, 1.0);
  }
}

// A script that returns from inside a with-block.
ScriptValue* cvx_Script_scrFirstDone(CObjInstance** self, CObjInstance** other, ScriptValue* result, int,
                                     ScriptValue**) {
  using namespace cvx;
  for (With w(self, other, OBJ_objCounter); w; w.Next()) {
    if (Truth(Slot(*self, SLOT_done))) return Return(result, Slot(*self, SLOT_count));
  }
  return result;
}

// ---- stand-ins for the instance area --------------------------------------

struct TestInstance {
  InstanceHead head;  // first, as in every instance record
  int id;
};
TestInstance g_instances[3];
CObjInstance* I(int i) { return reinterpret_cast<CObjInstance*>(&g_instances[i]); }

void Collect(int32_t target, WithCollection* out) {
  if (target == OBJ_objCounter) {
    for (int i = 0; i < 3; ++i) out->Add(I(i));
  }
}

}  // namespace

class CompiledCode : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Function_Math_Register();
    Function_Array_Register();
    ASSERT_TRUE(Code_Function_Find("clamp", &FN_clamp));
    ASSERT_TRUE(Code_Function_Find("array_length_1d", &FN_array_length_1d));
    Variable_Instance_SetSlotCount(SLOT_COUNT);
    Variable_Global_InitSlots(GLOBAL_COUNT);
    for (int i = 0; i < 3; ++i) g_instances[i] = TestInstance{{Variable_Instance_NewSlots(), nullptr}, 100000 + i};
    WithIterator_SetCollector(Collect);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) Variable_Instance_FreeHead(&g_instances[i].head);
    Variable_Global_Free();
    Variable_Instance_Free();
    WithIterator_SetCollector(nullptr);
    Code_Function_Free();
    CoreTest::TearDown();
  }
};

TEST_F(CompiledCode, SampleScriptFollowsTheValueRules) {
  CObjInstance* self = I(0);
  CObjInstance* other = I(1);
  ScriptValue res = Value_MakeReal(7);  // whatever the caller held
  cvx::Call(cvx_Script_scrScore, &self, &other, &res, 70.0, 45.0);
  ASSERT_EQ(res.Kind(), VALUE_REAL);
  EXPECT_EQ(res.real, 100);  // clamped
  EXPECT_STREQ(cvx::Slot(self, SLOT_label).Value().str, "max");

  // No return value: the result becomes undefined.
  cvx::Call(cvx_Script_scrScore, &self, &other, &res, 20.0, 0.0);
  EXPECT_EQ(res.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Global_Slots[GLOBAL_total].real, 20);
  EXPECT_STREQ(cvx::Slot(self, SLOT_label).Value().str, "ok");

  // Strings join through the same script; a string with a number is fatal.
  cvx::Call(cvx_Script_scrScore, &self, &other, &res, "a", 1.0);
  EXPECT_TRUE(LogHas(log, "unable to add a number to string"));
}

// NaN and out-of-range indices share their integer with "no index"; they
// must never address the whole variable.
TEST_F(CompiledCode, UnrepresentableIndicesAreRefusedNotTakenAsNoIndex) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cvx::Index(nan), -1);
  EXPECT_EQ(cvx::Index(3e9), -1);
  EXPECT_EQ(cvx::Index(1, nan), -1);
  EXPECT_EQ(cvx::Index(70000, 0), -1);
  EXPECT_EQ(cvx::Index(2, 5), 2 * ARRAY_ROW_STRIDE + 5);
  cvx::Slot(I(0), SLOT_label) = "whole";
  cvx::Elem(cvx::Slot(I(0), SLOT_label), cvx::Index(nan)) = 1.0;
  EXPECT_STREQ(cvx::Slot(I(0), SLOT_label).Value().str, "whole");
}

TEST_F(CompiledCode, SampleEventRunsAcrossInstancesAndRestoresSelfAndOther) {
  CObjInstance* self = I(1);
  CObjInstance* other = I(2);
  for (int step = 0; step < 3; ++step) cvx_Object_objCounter_Step_0(&self, &other);
  EXPECT_EQ(self, I(1));
  EXPECT_EQ(other, I(2));
  EXPECT_EQ(cvx::Slot(I(1), SLOT_count).Real(), 3);
  EXPECT_EQ(cvx::Slot(I(1), SLOT_done).Real(), 1);
  EXPECT_EQ(cvx::Slot(I(0), SLOT_done).Real(), 0);  // never written: real 0
  // score of every instance came from its own count, through the script.
  EXPECT_EQ(cvx::Slot(I(1), SLOT_score).Real(), 61);  // 3 * 20 + 1
  EXPECT_EQ(cvx::Slot(I(0), SLOT_score).Value().Kind(), VALUE_UNDEFINED);  // 0 is not above 50: no return value

  ScriptValue length = Value_MakeUndefined();
  cvx::Builtin(&length, self, other, FN_array_length_1d, cvx::Slot(I(1), SLOT_history));
  EXPECT_EQ(length.real, 4);
  EXPECT_EQ(cvx::Read(cvx::Slot(I(1), SLOT_history), 2).real, 2);

  // return inside a with-block leaves through the block's end.
  ScriptValue res = Value_MakeUndefined();
  cvx::Call(cvx_Script_scrFirstDone, &self, &other, &res);
  EXPECT_EQ(res.real, 3);
  EXPECT_EQ(self, I(1));
  EXPECT_EQ(other, I(2));
  EXPECT_TRUE(log.empty()) << log;
}

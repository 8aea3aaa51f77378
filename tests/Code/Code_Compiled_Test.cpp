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
#include "Variable/Variable_State.h"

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

ScriptValue* cvx_Script_scrScore(CObjInstance** self, CObjInstance** other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
  using namespace cvx;
  Local total = Add(Argument(argc, args, 0), Argument(argc, args, 1));
  total = Builtin(self, other, FN_clamp, total, 0, 100);  // the result may be an argument
  if (Case(total, 100)) {
    Slot(*self, SLOT_label) = "max";
  } else {
    Slot(*self, SLOT_label) = "ok";
  }
  if (Logic(Gt(total, 50)) && Logic(Argument(argc, args, 1))) return Return(result, total);
  AddAssign(Global(GLOBAL_total), Num(total));
  Builtin(self, other, FN_clamp, 1, 2, 3);  // a result nobody uses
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
  Elem(Slot(*self, SLOT_history), Num(Slot(*self, SLOT_count))) = Slot(*self, SLOT_count);
  if (Ge(Slot(*self, SLOT_count), 3)) Slot(*self, SLOT_done) = 1;
  for (With w(self, other, OBJ_objCounter); w; w.Next()) {
    Slot(*self, SLOT_score) = Call(cvx_Script_scrScore, self, other, Num(Slot(*self, SLOT_count)) * 20, 1);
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
const char* Label(CObjInstance* inst) { return Instance_Slot(inst, SLOT_label)->str; }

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
    Variable_Reset();
    WithIterator_SetCollector(nullptr);
    Code_Function_Free();
    CoreTest::TearDown();
  }
};

TEST_F(CompiledCode, SampleScriptFollowsTheValueRules) {
  CObjInstance* self = I(0);
  CObjInstance* other = I(1);
  cvx::Local res = 7;  // whatever the caller held
  res = cvx::Call(cvx_Script_scrScore, &self, &other, 70, 45);
  ASSERT_EQ(res.Value().Kind(), VALUE_REAL);
  EXPECT_EQ(res.Value().real, 100);  // clamped
  EXPECT_STREQ(Label(self), "max");

  // No return value: the result becomes undefined.
  res = cvx::Call(cvx_Script_scrScore, &self, &other, 20, 0);
  EXPECT_EQ(res.Value().Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Global_Slots[GLOBAL_total].real, 20);
  EXPECT_STREQ(Label(self), "ok");

  // Strings join through the same script; a string with a number is fatal.
  res = cvx::Call(cvx_Script_scrScore, &self, &other, "a", 1);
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
  cvx::Elem(cvx::Slot(I(0), SLOT_label), nan) = 1;
  cvx::Elem(cvx::Slot(I(0), SLOT_label), 1, nan) = 1;
  EXPECT_STREQ(Label(I(0)), "whole");
}

TEST_F(CompiledCode, SampleEventRunsAcrossInstancesAndRestoresSelfAndOther) {
  CObjInstance* self = I(1);
  CObjInstance* other = I(2);
  for (int step = 0; step < 3; ++step) cvx_Object_objCounter_Step_0(&self, &other);
  EXPECT_EQ(self, I(1));
  EXPECT_EQ(other, I(2));
  EXPECT_EQ(cvx::Num(cvx::Slot(I(1), SLOT_count)), 3);
  EXPECT_EQ(cvx::Num(cvx::Slot(I(1), SLOT_done)), 1);
  EXPECT_EQ(cvx::Num(cvx::Slot(I(0), SLOT_done)), 0);  // never written: real 0
  // score of every instance came from its own count, through the script.
  EXPECT_EQ(cvx::Num(cvx::Slot(I(1), SLOT_score)), 61);  // 3 * 20 + 1
  EXPECT_EQ(Instance_Slot(I(0), SLOT_score)->Kind(), VALUE_UNDEFINED);  // 0 is not above 50: no return value

  EXPECT_EQ(cvx::Num(cvx::Builtin(&self, &other, FN_array_length_1d, cvx::Slot(I(1), SLOT_history))), 4);
  EXPECT_EQ(cvx::Num(cvx::Read(cvx::Slot(I(1), SLOT_history), 2)), 2);

  // return inside a with-block leaves through the block's end.
  EXPECT_EQ(cvx::Num(cvx::Call(cvx_Script_scrFirstDone, &self, &other)), 3);
  EXPECT_EQ(self, I(1));
  EXPECT_EQ(other, I(2));
  EXPECT_TRUE(log.empty()) << log;
}

// Strings against literals, string building, div and the bitwise
// operators, switch cases on values, and built-in results read as numbers.
TEST_F(CompiledCode, OperatorsOnStringsAndIntegers) {
  using namespace cvx;
  CObjInstance* self = I(0);
  CObjInstance* other = I(1);
  Slot(self, SLOT_label) = "abc";
  EXPECT_TRUE(Eq(Slot(self, SLOT_label), "abc"));
  EXPECT_TRUE(Ne("abd", Slot(self, SLOT_label)));
  EXPECT_TRUE(Lt(Slot(self, SLOT_label), "abd"));
  EXPECT_FALSE(Eq(Slot(self, SLOT_label), 0));  // kinds differ
  Slot(self, SLOT_score) = Add(Slot(self, SLOT_label), "!");
  AddAssign(Slot(self, SLOT_score), "?");
  AddAssign(Slot(self, SLOT_score), Str(2.5));
  Slot(self, SLOT_score) = Add(Add("<", Slot(self, SLOT_score)), Str(-1));
  EXPECT_STREQ(Instance_Slot(self, SLOT_score)->str, "<abc!?2.50-1");

  Local subject = Slot(self, SLOT_label);
  Local label = "abc";
  EXPECT_TRUE(Case(subject, label));  // a case on a value
  EXPECT_FALSE(Case(subject, 0));
  EXPECT_TRUE(Case(Local(3), 3));

  struct IntCase {
    double got, want;
  } ints[] = {
      {Div(7, 2), 3},        {Div(-7, 2), -3},      {Div(7.9, 2.0), 3},       {BitAnd(12, 10), 8},
      {BitOr(12, 3.7), 15},  {BitXor(5, 1), 4},      {BitNot(0), -1},          {Shl(1, 40), 1099511627776.0},
      {Shr(-5, 1), -3},      {Shl(1, 64), 0},        {Shr(-8, 70), -1},        {Div(-9e18, -1), 9e18},
      {Shr(255, 1), 127},    {Num(Builtin(&self, &other, FN_clamp, 12, 0, 10)), 10},
  };
  for (const IntCase& c : ints) EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(log.empty()) << log;
  EXPECT_EQ(Div(7, 0.5), 0);  // truncates to 0
  EXPECT_TRUE(LogHas(log, "DoRem :: Divide by zero")) << log;
}

// Extension functions by index: the index is checked before the call.
int s_extensionCalled = -1;
TEST_F(CompiledCode, ExtensionCallsCheckTheirIndex) {
  using namespace cvx;
  CObjInstance* self = I(0);
  CObjInstance* other = I(1);
  Code_Function_SetExtensionLookup([](const char*) { return -1; }, [](int id) { return id == 1 ? 1 : FUNCTION_NO_ARGC; });
  VM_SetExtensionCaller([](int id, CObjInstance*, CObjInstance*, ScriptValue* result, int argc, ScriptValue* args) {
    s_extensionCalled = id;
    Value_Copy(result, &args[argc - 1]);
  });
  Local r = Ext(&self, &other, FUNCTION_EXTENSION_BASE + 1, "path");
  EXPECT_EQ(s_extensionCalled, 1);
  EXPECT_TRUE(Eq(r, "path"));
  EXPECT_TRUE(log.empty()) << log;
  s_extensionCalled = -1;
  for (int bad : {FUNCTION_EXTENSION_BASE + 2, 7, -1}) {
    ClearErrors();
    r = Ext(&self, &other, bad, 1);
    EXPECT_EQ(r.Value().Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(LogHas(log, "call to unknown extension function")) << bad;
  }
  EXPECT_EQ(s_extensionCalled, -1);
  VM_SetExtensionCaller(nullptr);
  Code_Function_SetExtensionLookup(nullptr, nullptr);
}

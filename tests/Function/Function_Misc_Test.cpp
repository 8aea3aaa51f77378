/*
 * Event, variable and debug overlay built-ins are called by name and checked through their side
 * effects. Event calls go through a hook table that writes each request into a shared fake world
 * and answers from it who the parent is and which event is running. Variable calls are checked
 * against the variable storage itself, by id as well as by name, with a bare instance head
 * standing in as self. The fixture resets the fake world and installs the hooks before a test,
 * then removes the hooks and frees the instance's variables afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Value/Value_Array.h"
#include "Function/Function_Misc.h"
#include "Session/Session_CommandLine.h"
#include "Function/Function_TestSupport.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_State.h"

namespace {

// Holds just the head of an instance. The cast below works as long as the built-ins under test
// touch nothing beyond that head.
struct TestInstance {
  InstanceHead head;
};
CObjInstance* AsInstance(TestInstance* t) { return reinterpret_cast<CObjInstance*>(t); }

// A small world of objects for the event hooks: object 2's parent is 1,
// object 1 has none; the running event is (object, type, number).
struct EventWorld {
  // Requests in the order they arrived, as texts, so one comparison checks both content and order.
  std::vector<std::string> calls;
  // The default running event is object 2, type 3, number 0; inheriting from it should ask for
  // object 1 with the same type and number.
  int running[3] = {2, 3, 0};
  // Returned by the running-event hook; false means that no event is running.
  bool inEvent = true;
} g_world;

// Joins the numbers with spaces: "object" with {1, 7, 12} gives "object 1 7 12".
std::string Text(const char* what, std::initializer_list<int> n) {
  std::string s = what;
  for (int v : n) s += " " + std::to_string(v);
  return s;
}

// The entries are matched by position, so they must keep the order of the struct's fields. The
// lambdas capture nothing, which is why their state lives in g_world. Object 2 answers 1 as its
// parent, and object 1 answers -100, meaning none.
const FunctionEventHooks kHooks = {
    [](CObjInstance*, CObjInstance*, int type, int number) {
      g_world.calls.push_back(Text("perform", {type, number}));
    },
    [](CObjInstance*, CObjInstance*, int object, int type, int number) {
      g_world.calls.push_back(Text("object", {object, type, number}));
    },
    [](int object) { return object == 1 || object == 2; },
    [](int object) { return object == 2 ? 1 : -100; },
    [](int* object, int* type, int* number) {
      *object = g_world.running[0];
      *type = g_world.running[1];
      *number = g_world.running[2];
      return g_world.inEvent;
    },
};

}  // namespace

class MiscBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Misc_Register();
    // Tests change the running event and the recorded calls, so each starts from the defaults.
    g_world = EventWorld{};
    Function_Event_SetHooks(&kHooks);
    self.head.slots = nullptr;
    self.head.variables = nullptr;
  }
  void TearDown() override {
    Function_Event_SetHooks(nullptr);
    // Frees the variables a test has set on self; the head is a plain member and is not cleaned up
    // elsewhere in this fixture.
    Variable_Instance_FreeHead(&self.head);
    Variable_Reset();
    BuiltinTest::TearDown();
  }
  // Calls a built-in with self as the instance.
  const ScriptValue& CallSelf(const char* name, std::initializer_list<ScriptValue> args) {
    // Passes self as both instances of the call. The returned reference is m_result, so it holds
    // the new result after the next call and must be read or copied before that.
    int index;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    std::vector<ScriptValue> values(args);
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    VM_CallBuiltin(AsInstance(&self), AsInstance(&self), &m_result, static_cast<int>(ptrs.size()), index,
                   ptrs.data());
    return m_result;
  }
  static ScriptValue R(double d) { return Value_MakeReal(d); }

  TestInstance self{};
};

TEST_F(MiscBuiltins, EventsGoThroughTheDispatchHooks) {
  CallSelf("event_perform", {R(2.5), R(3.5)});  // rounded halves to even
  // User event n becomes type 7, number 10 + n, so 3 is recorded as "perform 7 13".
  CallSelf("event_user", {R(3)});
  // Adding 10 to the largest int would overflow, so the number has to be refused before it is
  // offset. Nothing is recorded.
  CallSelf("event_user", {R(2147483647)});  // names no event
  CallSelf("event_perform_object", {R(1), R(7), R(12)});
  // The running object is 2, so this goes to its parent with the running type and number: "object
  // 1 3 0".
  CallSelf("event_inherited", {});
  g_world.running[0] = 1;  // an object without a parent
  CallSelf("event_inherited", {});
  g_world.inEvent = false;
  CallSelf("event_inherited", {});
  // Seven calls leave four records: the oversized user event, the object without a parent and the
  // call outside an event reach no hook that records.
  EXPECT_EQ(g_world.calls,
            (std::vector<std::string>{"perform 2 4", "perform 7 13", "object 1 7 12", "object 1 3 0"}));
  EXPECT_EQ(CallSelf("event_perform", {R(0), R(0)}).Kind(), VALUE_UNDEFINED);

  // Without hooks the built-ins do nothing.
  Function_Event_SetHooks(nullptr);
  // The call just above was still recorded, so the list is emptied before checking that nothing is
  // added.
  g_world.calls.clear();
  CallSelf("event_perform", {R(0), R(0)});
  CallSelf("event_inherited", {});
  EXPECT_TRUE(g_world.calls.empty());
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(MiscBuiltins, GlobalVariablesByName) {
  ScriptValue name = MakeString("score_total");
  EXPECT_EQ(Call("variable_global_exists", {name}).real, 0);
  // Reading an unknown name gives undefined without a report; the log is checked as empty further
  // down.
  EXPECT_EQ(Call("variable_global_get", {name}).Kind(), VALUE_UNDEFINED);
  Call("variable_global_set", {name, R(12)});
  EXPECT_EQ(Call("variable_global_exists", {name}).real, 1);
  EXPECT_EQ(Call("variable_global_get", {name}).real, 12);
  // The same cell compiled code reaches by id.
  ScriptValue v = Value_MakeUndefined();
  EXPECT_TRUE(Variable_GetGlobal(Code_Variable_FindOrAdd("score_total"), ARRAY_INDEX_NONE, &v));
  EXPECT_EQ(v.real, 12);

  // The two-index form packs i * 32000 + j.
  ScriptValue grid = MakeString("grid");
  // Row 1, cell 31999 packs to 1 * 32000 + 31999 = 63999, the index used to read it back by id.
  Call("variable_global_array2_set", {grid, R(1), R(31999), R(5)});
  EXPECT_TRUE(Variable_GetGlobal(Code_Variable_FindOrAdd("grid"), 63999, &v));
  EXPECT_EQ(v.real, 5);
  EXPECT_EQ(Call("variable_global_array2_get", {grid, R(1), R(31999)}).real, 5);
  EXPECT_EQ(Call("variable_global_array_get", {grid, R(0)}).real, 0);  // a grown row reads 0
  EXPECT_EQ(Call("variable_global_array_get", {grid, R(-1)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("variable_global_array2_get", {grid, R(5), R(0)}).Kind(), VALUE_UNDEFINED);
  // A plain value read with an index is undefined, not the fatal indexing error.
  EXPECT_EQ(Call("variable_global_array_get", {name, R(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(log.empty()) << log;

  // Indices past the packed form are reported and nothing happens.
  EXPECT_EQ(Call("variable_global_array_get", {grid, R(32000)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(LogHas(log, "Array index >= 32000"));
  // The limit is reported as an ordinary error, so the run goes on.
  EXPECT_FALSE(Value_Error_RunAborted());
  ClearErrors();
  Call("variable_global_array2_set", {grid, R(0), R(32000), R(9)});
  EXPECT_TRUE(LogHas(log, "Array index >= 32000"));
  ClearErrors();
  Call("variable_global_array_set", {grid, R(-5), R(9)});  // refused by the array, silently
  EXPECT_TRUE(log.empty()) << log;
  // The lowest index never reads as "no index": the whole variable stays.
  Call("variable_global_array_set", {name, R(-2147483648.0), R(9)});
  EXPECT_EQ(Call("variable_global_get", {name}).real, 12);

  // A name that is not a string is a type report.
  Call("variable_global_get", {R(3)});
  // Arguments are counted from 1 in the report, so argument 1 is the name.
  EXPECT_TRUE(LogHas(log, "variable_global_get argument 1 incorrect type expecting a String"));
  ReleaseValue(&v);
  ReleaseValue(&name);
  ReleaseValue(&grid);
}

TEST_F(MiscBuiltins, InstanceVariablesByName) {
  // A built-in variable is read through its getter and written only with a setter.
  static double x = 4;
  Variable_BuiltIn_Add(
      "x",
      [](CObjInstance*, int32_t, ScriptValue* out) {
        Value_SetReal(out, x);
        return true;
      },
      [](CObjInstance*, int32_t, const ScriptValue* v) {
        x = v->real;
        return true;
      });
  Variable_BuiltIn_Add(
      "id",
      [](CObjInstance*, int32_t, ScriptValue* out) {
        Value_SetReal(out, 100001);
        return true;
      },
      nullptr);
  ScriptValue xs = MakeString("x"), ids = MakeString("id"), hp = MakeString("hp"), never = MakeString("never_used");
  EXPECT_EQ(CallSelf("variable_local_exists", {xs}).real, 1);
  EXPECT_EQ(CallSelf("variable_local_get", {xs}).real, 4);
  CallSelf("variable_local_set", {xs, R(9)});
  EXPECT_EQ(x, 9);
  // There is no setter for this variable, so the write is dropped and the next read still gives
  // 100001.
  CallSelf("variable_local_set", {ids, R(5)});
  EXPECT_EQ(CallSelf("variable_local_get", {ids}).real, 100001);

  // Asking about an unused name answers 0 but still gives the name an id, so the count grows by
  // exactly one.
  const int32_t users = Code_Variable_UserCount();
  EXPECT_EQ(CallSelf("variable_local_exists", {never}).real, 0);
  EXPECT_EQ(Code_Variable_UserCount(), users + 1);  // the name now has an id

  CallSelf("variable_local_array_set", {hp, R(2), R(30)});
  EXPECT_EQ(CallSelf("variable_local_exists", {hp}).real, 1);
  EXPECT_EQ(CallSelf("variable_local_array_get", {hp, R(2)}).real, 30);
  // Row 0, cell 2 packs to index 2, the same cell the one-index form wrote.
  EXPECT_EQ(CallSelf("variable_local_array2_get", {hp, R(0), R(2)}).real, 30);
  // The limit applies to the first index too, not just to the cell within a row.
  CallSelf("variable_local_array2_set", {hp, R(32000), R(0), R(1)});
  EXPECT_TRUE(LogHas(log, "Array index >= 32000"));
  // Another instance does not see it.
  TestInstance other{};
  int index;
  ASSERT_TRUE(Code_Function_Find("variable_local_exists", &index));
  ScriptValue* arg = &hp;
  // Called directly because CallSelf would pass self; the name has an id by now, but this instance
  // holds no value for it.
  VM_CallBuiltin(AsInstance(&other), nullptr, &m_result, 1, index, &arg);
  EXPECT_EQ(m_result.real, 0);
  for (ScriptValue* v : {&xs, &ids, &hp, &never}) ReleaseValue(v);
}

TEST_F(MiscBuiltins, DebugOverlaySwitchesOnlyItsBit) {
  // Starts with an unrelated bit set, to show that it survives: 16 + 2 = 18 when switched on, and
  // 16 again when switched off.
  DebugOverlay_SetFlags(16);
  Call("show_debug_overlay", {R(1)});
  EXPECT_EQ(DebugOverlay_Flags, 18);
  ScriptValue one = MakeString("1");
  // A string is not taken as a number, so the flags stay at 18 rather than being switched either
  // way.
  Call("show_debug_overlay", {one});
  EXPECT_EQ(DebugOverlay_Flags, 18);
  // 0.5 counts as off here.
  Call("show_debug_overlay", {R(0.5)});
  EXPECT_EQ(DebugOverlay_Flags, 16);
  // The flags are global and would otherwise carry over into later tests.
  DebugOverlay_SetFlags(0);
  ReleaseValue(&one);
}

// A game's restart (the table of area resets) gives the records of the
// world's areas (variables, instances, rooms, timelines) back as fresh ones,
// each compared whole, so that a field added later is held to this without
// the test naming it; what a restart keeps stays as the game left it.
#include <gtest/gtest.h>

#include "Object/Object_Event.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_RoomInstances.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Room/Room_LayerRows.h"
#include "Room/Room_Main.h"
#include "Run/Run_Link.h"
#include "Run/Run_Loop.h"
#include "Run/Run_Main.h"
#include "Run/Run_Reset.h"
#include "Run/Run_Step.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Arguments.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_List.h"
#include "Variable/Variable_Names.h"
#include "Variable/Variable_Target.h"

namespace {

// Every record of these areas that a restart resets, fresh or not.
struct Fresh {
  bool args, numbers, globals, layout, options, event, life, flags, timeline, roomIndex, tileIds, layerRows;
  bool operator==(const Fresh&) const = default;
};
Fresh Now() {
  return {*Variable_Args == VariableArguments{},     *Variable_Numbers == VariableNumbers{},
          *Variable_Globals == VariableGlobals{},    *Variable_InstanceLayout == VariableInstanceLayout{},
          *Variable_Options == VariableOptions{},    *Object_EventNow == ObjectEventNow{},
          *Object_InstanceLife == ObjectInstanceLife{}, *Object_TargetFlags == ObjectTargetFlags{},
          *TimeLine_Shared == TimeLineShared{},      *Room_Running == RoomRunning{},
          *Room_TileIds == RoomTileIds{},            *Room_LayerRows == RoomLayerRows{}};
}

TEST(AreaResets, ARestartGivesTheWorldsRecordsBackWhole) {
  // A game played a little: each record changed through its area's
  // functions.
  ScriptValue caller[SCRIPT_ARGUMENT_SLOTS]{};
  Script_SetArgumentSlots(caller);
  Script_SetArgumentCount(3);
  Run_SetScore(120);
  IAP_SetDataIndex(4);
  DebugOverlay_SetFps(59.5);
  Variable_SetReadOption(true);
  Variable_Global_InitSlots(3);
  Variable_Global_BindSlot(1, VARIABLE_USER_BASE + 2);
  ASSERT_NE(Variable_Global_Define(VARIABLE_USER_BASE + 7), nullptr);
  Variable_Instance_SetSlotCount(2);
  Variable_Instance_BindSlot(0, VARIABLE_USER_BASE + 3);
  Event_SetCurrent(2, 3, 4, 1);
  Instance_TakeId();
  EXPECT_TRUE(Instance_TakeRemoved());
  Instance_BeginPass();
  TimeLine_NoteStarted();
  Room_RestoreRunning(nullptr, 3, TILE_ID_FIRST + 40);
  LayerRows_SetEnabled(false);
  Room_SetDrawFlag(false);
  const uint64_t pass = Instance_PassCounter;
  const uint32_t names = Variable_NamesGeneration;
  const uint32_t events = Object_EventsVersion;
  const Fresh before = Now();
  // Only the target flags are left as they were: nothing here reaches a
  // target (they are cleared with the rest, below).
  EXPECT_EQ(before, (Fresh{false, false, false, false, false, false, false, true, false, false, false, false}));

  Run_ResetAreas();
  const Fresh all{true, true, true, true, true, true, true, true, true, true, true, true};
  EXPECT_EQ(Now(), all);
  EXPECT_EQ(Script_Arguments, Script_ArgumentBase);
  // What a restart keeps: the pass counter and the events' version count
  // on, the names' generation moves on (ids cached before are stale), and
  // the draw flag stays as the game set it.
  EXPECT_EQ(Instance_PassCounter, pass);
  EXPECT_EQ(Object_EventsVersion, events);
  EXPECT_GT(Variable_NamesGeneration, names);
  EXPECT_FALSE(DrawFlag);
  Room_SetDrawFlag(true);
}

int64_t StoppedClock() { return 5; }
void NoSleep(int64_t) {}
bool NoKey(int32_t) { return false; }

TEST(AreaResets, ARestartGivesTheRunLoopsRecordsBackWhole) {
  // A test's clock and input put in, as a game fixture does.
  Loop_SetClock({StoppedClock, NoSleep});
  StepInputHooks input;
  input.keyDown = NoKey;
  Step_SetInput(input);
  const RunTurnsKept turns = *Run_TurnsKept;
  const RunLinkCounts counts = *Run_LinkCounts;
  EXPECT_FALSE(*Run_LoopClock == LoopClock{});
  EXPECT_FALSE(*Run_StepInput == StepInputHooks{});

  Run_ResetAreas();
  EXPECT_TRUE(*Run_LoopClock == LoopClock{});
  EXPECT_TRUE(*Run_StepInput == StepInputHooks{});
  EXPECT_TRUE(*Run_LoopEnd == RunLoopEnd{});
  // The restart loop's words and the bound link's counts carry over.
  EXPECT_TRUE(*Run_TurnsKept == turns);
  EXPECT_TRUE(*Run_LinkCounts == counts);
}

}  // namespace

/*
 * Starts the game with its first room emptied and lets a test make, click and read widgets by id.
 * StartWidgets has to succeed before the other helpers are used, because it creates the tracker
 * that Make and Run pass as both self and other. Ids are doubles, and Of turns one into an
 * instance.
 */
#include "Game/Game_WidgetFixture.h"

#include <utility>

#include "Builder/Builder_Json.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_Link.h"
#include "Variable/Variable_Instance.h"
#include "Variable/Variable_Names.h"

using namespace cvx;

bool WidgetTest::StartWidgets(std::vector<std::string> args) {
  vxbuilder::GameDef def;
  std::vector<std::string> inputs;
  std::string error;
  if (!vxbuilder::Builder_ReadJson(VX_GAME_DESCRIPTION, &def, &inputs, &error, VX_GAME_CONTENT_DIR)) {
    ADD_FAILURE() << error;
    return false;
  }
  // A reference into def, so these edits reach Start with it.
  vxbuilder::RoomDef& first = *def.rooms.at(0);
  first.instances.clear();
  first.code = -1;
  first.colour = kRoomColour;
  if (!Start(def, Game_LinkTable(), std::move(args))) return false;
  mouse = Create(0, 0, game::object::objMouse);
  cvx::Global(game::global::MouseObject) = mouse;
  tracker = trackerOther = Of(mouse);
  return tracker != nullptr;
}

// c_NULL keeps the kind's default, while 0 is a real size: a button made without sizes is 64 x 12,
// with only width 0 given it is 0 x 12.
double WidgetTest::Make(int32_t object, double parent, double x, double y, double width, double height) {
  return widgets::CreateUIElement(&tracker, &trackerOther, object, parent, x, y, width, height);
}

Local WidgetTest::Run(ScriptFunction fn, const Local& a) { return Call(fn, &tracker, &trackerOther, a); }
Local WidgetTest::Run(ScriptFunction fn, const Local& a, const Local& b) {
  return Call(fn, &tracker, &trackerOther, a, b);
}
Local WidgetTest::Run(ScriptFunction fn, const Local& a, const Local& b, const Local& c) {
  return Call(fn, &tracker, &trackerOther, a, b, c);
}

CObjInstance* WidgetTest::Of(double id) { return Instance_Find(static_cast<int32_t>(id)); }
bool WidgetTest::Alive(double id) {
  CObjInstance* i = Of(id);
  return i && i->Live();
}
double WidgetTest::F(double id, int32_t slot) { return Num(SlotOf(id, slot)); }
std::string WidgetTest::Text(double id, int32_t slot) { return ValueText(Local(SlotOf(id, slot))); }
void WidgetTest::Set(double id, int32_t slot, const Local& v) { SlotOf(id, slot) = v; }
double WidgetTest::B(double id, const char* builtin) { return Real(Of(id), builtin); }
void WidgetTest::SetB(double id, const char* builtin, double v) {
  ScriptValue value = Value_MakeReal(v);
  Variable_SetValue(Of(id), Code_Variable_FindOrAdd(builtin), ARRAY_INDEX_NONE, &value);
}

void WidgetTest::MoveAndStep(int32_t x, int32_t y) {
  MouseMove(x, y);
  Step();
}

// The release comes after the step, so the game takes it in the next frame. Effects that follow a
// step after the press, such as a check box's toggle, also need another Step.
void WidgetTest::ClickAt(int32_t x, int32_t y) {
  MouseDown(1, x, y);
  Step();
  MouseUp(1, x, y);
}

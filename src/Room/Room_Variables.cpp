#include "Room/Room_Variables.h"

#include <type_traits>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Value/Value_Rules.h"
#include "Object/Object_Variables.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Names.h"

namespace {

int32_t Layer(int32_t index) { return index >= 0 && index < ROOM_BACKGROUND_COUNT ? index : 0; }

template <class T>
double AsReal(T v) {
  if constexpr (std::is_same_v<T, bool>) return v ? 1.0 : 0.0;
  return double(v);
}
template <class T>
T FromReal(double d) {
  if constexpr (std::is_same_v<T, bool>) return Real_IsTrue(d);
  else if constexpr (std::is_integral_v<T>) return T(Real_RoundToInt32(d));
  else return T(d);
}

template <auto Member>
bool GetBackground(CObjInstance*, int32_t index, ScriptValue* out) {
  Value_SetReal(out, Run_Room ? AsReal(Run_Room->m_backgrounds[Layer(index)].*Member) : 0.0);
  return true;
}
template <auto Member>
bool SetBackground(CObjInstance*, int32_t index, const ScriptValue* v) {
  using T = std::remove_reference_t<decltype(RoomBackground{}.*Member)>;
  if (Run_Room) Run_Room->m_backgrounds[Layer(index)].*Member = FromReal<T>(Variable_NumberOf(v));
  return true;
}
template <auto Member>
bool GetView(CObjInstance*, int32_t index, ScriptValue* out) {
  Value_SetReal(out, Run_Room ? AsReal(Run_Room->m_views[Layer(index)].*Member) : 0.0);
  return true;
}
template <auto Member>
bool SetView(CObjInstance*, int32_t index, const ScriptValue* v) {
  using T = std::remove_reference_t<decltype(RoomView{}.*Member)>;
  if (Run_Room) Run_Room->m_views[Layer(index)].*Member = FromReal<T>(Variable_NumberOf(v));
  return true;
}

// The size of background resource b (the array index; none reads
// background 0); 0 for an index that names no background.
template <int32_t (CBackground::*Size)() const>
bool GetBackgroundSize(CObjInstance*, int32_t index, ScriptValue* out) {
  const CBackground* b = Background_Data(index == ARRAY_INDEX_NONE ? 0 : index);
  Value_SetReal(out, b ? (b->*Size)() : 0);
  return true;
}

bool GetViewEnabled(CObjInstance*, int32_t, ScriptValue* out) {
  Value_SetReal(out, Run_Room && Run_Room->m_viewsEnabled ? 1 : 0);
  return true;
}
bool SetViewEnabled(CObjInstance*, int32_t, const ScriptValue* v) {
  if (Run_Room) Run_Room->m_viewsEnabled = Real_IsTrue(Variable_NumberOf(v));
  return true;
}

#define VX_BACKGROUND(name, member) \
  Variable_BuiltIn_Add("background_" name, GetBackground<&RoomBackground::member>, SetBackground<&RoomBackground::member>)
#define VX_VIEW(name, member) \
  Variable_BuiltIn_Add("view_" name, GetView<&RoomView::member>, SetView<&RoomView::member>)

}  // namespace

void Room_Variables_Register() {
  VX_BACKGROUND("visible", visible);
  VX_BACKGROUND("foreground", foreground);
  VX_BACKGROUND("index", index);
  VX_BACKGROUND("x", x);
  VX_BACKGROUND("y", y);
  VX_BACKGROUND("htiled", htiled);
  VX_BACKGROUND("vtiled", vtiled);
  VX_BACKGROUND("hspeed", hspeed);
  VX_BACKGROUND("vspeed", vspeed);
  VX_BACKGROUND("xscale", xscale);
  VX_BACKGROUND("yscale", yscale);
  VX_BACKGROUND("alpha", alpha);
  Variable_BuiltIn_Add("background_width", GetBackgroundSize<&CBackground::GetWidth>, nullptr);
  Variable_BuiltIn_Add("background_height", GetBackgroundSize<&CBackground::GetHeight>, nullptr);
  Variable_BuiltIn_Add("view_enabled", GetViewEnabled, SetViewEnabled);
  VX_VIEW("visible", visible);
  VX_VIEW("xview", xview);
  VX_VIEW("yview", yview);
  VX_VIEW("wview", wview);
  VX_VIEW("hview", hview);
  VX_VIEW("xport", xport);
  VX_VIEW("yport", yport);
  VX_VIEW("wport", wport);
  VX_VIEW("hport", hport);
  VX_VIEW("hborder", hborder);
  VX_VIEW("vborder", vborder);
  VX_VIEW("hspeed", hspeed);
  VX_VIEW("vspeed", vspeed);
  VX_VIEW("object", object);
}

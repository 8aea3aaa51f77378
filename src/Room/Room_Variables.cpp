/*
 * Lets scripts read and write the background layers and views of the running room as built-in
 * variables. One table pairs each script name with a getter and, where writing is allowed, a
 * setter; most of these are stamped out from templates that take the field as a parameter. Values
 * pass through as reals and are converted to and from the field's own type. Run_Room is looked up
 * on every access, so the names follow a room change, and without a room reads give 0 and writes
 * do nothing.
 */
#include "Room/Room_Variables.h"

#include <type_traits>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Value/Value_Rules.h"
#include "Object/Object_Variables.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Views are indexed through this bound too, so m_views needs at least ROOM_BACKGROUND_COUNT
// entries. An index of -1 or one past the end gives 0.
int32_t Layer(int32_t index) { return index >= 0 && index < ROOM_BACKGROUND_COUNT ? index : 0; }

template <class T>
double AsReal(T v) {
  if constexpr (std::is_same_v<T, bool>) return v ? 1.0 : 0.0;
  return double(v);
}
// Chosen by the field's type at compile time. The bool case must come first, because bool also
// counts as integral and would otherwise be rounded; 2.7 written to an integer field becomes 3,
// while a float field keeps the fraction.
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
// T is the type of the field itself. The temporary inside decltype is never created, and the
// reference that the expression yields has to be stripped before FromReal can use T.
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
  // Unlike the layer variables, this index picks a background resource and is not folded to 0..7,
  // so 12 asks for background 12 and works without a running room.
  const CBackground* b = Background_Data(index == ARRAY_INDEX_NONE ? 0 : index);
  Value_SetReal(out, b ? (b->*Size)() : 0);
  return true;
}

bool GetViewEnabled(CObjInstance*, int32_t, ScriptValue* out) {
  // One flag covers the whole room, so the array index is ignored.
  Value_SetReal(out, Run_Room && Run_Room->m_viewsEnabled ? 1 : 0);
  return true;
}
bool SetViewEnabled(CObjInstance*, int32_t, const ScriptValue* v) {
  if (Run_Room) Run_Room->m_viewsEnabled = Real_IsTrue(Variable_NumberOf(v));
  return true;
}

// The row of a background or view field, read and written through the
// room's array of them.
template <auto Member>
constexpr BuiltinVariableEntry Background(const char* name) {
  return {name, GetBackground<Member>, SetBackground<Member>};
}
template <auto Member>
constexpr BuiltinVariableEntry View(const char* name) {
  return {name, GetView<Member>, SetView<Member>};
}

// Rows with only a getter leave the setter at its default. A new layer or view field needs just
// one more row here.
constexpr BuiltinVariableEntry kRows[] = {
    Background<&RoomBackground::visible>("background_visible"),
    Background<&RoomBackground::foreground>("background_foreground"),
    Background<&RoomBackground::index>("background_index"),
    Background<&RoomBackground::x>("background_x"),
    Background<&RoomBackground::y>("background_y"),
    Background<&RoomBackground::htiled>("background_htiled"),
    Background<&RoomBackground::vtiled>("background_vtiled"),
    Background<&RoomBackground::hspeed>("background_hspeed"),
    Background<&RoomBackground::vspeed>("background_vspeed"),
    Background<&RoomBackground::xscale>("background_xscale"),
    Background<&RoomBackground::yscale>("background_yscale"),
    Background<&RoomBackground::alpha>("background_alpha"),
    {"background_width", GetBackgroundSize<&CBackground::GetWidth>},
    {"background_height", GetBackgroundSize<&CBackground::GetHeight>},
    {"view_enabled", GetViewEnabled, SetViewEnabled},
    View<&RoomView::visible>("view_visible"),
    View<&RoomView::xview>("view_xview"),
    View<&RoomView::yview>("view_yview"),
    View<&RoomView::wview>("view_wview"),
    View<&RoomView::hview>("view_hview"),
    View<&RoomView::xport>("view_xport"),
    View<&RoomView::yport>("view_yport"),
    View<&RoomView::wport>("view_wport"),
    View<&RoomView::hport>("view_hport"),
    View<&RoomView::hborder>("view_hborder"),
    View<&RoomView::vborder>("view_vborder"),
    View<&RoomView::hspeed>("view_hspeed"),
    View<&RoomView::vspeed>("view_vspeed"),
    View<&RoomView::object>("view_object"),
};

}  // namespace

void Room_Variables_Register() { Variable_BuiltIn_AddAll(kRows); }

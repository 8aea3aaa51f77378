// objInputBox: the editors' one-line field, by default for numbers. A press
// gives it the focus; keys edit Value while it has it; Enter or the loss of
// the focus commits (Decide, for one step). Edited tells owners whether the
// text was changed since the box got the focus, so that focusing a box
// alone never writes its shown (rounded) text back into a field.
#include <string>

#include "Widgets/Widgets.h"

using namespace cvx;
using namespace game;

namespace {

constexpr int32_t kMaxTyped = 10;  // typing stops at this many characters

// The text typed in this step: what keyboard_string gained since the box's
// previous step (the last character when the string was full and started
// over); nothing for a key that types no character.
std::string TypedThisStep(CObjInstance** self, const char* before, int32_t key) {
  Local now = Var(*self, vxv_keyboard_string);
  const char* s = now.Value().Kind() == VALUE_STRING && now.Value().str ? now.Value().str : "";
  const std::string was = before ? before : "";
  const std::string is = s;
  if (is == was) return {};
  if (is.size() > was.size() && is.compare(0, was.size(), was) == 0) return is.substr(was.size());
  if (key == vxc_vk_backspace) return {};
  Local last = Var(*self, vxv_keyboard_lastchar);
  return last.Value().Kind() == VALUE_STRING && last.Value().str ? last.Value().str : "";
}

// The characters of a UTF-8 text, one at a time.
size_t NextChar(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

CVX_EVENT(objInputBox, Create, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Width) = 64;
  Slot(me, instance::Height) = 12;
  Slot(me, instance::Value) = "";
  Slot(me, instance::isNumOnly) = 1;
  Slot(me, instance::Decide) = 0;
  Slot(me, instance::FirstInput) = 1;
  Slot(me, instance::preFocus) = 0;
  Slot(me, instance::Edited) = 0;
  Slot(me, instance::KeyString) = Var(me, vxv_keyboard_string);
}

CVX_EVENT(objInputBox, Step, 0) {
  Inherited(self, other);
  CObjInstance* me = *self;
  Slot(me, instance::Decide) = 0;
  Slot(me, instance::Value) = Str(Slot(me, instance::Value));
  if (Truth(Slot(me, instance::isFocus)) && Truth(Builtin(self, other, vxf_keyboard_check_pressed, vxc_vk_anykey))) {
    const int32_t key = ToInt(Var(me, vxv_keyboard_key));
    Call(cvx_Script_outputDebugMessage, self, other, key);
    if (key == vxc_vk_backspace) {
      Slot(me, instance::Value) = Builtin(self, other, vxf_string_copy, Slot(me, instance::Value), 1,
                                          Num(Builtin(self, other, vxf_string_length, Slot(me, instance::Value))) - 1);
      Slot(me, instance::Edited) = 1;
    } else if (key == vxc_vk_enter) {
      Slot(me, instance::Decide) = 1;
    } else if (key != vxc_vk_shift && key != vxc_vk_control && key != vxc_vk_lshift && key != vxc_vk_rshift) {
      const ScriptValue& before = Slot(me, instance::KeyString);
      const std::string typed = TypedThisStep(self, before.Kind() == VALUE_STRING ? before.str : nullptr, key);
      for (size_t i = 0; i < typed.size();) {
        const size_t next = NextChar(typed, i);
        if (Num(Builtin(self, other, vxf_string_length, Slot(me, instance::Value))) >= kMaxTyped) break;
        if (Truth(Slot(me, instance::FirstInput))) {
          Slot(me, instance::Value) = "";
          Slot(me, instance::FirstInput) = 0;
          Slot(me, instance::Edited) = 1;
        }
        const std::string ch = typed.substr(i, next - i);
        if (!Truth(Slot(me, instance::isNumOnly)) || Truth(Call(cvx_Script_isNumChar, self, other, ch.c_str()))) {
          AddAssign(Slot(me, instance::Value), ch.c_str());
          Slot(me, instance::Edited) = 1;
        }
        i = next;
      }
    }
  }
  if (!Truth(Slot(me, instance::isFocus))) Slot(me, instance::FirstInput) = 1;
  Slot(me, instance::KeyString) = Var(me, vxv_keyboard_string);
}

CVX_EVENT(objInputBox, Step, 2) {
  Inherited(self, other);
  CObjInstance* me = *self;
  const bool focus = Truth(Slot(me, instance::isFocus));
  if (!focus) Slot(me, instance::Decide) = Slot(me, instance::preFocus);
  if (focus && !Truth(Slot(me, instance::preFocus))) Slot(me, instance::Edited) = 0;  // focus gained
  Slot(me, instance::preFocus) = Slot(me, instance::isFocus);
}

CVX_EVENT(objInputBox, Draw, 64) {
  Inherited(self, other);
  using namespace widgets;
  const double frame = Truth(Slot(*self, instance::isFocus)) ? vxc_c_red : vxc_c_white;
  Local text = Slot(*self, instance::Value);
  DrawFace(self, other, vxc_c_black, kGrey);
  DrawFrame(self, other, frame, frame, &text.Value());
}

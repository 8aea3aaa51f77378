// objInputBox: the editors' one-line field, by default for numbers. A press
// gives it the focus; keys edit Value while it has it; Enter or the loss of
// the focus commits (Decide, for one step). Edited tells owners whether the
// text was changed since the box got the focus, so that focusing a box
// alone never writes its shown (rounded) text back into a field. A text
// committed by Enter is not committed again when the focus leaves without a
// further edit (owners would act, and speak, twice). A number box holds the
// range of its field (MinValue, MaxValue): a typed character that would take
// the number outside it is refused, with a message naming the range.
#include <cstdio>
#include <limits>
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

// Whether the number a text reads as (real) lies in the box's range.
bool InRange(CObjInstance** self, CObjInstance** other, const std::string& text) {
  const double v = Num(Builtin(self, other, vxf_real, text.c_str()));
  return v >= Num(Slot(*self, instance::MinValue)) && v <= Num(Slot(*self, instance::MaxValue));
}

}  // namespace

std::string widgets::RangeNumber(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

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
  Slot(me, instance::Committed) = 0;
  Slot(me, instance::RangeSaid) = 0;
  Slot(me, instance::MinValue) = -std::numeric_limits<double>::infinity();
  Slot(me, instance::MaxValue) = std::numeric_limits<double>::infinity();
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
      Slot(me, instance::Committed) = 0;
      Slot(me, instance::RangeSaid) = 0;
    } else if (key == vxc_vk_enter) {
      Slot(me, instance::Decide) = 1;
      Slot(me, instance::Committed) = 1;
    } else if (key != vxc_vk_shift && key != vxc_vk_control && key != vxc_vk_lshift && key != vxc_vk_rshift) {
      const ScriptValue& before = Slot(me, instance::KeyString);
      const std::string typed = TypedThisStep(self, before.Kind() == VALUE_STRING ? before.str : nullptr, key);
      for (size_t i = 0; i < typed.size();) {
        const size_t next = NextChar(typed, i);
        if (Num(Builtin(self, other, vxf_string_length, Slot(me, instance::Value))) >= kMaxTyped) break;
        const std::string ch = typed.substr(i, next - i);
        const bool numOnly = Truth(Slot(me, instance::isNumOnly));
        const bool takes = !numOnly || Truth(Call(cvx_Script_isNumChar, self, other, ch.c_str()));
        // A number its field cannot hold is refused before it changes the
        // text (the first character too: the shown value stays).
        if (takes && numOnly) {
          const ScriptValue& now = Slot(me, instance::Value);
          const std::string before = Truth(Slot(me, instance::FirstInput)) || now.Kind() != VALUE_STRING || !now.str ? "" : now.str;
          if (!InRange(self, other, before + ch)) {
            // Said once while the box keeps refusing (the keys that follow
            // a refused one are refused too, in silence).
            if (!Truth(Slot(me, instance::RangeSaid))) {
              const std::string text = "入力できる値は " + widgets::RangeNumber(Num(Slot(me, instance::MinValue))) + " から " +
                                       widgets::RangeNumber(Num(Slot(me, instance::MaxValue))) + " までです。";
              Slot(me, instance::RangeSaid) = 1;
              Builtin(self, other, vxf_show_message, text.c_str());
            }
            break;
          }
          Slot(me, instance::RangeSaid) = 0;
        }
        if (Truth(Slot(me, instance::FirstInput))) {
          Slot(me, instance::Value) = "";
          Slot(me, instance::FirstInput) = 0;
          Slot(me, instance::Edited) = 1;
          Slot(me, instance::Committed) = 0;
        }
        if (takes) {
          AddAssign(Slot(me, instance::Value), ch.c_str());
          Slot(me, instance::Edited) = 1;
          Slot(me, instance::Committed) = 0;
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
  // The focus leaving commits, unless Enter committed this very text.
  if (!focus) Slot(me, instance::Decide) = Truth(Slot(me, instance::Committed)) ? Local(0) : Local(Slot(me, instance::preFocus));
  if (focus && !Truth(Slot(me, instance::preFocus))) {  // focus gained
    Slot(me, instance::Edited) = 0;
    Slot(me, instance::Committed) = 0;
    Slot(me, instance::RangeSaid) = 0;
  }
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

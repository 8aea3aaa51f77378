// The keyboard and mouse values of the built-in variables, and the
// virtual-button section of saved games: held here until the input area is
// built (there are no virtual buttons yet, so the table is empty).
#include "IO/IO_InputState.h"

#include <string>

#include "Buffer/Buffer_Class.h"
#include "Code/Code_Value.h"

namespace {

constexpr int32_t VIRTUAL_BUTTON_MARKER = 851;
constexpr size_t KEYBOARD_STRING_MAX = 1024;

struct InputState {
  int32_t currentKey = 0, lastKey = 0, lastChar = 0;
  std::string typed;
  int32_t mouseButton = 0, lastButton = 0;
};
InputState g_input;

}  // namespace

int32_t IO_GetCurrentKey() { return g_input.currentKey; }
void IO_SetCurrentKey(int32_t key) { g_input.currentKey = key; }
int32_t IO_GetLastKey() { return g_input.lastKey; }
void IO_SetLastKey(int32_t key) { g_input.lastKey = key; }
int32_t IO_GetLastChar() { return g_input.lastChar; }
void IO_SetLastChar(int32_t code) { g_input.lastChar = code; }
const char* IO_GetKeyboardString() { return g_input.typed.c_str(); }
void IO_SetKeyboardString(const char* text) {
  g_input.typed = text ? text : "";
  if (g_input.typed.size() > KEYBOARD_STRING_MAX)
    g_input.typed.erase(0, g_input.typed.size() - KEYBOARD_STRING_MAX);
}
int32_t IO_GetMouseButton(int32_t device) { return device == 0 ? g_input.mouseButton : 0; }
void IO_SetMouseButton(int32_t button, int32_t device) {
  if (device == 0) g_input.mouseButton = button;
}
int32_t IO_GetLastButton(int32_t device) { return device == 0 ? g_input.lastButton : 0; }
void IO_SetLastButton(int32_t button, int32_t device) {
  if (device == 0) g_input.lastButton = button;
}
void IO_ResetInputState() { g_input = InputState{}; }

void IO_SaveVirtualButtons(IBuffer* buffer) {
  ScriptValue v = Value_MakeReal(VIRTUAL_BUTTON_MARKER);
  buffer->Write(BUFFER_S32, &v);
  v = Value_MakeReal(0);  // no slots
  buffer->Write(BUFFER_S32, &v);
}

bool IO_RestoreVirtualButtons(IBuffer* buffer) {
  ScriptValue v = Value_MakeUndefined();
  buffer->Read(BUFFER_S32, &v);
  if (v.Kind() != VALUE_REAL || v.real != VIRTUAL_BUTTON_MARKER) return false;
  buffer->Read(BUFFER_S32, &v);  // the count (this table keeps no slots to fill)
  return true;
}

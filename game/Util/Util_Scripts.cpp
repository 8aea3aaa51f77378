// Small utility scripts the game's editors share: the debug line of the
// current instance and the test for a character of a decimal number.
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

// (value): one debug line, the current instance's object name, ":" and
// string(value).
CVX_SCRIPT(outputDebugMessage) {
  Local line = Add(Builtin(self, other, vxf_object_get_name, Var(*self, vxv_object_index)), ":");
  line = Add(line, Str(Argument(argc, args, 0)));
  Builtin(self, other, vxf_show_debug_message, line);
  return res;
}

// (text): 1 when its first character is "-", "." or a digit, else 0.
CVX_SCRIPT(isNumChar) {
  const ScriptValue& text = Argument(argc, args, 0);
  if (text.Kind() != VALUE_STRING || !text.str || !text.str[0]) return Return(res, 0);
  const unsigned char c = static_cast<unsigned char>(text.str[0]);
  return Return(res, (c == '-' || c == '.' || (c >= '0' && c <= '9')) ? 1 : 0);
}

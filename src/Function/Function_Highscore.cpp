/*
 * Turns script calls into calls on the highscore table: arguments are converted, the table
 * functions store or look up the entry, and what they return goes into the script result.
 * Registering loads the table first and then adds the names. Drawing looks up each position anew
 * and uses the current draw colour and alpha. Showing the table only clears the input state.
 */
#include "Function/Function_Highscore.h"

#include <cstdint>
#include <cstdio>

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"
#include "Font/Font_Text.h"
#include "Graphics/Graphics_Draw.h"
#include "IO/IO_Highscore.h"
#include "IO/IO_Input.h"
#include "Platform/Console.h"
#include "Variable/Variable_Builtin.h"

namespace {

BUILTIN(F_HighscoreClear) {
  Highscore_Clear();
}

BUILTIN(F_HighscoreAdd) {
  Highscore_Add(Arg_GetString(args, 0), Arg_GetIntRounded(args, 1));
}

// Stores Run_Score, rounded to a whole number, under the fixed name "DEFAULT", and then clears the
// input state.
BUILTIN(F_HighscoreAddCurrent) {
  Highscore_Add("DEFAULT", Real_RoundToInt32(Run_Score));
  IO_Clear();
}

BUILTIN(F_HighscoreValue) {
  Value_SetReal(result, Highscore_Value(Arg_GetIntRounded(args, 0)));
}

BUILTIN(F_HighscoreName) {
  const char* name = Highscore_Name(Arg_GetIntRounded(args, 0));
  // A position without a name gives an empty string, so the result is still a string.
  Value_SetString(result, name ? name : "");
}

// The table in the rectangle: names from the left, scores ending at the right
// edge, a tenth of the height per entry.
void DrawTable(double x1, double y1, double x2, double y2) {
  const float x = float(Real_RoundToInt32(x1));
  const float w = float(Real_RoundToInt32(x2 - x1));
  // The row height is rounded once and then repeated. A height of 204 gives 20.4, so rows are 20
  // apart and ten of them cover 200.
  const int32_t step = Real_RoundToInt32((y2 - y1) / 10.0);
  float y = float(Real_RoundToInt32(y1));
  // Only the low 24 bits are kept, because alpha is passed separately.
  const uint32_t colour = Draw_GetColour() & 0xFFFFFFu;
  const float alpha = Draw_GetAlpha();
  for (int position = 1; position <= HIGHSCORE_COUNT; ++position) {
    // A position without a name skips only the name; its score is still drawn and its row still
    // takes up space.
    if (const char* name = Highscore_Name(position)) Text_Draw(x, y, name, -1.0f, -1.0f, colour, alpha);
    // The longest 32-bit value, -2147483648, needs 11 characters and the terminator.
    char score[16];
    std::snprintf(score, sizeof score, "%d", Highscore_Value(position));
    // Right alignment comes from the measured width: with x 10, w 200 and a score 30 wide, drawing
    // starts at 180.
    Text_Draw(x + w - float(Text_Width(score, -1.0f, -1.0f)), y, score, -1.0f, -1.0f, colour, alpha);
    y += float(step);
  }
}

BUILTIN(F_DrawHighscore) {
  DrawTable(Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

// Caption and escape texts are not used: no highscore window is shown.
BUILTIN(F_HighscoreSetStrings) {
  // Only the second argument is used; a value that is not a string passes null.
  Highscore_SetNobody(args[1].Kind() == VALUE_STRING ? args[1].str : nullptr);
}

BUILTIN(F_HighscoreSetFont) {
  dbg_csol.Output("Function F_HighscoreSetFont has no implementation.\n\n");
}

// The window's settings: no window is shown.
BUILTIN(F_HighscoreIgnore) { (void)result, (void)argc, (void)args; }

BUILTIN(F_HighscoreShow) {
  IO_Clear();
}

}  // namespace

void Function_Highscore_Register() {
  Highscore_Load();
  static const BuiltinEntry entries[] = {
      {"highscore_clear", F_HighscoreClear, 0},
      {"highscore_add", F_HighscoreAdd, 2},
      {"highscore_add_current", F_HighscoreAddCurrent, 0},
      {"highscore_value", F_HighscoreValue, 1},
      {"highscore_name", F_HighscoreName, 1},
      {"draw_highscore", F_DrawHighscore, 4},
      {"highscore_set_strings", F_HighscoreSetStrings, 3},
      {"highscore_set_font", F_HighscoreSetFont, 3},
      BuiltinCountBy({"highscore_set_colors", F_HighscoreIgnore, 3}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"highscore_set_border", F_HighscoreIgnore, 1}, BUILTIN_COUNT_ROUTINE),
      BuiltinCountBy({"highscore_set_background", F_HighscoreIgnore, 1}, BUILTIN_COUNT_ROUTINE),
      {"highscore_show", F_HighscoreShow, 1},
      {"highscore_show_ext", F_HighscoreShow, 7},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

#include "Function/Function_Math.h"

#include <cmath>

#include "Base/Base_Random.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Value/Value_Rules.h"

namespace {

// The single-precision pi of the runtime's geometry.
constexpr double PI_SINGLE = 3.1415927410125732;
constexpr float PI_FLOAT = 3.14159274f;

// A result whose fractional part is below 0.0001 in magnitude becomes its
// whole part (toward zero): 3.00005 gives 3, 2.99995 stays.
float SnapToWhole(float r) {
  float whole = std::trunc(r);
  return std::fabs(r - whole) < 0.0001f ? whole + 0.0f : r;  // no negative zero
}

BUILTIN(F_Round) {
  Value_SetReal(result, Real_RoundToInt32(Arg_GetReal(args, 0)));
}

BUILTIN(F_Ceil) {
  Value_SetReal(result, std::ceil(Arg_GetReal(args, 0)));
}

BUILTIN(F_Abs) {
  Value_SetReal(result, std::fabs(Arg_GetReal(args, 0)));
}

BUILTIN(F_Sign) {
  double x = Arg_GetReal(args, 0);
  Value_SetReal(result, x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0);
}

// The lower bound first, then the upper: with hi below lo the result is hi.
BUILTIN(F_Clamp) {
  double x = Arg_GetReal(args, 0);
  double lo = Arg_GetReal(args, 1);
  double hi = Arg_GetReal(args, 2);
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  Value_SetReal(result, x);
}

// The smallest or largest of any number of reals; the earliest of equal
// ones wins. No argument gives 0; an argument that is not a real is
// reported (not fatal) and gives 0.
void MinMax(ScriptValue* result, int argc, const ScriptValue* args, bool wantMax) {
  double best = 0.0;
  for (int i = 0; i < argc; ++i) {
    if (args[i].Kind() != VALUE_REAL) {
      Code_Error_Report(wantMax ? "Error max(): illegal argument; strings not permitted"
                                : "Error min(): illegal argument; strings not permitted",
                        false);
      Value_SetReal(result, 0.0);
      return;
    }
    double x = args[i].real;
    if (i == 0 || (wantMax ? x > best : x < best)) best = x;
  }
  Value_SetReal(result, best);
}

BUILTIN(F_Min) { MinMax(result, argc, args, false); }
BUILTIN(F_Max) { MinMax(result, argc, args, true); }

BUILTIN(F_Sin) {
  Value_SetReal(result, std::sin(Arg_GetReal(args, 0)));
}

BUILTIN(F_Cos) {
  Value_SetReal(result, std::cos(Arg_GetReal(args, 0)));
}

BUILTIN(F_DegToRad) {
  Value_SetReal(result, Arg_GetReal(args, 0) * PI_SINGLE / 180.0);
}

// Coordinates, the sum of squares and the root in single precision.
BUILTIN(F_PointDistance) {
  float dx = static_cast<float>(Arg_GetReal(args, 2)) - static_cast<float>(Arg_GetReal(args, 0));
  float dy = static_cast<float>(Arg_GetReal(args, 3)) - static_cast<float>(Arg_GetReal(args, 1));
  float sum = dx * dx + dy * dy;
  Value_SetReal(result, std::sqrt(sum));
}

// Degrees from the first point to the second, counter-clockwise with y
// pointing down, in [0, 360), in single precision.
BUILTIN(F_PointDirection) {
  float dx = static_cast<float>(Arg_GetReal(args, 2)) - static_cast<float>(Arg_GetReal(args, 0));
  float dy = static_cast<float>(Arg_GetReal(args, 3)) - static_cast<float>(Arg_GetReal(args, 1));
  float r;
  if (dx == 0.0f) {
    r = dy > 0.0f ? 270.0f : dy < 0.0f ? 90.0f : 0.0f;
  } else {
    float a = std::atan2(dy, dx) * 180.0f / PI_FLOAT;
    r = a <= 0.0f ? -a : 360.0f - a;
    r += 0.0f;  // no negative zero
  }
  Value_SetReal(result, r);
}

// length * cos(direction) and -(length * sin(direction)): the angle, the
// cosine or sine and the product each rounded to single precision.
float LengthDir(double length, double direction, bool vertical) {
  float len = static_cast<float>(length);
  float dir = static_cast<float>(direction);
  float angle = static_cast<float>(dir * PI_SINGLE / 180.0);
  float f = static_cast<float>(vertical ? std::sin(static_cast<double>(angle)) : std::cos(static_cast<double>(angle)));
  float r = len * f;
  return SnapToWhole(vertical ? -r : r);
}

BUILTIN(F_LengthDirX) {
  Value_SetReal(result, LengthDir(Arg_GetReal(args, 0), Arg_GetReal(args, 1), false));
}

BUILTIN(F_LengthDirY) {
  Value_SetReal(result, LengthDir(Arg_GetReal(args, 0), Arg_GetReal(args, 1), true));
}

BUILTIN(F_DotProduct) {
  Value_SetReal(result, Arg_GetReal(args, 0) * Arg_GetReal(args, 2) + Arg_GetReal(args, 1) * Arg_GetReal(args, 3));
}

BUILTIN(F_IsUndefined) {
  Value_SetReal(result, args[0].Kind() == VALUE_UNDEFINED ? 1.0 : 0.0);
}

// One real in [0, 1) becomes the epsilon; any other real is reported (not
// fatal) and leaves it unchanged; another count or kind does nothing.
BUILTIN(F_MathSetEpsilon) {
  if (argc != 1 || args[0].Kind() != VALUE_REAL) return;
  if (Compare_SetEpsilon(args[0].real)) return;
  Code_Error_Report("math_set_epsilon :: value should be greater than or equal to 0 and less than 1", false);
}

// x times one draw of the run's generator over 2^32: [0, x) for x above 0,
// (x, 0] below; a draw is taken also for x 0.
BUILTIN(F_Random) {
  Value_SetReal(result, Random_Real(Arg_GetReal(args, 0)));
}

// A whole number from 0 to n inclusive (n rounded), from two draws.
BUILTIN(F_IRandom) {
  Value_SetReal(result, static_cast<double>(Random_IRandom(Arg_GetIntRounded(args, 0))));
}


}  // namespace

void Function_Math_Register() {
  static const BuiltinEntry entries[] = {
      {"round", F_Round, 1},
      {"ceil", F_Ceil, 1},
      {"abs", F_Abs, 1},
      {"sign", F_Sign, 1},
      {"clamp", F_Clamp, 3},
      {"min", F_Min, -1},
      {"max", F_Max, -1},
      {"sin", F_Sin, 1},
      {"cos", F_Cos, 1},
      {"degtorad", F_DegToRad, 1},
      {"point_distance", F_PointDistance, 4},
      {"point_direction", F_PointDirection, 4},
      {"lengthdir_x", F_LengthDirX, 2},
      {"lengthdir_y", F_LengthDirY, 2},
      {"dot_product", F_DotProduct, 4},
      {"is_undefined", F_IsUndefined, 1},
      BuiltinCountBy({"math_set_epsilon", F_MathSetEpsilon, 1}, BUILTIN_COUNT_ROUTINE),
      {"random", F_Random, 1},
      {"irandom", F_IRandom, 1},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

// Small scripts that the rest of the game shares: the trace line, a
// character test, list and array dumps, angle helpers, a choice, a guarded
// list read, a list reversal, the depth order of instances and the line
// counter of the stage's sprite lists.
#include <cmath>

#include "Files/Files_Common.h"

using namespace cvx;
using namespace game;

// outputDebugMessage(text): "<object name>:<text>" where show_debug_message
// writes.
CVX_SCRIPT(outputDebugMessage) {
  Local name = Builtin(self, other, vxf_object_get_name, Var(*self, vxv_object_index));
  Builtin(self, other, vxf_show_debug_message, Add(Add(name, ":"), Str(Argument(argc, args, 0))));
  return res;
}

// isNumChar(text): 1 when the first character is "-", "." or a digit.
CVX_SCRIPT(isNumChar) {
  const ScriptValue& text = Argument(argc, args, 0);
  if (text.Kind() != VALUE_STRING || !text.str || !text.str[0]) return Return(res, 0);
  double c = Num(Builtin(self, other, vxf_ord, text));
  return Return(res, c == 45 || c == 46 || (c >= 48 && c <= 57) ? 1 : 0);
}

// dump_list(list): every value's text followed by ",".
CVX_SCRIPT(dump_list) {
  const ScriptValue& list = Argument(argc, args, 0);
  Local out = "";
  for (double i = 0; i < files::ListSize(self, other, list); ++i)
    AddAssign(out, Add(Str(files::ListAt(self, other, list, i)), ","));
  return Return(res, std::move(out));
}

// dump_array(array): the same over a one-dimensional array.
CVX_SCRIPT(dump_array) {
  const ScriptValue& array = Argument(argc, args, 0);
  Local out = "";
  for (double i = 0; i < Num(Builtin(self, other, vxf_array_length_1d, array)); ++i)
    AddAssign(out, Add(Str(Read(array, i)), ","));
  return Return(res, std::move(out));
}

// angle_diff(a, b): the signed smallest turn from b to a, -180 up to 180.
CVX_SCRIPT(angle_diff) {
  // 1. a - b; a difference that is not a number counts as 0.
  auto number = [](const ScriptValue& v) {
    return v.Kind() == VALUE_REAL || v.Kind() == VALUE_INT32 || v.Kind() == VALUE_INT64;
  };
  const ScriptValue& a = Argument(argc, args, 0);
  const ScriptValue& b = Argument(argc, args, 1);
  double r = number(a) && number(b) ? Num(a) - Num(b) : 0;
  // 2-4. Into -180 up to 180, the C library's fmod keeping the sign.
  r = std::fmod(r, 360);
  r = std::fmod(r + 540, 360);
  return Return(res, r - 180);
}

// angle_rev(a): 180 - a.
CVX_SCRIPT(angle_rev) { return Return(res, 180 - Num(Argument(argc, args, 0))); }

// tri_exp(condition, x, y): a copy of x when the condition is above 0.5, else of y.
CVX_SCRIPT(tri_exp) {
  return Return(res, Num(Argument(argc, args, 0)) > 0.5 ? Argument(argc, args, 1) : Argument(argc, args, 2));
}

// safe_list(list, position): the value there, or noone outside the list.
CVX_SCRIPT(safe_list) {
  const ScriptValue& list = Argument(argc, args, 0);
  const ScriptValue& pos = Argument(argc, args, 1);
  const bool number = pos.Kind() == VALUE_REAL || pos.Kind() == VALUE_INT32 || pos.Kind() == VALUE_INT64;
  if (number && Num(pos) >= 0 && Num(pos) < files::ListSize(self, other, list))
    return Return(res, files::ListAt(self, other, list, Num(pos)));
  return Return(res, noone);
}

// ds_list_reverse(list): reversed in place through insert, replace and delete.
CVX_SCRIPT(ds_list_reverse) {
  const ScriptValue& list = Argument(argc, args, 0);
  double n = files::ListSize(self, other, list);
  if (!(n > 1)) return Return(res, 0);
  for (double i = 0; i < n / 2; ++i) {
    Local v = files::ListAt(self, other, list, i);
    Builtin(self, other, vxf_ds_list_insert, list, n - 1 - i, v);
    Builtin(self, other, vxf_ds_list_replace, list, i, files::ListAt(self, other, list, n - i));
    Builtin(self, other, vxf_ds_list_delete, list, n - i);
  }
  return Return(res, 1);
}

// ds_list_sort_draworder(list): instance ids by falling depth; equal depths
// keep their order.
CVX_SCRIPT(ds_list_sort_draworder) {
  const ScriptValue& list = Argument(argc, args, 0);
  for (double i = 0; i < files::ListSize(self, other, list); ++i) {
    double best = -1, bestDepth = -10000000;
    for (double j = 0; j < files::ListSize(self, other, list) - i; ++j) {
      double depth = Num(VarOf(files::ListAt(self, other, list, j), vxv_depth));
      if (Lt(bestDepth, depth)) best = j, bestDepth = depth;
    }
    if (best != -1) {
      Local v = files::ListAt(self, other, list, best);
      Builtin(self, other, vxf_ds_list_delete, list, best);
      Builtin(self, other, vxf_ds_list_add, list, v);
    }
  }
  return res;
}

// count_text_file_line(file): always 10; nothing is read.
CVX_SCRIPT(count_text_file_line) { return Return(res, 10); }

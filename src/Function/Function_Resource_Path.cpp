// The path built-ins over the path table and its records.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

using namespace resource_args;

namespace {

// Gives scripts access to the path table by index: lookups, getters, edits of points and settings,
// and operations on whole paths. PathOf turns argument 0 into a record or null, and both the
// getters and the CHANGE built-ins go through it, so a bad index ends in -1 or in no change rather
// than in a null dereference. Duplicating, appending and deleting report a missing path instead.
// The registration function at the end ties the script names to the routines.
CPath* PathOf(const ScriptValue* args) {
  const int index = Int(args, 0);
  return Path_Exists(index) ? Path_Get(index) : nullptr;
}

BUILTIN(F_PathExists) {
  Value_SetReal(result, Path_Exists(Int(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(F_PathGetName) {
  // The index is not tested here, so the answer for a missing path comes from Path_Name and
  // Resource_SetName.
  Resource_SetName(result, Path_Name(Int(args, 0)));
}

// A getter: -1 for a missing path.
template <auto Read>
constexpr BuiltinRoutine Getter = FieldGetter<PathOf, Read>;
// A lambda without captures can be a template argument, so each field gets a routine of its own,
// while the lookup and the -1 stay in one place.
constexpr BuiltinRoutine F_PathGetLength = Getter<[](const CPath& p) { return p.GetLength(); }>;
constexpr BuiltinRoutine F_PathGetKind = Getter<[](const CPath& p) { return p.m_kind; }>;
// A flag is turned into 1 or 0, so a script can tell an open path (0) from a missing one (-1).
constexpr BuiltinRoutine F_PathGetClosed = Getter<[](const CPath& p) { return p.m_closed ? 1 : 0; }>;
constexpr BuiltinRoutine F_PathGetPrecision = Getter<[](const CPath& p) { return p.m_precision; }>;
constexpr BuiltinRoutine F_PathGetNumber = Getter<[](const CPath& p) { return p.GetCount(); }>;
// The two-parameter form of a reader also receives the arguments, here to fetch the point number.
// That number goes to GetPoint without a range check at this level.
constexpr BuiltinRoutine F_PathGetPointX =
    Getter<[](const CPath& p, const ScriptValue* a) { return p.GetPoint(Int(a, 1)).x; }>;
constexpr BuiltinRoutine F_PathGetPointY =
    Getter<[](const CPath& p, const ScriptValue* a) { return p.GetPoint(Int(a, 1)).y; }>;
constexpr BuiltinRoutine F_PathGetPointSpeed =
    Getter<[](const CPath& p, const ScriptValue* a) { return p.GetPoint(Int(a, 1)).speed; }>;
// Argument 1 is read as a real here, not as a whole number like the point number above, so a
// fraction such as 0.25 reaches GetX intact.
constexpr BuiltinRoutine F_PathGetX = Getter<[](const CPath& p, const ScriptValue* a) { return p.GetX(Real(a, 1)); }>;
constexpr BuiltinRoutine F_PathGetY = Getter<[](const CPath& p, const ScriptValue* a) { return p.GetY(Real(a, 1)); }>;
constexpr BuiltinRoutine F_PathGetSpeed =
    Getter<[](const CPath& p, const ScriptValue* a) { return p.GetSpeed(Real(a, 1)); }>;

// A change of one path: nothing for a missing path; no result.
#define CHANGE(name, n, body)                     \
  BUILTIN(name) {                        \
    CPath* p = PathOf(args);                      \
    if (!p) return;                               \
    body;                                         \
  }
// Each line expands to a complete built-in in which p is known to be non-null. The commas inside
// the call's parentheses do not split the macro argument, so body may be a call with several
// arguments.
CHANGE(F_PathSetKind, 2, p->SetKind(Int(args, 1)))
CHANGE(F_PathSetClosed, 2, p->SetClosed(Flag(args, 1)))
CHANGE(F_PathSetPrecision, 2, p->SetPrecision(Int(args, 1)))
CHANGE(F_PathAddPoint, 4, p->AddPoint(Float(args, 1), Float(args, 2), Float(args, 3)))
CHANGE(F_PathInsertPoint, 5, p->InsertPoint(Int(args, 1), Float(args, 2), Float(args, 3), Float(args, 4)))
CHANGE(F_PathChangePoint, 5, p->ChangePoint(Int(args, 1), Float(args, 2), Float(args, 3), Float(args, 4)))
CHANGE(F_PathDeletePoint, 2, p->DeletePoint(Int(args, 1)))
CHANGE(F_PathClearPoints, 1, p->Clear())
CHANGE(F_PathReverse, 1, p->Reverse())
CHANGE(F_PathMirror, 1, p->Mirror())
CHANGE(F_PathFlip, 1, p->Flip())
CHANGE(F_PathRotate, 2, p->Rotate(Float(args, 1)))
CHANGE(F_PathRescale, 3, p->Rescale(Float(args, 1), Float(args, 2)))
CHANGE(F_PathShift, 3, p->Shift(Float(args, 1), Float(args, 2)))
#undef CHANGE

BUILTIN(F_PathAdd) { Value_SetReal(result, Path_Add()); }

// A failed duplicate gives -1, never an index another path may hold.
BUILTIN(F_PathDuplicate) {
  // Written before the check, so that the early return below leaves -1 behind.
  Value_SetReal(result, -1.0);
  const int index = Int(args, 0);
  if (!Path_Exists(index)) return Resource_Report("Trying to duplicate non-existing path.");
  Value_SetReal(result, Path_Duplicate(index));
}

BUILTIN(F_PathAssign) {
  // No index is tested beforehand: the outcome of Path_Assign decides, and one message covers
  // whatever made it fail.
  if (!Path_Assign(Int(args, 0), Int(args, 1))) Resource_Report("Error assigning a path.");
}

BUILTIN(F_PathAppend) {
  CPath* path = PathOf(args);
  // The path being extended is checked before the appended one, so if both are missing only this
  // report appears.
  if (!path) return Resource_Report("Appending to non-existing path.");
  const int appended = Int(args, 1);
  if (!Path_Exists(appended)) return Resource_Report("Appending a non-existing path.");
  // Both arguments may name the same path and still pass the checks, so Append can receive its own
  // record as the source.
  path->Append(*Path_Get(appended));
}

BUILTIN(F_PathDelete) {
  // 0 stands for failure and is in place before the existence check can return.
  Value_SetReal(result, 0.0);
  const int index = Int(args, 0);
  if (!Path_Exists(index)) return Resource_Report("Trying to delete non-existing path.");
  Value_SetReal(result, Path_Delete(index) ? 1.0 : 0.0);
}

}  // namespace

void Function_Resource_RegisterPath() {
  // The last number must be one more than the highest argument index the routine reads:
  // path_insert_point reads arguments 0 to 4 and so has 5. Being static, the table stays valid
  // after this function returns.
  static const BuiltinEntry entries[] = {
      {"path_exists", F_PathExists, 1},
      {"path_get_name", F_PathGetName, 1},
      {"path_name", F_PathGetName, 1},
      {"path_get_length", F_PathGetLength, 1},
      {"path_get_kind", F_PathGetKind, 1},
      {"path_get_closed", F_PathGetClosed, 1},
      {"path_get_precision", F_PathGetPrecision, 1},
      {"path_get_number", F_PathGetNumber, 1},
      {"path_get_point_x", F_PathGetPointX, 2},
      {"path_get_point_y", F_PathGetPointY, 2},
      {"path_get_point_speed", F_PathGetPointSpeed, 2},
      {"path_get_x", F_PathGetX, 2},
      {"path_get_y", F_PathGetY, 2},
      {"path_get_speed", F_PathGetSpeed, 2},
      {"path_set_kind", F_PathSetKind, 2},
      {"path_set_closed", F_PathSetClosed, 2},
      {"path_set_precision", F_PathSetPrecision, 2},
      {"path_add", F_PathAdd, 0},
      {"path_duplicate", F_PathDuplicate, 1},
      {"path_assign", F_PathAssign, 2},
      {"path_append", F_PathAppend, 2},
      {"path_delete", F_PathDelete, 1},
      {"path_add_point", F_PathAddPoint, 4},
      {"path_insert_point", F_PathInsertPoint, 5},
      {"path_change_point", F_PathChangePoint, 5},
      {"path_delete_point", F_PathDeletePoint, 2},
      {"path_clear_points", F_PathClearPoints, 1},
      {"path_reverse", F_PathReverse, 1},
      {"path_mirror", F_PathMirror, 1},
      {"path_flip", F_PathFlip, 1},
      {"path_rotate", F_PathRotate, 2},
      {"path_rescale", F_PathRescale, 3},
      {"path_shift", F_PathShift, 3},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

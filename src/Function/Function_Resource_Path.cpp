// The path built-ins.
//
// WAITING FOR THE PATH TABLE: paths are not built yet, so no index names a
// path and every built-in gives the result its row lists for a missing
// path (-1 from the getters, nothing from the setters, the listed
// messages). The effect on an existing path joins each routine when the
// path area lands.
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"

using namespace resource_args;

namespace {

// The path table as far as it exists.
bool PathExists(int) { return false; }
const char* PathName(int) { return "<undefined>"; }
int PathAdd() { return -1; }
bool PathAssign(int, int) { return false; }

RESOURCE_ROUTINE(F_PathExists) {
  RESOURCE_NEED(1);
  Value_SetReal(result, PathExists(Int(args, 0)) ? 1.0 : 0.0);
}

RESOURCE_ROUTINE(F_PathGetName) {
  RESOURCE_NEED(1);
  Resource_SetName(result, PathName(Int(args, 0)));
}

// Every getter: -1 for a missing path.
template <int Args>
RESOURCE_ROUTINE(F_PathGetter) {
  RESOURCE_NEED(Args);
  const int index = Int(args, 0);
  if (!PathExists(index)) return Value_SetReal(result, -1.0);
}

// Every change of one path: nothing for a missing path; no result.
template <int Args>
RESOURCE_ROUTINE(F_PathChange) {
  RESOURCE_NEED(Args);
  const int index = Int(args, 0);
  if (!PathExists(index)) return;
}

RESOURCE_ROUTINE(F_PathAdd) { Value_SetReal(result, PathAdd()); }

// A failed duplicate gives -1, never an index another path may hold.
RESOURCE_ROUTINE(F_PathDuplicate) {
  RESOURCE_NEED(1);
  Value_SetReal(result, -1.0);
  if (!PathExists(Int(args, 0))) return Resource_Report("Trying to duplicate non-existing path.");
}

RESOURCE_ROUTINE(F_PathAssign) {
  RESOURCE_NEED(2);
  if (!PathAssign(Int(args, 0), Int(args, 1))) Resource_Report("Error assigning a path.");
}

RESOURCE_ROUTINE(F_PathAppend) {
  RESOURCE_NEED(2);
  if (!PathExists(Int(args, 0))) return Resource_Report("Appending to non-existing path.");
  if (!PathExists(Int(args, 1))) return Resource_Report("Appending a non-existing path.");
}

RESOURCE_ROUTINE(F_PathDelete) {
  RESOURCE_NEED(1);
  Value_SetReal(result, 0.0);
  if (!PathExists(Int(args, 0))) return Resource_Report("Trying to delete non-existing path.");
}

}  // namespace

void Function_Resource_RegisterPath() {
  static const ResourceEntry entries[] = {
      {"path_exists", F_PathExists, 1},
      {"path_get_name", F_PathGetName, 1},
      {"path_name", F_PathGetName, 1},
      {"path_get_length", F_PathGetter<1>, 1},
      {"path_get_kind", F_PathGetter<1>, 1},
      {"path_get_closed", F_PathGetter<1>, 1},
      {"path_get_precision", F_PathGetter<1>, 1},
      {"path_get_number", F_PathGetter<1>, 1},
      {"path_get_point_x", F_PathGetter<2>, 2},
      {"path_get_point_y", F_PathGetter<2>, 2},
      {"path_get_point_speed", F_PathGetter<2>, 2},
      {"path_get_x", F_PathGetter<2>, 2},
      {"path_get_y", F_PathGetter<2>, 2},
      {"path_get_speed", F_PathGetter<2>, 2},
      {"path_set_kind", F_PathChange<2>, 2},
      {"path_set_closed", F_PathChange<2>, 2},
      {"path_set_precision", F_PathChange<2>, 2},
      {"path_add", F_PathAdd, 0},
      {"path_duplicate", F_PathDuplicate, 1},
      {"path_assign", F_PathAssign, 2},
      {"path_append", F_PathAppend, 2},
      {"path_delete", F_PathDelete, 1},
      {"path_add_point", F_PathChange<4>, 4},
      {"path_insert_point", F_PathChange<5>, 5},
      {"path_change_point", F_PathChange<5>, 5},
      {"path_delete_point", F_PathChange<2>, 2},
      {"path_clear_points", F_PathChange<1>, 1},
      {"path_reverse", F_PathChange<1>, 1},
      {"path_mirror", F_PathChange<1>, 1},
      {"path_flip", F_PathChange<1>, 1},
      {"path_rotate", F_PathChange<2>, 2},
      {"path_rescale", F_PathChange<3>, 3},
      {"path_shift", F_PathChange<3>, 3},
  };
  Resource_AddAll(entries);
}

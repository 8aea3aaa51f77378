// The general data-structure built-ins and the registration of all 128.
#include "Function/Function_Data_Structures.h"

#include "Value/Value_Error.h"
#include "Function/Function_Data_Structures_Args.h"
#include "Session/Session_ReleaseMode.h"

namespace {

using namespace dsfn;

// The comparison epsilon becomes the absolute value of the argument's
// payload taken as a real.
BUILTIN(F_DsSetPrecision) {
  DS_SetPrecision(args[0].real);
}

// Whether a handle names a live structure of a kind (codes 1 map, 2 list,
// 3 stack, 4 queue, 5 grid, 6 priority); both rounded; never reports.
BUILTIN(F_DsExists) {
  SetBool(result, DS_Exists(R(args, 0), R(args, 1)));
}

}  // namespace

void Function_Data_Structures_Register() {
  DS_SetErrorReporter(Code_Error_Report);
  Run_AddReleaseModeBinder(Function_Data_Structures_BindGridAccess);
  static const BuiltinEntry entries[] = {
      {"ds_set_precision", F_DsSetPrecision, 1},
      {"ds_exists", F_DsExists, 2},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
  Function_Data_Structures_Stack_Register();
  Function_Data_Structures_List_Register();
  Function_Data_Structures_Map_Register();
  Function_Data_Structures_Priority_Register();
  Function_Data_Structures_Grid_Register();
  // Registered checking; a release mode set before registration still holds.
  Function_Data_Structures_BindGridAccess(Run_ArgumentChecking());
}

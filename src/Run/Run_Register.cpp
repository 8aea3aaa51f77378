#include "Run/Run_Register.h"

#include "Function/Function_Array.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_Instance.h"
#include "Function/Function_Math.h"
#include "Function/Function_Room.h"
#include "Function/Function_String.h"
#include "IO/IO_Services.h"
#include "Object/Object_Variables.h"
#include "Platform/Console.h"
#include "Room/Room_Variables.h"
#include "Run/Run_Variables.h"
#include "Variable/Variable_Arguments.h"

namespace {

// A family: the debug-console line that announces it (null: none) and its
// registration routine.
struct Family {
  const char* announce;
  void (*registerAll)();
};

// In registration order. The highscore table loads first; then the core
// families and the game loop's; the input and dialog ("Interaction"),
// drawing, resource, shader and vertex-format, Steam, audio, 3D, particle,
// miscellaneous (with purchases), physics and gamepad families join here as
// their areas are built, gamepads last.
const Family kFamilies[] = {
    {"HighScore..", Highscore_Load},
    {nullptr, Function_Math_Register},
    {nullptr, Function_String_Register},
    {nullptr, Function_Array_Register},
    {nullptr, Function_Instance_Register},
    {nullptr, Function_Room_Register},
    {nullptr, Function_Buffer_Register},
};

}  // namespace

void Function_RegisterAll() {
  for (const Family& f : kFamilies) {
    if (f.announce) dbg_csol.Output("%s\n", f.announce);
    f.registerAll();
  }
}

void Run_RegisterVariables() {
  Variable_Arguments_Register();
  Object_Variables_Register();
  Room_Variables_Register();
  Run_Variables_Register();
}

// The placeholder game until the game's own subsystems arrive: one object
// whose create event announces itself.
#include "Platform/Console.h"
#include "Run/Run_GameLink.h"

CVX_EVENT(objPlaceholder, Create, 0) { dbg_csol.Output("objPlaceholder: create event\n"); }

// Compiled on its own by ctest (not part of vx_tests), as a file of the area
// VX_AREA names: reading another area's state compiles, writing it does not.
// PLANT_ASSIGN writes through the reader; PLANT_OWN asks for the writable
// record, which only the owning area's files get.
#include "Session/Session_State.h"
#include "Value/Value_Main.h"

int ReadOnly() { return New_Room + static_cast<int>(Compare_Epsilon); }

#if defined(PLANT_ASSIGN)
void Planted() { New_Room = 3; }
#elif defined(PLANT_OWN)
void Planted() { VX_OWN(Session_Run).newRoom = 3; }
#endif

#pragma once
// The phy_ built-in variables of instances with physics bodies, registered
// into the variables' table at start-up.
#include "Physics/Physics_Main.h"

void Physics_Variables_Register();
// The value the phy_ variable of that quantity reads for the instance
// (lengths in pixels, angles in degrees); false when it has none (no body,
// or for a length no physics world in the current room).
bool Physics_VariableValue(CObjInstance* inst, PhysicsQuantity what, double* out);

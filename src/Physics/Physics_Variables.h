#pragma once
// The phy_ built-in variables of instances with physics bodies, registered
// into the variables' table at start-up.
void Physics_Variables_Register();

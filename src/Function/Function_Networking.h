#pragma once
// The "network_" built-ins (called by the built-in registration); clears the
// socket table.
void Function_Networking_Register();

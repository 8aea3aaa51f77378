#pragma once
// The machine identifier that secure data-structure files are bound to.

// *out = a new managed text: the first line of /etc/machine-id, or
// "NOT SUPPORTED" when there is none.
void Platform_GetMachineId(char** out);

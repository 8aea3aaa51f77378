#include "Debug/Debug_Remote.h"

bool Debug_IsConnected() { return false; }

bool Debug_Paused = false;
void Debug_Poll() {}

#include "Debug/Debug_Remote.h"

bool Debug_IsConnected() { return false; }

#include "Steam/Steam_Main.h"

void Steam_Tick() {}
void Steam_Shutdown() {}

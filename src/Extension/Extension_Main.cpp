#include "Extension/Extension_Main.h"

bool Extension_Prepare() { return true; }
bool Extension_Initialise() { return true; }
bool Extension_Finalise() { return true; }

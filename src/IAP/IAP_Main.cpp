#include "IAP/IAP_Main.h"

void IAP_ProcessEvents() {}

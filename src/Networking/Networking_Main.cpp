#include "Networking/Networking_Main.h"

void Network_Poll() {}
void Network_FreeAll() {}

#include "Debug/Debug_VM.h"

void VM_Init() {}
void VM_FreeInstanceList() {}

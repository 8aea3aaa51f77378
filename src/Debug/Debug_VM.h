#pragma once
// The bytecode machine's set-up and shutdown as start-up and shutdown call
// them ("VM Init"); empty until the machine is built.
void VM_Init();
void VM_FreeInstanceList();

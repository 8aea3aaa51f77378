#pragma once
// The platform layer's settable state back to that of a new process: the
// window destroyed with all its state (handles, client size, caption,
// colour, cursor, full screen, script placement, the device countdown), the
// URL opener and the machine-id file back to the real ones. The receivers
// the areas above fill (the input hooks, the console's output hook and line
// clock, the save-area rule, the message pump) are wiring and are kept; the
// memory manager's counts, the clock's origin, the FreeType library and the
// temporary folder live as long as the process. The tests call it.
void Platform_Reset();

#pragma once
// The 3D built-ins: mode and render state, primitives and shapes,
// projections, the world-transform stack, lights and the 3D model front
// ends. Function_3D_Register also registers the drawing rows that belong to
// the 3D family (Function_Graphics_RegisterWith3D).

void Function_3D_Register();
// Frees every model, vertex buffer and vertex format and puts the lights
// back (the end of a run).
void Function_3D_Shutdown();

#pragma once
// The surface built-ins: creating, resizing and freeing surfaces, drawing
// into them and with them, reading their pixels, copying between them and
// saving them as PNG files.
#include <cstdint>

void Function_Surface_Register();

// The typed entry compiled scripts call: binds the surface to target slot 0.
bool surface_set_target_direct(int32_t id);

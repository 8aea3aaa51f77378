#pragma once
// The ready-made effects as the effect action calls them; empty until
// particles are built.
#include <cstdint>

// An effect of the kind at (x, y), size 0 small, 1 medium, 2 large, in the
// colour (a script colour); below: drawn behind the instances.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);

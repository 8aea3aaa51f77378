#pragma once
// The collect-all collision queries for C++ callers: every instance that a
// first-found query finds, each once, in the query's search order. Each
// found instance is switched off until the query comes up empty, then all
// are switched on again, so every instance ends as it was.
#include <vector>

#include "Characters/Chars_Common.h"

namespace chars {

// instance_place_all: the instances of object (an index, an id or all)
// that self would overlap standing at (x, y).
std::vector<double> PlaceAll(CObjInstance** self, CObjInstance** other, double x, double y, double object);
// collision_rect_all: the instances whose mask meets the rectangle (precise, not self).
std::vector<double> RectAll(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2,
                            double object);

// The attack box's half extent: truncated, then halved by an arithmetic
// shift (5 gives 2, 1 gives 0, -5 gives -3).
double HalfExtent(double v);

}  // namespace chars

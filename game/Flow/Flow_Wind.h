#pragma once
// The wind forcing shared by the tiles' global wind and the local puffs:
// one corner of a tile pushed by a wind vector (its spring's speed and the
// tile's rotation spring).
#include "Run/Run_GameCode.h"

namespace flow {

inline auto Corner(CObjInstance* t, int32_t slot, int j) { return cvx::Elem(cvx::Slot(t, slot), j); }

// Corner j of tile t pushed by the wind (wx, wy), whose direction and
// strength are dir and pow; the draws come rx, ry, then rr.
void PushCorner(CObjInstance** self, CObjInstance** other, CObjInstance* t, int j, double wx, double wy, double dir,
                double pow);

}  // namespace flow

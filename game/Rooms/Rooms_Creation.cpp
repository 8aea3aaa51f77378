// The creation code of the game's rooms and of their placed instances: the
// rooms' speeds, the title on the first room, the play set-up on the play
// room, and the sizes and visibility of the rig editor's walls (a placed
// instance carries no scale of its own in the room record).
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;

namespace {

void Scale(CObjInstance* self, double xs, double ys) {
  Var(self, vxv_image_xscale) = xs;
  Var(self, vxv_image_yscale) = ys;
}

}  // namespace

CVX_ROOM_CREATE(rmInit) { Create(0, 0, game::object::objVarnuTitle); }

CVX_ROOM_CREATE(rmStageMain) {
  Var(*self, vxv_room_speed) = 30;
  Create(0, 0, game::object::objVarnuMainPrepare);
}

CVX_ROOM_CREATE(rmDollEditor) { Var(*self, vxv_room_speed) = 30; }
CVX_ROOM_CREATE(rmStageEditor) { Var(*self, vxv_room_speed) = 30; }

// The rig editor's walls: left, floor (the one drawn), right, top.
CVX_ROOMCC_CREATE(rmDollEditor, 2) { Scale(*self, 1, 17); }
CVX_ROOMCC_CREATE(rmDollEditor, 3) {
  Scale(*self, 21, 1);
  Var(*self, vxv_visible) = 1;
}
CVX_ROOMCC_CREATE(rmDollEditor, 4) { Scale(*self, 1, 17); }
CVX_ROOMCC_CREATE(rmDollEditor, 5) { Scale(*self, 19, 1); }

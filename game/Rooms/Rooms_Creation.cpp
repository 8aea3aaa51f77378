// The creation code of the game's rooms and of their placed instances: the
// rooms' speeds, the title on the first room, the play set-up on the play
// room, and the sizes and visibility of the rig editor's walls (a placed
// instance carries no scale of its own in the room record).
#include "Code/Code_Compiled.h"
#include "Game_Names.h"
#include "Run/Run_GameLink.h"
#include "Variable/Variable_Instance.h"

namespace {

using namespace cvx;

void SetBuiltin(CObjInstance* self, const LinkName& var, double value) {
  Local v(value);
  Variable_SetValue(self, var.value, ARRAY_INDEX_NONE, &v.Value());
}

void Create(CObjInstance** self, CObjInstance** other, double object) {
  Local r;
  Builtin(&r.Value(), *self, *other, vxf_instance_create.value, 0.0, 0.0, object);
}

void Scale(CObjInstance* self, double xs, double ys) {
  SetBuiltin(self, vxv_image_xscale, xs);
  SetBuiltin(self, vxv_image_yscale, ys);
}

}  // namespace

CVX_ROOM_CREATE(rmInit) { Create(self, other, game::object::objVarnuTitle); }

CVX_ROOM_CREATE(rmStageMain) {
  SetBuiltin(*self, vxv_room_speed, 30);
  Create(self, other, game::object::objVarnuMainPrepare);
}

CVX_ROOM_CREATE(rmDollEditor) { SetBuiltin(*self, vxv_room_speed, 30); }
CVX_ROOM_CREATE(rmStageEditor) { SetBuiltin(*self, vxv_room_speed, 30); }

// The rig editor's walls: left, floor (the one drawn), right, top.
CVX_ROOMCC_CREATE(rmDollEditor, 2) { Scale(*self, 1, 17); }
CVX_ROOMCC_CREATE(rmDollEditor, 3) {
  Scale(*self, 21, 1);
  SetBuiltin(*self, vxv_visible, 1);
}
CVX_ROOMCC_CREATE(rmDollEditor, 4) { Scale(*self, 1, 17); }
CVX_ROOMCC_CREATE(rmDollEditor, 5) { Scale(*self, 19, 1); }

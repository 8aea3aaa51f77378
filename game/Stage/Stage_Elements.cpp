// What every stage element starts with before the stage file sets it: the
// defaults of blocks and tiles, and a tile's entry in the tile list, whose
// positions the stage file's parent links name.
#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;

// Gives a new block, and then a tile, a full set of resting values, so that a property an older
// stage file does not carry still has one. The block part covers what the file can set: position,
// scrolling, wind response and parent link. The tile part runs the inherited event first, enters
// the tile in the shared MapTileList, and then clears the running state of its animation.
CVX_EVENT(objBlockBase, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::PosX) = Var(me, vxv_x);
  Slot(me, instance::PosY) = Var(me, vxv_y);
  Slot(me, instance::Angle) = 0;
  Slot(me, instance::RepeatH) = 1;
  Slot(me, instance::RepeatV) = 1;
  Slot(me, instance::ScrollX) = 1;
  Slot(me, instance::ScrollY) = 1;
  Slot(me, instance::SpdH) = 0;
  Slot(me, instance::SpdV) = 0;
  Slot(me, instance::ThroughFloor) = 0;
  // The four corners are numbered 0 to 3, the same range as the indexes of the four-element wind
  // arrays below.
  Slot(me, instance::TL) = 0;
  Slot(me, instance::TR) = 1;
  Slot(me, instance::BL) = 2;
  Slot(me, instance::BR) = 3;
  Slot(me, instance::IsGlobalWind) = 0;
  Slot(me, instance::IsLocalWind) = 0;
  for (int i = 0; i < 4; ++i) {
    Elem(Slot(me, instance::WindTransAnimRate), i) = 0;
    Elem(Slot(me, instance::WindTransAnimRest), i) = 0.5;
    Elem(Slot(me, instance::WindTransAnimDump), i) = 0.1;
    Elem(Slot(me, instance::WindTransAnimRand), i) = 0.5;
  }
  Slot(me, instance::WindRotAnimRate) = 0;
  Slot(me, instance::WindRotAnimRest) = 0.5;
  Slot(me, instance::WindRotAnimDump) = 0.1;
  Slot(me, instance::WindRotAnimRand) = 0.5;
  Slot(me, instance::SlowRate) = 1;
  // No parent: both the list index and the instance start out empty, and the direction, distance
  // and bend rate beside them are 0.
  Slot(me, instance::ParentBlockListIndex) = c_NULL;
  Slot(me, instance::ParentBlock) = noone;
  Slot(me, instance::ParentBlockDir) = 0;
  Slot(me, instance::ParentBlockDis) = 0;
  Slot(me, instance::ParentBendRate) = 0;
  Slot(me, instance::BlendMode) = 0;
}

CVX_EVENT(objTile, Create, 0) {
  CObjInstance* me = *self;
  Inherited(self, other);
  // The tile's position in the list is the number of tiles added before it, so the third one
  // created gets 2. Creation order therefore matters, and MapTileList has to exist before the
  // first tile does.
  Builtin(self, other, vxf_ds_list_add, Global(global::MapTileList), Var(me, vxv_id));
  Slot(me, instance::OffsetX) = 0;
  Slot(me, instance::OffsetY) = 0;
  Slot(me, instance::SpdOffsetX) = 0;
  Slot(me, instance::SpdOffsetY) = 0;
  // All four corners start on the tile's own x and y, with no wind offset or speed yet.
  for (int i = 0; i < 4; ++i) {
    Elem(Slot(me, instance::CornerPosX), i) = Var(me, vxv_x);
    Elem(Slot(me, instance::CornerPosY), i) = Var(me, vxv_y);
    Elem(Slot(me, instance::WindTransAnimOffsetX), i) = 0;
    Elem(Slot(me, instance::WindTransAnimOffsetY), i) = 0;
    Elem(Slot(me, instance::WindTransAnimSpdX), i) = 0;
    Elem(Slot(me, instance::WindTransAnimSpdY), i) = 0;
  }
  Slot(me, instance::WindRotAnimOffset) = 0;
  Slot(me, instance::WindRotAnimSpd) = 0;
  Slot(me, instance::CurrentGlobalWindX) = 0;
  Slot(me, instance::CurrentGlobalWindY) = 0;
  // The local wind is kept for each corner, while the global wind above is one pair for the whole
  // tile.
  for (int i = 0; i < 4; ++i) {
    Elem(Slot(me, instance::CurrentLocalWindX), i) = 0;
    Elem(Slot(me, instance::CurrentLocalWindY), i) = 0;
  }
  Slot(me, instance::StepDone) = 0;
  Slot(me, instance::v_angle) = 0;
  Slot(me, instance::tmp_angle) = 0;
}

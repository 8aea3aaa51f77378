// Loading a stage by name: a new stage data record, its three sprite lists
// (the stage's own, else the folder's shared ones) and then the stage file.
// The set-up room and the play room each load the stage named by
// LoadMapData through the record placed in them.
#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;
using namespace stage;

// The stage data record: its six lists, the default size, start and limits.
CVX_EVENT(objMapData, Create, 0) {
  CObjInstance* me = *self;
  Slot(me, instance::MaskSpriteData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::TileSpriteData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::BackSpriteData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::MaskSpriteFileNameData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::TileSpriteFileNameData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::BackSpriteFileNameData) = Builtin(self, other, vxf_ds_list_create);
  Slot(me, instance::StageWidth) = 640;
  Slot(me, instance::StageHeight) = 480;
  Slot(me, instance::StartPositionX) = 0;
  Slot(me, instance::StartPositionY) = 0;
  Slot(me, instance::ScrollLimitXMin) = -1;
  Slot(me, instance::ScrollLimitXMax) = -1;
  Slot(me, instance::ScrollLimitYMin) = -1;
  Slot(me, instance::ScrollLimitYMax) = -1;
}

namespace {

// The name of the first picture of the record's three lists that a list
// names inside the stage folder and that did not load (an index below 0:
// a missing picture gives the "not found" one, a damaged one nothing);
// undefined when every picture loaded.
Local DamagedPicture(CObjInstance** self, CObjInstance** other, CObjInstance* record) {
  const int32_t lists[3][2] = {{instance::MaskSpriteData, instance::MaskSpriteFileNameData},
                               {instance::TileSpriteData, instance::TileSpriteFileNameData},
                               {instance::BackSpriteData, instance::BackSpriteFileNameData}};
  for (const auto& l : lists) {
    const double n = Num(Builtin(self, other, vxf_ds_list_size, Slot(record, l[0])));
    for (double i = 0; i < n; ++i) {
      if (!Lt(Builtin(self, other, vxf_ds_list_find_value, Slot(record, l[0]), i), 0)) continue;
      Local name = Builtin(self, other, vxf_ds_list_find_value, Slot(record, l[1]), i);
      if (files::RelativeInside(Text(name))) return name;  // a name not inside was never opened
    }
  }
  return Local();
}

}  // namespace

// loadMapData(name): the new record's id, whatever the stage file holds.
CVX_SCRIPT(loadMapData) {
  const ScriptValue& name = Argument(argc, args, 0);
  // 1.
  const double id = Create(0, 0, object::objMapData);
  // 2-9 on the new record.
  for (With w(self, other, id); w; w.Next()) {
    CObjInstance* me = *self;
    Slot(me, instance::FileDir) = Builtin(self, other, vxf_filename_dir, name);
    Slot(me, instance::FullFileDir) = Add(Add(Global(global::rootDir), "/data/Map/"), Slot(me, instance::FileDir));
    Slot(me, instance::BaseName) =
        Builtin(self, other, vxf_string_replace, Builtin(self, other, vxf_filename_name, name), ".dat", "");
    static const ScriptFunction kReaders[] = {cvx_Script_setupMapMaskSpriteList, cvx_Script_setupMapTileSpriteList,
                                              cvx_Script_setupMapBackSpriteList};
    Local lists[3];
    for (int k = 0; k < 3; ++k) lists[k] = SpriteListName(self, other, me, k);
    // A list that refused the stage (no plain file, far too large, or a
    // background that does not load) ends the load there.
    bool refused = false;
    for (int k = 0; k < 3 && !refused; ++k) refused = Lt(Call(kReaders[k], self, other, lists[k]), 0);
    if (refused) continue;
    // A picture that is there but cannot be read refuses the stage as a
    // damaged stage file does (the file named as it lies in the folder,
    // not the unscrambled copy the runner was handed).
    Local damaged = DamagedPicture(self, other, me);
    if (damaged.Value().Kind() == VALUE_STRING) {
      RefuseDamagedStage(self, other, MapPath(damaged), "the picture cannot be read");
      continue;
    }
    Call(cvx_Script_readMapData, self, other, name);
  }
  // 10.
  return Return(res, id);
}

// The records placed in the set-up room and the play room load the stage.
CVX_ROOMCC_CREATE(rmStageSetup, 0) { Call(cvx_Script_loadMapData, self, other, Global(global::LoadMapData)); }
CVX_ROOMCC_CREATE(rmStageMain, 2) { Call(cvx_Script_loadMapData, self, other, Global(global::LoadMapData)); }

// layer_to_depth(layer): 100000 away from 0 on the layer's side (layer 0 on
// the positive side), plus the layer.
CVX_SCRIPT(layer_to_depth) {
  const double layer = Num(Argument(argc, args, 0));
  return Return(res, (layer < 0 ? -1 : 1) * 100000.0 + layer);
}

// depth_to_layer(depth): the inverse.
CVX_SCRIPT(depth_to_layer) {
  const double depth = Num(Argument(argc, args, 0));
  return Return(res, depth - (depth < 0 ? -1 : 1) * 100000.0);
}

// asset_get_index and asset_get_type: any resource by its name, through the
// finders each resource table installs.
#include "Code/Code_Constant.h"
#include "Function/Function_Resource.h"
#include "Function/Function_Resource_Internal.h"

namespace {

// The asset type codes, by resource kind in the order names are looked up.
constexpr int kAssetType[RESOURCE_KIND_COUNT] = {
    0,  // objects
    1,  // sprites
    2,  // sounds of the older table
    2,  // sounds of the audio system
    4,  // backgrounds
    5,  // paths
    7,  // fonts
    8,  // timelines
    6,  // scripts
    3,  // rooms
};

const char* OneName(int argc, const ScriptValue* args) {
  return argc == 1 && args[0].Kind() == VALUE_STRING ? args[0].str : nullptr;
}

BUILTIN(F_AssetGetIndex) {
  Value_SetReal(result, -1.0);
  const char* name = OneName(argc, args);
  if (!name) return;
  ScriptValue value = Value_MakeUndefined();
  if (Code_Constant_ResolveName(name, &value)) Value_Copy(result, &value);
  ReleaseValue(&value);
}

BUILTIN(F_AssetGetType) {
  Value_SetReal(result, -1.0);
  const char* name = OneName(argc, args);
  if (!name) return;
  for (int kind = 0; kind < RESOURCE_KIND_COUNT; ++kind) {
    if (Code_Constant_FindResource(static_cast<ResourceKind>(kind), name) >= 0) {
      Value_SetReal(result, kAssetType[kind]);
      return;
    }
  }
}

}  // namespace

void Function_Resource_RegisterAsset() {
  static const BuiltinEntry entries[] = {
      {"asset_get_index", F_AssetGetIndex, 1},
      {"asset_get_type", F_AssetGetType, 1},
  };
  Code_Function_AddAll(entries);
}

#pragma once
// Rig data records made in code (no rig files): a rig-level record with its
// part records and motion tables, put in the rig data cache under a name.
// Shared by the rig tests and the rig benchmark.
#include <map>
#include <string>
#include <vector>

#include "Game_Names.h"
#include "Object/Object_Instance.h"

struct RigPartDef {
  double parent = -4;
  double sprite = 0;
  double offsetRate = 1;
  double applyParentScale = 0;
};

// Starts the rig globals of a started game: slow-motion rate 1, an empty
// rig-id pool, and a rig data cache (the one the start-up made, if any).
void RigBuild_Globals();
// A rig-level record with the parts; motion m gets the key times
// keyTimes[m], draw-update interval 1 and the values of a new key. Cached
// under name; any is an instance to run scripts as.
CObjInstance* RigBuild_Make(CObjInstance* any, const std::string& name, const std::vector<RigPartDef>& parts,
                            const std::vector<std::vector<double>>& keyTimes);
// Sets values of a part's key, by keyed-array slot.
void RigBuild_SetKey(CObjInstance* any, CObjInstance* data, int part, int motion, int key,
                     const std::map<int32_t, double>& values);

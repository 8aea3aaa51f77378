#pragma once
// What the rig scripts share: the game's constants, list reads, the trace
// line and the fatal report, the math built-ins as numbers, and the shared
// utility scripts of the file access.
#include <cstdint>
#include <vector>

#include "Files/Files_Common.h"
#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Run/Run_GameCode.h"

namespace rig {

using namespace cvx;

// A value within the comparison tolerance of NULL.
inline bool IsNull(const ScriptValue& v) { return Eq(v, game::c_NULL); }

// The instance an id names: the game layer's Live (Run/Run_GameCode.h).
using cvx::Live;

// The ids of every rig of the room that is not removed, those the camera
// switched off far from the view too (instance_number and with-blocks see
// only the active ones).
std::vector<double> EveryRig();

// The trace line and the list reads are the file access's.
using files::ListAt;
using files::ListSize;
using files::Trace;
// show_error(text, abort).
void Report(CObjInstance** self, CObjInstance** other, const char* text, bool fatal);

// The entries of a list as numbers.
void ListNumbers(CObjInstance** self, CObjInstance** other, const ScriptValue& list, std::vector<double>* out);

// The math built-ins, single precision as the runtime computes them.
double LenX(CObjInstance** self, CObjInstance** other, double length, double dir);
double LenY(CObjInstance** self, CObjInstance** other, double length, double dir);
double PointDistance(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2);
double PointDirection(CObjInstance** self, CObjInstance** other, double x1, double y1, double x2, double y2);

// The file access's small utilities: safe_list, angle_rev, angle_diff.
Local SafeList(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double i);
double AngleRev(CObjInstance** self, CObjInstance** other, double a);
double AngleDiff(CObjInstance** self, CObjInstance** other, double a, double b);
// createDollData(name).
Local CreateDollData(CObjInstance** self, CObjInstance** other, const ScriptValue& name);

// A direction mirrored with a rig: a when its Frip is above 0.5, else 180 - a.
inline double Mirror(CObjInstance** self, CObjInstance** other, double frip, double a) {
  return frip > 0.5 ? a : AngleRev(self, other, a);
}

// Puts a part's two mass points on its placed pose at rest: the pivot point
// on (CurrentPosX, CurrentPosY), the tip RagDollLength along image_angle +
// DrawGravityDir mirrored with the rig.
void PlacePointsOnPose(CObjInstance** self, CObjInstance** other, CObjInstance* part, double frip);

}  // namespace rig

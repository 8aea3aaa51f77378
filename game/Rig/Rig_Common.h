#pragma once
// What the rig scripts share: the game's constants, list reads, the trace
// line and the fatal report, the math built-ins as numbers, and the shared
// utility scripts of the file access.
#include <cstdint>
#include <vector>

#include "Game_Names.h"
#include "Object/Object_Instance.h"
#include "Run/Run_GameCode.h"

namespace rig {

using namespace cvx;

// A value within the comparison tolerance of NULL.
inline bool IsNull(const ScriptValue& v) { return Eq(v, game::c_NULL); }

// The instance an id names while it is not removed (a deactivated one too);
// null for noone, undefined, an object index or a destroyed instance.
CObjInstance* Live(const ScriptValue& id);
CObjInstance* Live(double id);

// The ids of every rig of the room that is not removed, those the camera
// switched off far from the view too (instance_number and with-blocks see
// only the active ones).
std::vector<double> EveryRig();

// outputDebugMessage(text).
void Trace(CObjInstance** self, CObjInstance** other, const ScriptValue& text);
inline void Trace(CObjInstance** self, CObjInstance** other, const char* text) { Trace(self, other, Literal(text)); }
// show_error(text, abort).
void Report(CObjInstance** self, CObjInstance** other, const char* text, bool fatal);

// ds_list_size, ds_list_find_value and the entries of a list as numbers.
double ListSize(CObjInstance** self, CObjInstance** other, const ScriptValue& list);
Local ListAt(CObjInstance** self, CObjInstance** other, const ScriptValue& list, double i);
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

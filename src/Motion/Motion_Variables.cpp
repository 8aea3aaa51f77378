// Position, motion, bounding box, path and timeline variables of instances.
#include <cmath>

#include "Value/Value_Rules.h"
#include "Motion/Motion_Variables.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Variables.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Getters end here, so float, int32 and bool fields alike reach scripts as reals; the constant
// true lets a getter return the call itself.
bool Real(ScriptValue* out, double d) {
  Value_SetReal(out, d);
  return true;
}
double Number(const ScriptValue* v) { return Variable_NumberOf(v); }

// A plain single-precision field.
template <float CObjInstance::*Field>
bool GetFloat(CObjInstance* inst, int32_t, ScriptValue* out) {
  // The member pointer is a template argument, so one body serves the float fields and each
  // instantiation has the plain signature the table needs.
  return Real(out, inst->*Field);
}
template <float CObjInstance::*Field>
bool SetFloat(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // The number is narrowed to single precision with no range check: 0.1 reads back as about
  // 0.100000001.
  inst->*Field = float(Number(v));
  return true;
}

// Setters that keep motion consistent.
template <void (*Set)(CObjInstance*, double)>
bool SetMotion(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Goes through the motion function instead of the field, so whatever it updates besides is not
  // bypassed; the number is passed on as a double.
  Set(inst, Number(v));
  return true;
}

// The bounding box, recomputed before it is read.
template <int32_t CObjInstance::*Field>
bool GetBox(CObjInstance* inst, int32_t, ScriptValue* out) {
  // Called on each read, so a move made earlier in the same event is taken into account.
  Compute_BoundingBox(inst);
  return Real(out, inst->*Field);
}

// The table pairs this with no setter: going onto a path also needs the anchor and start position,
// which Path_Start works out. -1 means on no path.
bool GetPathIndex(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->pathIndex); }
bool GetPathEndAction(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->pathEndAction); }
bool SetPathEndAction(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Values outside 0 to 3 are stored as they are; Path_FollowStep then takes its default case and
  // stops at the end.
  inst->pathEndAction = Real_RoundToInt32(Number(v));
  return true;
}
// The position on the path is a fraction of its length.
bool SetPathPosition(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // Clamped, so 1.5 becomes 1 and -0.2 becomes 0. Only the field changes here; the instance moves
  // when Path_Place next runs, as in the following path step.
  double p = Number(v);
  inst->pathPosition = float(p < 0 ? 0 : p > 1 ? 1 : p);
  return true;
}

bool GetTimelineIndex(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->timelineIndex); }
bool SetTimelineIndex(CObjInstance* inst, int32_t, const ScriptValue* v) {
  // The index is rounded and stored without looking up the timeline.
  inst->timelineIndex = Real_RoundToInt32(Number(v));
  return true;
}
bool GetTimelineRunning(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->timelineRunning); }
bool SetTimelineRunning(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->timelineRunning = Real_IsTrue(Number(v));
  // Runs on each write that leaves the flag true, even if it was true before; writing false sends
  // no note.
  if (inst->timelineRunning) TimeLine_NoteStarted();
  return true;
}
bool GetTimelineLoop(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->timelineLoop); }
bool SetTimelineLoop(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->timelineLoop = Real_IsTrue(Number(v));
  return true;
}

}  // namespace

// Pairs each script name with a getter and, where writing is allowed, a setter. The rows without a
// setter are the bounding box edges and path_index.
void Motion_Variables_Register() {
  static constexpr BuiltinVariableEntry rows[] = {
      {"x", GetFloat<&CObjInstance::x>, SetMotion<Motion_SetX>},
      {"y", GetFloat<&CObjInstance::y>, SetMotion<Motion_SetY>},
      {"xprevious", GetFloat<&CObjInstance::xprevious>, SetFloat<&CObjInstance::xprevious>},
      {"yprevious", GetFloat<&CObjInstance::yprevious>, SetFloat<&CObjInstance::yprevious>},
      {"xstart", GetFloat<&CObjInstance::xstart>, SetFloat<&CObjInstance::xstart>},
      {"ystart", GetFloat<&CObjInstance::ystart>, SetFloat<&CObjInstance::ystart>},
      {"speed", GetFloat<&CObjInstance::speed>, SetMotion<Motion_SetSpeed>},
      {"direction", GetFloat<&CObjInstance::direction>, SetMotion<Motion_SetDirection>},
      {"hspeed", GetFloat<&CObjInstance::hspeed>, SetMotion<Motion_SetHspeed>},
      {"vspeed", GetFloat<&CObjInstance::vspeed>, SetMotion<Motion_SetVspeed>},
      {"friction", GetFloat<&CObjInstance::friction>, SetFloat<&CObjInstance::friction>},
      {"gravity", GetFloat<&CObjInstance::gravity>, SetFloat<&CObjInstance::gravity>},
      {"gravity_direction", GetFloat<&CObjInstance::gravityDirection>, SetFloat<&CObjInstance::gravityDirection>},
      {"bbox_left", GetBox<&CObjInstance::bboxLeft>},
      {"bbox_right", GetBox<&CObjInstance::bboxRight>},
      {"bbox_top", GetBox<&CObjInstance::bboxTop>},
      {"bbox_bottom", GetBox<&CObjInstance::bboxBottom>},
      {"path_index", GetPathIndex},
      {"path_position", GetFloat<&CObjInstance::pathPosition>, SetPathPosition},
      {"path_positionprevious", GetFloat<&CObjInstance::pathPositionPrevious>,
       SetFloat<&CObjInstance::pathPositionPrevious>},
      {"path_speed", GetFloat<&CObjInstance::pathSpeed>, SetFloat<&CObjInstance::pathSpeed>},
      {"path_scale", GetFloat<&CObjInstance::pathScale>, SetFloat<&CObjInstance::pathScale>},
      {"path_orientation", GetFloat<&CObjInstance::pathOrientation>, SetFloat<&CObjInstance::pathOrientation>},
      {"path_endaction", GetPathEndAction, SetPathEndAction},
      {"timeline_index", GetTimelineIndex, SetTimelineIndex},
      {"timeline_running", GetTimelineRunning, SetTimelineRunning},
      {"timeline_speed", GetFloat<&CObjInstance::timelineSpeed>, SetFloat<&CObjInstance::timelineSpeed>},
      {"timeline_position", GetFloat<&CObjInstance::timelinePosition>, SetFloat<&CObjInstance::timelinePosition>},
      {"timeline_loop", GetTimelineLoop, SetTimelineLoop},
  };
  // Takes the array without a separate count, so a new row above is all the registration a new
  // variable needs.
  Variable_BuiltIn_AddAll(rows);
}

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

bool Real(ScriptValue* out, double d) {
  Value_SetReal(out, d);
  return true;
}
double Number(const ScriptValue* v) { return Variable_NumberOf(v); }

// A plain single-precision field.
template <float CObjInstance::*Field>
bool GetFloat(CObjInstance* inst, int32_t, ScriptValue* out) {
  return Real(out, inst->*Field);
}
template <float CObjInstance::*Field>
bool SetFloat(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->*Field = float(Number(v));
  return true;
}

// Setters that keep motion consistent.
template <void (*Set)(CObjInstance*, double)>
bool SetMotion(CObjInstance* inst, int32_t, const ScriptValue* v) {
  Set(inst, Number(v));
  return true;
}

// The bounding box, recomputed before it is read.
template <int32_t CObjInstance::*Field>
bool GetBox(CObjInstance* inst, int32_t, ScriptValue* out) {
  Compute_BoundingBox(inst);
  return Real(out, inst->*Field);
}

bool GetPathIndex(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->pathIndex); }
bool GetPathEndAction(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->pathEndAction); }
bool SetPathEndAction(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->pathEndAction = Real_RoundToInt32(Number(v));
  return true;
}
// The position on the path is a fraction of its length.
bool SetPathPosition(CObjInstance* inst, int32_t, const ScriptValue* v) {
  double p = Number(v);
  inst->pathPosition = float(p < 0 ? 0 : p > 1 ? 1 : p);
  return true;
}

bool GetTimelineIndex(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->timelineIndex); }
bool SetTimelineIndex(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->timelineIndex = Real_RoundToInt32(Number(v));
  return true;
}
bool GetTimelineRunning(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->timelineRunning); }
bool SetTimelineRunning(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->timelineRunning = Real_IsTrue(Number(v));
  if (inst->timelineRunning) TimeLine_NoteStarted();
  return true;
}
bool GetTimelineLoop(CObjInstance* inst, int32_t, ScriptValue* out) { return Real(out, inst->timelineLoop); }
bool SetTimelineLoop(CObjInstance* inst, int32_t, const ScriptValue* v) {
  inst->timelineLoop = Real_IsTrue(Number(v));
  return true;
}

}  // namespace

void Motion_Variables_Register() {
  Variable_BuiltIn_Add("x", GetFloat<&CObjInstance::x>, SetMotion<Motion_SetX>);
  Variable_BuiltIn_Add("y", GetFloat<&CObjInstance::y>, SetMotion<Motion_SetY>);
  Variable_BuiltIn_Add("xprevious", GetFloat<&CObjInstance::xprevious>, SetFloat<&CObjInstance::xprevious>);
  Variable_BuiltIn_Add("yprevious", GetFloat<&CObjInstance::yprevious>, SetFloat<&CObjInstance::yprevious>);
  Variable_BuiltIn_Add("xstart", GetFloat<&CObjInstance::xstart>, SetFloat<&CObjInstance::xstart>);
  Variable_BuiltIn_Add("ystart", GetFloat<&CObjInstance::ystart>, SetFloat<&CObjInstance::ystart>);
  Variable_BuiltIn_Add("speed", GetFloat<&CObjInstance::speed>, SetMotion<Motion_SetSpeed>);
  Variable_BuiltIn_Add("direction", GetFloat<&CObjInstance::direction>, SetMotion<Motion_SetDirection>);
  Variable_BuiltIn_Add("hspeed", GetFloat<&CObjInstance::hspeed>, SetMotion<Motion_SetHspeed>);
  Variable_BuiltIn_Add("vspeed", GetFloat<&CObjInstance::vspeed>, SetMotion<Motion_SetVspeed>);
  Variable_BuiltIn_Add("friction", GetFloat<&CObjInstance::friction>, SetFloat<&CObjInstance::friction>);
  Variable_BuiltIn_Add("gravity", GetFloat<&CObjInstance::gravity>, SetFloat<&CObjInstance::gravity>);
  Variable_BuiltIn_Add("gravity_direction", GetFloat<&CObjInstance::gravityDirection>,
                       SetFloat<&CObjInstance::gravityDirection>);
  Variable_BuiltIn_Add("bbox_left", GetBox<&CObjInstance::bboxLeft>, nullptr);
  Variable_BuiltIn_Add("bbox_right", GetBox<&CObjInstance::bboxRight>, nullptr);
  Variable_BuiltIn_Add("bbox_top", GetBox<&CObjInstance::bboxTop>, nullptr);
  Variable_BuiltIn_Add("bbox_bottom", GetBox<&CObjInstance::bboxBottom>, nullptr);
  Variable_BuiltIn_Add("path_index", GetPathIndex, nullptr);
  Variable_BuiltIn_Add("path_position", GetFloat<&CObjInstance::pathPosition>, SetPathPosition);
  Variable_BuiltIn_Add("path_positionprevious", GetFloat<&CObjInstance::pathPositionPrevious>,
                       SetFloat<&CObjInstance::pathPositionPrevious>);
  Variable_BuiltIn_Add("path_speed", GetFloat<&CObjInstance::pathSpeed>, SetFloat<&CObjInstance::pathSpeed>);
  Variable_BuiltIn_Add("path_scale", GetFloat<&CObjInstance::pathScale>, SetFloat<&CObjInstance::pathScale>);
  Variable_BuiltIn_Add("path_orientation", GetFloat<&CObjInstance::pathOrientation>,
                       SetFloat<&CObjInstance::pathOrientation>);
  Variable_BuiltIn_Add("path_endaction", GetPathEndAction, SetPathEndAction);
  Variable_BuiltIn_Add("timeline_index", GetTimelineIndex, SetTimelineIndex);
  Variable_BuiltIn_Add("timeline_running", GetTimelineRunning, SetTimelineRunning);
  Variable_BuiltIn_Add("timeline_speed", GetFloat<&CObjInstance::timelineSpeed>,
                       SetFloat<&CObjInstance::timelineSpeed>);
  Variable_BuiltIn_Add("timeline_position", GetFloat<&CObjInstance::timelinePosition>,
                       SetFloat<&CObjInstance::timelinePosition>);
  Variable_BuiltIn_Add("timeline_loop", GetTimelineLoop, SetTimelineLoop);
}

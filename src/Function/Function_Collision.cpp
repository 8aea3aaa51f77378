// place_meeting, instance_place, place_free and the collision_ queries.
#include <cmath>

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Function/Function_Motion.h"
#include "Motion/Motion_Collision.h"
#include "Object/Object_Instance.h"

namespace {

// place_meeting and instance_place take the position in single precision,
// rounded down to whole pixels.
float Floored(double v) { return std::floor(float(v)); }

void F_PlaceMeeting(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 3)) return;
  CObjInstance* found =
      Collision_PlaceMeeting(self, Floored(Arg_GetReal(args, 0)), Floored(Arg_GetReal(args, 1)), Arg_GetInt(args, 2));
  Value_SetReal(result, found ? 1 : 0);
}

void F_InstancePlace(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 3)) return;
  CObjInstance* found =
      Collision_PlaceMeeting(self, Floored(Arg_GetReal(args, 0)), Floored(Arg_GetReal(args, 1)), Arg_GetInt(args, 2));
  Value_SetReal(result, found ? found->id : TARGET_NOONE);
}

void F_PlaceFree(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 2)) return;
  Value_SetReal(result, Collision_PlaceFree(self, float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1))) ? 1 : 0);
}

// The first instance of the target (the caller left out with notme) that
// meets the shape.
template <class Meets>
void Query(ScriptValue* result, CObjInstance* self, int32_t target, bool notme, Meets meets) {
  CObjInstance* found = Collision_FindInTarget(target, [&](CObjInstance* i) { return !(notme && i == self) && meets(i); });
  Value_SetReal(result, found ? found->id : TARGET_NOONE);
}

void F_CollisionPoint(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 5)) return;
  const float x = float(Arg_GetReal(args, 0)), y = float(Arg_GetReal(args, 1));
  const bool precise = Arg_GetBool(args, 3);
  Query(result, self, Arg_GetInt(args, 2), Arg_GetBool(args, 4),
        [&](CObjInstance* i) { return Collision_Point(i, x, y, precise); });
}

void F_CollisionRectangle(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 7)) return;
  const float x1 = float(Arg_GetReal(args, 0)), y1 = float(Arg_GetReal(args, 1));
  const float x2 = float(Arg_GetReal(args, 2)), y2 = float(Arg_GetReal(args, 3));
  const bool precise = Arg_GetBool(args, 5);
  Query(result, self, Arg_GetInt(args, 4), Arg_GetBool(args, 6),
        [&](CObjInstance* i) { return Collision_Rectangle(i, x1, y1, x2, y2, precise); });
}

void F_CollisionCircle(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 6)) return;
  const float x = float(Arg_GetReal(args, 0)), y = float(Arg_GetReal(args, 1)), r = float(Arg_GetReal(args, 2));
  const bool precise = Arg_GetBool(args, 4);
  Query(result, self, Arg_GetInt(args, 3), Arg_GetBool(args, 5),
        [&](CObjInstance* i) { return Collision_Circle(i, x, y, r, precise); });
}

void F_CollisionLine(ScriptValue* result, CObjInstance* self, CObjInstance*, int argc, ScriptValue* args) {
  if (!Builtin_CheckArgCount(argc, 7)) return;
  const float x1 = float(Arg_GetReal(args, 0)), y1 = float(Arg_GetReal(args, 1));
  const float x2 = float(Arg_GetReal(args, 2)), y2 = float(Arg_GetReal(args, 3));
  const bool precise = Arg_GetBool(args, 5);
  Query(result, self, Arg_GetInt(args, 4), Arg_GetBool(args, 6),
        [&](CObjInstance* i) { return Collision_Line(i, x1, y1, x2, y2, precise); });
}

}  // namespace

void Function_Collision_Register() {
  Code_Function_Add("place_meeting", F_PlaceMeeting, 3);
  Code_Function_Add("instance_place", F_InstancePlace, 3);
  Code_Function_Add("place_free", F_PlaceFree, 2);
  Code_Function_Add("collision_point", F_CollisionPoint, 5);
  Code_Function_Add("collision_rectangle", F_CollisionRectangle, 7);
  Code_Function_Add("collision_circle", F_CollisionCircle, 6);
  Code_Function_Add("collision_line", F_CollisionLine, 7);
}

// place_meeting, instance_place, place_free, place_empty, the collision_
// queries, instance_position, instance_nearest and instance_furthest.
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

// Asks the same question as instance_place with the same floored position, but answers only 1 or
// 0. Floored narrows to float first: 10.7 becomes 10 and -0.5 becomes -1, while 9.99999999 rounds
// to 10 as a float and so stays 10.
BUILTIN(F_PlaceMeeting) {
  CObjInstance* found =
      Collision_PlaceMeeting(self, Floored(Arg_GetReal(args, 0)), Floored(Arg_GetReal(args, 1)), Arg_GetInt(args, 2));
  Value_SetReal(result, found ? 1 : 0);
}

// Gives the id of the instance found, so a script must compare with TARGET_NOONE and not treat the
// result as a plain yes or no.
BUILTIN(F_InstancePlace) {
  CObjInstance* found =
      Collision_PlaceMeeting(self, Floored(Arg_GetReal(args, 0)), Floored(Arg_GetReal(args, 1)), Arg_GetInt(args, 2));
  Value_SetReal(result, found ? found->id : TARGET_NOONE);
}

// The position is narrowed to float but not floored, so 10.7 is tested near 10.7, where
// place_meeting would test 10.
BUILTIN(F_PlaceFree) {
  Value_SetReal(result, Collision_PlaceFree(self, float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1))) ? 1 : 0);
}

BUILTIN(F_PlaceEmpty) {
  Value_SetReal(result, Collision_PlaceEmpty(self, float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1))) ? 1 : 0);
}

// The shared ending of the queries below: null from a search becomes TARGET_NOONE, anything else
// the instance's id.
void SetFound(ScriptValue* result, const CObjInstance* found) { Value_SetReal(result, found ? found->id : TARGET_NOONE); }

// The caller, left out when notme is given.
const CObjInstance* Except(CObjInstance* self, ScriptValue* args, int at) { return Arg_GetBool(args, at) ? self : nullptr; }

// The script puts the object after the coordinates, while the search takes it first. The two flags
// follow the object: argument 3 is the per-pixel choice, argument 4 is notme, which Except turns
// into the instance to skip or null.
BUILTIN(F_CollisionPoint) {
  SetFound(result, Collision_FindPoint(Arg_GetInt(args, 2), float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1)),
                                       Arg_GetBool(args, 3), Except(self, args, 4)));
}

// Four coordinates come first, so the object is argument 4 and the flags are 5 and 6. The ellipse
// and the line use the same layout.
BUILTIN(F_CollisionRectangle) {
  SetFound(result, Collision_FindRectangle(Arg_GetInt(args, 4), float(Arg_GetReal(args, 0)),
                                           float(Arg_GetReal(args, 1)), float(Arg_GetReal(args, 2)),
                                           float(Arg_GetReal(args, 3)), Arg_GetBool(args, 5), Except(self, args, 6)));
}

// A circle needs three numbers, not four, so the object and both flags sit one place earlier than
// in the rectangle form.
BUILTIN(F_CollisionCircle) {
  SetFound(result, Collision_FindCircle(Arg_GetInt(args, 3), float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1)),
                                        float(Arg_GetReal(args, 2)), Arg_GetBool(args, 4), Except(self, args, 5)));
}

BUILTIN(F_CollisionEllipse) {
  SetFound(result, Collision_FindEllipse(Arg_GetInt(args, 4), float(Arg_GetReal(args, 0)),
                                         float(Arg_GetReal(args, 1)), float(Arg_GetReal(args, 2)),
                                         float(Arg_GetReal(args, 3)), Arg_GetBool(args, 5), Except(self, args, 6)));
}

BUILTIN(F_CollisionLine) {
  SetFound(result, Collision_FindLine(Arg_GetInt(args, 4), float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1)),
                                      float(Arg_GetReal(args, 2)), float(Arg_GetReal(args, 3)), Arg_GetBool(args, 5),
                                      Except(self, args, 6)));
}

// The first instance of the object whose mask holds the point (per pixel
// where its sprite has masks).
BUILTIN(F_InstancePosition) {
  // The fixed true asks for the per-pixel test, and the null excludes nobody, so the calling
  // instance can be its own answer.
  SetFound(result, Collision_FindPoint(Arg_GetInt(args, 2), float(Arg_GetReal(args, 0)), float(Arg_GetReal(args, 1)),
                                       true, nullptr));
}

// The position stays in double precision here, unlike the shape queries. The last argument selects
// the search: false for the nearest, true for the furthest in the next routine.
BUILTIN(F_InstanceNearest) {
  SetFound(result, Collision_Nearest(Arg_GetInt(args, 2), Arg_GetReal(args, 0), Arg_GetReal(args, 1), false));
}

BUILTIN(F_InstanceFurthest) {
  SetFound(result, Collision_Nearest(Arg_GetInt(args, 2), Arg_GetReal(args, 0), Arg_GetReal(args, 1), true));
}

}  // namespace

// The routines index args without looking at argc, so each count must cover the highest index
// read: collision_rectangle reads up to args[6] and therefore has 7.
void Function_Collision_Register() {
  static const BuiltinEntry entries[] = {
      {"place_meeting", F_PlaceMeeting, 3},
      {"instance_place", F_InstancePlace, 3},
      {"place_free", F_PlaceFree, 2},
      {"collision_point", F_CollisionPoint, 5},
      {"collision_rectangle", F_CollisionRectangle, 7},
      {"collision_circle", F_CollisionCircle, 6},
      {"collision_line", F_CollisionLine, 7},
      {"collision_ellipse", F_CollisionEllipse, 7},
      {"place_empty", F_PlaceEmpty, 2},
      {"instance_position", F_InstancePosition, 3},
      {"instance_nearest", F_InstanceNearest, 3},
      {"instance_furthest", F_InstanceFurthest, 3},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

#pragma once
// Instances following paths.
//
// An instance on a path keeps its path index, its position on the path (a
// fraction of the path's length, 0 to 1), the position before the last
// step, its path speed (pixels a step at a point of speed 100; negative runs
// backward), scale, orientation (degrees, counter-clockwise) and end action,
// and the room point where the path's first point lies for it. Its place is
// that point plus the path's offset from its first point, scaled and turned.
#include <cstdint>

struct CObjInstance;

// The path's end actions.
enum PathEndAction : int32_t { PATH_END_STOP = 0, PATH_END_RESTART = 1, PATH_END_CONTINUE = 2, PATH_END_REVERSE = 3 };

// Puts the instance on a path (a path that does not exist ends its path),
// at the start (the end for a negative speed), scale 1 and orientation 0.
// Absolute: the path lies where its points say and the instance jumps onto
// it; otherwise the path starts where the instance stands.
void Path_Start(CObjInstance* inst, int32_t path, float speed, int32_t endAction, bool absolute);
// Takes the instance off its path where it stands.
void Path_End(CObjInstance* inst);
// One step along the path (the motion pass): the position moves by the
// path speed times the speed at the current point / 100, over the length
// times the scale; at an end the end action applies (stop: off the path at
// the end; restart: from the start; continue: from here, the path moved on
// by its offset between the ends; reverse: back the other way). True when
// an end was reached in this step. An instance whose path was deleted
// leaves it without an end.
bool Path_FollowStep(CObjInstance* inst);
// The instance's place at its current position on its path.
void Path_Place(CObjInstance* inst);

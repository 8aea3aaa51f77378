#pragma once
// The motion and collision built-ins: motion_add, move_contact_solid,
// move_outside_solid, distance_to_object, place_meeting, instance_place,
// place_free and the collision_ queries.
void Function_Motion_Register();
void Function_Collision_Register();

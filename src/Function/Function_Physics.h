#pragma once
// The physics built-ins (98 names): world, fixtures, bodies, joints and
// particles of the current room's world.
void Function_Physics_Register();

#pragma once
// The particle built-ins: types, systems, particles, emitters and the
// ready-made effects (61 names over 51 routines).
void Function_Particle_Register();

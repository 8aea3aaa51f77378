// The particle built-ins of the physics family. Each needs the current
// room's world; the particle layer behind them comes with the particle
// solver, so for now they only check for the world.
#include <cstdio>

#include "Code/Code_Function.h"
#include "Function/Function_Physics_Args.h"

namespace {

struct ParticleBuiltin {
  const char* name;
  int argc;
  const char* tag;  // the message's name
  bool result;      // the routine answers a value (-1 without a world)
};

constexpr ParticleBuiltin kParticle[] = {
    {"physics_particle_create", 8, "physics_particle_create", true},
    {"physics_particle_delete", 1, "physics_particle_delete", false},
    {"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle", false},
    {"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box", false},
    {"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly", false},
    {"physics_particle_set_flags", 2, "physics_particle_set_flags", false},
    {"physics_particle_set_category_flags", 2, "physics_particle_set_category_flags", false},
    {"physics_particle_draw", 4, "physics_particles_draw", false},
    {"physics_particle_draw_ext", 9, "physics_particles_draw", false},
    {"physics_particle_count", 0, "physics_particle_count", true},
    {"physics_particle_get_data", 2, "physics_particle_data", true},
    {"physics_particle_get_data_particle", 3, "physics_particle_get_data_particle", true},
    {"physics_particle_group_begin", 12, "physics_particle_group_begin", false},
    {"physics_particle_group_circle", 2, "physics_particle_group_circle", false},
    {"physics_particle_group_box", 3, "physics_particle_group_box", false},
    {"physics_particle_group_polygon", 1, "physics_particle_group_polygon", false},
    {"physics_particle_group_add_point", 3, "physics_particle_group_add_point", false},
    {"physics_particle_group_end", 1, "physics_particle_group_end", true},
    {"physics_particle_group_join", 2, "physics_particle_group_join", false},
    {"physics_particle_group_delete", 1, "physics_particle_group_delete", false},
    {"physics_particle_group_count", 1, "physics_particle_group_count", true},
    {"physics_particle_group_get_data", 3, "physics_particle_group_get_data", true},
    {"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass", true},
    {"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia", true},
    {"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x", true},
    {"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y", true},
    {"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x", true},
    {"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y", true},
    {"physics_particle_group_get_ang_vel", 1, "physics_particle_group_get_ang_vel", true},
    {"physics_particle_group_get_x", 1, "physics_particle_group_get_x", true},
    {"physics_particle_group_get_y", 1, "physics_particle_group_get_y", true},
    {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle", true},
    {"physics_particle_set_group_flags", 2, "physics_particle_set_group_flags", false},
    {"physics_particle_get_group_flags", 1, "physics_particle_get_group_flags", true},
    {"physics_particle_get_max_count", 0, "physics_particle_max_count", true},
    {"physics_particle_get_radius", 0, "physics_particle_radius", true},
    {"physics_particle_get_density", 0, "physics_particle_density", true},
    {"physics_particle_get_damping", 0, "physics_particle_damping", true},
    {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale", true},
    {"physics_particle_set_max_count", 1, "physics_particle_set_max_count", false},
    {"physics_particle_set_radius", 1, "physics_particle_set_radius", false},
    {"physics_particle_set_density", 1, "physics_particle_set_density", false},
    {"physics_particle_set_damping", 1, "physics_particle_set_damping", false},
    {"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale", false},
};
constexpr int kCount = int(sizeof kParticle / sizeof kParticle[0]);
static_assert(kCount == 44);

template <int N>
void F_Particle(ScriptValue* result, CObjInstance*, CObjInstance*, int, ScriptValue*) {
  const ParticleBuiltin& b = kParticle[N];
  if (b.result) Value_SetReal(result, -1);
  if (!Physics_CurrentWorld()) {
    char text[256];
    std::snprintf(text, sizeof text, "%s() %s", b.tag, PHYSICS_NO_WORLD);
    Physics_Report(text);
  }
}

template <int... N>
void RegisterAll(std::integer_sequence<int, N...>) {
  (Code_Function_Add(kParticle[N].name, F_Particle<N>, kParticle[N].argc), ...);
}

}  // namespace

void Function_Physics_RegisterParticle() { RegisterAll(std::make_integer_sequence<int, kCount>{}); }

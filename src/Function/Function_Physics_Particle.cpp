// The particle built-ins of the physics family: each needs the current
// room's world and names itself when there is none.
#include <cstdio>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Function.h"
#include "Function/Function_Physics_Args.h"
#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_ParticleWorld.h"
#include "Physics/Physics_Particles.h"
#include "Support/Support_Data_Structures_List.h"

namespace {

using Body = void (*)(ScriptValue* result, CPhysicsWorld* w, const PhysicsArgs& p);

// One row per built-in. F_Particle does the shared work from the row, so a body gets a world that
// is not null and has no check of its own to make.
struct ParticleBuiltin {
  // The script's name. It can differ from the tag: physics_particle_draw reports itself as
  // physics_particles_draw.
  const char* name;
  int argc;
  const char* tag;  // the message's name
  bool result;      // the routine answers a value (-1 first)
  Body body;
};

void SetResult(ScriptValue* r, double v) { Value_SetReal(r, v); }

// Null means the message was already given, so callers just skip their work.
IBuffer* BufferOrReport(int32_t index) {
  IBuffer* b = Buffer_Get(index);
  if (!b) Physics_Report("Illegal Buffer Index");
  return b;
}

// The particle settings below go through this system, so they belong to the world and not to a
// group.
PhysicsParticleSystem* Sys(CPhysicsWorld* w) { return PhysicsParticles_Of(w); }

void Create(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The flags are read as a 32-bit pattern. The other numbers go through unscaled, together with
  // the world.
  SetResult(r, PhysicsWorld_CreateParticle(w, uint32_t(p.Mask(0)), p.F(1), p.F(2), p.F(3), p.F(4), p.I(5), p.F(6),
                                           p.I(7)));
}
void Delete(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) { PhysicsWorld_DeleteParticle(w, p.I(0)); }
void DeleteCircle(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_DeleteParticlesInCircle(w, p.F(0), p.F(1), p.F(2));
}
void DeleteBox(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_DeleteParticlesInBox(w, p.F(0), p.F(1), p.F(2), p.F(3));
}
void DeletePoly(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  CDS_List* list = DsList_GetOrReport(p.I(0));
  // An empty list deletes nothing and gives no message here.
  if (!list || list->Size() == 0) return;
  // Room for 8 points of two numbers each, which is what the cap on n keeps to.
  float points[16];
  // Two list entries make a point and an odd last entry is dropped: 7 entries give 3 points, and a
  // single entry gives 0. A list of 20 gives 10 points, cut to 8.
  int32_t n = list->Size() / 2;
  if (n > 8) n = 8;
  for (int32_t i = 0; i < 2 * n; ++i) {
    const ScriptValue* v = list->Get(i);
    // Wrapping one value as a list of one argument reuses the number reading of the built-ins, so
    // a string in the list counts as 0, as does a missing entry.
    points[i] = v ? float(PhysicsArgs{1, v}.R(0)) : 0.0f;
  }
  PhysicsWorld_DeleteParticlesInPolygon(w, points, n);
}
void SetFlags(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // Flags are read with Mask and not with I, so that a value with bit 31 set keeps its pattern.
  PhysicsWorld_SetParticleFlags(w, p.I(0), uint32_t(p.Mask(1)));
}
void SetCategoryFlags(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_SetParticleCategoryFlags(w, p.I(0), uint32_t(p.Mask(1)));
}
void DrawPlain(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_DrawParticles(w, uint32_t(p.Mask(0)), p.I(1), p.I(2), p.I(3));
}
void DrawExt(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The angle in argument 6 is converted from degrees; the scales and the other numbers pass as
  // read.
  PhysicsWorld_DrawParticlesExt(w, uint32_t(p.Mask(0)), p.I(1), p.I(2), p.I(3), p.F(4), p.F(5),
                                Physics_DegToRad(p.F(6)), p.I(7), p.F(8));
}
void Count(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) { SetResult(r, PhysicsWorld_ParticleCount(w)); }
void GetData(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The range runs from 0 up to, but not including, the particle count. No answer is written, so
  // the script gets the -1 set by F_Particle, also after a successful write.
  if (IBuffer* b = BufferOrReport(p.I(0)))
    PhysicsWorld_WriteParticleData(w, b, uint32_t(p.Mask(1)), 0, PhysicsWorld_ParticleCount(w));
}
void GetDataParticle(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The particle comes first here, then the buffer, then the mask. One particle is the range from
  // its index to the next: particle 5 is written as 5 to 6.
  if (IBuffer* b = BufferOrReport(p.I(1)))
    PhysicsWorld_WriteParticleData(w, b, uint32_t(p.Mask(2)), p.I(0), p.I(0) + 1);
}
void GroupBegin(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The group routines from here to GroupEnd pass no group number on. They work on the group being
  // built in the world, so this call has to come before the shape, the points and the end.
  PhysicsWorld_BeginParticleGroup(w, uint32_t(p.Mask(0)), uint32_t(p.Mask(1)), p.F(2), p.F(3), p.F(4), p.F(5),
                                  p.F(6), p.F(7), p.I(8), p.F(9), p.F(10), p.I(11));
}
void GroupCircle(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) { PhysicsWorld_SetParticleGroupCircle(w, p.F(0)); }
void GroupBox(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_SetParticleGroupBox(w, p.F(0), p.F(1));
}
void GroupPolygon(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs&) { PhysicsWorld_SetParticleGroupPolygon(w); }
void GroupAddPoint(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_AddParticleGroupPoint(w, p.F(0), p.F(1));
}
// The group's number is known to the script from this answer, and the join, delete and query
// routines take it as their argument.
void GroupEnd(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) { SetResult(r, PhysicsWorld_EndParticleGroup(w)); }
void GroupJoin(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) { PhysicsWorld_JoinParticleGroups(w, p.I(0), p.I(1)); }
void GroupDelete(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) { PhysicsWorld_DeleteParticleGroup(w, p.I(0)); }
void GroupCount(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The group number is rounded here but truncated in GroupQuery, so 2.7 asks for group 3 here and
  // for group 2 there.
  SetResult(r, PhysicsWorld_GetParticleGroup(w, p.I(0), PGQ_COUNT));
}
void GroupData(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The group comes before the buffer in the arguments. The answer stays -1, as in GetData.
  if (IBuffer* b = BufferOrReport(p.I(1))) PhysicsWorld_GetParticleGroupData(w, p.I(0), b, uint32_t(p.Mask(2)));
}
// The query is a template argument, so ten table rows share this body and differ in Q alone.
template <PhysicsGroupQuery Q>
void GroupQuery(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs& p) {
  SetResult(r, PhysicsWorld_GetParticleGroup(w, p.T(0), Q));
}
void SetGroupFlags(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  PhysicsWorld_SetParticleGroupFlags(w, p.I(0), uint32_t(p.Mask(1)));
}
void GetGroupFlags(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The pattern is answered as a signed number, so bit 31 alone reads as -2147483648. Passing that
  // back through Mask gives the same 32 bits again.
  SetResult(r, int32_t(PhysicsWorld_GetParticleGroupFlags(w, p.I(0))));
}
void GetMax(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) { SetResult(r, Sys(w)->MaxCount()); }
void GetRadius(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) {
  // The system keeps the radius in metres, so it is divided by the scale to give pixels: 0.5 at a
  // scale of 0.25 gives 2. The division is done in double and then narrowed.
  SetResult(r, float(double(Sys(w)->Radius()) / w->scale));
}
// Density, damping and gravity scale are not lengths and are answered without conversion.
void GetDensity(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) { SetResult(r, Sys(w)->Density()); }
void GetDamping(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) { SetResult(r, Sys(w)->Damping()); }
void GetGravityScale(ScriptValue* r, CPhysicsWorld* w, const PhysicsArgs&) { SetResult(r, Sys(w)->GravityScale()); }
void SetMax(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // The system decides whether the count is acceptable; on a refusal the script gets the message
  // below.
  if (!Sys(w)->SetMaxCount(p.I(0)))
    Physics_Report("physics_particle_set_max_count: the count must be 0 (no limit) or at least the particles there are");
}
// The argument is in pixels and is scaled, the reverse of GetRadius: 2 at a scale of 0.25 is
// stored as 0.5.
void SetRadius(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // A radius of 0 or below would divide by zero in the solve.
  if (!Sys(w)->SetRadius(p.M(0, w))) Physics_Report("physics_particle_set_radius: the radius must be above 0");
}
void SetDensity(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  if (!Sys(w)->SetDensity(p.F(0))) Physics_Report("physics_particle_set_density: the density must be above 0");
}
void SetDamping(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  // A value that fails the test is dropped without a message and the old damping stays, unlike the
  // radius and the density, which report a refusal. SetGravityScale does the same.
  if (Physics_ValidAmount(p.F(0))) Sys(w)->SetDamping(p.F(0));
}
void SetGravityScale(ScriptValue*, CPhysicsWorld* w, const PhysicsArgs& p) {
  if (Physics_ValidAmount(p.F(0))) Sys(w)->SetGravityScale(p.F(0));
}

// The position of a row is both its place in the registration order and the N of its F_Particle.
// The argument count must cover the highest index its body reads, because a missing argument reads
// as 0 without any message.
constexpr ParticleBuiltin kParticle[] = {
    {"physics_particle_create", 8, "physics_particle_create", true, Create},
    {"physics_particle_delete", 1, "physics_particle_delete", false, Delete},
    {"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle", false, DeleteCircle},
    {"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box", false, DeleteBox},
    {"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly", false, DeletePoly},
    {"physics_particle_set_flags", 2, "physics_particle_set_flags", false, SetFlags},
    {"physics_particle_set_category_flags", 2, "physics_particle_set_category_flags", false, SetCategoryFlags},
    {"physics_particle_draw", 4, "physics_particles_draw", false, DrawPlain},
    {"physics_particle_draw_ext", 9, "physics_particles_draw", false, DrawExt},
    {"physics_particle_count", 0, "physics_particle_count", true, Count},
    {"physics_particle_get_data", 2, "physics_particle_data", true, GetData},
    {"physics_particle_get_data_particle", 3, "physics_particle_get_data_particle", true, GetDataParticle},
    {"physics_particle_group_begin", 12, "physics_particle_group_begin", false, GroupBegin},
    {"physics_particle_group_circle", 2, "physics_particle_group_circle", false, GroupCircle},
    {"physics_particle_group_box", 3, "physics_particle_group_box", false, GroupBox},
    {"physics_particle_group_polygon", 1, "physics_particle_group_polygon", false, GroupPolygon},
    {"physics_particle_group_add_point", 3, "physics_particle_group_add_point", false, GroupAddPoint},
    {"physics_particle_group_end", 1, "physics_particle_group_end", true, GroupEnd},
    {"physics_particle_group_join", 2, "physics_particle_group_join", false, GroupJoin},
    {"physics_particle_group_delete", 1, "physics_particle_group_delete", false, GroupDelete},
    {"physics_particle_group_count", 1, "physics_particle_group_count", true, GroupCount},
    {"physics_particle_group_get_data", 3, "physics_particle_group_get_data", true, GroupData},
    {"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass", true, GroupQuery<PGQ_MASS>},
    {"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia", true, GroupQuery<PGQ_INERTIA>},
    {"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x", true, GroupQuery<PGQ_CENTRE_X>},
    {"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y", true, GroupQuery<PGQ_CENTRE_Y>},
    {"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x", true, GroupQuery<PGQ_VEL_X>},
    {"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y", true, GroupQuery<PGQ_VEL_Y>},
    {"physics_particle_group_get_ang_vel", 1, "physics_particle_group_get_ang_vel", true, GroupQuery<PGQ_ANG_VEL>},
    {"physics_particle_group_get_x", 1, "physics_particle_group_get_x", true, GroupQuery<PGQ_X>},
    {"physics_particle_group_get_y", 1, "physics_particle_group_get_y", true, GroupQuery<PGQ_Y>},
    {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle", true, GroupQuery<PGQ_ANGLE>},
    {"physics_particle_set_group_flags", 2, "physics_particle_set_group_flags", false, SetGroupFlags},
    {"physics_particle_get_group_flags", 1, "physics_particle_get_group_flags", true, GetGroupFlags},
    {"physics_particle_get_max_count", 0, "physics_particle_max_count", true, GetMax},
    {"physics_particle_get_radius", 0, "physics_particle_radius", true, GetRadius},
    {"physics_particle_get_density", 0, "physics_particle_density", true, GetDensity},
    {"physics_particle_get_damping", 0, "physics_particle_damping", true, GetDamping},
    {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale", true, GetGravityScale},
    {"physics_particle_set_max_count", 1, "physics_particle_set_max_count", false, SetMax},
    {"physics_particle_set_radius", 1, "physics_particle_set_radius", false, SetRadius},
    {"physics_particle_set_density", 1, "physics_particle_set_density", false, SetDensity},
    {"physics_particle_set_damping", 1, "physics_particle_set_damping", false, SetDamping},
    {"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale", false, SetGravityScale},
};
// Taken from the table itself, so the registration below covers a new row without further change.
constexpr int kCount = int(sizeof kParticle / sizeof kParticle[0]);
// Stops the build when a row is added or lost, since the 98 names of the whole family count on
// these 44.
static_assert(kCount == 44);

// A built-in is a plain function with no place for a row, so the row number is part of the type:
// each N makes its own function.
template <int N>
BUILTIN(F_Particle) {
  const ParticleBuiltin& b = kParticle[N];
  // This comes before the world check so that a missing world still answers -1. Routines without
  // an answer leave the result alone.
  if (b.result) Value_SetReal(result, -1);
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    char text[256];
    // For a draw call this reads "physics_particles_draw() The current room does not have a
    // physics world representation".
    std::snprintf(text, sizeof text, "%s() %s", b.tag, PHYSICS_NO_WORLD);
    Physics_Report(text);
    return;
  }
  b.body(result, w, PhysicsArgs{argc, args});
}

}  // namespace

void Function_Physics_RegisterParticle() {
  // The rows are built at compile time. The lambda's i has to be a constant expression, because it
  // is used as the template argument of F_Particle; row 0 gives physics_particle_create with 8
  // arguments.
  static constexpr auto kEntries = Code_Function_Rows<kCount>(
      [](auto i) { return BuiltinEntry{kParticle[i].name, F_Particle<i>, kParticle[i].argc}; });
  Code_Function_AddAll(kEntries);
}

#pragma once
// Shared readings of the physics built-ins: every argument is taken as a
// number whatever its kind (other kinds read 0), and the current room's
// world.
#include <cstdint>

#include "Value/Value_Error.h"
#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

struct PhysicsArgs {
  int argc;
  const ScriptValue* a;

  double R(int n) const {
    if (n >= argc || !a) return 0;
    switch (a[n].Kind()) {
      case VALUE_REAL: return a[n].real;
      case VALUE_INT32: return a[n].v32;
      case VALUE_INT64: return double(a[n].v64);
      default: return 0;
    }
  }
  float F(int n) const { return float(R(n)); }
  // Rounded to the nearest integer, halves to even.
  int32_t I(int n) const { return Real_RoundToInt32(R(n)); }
  // Truncated toward zero.
  int32_t T(int n) const { return Real_ToInt32(R(n)); }
  // The low 32 bits of a 64-bit truncation.
  int32_t Mask(int n) const { return int32_t(uint32_t(uint64_t(Real_ToInt64(R(n))))); }
  // A length in pixels as metres of the world.
  float M(int n, const CPhysicsWorld* w) const { return Physics_Mul(F(n), w->scale); }
  // Flags: the real above 0.5, or the rounded integer above 0.5.
  bool Above(int n) const { return R(n) > 0.5; }
  bool RoundedFlag(int n) const { return I(n) > 0; }
};

inline CPhysicsWorld* Physics_CurrentWorld() { return Run_Room ? Run_Room->m_world : nullptr; }

constexpr const char* PHYSICS_NO_WORLD = "The current room does not have a physics world representation";
constexpr const char* PHYSICS_NO_OBJECT = "The instance does not have an associated physics representation";

inline void Physics_Report(const char* text) { Code_Error_Report(text, false); }

// The registration lists of the families, in order.
void Function_Physics_RegisterFixture();
void Function_Physics_RegisterBody();
void Function_Physics_RegisterBodyFixtures();
void Function_Physics_RegisterJoint();
void Function_Physics_RegisterParticle();

struct CObjInstance;
// Binds a definition to the target's instances (-1 self, -3 all, an
// instance id or an object index); the last bind's fixture number or -1.
int32_t PhysicsFixture_Bind(int32_t id, int32_t target, CObjInstance* self, float offsetX, float offsetY);

// The joint value codes 0 to 24 and the motors. Values in the library's
// units (the angle limits 19 and 20 in degrees); a code a kind does not
// answer reads 0 and writes nothing.
#include <cfloat>

#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_World.h"

namespace {

// Reads and writes a joint's settings by number, casting the library joint according to the
// record's kind, so kind must match the type the joint was made with. GetValue takes codes 0 to 6
// from the base joint for every kind, then goes kind by kind. SetValue drops read-only codes and
// refused values before it touches the joint. Frequency and damping ratio live in the record, and
// ApplySpring turns them into the library's stiffness and damping, so each write to them here is
// followed by that call.
float InvDt(const CPhysicsWorld* w) { return float(1.0 / double(float(w->updateSpeed))); }
// Works in double and rounds once at the end: a limit of 0.5 radians reads as about 28.65 degrees.
float ToDegrees(float radians) { return float(double(radians) * 180.0 / PHYSICS_PI); }

}  // namespace

// Needs a live joint, since it asks for the bodies without a check. Stiffness depends on the
// bodies' masses at the time of the call, so a later mass change has no effect on the spring until
// this runs again.
void CPhysicsJoint::ApplySpring() {
  b2Body* a = joint->GetBodyA();
  b2Body* b = joint->GetBodyB();
  float stiffness = 0, damping = 0;
  switch (kind) {
    case PHYJOINT_DISTANCE: {
      auto* d = static_cast<b2DistanceJoint*>(joint);
      if (frequency > 0) {
        // The library scales by the reduced mass of the two bodies: masses 2 and 2 give 1, so 1 Hz
        // with ratio 0.5 yields a stiffness of about 39.5 and a damping of about 6.28.
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        // A spring needs room between the limits; with minimum and maximum equal the library holds
        // the joint rigid and ignores the stiffness.
        d->SetMaxLength(FLT_MAX);
        d->SetMinLength(0);
      } else {
        // Rigid: both limits at the rest length.
        d->SetMinLength(0);
        // The library keeps the maximum no lower than the minimum, so the minimum was dropped
        // first. Otherwise, shortening the rest length from 5 to 3 would leave the maximum at 5.
        d->SetMaxLength(d->GetLength());
        d->SetMinLength(d->GetLength());
      }
      // In the rigid case both values are still 0 here, which clears an earlier spring.
      d->SetStiffness(stiffness);
      d->SetDamping(damping);
      break;
    }
    case PHYJOINT_WHEEL:
      // A frequency of 0 gives zero stiffness, which leaves the wheel without a suspension spring
      // along its axis.
      b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
      static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
      static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
      break;
    case PHYJOINT_WELD:
      // The angular form uses the bodies' rotational inertia instead of mass. Here a frequency of
      // 0 makes the weld's angle rigid, not loose.
      b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
      static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
      static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
      break;
    default:
      break;
  }
}

float CPhysicsJoint::GetValue(int32_t code) const {
  // The unsigned cast also turns away negative codes: -1 becomes 4294967295, which is above 24.
  if (uint32_t(code) > 24 || !joint) return 0;
  switch (code) {
    case 0: return joint->GetAnchorA().x;
    case 1: return joint->GetAnchorA().y;
    case 2: return joint->GetAnchorB().x;
    case 3: return joint->GetAnchorB().y;
    // The library stores impulses, and the factor from InvDt turns them into a force.
    case 4: return joint->GetReactionForce(InvDt(world)).x;
    case 5: return joint->GetReactionForce(InvDt(world)).y;
    case 6: return joint->GetReactionTorque(InvDt(world));
    default: break;
  }
  switch (kind) {
    case PHYJOINT_REVOLUTE: {
      auto* j = static_cast<const b2RevoluteJoint*>(joint);
      switch (code) {
        case 7: return j->GetMotorSpeed();
        case 8: return j->GetJointAngle();
        case 9: return j->GetMotorTorque(InvDt(world));
        case 10: return j->GetMaxMotorTorque();
        case 19: return ToDegrees(j->GetLowerLimit());
        case 20: return ToDegrees(j->GetUpperLimit());
        case 21: return j->IsLimitEnabled() ? 1 : 0;
        default: return 0;
      }
    }
    case PHYJOINT_PRISMATIC: {
      auto* j = static_cast<const b2PrismaticJoint*>(joint);
      switch (code) {
        case 7: return j->GetMotorSpeed();
        case 11: return j->GetJointTranslation();
        case 12: return j->GetJointSpeed();
        case 13: return j->GetMotorForce(InvDt(world));
        case 14: return j->GetMaxMotorForce();
        default: return 0;
      }
    }
    case PHYJOINT_WHEEL: {
      auto* j = static_cast<const b2WheelJoint*>(joint);
      switch (code) {
        case 7: return j->GetMotorSpeed();
        case 9: return j->GetMotorTorque(InvDt(world));
        case 10: return j->GetMaxMotorTorque();
        case 11: return j->GetJointTranslation();
        case 12: return j->GetJointLinearSpeed();
        // Comes from the record because the library joint holds only the derived stiffness and
        // damping.
        case 17: return dampingRatio;
        case 18: return frequency;
        default: return 0;
      }
    }
    case PHYJOINT_DISTANCE:
      if (code == 15) return static_cast<const b2DistanceJoint*>(joint)->GetLength();
      return code == 17 ? dampingRatio : code == 18 ? frequency : 0;
    case PHYJOINT_WELD:
      // For a weld, code 8 is the fixed reference angle in radians, not the current angle between
      // the bodies.
      if (code == 8) return static_cast<const b2WeldJoint*>(joint)->GetReferenceAngle();
      return code == 17 ? dampingRatio : code == 18 ? frequency : 0;
    case PHYJOINT_PULLEY:
      if (code == 15) return static_cast<const b2PulleyJoint*>(joint)->GetLengthA();
      return code == 16 ? static_cast<const b2PulleyJoint*>(joint)->GetLengthB() : 0;
    case PHYJOINT_ROPE:
      // A rope is a distance joint in the library, so the cast differs from the kind's name.
      return code == 22 ? static_cast<const b2DistanceJoint*>(joint)->GetMaxLength() : 0;
    case PHYJOINT_FRICTION: {
      auto* j = static_cast<const b2FrictionJoint*>(joint);
      return code == 23 ? j->GetMaxTorque() : code == 24 ? j->GetMaxForce() : 0;
    }
    default:
      return 0;
  }
}

void CPhysicsJoint::SetValue(int32_t code, float v) {
  if (code < 7 || code > 24 || !joint) return;
  // These codes are measured or fixed values. They return before the value check, so writing a bad
  // number to one is ignored without a refusal.
  if (code == 8 || code == 9 || code == 11 || code == 12 || code == 13 || code == 16) return;
  // Runs before the kind is looked at, so a bad value is refused even for a code this kind does
  // not answer.
  if (!Physics_ValidAmount(v)) {
    Physics_Refuse("b2IsValid(value)");
    return;
  }
  b2Body* a = joint->GetBodyA();
  b2Body* b = joint->GetBodyB();
  switch (kind) {
    case PHYJOINT_REVOLUTE: {
      auto* j = static_cast<b2RevoluteJoint*>(joint);
      if (code == 7) {
        // Wakes both bodies even when the speed is unchanged, because a sleeping pair would not
        // respond to the motor.
        a->SetAwake(true), b->SetAwake(true);
        j->SetMotorSpeed(v);
      } else if (code == 10) {
        j->SetMaxMotorTorque(v);
      } else if (code == 19) {
        // The library sets both limits together, so the other one is passed back as it stands,
        // already in radians; only v is converted.
        PA_SetRevoluteLimits(j, Physics_DegToRad(v), j->GetUpperLimit());
      } else if (code == 20) {
        PA_SetRevoluteLimits(j, j->GetLowerLimit(), Physics_DegToRad(v));
      } else if (code == 21) {
        // Any value above 0.5 turns the limit on; 0.5 itself turns it off.
        j->EnableLimit(v > 0.5f);
      }
      break;
    }
    case PHYJOINT_PRISMATIC: {
      auto* j = static_cast<b2PrismaticJoint*>(joint);
      if (code == 7) {
        a->SetAwake(true), b->SetAwake(true);
        j->SetMotorSpeed(v);
      } else if (code == 14) {
        j->SetMaxMotorForce(v);
      }
      break;
    }
    case PHYJOINT_WHEEL: {
      auto* j = static_cast<b2WheelJoint*>(joint);
      if (code == 7) {
        a->SetAwake(true), b->SetAwake(true);
        j->SetMotorSpeed(v);
      } else if (code == 10) {
        j->SetMaxMotorTorque(v);
      } else if ((code == 17 || code == 18) && (v >= 0 || Physics_Refuse("value >= 0"))) {
        (code == 17 ? dampingRatio : frequency) = v;
        // The record has to be updated first, since ApplySpring reads both settings from it.
        ApplySpring();
      }
      break;
    }
    case PHYJOINT_DISTANCE:
      if (code == 15 && Physics_ValidLength(v) && (v >= 0 || Physics_Refuse("length >= 0"))) {
        auto* j = static_cast<b2DistanceJoint*>(joint);
        // Opens the limits around the change; ApplySpring then closes them on the new length if
        // the frequency is 0, or leaves them open for a spring.
        j->SetMinLength(0);
        j->SetMaxLength(FLT_MAX);
        j->SetLength(v);
        ApplySpring();
      } else if ((code == 17 || code == 18) && (v >= 0 || Physics_Refuse("value >= 0"))) {
        (code == 17 ? dampingRatio : frequency) = v;
        ApplySpring();
      }
      break;
    case PHYJOINT_WELD:
      if ((code == 17 || code == 18) && (v >= 0 || Physics_Refuse("value >= 0"))) {
        (code == 17 ? dampingRatio : frequency) = v;
        ApplySpring();
      }
      break;
    case PHYJOINT_ROPE:
      if (code == 22 && Physics_ValidLength(v) && (v >= 0 || Physics_Refuse("maxLength >= 0"))) {
        auto* j = static_cast<b2DistanceJoint*>(joint);
        j->SetMaxLength(v);
        // The rest length follows the maximum, so both change together.
        j->SetLength(v);
      }
      break;
    case PHYJOINT_FRICTION:
      if (code == 23) PA_SetFrictionMaxTorque(static_cast<b2FrictionJoint*>(joint), v);
      if (code == 24) PA_SetFrictionMaxForce(static_cast<b2FrictionJoint*>(joint), v);
      break;
    default:
      break;
  }
}

void CPhysicsJoint::EnableMotor(bool flag) {
  // The kind test keeps the casts below valid, and joints without a motor are left alone with
  // their bodies asleep.
  if (!joint || (kind != PHYJOINT_REVOLUTE && kind != PHYJOINT_PRISMATIC && kind != PHYJOINT_WHEEL)) return;
  joint->GetBodyA()->SetAwake(true);
  joint->GetBodyB()->SetAwake(true);
  if (kind == PHYJOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->EnableMotor(flag);
  if (kind == PHYJOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->EnableMotor(flag);
  if (kind == PHYJOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->EnableMotor(flag);
}

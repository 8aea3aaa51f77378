/*
 * Lets scripts create, count, find, copy, destroy and switch instances on or off. Counting and
 * finding walk the room's active instances for TARGET_ALL and otherwise the object's own list, and
 * they pass over instances that are not live. Destroying, copying and the inherited event act on
 * the calling instance, so they take no instance argument. The remaining calls hand their
 * converted arguments to the object code.
 */
#include "Function/Function_Instance.h"

#include "Code/Code_Args.h"
#include "Code/Code_Function.h"
#include "Object/Object_Activation.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_InstanceLife.h"
#include "Object/Object_Main.h"
#include "Object/Object_Target.h"
#include "Room/Room_Main.h"

namespace {

BUILTIN(F_InstanceCreate) {
  float x = float(Arg_GetReal(args, 0)), y = float(Arg_GetReal(args, 1));
  Value_SetReal(result, Instance_Create(x, y, Arg_GetIntRounded(args, 2)));
}

BUILTIN(F_InstanceDestroy) { Instance_Destroy(self); }

BUILTIN(F_InstanceExists) {
  Value_SetReal(result, Instance_Exists(self, other, Arg_GetInt(args, 0)) ? 1 : 0);
}

// Adds up Live(), which counts 1 for a live instance and 0 otherwise. No room, or an object index
// that does not exist, gives 0.
BUILTIN(F_InstanceNumber) {
  int32_t target = Arg_GetInt(args, 0), n = 0;
  if (target == TARGET_ALL) {
    if (Run_Room)
      for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) n += i->Live();
  } else if (CGameObject* o = Object_Get(target)) {
    for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) n += o->m_instancesRecursive.At(k)->Live();
    // The room's m_changed list is counted too, but there an instance must have exactly the target
    // as its objectIndex.
    if (Run_Room)
      for (int32_t k = 0; k < Run_Room->m_changed.Count(); ++k) {
        CObjInstance* i = Run_Room->m_changed.At(k);
        n += i->Live() && i->objectIndex == target;
      }
  }
  Value_SetReal(result, n);
}

BUILTIN(F_InstanceFind) {
  int32_t target = Arg_GetInt(args, 0), n = Arg_GetIntRounded(args, 1);
  // Stays the answer when n is negative or too large, the object does not exist, or there is no
  // room.
  double found = TARGET_NOONE;
  if (n >= 0) {
    if (target == TARGET_ALL) {
      if (Run_Room)
        for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next)
          if (i->Live() && n-- == 0) {
            found = i->id;
            break;
          }
    } else if (CGameObject* o = Object_Get(target)) {
      for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) {
        CObjInstance* i = o->m_instancesRecursive.At(k);
        // n goes down only for live instances. With n = 1 and a list of dead, live, live, the
        // first live one lowers n to 0 and the second is returned.
        if (i->Live() && n-- == 0) {
          found = i->id;
          break;
        }
      }
    }
  }
  Value_SetReal(result, found);
}

BUILTIN(F_InstanceDeactivateObject) {
  Activation_Deactivate(Arg_GetInt(args, 0));
}

BUILTIN(F_InstanceActivateObject) {
  Activation_Activate(Arg_GetInt(args, 0));
}

BUILTIN(F_InstanceActivateAll) {
  Activation_ForEachDeactivated([](CObjInstance* i) { Instance_Activate(i); });
}

BUILTIN(F_InstanceActivateRegion) {
  double left = Arg_GetReal(args, 0), top = Arg_GetReal(args, 1);
  // The third and fourth arguments are a width and a height: left 100 and width 50 give a right
  // edge of 150.
  double right = left + Arg_GetReal(args, 2), bottom = top + Arg_GetReal(args, 3);
  bool inside = Arg_GetBool(args, 4);
  Activation_ForEachDeactivated([=](CObjInstance* i) {
    // The box is computed before the test, so the comparison uses the instance's present position
    // and not an older box.
    Compute_BoundingBox(i);  // the position when it has neither sprite nor mask
    // Edges that only touch count as overlapping: a box starting at 150 overlaps a region ending
    // at 150.
    bool overlaps = i->bboxLeft <= right && i->bboxRight >= left && i->bboxTop <= bottom && i->bboxBottom >= top;
    // With inside false the choice is reversed, and only instances wholly outside the region are
    // activated.
    if (overlaps == inside) Instance_Activate(i);
  });
}

BUILTIN(F_InstanceCopy) {
  Value_SetReal(result, Instance_Copy(self, Arg_GetBool(args, 0)));
}

BUILTIN(F_ActionInherited) {
  Event_Inherited(self, other);
}

}  // namespace

// "action_kill_object" shares its function with "instance_destroy", so a change to one changes
// both.
void Function_Instance_Register() {
  static const BuiltinEntry entries[] = {
      {"instance_create", F_InstanceCreate, 3},
      {"instance_destroy", F_InstanceDestroy, 0},
      {"instance_exists", F_InstanceExists, 1},
      {"instance_number", F_InstanceNumber, 1},
      {"instance_find", F_InstanceFind, 2},
      {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
      {"instance_activate_object", F_InstanceActivateObject, 1},
      {"instance_activate_all", F_InstanceActivateAll, 0},
      {"instance_activate_region", F_InstanceActivateRegion, 5},
      {"instance_copy", F_InstanceCopy, 1},
      {"action_kill_object", F_InstanceDestroy, 0},
      {"action_inherited", F_ActionInherited, 0},
  };
  Code_Function_AddAll(entries, BUILTIN_COUNT_CALL);
}

// The enemy generator: now and then a test enemy at its own place while the
// stage holds few rigs.
#include "Characters/Chars_Common.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

// Every rig of the room that is not removed, the deactivated ones too: the
// camera switches off rigs far from the view, and those still count.
int32_t RigCount() {
  CGameObject* o = Object_Get(object::objDoll);
  if (!o) return 0;
  int32_t n = 0;
  for (int32_t k = 0; k < o->m_instancesRecursive.Count(); ++k) n += !o->m_instancesRecursive.At(k)->removed;
  // Switched off in an earlier pass: out of the object's lists, in the room's.
  if (Run_Room)
    for (int32_t k = 0; k < Run_Room->m_deactivated.Count(); ++k) {
      CObjInstance* i = Run_Room->m_deactivated.At(k);
      n += !i->removed && !i->listedObject && i->object && (i->objectIndex == object::objDoll || i->object->IsChildOf(object::objDoll));
    }
  return n;
}

}  // namespace

CVX_EVENT(objEnemyGenerator, Step, 0) {
  const double r = Num(Builtin(self, other, vxf_random, 300));
  if (Lt(r, 1) && RigCount() <= 5) Create((*self)->x, (*self)->y, object::objTestEnemy);
}

// The enemy generator: now and then a test enemy at its own place while the
// stage holds few rigs (those switched off far from the view count too).
#include "Characters/Chars_Common.h"

using namespace cvx;
using namespace game;
using namespace chars;

CVX_EVENT(objEnemyGenerator, Step, 0) {
  const double r = Num(Builtin(self, other, vxf_random, 300));
  if (Lt(r, 1) && rig::EveryRig().size() <= 5) Create((*self)->x, (*self)->y, object::objTestEnemy);
}

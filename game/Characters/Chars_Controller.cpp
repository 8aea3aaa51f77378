// The controller base: the binding fields, the per-step key states with
// double taps and grab struggling, the fixed order of the user events, the
// game-over start; the game-over test and the first enemies of a stage.
#include "Characters/Chars_Common.h"
#include "Files/Files_GameRigs.h"

using namespace cvx;
using namespace game;
using namespace chars;

namespace {

bool GameOver(CObjInstance** self, CObjInstance** other) {
  return Truth(Call(cvx_Script_isGameOver, self, other));
}

// event_user(n) with n from a slot, rounded as the built-in rounds it.
void RaiseUser(CObjInstance** self, CObjInstance** other, const ScriptValue& n) {
  EventUser(self, other, static_cast<int32_t>(Round(Num(n))));
}

// One direction's double tap: the flag for this step, the window restarted.
void DoubleTap(CObjInstance* me, int32_t key, int32_t pre, int32_t dbl) {
  if (!Eq(Slot(me, key), c_KEY_PUSH)) return;
  Slot(me, dbl) = Gt(Slot(me, pre), 0) ? 1 : 0;
  Slot(me, pre) = Num(Var(me, vxv_room_speed)) / 30 * 10;
}

}  // namespace

CVX_EVENT(objControllerBase, Create, 0) {
  CObjInstance* me = *self;
  Call(cvx_Script_KeyMapSet, self, other);
  Slot(me, instance::CtrlTarget) = noone;
  Slot(me, instance::PreLeft) = 0;
  Slot(me, instance::PreRight) = 0;
  Slot(me, instance::IsOperation) = 0;
  Slot(me, instance::DoubleLeft) = 0;
  Slot(me, instance::DoubleRight) = 0;
  Slot(me, instance::EVENT_KEYOPERATION) = 0;
  Slot(me, instance::EVENT_MOTION) = 1;
  Slot(me, instance::EVENT_SETUP) = 15;
}

CVX_EVENT(objControllerBase, Step, 1) {
  CObjInstance* me = *self;
  const ScriptValue& op = Slot(me, instance::IsOperation);
  if (op.Kind() == VALUE_REAL && op.real == 1) {
    Call(cvx_Script_KeyMapGet, self, other);
    Slot(me, instance::DoubleLeft) = 0;
    Slot(me, instance::DoubleRight) = 0;
    DoubleTap(me, instance::left, instance::PreLeft, instance::DoubleLeft);
    DoubleTap(me, instance::right, instance::PreRight, instance::DoubleRight);
    SubAssign(Slot(me, instance::PreLeft), 1);
    SubAssign(Slot(me, instance::PreRight), 1);
    if (!GameOver(self, other) &&
        (Eq(Slot(me, instance::left), c_KEY_PUSH) || Eq(Slot(me, instance::right), c_KEY_PUSH) ||
         Eq(Slot(me, instance::up), c_KEY_PUSH) || Eq(Slot(me, instance::down), c_KEY_PUSH))) {
      if (CObjInstance* rig = Active(Num(Slot(me, instance::CtrlTarget)))) AddAssign(Slot(rig, instance::BindCounter), 1);
    }
    RaiseUser(self, other, Slot(me, instance::EVENT_KEYOPERATION));
  }
  RaiseUser(self, other, Slot(me, instance::EVENT_MOTION));
  for (With w(self, other, Slot(me, instance::CtrlTarget)); w; w.Next()) {
    CObjInstance* rig = *self;
    if (Eq(Slot(rig, instance::Team), c_TEAM_PLAYER) && GameOver(self, other) &&
        !Exists(self, other, object::objGameOver))
      Create(rig->x, rig->y, object::objGameOver);
  }
}

// The three user events are empty on the base; the children's take their place.
CVX_EVENT(objControllerBase, Other, 10) {}
CVX_EVENT(objControllerBase, Other, 11) {}
CVX_EVENT(objControllerBase, Other, 25) {}

CVX_SCRIPT(isGameOver) {
  if (Truth(Global(global::ForceGameOver))) return Return(res, 1.0);
  if (CObjInstance* rig = Active(Num(Global(global::PlayerDoll))))
    return Return(res, Le(Slot(rig, instance::HP), 0) ? 1.0 : 0.0);
  return Return(res, 0.0);
}

CVX_SCRIPT(setFirstEnemy) {
  static const double kEnemies[6][2] = {{3305, 3096}, {4281, 2954}, {4381, 2954},
                                        {7084, 2931}, {7184, 2931}, {7284, 2931}};
  for (const auto& p : kEnemies) Create(p[0], p[1], object::objTestEnemy);
  Slot(*self, instance::SokushiWana) = CallTraced(VX_TRACED(createDollInstance), self, other, 5135, 2890, kEnemyRigName);
  for (With w(self, other, Slot(*self, instance::SokushiWana)); w; w.Next()) {
    CObjInstance* rig = *self;
    Slot(rig, instance::Team) = c_TEAM_ENEMY;
    Slot(rig, instance::Controller) = Create(rig->x, rig->y, object::objSokusiWana);
    for (With c(self, other, Slot(rig, instance::Controller)); c; c.Next()) {
      CObjInstance* ctrl = *self;
      Slot(ctrl, instance::CtrlTarget) = rig->id;
      Slot(ctrl, instance::IsOperation) = 0;
      RaiseUser(self, other, Slot(ctrl, instance::EVENT_SETUP));
    }
  }
  return res;
}

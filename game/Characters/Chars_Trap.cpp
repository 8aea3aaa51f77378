// The instant-kill trap: a rig that never walks and, when the player's rig
// comes within its box while nobody holds it, grabs it and ends the game in
// the same step; it then holds it, now and then with a heavy hit and a
// shake.
#include "Characters/Chars_Nem.h"

using namespace cvx;
using namespace game;
using namespace chars;

CVX_EVENT(objSokusiWana, Create, 0) { Inherited(self, other); }

// The set-up: the rig's motion numbers (the counter runs on across rigs).
CVX_EVENT(objSokusiWana, Other, 25) {
  double counter = 0;
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next())
    for (int32_t m : kEnemyMotions) Slot(*self, m) = counter++;
}

// Every step: stand still; wait for the player's rig in the box, then grab
// and kill at once; then hold.
CVX_EVENT(objSokusiWana, Other, 11) {
  for (With w(self, other, Slot(*self, instance::CtrlTarget)); w; w.Next()) {
    CObjInstance* rig = *self;
    Slot(rig, instance::xspeed) = 0;
    if (Truth(Slot(rig, instance::BindChild))) {
      if (Lt(Builtin(self, other, vxf_random, 100), 6)) {
        CallTraced(VX_TRACED(HeavyPunchSound), self, other);
        CallTraced(VX_TRACED(Quake), self, other, 4, 4);
      }
      continue;
    }
    const Local player = Global(global::PlayerDoll);
    if (Truth(CallTraced(VX_TRACED(isBinded), self, other, player))) continue;
    if (!Gt(CallTraced(VX_TRACED(collision_attack_rect), self, other, rig->x, rig->y, 256, 64, 0, 0, c_NULL), 0)) continue;
    // The grab takes the player's rig, whichever rig the box hit (kept on purpose).
    Local pressed;
    if (CObjInstance* p = Live(Num(player))) pressed = Slot(p, instance::_BINDED_PRESSED);
    if (!Truth(CallTraced(VX_TRACED(BindStart), self, other, player, 100, 0, pressed, 0, 1, -1, 0, 0, 1))) continue;
    for (With p(self, other, player); p; p.Next()) {
      Global(global::ForceGameOver) = 1;
      CallTraced(VX_TRACED(HeavyPunchSound), self, other);
      CallTraced(VX_TRACED(Quake), self, other, 2, 2);
      Var(*self, vxv_depth) = Num(Var(*other, vxv_depth));
    }
  }
}

#pragma once
// The started game with the first room's instances switched off, a plain
// caller instance for the character scripts, blocks and movers made by the
// test, and the trace of the character actions as a list of lines.
#include <string>
#include <vector>

#include "Characters/Chars_Common.h"
#include "Game/Game_RunFixture.h"
#include "Game_Names.h"
#include "Object/Object_InstanceLife.h"
#include "Run/Run_GameCode.h"

class CharsTest : public GameRunTest {
 protected:
  void TearDown() override;
  // Starts the game, switches off the room's own instances but the camera
  // (made when there is none), sets TimeSpeed
  // to 1 and makes the caller (an objRadar at (0, 0): an object without events).
  void Begin();
  CObjInstance* Make(double x, double y, int32_t object);
  // An objBlock covering x..x+w-1, y..y+h-1.
  CObjInstance* Block(double x, double y, double w, double h, bool through = false);
  // A game script run with self as the current instance (the caller when null).
  template <class... A>
  cvx::Local Run(ScriptFunction fn, CObjInstance* self, A&&... args) {
    CObjInstance* s = self ? self : caller;
    CObjInstance* o = s;
    return cvx::Call(fn, &s, &o, std::forward<A>(args)...);
  }
  template <class... A>
  cvx::Local Fn(int builtin, A&&... args) {
    CObjInstance* s = caller;
    CObjInstance* o = s;
    return cvx::Builtin(&s, &o, builtin, std::forward<A>(args)...);
  }
  double N(CObjInstance* inst, int32_t slot) { return cvx::Num(cvx::Slot(inst, slot)); }
  // Starts collecting the trace of the character actions (cleared).
  void Listen();
  static std::vector<std::string> s_log;

  CObjInstance* caller = nullptr;
};

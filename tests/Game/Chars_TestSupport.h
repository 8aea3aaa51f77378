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
  // A rig at rest: placed, facing, in a motion (its number) at a key, no
  // change blending, on the ground, still.
  static void AtRest(CObjInstance* r, double x, double y, double frip, double motion, double key = 0,
                     double keyFrame = 0);
  // Starts collecting the trace of the character actions (cleared).
  void Listen();
  static std::vector<std::string> s_log;

  CObjInstance* caller = nullptr;
};

// A character controller on a stand-in rig: an objRadar at (500, 300) (an
// object without events) that carries the rig's fields, bound to an
// operated controller of the given object and set up by its user event 15.
class CharsControllerTest : public CharsTest {
 protected:
  using Log = std::vector<std::string>;
  void Bind(int32_t controller);
  void User(CObjInstance* inst, int n);
  // The rig at rest in a motion (its number) at a key: no change blending,
  // no request pending, on the ground at (500, 300) facing left, still; the
  // controller's keys up and no jump counted.
  void Put(double motion, double key = 0, double keyFrame = 0);
  // The trace of the controller's motion event (user event 1) and of its
  // key operation (user event 0).
  Log Motion() { return Traced(1); }
  Log KeyOperation() { return Traced(0); }

  CObjInstance* rig = nullptr;
  CObjInstance* ctrl = nullptr;

 private:
  Log Traced(int event);
};


#pragma once
// The player of the road tests when they record their input: a closed-loop
// chooser of keys that looks at the game every step (the player's rig, the
// test enemies' rigs, the trap, the game-over screen) and picks the keys
// for the next one. It passes the title, walks the stage from its start to
// the right (dashing down the ledges and stairs, a jump where a step is too
// high to walk up), drops off the
// left end of the ledge at y 2168 onto the lower ground, turns to each enemy on the way and beats it
// with attack combos, walks on into the trap, and after the game-over
// screen has faded in presses R. The test replays what it chose from the
// recording alone; the pilot never runs then.
#include <array>
#include <cstdint>
#include <vector>

namespace road {

// The scripts' key codes.
constexpr int32_t kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kRestart = 82, kAttack = 90;

struct Foe {
  double x, y, hp;
};

// What the pilot sees before a step.
struct View {
  int frame = 0;        // steps run so far
  bool title = true;    // the title room still runs
  bool player = false;  // the play room has the player's rig
  double x = 0, y = 0, xspeed = 0, frip = 0, hp = 0;
  bool air = false, held = false;
  std::vector<Foe> foes;  // the live enemy rigs, the trap's not among them
  double trapX = 0;
  bool gameOver = false;     // the trap or a hit ended the game
  double overAlpha = -1;     // the game-over screen's fade, -1 without it
};

struct Style {
  double reach;    // attack from at most this far from an enemy
  double keepOff;  // and no nearer than this (a ranged attack)
  // Walk up to the first enemy and stand there, neither fighting nor
  // struggling, until the enemies have beaten the player.
  bool standStill = false;
};

class Pilot {
 public:
  explicit Pilot(Style style) : m_style(style) {}
  // The keys to hold during the next step.
  std::array<bool, 256> Keys(const View& v);
  bool Done() const { return m_phase == Phase::Done; }

 private:
  enum class Phase { Title, Enter, Descend, Drop, Road, Over, Done };
  void Walk(const View& v, double dir, std::array<bool, 256>& k, bool dash = false);
  void Fight(const View& v, const Foe& f, std::array<bool, 256>& k);
  Style m_style;
  Phase m_phase = Phase::Title;
  int m_since = 0;      // steps in this phase
  int m_stuck = 0;      // steps walking without moving
  double m_lastX = 0;
  int m_attack = 0;     // the attack key's rhythm
  int m_tap = 0;        // the steps of a double tap still to go
  bool m_restarted = false;
  bool m_near = false;  // standing still: an enemy has been reached
};

}  // namespace road

#include "Game/Game_RoadPilot.h"

#include <cmath>

namespace road {

namespace {

// Where the road leaves the ledges: on the ledge at y 2168 (x 3216 to
// 3704), past x 3400, the player turns back; its left end is the way down
// to the lower ground with the enemies.
constexpr double kLedgeTurnX = 3400, kLedgeTop = 2084, kLedgeBottom = 2184, kLowerGround = 2900;
// The title is left once it has faded in.
constexpr int kTitleSteps = 40;
// Enemies above or below the player by more than this stand on another level.
constexpr double kSameLevel = 160;

}  // namespace

void Pilot::Walk(const View& v, double dir, std::array<bool, 256>& k, bool dash) {
  // A dash: the direction key let go, pressed, let go and pressed again
  // within the double tap's ten steps, then held.
  if (dash && !v.air && std::fabs(v.xspeed) < 9 && m_tap == 0) m_tap = 5;
  if (m_tap > 0) --m_tap;
  k[dir > 0 ? kRight : kLeft] = m_tap == 0 || m_tap % 2 == 1;
  // A step too high to walk up stops the walk: jump it.
  if (!v.air && std::fabs(v.x - m_lastX) < 1) ++m_stuck;
  else m_stuck = 0;
  if (m_stuck >= 3) {
    k[kUp] = true;
    m_stuck = 0;
  }
}

void Pilot::Fight(const View& v, const Foe& f, std::array<bool, 256>& k) {
  const double d = f.x - v.x, dir = d > 0 ? 1 : -1;
  if (std::fabs(d) > m_style.reach) {
    Walk(v, dir, k);
    m_attack = 0;
    return;
  }
  if (std::fabs(d) < m_style.keepOff && m_attack == 0) {
    Walk(v, -dir, k);
    return;
  }
  // Frip -1 faces right, 1 left: a direction key for one step turns the rig.
  if (v.frip != -dir && m_attack == 0) {
    k[dir > 0 ? kRight : kLeft] = true;
    m_attack = 1;
    return;
  }
  // The attack key down one step in three chains the combo.
  k[kAttack] = m_attack % 3 == 1;
  if (++m_attack > 60) m_attack = 0;
}

std::array<bool, 256> Pilot::Keys(const View& v) {
  std::array<bool, 256> k{};
  ++m_since;
  const Phase before = m_phase;
  switch (m_phase) {
    case Phase::Title:
      if (v.frame >= kTitleSteps) {
        k[kEnter] = true;
        m_phase = Phase::Enter;
      }
      break;
    case Phase::Enter:
      if (v.player && !v.title && m_since > 20) m_phase = Phase::Descend;
      break;
    case Phase::Descend:
      if (v.x > kLedgeTurnX && v.y > kLedgeTop && v.y < kLedgeBottom && !v.air) m_phase = Phase::Drop;
      else Walk(v, 1, k, true);
      break;
    case Phase::Drop:
      if (v.y > kLowerGround && !v.air) m_phase = Phase::Road;
      else Walk(v, -1, k);
      break;
    case Phase::Road: {
      if (v.gameOver) {
        m_phase = Phase::Over;
        break;
      }
      if (m_style.standStill) {
        // Up to the nearest enemy on this level, then nothing at all.
        for (const Foe& f : v.foes)
          if (std::fabs(f.y - v.y) < kSameLevel && std::fabs(f.x - v.x) < m_style.reach) m_near = true;
        if (!m_near) Walk(v, 1, k);
        break;
      }
      if (v.held) {
        // Struggle free: the direction keys pressed in turn.
        k[(v.frame / 2) % 2 ? kLeft : kRight] = v.frame % 2 == 0;
        break;
      }
      // The nearest enemy on this level short of the trap's reach.
      const Foe* near = nullptr;
      for (const Foe& f : v.foes)
        if (std::fabs(f.y - v.y) < kSameLevel && f.x < v.trapX - 160 &&
            (!near || std::fabs(f.x - v.x) < std::fabs(near->x - v.x)))
          near = &f;
      if (near && std::fabs(near->x - v.x) < m_style.reach + 240) Fight(v, *near, k);
      else Walk(v, 1, k);
      break;
    }
    case Phase::Over:
      if (!m_restarted && v.overAlpha >= 1 && m_since > 30) {
        k[kRestart] = true;
        m_restarted = true;
        m_since = 0;
      } else if (m_restarted && v.overAlpha < 0 && m_since > 40) {
        m_phase = Phase::Done;
      }
      break;
    case Phase::Done:
      break;
  }
  if (m_phase != before) m_since = 0;
  m_lastX = v.x;
  return k;
}

}  // namespace road

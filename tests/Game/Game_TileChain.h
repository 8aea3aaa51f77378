#pragma once
// A chain of linked tiles for the stage tests: a stage file (version 8)
// holding n tiles of the stage folder's one tile picture, each linked to the
// next one (children before their parents in the tile list) or to the one
// before (parents first), every link 2 pixels long at 10 degrees from its
// parent and turned 3 degrees against it; and the check of the tiles the
// game made of it against the tile update's own rule, worked from the root
// down: a child's base position is its parent's plus the link along the
// parent's displayed angle plus the link's direction, and its angle is its
// own plus the parent's.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Game_StageFixture.h"

struct TileChain {
  static constexpr double kDistance = 2, kDirection = 10, kTurn = 3, kRootX = 640, kRootY = 360;
  int n;
  bool childFirst;

  TileChain(int count, bool children) : n(count), childFirst(children) {}
  // The record (creation order) of the root, and of the parent of record i.
  int Root() const { return childFirst ? n - 1 : 0; }
  int Parent(int i) const { return i == Root() ? -1 : childFirst ? i + 1 : i - 1; }

  // The 35 properties of a still tile (no wind, no wrap, no drift).
  static std::vector<double> Properties(double parent, double dir, double dis) {
    std::vector<double> p = {0, 0, 0, 0, 100, 100, 1000, 1000};
    for (int c = 0; c < 4; ++c) p.insert(p.end(), {0, 500, 100, 500});
    p.insert(p.end(), {0, 500, 100, 500, 0, 0, parent, dir, dis, 0, 0});
    return p;
  }
  std::vector<uint8_t> Stage() const {
    StageBytes s;
    s.U16(8).U8(100).U16(1280).U16(720);
    for (int i = 0; i < n; ++i) {
      const bool root = i == Root();
      s.Element(1, 0, root ? kRootX : 0, root ? kRootY : 0, 1, root ? 0 : kTurn * 100, 100, 100,
                Properties(root ? -1 : Parent(i), root ? 0 : kDirection, root ? 0 : kDistance));
    }
    s.U8(255);
    return s.b;
  }

  // "" when each tile of a chain (root first, each the parent of the next)
  // stands where the tile rule puts it from its parent with its own link:
  // base position along the parent's displayed angle plus the link's
  // direction, angle its own plus the parent's displayed one.
  static std::string LinkMismatch(const std::vector<CObjInstance*>& rootFirst) {
    using namespace game;
    for (size_t i = 1; i < rootFirst.size(); ++i) {
      CObjInstance* p = rootFirst[i - 1];
      CObjInstance* t = rootFirst[i];
      if (cvx::Num(cvx::Slot(t, instance::ParentBlock)) != p->id) return "tile " + std::to_string(i) + " is not linked";
      const double pa = cvx::Num(cvx::Var(p, vxv_image_angle)) - cvx::Num(cvx::Slot(p, instance::WindRotAnimOffset));
      const double d = (pa + cvx::Num(cvx::Slot(t, instance::ParentBlockDir))) * M_PI / 180;
      const double dis = cvx::Num(cvx::Slot(t, instance::ParentBlockDis));
      const double x = cvx::Num(cvx::Slot(p, instance::PosX)) + dis * std::cos(d);
      const double y = cvx::Num(cvx::Slot(p, instance::PosY)) - dis * std::sin(d);
      const double a = cvx::Num(cvx::Slot(t, instance::Angle)) + pa;
      const double gx = cvx::Num(cvx::Slot(t, instance::PosX)), gy = cvx::Num(cvx::Slot(t, instance::PosY));
      const double ga = cvx::Num(cvx::Var(t, vxv_image_angle));
      if (std::fabs(gx - x) > 1e-3 || std::fabs(gy - y) > 1e-3 || std::fabs(ga - a) > 1e-6) {
        std::ostringstream o;
        o << "tile " << i << " at (" << gx << ", " << gy << ") angle " << ga << ", expected (" << x << ", " << y
          << ") angle " << a;
        return o.str();
      }
    }
    return "";
  }

  // "" when every tile stands where the rule puts it (within float
  // rounding over the chain), else the first that does not.
  std::string Mismatch(const std::vector<CObjInstance*>& tiles) const {
    if (int(tiles.size()) != n) return "the stage has " + std::to_string(tiles.size()) + " tiles";
    std::vector<double> x(static_cast<size_t>(n), 0.0), y = x, angle = x;
    // From the root down the chain.
    std::vector<int> order;
    for (int i = Root(); i >= 0 && i < n; i = childFirst ? i - 1 : i + 1) order.push_back(i);
    for (int i : order) {
      CObjInstance* t = tiles[size_t(i)];
      const double own = cvx::Num(cvx::Slot(t, game::instance::Angle));
      const int p = Parent(i);
      if (p < 0) {
        x[size_t(i)] = kRootX;
        y[size_t(i)] = kRootY;
        angle[size_t(i)] = own;
      } else {
        const double pa = angle[size_t(p)], d = (pa + kDirection) * M_PI / 180;
        x[size_t(i)] = x[size_t(p)] + kDistance * std::cos(d);
        y[size_t(i)] = y[size_t(p)] - kDistance * std::sin(d);
        angle[size_t(i)] = own + pa;
      }
      const double gx = cvx::Num(cvx::Slot(t, game::instance::PosX)), gy = cvx::Num(cvx::Slot(t, game::instance::PosY));
      const double ga = cvx::Num(cvx::Var(t, vxv_image_angle));
      if (std::fabs(gx - x[size_t(i)]) > 1e-3 || std::fabs(gy - y[size_t(i)]) > 1e-3 ||
          std::fabs(ga - angle[size_t(i)]) > 1e-6) {
        std::ostringstream o;
        o << "tile " << i << " at (" << gx << ", " << gy << ") angle " << ga << ", expected (" << x[size_t(i)] << ", "
          << y[size_t(i)] << ") angle " << angle[size_t(i)];
        return o.str();
      }
    }
    return "";
  }
};

#pragma once
// A stand-in room for the draw pass and view tests: views, background
// layers, tiles, particles and instances in plain vectors behind the draw hooks,
// with a log of every draw event, default draw, tile and particle drawn.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Graphics_API/Graphics_API_AppSurface.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_GUI.h"
#include "Graphics/Graphics_View.h"
#include "Room/Room_ViewDraw.h"
#include "Graphics_API/Graphics_API_TPage.h"

struct FakeInstance {
  std::string name;
  float depth = 0;
  bool visible = true;
  // Draw events the instance's object has, each with what it draws.
  std::vector<std::pair<int, std::function<void()>>> events;
  std::function<void()> sprite;  // the default draw; empty: no sprite
};

struct FakeRoom {
  RoomDrawInfo info;
  std::vector<FakeInstance> instances;  // deepest first, as the active list walks
  std::vector<DrawTileRecord> tiles;
  std::vector<double> particleDepths;   // from the deepest
  std::function<void(double)> drawParticles;
  std::vector<std::string> log;

  static FakeRoom*& Current() {
    static FakeRoom* room = nullptr;
    return room;
  }
  static FakeInstance* At(CObjInstance* i) { return reinterpret_cast<FakeInstance*>(i); }
  static CObjInstance* Handle(FakeInstance* i) { return reinterpret_cast<CObjInstance*>(i); }

  // The fake answers for the whole room: every draw hook is replaced, so
  // none left by a game run earlier in the process (the look-ahead that
  // skips draw events no object has) answers for it. The pointer hook is
  // the input's and stays.
  void Install() {
    Current() = this;
    RoomDraw_Hooks = RoomDrawHooks{};
    View_SetHook(&ViewHooks::room, [](RoomDrawInfo* out) {
      *out = Current()->info;
      return true;
    });
    RoomDrawHooks& h = RoomDraw_Hooks;
    h.tileCount = [] { return static_cast<int>(Current()->tiles.size()); };
    h.tile = [](int index, DrawTileRecord* out) {
      *out = Current()->tiles[index];
      return true;
    };
    h.instanceFirst = []() -> CObjInstance* {
      auto& v = Current()->instances;
      return v.empty() ? nullptr : Handle(&v[0]);
    };
    h.instanceNext = [](CObjInstance* i) -> CObjInstance* {
      auto& v = Current()->instances;
      FakeInstance* next = At(i) + 1;
      return next < v.data() + v.size() ? Handle(next) : nullptr;
    };
    h.instanceVisible = [](CObjInstance* i) { return At(i)->visible; };
    h.instanceDepth = [](CObjInstance* i) { return At(i)->depth; };
    h.performDrawEvent = [](CObjInstance* i, int number) {
      for (auto& e : At(i)->events)
        if (e.first == number) {
          Current()->log.push_back(At(i)->name + std::to_string(number));
          if (e.second) e.second();
          return true;
        }
      return false;
    };
    h.drawSelf = [](CObjInstance* i) {
      if (!At(i)->sprite) return;
      // The default draw runs with the instance marked as the one drawn.
      Current()->log.push_back(At(i)->name + (DrawnInstance == i ? "-self" : "-self(unmarked)"));
      At(i)->sprite();
    };
    h.particleMaxDepth = [] {
      auto& d = Current()->particleDepths;
      return d.empty() ? PARTICLE_DEPTH_NONE : d[0];
    };
    h.particleDrawAtDepth = [](double depth) {
      Current()->log.push_back("P" + std::to_string(static_cast<int>(depth)));
      if (Current()->drawParticles) Current()->drawParticles(depth);
    };
    h.particleNextDepthBelow = [](double depth) {
      for (double d : Current()->particleDepths)
        if (d < depth) return d;
      return PARTICLE_DEPTH_NONE;
    };
  }

  ~FakeRoom() {
    if (Current() == this) {
      Current() = nullptr;
      View_ClearHooks();
      RoomDraw_Hooks = RoomDrawHooks{};
    }
  }

  std::string Log() const {
    std::string out;
    for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
  }
};

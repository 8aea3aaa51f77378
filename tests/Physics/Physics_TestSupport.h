#pragma once
// Builder-made games with a physics room: boxes that fall (objBox, objMate:
// density 0.5, collision events toward each other), a static floor
// (objFloor, density 0) and objects without collision events (objGhost),
// all 16 x 16 pixels about their centres. Drawing goes to a recorded sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Function/Function_Physics_Args.h"
#include "Motion/Motion_TestSupport.h"
#include "Physics/Physics_Adapter.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"

enum : int32_t { PHY_OBJ_BOX, PHY_OBJ_MATE, PHY_OBJ_FLOOR, PHY_OBJ_GHOST, PHY_OBJ_BALL };

// What the recorded sink saw, one text per primitive.
inline std::vector<std::string>& PhysicsDrawn() {
  static std::vector<std::string> drawn;
  return drawn;
}

class PhysicsFixture : public MotionFixture {
 protected:
  // events: whether objBox and objMate have collision events toward each
  // other. speed: the room's.
  void StartPhysics(LinkTable& table, bool events = true, int32_t speed = 30) {
    vxbuilder::GameDef g;
    AddSprite(g, "sprBox", 16, 16, 8, 8);
    auto add = [&](const char* name, float density, std::initializer_list<EventSpec> ev) {
      AddObject(g, name, -1, ev);
      vxbuilder::ObjectDef& o = *g.objects.back();
      o.sprite = 0;
      o.physics = true;
      o.density = density;
      o.linearDamping = o.angularDamping = 0;
      o.points = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
    };
    if (events) {
      add("objBox", 0.5f, {{4, PHY_OBJ_MATE}});
      add("objMate", 0.5f, {{4, PHY_OBJ_BOX}});
    } else {
      add("objBox", 0.5f, {});
      add("objMate", 0.5f, {});
    }
    add("objFloor", 0, {});
    add("objGhost", 0.5f, {});
    add("objBall", 0.5f, {});
    g.objects.back()->shape = 0;
    g.objects.back()->points = {{0, 0}, {8, 0}};
    AddRoom(g, "rmPhysics", {}, nullptr, speed);
    g.rooms.back()->physics = true;
    StartAll(g, table);
    Value_Error_SetDialog(nullptr);  // a report does not end the run here
    PhysicsDrawn().clear();
    Physics_SetDrawSink({[](uint32_t c) { PhysicsDrawn().push_back("colour " + std::to_string(c)); },
                        [](float x1, float y1, float x2, float y2) {
                          PhysicsDrawn().push_back("line " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2));
                        },
                        [](float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
                          PhysicsDrawn().push_back(std::string(outline ? "triangle " : "fill ") + Num(x1) + " " +
                                                   Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(x3) + " " +
                                                   Num(y3));
                        },
                        [](float x1, float y1, float x2, float y2, bool outline) {
                          PhysicsDrawn().push_back(std::string(outline ? "ellipse " : "disc ") + Num(x1) + " " +
                                                   Num(y1) + " " + Num(x2) + " " + Num(y2));
                        }});
  }
  void TearDown() override {
    MotionFixture::TearDown();
    Physics_Reset();
  }
  static std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
  }
  CPhysicsWorld* World() { return Run_Room ? Run_Room->m_world : nullptr; }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) World()->Update(Run_Room->m_speed, false);
  }
  b2Body* BodyOf(CObjInstance* i) { return i && i->physics ? i->physics->body : nullptr; }
  bool Reported(const std::string& text) const { return errors.find(text) != std::string::npos; }
};

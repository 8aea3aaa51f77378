// Rooms: what the ROOM reader keeps, the live tiles, the order of a room's
// start and end, and the persistent instances carried between rooms.
#include <gtest/gtest.h>

#include "Physics/Physics_Main.h"

#include <algorithm>

#include "Object/Object_GameFixture.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Main.h"
#include "Session/Session_State.h"

namespace {

// The handlers below register here, and the tests pass this table to Load or Start together with
// the game definition.
LinkTable s_r;
// These values are object indices, so they must follow the order of the AddObject calls in
// RoomGame.
enum : int32_t { A, B, PERSIST };

// Each handler logs its text with the instance's tag, giving entries such as "A.Create:100010".
// The event must also be listed for the object in RoomGame, where 7 stands for Other: {7, 4} goes
// with Other, 4.
#define LOG_EVENT(object, word, number, text) \
  CVX_EVENT_IN(s_r, object, word, number) { LogEvent(Tag(text, *self)); }
LOG_EVENT(objA, Create, 0, "A.Create")
LOG_EVENT(objA, Destroy, 0, "A.Destroy")
LOG_EVENT(objA, Other, 2, "A.GameStart")
LOG_EVENT(objA, Other, 4, "A.RoomStart")
LOG_EVENT(objA, Other, 5, "A.RoomEnd")
LOG_EVENT(objB, Create, 0, "B.Create")
LOG_EVENT(objB, Other, 4, "B.RoomStart")
LOG_EVENT(objPersist, Create, 0, "P.Create")
LOG_EVENT(objPersist, Destroy, 0, "P.Destroy")
LOG_EVENT(objPersist, Other, 2, "P.GameStart")
LOG_EVENT(objPersist, Other, 4, "P.RoomStart")
CVX_ROOMCC_CREATE_IN(s_r, rmOne, 0) { LogEvent(Tag("rmOne.cc0", *self)); }
CVX_ROOMCC_CREATE_IN(s_r, rmOne, 1) { LogEvent(Tag("rmOne.cc1", *self)); }
// Room code logs plain text without a tag, so its entries carry no instance id.
CVX_ROOM_CREATE_IN(s_r, rmOne) { LogEvent("rmOne.Create"); }
CVX_ROOM_CREATE_IN(s_r, rmTwo) { LogEvent("rmTwo.Create"); }

vxbuilder::GameDef RoomGame() {
  vxbuilder::GameDef g;
  AddObject(g, "objA", -1, {{0, 0}, {1, 0}, {7, 2}, {7, 4}, {7, 5}});
  // objB lists neither destroy nor room end, so 100012 leaves rmOne without a log entry; the
  // switch test checks that it is gone by id instead.
  AddObject(g, "objB", -1, {{0, 0}, {7, 4}});
  AddObject(g, "objPersist", -1, {{0, 0}, {1, 0}, {7, 2}, {7, 4}}, 2 | 4);
  AddRoom(g, "rmOne",
          {{10, 20, A, 100010, "RoomCC_rmOne_0_Create"},
           {30, 40, A, 100011, "RoomCC_rmOne_1_Create"},
           {0, 0, B, 100012, ""},
           {0, 0, PERSIST, 100013, ""}},
          "Room_rmOne_Create", 45);
  // The persistent instance is listed here under the same id as in rmOne. Arriving from rmOne, the
  // carried 100013 takes that place and no second one is made.
  AddRoom(g, "rmTwo", {{0, 0, PERSIST, 100013, ""}, {5, 5, B, 100020, ""}}, "Room_rmTwo_Create");
  return g;
}

using Log = std::vector<std::string>;

class RoomTest : public GameFixture {};

TEST_F(RoomTest, TheReaderKeepsTheDefinition) {
  vxbuilder::GameDef g = RoomGame();
  vxbuilder::RoomDef& r = *g.rooms[0];
  r.caption = "First";
  r.width = 800;
  r.height = 600;
  r.colour = 0x123456;
  r.showColour = false;
  r.viewsEnabled = true;
  r.backgrounds.resize(8);
  r.backgrounds[2].visible = true;
  r.backgrounds[2].index = 3;
  r.backgrounds[2].hspeed = -2;
  r.backgrounds[2].alpha = 0.5f;
  r.views.resize(8);
  r.views[1].visible = true;
  r.views[1].wview = 320.5f;
  r.views[1].object = B;
  // The eighth number is the depth, the ninth the id and the tenth the horizontal scale; the
  // checks below read back 500 for the depth and 2 for the scale.
  r.tiles = {{1, 2, 0, 3, 4, 16, 8, 500, 10000007, 2, 1, 0x00FF00, 0.25f}};
  r.physics = true;
  // The fractions tell truncation from other conversions: 1.75 would round to 2, and -9.5 would
  // floor to -10, but the room keeps 1 and -9.
  r.gravityX = 1.75f;
  r.gravityY = -9.5f;
  Load(g, s_r);
  CGameRoom* d = Room_Get(0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->m_name, "rmOne");
  EXPECT_STREQ(d->m_caption, "First");
  EXPECT_EQ(d->m_width, 800);
  EXPECT_EQ(d->m_speed, 45);
  EXPECT_EQ(d->m_colour, 0x123456u);
  EXPECT_FALSE(d->m_showColour);
  EXPECT_TRUE(d->m_viewsEnabled);
  EXPECT_TRUE(d->m_backgrounds[2].visible);
  EXPECT_EQ(d->m_backgrounds[2].index, 3);
  EXPECT_EQ(d->m_backgrounds[2].hspeed, -2);
  EXPECT_EQ(d->m_backgrounds[2].alpha, 0.5f);
  EXPECT_EQ(d->m_views[1].wview, 320.5f);
  EXPECT_EQ(d->m_views[1].object, B);
  ASSERT_EQ(d->m_instanceEntryCount, 4);
  EXPECT_EQ(d->m_instanceEntries[1].x, 30);
  EXPECT_EQ(d->m_instanceEntries[1].id, 100011);
  EXPECT_NE(Code_Get(d->m_instanceEntries[1].code), nullptr);
  ASSERT_EQ(d->m_tileEntryCount, 1);
  EXPECT_EQ(d->m_tileEntries[0].depth, 500);
  EXPECT_EQ(d->m_tileEntries[0].xscale, 2);
  EXPECT_TRUE(d->m_hasPhysics);
  EXPECT_EQ(d->m_gravityX, 1);   // kept as whole numbers, truncated
  EXPECT_EQ(d->m_gravityY, -9);
  ASSERT_NE(d->m_world, nullptr);  // the physics area made the room's world
  EXPECT_EQ(PhysicsWorld_Scale(d->m_world), d->m_metresPerPixel);
  EXPECT_EQ(Room_Find("rmTwo"), 1);
  // The game has two rooms, so 5 is outside the table and gives a placeholder name instead of a
  // null pointer.
  EXPECT_STREQ(Room_Name(5), "<undefined>");
  EXPECT_EQ(Room_First(), 0);
  int32_t copy = Room_Duplicate(0);
  EXPECT_EQ(Room_Get(copy)->m_width, 800);
  // Assigning copies the name too, so room 1 is now also called rmOne. A source index with no
  // room, 77, makes the call return false.
  EXPECT_TRUE(Room_Assign(1, 0));
  EXPECT_STREQ(Room_Get(1)->m_name, "rmOne");
  EXPECT_FALSE(Room_Assign(1, 77));
}

TEST_F(RoomTest, ARoomStartsInTheOrderOfItsDefinitionAndEndsWithItsInstances) {
  Start(RoomGame(), s_r);
  // Each instance gets its create event and then its own creation code before the next instance is
  // created. Game start follows for all of them, then the room's code, and room start comes last.
  EXPECT_EQ(EventLog(), (Log{"A.Create:100010", "rmOne.cc0:100010", "A.Create:100011", "rmOne.cc1:100011",
                             "B.Create:100012", "P.Create:100013", "A.GameStart:100010", "A.GameStart:100011",
                             "P.GameStart:100013", "rmOne.Create", "A.RoomStart:100010", "A.RoomStart:100011",
                             "B.RoomStart:100012", "P.RoomStart:100013"}));
  EXPECT_EQ(Run_RoomIndex, 0);
  EXPECT_EQ(Run_Room->m_speed, 45);
  EventLog().clear();
  // The request and the switch are separate calls: the events come from Run_RoomSwitch, which also
  // leaves New_Room at ROOM_NONE.
  Run_RequestRoom(1);
  Run_RoomSwitch();
  // Room end; the non-persistent instances end with their room; the
  // persistent one comes along without a second create; no game start.
  EXPECT_EQ(EventLog(), (Log{"A.RoomEnd:100010", "A.RoomEnd:100011", "A.Destroy:100010", "A.Destroy:100011",
                             "B.Create:100020", "rmTwo.Create", "B.RoomStart:100020", "P.RoomStart:100013"}));
  EXPECT_EQ(Run_RoomIndex, 1);
  EXPECT_EQ(New_Room, ROOM_NONE);
  EXPECT_EQ(Instance_Find(100010), nullptr);
  EXPECT_EQ(Instance_Find(100012), nullptr);
  ASSERT_NE(Instance_Find(100013), nullptr);
  EXPECT_EQ(Instance_Find(100013)->room, Run_Room);
  // The two are the carried 100013 and the new 100020; a duplicate of the persistent instance
  // would make three.
  EXPECT_EQ(Run_Room->ActiveCount(), 2);
}

TEST_F(RoomTest, APersistentRoomKeepsItsInstancesForTheNextVisit) {
  vxbuilder::GameDef g = RoomGame();
  g.rooms[0]->persistent = true;
  Start(g, s_r);
  // Kept so that the room can be examined while another one runs, and to check that the return
  // visit uses the same room object.
  CGameRoom* first = Run_Room;
  Run_RequestRoom(1);
  Run_RoomSwitch();
  // The instances wait in their room, out of sight: no destroy event, not
  // found by id or object.
  EXPECT_EQ(std::count(EventLog().begin(), EventLog().end(), "A.Destroy:100010"), 0);
  EXPECT_EQ(Instance_Find(100010), nullptr);
  EXPECT_FALSE(Instance_Exists(nullptr, nullptr, A));
  // 100010, 100011 and 100012 stay behind; 100013 has moved on with the switch.
  EXPECT_EQ(first->ActiveCount(), 3);
  EventLog().clear();
  Run_RequestRoom(0);
  Run_RoomSwitch();
  EXPECT_EQ(Run_Room, first);
  EXPECT_NE(Instance_Find(100010), nullptr);
  // The object's own list must get its instances back too, here 100010 and 100011, or lookups by
  // object would still miss them.
  EXPECT_EQ(Object_Get(A)->m_instances.Count(), 2);
  // Not fresh: no creates, no creation codes; the room code and room start run.
  EXPECT_EQ(EventLog(), (Log{"rmOne.Create", "A.RoomStart:100010", "A.RoomStart:100011", "B.RoomStart:100012",
                             "P.RoomStart:100013"}));
}

// The next room starts without the particles of the ready-made effects; the
// effects' systems stay.
TEST_F(RoomTest, ARoomStartsWithoutTheEffectsParticles) {
  Start(RoomGame(), s_r);
  // One effect goes to each system. Both counts are checked to be above zero first, so the zeros
  // after the switch show that particles were really removed.
  Effect_Create(true, EF_FIREWORK, 10, 10, 1, 0xFFFFFF);
  Effect_Create(false, EF_RING, 10, 10, 1, 0xFFFFFF);
  ASSERT_GT(ParticleSystem_Count(Effect_BelowSystem()), 0);
  ASSERT_GT(ParticleSystem_Count(Effect_AboveSystem()), 0);
  Run_RequestRoom(1);
  Run_RoomSwitch();
  EXPECT_EQ(ParticleSystem_Count(Effect_BelowSystem()), 0);
  EXPECT_EQ(ParticleSystem_Count(Effect_AboveSystem()), 0);
  EXPECT_TRUE(ParticleSystem_Exists(Effect_BelowSystem()));
  Particle_Free();
  Effect_Reset();
}

TEST_F(RoomTest, LiveTilesAreFoundAddedAndRemovedByLayer) {
  vxbuilder::GameDef g = RoomGame();
  // The first two tiles share depth 100 and overlap from (5, 5) to (10, 10); the third is alone at
  // depth 200.
  g.rooms[0]->tiles = {{0, 0, 0, 0, 0, 10, 10, 100, 10000001, 1, 1, 0xFFFFFF, 1},
                       {5, 5, 0, 0, 0, 10, 10, 100, 10000002, 1, 1, 0xFFFFFF, 1},
                       {0, 0, 0, 0, 0, 10, 10, 200, 10000003, 1, 1, 0xFFFFFF, 1}};
  Start(g, s_r);
  CGameRoom* r = Run_Room;
  ASSERT_EQ(r->m_tileCount, 3);
  EXPECT_EQ(r->FindTile(10000003), 2);
  // The centres are (5, 5) and (10, 10). From (7, 7) the squared distances are 8 and 18, so tile 0
  // wins; from (8, 8) they are 18 and 8, so tile 1 does.
  EXPECT_EQ(r->FindTileAt(100, 7, 7), 0);  // both contain it: the nearer centre
  EXPECT_EQ(r->FindTileAt(100, 8, 8), 1);
  EXPECT_EQ(r->FindTileAt(100, 12, 12), 1);
  EXPECT_EQ(r->FindTileAt(100, 15, 2), -1);  // x < x + width is the edge
  // The remembered index may be stale after a deletion; it is checked.
  r->DeleteTile(0);
  // Later tiles move down after a deletion, so the same index now removes 10000002 and leaves
  // 10000003 at index 0, where it was at 2 before.
  r->DeleteTile(0);
  EXPECT_EQ(r->m_tileCount, 1);
  EXPECT_EQ(r->FindTile(10000003), 0);
  EXPECT_EQ(r->FindTile(10000001), -1);
  // The id is given as 0; AddTile assigns a new one, above the highest id the room's tiles were
  // loaded with.
  TileRecord t = {3, 3, 0, 0, 0, 4, 4, 200, 0, 2, 2, 0xFFFFFF, 1, 1};
  int32_t at = r->AddTile(t);
  EXPECT_EQ(at, 1);
  EXPECT_GT(r->m_tiles[at].id, 10000003);
  r->HideTileLayer(200);
  EXPECT_EQ(r->m_tiles[0].visible, 0);
  r->ShowTileLayer(200);
  EXPECT_EQ(r->m_tiles[1].visible, 1);
  // Both tiles of the layer move: the old one from (0, 0) to (10, -1), the added one from (3, 3)
  // to (13, 2). The deletion below relies on these positions.
  r->ShiftTileLayer(200, 10, -1);
  EXPECT_EQ(r->m_tiles[1].x, 13);
  EXPECT_EQ(r->m_tiles[1].y, 2);
  r->DeleteTilesAt(200, 20, 3);  // the added tile only: 13 + 4 x 2 covers 20, 10 + 10 does not
  EXPECT_EQ(r->m_tileCount, 1);
  // The remaining tile changes layer, so deleting layer 300 reaches it only if its depth was
  // really updated.
  r->SetTileLayerDepth(200, 300);
  r->DeleteTileLayer(300);
  EXPECT_EQ(r->m_tileCount, 0);
  // Removing the last tile leaves a null array, which FindTile and DeleteTile must then cope with.
  EXPECT_EQ(r->m_tiles, nullptr);
  EXPECT_EQ(r->FindTile(10000003), -1);
  r->DeleteTile(4);  // nothing outside the array
}

}  // namespace

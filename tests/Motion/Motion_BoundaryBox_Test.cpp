// Boxes as the boundary pass, the box built-ins and collisions see them:
// placed afresh after every change of position, sprite, mask, scale, angle
// or the sprite's own origin, including changes an earlier instance's event
// makes in the middle of the pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Motion/Motion_Collision.h"
#include "Motion/Motion_TestSupport.h"
#include "Object/Object_Motion.h"

namespace {

// Each case sets up a few instances in a 100 x 100 room, changes something that moves a box, then
// runs HandleOther and compares the event log with the events expected. The event handlers log
// first and then call a hook, through which a case can change a later instance while the pass is
// still running. The log, the hooks and the sprites' origins outlive a single case, so the loops
// clear or restore them between cases. Two further tests hold boxes against a view with fractional
// bounds, and compare the collision box with the bbox built-ins after every kind of change.
LinkTable s_b;
enum : int32_t { OBJ_EDGE };
// The values index the sprites in the order SetUp adds them, so a sprite added there must take the
// same place here.
enum : int32_t { SPR_BOX, SPR_BIG, SPR_MID };

// What the running case does in an instance's outside-room and boundary
// events.
std::function<void(CObjInstance*)> g_onOutside, g_onBoundary;

// The entry is logged before the hook runs, so the log keeps the order of the turns whatever the
// hook does to other instances.
CVX_EVENT_IN(s_b, objEdge, Other, 0) {
  LogEvent(Tag("Outside", *self));
  if (g_onOutside) g_onOutside(*self);
}
CVX_EVENT_IN(s_b, objEdge, Other, 50) { LogEvent(Tag("BoundaryView0", *self)); }
CVX_EVENT_IN(s_b, objEdge, Other, 1) {
  LogEvent(Tag("Boundary", *self));
  if (g_onBoundary) g_onBoundary(*self);
}

// The cases are lambdas that reach the fixture through a pointer, which is why the three helpers
// are made public here. One object with sprBox is enough, since the cases give sprites and masks
// to single instances.
class BoundaryBoxTest : public MotionFixture {
 public:
  // For the cases' functions.
  using GameFixture::Make;
  using MotionFixture::Call;
  using MotionFixture::Set;

 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddSprite(g, "sprBox", 8, 8);
    AddSprite(g, "sprBig", 32, 32);
    AddSprite(g, "sprMid", 8, 8, 4, 4);
    // The pairs are event type and number; they have to match the numbers of the three handlers
    // above, or a handler is never raised.
    AddObject(g, "objEdge", -1, {{7, 0}, {7, 1}, {7, 50}});
    g.objects[OBJ_EDGE]->sprite = SPR_BOX;
    AddRoom(g, "rmTest", {});
    // With a width of 100 the last column inside is 99: a box 92..99 raises nothing, while 93..100
    // is across.
    g.rooms[0]->width = 100;
    g.rooms[0]->height = 100;
    StartAll(g, s_b);
  }
  void TearDown() override {
    // The hooks hold pointers to this test's instances and fixture, so they are dropped before the
    // base class takes the room down.
    g_onOutside = g_onBoundary = nullptr;
    MotionFixture::TearDown();
  }
};

// The room is 100 x 100; sprBox 8 x 8 and sprBig 32 x 32 have their origins
// at the corner, sprMid 8 x 8 in the middle. Each case makes its instances
// (and may run a first pass, so that the box is placed before the change)
// and gives the events the next other-event pass raises.
struct EdgeCase {
  const char* name;
  // Sets the case up, with hooks where it needs them, and returns the log the next HandleOther
  // should leave. The expected tags are built here because the instances exist only once the case
  // has run.
  std::function<std::vector<std::string>(BoundaryBoxTest*)> run;
};

TEST_F(BoundaryBoxTest, ThePassSeesEachBoxAsItStandsAtItsTurn) {
  // Makes an instance and runs a pass, so that its box is already computed when the case changes
  // it. The start must lie wholly inside the room, as the empty log is checked.
  auto placed = [this](float x, float y) {
    CObjInstance* i = Make(OBJ_EDGE, x, y);
    HandleOther();  // the box placed where it was made
    EXPECT_TRUE(EventLog().empty());
    return i;
  };
  const EdgeCase cases[] = {
      {"x changed after the box was placed",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = placed(10, 10);
         // The box goes from 10..17 to 96..103. A pass still using the old box would raise
         // nothing.
         t->Set(i, "x", 96);
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"moved by the motion pass",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = placed(10, 10);
         // 10 + 90 puts the box at 100..107, wholly past the right edge, so the outside event is
         // expected and not the boundary one.
         t->Set(i, "hspeed", 90);
         HandleInstanceMovement(false);
         return std::vector<std::string>{Tag("Outside", i)};
       }},
      {"the mask's box, not the sprite's",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = t->Make(OBJ_EDGE, 80, 10);
         // The mask makes the box 80..111, while the 8 pixel sprite alone would give 80..87 and no
         // event.
         t->Set(i, "mask_index", SPR_BIG);
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"mask set after the box was placed",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = placed(80, 10);
         // Same numbers as the case before, but the box 80..87 has already been computed, so
         // setting the mask has to put it out of date.
         t->Set(i, "mask_index", SPR_BIG);
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"sprite changed after the box was placed",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = placed(80, 10);
         t->Set(i, "sprite_index", SPR_BIG);
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"image_xscale changed after the box was placed",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = placed(80, 10);
         t->Set(i, "image_xscale", 3);  // 80..103
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"turned across the top",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = placed(10, 4);
         // From y = 4 these rows become -4..3, across the top edge, where the unturned box had
         // rows 4..11.
         t->Set(i, "image_angle", 90);  // rows -8..-1 from the origin
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"origin in the middle",
       [&](BoundaryBoxTest* t) {
         CObjInstance* i = t->Make(OBJ_EDGE, 2, 50);
         t->Set(i, "sprite_index", SPR_MID);  // -2..5
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"-0.5 rounds up to the edge", [&](BoundaryBoxTest* t) { (void)t->Make(OBJ_EDGE, -0.5f, 50); return std::vector<std::string>{}; }},
      {"just below -0.5 rounds down across it",
       [&](BoundaryBoxTest* t) {
         // This rounds to -1 and gives the box -1..6, while the tie at -0.5 goes up to 0 and gives
         // 0..7.
         CObjInstance* i = t->Make(OBJ_EDGE, -0.5001f, 50);
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"92.49 keeps the box inside the right edge",
       [&](BoundaryBoxTest* t) {
         (void)t->Make(OBJ_EDGE, 92.49f, 92.49f);  // 92..99
         return std::vector<std::string>{};
       }},
      {"92.5 rounds the box across the right edge",
       [&](BoundaryBoxTest* t) {
         // The tie goes up to 93. Rounding halves to even would give 92, keep rows 92..99 inside
         // and raise nothing.
         CObjInstance* i = t->Make(OBJ_EDGE, 50, 92.5f);  // rows 93..100
         return std::vector<std::string>{Tag("Boundary", i)};
       }},
      {"a position no int holds",
       [&](BoundaryBoxTest* t) {
         // The value is far beyond the int32_t range of the box fields; the case asks that the box
         // still counts as outside and does not land somewhere in the room.
         CObjInstance* i = t->Make(OBJ_EDGE, 1e12f, 50);
         return std::vector<std::string>{Tag("Outside", i)};
       }},
      {"an earlier event moves a later instance across",
       [&](BoundaryBoxTest* t) {
         CObjInstance* a = t->Make(OBJ_EDGE, 96, 10);
         CObjInstance* b = t->Make(OBJ_EDGE, 10, 10);
         // The hook runs after this lambda has returned, so it must capture the pointers by value.
         // It is also called for b's own event, and the test on self limits the change to a's
         // turn.
         g_onBoundary = [=](CObjInstance* self) {
           if (self == a) Motion_SetX(b, 96);
         };
         return std::vector<std::string>{Tag("Boundary", a), Tag("Boundary", b)};
       }},
      {"an earlier event moves a later instance inside",
       [&](BoundaryBoxTest* t) {
         CObjInstance* a = t->Make(OBJ_EDGE, 96, 10);
         CObjInstance* b = t->Make(OBJ_EDGE, 96, 30);
         g_onBoundary = [=](CObjInstance* self) {
           // b starts across the edge at 96..103 and is at 50..57 when its turn comes, so its
           // event must not be raised. Picking out the crossing instances before the first event
           // would fail here.
           if (self == a) Motion_SetX(b, 50);
         };
         return std::vector<std::string>{Tag("Boundary", a)};
       }},
      {"an earlier event moves the origin of the sprite both have",
       [&](BoundaryBoxTest* t) {
         CObjInstance* a = t->Make(OBJ_EDGE, 96, 10);
         CObjInstance* b = t->Make(OBJ_EDGE, 90, 10);  // 90..97, then 94..101
         g_onBoundary = [=](CObjInstance* self) {
           // An origin of -4 shifts every sprBox box 4 pixels to the right. Nothing is set on b
           // itself, so the change of the sprite alone has to make its box be computed again.
           if (self == a) t->Call("sprite_set_offset", {SPR_BOX, -4, 0});
         };
         return std::vector<std::string>{Tag("Boundary", a), Tag("Boundary", b)};
       }},
      {"an earlier event moves the origin of the sprite both have, before the later box was placed",
       [&](BoundaryBoxTest* t) {
         CObjInstance* a = t->Make(OBJ_EDGE, 150, 10);
         CObjInstance* b = t->Make(OBJ_EDGE, 96, 10);  // 96..103, then 104..111
         g_onOutside = [=](CObjInstance* self) {
           // a stands at 150..157, so it is the outside event that makes the change. b was merely
           // across the edge and is now wholly past it, which turns its expected event from
           // boundary to outside.
           if (self == a) t->Call("sprite_set_offset", {SPR_BOX, -8, 0});
         };
         return std::vector<std::string>{Tag("Outside", a), Tag("Outside", b)};
       }},
      {"an earlier event gives a later instance a mask",
       [&](BoundaryBoxTest* t) {
         CObjInstance* a = t->Make(OBJ_EDGE, 96, 10);
         CObjInstance* b = t->Make(OBJ_EDGE, 80, 10);
         g_onBoundary = [=](CObjInstance* self) {
           // b's box grows from 80..87 to 80..111 before its turn.
           if (self == a) t->Set(b, "mask_index", SPR_BIG);
         };
         return std::vector<std::string>{Tag("Boundary", a), Tag("Boundary", b)};
       }},
      {"an earlier event scales a later instance",
       [&](BoundaryBoxTest* t) {
         CObjInstance* a = t->Make(OBJ_EDGE, 96, 10);
         CObjInstance* b = t->Make(OBJ_EDGE, 80, 10);
         g_onBoundary = [=](CObjInstance* self) {
           // Three times 8 pixels makes b's box 80..103, so it is across the edge by its turn.
           if (self == a) t->Set(b, "image_xscale", 3);
         };
         return std::vector<std::string>{Tag("Boundary", a), Tag("Boundary", b)};
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog().clear();
    g_onOutside = g_onBoundary = nullptr;
    const std::vector<std::string> expected = c.run(this);
    // Drops whatever the set-up logged, so that the comparison covers just the pass below.
    EventLog().clear();
    HandleOther();
    EXPECT_EQ(EventLog(), expected);
    g_onOutside = g_onBoundary = nullptr;
    // The loop reads i->next after destroying i, which relies on a destroyed instance staying
    // linked and allocated until the two calls below have run.
    for (CObjInstance* i = Run_Room->FirstActive(); i; i = i->next) Instance_Destroy(i);
    UpdateActiveLists();
    Room_FreeRemovedInstances();
    // Each case starts from the sprite as loaded.
    Call("sprite_set_offset", {SPR_BOX, 0, 0});
  }
}

// A view's rectangle may lie between whole pixels: a box edge on the pixel
// before its bound is across it, one on the pixel after is inside.
TEST_F(BoundaryBoxTest, ViewBoundsBetweenPixels) {
  Run_Room->m_viewsEnabled = true;
  // The view lies well inside the room, so no room event mixes with the view's. If the bounds were
  // cut to whole numbers, the boxes starting at 10 or 20 would count as inside and those ending at
  // 50 as across.
  Run_Room->m_views[0] = RoomView{true, 10.5f, 20.25f, 40, 30, 0, 0, 40, 30, 0, 0, -1, -1, -1};  // 10.5..50.5, 20.25..50.25
  struct Case {
    float x, y;
    bool raised;
  } cases[] = {
      {11, 30, false},  // 11..18
      {10, 30, true},   // 10..17: left of 10.5
      {42, 30, false},  // 42..49
      {43, 30, false},  // 43..50: 50 < 50.5, so inside
      {44, 30, true},   // 44..51
      {20, 21, false},  // rows 21..28
      {20, 20, true},   // rows 20..27: above 20.25
      {20, 42, false},  // rows 42..49
      {20, 43, false},  // rows 43..50: 50 < 50.25, inside
      {20, 44, true},   // rows 44..51
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    CObjInstance* i = Make(OBJ_EDGE, c.x, c.y);
    EventLog().clear();
    HandleOther();
    // The whole log is compared, so a room event or a second view event would fail the case too.
    EXPECT_EQ(EventLog(), c.raised ? std::vector<std::string>{Tag("BoundaryView0", i)} : std::vector<std::string>{});
    Instance_Destroy(i);
    UpdateActiveLists();
    Room_FreeRemovedInstances();
  }
}

// The box the built-ins read and the one collisions use (which trusts the
// mark of a box out of date) after each change that moves it.
struct BoxCase {
  const char* name;
  std::function<void(BoundaryBoxTest*, CObjInstance*)> change;
  // The edges are inclusive pixels, expected after the change to a box that stood at 10..17,
  // 20..27.
  int32_t left, top, right, bottom;
};

TEST_F(BoundaryBoxTest, BoxReadsFollowEveryChange) {
  // A scale of -1 mirrors the box about its origin, so rows 20..27 become 12..19; a half turn does
  // this on both axes, giving 2..9 and 12..19. A y of -5.6 rounds to -6, hence rows -6..1.
  const BoxCase cases[] = {
      {"x", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "x", 30.4); }, 30, 20, 37, 27},
      {"y below -5.5", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "y", -5.6); }, 10, -6, 17, 1},
      {"motion pass", [](BoundaryBoxTest* t, CObjInstance* i) {
         // 20 + 2.5 is 22.5, which rounds up to 23 and gives rows 23..30.
         t->Set(i, "vspeed", 2.5);
         HandleInstanceMovement(false);
       }, 10, 23, 17, 30},
      {"sprite_index", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "sprite_index", SPR_BIG); }, 10, 20, 41, 51},
      {"mask_index", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "mask_index", SPR_BIG); }, 10, 20, 41, 51},
      {"image_xscale", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "image_xscale", 2); }, 10, 20, 25, 27},
      {"image_yscale -1", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "image_yscale", -1); }, 10, 12, 17, 19},
      {"image_angle 180", [](BoundaryBoxTest* t, CObjInstance* i) { t->Set(i, "image_angle", 180); }, 2, 12, 9, 19},
      {"the sprite's origin", [](BoundaryBoxTest* t, CObjInstance*) { t->Call("sprite_set_offset", {SPR_BOX, 2, 3}); },
       8, 17, 15, 24},
      {"the mask sprite's origin",
       [](BoundaryBoxTest* t, CObjInstance* i) {
         t->Set(i, "mask_index", SPR_BIG);
         (void)Collision_Box(i);  // placed with the mask as it was
         // The box had to be computed before this call: otherwise it would still be out of date
         // from the change of mask, and the case would pass even if moving the mask sprite's
         // origin marked nothing.
         t->Call("sprite_set_offset", {SPR_BIG, 2, 3});
       },
       8, 17, 39, 48},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    CObjInstance* i = Make(OBJ_EDGE, 10, 20);
    HandleOther();  // the pass places the box: 10..17, 20..27
    SpriteRect before = Collision_Box(i);
    EXPECT_EQ(before.left, 10);
    EXPECT_EQ(before.bottom, 27);
    c.change(this, i);
    // The collision box is read before the built-ins, so that nothing they may recompute can hide
    // a missing mark.
    const SpriteRect box = Collision_Box(i);
    EXPECT_EQ((std::vector<int32_t>{box.left, box.top, box.right, box.bottom}),
              (std::vector<int32_t>{c.left, c.top, c.right, c.bottom}));
    EXPECT_EQ((std::vector<double>{Get(i, "bbox_left"), Get(i, "bbox_top"), Get(i, "bbox_right"), Get(i, "bbox_bottom")}),
              (std::vector<double>{double(c.left), double(c.top), double(c.right), double(c.bottom)}));
    Instance_Destroy(i);
    UpdateActiveLists();
    Room_FreeRemovedInstances();
    // Sprites are shared by all cases, so an origin moved by one would shift the boxes of the
    // next.
    Call("sprite_set_offset", {SPR_BOX, 0, 0});
    Call("sprite_set_offset", {SPR_BIG, 0, 0});
  }
}

}  // namespace

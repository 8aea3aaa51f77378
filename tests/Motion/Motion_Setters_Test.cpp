// The built-in setters of position and motion, and the instance variables
// around them: wrapping of direction, speed and direction against hspeed
// and vspeed with the 0.0001 snapping, the depth queue, the read-only id
// and undefined written as 0.
#include <gtest/gtest.h>

#include <cmath>

#include "Motion/Motion_TestSupport.h"

namespace {

// Writes built-in variables by name on fresh instances of one plain object and checks what is
// stored, both through the same by-name access and directly in the instance's fields. Speed and
// direction on one side and hspeed and vspeed on the other describe the same motion, so writing
// either pair has to refresh the other. No movement pass runs here; what changes is the work of
// the setters, motion_add or the list update.
LinkTable s_m;
enum : int32_t { OBJ_A };

class SetterTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    vxbuilder::GameDef g;
    AddObject(g, "objA", -1, {});
    AddRoom(g, "rmTest", {});
    // StartAll also registers the built-in functions, which the lookup of motion_add by name
    // depends on.
    StartAll(g, s_m);
  }
};

struct DirectionCase {
  double written, stored;
};

TEST_F(SetterTest, DirectionIsWrappedInto0To360) {
  // Whole turns are added or removed until the value lies from 0 up to but not including 360:
  // -720.5 plus three turns is 359.5, and 360 itself becomes 0.
  const DirectionCase cases[] = {{-30, 330}, {360, 0}, {720, 0}, {370, 10}, {-720.5, 359.5}, {359.5, 359.5},
                                 {1e30, std::fmod(1e30, 360.0)}};
  CObjInstance* a = Make(OBJ_A);
  for (const DirectionCase& c : cases) {
    ASSERT_TRUE(Set(a, "direction", c.written));
    EXPECT_EQ(Get(a, "direction"), double(float(c.stored))) << c.written;
  }
  // Infinities end (and give no direction) rather than looping for ever.
  ASSERT_TRUE(Set(a, "direction", INFINITY));
}

struct MotionCase {
  double speed, direction;
  float hspeed, vspeed;
};

// hspeed = cos(d) x speed, vspeed = -sin(d) x speed in single precision;
// components within 0.0001 of a whole number are that number.
TEST_F(SetterTest, SpeedAndDirectionGiveSnappedComponents) {
  // The last two rows sit just outside the snapping range: 9.99961948 is about 0.00038 from 10,
  // and -0.000136 is more than 0.0001 from 0, so both stay as computed. In the last row only the
  // cosine part becomes whole.
  const MotionCase cases[] = {
      {5, 90, 0.0f, -5.0f},       {5, 180, -5.0f, 0.0f},         {2, 30, 1.7320508f, -1.0f},
      {3, 45, 2.1213202f, -2.1213205f}, {4, 270, 0.0f, 4.0f},       {-2, 0, -2.0f, 0.0f},
      {10, 0.5, 9.99961948f, -0.0872653574f}, {1, 0.0078125, 1.0f, -0.000136353847f},
  };
  for (const MotionCase& c : cases) {
    CObjInstance* a = Make(OBJ_A);
    Set(a, "direction", c.direction);
    Set(a, "speed", c.speed);
    EXPECT_EQ(a->hspeed, c.hspeed) << c.speed << " at " << c.direction;
    EXPECT_EQ(a->vspeed, c.vspeed) << c.speed << " at " << c.direction;
    EXPECT_FALSE(std::signbit(a->hspeed) && a->hspeed == 0) << "a snapped component is never -0";
  }
}

TEST_F(SetterTest, ComponentsGiveSpeedAndDirection) {
  CObjInstance* a = Make(OBJ_A);
  Set(a, "hspeed", 3);
  Set(a, "vspeed", -4);
  EXPECT_EQ(Get(a, "speed"), 5);
  // y grows downward, so a vspeed of -4 points up and enters the arctangent as +4, giving about
  // 53.13 degrees. The divisor is pi in single precision, which the expected value needs to match
  // exactly.
  EXPECT_EQ(Get(a, "direction"), double(float(std::atan2(4.0, 3.0) * 180 / 3.1415927410125732)));
  Set(a, "vspeed", 0);
  Set(a, "hspeed", -2);
  EXPECT_EQ(Get(a, "direction"), 180);
  EXPECT_EQ(Get(a, "speed"), 2);
  // Stopping keeps the direction.
  Set(a, "hspeed", 0);
  EXPECT_EQ(Get(a, "speed"), 0);
  EXPECT_EQ(Get(a, "direction"), 180);
}

TEST_F(SetterTest, MotionAddAddsAVectorToTheComponents) {
  CObjInstance* a = Make(OBJ_A);
  Call("motion_add", {0, 3}, a);
  // 90 degrees is up, so this adds -4 to vspeed and leaves hspeed at 3, a 3-4-5 triangle. Adding 3
  // at 180 degrees later cancels hspeed, and only the upward part remains.
  Call("motion_add", {90, 4}, a);
  EXPECT_EQ(a->hspeed, 3.0f);
  EXPECT_EQ(a->vspeed, -4.0f);
  EXPECT_EQ(a->speed, 5.0f);
  Call("motion_add", {180, 3}, a);
  EXPECT_EQ(a->hspeed, 0.0f);
  EXPECT_EQ(a->direction, 90.0f);
}

TEST_F(SetterTest, AnEqualSpeedChangesNothing) {
  CObjInstance* a = Make(OBJ_A);
  Set(a, "speed", 2);
  a->hspeed = 7;  // as a path or a script might have left it
  // Speed already holds 2, so the setter returns without deriving the components again; otherwise
  // hspeed would go back to 2.
  Set(a, "speed", 2);
  EXPECT_EQ(a->hspeed, 7.0f);
}

TEST_F(SetterTest, PositionChangesMarkTheBoxAndStoreSinglePrecision) {
  CObjInstance* a = Make(OBJ_A, 10, 10);
  a->bboxDirty = false;
  // Writing the value already held must not mark the box, hence the flag cleared by hand just
  // before.
  Set(a, "x", 10);
  EXPECT_FALSE(a->bboxDirty);
  Set(a, "x", 0.1);
  EXPECT_TRUE(a->bboxDirty);
  EXPECT_EQ(Get(a, "x"), double(0.1f));
}

TEST_F(SetterTest, UndefinedAndTextsAreWrittenAsZero) {
  CObjInstance* a = Make(OBJ_A, 10, 20);
  for (const char* name : {"x", "y", "speed", "gravity", "friction", "path_scale", "timeline_speed"}) {
    // A nonzero value first, so that the 0 read back comes from the undefined write and not from a
    // default.
    Set(a, name, 5);
    ASSERT_TRUE(Set(a, name, Value_MakeUndefined())) << name;
    EXPECT_EQ(Get(a, name), 0) << name;
  }
  ScriptValue text = Value_MakeUndefined();
  Value_SetString(&text, "12");
  // Set releases the value it is given, so text gets no ReleaseValue of its own here.
  Set(a, "y", text);
  EXPECT_EQ(Get(a, "y"), 0);
}

TEST_F(SetterTest, IdIsReadOnly) {
  CObjInstance* a = Make(OBJ_A);
  const int32_t id = a->id;
  EXPECT_FALSE(Set(a, "id", 5));
  EXPECT_EQ(a->id, id);
  EXPECT_FALSE(Set(a, "path_index", 0));
  EXPECT_FALSE(Set(a, "bbox_left", 0));
}

TEST_F(SetterTest, ADepthChangeReordersTheRoomWhenThePassEnds) {
  CObjInstance* a = Make(OBJ_A);
  CObjInstance* b = Make(OBJ_A);
  ASSERT_EQ(Run_Room->FirstActive(), a);
  // Only the value changes now; moving b to the front at once would disturb a walk over the list,
  // so that waits for UpdateActiveLists.
  Set(b, "depth", -5);
  EXPECT_EQ(Run_Room->FirstActive(), a) << "the list keeps its order during the pass";
  UpdateActiveLists();
  EXPECT_EQ(Run_Room->FirstActive(), b);
  EXPECT_EQ(Get(b, "depth"), -5);
}

TEST_F(SetterTest, GlobalInputValuesAreRoundedAndTheLastCharacterIsText) {
  CObjInstance* a = Make(OBJ_A);
  Set(a, "keyboard_key", 65.6);
  EXPECT_EQ(Get(a, "keyboard_key"), 66);
  Set(a, "mouse_button", 2.5);
  // A tie goes to the even number here: 2.5 gives 2, not 3.
  EXPECT_EQ(Get(a, "mouse_button"), 2);
  ScriptValue text = Value_MakeUndefined();
  // Three characters in five bytes; what is read back must be one whole two-byte character, not a
  // single byte of it.
  Value_SetString(&text, "\xC3\xA9t\xC3\xA9");
  Set(a, "keyboard_lastchar", text);
  ScriptValue out = Value_MakeUndefined();
  ASSERT_TRUE(Variable_GetValue(a, Variable_BuiltIn_Find("keyboard_lastchar"), ARRAY_INDEX_NONE, &out));
  ASSERT_EQ(out.Kind(), VALUE_STRING);
  EXPECT_STREQ(out.str, "\xC3\xA9");
  ReleaseValue(&out);
  Set(a, "score", 12.5);
  EXPECT_EQ(Run_Score, 12.5);
  EXPECT_EQ(Get(a, "iap_data"), -1);
}

TEST_F(SetterTest, PhysicsVariablesFailWithoutABody) {
  CObjInstance* a = Make(OBJ_A);
  // The 7 is a marker that shows whether the failed read wrote to out. The write to phy_rotation
  // below still reports success without a body.
  ScriptValue out = Value_MakeReal(7);
  EXPECT_FALSE(Variable_GetValue(a, Variable_BuiltIn_Find("phy_position_x"), ARRAY_INDEX_NONE, &out));
  EXPECT_EQ(out.real, 7) << "a failed read leaves the value untouched";
  EXPECT_TRUE(Set(a, "phy_rotation", 45));
}

}  // namespace

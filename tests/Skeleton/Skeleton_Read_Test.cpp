// The atlas and skeleton JSON readers: the project's test skeleton, the
// newer atlas keys, the format's constraints, events and timelines, and
// malformed texts and what the format never had refused with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Skeleton/Skeleton_TestSupport.h"

using namespace skel;

namespace {

// A skeleton of the format read: IK constraints, events, inherit flags,
// flips, an additive slot, a vertex list bounding box, deform, draw-order,
// IK and event timelines.
const char kFormat[] = R"({
  "skeleton": { "spine": "2.1.27" },
  "bones": [
    { "name": "root" },
    { "name": "upper", "parent": "root", "length": 10, "inheritScale": false },
    { "name": "lower", "parent": "upper", "x": 10, "length": 10, "inheritRotation": false, "flipX": true },
    { "name": "goal", "parent": "root", "x": 15 }
  ],
  "slots": [
    { "name": "a", "bone": "root", "attachment": "sheet" },
    { "name": "b", "bone": "root", "additive": true },
    { "name": "c", "bone": "root", "attachment": "box" }
  ],
  "ik": [ { "name": "reach", "bones": [ "upper", "lower" ], "target": "goal", "mix": 0.75, "bendPositive": false } ],
  "events": { "step": { "int": 3, "string": "left" } },
  "skins": { "default": {
    "a": { "sheet": { "type": "mesh", "path": "body", "uvs": [ 0, 0, 1, 0, 1, 1 ], "triangles": [ 0, 1, 2 ],
                      "vertices": [ 0, 0, 8, 0, 8, 8 ], "hull": 3 } },
    "c": { "box": { "type": "boundingbox", "vertices": [ -5, -5, 5, -5, 5, 5, -5, 5 ] } }
  } },
  "animations": { "go": {
    "bones": { "lower": { "flipX": [ { "time": 0, "x": false }, { "time": 0.5, "x": true } ] } },
    "ik": { "reach": [ { "time": 0, "mix": 1, "bendPositive": true, "curve": "stepped" }, { "time": 1, "mix": 0 } ] },
    "ffd": { "default": { "a": { "sheet": [ { "time": 0 }, { "time": 1.5, "offset": 2, "vertices": [ 1, 2, 3 ] } ] } } },
    "drawOrder": [ { "time": 0.25, "offsets": [ { "slot": "a", "offset": 2 } ] }, { "time": 2 } ],
    "events": [ { "time": 0.5, "name": "step" }, { "time": 0.75, "name": "step", "int": 7 } ]
  } }
})";

// The text with its first from replaced by to.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  // Only the first match changes, so from must be long enough to hit the intended place. A text
  // without it fails the test here, since the unedited text would otherwise be tried as if it were
  // the bad one.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text with its first from replaced by to is refused with a message
// holding message.
void ExpectRefused(const std::string& text, const Atlas& atlas, const char* from, const char* to,
                   const char* message) {
  const std::string t = Edited(text, from, to);
  std::string error;
  // A refusal has two halves, a null result and a message that says why. Checking the message
  // proves that the text failed for the planted fault and not for some other one.
  EXPECT_EQ(Json_ReadSkeleton(t.data(), t.size(), atlas, &error), nullptr) << to;
  EXPECT_NE(error.find(message), std::string::npos) << to << " gave " << error;
}

}  // namespace

TEST(SkeletonAtlas, PagesAndRegionsOfTheTestSkeleton) {
  SkeletonTest_Stickman s;
  ASSERT_EQ(s.atlas.pages.size(), 1u) << s.error;
  EXPECT_EQ(s.atlas.pages[0].name, "stickman.png");
  EXPECT_EQ(s.atlas.pages[0].width, 64);
  EXPECT_EQ(s.atlas.pages[0].height, 32);
  EXPECT_EQ(s.atlas.pages[0].texture, -1);
  ASSERT_EQ(s.atlas.regions.size(), 4u);
  const AtlasRegion* head = s.atlas.Find("head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->x, 16);
  EXPECT_EQ(head->width, 12);
  // The region starts at x 16 and is 12 wide on a page 64 wide, so u runs from 16/64 to 28/64.
  EXPECT_FLOAT_EQ(head->u, 16.0f / 64);
  EXPECT_FLOAT_EQ(head->u2, 28.0f / 64);
  EXPECT_FLOAT_EQ(head->v2, 12.0f / 32);
  // An unknown name gives null, which callers have to check for.
  EXPECT_EQ(s.atlas.Find("tail"), nullptr);
}

TEST(SkeletonAtlas, NewerKeysSeveralPagesAndTurnedRegions) {
  const std::string text =
      "one.png\nsize: 32, 16\npma: true\nfirst\n  bounds: 2, 3, 4, 5\n  offsets: 1, 1, 6, 7\n"
      "\ntwo.png\nsize:8,8\nturned\n  bounds: 0, 0, 2, 6\n  rotate: 90\n";
  // The first page uses bounds and offsets, the second is set apart by an empty line and has no
  // spaces in its size. Both spellings must read alike.
  Atlas a;
  std::string error;
  ASSERT_TRUE(Atlas_Read(text.data(), text.size(), &a, &error, nullptr, nullptr)) << error;
  ASSERT_EQ(a.pages.size(), 2u);
  const AtlasRegion* first = a.Find("first");
  EXPECT_EQ(first->page, 0);
  // The offsets line holds the x and y offset and then the original size, so 1, 1, 6, 7 gives an
  // original width of 6.
  EXPECT_EQ(first->originalWidth, 6);
  EXPECT_EQ(first->offsetY, 1);
  // Bounds are x, y, width and height: 2 + 4 = 6 on a page 32 wide.
  EXPECT_FLOAT_EQ(first->u2, 6.0f / 32);
  const AtlasRegion* turned = a.Find("turned");
  EXPECT_EQ(turned->page, 1);
  // The angle 90 is kept as a plain flag. The region is listed as 2 by 6, so on its 8 by 8 page it
  // reaches 6 across and 2 down.
  EXPECT_TRUE(turned->rotate);
  // Turned, the region covers height x width of its page.
  EXPECT_FLOAT_EQ(turned->u2, 6.0f / 8);
  EXPECT_FLOAT_EQ(turned->v2, 2.0f / 8);
}

TEST(SkeletonAtlas, MalformedTextsAreRefused) {
  // Each text breaks one rule. The region at 4, 4 of size 8, 8 would end at 12 on a page of 8, and
  // 99999999999 does not fit a 32-bit int, so it must be refused and not wrapped round.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no page"},
      {"p.png\nsize: 8, 8\nr\n  xy: 4, 4\n  size: 8, 8\n", "outside its page"},
      {"p.png\nsize: 8, 8\nr\n  xy: four, 4\n", "bad xy"},
      {"p.png\nformat: RGBA8888\n", "has no size"},
      {"p.png\nsize: 8, 8\nr\n  rotate: 45\n", "unsupported rotate"},
      {"p.png\nsize: -8, 8\n", "bad page size"},
      {"p.png\nsize: 8, 8\nr\n  xy: 99999999999, 0\n", "bad xy"},
  };
  for (const Case& c : cases) {
    Atlas a;
    std::string error;
    EXPECT_FALSE(Atlas_Read(c.text, std::string(c.text).size(), &a, &error, nullptr, nullptr)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
  }
}

TEST(SkeletonJson, TheTestSkeletonReadsWhole) {
  SkeletonTest_Stickman s;
  ASSERT_NE(s.data, nullptr) << s.error;
  const SkeletonData& d = *s.data;
  ASSERT_EQ(d.bones.size(), 5u);
  EXPECT_EQ(d.bones[d.FindBone("hand")].parent, d.FindBone("arm"));
  EXPECT_FLOAT_EQ(d.bones[d.FindBone("arm")].rotation, -30);
  // Parents come before their children in the update order.
  for (size_t i = 0; i < d.updateOrder.size(); ++i)
    if (int p = d.bones[d.updateOrder[i]].parent; p >= 0) {
      // The position of the parent in the order must be below that of the child. A parent absent
      // from the order fails too, because find then gives the end, which lies beyond every i.
      // Bones with a negative parent have none and are skipped.
      EXPECT_LT(std::find(d.updateOrder.begin(), d.updateOrder.end(), p) - d.updateOrder.begin(), long(i));
    }
  ASSERT_EQ(d.slots.size(), 4u);
  // The setup attachment of a slot is kept by name, not as a pointer, since the skin in use
  // decides which attachment the name means.
  EXPECT_EQ(d.slots[2].attachment, "head");
  ASSERT_EQ(d.skins.size(), 2u);
  ASSERT_NE(d.defaultSkin, nullptr);
  EXPECT_EQ(d.defaultSkin->name, "default");
  const Attachment* arm = d.defaultSkin->Find(d.FindSlot("arm"), "arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->kind, ATTACHMENT_WEIGHTED_MESH);
  EXPECT_EQ(arm->vertexCount, 4);
  // Two triangles of three indices each cover the four vertices.
  EXPECT_EQ(arm->triangles.size(), 6u);
  // The list holds u and v in pairs, so index 2 is the u of the second vertex, already mapped from
  // the region to the page.
  EXPECT_FLOAT_EQ(arm->meshUvs[2], 56.0f / 64);  // the region's right edge
  EXPECT_EQ(d.defaultSkin->Find(d.FindSlot("hitbox"), "box")->kind, ATTACHMENT_BOUNDING_BOX);
  EXPECT_EQ(d.FindSkin("blue")->Find(d.FindSlot("head"), "head")->kind, ATTACHMENT_REGION);
  ASSERT_EQ(d.animations.size(), 2u);
  EXPECT_EQ(d.animations[0].name, "wave");
  EXPECT_FLOAT_EQ(d.animations[0].duration, 1);
  EXPECT_FLOAT_EQ(d.FindAnimation("walk")->duration, 2);
}

TEST(SkeletonJson, BadNamesCyclesIndicesAndRegionsAreRefused) {
  // Each case swaps one piece of the stickman text and names the complaint expected. The mesh has
  // 4 vertices, so index 4 is one too high, and five indices do not make whole triangles. In 1, 4,
  // 2, -4, 1 the numbers are a bone count, a bone index, x, y and a weight; with 5 bones, index 9
  // does not exist. Hanging hip under head closes a loop, as head descends from hip.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"\"parent\": \"arm\"", "\"parent\": \"elbow\"", "unknown parent \"elbow\""},
      {"{ \"name\": \"hip\", \"parent\": \"root\"", "{ \"name\": \"hip\", \"parent\": \"head\"", "its own ancestor"},
      {"{ \"name\": \"root\" }", "{ \"name\": \"root\", \"parent\": \"hip\" }", "has a parent"},
      {"\"bone\": \"hip\", \"attachment\": \"body\"", "\"bone\": \"spine\", \"attachment\": \"body\"", "unknown bone"},
      {"[ 0, 1, 2, 2, 3, 0 ]", "[ 0, 1, 2, 2, 3, 4 ]", "triangle index out of range"},
      {"[ 0, 1, 2, 2, 3, 0 ]", "[ 0, 1, 2, 2, 3 ]", "bad triangle list"},
      {"1, 4, 2, -4, 1", "1, 9, 2, -4, 1", "bone out of range"},
      {"1, 4, 2, -4, 1", "7, 4, 2, -4, 1", "bad bone count"},
      {"\"name\": \"head-blue\"", "\"name\": \"head-red\"", "no region \"head-red\""},
      {"\"hip\": { \"rotate\"", "\"pelvis\": { \"rotate\"", "bone \"pelvis\" does not exist"},
      {"\"head\": { \"color\"", "\"hat\": { \"color\"", "slot \"hat\" does not exist"},
      {"\"hitbox\": { \"box\"", "\"hitbx\": { \"box\"", "unknown slot \"hitbx\""},
      {"{ \"time\": 0.5, \"angle\": 60 }", "{ \"time\": 1.5, \"angle\": 60 }", "not in time order"},
      {"\"length\": 12", "\"length\": \"12\"", "is not a number"},
      {"\"color\": \"ff808080\"", "\"color\": \"ff80\"", "is not RRGGBBAA"},
      {"\"vertexCount\": 4", "\"vertexCount\": 2", "bad vertex count"},
      {"\"curve\": \"stepped\"", "\"curve\": \"bouncy\"", "unknown curve"},
      {"\"name\": \"hand\"", "\"name\": \"hip\"", "named twice"},
  };
  // The edited texts are read against the intact atlas, so a region can only be missing because
  // the edit renamed it.
  SkeletonTest_Stickman base;
  const std::string text = SkeletonTest_File("stickman.json");
  for (const Case& c : cases) ExpectRefused(text, base.atlas, c.from, c.to, c.message);
  std::string error;
  // The size passed bounds the read, so 200 bytes cut the text off in the middle and leave it
  // unparsable.
  EXPECT_EQ(Json_ReadSkeleton(text.data(), 200, base.atlas, &error), nullptr);
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  // This is valid JSON, but its top level is a list where an object is needed.
  EXPECT_EQ(Json_ReadSkeleton("[1, 2]", 6, base.atlas, &error), nullptr);
  EXPECT_EQ(Json_ReadSkeleton("{}", 2, base.atlas, &error), nullptr);
  EXPECT_NE(error.find("no bones"), std::string::npos) << error;
}

TEST(SkeletonJson, ConstraintsEventsFlagsAndTheirTimelinesRead) {
  SkeletonTest_Stickman base;
  std::string error;
  // The size leaves out the terminating zero of the array, which is not part of the JSON.
  auto d = Json_ReadSkeleton(kFormat, sizeof kFormat - 1, base.atlas, &error);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_FALSE(d->bones[1].inheritScale);
  // The two inherit flags are independent and default to true, so upper loses only its scale
  // inheritance and lower only its rotation.
  EXPECT_TRUE(d->bones[1].inheritRotation);
  EXPECT_FALSE(d->bones[2].inheritRotation);
  EXPECT_TRUE(d->bones[2].flipX);
  EXPECT_TRUE(d->slots[1].additive);
  EXPECT_FALSE(d->slots[0].additive);
  ASSERT_EQ(d->ikConstraints.size(), 1u);
  const IkConstraintData& ik = d->ikConstraints[0];
  // Names are resolved to indices in the order of the bone list: upper is 1, lower 2 and goal 3.
  EXPECT_EQ(ik.bones, (std::vector<int>{1, 2}));
  EXPECT_EQ(ik.target, 3);
  EXPECT_FLOAT_EQ(ik.mix, 0.75f);
  EXPECT_FALSE(ik.bendPositive);
  ASSERT_EQ(d->events.size(), 1u);
  EXPECT_EQ(d->events[0].intValue, 3);
  const Attachment* box = d->defaultSkin->Find(2, "box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->vertexCount, 4);  // half the list
  const Animation& go = d->animations[0];
  // The longest timeline sets the duration. Here that is the draw order, whose last key at 2
  // counts although it moves nothing; the deform ends at 1.5 and the IK at 1.
  EXPECT_FLOAT_EQ(go.duration, 2);
  std::map<TimelineKind, const Timeline*> by;
  for (const Timeline& t : go.timelines) by[t.kind] = &t;
  // The animation has one timeline of each of five kinds: flip, IK, deform, draw order and event.
  // Indexing by kind therefore loses none of them.
  ASSERT_EQ(by.size(), 5u);
  EXPECT_EQ(by[TIMELINE_IK]->keys[0].v[1], 1);  // bend positive
  // The second key gives no bendPositive, so it takes true, not the false of the constraint
  // itself.
  EXPECT_EQ(by[TIMELINE_IK]->keys[1].v[1], 1);  // the default
  EXPECT_EQ(by[TIMELINE_IK]->keys[0].curve.kind, CURVE_STEPPED);
  const Timeline& deform = *by[TIMELINE_DEFORM];
  // The timeline points at the very attachment the skin holds, not at a copy, so comparing
  // pointers is enough.
  EXPECT_EQ(deform.attachment, d->defaultSkin->Find(0, "sheet"));
  // A key without vertices stands for the undeformed mesh and stores an empty list.
  EXPECT_TRUE(deform.keys[0].offsets.empty());
  // Three vertices need 6 numbers. The values 1, 2, 3 start at offset 2, and the places before and
  // after them are filled with zeros.
  EXPECT_EQ(deform.keys[1].offsets, (std::vector<float>{0, 0, 1, 2, 3, 0}));
  const Timeline& order = *by[TIMELINE_DRAW_ORDER];
  EXPECT_EQ(order.keys[0].order, (std::vector<int>{1, 2, 0}));  // a moved two on, over b and c
  EXPECT_TRUE(order.keys[1].order.empty());                     // back to the setup order
  const Timeline& events = *by[TIMELINE_EVENT];
  // A key that gives no values of its own takes those of the event's definition, 3 and left; the
  // next key replaces the int with 7.
  EXPECT_EQ(events.keys[0].intValue, 3);
  EXPECT_EQ(events.keys[0].stringValue, "left");
  EXPECT_EQ(events.keys[1].intValue, 7);

  // Several search texts end in a bracket to reach the animation and not an earlier namesake:
  // "sheet" is followed by [ only in the deform timeline. Offset 2 with 5 values needs 7 places
  // where the mesh has 6, and moving slot 0 on by 3 passes the last slot, 2.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } bad[] = {
      {"[ \"upper\", \"lower\" ]", "[ \"lower\", \"upper\" ]", "not a child of its first"},
      {"[ \"upper\", \"lower\" ]", "[ \"upper\", \"lower\", \"goal\" ]", "one or two bones"},
      {"\"target\": \"goal\"", "\"target\": \"lower\"", "turns its own target"},
      {"\"reach\": [", "\"grab\": [", "IK constraint \"grab\" does not exist"},
      {"\"vertices\": [ 1, 2, 3 ]", "\"vertices\": [ 1, 2, 3, 4, 5 ]", "more vertex offsets"},
      {"\"a\": { \"sheet\": [", "\"c\": { \"box\": [", "is not a mesh"},
      {"\"offset\": 2 } ]", "\"offset\": 3 } ]", "out of the order"},
      {"\"name\": \"step\" }", "\"name\": \"jump\" }", "unknown event \"jump\""},
      {"\"additive\": true", "\"additive\": 1", "is not true or false"},
  };
  for (const Case& c : bad) ExpectRefused(kFormat, base.atlas, c.from, c.to, c.message);
}

TEST(SkeletonJson, WhatTheFormatNeverHadIsRefusedNamingIt) {
  // Each case plants one feature foreign to the format, and the message must name it, so that the
  // user learns what to remove. In the last case the old skins object is renamed to "unread",
  // which keeps the text valid JSON with a single "skins" key.
  struct Case {
    const char* from;
    const char* to;
    const char* feature;
  } cases[] = {
      {"\"ik\": [", "\"path\": [ { \"name\": \"rail\" } ], \"ik\": [", "path constraints are not part of"},
      {"\"ik\": [", "\"transform\": [ { \"name\": \"t\" } ], \"ik\": [", "transform constraints are not part of"},
      {"\"type\": \"boundingbox\"", "\"type\": \"point\"", "point attachments are not part of"},
      {"\"type\": \"boundingbox\"", "\"type\": \"clipping\"", "clipping attachments are not part of"},
      {"\"type\": \"boundingbox\"", "\"type\": \"path\"", "path attachments are not part of"},
      {"\"type\": \"boundingbox\"", "\"type\": \"linkedmesh\"", "linked-mesh attachments are not part of"},
      {"\"additive\": true", "\"dark\": \"ff0000\"", "two-colour tints are not part of"},
      {"\"flipX\": [", "\"translatex\": [", "bone \"translatex\" timelines are not part of"},
      {"\"additive\": true", "\"blend\": \"multiply\"", "slot blend modes such as \"multiply\" are not part of"},
      {"\"flipX\": true", "\"transform\": \"noScale\"", "bone inherit modes such as \"noScale\" are not part of"},
      {"\"drawOrder\": [", "\"path\": {}, \"drawOrder\": [", "path constraint timelines are not part of"},
      {"\"curve\": \"stepped\"", "\"curve\": [ 0, 0, 1, 1, 0, 0, 1, 1 ]", "curves of several values are not part of"},
      {"\"2.1.27\"", "\"3.8.99\"", "format 3.8.99 is later than the skeleton format this runner reads"},
      {"\"skins\": {", "\"skins\": [ { \"name\": \"default\" } ], \"unread\": {", "skins given as a list are not part of"},
  };
  SkeletonTest_Stickman base;
  for (const Case& c : cases) ExpectRefused(kFormat, base.atlas, c.from, c.to, c.feature);
  // Earlier versions of the format read.
  const std::string older = Edited(kFormat, "\"2.1.27\"", "\"2.0.11\"");
  std::string error;
  // The version check is an upper limit only: 3.8.99 is refused above, while 2.0.11 must read
  // without complaint.
  EXPECT_NE(Json_ReadSkeleton(older.data(), older.size(), base.atlas, &error), nullptr) << error;
}

// The atlas and skeleton JSON readers: the project's test skeleton, the
// newer atlas keys, and malformed texts refused with a message.
#include <gtest/gtest.h>

#include <algorithm>

#include "Skeleton/Skeleton_TestSupport.h"

using namespace skel;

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
  EXPECT_FLOAT_EQ(head->u, 16.0f / 64);
  EXPECT_FLOAT_EQ(head->u2, 28.0f / 64);
  EXPECT_FLOAT_EQ(head->v2, 12.0f / 32);
  EXPECT_EQ(s.atlas.Find("tail"), nullptr);
}

TEST(SkeletonAtlas, NewerKeysSeveralPagesAndTurnedRegions) {
  const std::string text =
      "one.png\nsize: 32, 16\npma: true\nfirst\n  bounds: 2, 3, 4, 5\n  offsets: 1, 1, 6, 7\n"
      "\ntwo.png\nsize:8,8\nturned\n  bounds: 0, 0, 2, 6\n  rotate: 90\n";
  Atlas a;
  std::string error;
  ASSERT_TRUE(Atlas_Read(text.data(), text.size(), &a, &error, nullptr, nullptr)) << error;
  ASSERT_EQ(a.pages.size(), 2u);
  const AtlasRegion* first = a.Find("first");
  EXPECT_EQ(first->page, 0);
  EXPECT_EQ(first->originalWidth, 6);
  EXPECT_EQ(first->offsetY, 1);
  EXPECT_FLOAT_EQ(first->u2, 6.0f / 32);
  const AtlasRegion* turned = a.Find("turned");
  EXPECT_EQ(turned->page, 1);
  EXPECT_TRUE(turned->rotate);
  // Turned, the region covers height x width of its page.
  EXPECT_FLOAT_EQ(turned->u2, 6.0f / 8);
  EXPECT_FLOAT_EQ(turned->v2, 2.0f / 8);
}

TEST(SkeletonAtlas, MalformedTextsAreRefused) {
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
    if (int p = d.bones[d.updateOrder[i]].parent; p >= 0)
      EXPECT_LT(std::find(d.updateOrder.begin(), d.updateOrder.end(), p) - d.updateOrder.begin(), long(i));
  ASSERT_EQ(d.slots.size(), 4u);
  EXPECT_EQ(d.slots[2].attachment, "head");
  ASSERT_EQ(d.skins.size(), 2u);
  ASSERT_NE(d.defaultSkin, nullptr);
  EXPECT_EQ(d.defaultSkin->name, "default");
  const Attachment* arm = d.defaultSkin->Find(d.FindSlot("arm"), "arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->kind, ATTACHMENT_WEIGHTED_MESH);
  EXPECT_EQ(arm->vertexCount, 4);
  EXPECT_EQ(arm->triangles.size(), 6u);
  EXPECT_FLOAT_EQ(arm->meshUvs[2], 56.0f / 64);  // the region's right edge
  EXPECT_EQ(d.defaultSkin->Find(d.FindSlot("hitbox"), "box")->kind, ATTACHMENT_BOUNDING_BOX);
  EXPECT_EQ(d.FindSkin("blue")->Find(d.FindSlot("head"), "head")->kind, ATTACHMENT_REGION);
  ASSERT_EQ(d.animations.size(), 2u);
  EXPECT_EQ(d.animations[0].name, "wave");
  EXPECT_FLOAT_EQ(d.animations[0].duration, 1);
  EXPECT_FLOAT_EQ(d.FindAnimation("walk")->duration, 2);
}

TEST(SkeletonJson, BadNamesCyclesIndicesAndRegionsAreRefused) {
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
  SkeletonTest_Stickman base;
  const std::string text = SkeletonTest_File("stickman.json");
  for (const Case& c : cases) {
    std::string t = text;
    const size_t at = t.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    t.replace(at, std::string(c.from).size(), c.to);
    std::string error;
    EXPECT_EQ(Json_ReadSkeleton(t.data(), t.size(), base.atlas, &error, nullptr), nullptr) << c.to;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.to << " gave " << error;
  }
  std::string error;
  EXPECT_EQ(Json_ReadSkeleton(text.data(), 200, base.atlas, &error, nullptr), nullptr);
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  EXPECT_EQ(Json_ReadSkeleton("[1, 2]", 6, base.atlas, &error, nullptr), nullptr);
  EXPECT_EQ(Json_ReadSkeleton("{}", 2, base.atlas, &error, nullptr), nullptr);
  EXPECT_NE(error.find("no bones"), std::string::npos) << error;
}

TEST(SkeletonJson, WhatIsNotReadIsSkippedAndNamedOnce) {
  const std::string text = R"({
    "bones": [ { "name": "root", "transform": "noScale" } ],
    "slots": [ { "name": "s", "bone": "root", "blend": "additive" } ],
    "ik": [ { "name": "reach", "bones": [ "root" ] } ],
    "events": { "step": {} },
    "skins": { "default": { "s": { "p": { "type": "point" }, "q": { "type": "point" }, "c": { "type": "clipping" } } } },
    "animations": {
      "a": { "events": [ { "time": 0, "name": "step" } ], "drawOrder": [], "bones": { "root": { "rotate": [ { "time": 1 } ] } } },
      "b": { "drawOrder": [], "deform": {} }
    }
  })";
  Atlas atlas;
  std::vector<std::string> ignored;
  std::string error;
  auto d = Json_ReadSkeleton(text.data(), text.size(), atlas, &error, &ignored);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_EQ(d->animations.size(), 2u);
  EXPECT_FLOAT_EQ(d->animations[0].duration, 1);
  EXPECT_EQ(d->defaultSkin->attachments.size(), 0u);
  const std::vector<std::string> want = {"bone inherit modes", "slot blend modes", "ik constraints", "events",
                                         "point attachments", "clipping attachments", "events timelines",
                                         "drawOrder timelines", "deform timelines"};
  EXPECT_EQ(ignored, want);
}

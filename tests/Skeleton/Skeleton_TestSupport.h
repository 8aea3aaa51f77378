#pragma once
// The project's test skeleton (tests/Sprite/data/stickman.*) read without a
// device: the atlas keeps its stated page size and no textures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Skeleton/Skeleton_Atlas.h"
#include "Skeleton/Skeleton_Json.h"

inline std::string SkeletonTest_File(const std::string& name) {
  std::ifstream f(std::string(VX_TEST_SOURCE_DIR) + "/Sprite/data/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct SkeletonTest_Stickman {
  skel::Atlas atlas;
  std::unique_ptr<skel::SkeletonData> data;
  std::string error;
  SkeletonTest_Stickman() {
    const std::string a = SkeletonTest_File("stickman.atlas"), j = SkeletonTest_File("stickman.json");
    if (!skel::Atlas_Read(a.data(), a.size(), &atlas, &error, nullptr, nullptr)) return;
    data = skel::Json_ReadSkeleton(j.data(), j.size(), atlas, &error);
  }
};

#include "Builder/Builder_Game.h"
#include "Builder/Builder_Skeleton.h"

// A skeleton sprite of the data file made from the test skeleton's files
// (another JSON text when given).
inline vxbuilder::SpriteDef SkeletonTest_SpriteDef(const char* name, const std::string& json = SkeletonTest_File("stickman.json")) {
  vxbuilder::SpriteDef s;
  s.name = name;
  s.width = s.height = 64;
  s.typeWord = 2;
  const std::string atlas = SkeletonTest_File("stickman.atlas"), png = SkeletonTest_File("stickman.png");
  std::string error;
  EXPECT_TRUE(vxbuilder::Skeleton_TypedData(std::vector<uint8_t>(json.begin(), json.end()),
                                            std::vector<uint8_t>(atlas.begin(), atlas.end()),
                                            std::vector<uint8_t>(png.begin(), png.end()), &s.typedData, &error))
      << error;
  return s;
}

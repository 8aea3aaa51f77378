#pragma once
// The smallest whole game of the run tests: a builder-made game given one
// room (speed 60, of the size asked) holding one instance of its first
// object, written as a data file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Builder/Builder_Game.h"

inline std::vector<uint8_t> OneRoomGame(vxbuilder::GameDef& g, const char* room, int32_t width = 640,
                                        int32_t height = 480) {
  vxbuilder::RoomDef r;
  r.name = room;
  r.width = width;
  r.height = height;
  r.speed = 60;
  r.instances.push_back({0, 0, 0, 0, -1});
  g.rooms.push_back(r);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
  return bytes;
}

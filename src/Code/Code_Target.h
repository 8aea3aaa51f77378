#pragma once
// The instance targets of variables and with statements: what the parser
// writes into a tree node, the bytecode carries and the instances' area
// resolves. Apart from the code tree so that the instance records do not
// depend on the parser's node layout.
#include <cstdint>

enum CodeTarget : int32_t {
  TARGET_SELF = -1,
  TARGET_OTHER = -2,
  TARGET_ALL = -3,
  TARGET_NOONE = -4,
  TARGET_GLOBAL = -5,
  TARGET_UNSPECIFIED = -6,  // no instance written: globalvar'd global, else self
  TARGET_LOCAL = -7,
};
// Targets from this one up are instance ids (below it, from 0, object
// indices).
constexpr int32_t TARGET_INSTANCE_FIRST = 100000;
